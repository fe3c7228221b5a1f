#pragma once
// Copies a source's design onto other sources: single shapes (the scene
// editing of the video views hands every new shape to the other behaviour
// sources), whole zones, the arena with its zones, zone sequences, tracking
// and analysis events and the source's combination events, each copy named
// after the source it goes to.
//
// Threading: user-interface thread. Each step takes one engine lock at a
// time: what is copied is read under the source's lock, then written under
// the target's.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/design/ZoneColor.h"

namespace brennot {
class ChannelEngine;
class HZN_Shape;
}  // namespace brennot

namespace brennot::frame {

/// Pure black cannot be drawn (the compositor takes it for "no pixel"): a
/// copied colour whose three channels are 0 becomes 1, 0, 0 (red 1, the
/// rule of the arena's new zone colours and of the scene windows' colours);
/// alpha is always 255.
ZoneColor CopiedColor(ZoneColor c);

/// The copied objects' names: the target source (1-based) and the object
/// number (1-based, ShownNumber: in 64 bits).
struct CopiedNames {
    std::string name;
    std::string shortName;
};
CopiedNames CopiedZoneNames(int targetSource, long long number, bool dynamic);
CopiedNames CopiedEventNames(int targetSource, long long number);
CopiedNames CopiedComboNames(int targetSource, long long number);
CopiedNames CopiedSequenceNames(int targetSource, long long number);
std::string CopiedConnectionName(int targetSource, int position);

class DesignCopier {
public:
    using EngineOf = std::function<ChannelEngine*(int source)>;
    explicit DesignCopier(EngineOf engines) : engines_(std::move(engines)) {}

    /// Shape `shape` of the source's arena (zone -1) or of zone `zone`,
    /// appended to the same owner of the target. Returns the new shape's
    /// index, -1 when either lacks the owner or the shape.
    int CopyArenaShape(int target, int source, int shape);
    int CopyZoneShape(int target, int source, int zone, int shape);

    /// The source's arena (names, flags, colours, transparency and shapes)
    /// replaces the target's; nothing when the source has none. False then.
    bool CopyArena(int target, int source);
    /// Zone `zone` of the source appended to the target's arena with its
    /// shapes (a dynamic zone its circles only) and its names by the target.
    bool CopyZone(int target, int source, int zone);
    /// The output, file and calibration settings of the source (the
    /// setting records marked for this step, decimal ones among them).
    void CopySourceSettings(int target, int source, bool fileConfiguration);
    /// Body, LED and marker tracker settings with the LED and marker
    /// connections (named by the target), and the display settings (the
    /// setting records marked for this step, the scene transparency among them).
    void CopyTrackingSettings(int target, int source);
    /// CopyArena and then every zone.
    bool CopyScene(int target, int source);
    /// Every zone sequence of the source, named by the target.
    void CopySequences(int target, int source);
    /// Every tracking event and analysis event of the source; the output
    /// line only when the trigger box is open.
    void CopyTrackEvents(int target, int source, bool boxOpen);
    /// Every combination event of the source: all of them are made first,
    /// then their operands are resolved in the target, so that an operand
    /// naming a later combination finds it.
    void CopyComboEvents(int target, int source, bool boxOpen);

private:
    std::unique_ptr<HZN_Shape> TakeShape(int source, int zone, int shape);
    int AppendShape(int target, int zone, std::unique_ptr<HZN_Shape> shape);

    EngineOf engines_;
};

}  // namespace brennot::frame

#pragma once
// The reader of the text settings file. It offers the passes the loaders
// run over a file: the head, the compatibility checks, and the section loop
// that hands every section to its parser, which applies the values to the
// current source's engine (or, in check-only mode, only reads them).
//
// A parser always reads exactly its section's lines, also for a source that
// is not in use, so a file with more sources than are configured loads the
// ones that exist. What cannot be read in step (a line too long for the
// format, a count or index out of its range, a file that ends inside a
// section) marks the file damaged and stops the pass; the loaders run a
// check-only pass first so that a damaged file changes nothing.
//
// Threading: user-interface thread; per-source values are set under the
// source's engine lock, one section at a time.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/frames/TrackingType.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsContext.h"
#include "settings/TextLineSource.h"

namespace brennot {
class ChannelEngine;
class HZN_Arena;
class HZN_BasicZOI;
}  // namespace brennot

namespace brennot::settings {

/// Frame rates a settings file may set; larger values (a damaged or foreign
/// file) are passed over, as are speed windows out of their record's range.
inline constexpr int kMaxSettingsFrameRate = 1000;

class SettingsTextReader {
public:
    explicit SettingsTextReader(const SettingsContext& context) : ctx_(context) {}

    void Reset();
    void SetCheckOnly(bool on) { checkOnly_ = on; }
    bool IsCheckOnly() const { return checkOnly_; }

    /// Head of the file: the number of sources read (capped at the sources
    /// in use) and the tracking type. A tracking type no version of the
    /// program wrote damages the file (it is refused, not read as another
    /// type). Unless check-only, applies the frame rate and the play speed.
    void ReadHeader(TextLineSource& in, int& sourceCount, TrackingType& trackingType);
    int ReadSourceCount(TextLineSource& in);
    int ReadFrameRate(TextLineSource& in);
    /// 0 acceptable, 1 no frame-size section, 2 a different size.
    int CheckFrameSize(TextLineSource& in);
    int CheckFrameSizeScaled(TextLineSource& in);
    int CheckFrameSizeDefault(TextLineSource& in);
    /// 0 compatible, 1 different, 2 missing.
    int CheckTrackingSettings(TextLineSource& in, TrackingType trackingType);
    /// The section loop, to the end of the file (or the first damage).
    void ReadSections(TextLineSource& in);
    bool IsZoneIndexInAllSources(int zoneIndex) const;
    /// Applies sections given as text for `source` (the binary reader hands
    /// its records over this way, each carrying its own source). A shape
    /// section for a zone goes to the zone at `shapeZone` when it is 0 or
    /// more (a binary shape names its zone's position), else to the zone
    /// read last, as in the text file.
    void ReadSectionsFor(int source, const std::string& text, int shapeZone = -1);
    bool IsDamaged() const { return !damage_.empty(); }
    const std::string& Damage() const { return damage_; }
    /// Things passed over that a user may want to know (unknown sections,
    /// values out of range).
    const std::vector<std::string>& Notes() const { return notes_; }

    int SourcesRead() const { return sourcesRead_; }
    int CurrentSource() const { return currentSource_; }
    int StoredFrameWidth() const { return storedWidth_; }
    int StoredFrameHeight() const { return storedHeight_; }

private:
    // Value readers: one whole line each; at the end of the file they give 0
    // (or empty text) and mark the file as cut inside the section.
    bool NextValueLine(std::string& line);
    int Int();
    /// A 1-based object number made 0-based (the smallest int stays as it
    /// is: no overflow; the range checks that follow refuse it).
    int Member();
    bool Flag() { return Int() > 0; }
    float Float();
    double Double();
    std::string Word();
    std::string Name();
    RgbValue Colour();
    void Pair(int& a, int& b);
    void Quad(int& a, int& b, int& c, int& d);
    void Skip(int lines);
    /// A count from the file, refused (damage) outside 0..limit.
    int Count(const char* what, int limit);
    /// A declared count, refused outside its record's range.
    int Count(const SettingRecord& count) { return Count(count.name, count.maximum); }
    /// The LEDs' or the markers' count of the section being read.
    int ObjectCount(bool leds) { return leds ? Count(setting::kLedCount) : Count("marker count", kMarkerCount); }

    void Fail(const std::string& message);
    void Note(const std::string& message);

    /// The current source's engine when this pass applies values to it.
    ChannelEngine* Target() const;
    SourceRecords* TargetRecords() const;
    bool Applying() const { return Target() != nullptr; }

    bool Dispatch(int id);
    // Groups of parsers.
    bool ReadCommonSection(int id);
    bool ReadSceneSection(int id);
    bool ReadTrackerSection(int id);
    bool ReadEventSection(int id);
    bool ReadSourceSection(int id);

    void ReadViewInfo(int id);
    void ReadArena();
    void ReadZone(int id);
    void ReadShape(int id);
    void ReadFreehand();
    void ReadFibreLines(const std::string& firstLine);
    /// The zone position a shape section goes to (-1: the arena, or no zone
    /// to take it, which is noted).
    int ShapeOwner(const HZN_Arena& arena, bool forZone);
    /// A shape read for the arena or (`forZone` above 0) its zone:
    /// `add`(engine, zone) makes it under the engine lock (zone -1: the
    /// arena), then it is rebuilt, left unselected and its region marked for
    /// rebuilding. Nothing without a target engine, an arena or the zone.
    template <class Add>
    void PlaceShape(int forZone, Add&& add);

    void ReadBody(int id);
    void ReadLedSingle();
    void ReadMarkerSingle();
    void ReadConnection(int id);
    void ReadDrawing(int id);

    void ReadTrackEvent(int id);
    void ReadCombination(int id);
    void ReadZoneSequence();
    void ReadInputEvent();

    void ReadCamera(int id);
    void ReadExtSender();
    void ReadPhotoVisualiz();
    void ReadDvr(int id);

    void ApplyFrameRate(int source, int& rate);
    int ScanFrameSize(TextLineSource& in);
    double CalibrationFactor(const ChannelEngine& e) const;

    const SettingsContext ctx_;
    TextLineSource* in_ = nullptr;
    int sourcesRead_ = 0;
    int fileSourceCount_ = 0;
    int currentSource_ = 0;
    int ledCount_ = 3;
    int markerCount_ = 12;
    int arenaZoneCount_ = 0;  // zones announced by the last arena section
    int shapeZone_ = -1;      // the zone a shape section goes to (-1: the zone read last)
    int fibreLinesPending_ = 0;
    int storedWidth_ = 640;
    int storedHeight_ = 480;
    bool checkOnly_ = false;
    int sectionId_ = 0;
    bool cutInside_ = false;
    std::string damage_;
    std::vector<std::string> notes_;
    std::string value_;  // the value readers' line, kept from line to line
};

}  // namespace brennot::settings

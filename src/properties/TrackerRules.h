#pragma once
// The rules of the tracker window that need no grid: the edit state chosen
// after a refill, the contour treatment's sliders and captions, the fixed
// colour tables, the guards against unticking a used object, the limit of
// three senders and the text of a marker's colour intersections. Pure
// functions.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brennot::properties {

/// How much of the window may be edited.
enum class TrackerEditState {
    kLocked,    ///< a source records, or the source may not be edited
    kReview,    ///< recorded files are reviewed: locked, a ready background can be shown
    kSessions,  ///< the experiment has sessions: no motion measure, no selection changes
    kEditable,
};

struct TrackerEditInputs {
    bool sourceEditLocked = false;
    bool otherSourceRecording = false;
    bool experimentHasSessions = false;
    bool cameras = true;  ///< the camera configuration (else video files)
    bool reviewMode = false;
    bool addNewSessionsMode = false;
};

TrackerEditState ChooseTrackerEditState(const TrackerEditInputs& in);

/// What the contour treatment t (0-3) shows: the level slider 806 (with a
/// new caption, or none to keep it) and the detail slider 807.
struct TreatmentView {
    bool show806 = false;
    bool show807 = false;
    const char* caption806 = nullptr;
};
/// None for a treatment outside 0-3 (the items stay as they are).
std::optional<TreatmentView> TreatmentViewOf(int treatment);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
/// LEDs 1-3 with "Pure Colors": red, green, blue.
Rgb PureLedColor(int led);
/// Markers 1-12 with "Default Colors": red, green, blue, magenta, yellow for
/// 1-5, then the 3D view's point colours of points 5-11 for 6-12.
Rgb DefaultMarkerColor(int marker);

/// The refusal shown when the user unticks an LED or a marker that a
/// tracking event or a dynamic zone uses (the event first); empty when it
/// may be unticked.
std::string UntickRefusal(bool led, bool usedByEvent, bool usedByDynamicZone);

/// At most three objects of a source send their coordinates: with three
/// sending, only their buttons stay enabled.
inline constexpr int kMaxSenders = 3;
std::array<bool, 12> MarkerSendButtonsEnabled(const std::array<bool, 12>& sending);

/// "#j, #k" of the other selected markers whose colour ranges intersect
/// marker i's (numbers from 1).
std::string HsvIntersectionText(int marker, const std::array<bool, 12>& selected,
                                const std::function<bool(int, int)>& intersect);

/// The object sizes kept min <= max: the other limit follows the one set.
struct SizeLimits {
    int minimum = 0;
    int maximum = 0;
};
SizeLimits KeepMinBelowMax(int minimum, int maximum, bool minimumChanged);

}  // namespace brennot::properties

#pragma once
// Tracking events, analysis events and their live evaluation state.
//
// Threading: not synchronised. An event belongs to its source's engine and
// is read and changed under that engine's lock; only the active flag is
// read without it (see EventFlag).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/events/EventFlag.h"

namespace brennot {

/// Kinds of events (the `kind` field; also the operand types of combinations).
enum EventKind : std::int32_t {
    kEventKindTrack = 0,
    kEventKindGlobalCombination = 1,
    kEventKindInput = 2,
    kEventKindSourceCombination = 3,
};

/// Targets of tracking and analysis events.
enum EventTarget : std::int32_t {
    kTargetZone = 0,
    kTargetSequence = 1,
    kTargetSpeed = 2,
    kTargetHeadDirection = 3,
    kTargetConnectionAngle = 4,
    kTargetHeadToZone = 5,
    kTargetPhotometry = 6,
};

/// Conditions: 0 and 1 for zone and sequence targets, 2 and 3 for values.
enum EventCondition : std::int32_t {
    kConditionPresent = 0,
    kConditionAbsent = 1,
    kConditionBelow = 2,
    kConditionAbove = 3,
};

/// Signal types of an output line.
enum EventSignalType : std::int32_t { kSignalPulse = 0, kSignalLevel = 1 };

/// Digital output lines of the trigger box: 0-11, -1 none.
inline constexpr int kEventOutputLines = 12;
inline constexpr int kNoOutputLine = -1;
/// True for -1 and 0-11: the values an output-line field may hold.
inline bool IsAcceptableOutputLine(int line) { return line >= -1 && line < kEventOutputLines; }

/// Packed event colour: red | green << 8 | blue << 16.
inline std::int32_t PackEventColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<std::int32_t>(red) | (static_cast<std::int32_t>(green) << 8) |
           (static_cast<std::int32_t>(blue) << 16);
}
inline constexpr std::int32_t kEventGreen = 0x00FF00;

/// The run state of an event or combination. Construction and Reset give an
/// inactive event with every statistic 0 and no last position (-1).
struct HZN_TrackEventComputeBasic {
    EventFlag active;
    bool previousActive = false;
    double lastEvaluationTime = 0.0;  ///< seconds; 0 = never evaluated
    double pendingTime = 0.0;         ///< seconds the condition held before the start
    double pendingDistance = 0.0;     ///< pixels moved during the pending time
    double episodeTime = 0.0;
    double totalTime = 0.0;
    double episodeDistance = 0.0;
    double totalDistance = 0.0;
    std::int32_t occurrences = 0;
    double lostTime = 0.0;  ///< seconds the object was missing while active
    float lastX = -1.0f;
    float lastY = -1.0f;

    void Reset() { *this = HZN_TrackEventComputeBasic{}; }
};

/// A second record of the same layout that the analysis code keeps.
struct HZN_TrackEventComputeBasicLite {
    HZN_TrackEventComputeBasic basic;
    double extra = 0.0;
    bool flag = true;

    void Reset() { *this = HZN_TrackEventComputeBasicLite{}; }
};

/// Configuration and state common to tracking events and combinations.
class HZN_TrackEventBasic {
public:
    HZN_TrackEventBasic() = default;
    virtual ~HZN_TrackEventBasic() = default;
    HZN_TrackEventBasic(const HZN_TrackEventBasic&) = default;
    HZN_TrackEventBasic& operator=(const HZN_TrackEventBasic&) = default;

    /// Run state and the three run-time flags.
    void ResetState();
    void ResetLiteState() { computeLite.Reset(); }
    bool IsCombination() const { return kind != kEventKindTrack; }

    std::int32_t number = 0;
    std::int32_t kind = kEventKindTrack;
    std::string name;
    std::string shortName;
    std::int32_t reserved = -1;
    std::int32_t outputLine = kNoOutputLine;
    std::int32_t signalType = kSignalPulse;
    double pulseDuration = 1.0;  ///< seconds
    std::int32_t color = kEventGreen;
    bool animate = true;
    bool runFlags[3] = {false, false, false};
    HZN_TrackEventComputeBasic computeBasic;
    HZN_TrackEventComputeBasicLite computeLite;
};

/// The head-direction points of one tracking kind (LEDs or markers).
struct EventHeadSet {
    std::int32_t mode = 0;  ///< 0 left and right points, any other value neck and nose
    std::int32_t left = -1;
    std::int32_t right = -1;
    std::int32_t nose = -1;
    std::int32_t neck = -1;
    std::int32_t zone = -1;
    float correction = 0.0f;  ///< degrees
};

/// Configuration of tracking and analysis events.
class HZN_TrackEventMain : public HZN_TrackEventBasic {
public:
    std::int32_t condition = kConditionPresent;
    std::int32_t target = kTargetZone;
    bool useAveragedCentroid = false;
    std::int32_t activeLed = -1;
    std::int32_t activeMarker = -1;
    /// Zone, sequence or fibre index (targets 0, 1, 6).
    std::int32_t zoneIndex = -1;
    /// Threshold (targets 2-4): pixels per second or radians.
    double value = 0.0;
    double currentValue = 0.0;  ///< the last measured value
    std::int32_t ledConnection1 = -1;
    std::int32_t ledConnection2 = -1;
    std::int32_t markerConnection1 = -1;
    std::int32_t markerConnection2 = -1;
    double calibratedValue = 0.0;  ///< speed threshold in calibrated units per second
    double tolerance = 0.0;        ///< radians
    std::int32_t ledVectorStart = -1;
    std::int32_t ledVectorEnd = -1;
    std::int32_t markerVectorStart = -1;
    std::int32_t markerVectorEnd = -1;
    EventHeadSet ledHead;
    EventHeadSet markerHead;
    double reservedFactor = 1.0;
    std::int32_t timeThreshold = 10;  ///< frames
    double rawThreshold = 10.0;
    double dffThreshold = 0.02;
    std::int32_t dataSource = 1;  ///< 0 raw, 1 computed (F - F0)/F0
    std::int32_t reservedFlag = 0;
};

/// Zone-sequence progress: the step expected next (-1 = the first zone),
/// whether a run is under way, and per arena zone whether it is confirmed
/// and the seconds spent in it towards its threshold.
struct HZN_TrackEventCompute {
    std::int32_t step = -1;
    bool inProgress = false;
    std::vector<std::uint8_t> confirmed;
    std::vector<double> dwell;

    int SlotCount() const { return static_cast<int>(confirmed.size()); }
    /// Replaces both arrays by n zeroed entries (n below 0 counts as 0).
    void SetZoneCount(int n);
    /// Keeps the entries of the first n zones, zeroes new ones.
    void ResizeZoneCount(int n);
    /// Removes the entries of zone z (after the zone was deleted).
    void RemoveZone(int z);
    void Reset();
};

class HZN_TrackEvent : public HZN_TrackEventMain {
public:
    void ResetSequenceProgress() { compute.Reset(); }
    HZN_TrackEventCompute compute;
};

/// What a session replay accumulates in an analysis event (see
/// AnalysisEvaluation.h); the sequence progress is kept in `compute`.
struct HZN_AnalysisTotals {
    bool inZone = false;  ///< zone: entry confirmed, still inside; sequence: completed, still in its last zone
    bool havePrevious = false;
    double previousTime = 0.0;
    float previousX = -1.0f, previousY = -1.0f;
    double candidateTime = 0.0;  ///< inside a zone before the entry is confirmed
    double candidateLength = 0.0;
    double attemptTime = 0.0;  ///< sequence: the current attempt
    double attemptLength = 0.0;
    double totalTime = 0.0;
    double totalLength = 0.0;
    std::int32_t entries = 0;  ///< zone entries or completed sequences
    bool firstEntryPending = true;
    double firstEntryTime = 0.0;
    double lostTime = 0.0;
};

class HZN_TrackEventAnal : public HZN_TrackEventMain {
public:
    void ResetSequenceProgress() { compute.Reset(); }
    HZN_TrackEventCompute compute;
    HZN_AnalysisTotals totals;
};

}  // namespace brennot

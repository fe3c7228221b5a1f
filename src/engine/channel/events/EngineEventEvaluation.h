#pragma once
// The per-frame evaluation of a channel engine's tracking events, zone
// sequences and combinations, and the trigger-box lines it drives.

#include <memory>
#include <vector>

#include "engine/channel/EngineConcern.h"
#include "engine/channel/source/EngineSource.h"
#include "engine/events/CombinationEvaluation.h"

namespace brennot {

class HZN_Arena;
class HZN_CalibrDirectView;
class HZN_EventComb;
class HZN_OneRat;
class HZN_TrackEvent;
class HZN_TrackEventBasic;
class HZN_TrackEventMain;
class HZN_ZoneSeq;

/// The events' frame step (`engine.Events().Evaluation()`): each frame the
/// tracking events, then (modes 5-7) the source's combinations, then (owner
/// only) the global combinations are evaluated at the frame time, and the
/// lines of the events that start or end are driven. It reaches the lists
/// through the events' scoped accesses (`TrackEventList()`, ...).
///
/// Threading: every operation takes the engine lock; the global
/// combinations take the program events lock under it, a line the
/// trigger-box lock.
class EngineEventEvaluation : public EngineConcern {
public:
    EngineEventEvaluation(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);

    /// The photometry tracker's latest values per fibre, for the photometry events.
    struct PhotometryFibreValue {
        bool exists = false;
        bool ready = false;  ///< the computed (F - F0)/F0 value is ready
        float raw = 0.0f;
        double dff = 0.0;
    };

    /// The per-frame step at the recording's frame time: the tracking
    /// events, then (modes 5-7) the source's combinations, then (owner only)
    /// the global combinations.
    void RunEventEvaluation();
    /// The evaluation at a given frame time (seconds); tests and benchmarks.
    void EvaluateEventsAt(double now);
    void EvaluateEvents();
    void EvaluateSourceCombinations();
    void EvaluateGlobalCombinations();
    /// Truth of a combination tree from its leaves' active flags (a tracking
    /// event gives its flag), each combination computed once in the current
    /// pass over a list. The frame thread's, with the program events lock
    /// for global combinations.
    bool EvaluateCombination(const HZN_TrackEventBasic* node);
    /// The frame time the evaluation steps use (EvaluateEventsAt sets it).
    void SetEventTime(double seconds);
    /// Modes 5-7: no event evaluation while set (combinations still run).
    void SetSkipEventEvaluation(bool skip);
    bool IsSkipEventEvaluation() const;
    bool IsEventEvaluationFrame() const;
    bool IsGlobalCombinationOwner() const;
    /// The photometry step's values of this frame.
    void SetPhotometryFibreValues(std::vector<PhotometryFibreValue> values);
    /// The event's object: position (full frame) and speed; -1, -1, -1 when
    /// the object is not chosen or not found in this frame.
    void GetEventObjectPosition(const HZN_TrackEventMain& event, float& x, float& y, double& speed) const;
    void InterruptEvent(HZN_TrackEventBasic& event);
    void DeactivateEvent(HZN_TrackEventBasic& event);
    void DeactivateCombination(HZN_EventComb& comb);
    /// Running (not completed) sequence runs end with message 1031: at the
    /// end of a file when stopped playback passes it.
    void EndRunningSequenceEvents();

private:
    /// What the steps of one evaluation read: the arena, the animal, the
    /// calibration and the zone sequences, from the scoped accesses the
    /// evaluation holds while it runs (the arena and the animal null when
    /// there is none).
    struct FrameObjects {
        const HZN_Arena* arena = nullptr;
        const HZN_OneRat* animal = nullptr;
        const HZN_CalibrDirectView* calibration = nullptr;
        const std::vector<std::unique_ptr<HZN_ZoneSeq>>* sequences = nullptr;
    };

    // The steps, with the engine lock held by the operation that runs them.
    void EvaluateAt(double now);
    void EvaluateTrackEvents();
    void EvaluateCombinationsOfSource();
    void EvaluateCombinationsOfProgram();
    void StartOutput(int line);
    void EndOutputLevel(int line);
    void Interrupt(HZN_TrackEventBasic& event);
    void Deactivate(HZN_TrackEventBasic& event);
    void DeactivateCombinationLine(HZN_EventComb& comb);
    /// One frame of a condition event whose inputs are valid: its run
    /// statistics and its line, as `holds` says (instantiated in the .cpp only,
    /// with its frame step and rules).
    template <typename Step, typename Rules>
    void ConditionStep(HZN_TrackEventMain& e, bool holds, const Step& s, const Rules& rules);
    void EvaluateZoneEvent(HZN_TrackEvent& e, const FrameObjects& f);
    void EvaluateSpeedEvent(HZN_TrackEvent& e, const FrameObjects& f);
    void EvaluateHeadDirectionEvent(HZN_TrackEvent& e, const FrameObjects& f, bool evaluate);
    void EvaluateConnectionAngleEvent(HZN_TrackEvent& e, const FrameObjects& f, bool evaluate);
    void EvaluateHeadToZoneEvent(HZN_TrackEvent& e, const FrameObjects& f, bool evaluate);
    void EvaluatePhotometryEvent(HZN_TrackEvent& e);
    void EvaluateSequenceEvent(HZN_TrackEvent& e, int i, const FrameObjects& f);
    void SequenceStep(int z, int steps, HZN_TrackEvent& e, int i, const FrameObjects& f, float x, float y);
    void SequenceStepInZone(int z, int steps, HZN_TrackEvent& e, const HZN_Arena& arena, float x, float y);
    void SequenceStepOutOfZone(int z, int steps, HZN_TrackEvent& e, int i, const HZN_Arena& arena, float x, float y);
    void EvaluateCombinationList(std::vector<std::unique_ptr<HZN_EventComb>>& list);
    bool CombinationsComputed() const;
    void ApplyLostRule(HZN_TrackEvent& e, double delta, double markerValue);
    static bool ObjectPoint(const HZN_OneRat* animal, int index, bool led, bool requireSelected, float& x, float& y);
    /// GetEventObjectPosition for the source's tracking type `tracking`.
    static void ObjectPosition(const HZN_OneRat* animal, const HZN_TrackEventMain& event, TrackingType tracking,
                               float& x, float& y, double& speed);
    double FrameTimeNow() const;

    events::CombinationEvaluator combinationEvaluator_;  ///< once per combination and pass
    bool evaluateEvents_ = false;
    bool globalOwner_ = false;
    bool skipEventEvaluation_ = false;
    double eventNow_ = 0.0;
    /// The source's values for the frame being evaluated, taken once by
    /// EvaluateAt; the evaluation steps read them from here.
    SourceValues frameValues_;
    std::vector<PhotometryFibreValue> photometryValues_;
};

}  // namespace brennot

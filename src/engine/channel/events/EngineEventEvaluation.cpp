// The per-frame evaluation of the source's tracking events, zone sequences
// and combinations, and the trigger-box outputs they drive.

#include "engine/channel/events/EngineEventEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/events/EventGeometry.h"
#include "engine/events/HZN_EventGlobal.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/events/ProgramEvents.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"

namespace brennot {

namespace {

// Switches for what ConditionStep does besides counting time. keepsDistance adds the pixels moved
// to the episode and the totals, pendingDistance also collects them while the time threshold is
// still running, and clearsLostAtStart sets the lost-object clock to zero when a run starts.
struct StepRules {
    bool keepsDistance;
    bool pendingDistance;
    bool clearsLostAtStart;
};
constexpr StepRules kZonePresentRules{true, true, true};
// Without pendingDistance, a run that starts after a wait is credited with the whole waiting time
// but just the starting frame's distance. The same holds for kBelowRules.
constexpr StepRules kZoneAbsentRules{true, false, true};
constexpr StepRules kAboveRules{true, true, true};
constexpr StepRules kBelowRules{true, false, true};
constexpr StepRules kHeadDirectionRules{true, true, false};
constexpr StepRules kAngleRules{true, true, true};
constexpr StepRules kHeadToZoneRules{true, true, true};
// Photometry events have no position, so they keep no distance and leave the lost-object clock
// alone.
constexpr StepRules kPhotometryRules{false, false, false};

// Written to currentValue when lost points interrupt an angle event, in place of the last measured
// angle.
constexpr double kAngleMarker = 900.0;
constexpr double kPhotometryMarker = -2.0;

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Thresholds count frames, while the clocks count seconds. Rounding to the nearest frame absorbs
// small errors in summed frame times: at 25 fps with a threshold of 5, 0.19 s gives 4.75, rounds
// to 5 and is reached, while 0.17 s gives 4.25, rounds to 4 and is not. A threshold of 0 is met at
// once.
bool reached(double seconds, int fps, int threshold)
{
    return std::llround(seconds * static_cast<double>(fps)) >= threshold;
}

// Unknown positions are passed around as -1, and a coordinate of exactly 0 counts as unknown too.
bool validPoint(float x, float y) { return x > 0.0f && y > 0.0f; }

// The two quantities every step of one frame uses.
struct FrameStep {
    double dt = 0.0;     // seconds since the last evaluation (1 / rate the first time)
    double delta = 0.0;  // the same, 0 the first time (the lost-object clock)
    double d = 0.0;      // pixels moved since the last evaluation
};

FrameStep frameStep(const HZN_TrackEventComputeBasic& c, double now, int fps, float x, float y)
{
    FrameStep s;
    // A lastEvaluationTime of 0 means that there is no earlier evaluation. The frame then counts
    // as one frame period, 0.04 s at 25 fps, while delta stays 0 so that the lost-object clock
    // does not advance. The lower bound of 1 on fps avoids a division by zero.
    if (c.lastEvaluationTime > 0.0) {
        s.dt = std::fabs(now - c.lastEvaluationTime);
        s.delta = s.dt;
    } else {
        s.dt = 1.0 / static_cast<double>(std::max(fps, 1));
    }
    // Both ends of the move must be known. After a loss the stored position is -1, so the jump to
    // where the object reappears adds no distance.
    if (c.lastX >= 0.0f && c.lastY >= 0.0f && validPoint(x, y)) {
        const float dx = x - c.lastX, dy = y - c.lastY;
        s.d = std::sqrt(dx * dx + dy * dy);
    }
    return s;
}

// What a deactivation clears: the time and distance towards a run, the lost-object clock.
void clearPending(HZN_TrackEventComputeBasic& c)
{
    c.pendingTime = 0.0;
    c.pendingDistance = 0.0;
    c.lostTime = 0.0;
}

// The end of an evaluation: its time and position are the next frame's last ones.
void endEvaluation(HZN_TrackEventComputeBasic& c, double now, float x, float y)
{
    // An unknown position is stored as well, which is what makes frameStep report no movement on
    // the next frame.
    c.lastEvaluationTime = now;
    c.lastX = x;
    c.lastY = y;
}

}  // namespace

EngineEventEvaluation::EngineEventEvaluation(ChannelEngine& engine, EngineContext& context,
                                             platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

void EngineEventEvaluation::SetEventTime(double seconds)
{
    auto guard = Guard();
    eventNow_ = seconds;
}

void EngineEventEvaluation::SetSkipEventEvaluation(bool skip)
{
    auto guard = Guard();
    // The flag takes effect in EvaluateTrackEvents, for a camera source on the full path. File
    // sources and the combinations do not look at it.
    skipEventEvaluation_ = skip;
}

bool EngineEventEvaluation::IsSkipEventEvaluation() const
{
    auto guard = Guard();
    return skipEventEvaluation_;
}

bool EngineEventEvaluation::IsEventEvaluationFrame() const
{
    auto guard = Guard();
    return evaluateEvents_;
}

bool EngineEventEvaluation::IsGlobalCombinationOwner() const
{
    auto guard = Guard();
    // This is the answer of the last EvaluateTrackEvents, which asks the program events for the
    // owner each time it runs.
    return globalOwner_;
}

// ---- outputs ------------------------------------------------------------------------------

void EngineEventEvaluation::StartOutput(int line)
{
    // Events without an output line leave here, before the trigger-box lock is taken.
    if (!TriggerBoxInterface::IsOutputLine(line)) return;
    TriggerBoxInterface& box = context_.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.StartDigitalOutput(line);
}

void EngineEventEvaluation::EndOutputLevel(int line)
{
    if (!TriggerBoxInterface::IsOutputLine(line)) return;
    TriggerBoxInterface& box = context_.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.EndDigitalOutputLevel(line);
}

void EngineEventEvaluation::InterruptEvent(HZN_TrackEventBasic& event)
{
    auto guard = Guard();
    Interrupt(event);
}

void EngineEventEvaluation::DeactivateEvent(HZN_TrackEventBasic& event)
{
    auto guard = Guard();
    Deactivate(event);
}

void EngineEventEvaluation::DeactivateCombination(HZN_EventComb& comb)
{
    auto guard = Guard();
    DeactivateCombinationLine(comb);
}

// The hard end of a run: the line is stopped and its pulse duration programmed again, whether or
// not the event was active. Deactivate is the gentler form, which just ends the output level of an
// event that was running.
void EngineEventEvaluation::Interrupt(HZN_TrackEventBasic& event)
{
    BRENNOT_ASSERT_HELD(lock_);

    HZN_TrackEventComputeBasic& c = event.computeBasic;
    c.active = false;
    if (TriggerBoxInterface::IsOutputLine(event.outputLine)) {
        TriggerBoxInterface& box = context_.TriggerBox();
        std::lock_guard<platform::RecursiveLock> guard(box.Lock());
        box.StopDigitalOutput(event.outputLine);
        box.SetDigitalOutputDuration(event.outputLine, event.pulseDuration);
    }
    clearPending(c);
}

// Runs on each evaluated frame in which the condition fails. The active test lets the line be
// touched just once, on the frame that ends the run, while the pending values are cleared each
// time, so a wait for the threshold has to be unbroken.
void EngineEventEvaluation::Deactivate(HZN_TrackEventBasic& event)
{
    BRENNOT_ASSERT_HELD(lock_);

    HZN_TrackEventComputeBasic& c = event.computeBasic;
    if (c.active) {
        c.active = false;
        EndOutputLevel(event.outputLine);
    }
    clearPending(c);
}

void EngineEventEvaluation::DeactivateCombinationLine(HZN_EventComb& comb)
{
    BRENNOT_ASSERT_HELD(lock_);

    HZN_TrackEventComputeBasic& c = comb.computeBasic;
    // A level line goes low on every false frame, whatever raised it: a
    // reset or a line moved while it was high leaves no line up.
    if (TriggerBoxInterface::IsOutputLine(comb.outputLine)) {
        TriggerBoxInterface& box = context_.TriggerBox();
        std::lock_guard<platform::RecursiveLock> guard(box.Lock());
        // A line in another mode is left to finish by itself; lowering it here would act on it on
        // every false frame.
        if (box.GetDigitalOutputMode(comb.outputLine) == kSignalLevel) box.EndDigitalOutputLevel(comb.outputLine);
    }
    c.active = false;
    clearPending(c);
}

// ---- objects ------------------------------------------------------------------------------

bool EngineEventEvaluation::ObjectPoint(const HZN_OneRat* animal, int index, bool led, bool requireSelected, float& x,
                                        float& y)
{
    // Both coordinates are set before the first return, so a caller that goes on after a failure
    // reads -1 and not an uninitialised value.
    x = y = -1.0f;
    if (animal == nullptr || index < 0) return false;
    const HZN_TrackObject* object = nullptr;
    bool selected = false;
    if (led) {
        if (index >= HZN_OneRat::kLedCount) return false;
        object = &animal->leds[static_cast<std::size_t>(index)];
        selected = animal->leds[static_cast<std::size_t>(index)].selected;
    } else {
        if (index >= HZN_OneRat::kMarkerCount) return false;
        object = &animal->markers[static_cast<std::size_t>(index)];
        selected = animal->markers[static_cast<std::size_t>(index)].selected;
    }
    // Selection matters just to callers that ask for it, whereas an object that was not found in
    // this frame is refused in either case.
    if ((requireSelected && !selected) || !object->found) return false;
    x = object->full.x;
    y = object->full.y;
    return true;
}

void EngineEventEvaluation::GetEventObjectPosition(const HZN_TrackEventMain& event, float& x, float& y,
                                                   double& speed) const
{
    auto guard = Guard();
    // The access lives to the end of the function, so the animal stays held while its position and
    // speed are read.
    const auto animal = engine_.GetAnimal();
    ObjectPosition(animal.Get(), event, engine_.Source().Values().trackingType, x, y, speed);
}

void EngineEventEvaluation::ObjectPosition(const HZN_OneRat* animal, const HZN_TrackEventMain& event,
                                           TrackingType tracking, float& x, float& y, double& speed)
{
    // Position and speed start as unknown and stay so for a missing animal, an unselected or
    // out-of-range LED or marker, an object not found, or a tracking type without a case below.
    // Callers test for these values and not for a result.
    x = y = -1.0f;
    speed = -1.0;
    if (animal == nullptr) return;
    const HZN_TrackObject* object = nullptr;
    switch (tracking) {
    case TrackingType::kBody: object = &animal->body; break;
    case TrackingType::kLed:
        if (event.useAveragedCentroid) {
            // An LED chosen by index must also be selected, while the averaged centre above is
            // taken without that test. Markers follow the same rule.
            object = &animal->averagedCentre;
        } else if (event.activeLed >= 0 && event.activeLed < HZN_OneRat::kLedCount &&
                   animal->leds[static_cast<std::size_t>(event.activeLed)].selected) {
            object = &animal->leds[static_cast<std::size_t>(event.activeLed)];
        }
        break;
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers:
        if (event.useAveragedCentroid) {
            object = &animal->averagedCentre;
        } else if (event.activeMarker >= 0 && event.activeMarker < HZN_OneRat::kMarkerCount &&
                   animal->markers[static_cast<std::size_t>(event.activeMarker)].selected) {
            object = &animal->markers[static_cast<std::size_t>(event.activeMarker)];
        }
        break;
    default: break;
    }
    if (object == nullptr || !object->found) return;
    x = object->full.x;
    y = object->full.y;
    // A stale speed (too few found frames since a loss) counts as unknown.
    speed = object->HasSpeed() ? object->GetSpeed() : -1.0;
}

// ---- per frame ----------------------------------------------------------------------------

double EngineEventEvaluation::FrameTimeNow() const { return eventNow_; }

void EngineEventEvaluation::EvaluateEventsAt(double now)
{
    auto guard = Guard();
    EvaluateAt(now);
}

void EngineEventEvaluation::RunEventEvaluation()
{
    auto guard = Guard();
    EvaluateAt(engine_.Recording().TimeStamp());
}

// One frame in a fixed order. The tracking events come first, then the source's combinations, then
// the program-wide ones, so each stage can read the states that the earlier stages left for this
// frame.
void EngineEventEvaluation::EvaluateAt(double now)
{
    BRENNOT_ASSERT_HELD(lock_);

    eventNow_ = now;
    // The steps work from this copy of the source values, so the tracking type, mode and frame
    // rate stay the same through the evaluation.
    frameValues_ = engine_.Source().Values();
    EvaluateTrackEvents();
    // The combinations see the tracking events' states of this frame; each
    // step takes the lock its holder already has (a depth count).
    if (IsFullPath(frameValues_.processingMode)) EvaluateSourceCombinations();
    // EvaluateTrackEvents has just set globalOwner_, and does so before its early return, so a
    // source without any events of its own can still evaluate the program's combinations.
    if (globalOwner_) EvaluateGlobalCombinations();
}

// Keeps an active event alive through a short loss of its object. Its times stand still while
// lostTime grows, and the event is interrupted once the delay is used up: with a delay of 0.5 s
// and 0.04 s per frame, 12 lost frames give 0.48 s and the 13th gives 0.52 s and ends it.
void EngineEventEvaluation::ApplyLostRule(HZN_TrackEvent& e, double delta, double markerValue)
{
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    const HZN_EventGlobal& settings = context_.events.settings;
    if (!c.active || !settings.interruptWhenLost.load()) return;
    c.lostTime += delta;
    // A negative delay is treated as 0, which interrupts on the first lost frame.
    if (c.lostTime >= std::max(settings.interruptDelay.load(), 0.0)) {
        // NaN stands for no marker and keeps the last measured value; any other marker replaces it
        // before the interruption.
        if (!std::isnan(markerValue)) e.currentValue = markerValue;
        Interrupt(e);
    }
}

namespace {
constexpr double kNoMarker = std::numeric_limits<double>::quiet_NaN();
}

// The common state machine of the events that have a single condition: waiting, then active, then
// back through Deactivate. At 25 fps with a threshold of 3, the condition holds for 0.04 s and
// 0.08 s as pending time; the third frame makes 0.12 s, which is 3 frames, so the run starts with
// one occurrence and an episode of 0.12 s.
template <typename Step, typename Rules>
void EngineEventEvaluation::ConditionStep(HZN_TrackEventMain& e, bool holds, const Step& s, const Rules& rules)
{
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    if (!holds) {
        Deactivate(e);
        return;
    }
    if (c.active) {
        c.episodeTime += s.dt;
        c.totalTime += s.dt;
        if (rules.keepsDistance) {
            c.episodeDistance += s.d;
            c.totalDistance += s.d;
        }
    } else if (reached(c.pendingTime + s.dt, frameValues_.trackingFps, e.timeThreshold)) {
        c.active = true;
        StartOutput(e.outputLine);
        ++c.occurrences;
        // The wait belongs to the run, so the episode starts with the pending time and not at
        // zero. pendingTime itself keeps its value while the event is active; Deactivate or
        // Interrupt clears it before the next wait.
        c.episodeTime = c.pendingTime + s.dt;
        c.totalTime += c.pendingTime + s.dt;
        if (rules.keepsDistance) {
            c.episodeDistance = c.pendingDistance + s.d;
            c.totalDistance += c.pendingDistance + s.d;
        }
        if (rules.clearsLostAtStart) c.lostTime = 0.0;
    } else {
        c.pendingTime += s.dt;
        if (rules.pendingDistance) c.pendingDistance += s.d;
    }
}

#define BRENNOT_STEP(holds, step, rules) ConditionStep(e, (holds), (step), (rules))

void EngineEventEvaluation::EvaluateEvents()
{
    auto guard = Guard();
    // Called by itself, this needs a fresh copy of the source values. It leaves eventNow_ as it
    // is, so the steps use the time that was set last.
    frameValues_ = engine_.Source().Values();
    EvaluateTrackEvents();
}

void EngineEventEvaluation::EvaluateTrackEvents()
{
    BRENNOT_ASSERT_HELD(lock_);

    // Both flags are cleared before anything can return, so that they describe this frame and not
    // an earlier one.
    evaluateEvents_ = false;
    globalOwner_ = false;
    int globalCount = 0;
    {
        ProgramEvents& program = context_.events;
        // The program events lock covers just these two reads and is released before the steps
        // run.
        std::lock_guard<platform::RecursiveLock> guard(program.Lock());
        globalCount = program.GlobalComboCount();
        if (globalCount > 0) globalOwner_ = program.GlobalCombinationOwner() == engine_.GetChannelIndex();
    }
    const auto trackEvents = engine_.Events().TrackEventList();
    // A source with nothing of its own goes on just when it owns the program's combinations,
    // because evaluateEvents_ then still has to be worked out.
    if (trackEvents->empty() && engine_.Events().CombEventList()->empty() && !(globalCount > 0 && globalOwner_)) return;

    switch (frameValues_.sourceKind) {
    // A file source is evaluated on every call; neither the skip flag nor the armed outputs hold
    // it back.
    case kInputFile: evaluateEvents_ = true; break;
    case kInputCamera:
        // On the full path the skip flag decides. On the other path evaluation pauses when the
        // outputs are armed, computing while armed is switched off and nothing is being recorded;
        // any one of these being otherwise lets it run.
        if (IsFullPath(frameValues_.processingMode))
            evaluateEvents_ = !skipEventEvaluation_;
        else
            evaluateEvents_ = !(engine_.Outputs().Armed() && !context_.events.settings.computeWhenArmed.load() &&
                                !engine_.Recording().Writing());
        break;
    default: break;
    }

    // The steps read these through `f`, held for the whole evaluation.
    const auto arena = engine_.Arena().Access();
    // The accesses are held until the function returns, because f carries plain pointers into what
    // they protect.
    const auto animal = engine_.GetAnimal();
    const auto calibration = engine_.Calibration().Access();
    const auto sequences = engine_.Events().ZoneSeqList();
    const FrameObjects f{arena.Get(), animal.Get(), calibration.Get(), sequences.Get()};
    if (!evaluateEvents_) {
        // On a frame without evaluation the head-direction events still update their previous
        // state, time and position, but their condition is not stepped.
        for (const auto& e : *trackEvents)
            if (e->target == kTargetHeadDirection) EvaluateHeadDirectionEvent(*e, f, false);
        return;
    }
    for (std::size_t k = 0; k < trackEvents->size(); ++k) {
        HZN_TrackEvent& e = *(*trackEvents)[k];
        switch (e.target) {
        case kTargetZone: EvaluateZoneEvent(e, f); break;
        case kTargetSequence: EvaluateSequenceEvent(e, static_cast<int>(k), f); break;
        case kTargetSpeed: EvaluateSpeedEvent(e, f); break;
        case kTargetHeadDirection: EvaluateHeadDirectionEvent(e, f, true); break;
        case kTargetConnectionAngle: EvaluateConnectionAngleEvent(e, f, true); break;
        case kTargetHeadToZone: EvaluateHeadToZoneEvent(e, f, true); break;
        case kTargetPhotometry: EvaluatePhotometryEvent(e); break;
        default: break;
        }
    }
}

void EngineEventEvaluation::EvaluateZoneEvent(HZN_TrackEvent& e, const FrameObjects& f)
{
    const HZN_Arena* arena = f.arena;
    // Without a valid zone the event is left untouched, including its last time and position.
    if (arena == nullptr || e.zoneIndex < 0 || e.zoneIndex >= arena->ZoneCount()) return;
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    // Taken before the step can change active, so that previousActive and active together show a
    // start or an end in this frame.
    c.previousActive = c.active;
    float x, y;
    double speed;
    ObjectPosition(f.animal, e, frameValues_.trackingType, x, y, speed);
    const double now = FrameTimeNow();
    const FrameStep s = frameStep(c, now, frameValues_.trackingFps, x, y);
    if (validPoint(x, y)) {
        if (c.lostTime > 0.0) c.lostTime = 0.0;
        // The zone test works on whole pixels, and the cast cuts off the fraction: 12.9 becomes
        // 12.
        const bool inside =
            arena->Zone(e.zoneIndex)->ContainsPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        // A lost object does not count as absent. The absent condition needs a known position
        // outside the zone; without a position the lost rule below applies.
        if (e.condition == kConditionPresent)
            BRENNOT_STEP(inside, s, kZonePresentRules);
        else
            BRENNOT_STEP(!inside, s, kZoneAbsentRules);
    } else {
        ApplyLostRule(e, s.dt, kNoMarker);
    }
    endEvaluation(c, now, x, y);
}

void EngineEventEvaluation::EvaluateSpeedEvent(HZN_TrackEvent& e, const FrameObjects& f)
{
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    c.previousActive = c.active;
    float x, y;
    double speed;
    ObjectPosition(f.animal, e, frameValues_.trackingType, x, y, speed);
    const double now = FrameTimeNow();
    const FrameStep s = frameStep(c, now, frameValues_.trackingFps, x, y);
    // A speed of -1 means unknown, either because the object was not found or because it has too
    // few frames since a loss. An object standing still has speed 0 and is evaluated.
    if (speed >= 0.0) {
        if (c.lostTime > 0.0) c.lostTime = 0.0;
        // currentValue holds the speed in pixels even when the comparison below uses calibrated
        // units.
        e.currentValue = speed;
        double value, threshold;
        const HZN_CalibrDirectView* calibration = f.calibration;
        if (calibration->useCalibration) {
            // The two axis scales are averaged because a speed has no direction here: 100 pixels
            // per second with scales of 0.1 and 0.3 gives 100 x 0.4 x 0.5 = 20.
            value = round2(speed * (calibration->unitsPerPixelX + calibration->unitsPerPixelY) * 0.5);
            threshold = e.calibratedValue;
        } else {
            value = round2(speed);
            threshold = e.value;
        }
        // The threshold itself belongs to the upper side: a rounded value of 10.00 against a
        // threshold of 10 is above and not below, so the two conditions exclude each other.
        if (e.condition == kConditionAbove)
            BRENNOT_STEP(value >= threshold, s, kAboveRules);
        else if (e.condition == kConditionBelow)
            BRENNOT_STEP(value < threshold, s, kBelowRules);
    } else {
        ApplyLostRule(e, s.delta, speed);
    }
    endEvaluation(c, now, x, y);
}

void EngineEventEvaluation::EvaluateHeadDirectionEvent(HZN_TrackEvent& e, const FrameObjects& f, bool evaluate)
{
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    c.previousActive = c.active;
    const bool led = frameValues_.trackingType == TrackingType::kLed;
    const bool markers = brennot::IsMarkerTracking(frameValues_.trackingType);
    float x1 = -1.0f, y1 = -1.0f, x2 = -1.0f, y2 = -1.0f;
    bool points = false;
    // The head vector needs both of its ends, each of them found and selected. With any other
    // tracking type points stays false and the frame is handled as a loss.
    if (led)
        points = ObjectPoint(f.animal, e.ledVectorStart, true, true, x1, y1) &&
                 ObjectPoint(f.animal, e.ledVectorEnd, true, true, x2, y2);
    else if (markers)
        points = ObjectPoint(f.animal, e.markerVectorStart, false, true, x1, y1) &&
                 ObjectPoint(f.animal, e.markerVectorEnd, false, true, x2, y2);
    const double now = FrameTimeNow();
    const FrameStep s = frameStep(c, now, frameValues_.trackingFps, x1, y1);
    if (!points || !validPoint(x1, y1) || !validPoint(x2, y2)) {
        if (evaluate) ApplyLostRule(e, s.delta, kAngleMarker);
        // The start point may have been found while the end was not. Storing it as unknown keeps
        // the next frame from measuring a distance from it.
        x1 = y1 = -1.0f;
    } else {
        // The object the head points at, when one is chosen (found, selection not required).
        bool chosen = false, found = false;
        float ox = -1.0f, oy = -1.0f;
        const HZN_OneRat* animal = f.animal;
        // The averaged centre takes precedence over a chosen LED or marker. With none of them
        // chosen, the head direction is compared with the fixed angle in e.value.
        if (e.useAveragedCentroid && animal != nullptr && (led || markers)) {
            chosen = true;
            found = animal->averagedCentre.found;
            ox = animal->averagedCentre.full.x;
            oy = animal->averagedCentre.full.y;
        } else if (led && e.activeLed >= 0) {
            // chosen is set apart from found, so a chosen target that is out of sight leads to the
            // lost rule and not to the fixed-angle comparison.
            chosen = true;
            found = ObjectPoint(animal, e.activeLed, true, false, ox, oy);
        } else if (markers && e.activeMarker >= 0) {
            chosen = true;
            found = ObjectPoint(animal, e.activeMarker, false, false, ox, oy);
        }
        const float a1 = events::VectorAngle(x1, y1, x2, y2);
        if (chosen) {
            if (!found || !validPoint(ox, oy)) {
                if (evaluate) ApplyLostRule(e, s.delta, kAngleMarker);
            } else {
                if (c.lostTime > 0.0) c.lostTime = 0.0;
                const float a2 = events::VectorAngle(x1, y1, ox, oy);
                if (evaluate) {
                    // The difference of two directions can go past a full turn's ends, so it is
                    // normalised before it is compared with the tolerance.
                    e.currentValue = events::NormalizeAngle(a1 - a2);
                    // The tolerance applies to both sides and includes its limit: with 15, a
                    // deviation of -15 holds and one of 15.1 does not.
                    BRENNOT_STEP(std::fabs(e.tolerance) >= std::fabs(e.currentValue), s, kHeadDirectionRules);
                }
            }
        } else if (evaluate) {
            e.currentValue = events::NormalizeAngle(a1 - static_cast<float>(e.value));
            BRENNOT_STEP(std::fabs(e.tolerance) >= std::fabs(e.currentValue), s, kHeadDirectionRules);
        }
    }
    endEvaluation(c, now, x1, y1);
}

void EngineEventEvaluation::EvaluateConnectionAngleEvent(HZN_TrackEvent& e, const FrameObjects& f, bool evaluate)
{
    // Evaluated whatever the colour flag says: the flag governs drawing only.
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    c.previousActive = c.active;
    float x, y;
    double speed;
    ObjectPosition(f.animal, e, frameValues_.trackingType, x, y, speed);
    const double now = FrameTimeNow();
    const FrameStep s = frameStep(c, now, frameValues_.trackingFps, x, y);
    const bool led = frameValues_.trackingType == TrackingType::kLed;
    const bool markers = brennot::IsMarkerTracking(frameValues_.trackingType);
    // The access is kept in a local so that the list stays held while the indices are checked and
    // read. Without LED or marker tracking the marker list is opened, but valid is false and it is
    // not used further.
    auto listAccess = led ? engine_.Tracking().LedConnections() : engine_.Tracking().MarkerConnections();
    const CMrkConnect& list = *listAccess;
    const int i1 = led ? e.ledConnection1 : e.markerConnection1;
    const int i2 = led ? e.ledConnection2 : e.markerConnection2;
    bool valid = (led || markers) && i1 >= 0 && i2 >= 0 && i1 < list.GetCount() && i2 < list.GetCount();
    float angle = 0.0f;
    if (valid) {
        const int pa = list.GetFirstMarker(i1), pb = list.GetSecondMarker(i1);
        const int qc = list.GetFirstMarker(i2), qd = list.GetSecondMarker(i2);
        float ax, ay, bx, by, cx, cy, dx, dy;
        // The chain stops at the first missing point and leaves the later coordinates unset, so
        // they must not be read unless valid is true.
        valid = ObjectPoint(f.animal, pa, led, true, ax, ay) && ObjectPoint(f.animal, pb, led, true, bx, by) &&
                ObjectPoint(f.animal, qc, led, true, cx, cy) && ObjectPoint(f.animal, qd, led, true, dx, dy);
        if (valid) {
            float vax, vay, vbx, vby;
            // Connections that meet in one point are measured from that point outwards. For (1,2)
            // and (3,1) the vectors are 1 to 2 and 1 to 3; for (1,2) and (2,3), in the next case,
            // they are 2 to 1 and 2 to 3. Otherwise each vector runs from the first to the second
            // point of its connection, which also suits two connections that start in the same
            // point.
            if (pa == qd) {
                vax = bx - ax;
                vay = by - ay;
                vbx = cx - ax;
                vby = cy - ay;
            } else if (pb == qc) {
                vax = ax - bx;
                vay = ay - by;
                vbx = dx - cx;
                vby = dy - cy;
            } else {
                vax = bx - ax;
                vay = by - ay;
                vbx = dx - cx;
                vby = dy - cy;
            }
            // A pair of vectors without a usable angle is handled like lost points.
            valid = events::AngleBetween(vax, vay, vbx, vby, angle);
        }
    }
    if (!valid) {
        if (evaluate) ApplyLostRule(e, s.delta, kAngleMarker);
    } else if (evaluate) {
        e.currentValue = angle;
        // Both comparisons are strict and ignore the sign of the angle, so an angle equal to the
        // value meets neither condition.
        if (e.condition == kConditionAbove)
            BRENNOT_STEP(std::fabs(angle) > e.value, s, kAngleRules);
        else if (e.condition == kConditionBelow)
            BRENNOT_STEP(std::fabs(angle) < e.value, s, kAngleRules);
    }
    // The stored position is that of the event's own object, so the distance of an angle event is
    // the path of that object and not of the connected points.
    endEvaluation(c, now, x, y);
}

void EngineEventEvaluation::EvaluateHeadToZoneEvent(HZN_TrackEvent& e, const FrameObjects& f, bool evaluate)
{
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    c.previousActive = c.active;
    const bool led = frameValues_.trackingType == TrackingType::kLed;
    const bool markers = brennot::IsMarkerTracking(frameValues_.trackingType);
    const EventHeadSet& set = led ? e.ledHead : e.markerHead;
    // Mode 0 takes the head from its left and right points, any other mode from neck and nose.
    // HeadRayHitsZone receives the same mode and so knows how to read the pair.
    const int p1 = set.mode == 0 ? set.left : set.neck;
    const int p2 = set.mode == 0 ? set.right : set.nose;
    float x1 = -1.0f, y1 = -1.0f, x2 = -1.0f, y2 = -1.0f;
    const bool points = (led || markers) && ObjectPoint(f.animal, p1, led, true, x1, y1) &&
                        ObjectPoint(f.animal, p2, led, true, x2, y2) && validPoint(x1, y1) && validPoint(x2, y2);
    const double now = FrameTimeNow();
    const FrameStep s = frameStep(c, now, frameValues_.trackingFps, x1, y1);
    if (!points) {
        if (evaluate) ApplyLostRule(e, s.delta, kNoMarker);
        x1 = y1 = -1.0f;
    } else if (evaluate) {
        bool hit = false;
        const HZN_Arena* arena = f.arena;
        // A missing zone gives no hit, so the event is stepped as not holding and ends, unlike a
        // zone event, which is left as it was.
        if (arena != nullptr && set.zone >= 0 && set.zone < arena->ZoneCount())
            hit = events::HeadRayHitsZone(*arena->Zone(set.zone), set.mode, x1, y1, x2, y2, set.correction);
        BRENNOT_STEP(hit, s, kHeadToZoneRules);
    }
    endEvaluation(c, now, x1, y1);
}

void EngineEventEvaluation::SetPhotometryFibreValues(std::vector<PhotometryFibreValue> values)
{
    auto guard = Guard();

    // The whole list is replaced, and an event finds its fibre by position, so the entry at index
    // n has to belong to fibre n.
    photometryValues_ = std::move(values);
}

void EngineEventEvaluation::EvaluatePhotometryEvent(HZN_TrackEvent& e)
{
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    c.previousActive = c.active;
    const double now = FrameTimeNow();
    const int n = e.zoneIndex;
    if (n >= 0 && (e.dataSource == 0 || e.dataSource == 1)) {
        // The unknown position makes the moved distance 0; the step is needed for its time alone.
        const FrameStep s = frameStep(c, now, frameValues_.trackingFps, -1.0f, -1.0f);
        // A fibre past the end of the list gives a null pointer, which both branches below turn
        // into an invalid value.
        const PhotometryFibreValue* f = n < static_cast<int>(photometryValues_.size())
                                            ? &photometryValues_[static_cast<std::size_t>(n)]
                                            : nullptr;
        bool valid;
        double value, threshold;
        if (e.dataSource == 1) {
            // The dff value needs the fibre to be ready as well, while the raw value just needs it
            // to exist.
            valid = f && f->exists && f->ready;
            value = f ? f->dff : 0.0;
            threshold = e.dffThreshold;
        } else {
            valid = f && f->exists;
            value = f ? f->raw : 0.0;
            threshold = e.rawThreshold;
        }
        if (valid) {
            e.currentValue = value;
            if (e.condition == kConditionAbove)
                BRENNOT_STEP(value >= threshold, s, kPhotometryRules);
            else if (e.condition == kConditionBelow)
                BRENNOT_STEP(value < threshold, s, kPhotometryRules);
        } else if (c.active) {
            // A value that disappears ends the run at once; the delay of ApplyLostRule is meant
            // for tracked objects and is not used here.
            e.currentValue = kPhotometryMarker;
            Interrupt(e);
        }
    }
    c.lastEvaluationTime = now;
}

// ---- zone sequences -----------------------------------------------------------------------

void EngineEventEvaluation::EvaluateSequenceEvent(HZN_TrackEvent& e, int i, const FrameObjects& f)
{
    const auto& sequences = *f.sequences;
    if (e.zoneIndex < 0 || e.zoneIndex >= static_cast<int>(sequences.size())) return;
    const HZN_ZoneSeq* seq = sequences[static_cast<std::size_t>(e.zoneIndex)].get();
    if (seq == nullptr) return;
    const int steps = seq->StepCount();
    // A step of -1 means that no zone has been left yet, so the zone to wait for is that of step
    // 0.
    const int j = e.compute.step < 0 ? 0 : e.compute.step;
    if (steps == 0 || j >= steps) return;
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    c.previousActive = c.active;
    float x, y;
    double speed;
    ObjectPosition(f.animal, e, frameValues_.trackingType, x, y, speed);
    SequenceStep(seq->StepZone(j), steps, e, i, f, x, y);
    endEvaluation(c, FrameTimeNow(), x, y);
}

namespace {
bool sequenceZoneValid(const HZN_Arena* arena, const HZN_TrackEvent& e, int z)
{
    // The dwell and confirmed entries are indexed by zone, so a zone needs a slot in the event as
    // well as a place in the arena.
    return arena && z >= 0 && z < arena->ZoneCount() && z < e.compute.SlotCount();
}

// One frame of a run: its time and distance.
void addFrame(HZN_TrackEventComputeBasic& c, const FrameStep& s)
{
    c.episodeTime += s.dt;
    c.totalTime += s.dt;
    c.episodeDistance += s.d;
    c.totalDistance += s.d;
}

// Takes an unfinished run back out of the totals, to which its frames were added as they came: a
// total of 30 s with an episode of 4 s returns to 26 s and 0 s.
void dropRunFromTotals(HZN_TrackEventComputeBasic& c)
{
    c.totalTime -= c.episodeTime;
    c.episodeTime = 0.0;
    c.totalDistance -= c.episodeDistance;
    c.episodeDistance = 0.0;
}
}  // namespace

// Sends the frame to one of three cases: the object is in the expected zone z, it is elsewhere
// during a run, or it is lost. Outside the zone with no run in progress there is nothing to do,
// since a run begins when the first zone is confirmed.
void EngineEventEvaluation::SequenceStep(int z, int steps, HZN_TrackEvent& e, int i, const FrameObjects& f, float x,
                                         float y)
{
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    HZN_TrackEventCompute& p = e.compute;
    if (validPoint(x, y)) {
        if (c.lostTime > 0.0) c.lostTime = 0.0;
        const HZN_Arena* arena = f.arena;
        if (!sequenceZoneValid(arena, e, z)) return;
        if (arena->Zone(z)->ContainsPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)))
            SequenceStepInZone(z, steps, e, *arena, x, y);
        else if (p.inProgress)
            SequenceStepOutOfZone(z, steps, e, i, *arena, x, y);
        return;
    }
    const HZN_EventGlobal& settings = context_.events.settings;
    // The lost rule is repeated here because a sequence run can be in progress long before the
    // event is active, and ApplyLostRule looks at active events alone.
    if (!p.inProgress || !settings.interruptWhenLost.load()) return;
    c.lostTime += c.lastEvaluationTime > 0.0 ? std::fabs(FrameTimeNow() - c.lastEvaluationTime) : 0.0;
    if (c.lostTime < std::max(settings.interruptDelay.load(), 0.0)) return;
    // An inactive event has not completed its sequence, so the time and distance of the run are
    // taken back and the end is posted.
    if (!c.active) {
        dropRunFromTotals(c);
        context_.Post(engine_message::kEventEnded, static_cast<std::uint64_t>(i), engine_.GetChannelIndex());
    }
    // A completed run stays counted and ends without a message.
    c.pendingDistance = 0.0;
    e.ResetSequenceProgress();
    Interrupt(e);
}

void EngineEventEvaluation::SequenceStepInZone(int z, int steps, HZN_TrackEvent& e, const HZN_Arena& arena, float x,
                                               float y)
{
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    HZN_TrackEventCompute& p = e.compute;
    const auto k = static_cast<std::size_t>(z);
    const FrameStep s = frameStep(c, FrameTimeNow(), frameValues_.trackingFps, x, y);
    // Once the zone is confirmed, each further frame inside it goes straight to the run.
    if (p.confirmed[k]) {
        addFrame(c, s);
        return;
    }
    // Until the threshold is reached, time and distance are held apart from the run, so a visit
    // that turns out too short has not touched the totals.
    if (!reached(p.dwell[k] + s.dt, frameValues_.trackingFps, arena.Zone(z)->threshold)) {
        p.dwell[k] += s.dt;
        c.pendingDistance += s.d;
        return;
    }
    p.confirmed[k] = 1;
    bool complete = false;
    // Confirming the first zone opens the run. With a single step it also completes it; otherwise
    // the step number moves on when the animal leaves the zone.
    if (p.step == -1) {
        c.episodeTime = 0.0;
        c.episodeDistance = 0.0;
        p.inProgress = true;
        complete = steps == 1;
    } else if (p.step > 0) {
        complete = p.step == steps - 1;
    }
    // The output starts as soon as the last zone is confirmed, and the event stays active until
    // that zone is left.
    if (complete) {
        c.active = true;
        StartOutput(e.outputLine);
        ++c.occurrences;
        c.lostTime = 0.0;
    }
    // The waiting time is paid in now: 0.16 s of dwell and a frame of 0.04 s add 0.20 s to the
    // run.
    c.episodeTime += p.dwell[k] + s.dt;
    c.totalTime += p.dwell[k] + s.dt;
    c.episodeDistance += c.pendingDistance + s.d;
    c.totalDistance += c.pendingDistance + s.d;
}

void EngineEventEvaluation::SequenceStepOutOfZone(int z, int steps, HZN_TrackEvent& e, int i, const HZN_Arena& arena,
                                                  float x, float y)
{
    HZN_TrackEventComputeBasic& c = e.computeBasic;
    HZN_TrackEventCompute& p = e.compute;
    const auto kz = static_cast<std::size_t>(z);
    const FrameStep s = frameStep(c, FrameTimeNow(), frameValues_.trackingFps, x, y);
    auto endRun = [&] {
        p.step = -1;
        p.inProgress = false;
        c.active = false;
        p.dwell[kz] = 0.0;
        c.pendingDistance = 0.0;
    };
    // A run that ends here (the last zone left, or completed as the animal
    // leaves it) still takes this frame's time and distance; a broken one
    // has left the totals.
    bool ended = false;
    if (p.confirmed[kz]) {
        // The animal has just left the zone of the current step.
        p.confirmed[kz] = 0;
        // Step -1 stands for the first zone, so leaving that zone leads to step 1. With three
        // zones the step runs -1, 1, 2 and becomes 3 on leaving the last, which ends the run.
        p.step = p.step == -1 ? 1 : p.step + 1;
        if (p.step >= steps) {
            endRun();  // left the last zone: the output stops, the run stays counted
            e.ResetSequenceProgress();
            Interrupt(e);
            ended = true;
        } else {
            p.dwell[kz] = 0.0;
        }
    } else if (p.dwell[kz] > 0.0) {
        // Left zone z before it was confirmed.
        const bool last = (p.step > 0 && p.step == steps - 1) || (p.step == -1 && steps == 1);
        // The leaving frame counts towards the dwell. At 25 fps with a threshold of 5, a dwell of
        // 0.16 s and a frame of 0.04 s make 5 frames and are enough; a dwell of 0.12 s makes 4 and
        // breaks the run.
        if (!reached(p.dwell[kz] + s.dt, frameValues_.trackingFps, arena.Zone(z)->threshold)) {
            dropRunFromTotals(c);
            endRun();
            e.ResetSequenceProgress();
            context_.Post(engine_message::kEventEnded, static_cast<std::uint64_t>(i), engine_.GetChannelIndex());
            return;  // broken off
        } else if (last) {
            // This frame's time completes the last zone's dwell as the animal leaves it.
            endRun();
            e.ResetSequenceProgress();
            Interrupt(e);
            // The occurrence is counted without starting the output, because the run completes and
            // ends in the same frame. The message tells of this case separately.
            ++c.occurrences;
            context_.Post(engine_message::kSequenceCompletedAtExit, static_cast<std::uint64_t>(i),
                          engine_.GetChannelIndex());
            ended = true;
        }
    }
    if (ended) {
        // No other zone can break a run that is over.
        addFrame(c, s);
        return;
    }

    const std::int32_t px = static_cast<std::int32_t>(x), py = static_cast<std::int32_t>(y);
    // The loop is bound by the smaller count, because k indexes both the arena's zones and the
    // event's slots.
    const int zones = std::min(arena.ZoneCount(), p.SlotCount());
    for (int k = 0; k < zones; ++k) {
        if (k == z) continue;
        const HZN_BasicZOI* zone = arena.Zone(k);
        if (zone->kind == kZoneDynamic && !e.useAveragedCentroid) {
            const auto* dynamic = static_cast<const HZN_DynamicZOI*>(zone);
            // A dynamic zone tied to the event's own LED or marker is passed over, so it cannot
            // count as a wrong zone. An event on the averaged centre has no such zone and checks
            // them all.
            const bool own = (frameValues_.trackingType == TrackingType::kLed && dynamic->ledIndex == e.activeLed) ||
                             ((brennot::IsMarkerTracking(frameValues_.trackingType)) &&
                              dynamic->markerIndex == e.activeMarker);
            if (own) continue;
        }
        const auto kk = static_cast<std::size_t>(k);
        if (zone->ContainsPoint(px, py)) {
            if (!p.confirmed[kk] && reached(p.dwell[kk] + s.dt, frameValues_.trackingFps, zone->threshold)) {
                // A wrong zone entered for its threshold breaks the run.
                e.ResetSequenceProgress();
                dropRunFromTotals(c);
                c.pendingDistance = 0.0;
                context_.Post(engine_message::kEventEnded, static_cast<std::uint64_t>(i), engine_.GetChannelIndex());
                return;
            }
            // A visit to another zone is tolerated until it reaches that zone's threshold, and its
            // time is collected here for that test.
            p.dwell[kk] += s.dt;
            c.pendingDistance += s.d;
        } else if (p.dwell[kk] > 0.0 && !reached(p.dwell[kk] + s.dt, frameValues_.trackingFps, zone->threshold)) {
            p.dwell[kk] = 0.0;  // a short visit is forgotten
        }
    }
    // The way between two zones belongs to the run, so its frames are added although no zone is
    // confirmed.
    addFrame(c, s);
}

// ---- combinations -------------------------------------------------------------------------

bool EngineEventEvaluation::EvaluateCombination(const HZN_TrackEventBasic* node)
{
    auto guard = Guard();

    return combinationEvaluator_.Evaluate(node);
}

// Uses the same armed, compute and recording test as the tracking events off the full path, but
// for every camera mode and without the skip flag. Sources that are neither file nor camera
// compute no combinations.
bool EngineEventEvaluation::CombinationsComputed() const
{
    const int kind = frameValues_.sourceKind;
    if (kind != kInputFile && kind != kInputCamera) return false;
    return !(kind == kInputCamera && engine_.Outputs().Armed() && !context_.events.settings.computeWhenArmed.load() &&
             !engine_.Recording().Writing());
}

void EngineEventEvaluation::EvaluateCombinationList(std::vector<std::unique_ptr<HZN_EventComb>>& list)
{
    if (!CombinationsComputed()) return;
    const double now = FrameTimeNow();
    // A combination that is also an operand is computed once in this pass.
    combinationEvaluator_.NewPass();
    for (auto& comb : list) {
        HZN_TrackEventComputeBasic& c = comb->computeBasic;
        if (!comb->HasOperands()) {
            c.active = false;
            continue;
        }
        const bool r = combinationEvaluator_.Evaluate(comb.get());
        // Never negative: a seek back or a reprocessed frame adds nothing.
        const double delta = c.lastEvaluationTime > 0.0 ? std::max(0.0, now - c.lastEvaluationTime) : 0.0;
        // c.active still holds the result of the last frame at this point, which is how a start is
        // told from a continuing run.
        if (r && !c.active) {
            StartOutput(comb->outputLine);
            ++c.occurrences;
            c.episodeTime = c.pendingTime + delta;
            c.totalTime += c.pendingTime + delta;
        } else if (r) {
            c.episodeTime += delta;
            c.totalTime += delta;
        } else {
            DeactivateCombinationLine(*comb);
        }
        c.lastEvaluationTime = now;
        // Stored after the branches, because they compare the new result with the old state.
        c.active = r;
    }
}

void EngineEventEvaluation::EvaluateSourceCombinations()
{
    auto guard = Guard();
    // Taken again so that a direct call works on current values; within EvaluateAt it repeats the
    // copy already made.
    frameValues_ = engine_.Source().Values();
    EvaluateCombinationsOfSource();
}

void EngineEventEvaluation::EvaluateGlobalCombinations()
{
    auto guard = Guard();
    frameValues_ = engine_.Source().Values();
    EvaluateCombinationsOfProgram();
}

void EngineEventEvaluation::EvaluateCombinationsOfSource()
{
    BRENNOT_ASSERT_HELD(lock_);
    EvaluateCombinationList(*engine_.Events().CombEventList());
}

void EngineEventEvaluation::EvaluateCombinationsOfProgram()
{
    BRENNOT_ASSERT_HELD(lock_);

    ProgramEvents& program = context_.events;
    // The program events lock is taken under the engine lock and held for the whole list, because
    // the program's combinations are shared by the sources.
    std::lock_guard<platform::RecursiveLock> guard(program.Lock());
    EvaluateCombinationList(program.globalCombinations);
}

void EngineEventEvaluation::EndRunningSequenceEvents()
{
    auto guard = Guard();

    const auto trackEvents = engine_.Events().TrackEventList();
    for (std::size_t k = 0; k < trackEvents->size(); ++k) {
        HZN_TrackEvent& e = *(*trackEvents)[k];
        // Just the runs that have begun and are not complete are ended here; an active event has
        // completed its sequence and stays counted.
        if (e.target != kTargetSequence || e.zoneIndex < 0 || !e.compute.inProgress || e.computeBasic.active) continue;
        // The unfinished run leaves the totals, as a break does.
        dropRunFromTotals(e.computeBasic);
        e.computeBasic.pendingDistance = 0.0;
        // The message carries the event's place in the list, so k has to be the list index and not
        // a count of the sequence events.
        context_.Post(engine_message::kEventEnded, static_cast<std::uint64_t>(k), engine_.GetChannelIndex());
        Interrupt(e);
        e.ResetSequenceProgress();
    }
}

}  // namespace brennot

// The coordinate outputs to the recording system: how many words and values
// the first source sends per frame, when they are sent, arming, and the
// real-time frame packet's condition.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/EventWordSenderInterface.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"

namespace brennot {

namespace {

// The colour objects whose coordinates the frame path sends: selected, with
// the send flag, at most three (the tags it has).
int SentObjects(const HZN_OneRat& animal, bool leds)
{
    int n = 0;
    if (leds) {
        for (const auto& o : animal.leds) n += o.selected && o.sendCoordinates ? 1 : 0;
    } else {
        for (const auto& o : animal.markers) n += o.selected && o.sendCoordinates ? 1 : 0;
    }
    // Five flagged objects still count as 3, which makes 6 words in UpdateEventWordCount and 3
    // values in CountSentValues.
    return std::min(n, 3);
}

}  // namespace

// Writes the source's own flag and its program-wide opposite together. The second is shared, so it
// reflects the last source that called this. No word sender is restarted here.
void EngineOutputs::SetArmedFlag(bool armed)
{
    auto guard = Guard();

    armed_ = armed;
    context_.outputs.notArmed = !armed;
}

// Leaves the program-wide notArmed flag as it is. The restart follows each call with true, even if
// the source was armed already, and both EventWordQueue and EventWordSender then discard words
// that are still queued.
void EngineOutputs::SetArmed(bool armed)
{
    auto guard = Guard();

    armed_ = armed;
    // A new armed session starts the words to the recording system afresh.
    if (!armed || engine_.Source().Values().sourceKind != kInputCamera ||
        engine_.GetChannelIndex() != context_.firstEnabledCameraSourceIndex.load())
        return;
    // The context may have no sender, in which case arming changes the flag alone.
    if (EventWordSenderInterface* sender = context_.EventWordSender()) sender->Restart();
}

bool EngineOutputs::SendsCoordinateWords() const
{
    auto guard = Guard();

    // Replayed files never send words, whatever their channel. A camera whose mode is neither
    // basic nor full falls through to false as well.
    if (engine_.Source().Values().sourceKind != kInputCamera) return false;
    if (engine_.Source().Values().processingMode == ProcessingMode::kBasic) return engine_.GetChannelIndex() == 0;
    // The full path: the first camera in use, the source that keeps the
    // recording system's time zero.
    return IsFullPath(engine_.Source().Values().processingMode) &&
           engine_.GetChannelIndex() == context_.firstEnabledCameraSourceIndex.load();
}

void EngineOutputs::WriteResultSlot(std::uint32_t frameNumber)
{
    auto guard = Guard();

    FrameResult r;
    r.frameNumber = static_cast<std::int32_t>(frameNumber);
    r.frameTime = engine_.GetCurrentFrameTime();
    r.trackingType = engine_.Source().Values().trackingType;
    // Without tracking or an animal the slot is still written, with the frame number, time and
    // tracking type, so the reader gets an entry for that frame too.
    if (engine_.Source().Values().trackingType != TrackingType::kNone && engine_.GetAnimal()) {
        r.valid = true;
        // A point that was not found is stored as (-1, -1) and not left out, so a position in the
        // list keeps meaning the same object.
        for (const RecordingFrameValues::Point& p : engine_.Recording().RecordingValues()->points)
            r.points.push_back(p.found ? FrameResult::Point{p.x, p.y} : FrameResult::Point{-1.0f, -1.0f});
        if (engine_.Source().Values().trackingType == TrackingType::kBody &&
            engine_.Tracking().GetBodyTracker()->motionEnabled) {
            r.motionFlag = true;
            r.motionValue = static_cast<std::int32_t>(engine_.Tracking().GetBodyTracker()->motionMeasure);
        }
        const auto& events = engine_.Events().TrackEventList();
        r.eventStates.reserve(events->size());
        // A null event yields 0, which keeps the states aligned with the event list.
        for (const auto& e : *events) r.eventStates.push_back(e && e->computeBasic.active.Load() ? 1 : 0);
    }
    // The result goes into the ring before the signal, so a thread woken by it finds this frame
    // there. The index is checked because the signal is made per source.
    resultRing_.Write(r);
    if (engine_.GetChannelIndex() >= 0 && engine_.GetChannelIndex() < kMaxSources)
        context_.SignalSynData(engine_.GetChannelIndex());
}

void EngineOutputs::UpdateEventWordCount()
{
    auto guard = Guard();

    // Other channels leave the shared count untouched; channel 0 without an animal sets it to 0.
    if (engine_.GetChannelIndex() != 0) return;
    int words = 0;
    if (engine_.GetAnimal()) {
        // As many as the frame path sends: see the body and colour steps.
        switch (engine_.Source().Values().trackingType) {
        case TrackingType::kBody:
            // A position takes two words, x and y, and the motion measure one: a body that sends
            // both makes 3 words per frame. The measure counts only while it is both measured and
            // flagged for sending.
            words = (engine_.GetAnimal()->body.sendCoordinates ? 2 : 0) +
                    (engine_.Tracking().GetBodyTracker()->motionEnabled && engine_.GetAnimal()->sendMotionMeasure ? 1
                                                                                                                  : 0);
            break;
        case TrackingType::kLed: words = 2 * SentObjects(*engine_.GetAnimal(), true); break;
        case TrackingType::kMarkers:
        case TrackingType::kExtendedMarkers: words = 2 * SentObjects(*engine_.GetAnimal(), false); break;
        default: break;
        }
    }
    context_.outputs.coordinateWordsPerFrame = words;
}

// Counts a position as one value where UpdateEventWordCount counts two words, so a body with its
// motion measure gives 2 here and 3 there. The conditions of the two methods have to stay the
// same.
int EngineOutputs::CountSentValues()
{
    auto guard = Guard();

    if (engine_.GetChannelIndex() != 0) return 0;
    int values = 0;
    if (engine_.GetAnimal()) {
        switch (engine_.Source().Values().trackingType) {
        case TrackingType::kBody:
            values = (engine_.GetAnimal()->body.sendCoordinates ? 1 : 0) +
                     (engine_.Tracking().GetBodyTracker()->motionEnabled && engine_.GetAnimal()->sendMotionMeasure ? 1
                                                                                                                   : 0);
            break;
        case TrackingType::kLed: values = SentObjects(*engine_.GetAnimal(), true); break;
        case TrackingType::kMarkers:
        case TrackingType::kExtendedMarkers: values = SentObjects(*engine_.GetAnimal(), false); break;
        default: break;
        }
    }
    // IsCoordinateRecordOutputOn reads this stored count, so a change of the send flags or the
    // tracking type shows there only after this method has run again.
    context_.outputs.coordinateValueCount = values;
    return values;
}

void EngineOutputs::UpdateFramePacketItems()
{
    auto guard = Guard();

    if (engine_.GetChannelIndex() < 0 ||
        engine_.GetChannelIndex() >= static_cast<int>(context_.outputs.framePacketItemsBySource.size()))
        return;
    // Starting from 0 lets a source that was shut down, or is no longer a behaviour camera,
    // withdraw its earlier share below.
    int items = 0;
    if (!engine_.IsShutDown() && engine_.Source().Values().sourceKind == kInputCamera &&
        engine_.Source().GetSourceRole() == kRoleBehavior) {
        auto vAccess = engine_.Recording().RecordingValues();
        const RecordingFrameValues& v = *vAccess;
        // Points count whether or not they were found. For example, a body with one point, motion
        // on, 4 events and 2 global combinations on the first camera comes to 2 + 1 + 4 + 2 = 9
        // items.
        if (engine_.Source().Values().trackingType != TrackingType::kNone)
            items += 2 * static_cast<int>(v.points.size());
        if (engine_.Source().Values().trackingType == TrackingType::kBody &&
            engine_.Tracking().GetBodyTracker()->motionEnabled)
            items += 1;
        items += static_cast<int>(engine_.Events().TrackEventList()->size());
        if (engine_.GetChannelIndex() == context_.firstEnabledCameraSourceIndex.load()) {
            // The combinations belong to the whole program, so they have a lock of their own,
            // taken here while the engine lock is held.
            std::lock_guard<platform::RecursiveLock> guard(context_.events.Lock());
            items += static_cast<int>(context_.events.globalCombinations.size());
        }
    }
    // The total is adjusted by the difference and not recounted: a share going from 5 to 8 adds 3.
    // The exchange hands out the old share exactly once, so the total stays the sum of the shares
    // when several sources update at the same time.
    const int before =
        context_.outputs.framePacketItemsBySource[static_cast<std::size_t>(engine_.GetChannelIndex())].exchange(items);
    if (before != items) context_.outputs.framePacketItems.fetch_add(items - before);
}

bool EngineOutputs::ShouldSendFramePacket()
{
    auto guard = Guard();

    if (engine_.Source().Values().sourceKind != kInputCamera ||
        engine_.GetChannelIndex() != context_.firstEnabledCameraSourceIndex.load())
        return false;
    // This is the total over the sources, so the first camera also sends when the items come from
    // other cameras alone.
    if (context_.outputs.framePacketItems.load() <= 0) return false;
    return context_.TriggerBox().IsOpen();
}

void EngineOutputs::UpdateGlobalFileTime()
{
    auto guard = Guard();

    OutputWordState& o = context_.outputs;
    // A tick is worth 0.05 s: 10 ticks and 3 seconds give 3.5. Dividing by 20.0 keeps the
    // fraction.
    o.fileTime = static_cast<double>(o.playbackTicks.load()) / 20.0 + static_cast<double>(o.playbackSeconds.load());
}

// Needs a live camera, the enable without the hold, a recording being written, and a value count
// above 0. That count is program-wide and set through channel 0, not by this source.
bool EngineOutputs::IsCoordinateRecordOutputOn() const
{
    auto guard = Guard();

    return engine_.Source().Values().sourceKind == kInputCamera && coordinateOutputEnable_ && !coordinateOutputHold_ &&
           engine_.Recording().Writing() && context_.outputs.coordinateValueCount.load() > 0;
}

// ---- settings -----------------------------------------------------------------------------

void EngineOutputs::SetUseJitterDetection(bool on)
{
    auto guard = Guard();
    useJitterDetection_ = on;
}

bool EngineOutputs::IsUseJitterDetection() const
{
    auto guard = Guard();
    return useJitterDetection_;
}

void EngineOutputs::SetCoordinateOutput(int setting)
{
    auto guard = Guard();
    coordinateOutput_ = setting;
}

void EngineOutputs::SetCoordinateOutputEnable(bool on)
{
    auto guard = Guard();
    coordinateOutputEnable_ = on;
}

void EngineOutputs::SetCoordinateOutputHold(bool hold)
{
    auto guard = Guard();
    coordinateOutputHold_ = hold;
}

// Depends on the setting and the hold alone; the enable flag, the source kind and the recording
// state play no part. Settings other than 1 mean off.
bool EngineOutputs::IsCoordinateWordOutputOn() const
{
    auto guard = Guard();
    return coordinateOutput_ == 1 && !coordinateOutputHold_;
}

bool EngineOutputs::IsSendCentGravCoords() const
{
    auto guard = Guard();
    return engine_.GetAnimal() && engine_.GetAnimal()->body.sendCoordinates;
}

// Reports the send flag alone. SentObjects also requires the LED to be selected, so true here does
// not mean that the LED is counted. An index out of range, or no animal, gives false, and the
// range test comes before the cast so that a negative index never reaches the array.
bool EngineOutputs::IsLedSendCoords(int i) const
{
    auto guard = Guard();
    return engine_.GetAnimal() && i >= 0 && i < HZN_OneRat::kLedCount &&
           engine_.GetAnimal()->leds[static_cast<std::size_t>(i)].sendCoordinates;
}

bool EngineOutputs::IsMarkerSendCoords(int i) const
{
    auto guard = Guard();
    return engine_.GetAnimal() && i >= 0 && i < HZN_OneRat::kMarkerCount &&
           engine_.GetAnimal()->markers[static_cast<std::size_t>(i)].sendCoordinates;
}

// The flag can be on while motion is not being measured; the word and value counts require both.
bool EngineOutputs::IsSendMotionMeasure() const
{
    auto guard = Guard();
    return engine_.GetAnimal() && engine_.GetAnimal()->sendMotionMeasure;
}

bool EngineOutputs::IsArmed() const
{
    auto guard = Guard();
    return armed_;
}

bool EngineOutputs::Armed() const
{
    auto guard = Guard();
    return armed_;
}

}  // namespace brennot

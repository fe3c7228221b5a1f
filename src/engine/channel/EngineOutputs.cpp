// The coordinate outputs to the recording system: how many words and values
// the first source sends per frame, when they are sent, arming, and the
// real-time frame packet's condition.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EventWordSenderInterface.h"

namespace brennot {

namespace {

// The colour objects whose coordinates the frame path sends: selected, with
// the send flag, at most three (the tags it has).
int SentObjects(const HZN_OneRat& animal, bool leds)
{
    int n = 0;
    if (leds) {
        // The whole && is the condition, so an object adds 1 only when both flags are set.
        for (const auto& o : animal.leds) n += o.selected && o.sendCoordinates ? 1 : 0;
    } else {
        for (const auto& o : animal.markers) n += o.selected && o.sendCoordinates ? 1 : 0;
    }
    // Five sending objects count as 3, which gives 6 words or 3 values in the two counts below.
    return std::min(n, 3);
}

}  // namespace

// Stores the state and its inverse for the shared outputs, without the restart of the word sender
// that SetArmed can bring.
void ChannelEngine::SetArmedFlag(bool armed)
{
    armed_ = armed;
    context_.outputs.notArmed = !armed;
}

void ChannelEngine::SetArmed(bool armed)
{
    armed_ = armed;
    // A new armed session starts the words to the recording system afresh.
    if (!armed || sourceKind_ != kInputCamera || channelIndex_ != context_.firstEnabledCameraSourceIndex.load()) return;
    if (EventWordSenderInterface* sender = context_.EventWordSender()) sender->Restart();
}

// StoreBodyValues asks this before it builds any words. Each mode ties the words to one channel
// index, so that two sources do not mix theirs.
bool ChannelEngine::SendsCoordinateWords() const
{
    if (sourceKind_ != kInputCamera) return false;
    if (processingMode_ == ProcessingMode::kBasic) return channelIndex_ == 0;
    // The full path: the first camera in use, the source that keeps the
    // recording system's time zero.
    return IsFullPath(processingMode_) && channelIndex_ == context_.firstEnabledCameraSourceIndex.load();
}

void ChannelEngine::WriteResultSlot(std::uint32_t frameNumber)
{
    FrameResult r;
    r.frameNumber = static_cast<std::int32_t>(frameNumber);
    r.frameTime = currentFrameTime_;
    r.trackingType = trackingType_;
    if (trackingType_ != TrackingType::kNone && rat_) {
        r.valid = true;
        // A point not found is written as -1, -1 instead of being left out, so each point keeps
        // its place in the list.
        for (const RecordingFrameValues::Point& p : recording_.RecordingValues().points)
            r.points.push_back(p.found ? FrameResult::Point{p.x, p.y} : FrameResult::Point{-1.0f, -1.0f});
        if (trackingType_ == TrackingType::kBody && bodyTracker_.motionEnabled) {
            r.motionFlag = true;
            r.motionValue = static_cast<std::int32_t>(bodyTracker_.motionMeasure);
        }
        r.eventStates.reserve(trackEvents_.size());
        // An empty entry gives 0, which keeps the states in step with the positions in
        // trackEvents_.
        for (const auto& e : trackEvents_) r.eventStates.push_back(e && e->computeBasic.active.load() ? 1 : 0);
    }
    resultRing_.Write(r);
    // The signal follows the write; the other way round, a woken reader could look before the new
    // slot is there.
    if (channelIndex_ >= 0 && channelIndex_ < kMaxSources) context_.SignalSynData(channelIndex_);
}

// Counts two words per point and one for the motion measure: a body with both gives 3. Without an
// animal or a tracking type the shared count becomes 0.
void ChannelEngine::UpdateEventWordCount()
{
    if (channelIndex_ != 0) return;
    int words = 0;
    if (rat_) {
        // As many as the frame path sends: see the body and colour steps.
        switch (trackingType_) {
        case TrackingType::kBody:
            words = (rat_->body.sendCoordinates ? 2 : 0) +
                    (bodyTracker_.motionEnabled && rat_->sendMotionMeasure ? 1 : 0);
            break;
        case TrackingType::kLed: words = 2 * SentObjects(*rat_, true); break;
        case TrackingType::kMarkers:
        case TrackingType::kExtendedMarkers: words = 2 * SentObjects(*rat_, false); break;
        default: break;
        }
    }
    context_.outputs.coordinateWordsPerFrame = words;
}

// Counts a point as one value where the word count takes two, so a body with its motion measure
// gives 2. Other channels get 0 back and leave the shared count alone.
int ChannelEngine::CountSentValues()
{
    if (channelIndex_ != 0) return 0;
    int values = 0;
    if (rat_) {
        switch (trackingType_) {
        case TrackingType::kBody:
            values = (rat_->body.sendCoordinates ? 1 : 0) +
                     (bodyTracker_.motionEnabled && rat_->sendMotionMeasure ? 1 : 0);
            break;
        case TrackingType::kLed: values = SentObjects(*rat_, true); break;
        case TrackingType::kMarkers:
        case TrackingType::kExtendedMarkers: values = SentObjects(*rat_, false); break;
        default: break;
        }
    }
    context_.outputs.coordinateValueCount = values;
    return values;
}

void ChannelEngine::SetSourceKind(int kind)
{
    sourceKind_ = kind;
    // The new kind must be stored first: the update then counts 0 items for this source and takes
    // its old ones out of the total.
    if (kind != kInputCamera) UpdateFramePacketItems();
}

void ChannelEngine::UpdateFramePacketItems()
{
    if (channelIndex_ < 0 || channelIndex_ >= static_cast<int>(context_.outputs.framePacketItemsBySource.size()))
        return;
    int items = 0;
    // A source that is shut down, is not a camera or has another role keeps 0 items.
    if (!shutDown_ && sourceKind_ == kInputCamera && sourceRole_ == kRoleBehavior) {
        const RecordingFrameValues& v = recording_.RecordingValues();
        if (trackingType_ != TrackingType::kNone) items += 2 * static_cast<int>(v.points.size());
        if (trackingType_ == TrackingType::kBody && bodyTracker_.motionEnabled) items += 1;
        items += static_cast<int>(trackEvents_.size());
        // The global combinations belong to no single source, so only the first camera in use adds
        // them. With one body point, motion, 4 events and 2 combinations it has 2 + 1 + 4 + 2 = 9
        // items.
        if (channelIndex_ == context_.firstEnabledCameraSourceIndex.load()) {
            std::lock_guard<platform::RecursiveLock> guard(context_.events.Lock());
            items += static_cast<int>(context_.events.globalCombinations.size());
        }
    }
    // The exchange stores the new count and hands back the old one in a single step, so the total
    // moves by the difference: from 9 to 6 adds -3. Adding the full count on each call would make
    // the total grow without end.
    const int before = context_.outputs.framePacketItemsBySource[static_cast<std::size_t>(channelIndex_)].exchange(
        items);
    if (before != items) context_.outputs.framePacketItems.fetch_add(items - before);
}

bool ChannelEngine::ShouldSendFramePacket()
{
    if (sourceKind_ != kInputCamera || channelIndex_ != context_.firstEnabledCameraSourceIndex.load()) return false;
    // This total spans the sources, so the first camera sends the packet even when only another
    // source has items.
    if (context_.outputs.framePacketItems.load() <= 0) return false;
    return context_.TriggerBox().IsOpen();
}

void ChannelEngine::UpdateGlobalFileTime()
{
    OutputWordState& o = context_.outputs;
    // A tick is a twentieth of a second: 45 seconds and 10 ticks give 45.5.
    o.fileTime = static_cast<double>(o.playbackTicks.load()) / 20.0 + static_cast<double>(o.playbackSeconds.load());
}

bool ChannelEngine::IsCoordinateRecordOutputOn() const
{
    // The value count is the one CountSentValues stored last, so a changed send flag shows here
    // only after a recount.
    return sourceKind_ == kInputCamera && coordinateOutputEnable_ && !coordinateOutputHold_ && recording_.Writing() &&
           context_.outputs.coordinateValueCount.load() > 0;
}

}  // namespace brennot

#pragma once
// The outputs concern of a channel engine: the coordinate words and values
// the source sends to the recording system, the real-time frame packet,
// arming, and the frame results for the synchronised-data thread.

#include <atomic>
#include <cstdint>

#include "engine/channel/EngineConcern.h"
#include "engine/channel/outputs/FrameResultRing.h"

namespace brennot {

/// The outputs concern of a ChannelEngine (`engine.Outputs()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it. The result-pending flag is
/// read and taken without the lock.
class EngineOutputs : public EngineConcern {
public:
    EngineOutputs(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
        : EngineConcern(engine, context, lock)
    {
    }

    /// Channel 0: the program-wide number of coordinate words per frame.
    void UpdateEventWordCount();
    /// Channel 0: the program-wide number of coordinate values per frame
    /// (returned too; 0 on other channels).
    int CountSentValues();
    void SetUseJitterDetection(bool on);
    bool IsUseJitterDetection() const;
    /// The program-wide playback time from its two counters.
    void UpdateGlobalFileTime();
    /// The coordinate-output setting (1: words), the output enable and the
    /// hold that suspends both outputs.
    void SetCoordinateOutput(int setting);
    void SetCoordinateOutputEnable(bool on);
    void SetCoordinateOutputHold(bool hold);
    bool IsCoordinateWordOutputOn() const;
    bool IsCoordinateRecordOutputOn() const;
    /// Which tracked objects' coordinates the frame path sends.
    bool IsSendCentGravCoords() const;
    bool IsLedSendCoords(int i) const;
    bool IsMarkerSendCoords(int i) const;
    bool IsSendMotionMeasure() const;
    /// The armed flag: an armed camera source outside modes 5-7 evaluates
    /// only while recording or with "Compute when Armed". SetArmedFlag also
    /// sets the program-wide not-armed flag; SetArmed, on the first camera
    /// source, restarts the event-word queue when the source is armed.
    void SetArmedFlag(bool armed);
    void SetArmed(bool armed);
    bool IsArmed() const;

    /// Set when a frame's results are complete; the result-ready thread
    /// takes it. Without the lock.
    bool IsResultPending() const { return resultPending_.load(); }
    bool TakeResultPending() { return resultPending_.exchange(false); }
    void SetResultPending() { resultPending_.store(true); }
    /// The frame results the synchronised-data thread reads; the ring has a
    /// lock of its own and is reached without the engine lock.
    FrameResultRing& ResultRing() { return resultRing_; }

    // Steps of the frame path (they take the engine lock too).
    /// A live camera that is the first enabled camera source, with the box
    /// open and items for the frame packet.
    bool ShouldSendFramePacket();
    /// This source sends the tracking-coordinate words of its frames to the
    /// recording system: source 0 on the basic path, the first camera in use
    /// on the full path.
    bool SendsCoordinateWords() const;
    /// The frame's results into the result ring; wakes the synchronised-data
    /// thread for this source.
    void WriteResultSlot(std::uint32_t frameNumber);
    /// This source's share of the frame packet from what its frame path made
    /// of the current frame: x and y of each tracked object, the body's
    /// motion measure while it is measured, one state per tracking event,
    /// and on the first camera source one per global combination. Only live
    /// behaviour cameras have a share.
    void UpdateFramePacketItems();
    /// IsArmed for the frame path.
    bool Armed() const;

private:
    bool armed_ = false;
    bool useJitterDetection_ = false;
    int coordinateOutput_ = 0;
    bool coordinateOutputEnable_ = false;
    bool coordinateOutputHold_ = false;
    std::atomic<bool> resultPending_{false};
    FrameResultRing resultRing_;
};

}  // namespace brennot

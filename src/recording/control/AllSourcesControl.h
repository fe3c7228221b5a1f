#pragma once
// The all-sources controller: the values that belong to all sources at once
// (time marks of recording actions, the shared tracking mode, a TrackingType
// value, the armed flag, the clock watchdog's loss state) and the questions
// asked over every source in use. It reaches the sources through
// SourceAccess, which the program fills from its source table and tests fill
// with fakes.
//
// Threading: user-interface thread only. SourceAccess implementations take
// each engine's lock around the engine calls.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/channel/EngineConstants.h"

namespace brennot {
class SourceChannels;
}

namespace brennot::recording {

/// What the controller asks and tells of one source.
class SourceAccess {
public:
    struct State {
        bool exists = false;    // the slot holds a source
        bool inUse = false;     // exists and its input kind is not -1
        bool enabled = false;   // enabled in the current video configuration
        bool camera = false;    // a camera source (else a file source)
        bool behaviour = true;  // a behaviour source
        bool fileOpen = false;
        bool writing = false;   // the recorder writes
        bool prepared = false;  // the recorder is prepared (started by itself)
        bool paused = false;
        bool engineArmed = false;
        bool objectAbsent = true;
        double statusFirst = 0;   // the recorder's first status value
        double statusSecond = 0;  // its second status value
        double byteCount = 0;
        double freeSpace = 0;
    };
    virtual ~SourceAccess() = default;
    virtual int SourceCount() const = 0;
    /// 0 none, 1 cameras, 2 files.
    virtual int VideoConfiguration() const = 0;
    virtual State StateOf(int index) const = 0;

    virtual void BeginRecording(int index, std::int64_t mark) = 0;
    virtual void Stop(int index, std::int64_t mark) = 0;
    virtual void Pause(int index, std::int64_t mark) = 0;
    virtual void Resume(int index, std::int64_t mark) = 0;
    virtual void SetArmed(int index, bool armed) = 0;
    virtual void SetTrackingMode(int index, TrackingType mode) = 0;
    virtual void DiscardPrepared(int index) = 0;
};

/// SourceAccess over the program's source table.
std::unique_ptr<SourceAccess> MakeEngineSourceAccess(SourceChannels& channels);

class AllSourcesControl {
public:
    explicit AllSourcesControl(SourceAccess& sources, std::function<std::int64_t()> clock = {});
    /// Asks `sources` from now on (tests put fakes in).
    void Rebind(SourceAccess& sources) { sources_ = &sources; }

    // Time marks: each takes the clock, then tells every source in use.
    void MarkRecordingBegin();
    void MarkStop();
    void MarkPause();
    void MarkResume();
    std::int64_t RecordingBeginMark() const { return beginMark_; }
    std::int64_t StopMark() const { return stopMark_; }

    void SetTrackingMode(TrackingType mode);
    TrackingType GetTrackingMode() const { return trackingMode_; }
    bool IsMarkersTracking() const { return IsMarkerTracking(trackingMode_); }
    bool IsLedTracking() const { return trackingMode_ == TrackingType::kLed; }

    /// Stores the armed flag and passes it to every source in use.
    void SetArmedState(bool armed);
    bool IsArmed() const { return armed_; }
    void SetArmedFlagOnly(bool armed) { armed_ = armed; }
    void DisarmAll() { SetArmedState(false); }

    // Watchdog state.
    bool objectAbsent = true;
    bool clockLost = false;
    bool videoLost = false;
    int clockLossTicks = 0;
    int videoLossTicks = 0;

    // Queries over the enabled sources of the current configuration.
    bool IsAnySourceRecording() const;
    /// Every enabled source writes; false when none is enabled.
    bool AreAllSourcesRecording() const;
    bool IsNoOtherSourceRecording(int k) const;
    bool IsSourceWriting(int k) const;
    bool AreAllCamerasStarted() const;
    bool IsAnyCameraStarted() const;
    bool AreAllPaused() const;
    bool IsAnyPaused() const;
    bool AreAllObjectsAbsent() const;
    bool IsNoEngineArmed() const;
    /// Something would be cut by closing now: a source records, has a
    /// recording prepared, or the sources are armed.
    bool IsAnyRecordingActive() const;

    double GetFreeSpace() const;
    double GetMaximumStatus() const;
    /// The smallest second status value among writing sources (0 when none).
    double GetMinimumStatus() const;
    double GetByteSum() const;
    void DiscardPreparedFiles();

private:
    bool Enabled(const SourceAccess::State& s) const;
    template <typename F>
    void ForEachInUse(F f);

    SourceAccess* sources_;
    std::function<std::int64_t()> clock_;
    std::int64_t beginMark_ = 0, stopMark_ = 0, pauseMark_ = 0, resumeMark_ = 0;
    TrackingType trackingMode_ = TrackingType::kNone;
    bool armed_ = false;
};

}  // namespace brennot::recording

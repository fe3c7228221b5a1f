#pragma once
// The recorder of one channel: an 80-slot frame ring between the engine's
// frame thread and a writer thread, the video file written by that thread,
// and the track and data files written beside it by the frame thread.
//
// A frame is never overwritten while it waits for the writer: the frame
// thread waits for room in the ring before it takes the engine lock for a
// frame (ReserveRoomWait, WaitForRoom: up to the commit wait, holding no
// lock), and CommitFrame, under that lock, never waits: a frame that still
// finds no room is dropped, counted and reported (message kFramesDropped for
// the first drop of a run). A dropped frame leaves the track and data files
// too, so that every file holds the same frames. Every state change goes to
// the window as message kRecorderEvent (1025) with the wParam codes below
// and lParam = the channel index (a value, never a pointer).
//
// Life of a recording: PrepareRecording (files open) -> StartRecording
// (requested) -> first frame: writing (message 1) -> ClearRequest or the
// writer running out of space -> StopWriting at the next frame (track and
// data files closed and made read-only, message 10) -> the writer thread
// closes the video and makes it read-only (message 0) -> idle, or prepared
// again by RearmAfterRecording, which waits for that close.
//
// Threading: the engine calls every member under the engine lock from its
// frame thread or from a user-interface thread; each member takes the
// recorder lock (lock order engine -> recorder). The writer thread takes the
// recorder lock only to close the video and to withdraw the request, and
// posts its messages after releasing it. Getters may be called from any
// thread.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/video/AviWriter.h"
#include "engine/frames/ProcessingMode.h"
#include "engine/frames/SourceRole.h"
#include "engine/recorder/ChannelRecorderVideoSink.h"
#include "engine/recorder/DataFile.h"
#include "engine/recorder/RecorderMessages.h"
#include "engine/recorder/RecordingFiles.h"
#include "engine/recorder/TrackFile.h"
#include "platform/RecursiveLock.h"
#include "platform/Thread.h"

namespace brennot {

/// Results of PrepareRecording and RearmAfterRecording.
enum RecorderPrepareResult : int {
    kPrepareReady = 0,  ///< files open (or nothing to record)
    kPrepareVideoFailed = 1,
    kPrepareTrackFailed = 2,  ///< a track or data file could not be created
    kPrepareNoSpace = 3,      ///< no recordable space, or the volume could not be queried
    kPrepareNoOutput = 4,
    kPrepareNoFileName = -1,  ///< no valid video file name (RearmAfterRecording: not prepared)
    kPrepareBusy = -2,        ///< the previous video is still being closed
};

/// The space rules. The reserve is left free on the volume; on a volume that
/// limits files to 4 GB a recording ends at the cap.
struct RecorderSpaceSettings {
    std::uint64_t reserveBytes = 0x280000000ull;  ///< 10 GiB
    std::uint64_t smallVolumeCap = 4'000'000'000ull;
    /// The writer measures the free space every this many frames.
    int checkEveryFrames = 101;
};

/// Packed 4:2:2 pairs drawn over a grey frame (labels, lines) in one row:
/// pixels x0 to x1 (both even), whose (x1 - x0) x 2 bytes follow those of
/// the rows before in the frame's patch bytes.
struct RecorderPatchRow {
    int row = 0;
    int x0 = 0;
    int x1 = 0;
};

/// A grey frame for the recorder: the image (width x height bytes) and, in
/// rising row order, the rows where packed 4:2:2 pairs replace its pixels.
/// The writer thread makes the video's frame from it; a grey pixel gives
/// the same bytes as the packed frame of its (g, g, g) would.
struct GreyRecorderFrame {
    std::span<const std::uint8_t> grey;
    std::span<const RecorderPatchRow> patchRows;
    std::span<const std::uint8_t> patchBytes;
};

/// A colour frame for the recorder: the working frame's B, G, R pixels (what
/// the packing reads of them) in rows of width x 3 bytes, its upper
/// ColourUpperRows(height) rows in
/// `upper` and the others in `lower`, and the packed pairs drawn over it as
/// a grey frame's. The recorder takes the two buffers, giving two free
/// slots' buffers back in exchange, and its writer thread packs them: the
/// same bytes as packing the frame before the pairs were drawn over it.
/// `again`: the frame committed last is committed once more (the buffers
/// are those it gave back; the recorder copies that frame).
struct ColourRecorderFrame {
    std::vector<std::uint8_t>& upper;
    std::vector<std::uint8_t>& lower;
    std::span<const RecorderPatchRow> patchRows;
    std::span<const std::uint8_t> patchBytes;
    bool again = false;
};

/// The ring of frames waiting for the writer thread. A colour frame takes two
/// slots, its upper rows in the first and the others in the next, so that
/// the ring holds no more bytes for it than for the packed frames.
class RecorderFrameRing {
public:
    static constexpr int kSlots = 80;
    enum class Kind { kPacked, kGrey, kColourUpper, kColourLower };
    struct Slot {
        /// Packed 4:2:2, width x height x 2; for a grey frame, its width x
        /// height grey bytes first; for a colour frame's slots, its rows.
        std::vector<std::uint8_t> frame;
        Kind kind = Kind::kPacked;
        std::vector<RecorderPatchRow> patchRows;  ///< grey and colour frames
        std::vector<std::uint8_t> patchBytes;
        std::vector<std::uint8_t> record;  ///< per-frame data record
        double time = 0.0;                 ///< info record: time stamp in seconds
        std::int32_t frameIndex = 0;
        bool pending = false;  ///< committed, not yet written
    };
    void Resize(std::size_t frameBytes, std::size_t recordBytes);
    std::size_t FrameBytes() const { return frameBytes_; }
    std::size_t RecordBytes() const { return recordBytes_; }
    Slot& SlotAt(int i) { return slots_[static_cast<std::size_t>(i)]; }
    /// The rows of a colour frame of this height in its first slot.
    static int ColourUpperRows(int height) { return (height + 1) / 2; }
    /// The bytes of a slot for frames of this size: a packed frame, or half
    /// a colour frame.
    static std::size_t SlotBytes(int width, int height);

private:
    std::array<Slot, kSlots> slots_;
    std::size_t frameBytes_ = 0;
    std::size_t recordBytes_ = 0;
};

class ChannelRecorder {
public:
    /// `sink` null: the program's AVI writer. Starts the writer thread.
    ChannelRecorder(int channel, int width, int height, std::unique_ptr<RecorderVideoSink> sink = nullptr);
    /// Stops the writer thread after it has closed an open video.
    ~ChannelRecorder();
    ChannelRecorder(const ChannelRecorder&) = delete;
    ChannelRecorder& operator=(const ChannelRecorder&) = delete;

    platform::RecursiveLock& Lock() { return lock_; }
    bool WriterThreadRunning() const { return writerThread_.Running(); }

    // ---- configuration (while idle) -----------------------------------------
    void SetWindow(platform::MessagePoster* window);
    void SetFrameSize(int width, int height);
    void SetProcessingMode(ProcessingMode mode);
    ProcessingMode GetProcessingMode() const { return processingMode_; }
    void SetSourceRole(SourceRole role);
    SourceRole GetSourceRole() const { return role_; }
    void SetSpaceSettings(const RecorderSpaceSettings& s);
    RecorderSpaceSettings GetSpaceSettings() const;
    void SetRecordAviFile(bool on);
    bool IsRecordAviFile() const { return recordAvi_; }
    void SetRecordDvtFile(bool on);
    bool IsRecordDvtFile() const { return recordDvt_; }
    void SetRecordTrackingCoords(bool on);
    bool IsRecordTrackingCoords() const { return recordCoords_; }
    void SetCoordsFileType(int type);  ///< 0 PVT file, 1 into the DVT track file
    int GetCoordsFileType() const { return coordsType_; }
    void SetBitRate(int bitsPerSecond);
    int GetBitRate() const;
    void SetEncoderFrameRate(double fps);
    /// Rate of recording (1, 2, 5, 10, 15, 30 fps) for the gap drop count.
    void SetRecordingRate(int fps);
    int GetRecordingRate() const { return recordingRate_; }
    /// Below the source's rate: the frames left out between recorded ones
    /// (0: every frame is recorded).
    void SetFramesSkipped(int frames);
    void SetNominalFrameRate(int fps);
    /// How long WaitForRoom waits for a free slot; a frame committed while
    /// the ring is still full is dropped.
    void SetCommitWaitMicroseconds(int us);

    /// The folder every file of a recording goes to.
    void SetRecordingFolder(const std::filesystem::path& folder);
    const std::filesystem::path& GetRecordingFolder() const { return folder_; }
    /// Base names inside the folder (checked: no separators, no ".."); an
    /// empty name clears the slot. False when a name is refused (the slot is
    /// then cleared).
    bool SetVideoFileName(const std::string& name);
    bool SetTrackFileName(const std::string& name);  ///< text track file ("DVT")
    bool SetDataFileName(const std::string& name);   ///< binary data file
    bool SetInputEventFileName(const std::string& name);
    const std::string& GetVideoFileName() const { return videoName_; }
    std::filesystem::path VideoPath() const;
    std::filesystem::path TrackPath() const;
    std::filesystem::path CoordinatesPath() const;
    std::filesystem::path DataPath() const;
    std::filesystem::path InputEventPath() const;

    /// The "ZVST" settings block and the "ZVDN" header of the next
    /// recording, and the size of every frame's data record.
    void SetRecordingBlocks(std::vector<std::uint8_t> settingsBlock, std::vector<std::uint8_t> headerBlock,
                            std::uint32_t recordSize);
    std::uint32_t GetDataRecordSize() const { return recordSize_; }
    /// What the binary data file describes (behaviour sources).
    void SetRecordedObjects(const RecordedObjects& objects);
    const RecordedObjects& GetRecordedObjects() const { return objects_; }
    /// The fibre layout of a photometry source's data file.
    void SetPhotometryFibers(std::vector<DataFileFiber> fibers);
    /// Input events of the input-event data file (empty: no file).
    void SetInputEvents(std::vector<InputEventInfo> events);

    // ---- recording control (engine lock held) --------------------------------
    /// Opens the files of the next recording; a RecorderPrepareResult.
    int PrepareRecording();
    /// Prepares when needed; then clears the recorded time, sets paused to
    /// the first input level and requests the recording. 0 or the prepare result.
    int StartRecording();
    /// Withdraws the request (the stop happens at the next frame). A start
    /// that no frame has taken yet is withdrawn whole: its empty files are
    /// closed and removed, its close is reported (message 0), and a rearm
    /// prepares the next recording.
    void ClearRequest();
    /// Drops a preparation that was not started: its (empty) files are
    /// closed and removed. Nothing happens while writing.
    void DropPreparation();
    /// Throws a recording away, prepared or writing: every file it opened is
    /// closed (the data file with the records actually written) and then
    /// deleted, as long as it lies in the folder it was prepared in. Files it
    /// did not make are never touched. Returns the paths deleted.
    std::vector<std::filesystem::path> Discard();
    /// Starts the camera and file frame-rate measurements afresh.
    void ResetFrameRateMeasurement();
    /// After a finished recording: waits (bounded) until the writer thread
    /// has closed the video, then clears or renews the preparation.
    int RearmAfterRecording();
    void Pause();
    void Resume();

    // ---- room for the next frame (frame thread, before the engine lock) --------
    /// A wait for room in the ring: the slots the next frame takes (those
    /// the last committed frame took) and how long to wait for them.
    struct RoomWait {
        int first = -1;
        int second = -1;  ///< -1: the frame takes one slot
        int waitUs = 0;
        explicit operator bool() const { return first >= 0; }
    };
    /// While a video is written and the ring has no room for the next frame:
    /// a wait for it, registered, which WaitForRoom ends. Called with the
    /// engine lock held, which keeps the recorder alive until the wait is
    /// registered; the destructor ends registered waits and waits for them
    /// to leave. Empty (nothing registered) when there is room.
    RoomWait ReserveRoomWait();
    /// Waits for the room, up to the commit wait, and ends the registration.
    /// The calling thread holds no lock. True when there is room.
    bool WaitForRoom(const RoomWait& wait);

    // ---- per frame (engine lock held, frame thread) ---------------------------
    void MarkCameraFrame(double seconds, std::int64_t frame);
    void MarkCameraFrameMs(double milliseconds, std::int64_t frame);
    void MarkFileFrame(double seconds, std::int64_t frame);
    /// Starts writing on the first requested frame; returns record-this-frame.
    bool UpdateWriting();
    bool RecordThisFrame() const { return recordThisFrame_; }
    /// Hands the frame (width x height x 2 bytes, packed 4:2:2) and its data
    /// record to the writer. Never waits, and never overwrites a slot still
    /// waiting: a frame that finds no free slot is dropped and counted, and dropped
    /// from every file of the recording (the row writers pass over it until
    /// the next frame is marked). True when the frame was queued (or no
    /// video is recorded).
    bool CommitFrame(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> dataRecord);
    /// The same for a grey frame with its packed rows.
    bool CommitFrame(const GreyRecorderFrame& frame, std::span<const std::uint8_t> dataRecord);
    /// The same for a colour frame, whose buffers it takes (in exchange for
    /// free ones of the same size, the slot size).
    bool CommitFrame(const ColourRecorderFrame& frame, std::span<const std::uint8_t> dataRecord);
    /// Ends the recording when its request was withdrawn while writing.
    void StopWriting();

    // Row buffers for the track and data files of the current frame.
    void AddWordValue(std::uint16_t v);
    void AddIntValue(std::int32_t v);
    void AddFloatValue(float v);
    /// Empties the float values of the current row (to write another file's row).
    void ClearFloatValues();
    void AddInputEventState(std::uint8_t state);
    void WriteTextRow();
    void WriteTextRow10Bit();
    void WriteCoordinatesRow();
    void WriteBinaryRow();
    void WriteInputEventRow();

    // ---- flags of the engine's recording control ------------------------------
    void SetInputLevels(bool first, bool second);
    bool GetFirstInputLevel() const { return inputLevel_[0]; }
    void SetConditionalStop(bool on);
    bool IsConditionalStop() const { return conditionalStop_; }
    void SetStopArmed(bool on);
    bool IsStopArmed() const { return stopArmed_; }
    void SetTriggerWait(bool on);
    bool IsTriggerWait() const { return triggerWait_; }
    void SetTriggerFired(bool on);
    bool IsTriggerFired() const { return triggerFired_; }
    void SetPauseByInput(bool on);
    bool IsPauseByInput() const { return pauseByInput_; }
    void SetRemoteRequests(bool start, bool stop, bool pause);
    bool RemoteStartRequested() const { return remoteStart_; }
    bool RemoteStopRequested() const { return remoteStop_; }
    bool RemotePauseRequested() const { return remotePause_; }

    // ---- state --------------------------------------------------------------
    bool IsPrepared() const
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        return prepared_;
    }
    bool IsRequested() const { return requested_.load(); }
    bool IsWriting() const
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        return writing_;
    }
    bool IsPaused() const
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        return paused_;
    }
    /// True between StopWriting and the writer thread's close of the files
    /// and the video.
    bool IsClosingVideo() const { return closing_.load(); }
    std::uint32_t GetFrameCounter() const { return frameCounter_; }
    std::uint32_t GetFramesRecorded() const { return framesRecorded_; }
    /// Frames written into the video of the current or last recording.
    std::uint32_t GetVideoFramesWritten() const { return videoFrames_.load(); }
    /// Frames dropped because the writer was behind (ring full).
    std::uint32_t GetRingDropCount() const { return ringDrops_.load(); }
    /// Frames the recording lost: camera frames missing by the time stamps
    /// between consecutive recorded frames (a frame marked with
    /// MarkCameraFrame/MarkFileFrame is recorded when the next UpdateWriting
    /// returns true), and the frames dropped because the writer was behind.
    std::uint32_t GetDroppedFrameCount() const
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);  // gapDrops_ changes on the frame thread
        return gapDrops_ + ringDrops_.load();
    }
    /// Largest number of slots filled and not yet written.
    int GetLargestBacklog() const { return largestBacklog_.load(); }
    int GetBacklog() const;
    double GetRecordedSeconds() const;
    double EstimateRemainingSeconds();
    double GetMeasuredFrameRate() const;
    double GetMeasuredFileFrameRate() const;
    std::uint64_t GetRecordableBytesAtStart() const { return recordableAtStart_; }
    std::uint64_t GetRecordableBytesNow() const { return recordableNow_.load(); }
    bool IsSmallVolume() const { return smallVolume_; }
    /// Space checks: false (message 3 posted) when the volume cannot be queried.
    bool CheckRecordingVolume();
    /// True when space is left above the reserve (and the cap).
    bool ComputeRecordableSpace();
    /// The writer's measurement of the space left (every checkEveryFrames;
    /// writer thread, or any thread while nothing is recorded).
    void UpdateRecordableSpace();
    /// Waits until the writer has written every queued frame (tests, shutdown).
    bool WaitUntilWriterIdle(int timeoutMs);

private:
    struct Command {
        int kind;
        int slot;
        bool stopFinished = false;  // kCloseFiles: post kStopFinished once closed
        bool lastClose = false;     // kCloseFiles: no video follows, post kClosed
    };
    enum : int { kWriteFrame = 1, kCloseVideo = 2, kQuit = 3, kCloseFiles = 4 };
    /// The track and data files of one recording. A stopped recording's set
    /// is handed to the writer thread, which flushes and closes it.
    struct FileSet {
        TrackFile text, coords;
        DataFile data;
        InputEventDataFile inputEvents;
    };
    struct RateMeasure {
        std::int64_t counted = 0;
        double firstTime = 0.0;
        double rate = 0.0;
    };

    void Post(std::uint64_t wParam);
    void WriterLoop();
    void WriteSlot(int slot);
    bool CommitAnyFrame(std::span<const std::uint8_t> packed, const GreyRecorderFrame* grey,
                        const ColourRecorderFrame* colour, std::span<const std::uint8_t> dataRecord);
    /// The packed rows drawn over a grey or colour frame, those that lie
    /// inside the frame and come with their bytes, into the slot.
    void TakePatches(RecorderFrameRing::Slot& slot, std::span<const RecorderPatchRow> rows,
                     std::span<const std::uint8_t> bytes) const;
    /// The slot's frame as the encoder takes it, into planar_.
    void MakePlanarFrame(const RecorderFrameRing::Slot& slot, const RecorderFrameRing::Slot& next);
    void CloseVideoOnWriter();
    void WithdrawFromWriter(std::uint64_t wParam);
    /// Closes the set's files and makes them read-only; false when one failed.
    static bool CloseFileSet(FileSet& files);
    void CloseFilesOnWriter(const Command& c);
    void CloseAllForFailedPrepare();
    void MarkFrame(double seconds, std::int64_t frame, RateMeasure& m);
    void ResetSession();
    int PrepareLocked();
    bool WaitForVideoClosed();
    void FinishReadOnly(const std::filesystem::path& p, bool& ok);

    mutable platform::RecursiveLock lock_{platform::LockRank::kRecorder, "recorder"};
    const int channel_;
    platform::MessagePoster* window_ = nullptr;
    ProcessingMode processingMode_ = ProcessingMode::kBasic;
    SourceRole role_ = kRoleBehavior;

    // Flags of the recording control.
    std::array<bool, 2> inputLevel_{};
    bool remoteStart_ = false, remoteStop_ = false, remotePause_ = false;
    double timeStamp_ = 0.0;
    bool prepared_ = false;
    bool rearmWanted_ = false;  // prepared when the last recording stopped
    bool closeFailed_ = false;
    std::atomic<bool> requested_{false};
    bool conditionalStop_ = false;
    bool paused_ = false;
    bool writing_ = false;
    bool stopArmed_ = false, triggerWait_ = false, triggerFired_ = false, pauseByInput_ = false;
    bool recordThisFrame_ = false;
    std::uint32_t framesRecorded_ = 0;
    std::uint32_t frameCounter_ = 0;
    std::int32_t currentIndex_ = -1;  // 0-based index of the last committed frame
    int nominalFps_ = 30;
    int recordingRate_ = 30;
    int framesSkipped_ = 0;
    std::int64_t markIndex_ = 0;       // the number of the frame marked last
    std::int64_t rateStartIndex_ = 0;  // the start frame's number, from which the rate counts
    double markPreviousTime_ = 0.0;    // previousFrameTime_ and previousFrameRecorded_ before the mark
    bool markPreviousRecorded_ = false;
    RateMeasure cameraRate_, fileRate_;
    double previousFrameTime_ = 0.0;
    bool havePreviousFrame_ = false;
    bool previousFrameRecorded_ = false;  // the previous marked frame went into the recording
    bool markPending_ = false;            // a frame is marked and UpdateWriting has not seen it yet
    std::uint32_t markGap_ = 0;           // frames missing between the previous marked frame and this one
    std::uint32_t gapDrops_ = 0;
    double accumulatedTime_ = 0.0, lastResume_ = 0.0;
    std::int64_t perfLast_ = 0;
    bool perfStarted_ = false;
    double writingSeconds_ = 0.0;

    // Files.
    std::filesystem::path folder_;
    std::string videoName_, trackName_, dataName_, inputEventName_;
    int width_, height_;
    bool recordAvi_ = true, recordDvt_ = false, recordCoords_ = false;
    int coordsType_ = 0;
    std::unique_ptr<FileSet> files_ = std::make_unique<FileSet>();
    /// Stopped recordings' sets waiting for the writer (guarded by pipeMutex_).
    std::deque<std::unique_ptr<FileSet>> closingSets_;
    RecordedObjects objects_;
    std::vector<DataFileFiber> fibers_;
    std::vector<InputEventInfo> inputEvents_;
    std::vector<std::uint16_t> words_;
    std::vector<std::int32_t> ints_;
    std::vector<float> floats_;
    std::vector<std::uint8_t> states_;
    static constexpr std::size_t kRowValues = 24;

    // Space.
    RecorderSpaceSettings space_;
    std::uint64_t recordableAtStart_ = 0;
    std::atomic<std::uint64_t> recordableNow_{0};
    bool smallVolume_ = false;
    int framesToCheck_ = 100;  // writer thread only
    // Copies for the writer thread, set by the preparation while it is idle.
    RecorderSpaceSettings writerSpace_;
    std::uint64_t writerAtStart_ = 0;
    std::filesystem::path writerFolder_;
    std::filesystem::path openedVideo_;  // the video this preparation made

    // Video and ring.
    std::unique_ptr<RecorderVideoSink> sink_;
    video::AviWriterSettings encoder_;
    std::vector<std::uint8_t> settingsBlock_, headerBlock_;
    std::uint32_t recordSize_ = 0;
    RecorderFrameRing ring_;
    std::vector<std::uint8_t> planar_;      // writer thread: the frame being encoded
    std::vector<std::uint8_t> packedRows_;  // writer thread: two rows of a patched grey frame
    int nextSlot_ = 0;
    int lastColourSlot_ = -1;  // the first slot of the colour frame committed last (-1: none since the ring was reset)
    std::atomic<int> largestBacklog_{0};
    std::atomic<std::uint32_t> ringDrops_{0};
    std::atomic<std::uint32_t> videoFrames_{0};
    bool dropRun_ = false;
    /// The current frame was dropped: none of its rows is written.
    bool frameDropped_ = false;
    int commitWaitUs_ = 5000;
    int lastFrameSlots_ = 1;  // the slots the frame committed last took
    std::atomic<bool> videoOpen_{false};
    std::atomic<bool> closing_{false};
    std::atomic<bool> writerFailed_{false};
    /// The frame the encoder refused (writer thread; -1 none): the data rows
    /// of that frame and later leave the recording's files with it.
    std::int32_t refusedFrame_ = -1;

    // The pipe: a queue of commands guarded by its own mutex (never held
    // while writing or while taking the recorder lock).
    mutable std::mutex pipeMutex_;    // a leaf lock: nothing else is taken under it
    std::condition_variable pipeCv_;  // commands queued
    std::condition_variable slotCv_;  // a slot was freed / the video closed
    std::deque<Command> pipe_;
    int pendingSlots_ = 0;
    bool writerBusy_ = false;
    int roomWaiters_ = 0;       // registered waits for room
    bool endingWaits_ = false;  // the destructor ends them

    platform::Thread writerThread_;
};

}  // namespace brennot

#include "engine/recorder/ChannelRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/video/Mpeg4Encoder.h"
#include "engine/video/RecordingFrameKernels.h"
#include "platform/FileOps.h"
#include "platform/PerfCounter.h"
#include "platform/Volume.h"

namespace brennot {

namespace msg = recorder_message;
using video::AviWriteStatus;

namespace {
/// How long a new preparation waits for the writer to close the last video.
constexpr auto kCloseWait = std::chrono::milliseconds(3000);

std::string replaceLast3(const std::string& name, const char* ext)
{
    std::string s = name;
    if (s.size() >= 3) s.resize(s.size() - 3);
    return s + ext;
}

std::string withExtension(const std::string& name, const char* ext)
{
    const auto dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}
}  // namespace

void RecorderFrameRing::Resize(std::size_t frameBytes, std::size_t recordBytes)
{
    for (auto& s : slots_) {
        if (frameBytes != frameBytes_) {
            s.frame.assign(frameBytes, 0);
        }
        s.record.assign(recordBytes, 0);
        s.pending = false;
    }
    frameBytes_ = frameBytes;
    recordBytes_ = recordBytes;
}

std::size_t RecorderFrameRing::SlotBytes(int width, int height)
{
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    const auto h = static_cast<std::size_t>(std::max(height, 0));
    return std::max(w * h * 2, w * 3 * static_cast<std::size_t>(ColourUpperRows(static_cast<int>(h))));
}

ChannelRecorder::ChannelRecorder(int channel, int width, int height, std::unique_ptr<RecorderVideoSink> sink)
    : channel_(channel), width_(width), height_(height), sink_(std::move(sink))
{
    if (!sink_) sink_ = makeRecorderSink(channel);
    encoder_.width = width;
    encoder_.height = height;
    // The ring is allocated by the first preparation (many sources never record).
    words_.reserve(kRowValues);
    ints_.reserve(kRowValues);
    floats_.reserve(kRowValues);
    writerThread_.Start("recorder" + std::to_string(channel), [this] { WriterLoop(); });
}

ChannelRecorder::~ChannelRecorder()
{
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        window_ = nullptr;
        // The open files are closed by the writer after the frames still
        // waiting for it, so that they too end where the video ends when
        // the encoder refuses one of those frames.
        const bool closeVideo = videoOpen_.load() && !closing_.load();
        if (closeVideo) closing_ = true;
        std::lock_guard<std::mutex> p(pipeMutex_);
        closingSets_.push_back(std::exchange(files_, std::make_unique<FileSet>()));
        pipe_.push_back({kCloseFiles, 0});
        if (closeVideo) pipe_.push_back({kCloseVideo, 0});
    }
    {
        // A frame thread waiting for room gives up and leaves.
        std::unique_lock<std::mutex> p(pipeMutex_);
        endingWaits_ = true;
        slotCv_.notify_all();
        slotCv_.wait(p, [this] { return roomWaiters_ == 0; });
        pipe_.push_back({kQuit, 0});
    }
    pipeCv_.notify_all();
    writerThread_.Join();
    // Without a writer thread (it could not start) the files and the video
    // are closed here.
    for (auto& set : closingSets_) CloseFileSet(*set);
    closingSets_.clear();
    if (sink_ && sink_->IsOpen()) sink_->Close();
}

void ChannelRecorder::Post(std::uint64_t wParam)
{
    platform::MessagePoster* w;
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        w = window_;
    }
    if (w) w->Post(msg::kRecorderEvent, wParam, channel_);
}

// ---- configuration ----------------------------------------------------------

void ChannelRecorder::SetWindow(platform::MessagePoster* window)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    window_ = window;
}

void ChannelRecorder::SetFrameSize(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    WaitUntilWriterIdle(2000);
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (writing_ || videoOpen_.load()) return;  // the size of a running recording stays
    width_ = width;
    height_ = height;
    encoder_.width = width;
    encoder_.height = height;
}

void ChannelRecorder::SetProcessingMode(ProcessingMode mode)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    processingMode_ = mode;
}

void ChannelRecorder::SetSourceRole(SourceRole role)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    role_ = role;
}

void ChannelRecorder::SetSpaceSettings(const RecorderSpaceSettings& s)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    space_ = s;
    space_.checkEveryFrames = std::max(1, s.checkEveryFrames);
}

RecorderSpaceSettings ChannelRecorder::GetSpaceSettings() const
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    return space_;
}

void ChannelRecorder::SetRecordAviFile(bool on)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    recordAvi_ = on;
}
void ChannelRecorder::SetRecordDvtFile(bool on)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    recordDvt_ = on;
}
void ChannelRecorder::SetRecordTrackingCoords(bool on)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    recordCoords_ = on;
}
void ChannelRecorder::SetCoordsFileType(int type)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    coordsType_ = type == 1 ? 1 : 0;
}
void ChannelRecorder::SetBitRate(int bitsPerSecond)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    encoder_.bitRate = std::max(1, bitsPerSecond);
}
int ChannelRecorder::GetBitRate() const { return encoder_.bitRate; }
void ChannelRecorder::SetEncoderFrameRate(double fps)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (std::isfinite(fps) && fps > 0.0) encoder_.frameRate = fps;
}
void ChannelRecorder::SetRecordingRate(int fps)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    recordingRate_ = std::max(1, fps);
}
void ChannelRecorder::SetFramesSkipped(int frames)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    framesSkipped_ = std::max(0, frames);
}
void ChannelRecorder::SetNominalFrameRate(int fps)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    nominalFps_ = std::max(1, fps);
}
void ChannelRecorder::SetCommitWaitMicroseconds(int us)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    commitWaitUs_ = std::max(0, us);
}

void ChannelRecorder::SetRecordingFolder(const std::filesystem::path& folder)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    folder_ = folder;
}

namespace {
bool setName(std::string& slot, const std::string& name)
{
    if (name.empty() || isSafeRecordingName(name)) {
        slot = name;
        return true;
    }
    slot.clear();
    return false;
}
}  // namespace

bool ChannelRecorder::SetVideoFileName(const std::string& name)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    return setName(videoName_, name);
}
bool ChannelRecorder::SetTrackFileName(const std::string& name)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    return setName(trackName_, name);
}
bool ChannelRecorder::SetDataFileName(const std::string& name)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    return setName(dataName_, name);
}
bool ChannelRecorder::SetInputEventFileName(const std::string& name)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    return setName(inputEventName_, name);
}

// Paths: folder + a checked base name; names left unset follow the video's.
std::filesystem::path ChannelRecorder::VideoPath() const
{
    return recordingPath(folder_, videoName_).value_or(std::filesystem::path());
}
std::filesystem::path ChannelRecorder::TrackPath() const
{
    const std::string name = !trackName_.empty() ? trackName_ : replaceLast3(videoName_, "DVT");
    return recordingPath(folder_, name).value_or(std::filesystem::path());
}
std::filesystem::path ChannelRecorder::CoordinatesPath() const
{
    const std::string base = !trackName_.empty() ? trackName_ : videoName_;
    return recordingPath(folder_, coordinatesFileName(base)).value_or(std::filesystem::path());
}
std::filesystem::path ChannelRecorder::DataPath() const
{
    const std::string name = !dataName_.empty()
                                 ? dataName_
                                 : withExtension(videoName_, role_ == kRolePhotometry ? ".bnpt" : ".bntk");
    return recordingPath(folder_, name).value_or(std::filesystem::path());
}
std::filesystem::path ChannelRecorder::InputEventPath() const
{
    return recordingPath(folder_, inputEventName_).value_or(std::filesystem::path());
}

void ChannelRecorder::SetRecordingBlocks(std::vector<std::uint8_t> settingsBlock, std::vector<std::uint8_t> headerBlock,
                                         std::uint32_t recordSize)
{
    WaitUntilWriterIdle(2000);
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (writing_ || videoOpen_.load()) return;
    settingsBlock_ = std::move(settingsBlock);
    headerBlock_ = std::move(headerBlock);
    recordSize_ = recordSize;
}

void ChannelRecorder::SetRecordedObjects(const RecordedObjects& objects)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    objects_ = objects;
}
void ChannelRecorder::SetPhotometryFibers(std::vector<DataFileFiber> fibers)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    fibers_ = std::move(fibers);
}
void ChannelRecorder::SetInputEvents(std::vector<InputEventInfo> events)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    inputEvents_ = std::move(events);
    states_.reserve(inputEvents_.size());
}

// ---- space ------------------------------------------------------------------

bool ChannelRecorder::CheckRecordingVolume()
{
    std::string error;
    std::optional<platform::VolumeInfo> info;
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        info = platform::queryVolume(folder_, &error);
        if (info) {
            smallVolume_ = info->fourGigabyteFileLimit;
            recordableNow_ = info->freeBytes;
        }
    }
    if (!info) {
        Post(msg::kVolumeUnknown);
        return false;
    }
    return true;
}

bool ChannelRecorder::ComputeRecordableSpace()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    auto info = platform::queryVolume(folder_);
    if (!info) {
        recordableAtStart_ = 0;
        recordableNow_ = 0;
        return false;
    }
    smallVolume_ = info->fourGigabyteFileLimit;
    std::uint64_t bytes = info->freeBytes > space_.reserveBytes ? info->freeBytes - space_.reserveBytes : 0;
    if (smallVolume_) bytes = std::min(bytes, space_.smallVolumeCap);
    recordableAtStart_ = bytes;
    recordableNow_ = bytes;
    return bytes > 0;
}

void ChannelRecorder::UpdateRecordableSpace()
{
    // The writer's copies, made by the preparation while the writer was idle.
    const std::uint64_t reserve = writerSpace_.reserveBytes;
    const std::uint64_t cap = writerSpace_.smallVolumeCap;
    const std::uint64_t atStart = writerAtStart_;
    auto info = platform::queryVolume(writerFolder_);
    if (!info) return;  // measured again at the next check
    const std::uint64_t movie = sink_->MovieDataSize();
    std::uint64_t now = info->freeBytes > reserve ? info->freeBytes - reserve : 0;
    const bool small = info->fourGigabyteFileLimit;
    if (small && now > cap) now = cap > movie ? cap - movie : 0;
    recordableNow_ = now;
    if (small && atStart >= cap && movie >= atStart) {
        WithdrawFromWriter(msg::kSmallVolumeCapReached);
    } else if (now == 0) {
        WithdrawFromWriter(msg::kSpaceExhausted);
    }
}

void ChannelRecorder::WithdrawFromWriter(std::uint64_t wParam)
{
    // The reason is posted before the request is withdrawn, so that it
    // reaches the window before the stop that the withdrawal causes.
    if (!requested_.load()) return;
    Post(wParam);
    std::lock_guard<platform::RecursiveLock> l(lock_);
    prepared_ = false;
    requested_ = false;
}

// ---- preparation --------------------------------------------------------------

void ChannelRecorder::CloseAllForFailedPrepare()
{
    // Nothing was recorded into these files: close and remove them.
    std::vector<std::filesystem::path> made;
    if (videoOpen_.load()) {
        sink_->Close();
        videoOpen_ = false;
        made.push_back(VideoPath());
    }
    for (TrackFile* f : {&files_->text, &files_->coords}) {
        if (f->IsOpen()) {
            f->Close();
            made.push_back(f->Path());
        }
    }
    if (files_->data.IsOpen()) {
        files_->data.Close();
        made.push_back(files_->data.Path());
    }
    if (files_->inputEvents.IsOpen()) {
        files_->inputEvents.Close();
        made.push_back(files_->inputEvents.Path());
    }
    std::error_code ec;
    for (const auto& p : made) std::filesystem::remove(p, ec);
    prepared_ = false;
}

bool ChannelRecorder::WaitForVideoClosed()
{
    // Never open the next video while the writer thread still closes the
    // last one. The wait holds no recorder lock of this call, since the
    // writer needs it to close.
    std::unique_lock<std::mutex> p(pipeMutex_);
    return slotCv_.wait_for(p, kCloseWait, [this] { return !closing_.load(); });
}

int ChannelRecorder::PrepareRecording()
{
    if (!WaitForVideoClosed()) return kPrepareBusy;
    std::lock_guard<platform::RecursiveLock> l(lock_);
    return PrepareLocked();
}

int ChannelRecorder::PrepareLocked()
{
    if (writing_ || closing_.load()) return kPrepareBusy;
    if (prepared_) CloseAllForFailedPrepare();
    prepared_ = true;

    const auto video = recordingPath(folder_, videoName_);
    if (!video) {
        prepared_ = false;
        Post(msg::kNoFileName);
        return kPrepareNoFileName;
    }
    if (!recordAvi_ && !recordDvt_ && !recordCoords_) {
        prepared_ = false;
        return kPrepareNoOutput;
    }
    // The volume must be known: without it the space checks mean nothing.
    if (!CheckRecordingVolume()) {
        prepared_ = false;
        return kPrepareNoSpace;
    }
    if (!ComputeRecordableSpace()) {
        prepared_ = false;
        Post(msg::kNoSpaceAtStart);
        return kPrepareNoSpace;
    }
    framesToCheck_ = space_.checkEveryFrames - 1;
    writerSpace_ = space_;
    writerAtStart_ = recordableAtStart_;
    writerFolder_ = folder_;
    {
        // Slots for this frame size and record size (the writer is idle:
        // nothing is written between recordings).
        const std::size_t frameBytes = RecorderFrameRing::SlotBytes(width_, height_);
        std::lock_guard<std::mutex> p(pipeMutex_);
        if (pendingSlots_ == 0 && (ring_.FrameBytes() != frameBytes || ring_.RecordBytes() != recordSize_))
            ring_.Resize(frameBytes, recordSize_);
        nextSlot_ = 0;
        lastColourSlot_ = -1;
    }

    if (recordAvi_) {
        encoder_.width = width_;
        encoder_.height = height_;
        writerFailed_ = false;
        refusedFrame_ = -1;
        const AviWriteStatus s = sink_->Open(*video, encoder_, settingsBlock_, headerBlock_, recordSize_);
        if (s != AviWriteStatus::kOk) {
            prepared_ = false;
            Post(msg::kFilesNotCreated);
            return kPrepareVideoFailed;
        }
        videoOpen_ = true;
        openedVideo_ = *video;
    }

    auto fail = [this] {
        CloseAllForFailedPrepare();
        Post(msg::kFilesNotCreated);
        return kPrepareTrackFailed;
    };
    const bool coordsInText = recordCoords_ && coordsType_ == 1;
    if (!IsFullPath(processingMode_)) {
        if (recordDvt_ || coordsInText) {
            const auto p = TrackPath();
            if (p.empty() || !files_->text.Open(p)) return fail();
        }
    } else {
        const auto data = DataPath();
        if (data.empty()) return fail();
        const bool ok = role_ == kRolePhotometry ? files_->data.OpenPhotometry(data, fibers_)
                                                 : files_->data.OpenTrack(data, objects_);
        if (!ok) return fail();
        if (!inputEvents_.empty() && !inputEventName_.empty()) {
            const auto p = InputEventPath();
            if (p.empty() || !files_->inputEvents.Open(p, inputEvents_)) return fail();
        }
        if (processingMode_ == ProcessingMode::kCamera && recordCoords_) {
            if (coordsInText) {
                const auto p = TrackPath();
                if (p.empty() || !files_->text.Open(p)) return fail();
            } else {
                const auto p = CoordinatesPath();
                if (p.empty() || !files_->coords.Open(p) || !files_->coords.WriteCoordinatesHeader(objects_))
                    return fail();
            }
        }
    }
    return kPrepareReady;
}

int ChannelRecorder::StartRecording()
{
    if (!WaitForVideoClosed()) return kPrepareBusy;
    std::lock_guard<platform::RecursiveLock> l(lock_);
    perfStarted_ = false;
    writingSeconds_ = 0.0;
    if (!prepared_) {
        const int r = PrepareLocked();
        if (r != kPrepareReady) return r;
    }
    accumulatedTime_ = 0.0;
    lastResume_ = timeStamp_;
    paused_ = inputLevel_[0];
    requested_ = true;
    return kPrepareReady;
}

void ChannelRecorder::ClearRequest()
{
    bool withdrawn = false;
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        // A start that no frame has taken yet ends here: no frame will stop
        // it, and its files hold nothing. They go, as a dropped preparation's
        // do, so that no prepared recording stays behind the stop to start
        // later on its own; a rearm prepares afresh, as after a recording.
        // The close is reported as for any recording, so that whoever waits
        // for every recorder's close is not left waiting.
        withdrawn = requested_.load() && !writing_ && prepared_;
        if (withdrawn) {
            CloseAllForFailedPrepare();
            rearmWanted_ = true;
        }
        paused_ = false;
        requested_ = false;
    }
    if (withdrawn) Post(msg::kClosed);
}

void ChannelRecorder::DropPreparation()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (writing_ || requested_.load() || !prepared_) return;
    CloseAllForFailedPrepare();
    rearmWanted_ = false;
}

void ChannelRecorder::ResetFrameRateMeasurement()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    cameraRate_ = {};
    fileRate_ = {};
}

int ChannelRecorder::RearmAfterRecording()
{
    if (!WaitForVideoClosed()) return kPrepareBusy;
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (conditionalStop_) {
        conditionalStop_ = false;
        prepared_ = false;
        rearmWanted_ = false;
        return kPrepareReady;
    }
    if (!rearmWanted_ && !prepared_) return kPrepareNoFileName;
    rearmWanted_ = false;
    return PrepareLocked();
}

void ChannelRecorder::Pause()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (paused_) return;
    accumulatedTime_ += timeStamp_ - lastResume_;
    paused_ = true;
}

void ChannelRecorder::Resume()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    lastResume_ = timeStamp_;
    paused_ = false;
}

// ---- per frame -----------------------------------------------------------------

void ChannelRecorder::MarkFrame(double seconds, std::int64_t frame, RateMeasure& m)
{
    timeStamp_ = seconds;
    if (m.counted == 0) {
        m.counted = 1;
        m.firstTime = seconds;
    } else {
        ++m.counted;
        if (m.counted % nominalFps_ == 0) {
            const double elapsed = seconds - m.firstTime;
            if (elapsed < 0.0) {
                m.rate = nominalFps_;
            } else if (elapsed <= 1e-7) {
                m.rate = 0.0;
            } else {
                // Frames counted over the span from the first to this one.
                m.rate = static_cast<double>(m.counted - 1) / elapsed;
            }
        }
    }
    // The camera frames missing since the previous marked frame; they count as
    // dropped once UpdateWriting records this frame and only if the previous
    // frame was recorded too, so that the count covers exactly the frames lost
    // between recorded frames (not those before the start frame, after the
    // last frame or in a pause).
    markGap_ = 0;
    markPreviousTime_ = previousFrameTime_;
    markPreviousRecorded_ = previousFrameRecorded_;
    markIndex_ = frame;
    if (havePreviousFrame_ && previousFrameRecorded_) {
        const long gap = std::lround((seconds - previousFrameTime_) * recordingRate_) - 1;
        if (gap > 0) markGap_ = static_cast<std::uint32_t>(gap);
    }
    previousFrameTime_ = seconds;
    havePreviousFrame_ = true;
    previousFrameRecorded_ = false;
    markPending_ = true;
    frameDropped_ = false;
    words_.clear();
    ints_.clear();
    floats_.clear();
    states_.clear();
}

void ChannelRecorder::MarkCameraFrame(double seconds, std::int64_t frame)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (frame <= 1) cameraRate_ = {};
    MarkFrame(seconds, frame, cameraRate_);
}

void ChannelRecorder::MarkCameraFrameMs(double milliseconds, std::int64_t frame)
{
    MarkCameraFrame(milliseconds / 1000.0, frame);
}

void ChannelRecorder::MarkFileFrame(double seconds, std::int64_t frame)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (frame <= 1) fileRate_ = {};
    MarkFrame(seconds, frame, fileRate_);
}

void ChannelRecorder::ResetSession()
{
    framesRecorded_ = 0;
    frameCounter_ = 0;
    currentIndex_ = -1;
    gapDrops_ = 0;
    ringDrops_ = 0;
    videoFrames_ = 0;
    largestBacklog_ = 0;
    dropRun_ = false;
    frameDropped_ = false;
    markGap_ = 0;  // frames lost before the start frame are not in the recording
    lastResume_ = timeStamp_;
    rateStartIndex_ = markIndex_;  // the recording rate keeps the frames counted from here
}

bool ChannelRecorder::UpdateWriting()
{
    bool started = false;
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        if (requested_ && !writing_) {
            writing_ = true;
            stopArmed_ = triggerWait_ = triggerFired_ = false;
            ResetSession();
            started = true;
        }
        // A pause (by input or by the user) keeps frames out; after a pause in
        // the trigger-gated mode the recording goes on only once the trigger
        // has fired again.
        bool record = writing_ && requested_ && !paused_;
        if (triggerWait_) {
            if (!paused_ && triggerFired_) {
                triggerWait_ = triggerFired_ = false;
            } else {
                record = false;
            }
        }
        // Below the source's rate the recording keeps one frame in every
        // framesSkipped_ + 1, counted by the frames' numbers from the start
        // frame; the frames between are left out of every file and are no
        // gap between the kept ones.
        if (record && markPending_ && framesSkipped_ > 0) {
            if (markIndex_ < rateStartIndex_) rateStartIndex_ = markIndex_;
            if ((markIndex_ - rateStartIndex_) % (framesSkipped_ + 1) != 0) {
                record = false;
                previousFrameTime_ = markPreviousTime_;
                previousFrameRecorded_ = markPreviousRecorded_;
                markPending_ = false;
                markGap_ = 0;
            }
        }
        recordThisFrame_ = record;
        if (markPending_) {
            if (record) gapDrops_ += markGap_;
            previousFrameRecorded_ = record;
            markPending_ = false;
            markGap_ = 0;
        }
    }
    if (started) Post(msg::kWritingStarted);
    return recordThisFrame_;
}

ChannelRecorder::RoomWait ChannelRecorder::ReserveRoomWait()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (!(writing_ || requested_.load()) || !recordAvi_ || !videoOpen_.load() || writerFailed_.load() ||
        commitWaitUs_ <= 0)
        return {};
    RoomWait wait{nextSlot_, lastFrameSlots_ == 2 ? (nextSlot_ + 1) % RecorderFrameRing::kSlots : -1, commitWaitUs_};
    std::lock_guard<std::mutex> p(pipeMutex_);
    const bool full = ring_.SlotAt(wait.first).pending || (wait.second >= 0 && ring_.SlotAt(wait.second).pending);
    if (!full || endingWaits_) return {};
    ++roomWaiters_;
    return wait;
}

bool ChannelRecorder::WaitForRoom(const RoomWait& wait)
{
    if (!wait) return true;
    std::unique_lock<std::mutex> p(pipeMutex_);
    const auto room = [&] {
        return !ring_.SlotAt(wait.first).pending && (wait.second < 0 || !ring_.SlotAt(wait.second).pending);
    };
    slotCv_.wait_for(p, std::chrono::microseconds(wait.waitUs), [&] { return endingWaits_ || room(); });
    const bool roomNow = room();
    --roomWaiters_;
    // The destructor may be waiting for this wait to leave; nothing of the
    // recorder is touched after the notification.
    if (endingWaits_) slotCv_.notify_all();
    return roomNow;
}

bool ChannelRecorder::CommitFrame(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> dataRecord)
{
    return CommitAnyFrame(frame, nullptr, nullptr, dataRecord);
}

bool ChannelRecorder::CommitFrame(const GreyRecorderFrame& frame, std::span<const std::uint8_t> dataRecord)
{
    return CommitAnyFrame({}, &frame, nullptr, dataRecord);
}

bool ChannelRecorder::CommitFrame(const ColourRecorderFrame& frame, std::span<const std::uint8_t> dataRecord)
{
    return CommitAnyFrame({}, nullptr, &frame, dataRecord);
}

void ChannelRecorder::TakePatches(RecorderFrameRing::Slot& slot, std::span<const RecorderPatchRow> rows,
                                  std::span<const std::uint8_t> bytes) const
{
    std::size_t offset = 0;
    int lastRow = -1;
    for (const RecorderPatchRow& p : rows) {
        const std::size_t n = p.x1 > p.x0 ? static_cast<std::size_t>(p.x1 - p.x0) * 2 : 0;
        const bool fits = p.row > lastRow && p.row < height_ && p.x0 >= 0 && p.x0 % 2 == 0 && p.x1 % 2 == 0 &&
                          p.x1 <= width_ && n > 0 && offset + n <= bytes.size();
        if (fits) {
            slot.patchRows.push_back(p);
            slot.patchBytes.insert(slot.patchBytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
            lastRow = p.row;
        }
        offset += n;
    }
}

bool ChannelRecorder::CommitAnyFrame(std::span<const std::uint8_t> frame, const GreyRecorderFrame* grey,
                                     const ColourRecorderFrame* colour, std::span<const std::uint8_t> dataRecord)
{
    std::unique_lock<platform::RecursiveLock> l(lock_);
    if (!writing_) return false;
    ++framesRecorded_;
    ++frameCounter_;
    currentIndex_ = static_cast<std::int32_t>(frameCounter_ - 1);
    if (!recordAvi_ || !videoOpen_.load() || writerFailed_.load()) return true;
    // A frame the video cannot take leaves every file of the recording: its
    // rows are not written and the next frame takes its number, so that
    // frame i of the video and row i of the track and data files stay the
    // same frame.
    auto drop = [this] {
        ++ringDrops_;
        frameDropped_ = true;
        if (frameCounter_ > 0) {
            --framesRecorded_;
            --frameCounter_;
            currentIndex_ = static_cast<std::int32_t>(frameCounter_) - 1;
        }
    };

    const int slotIndex = nextSlot_;
    const int taken = colour != nullptr ? 2 : 1;  // a colour frame takes this slot and the next
    RecorderFrameRing::Slot& slot = ring_.SlotAt(slotIndex);
    RecorderFrameRing::Slot& next = ring_.SlotAt((slotIndex + 1) % RecorderFrameRing::kSlots);
    const auto anyPending = [&] { return slot.pending || (taken == 2 && next.pending); };
    lastFrameSlots_ = taken;
    {
        // No wait here, under the engine lock: the frame thread waited for
        // room before it took that lock (WaitForRoom).
        std::unique_lock<std::mutex> p(pipeMutex_);
        if (anyPending()) {
            // The writer is 80 slots behind: drop this frame rather than
            // overwrite one that waits to be written.
            drop();
            const bool first = !dropRun_;
            dropRun_ = true;
            p.unlock();
            l.unlock();
            if (first) Post(msg::kFramesDropped);
            return false;
        }
    }
    dropRun_ = false;
    slot.patchRows.clear();
    slot.patchBytes.clear();
    slot.kind = grey != nullptr ? RecorderFrameRing::Kind::kGrey : RecorderFrameRing::Kind::kPacked;
    if (colour) {
        // The frame's buffers go into the two slots, whose own go back. A
        // frame committed again is copied from the slots that took it.
        const std::size_t bytes = ring_.FrameBytes();
        if (colour->again) {
            if (lastColourSlot_ >= 0) {
                const RecorderFrameRing::Slot& upper = ring_.SlotAt(lastColourSlot_);
                const RecorderFrameRing::Slot& lower = ring_.SlotAt((lastColourSlot_ + 1) % RecorderFrameRing::kSlots);
                colour->upper.assign(upper.frame.begin(), upper.frame.end());
                colour->lower.assign(lower.frame.begin(), lower.frame.end());
            } else {
                colour->upper.assign(bytes, 0);
                colour->lower.assign(bytes, 0);
            }
        }
        colour->upper.resize(bytes);
        colour->lower.resize(bytes);
        slot.frame.swap(colour->upper);
        next.frame.swap(colour->lower);
        slot.kind = RecorderFrameRing::Kind::kColourUpper;
        next.kind = RecorderFrameRing::Kind::kColourLower;
        next.patchRows.clear();
        next.patchBytes.clear();
        TakePatches(slot, colour->patchRows, colour->patchBytes);
        lastColourSlot_ = slotIndex;
    } else if (grey) {
        // The grey image, and the packed rows that lie inside the frame and
        // come with their bytes.
        const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
        const std::size_t gn = std::min({grey->grey.size(), slot.frame.size(), pixels});
        if (gn) std::memcpy(slot.frame.data(), grey->grey.data(), gn);
        if (gn < pixels && pixels <= slot.frame.size()) std::memset(slot.frame.data() + gn, 0, pixels - gn);
        TakePatches(slot, grey->patchRows, grey->patchBytes);
    } else {
        const std::size_t fn = std::min(frame.size(), slot.frame.size());
        if (fn) std::memcpy(slot.frame.data(), frame.data(), fn);
        if (fn < slot.frame.size()) std::memset(slot.frame.data() + fn, 0, slot.frame.size() - fn);
    }
    if (!colour && lastColourSlot_ >= 0 &&
        (slotIndex == lastColourSlot_ || slotIndex == (lastColourSlot_ + 1) % RecorderFrameRing::kSlots))
        lastColourSlot_ = -1;  // its frame is overwritten
    const std::size_t rn = std::min(dataRecord.size(), slot.record.size());
    if (rn) std::memcpy(slot.record.data(), dataRecord.data(), rn);
    if (rn < slot.record.size()) std::memset(slot.record.data() + rn, 0, slot.record.size() - rn);
    slot.time = timeStamp_;
    slot.frameIndex = currentIndex_;
    {
        std::lock_guard<std::mutex> p(pipeMutex_);
        slot.pending = true;
        if (taken == 2) next.pending = true;
        pendingSlots_ += taken;
        if (pendingSlots_ > largestBacklog_.load()) largestBacklog_ = pendingSlots_;
        pipe_.push_back({kWriteFrame, slotIndex});
    }
    pipeCv_.notify_one();
    nextSlot_ = (slotIndex + taken) % RecorderFrameRing::kSlots;
    return true;
}

void ChannelRecorder::FinishReadOnly(const std::filesystem::path& p, bool& ok)
{
    if (p.empty()) return;
    if (!platform::markReadOnly(p)) ok = false;
}

bool ChannelRecorder::CloseFileSet(FileSet& files)
{
    bool ok = true;
    auto finish = [&ok](auto& f) {
        if (!f.IsOpen()) return;
        const auto p = f.Path();
        if (!f.Close()) ok = false;
        if (!p.empty() && !platform::markReadOnly(p)) ok = false;
    };
    finish(files.inputEvents);
    finish(files.data);
    finish(files.text);
    finish(files.coords);
    return ok;
}

void ChannelRecorder::StopWriting()
{
    Command close{kCloseFiles, 0};
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        if (!writing_ || requested_) return;
        if (conditionalStop_) {
            if (!stopArmed_) return;
            stopArmed_ = false;
        }
        recordThisFrame_ = false;
        writing_ = false;
        previousFrameRecorded_ = false;
        // The recorded time stops with the recording.
        if (!paused_) accumulatedTime_ += timeStamp_ - lastResume_;
        close.stopFinished = IsFullPath(processingMode_) && role_ == kRoleBehavior;
        close.lastClose = !videoOpen_.load();
        // The files of this recording are closed: a new start needs a new
        // preparation (RearmAfterRecording or StartRecording).
        rearmWanted_ = prepared_;
        prepared_ = false;
        // Flushing and closing the files is the writer thread's: the frame
        // thread goes on with the next frame at once. A new preparation waits
        // from here until the writer has closed the files and the video.
        std::lock_guard<std::mutex> p(pipeMutex_);
        closing_ = true;
        closingSets_.push_back(std::exchange(files_, std::make_unique<FileSet>()));
        pipe_.push_back(close);
        // Message 10 goes out before the writer closes the video and posts 0.
        if (!close.lastClose) pipe_.push_back({kCloseVideo, 0});
    }
    pipeCv_.notify_one();
}

void ChannelRecorder::CloseFilesOnWriter(const Command& c)
{
    std::unique_ptr<FileSet> files;
    {
        std::lock_guard<std::mutex> p(pipeMutex_);
        if (!closingSets_.empty()) {
            files = std::move(closingSets_.front());
            closingSets_.pop_front();
        }
    }
    // The video ends before the frame the encoder refused: so do the data
    // rows, which the frame thread wrote before it learned of the failure.
    // The text files number their rows from 1.
    bool ok = true;
    if (files && refusedFrame_ >= 0) {
        if (files->data.IsOpen() && !files->data.DropRecordsFrom(refusedFrame_)) ok = false;
        if (files->inputEvents.IsOpen() && !files->inputEvents.DropRecordsFrom(refusedFrame_)) ok = false;
        for (TrackFile* f : {&files->text, &files->coords})
            if (f->IsOpen() && !f->DropRowsFrom(std::int64_t{refusedFrame_} + 1)) ok = false;
    }
    refusedFrame_ = -1;
    // No lock is held while the files are flushed.
    if (files && !CloseFileSet(*files)) ok = false;
    files.reset();
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        closeFailed_ = !ok;
    }
    if (!ok) Post(msg::kCloseFailed);
    if (c.stopFinished) Post(msg::kStopFinished);
    if (!c.lastClose) return;
    {
        std::lock_guard<std::mutex> p(pipeMutex_);
        closing_ = false;
    }
    Post(msg::kClosed);
}

// ---- rows --------------------------------------------------------------------------

void ChannelRecorder::AddWordValue(std::uint16_t v)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (words_.size() < kRowValues) words_.push_back(v);
}
void ChannelRecorder::AddIntValue(std::int32_t v)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (ints_.size() < kRowValues) ints_.push_back(v);
}
void ChannelRecorder::AddFloatValue(float v)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (floats_.size() < kRowValues) floats_.push_back(v);
}
void ChannelRecorder::ClearFloatValues()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    floats_.clear();
}
void ChannelRecorder::AddInputEventState(std::uint8_t state)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (states_.size() < std::max<std::size_t>(inputEvents_.size(), 1)) states_.push_back(state);
}

void ChannelRecorder::WriteTextRow()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (!frameDropped_ && files_->text.IsOpen())
        files_->text.WriteTextRow(currentIndex_ + 1, timeStamp_, words_, false);
    words_.clear();
}
void ChannelRecorder::WriteTextRow10Bit()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (!frameDropped_ && files_->text.IsOpen()) files_->text.WriteTextRow(currentIndex_ + 1, timeStamp_, words_, true);
    words_.clear();
}
void ChannelRecorder::WriteCoordinatesRow()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    TrackFile& f = coordsType_ == 1 ? files_->text : files_->coords;
    if (!frameDropped_ && f.IsOpen()) f.WriteCoordinatesRow(currentIndex_ + 1, timeStamp_, floats_);
}
void ChannelRecorder::WriteBinaryRow()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (!frameDropped_ && files_->data.IsOpen()) files_->data.WriteRow(currentIndex_, timeStamp_, floats_);
    ints_.clear();
}
void ChannelRecorder::WriteInputEventRow()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (!frameDropped_ && files_->inputEvents.IsOpen())
        files_->inputEvents.WriteRow(currentIndex_, timeStamp_, states_);
    states_.clear();
}

// ---- flags ---------------------------------------------------------------------------

void ChannelRecorder::SetInputLevels(bool first, bool second)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    inputLevel_ = {first, second};
    // Paused by input: the first input's level is the pause state.
    if (pauseByInput_ && requested_.load() && first != paused_) {
        if (first)
            Pause();
        else
            Resume();
    }
}
void ChannelRecorder::SetConditionalStop(bool on)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    conditionalStop_ = on;
}
void ChannelRecorder::SetStopArmed(bool on)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    stopArmed_ = on;
}
void ChannelRecorder::SetTriggerWait(bool on)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    triggerWait_ = on;
}
void ChannelRecorder::SetTriggerFired(bool on)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    triggerFired_ = on;
}
void ChannelRecorder::SetPauseByInput(bool on)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    pauseByInput_ = on;
}
void ChannelRecorder::SetRemoteRequests(bool start, bool stop, bool pause)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    remoteStart_ = start;
    remoteStop_ = stop;
    remotePause_ = pause;
}

// ---- state -----------------------------------------------------------------------------

int ChannelRecorder::GetBacklog() const
{
    std::lock_guard<std::mutex> p(pipeMutex_);
    return pendingSlots_;
}

double ChannelRecorder::GetRecordedSeconds() const
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    if (paused_ || !writing_) return accumulatedTime_;
    return timeStamp_ - lastResume_ + accumulatedTime_;
}

double ChannelRecorder::EstimateRemainingSeconds()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    const std::uint64_t movie = sink_->MovieDataSize();
    if (movie == 0) return 0.0;
    const std::int64_t now = platform::perfCounter();
    if (!perfStarted_) {
        perfStarted_ = true;
        perfLast_ = now;
        return 0.0;
    }
    if (!paused_)
        writingSeconds_ += static_cast<double>(now - perfLast_) / static_cast<double>(platform::perfFrequency());
    perfLast_ = now;
    return static_cast<double>(recordableNow_.load()) * writingSeconds_ / static_cast<double>(movie);
}

namespace {
// The measured rate once a measurement was made (or when it is plausible);
// the nominal rate before.
double rateOrNominal(double rate, std::int64_t counted, int nominal)
{
    if (rate >= 1.0 || rate < 0.0) return rate;
    if (counted >= nominal) return rate;
    return nominal;
}
}  // namespace

double ChannelRecorder::GetMeasuredFrameRate() const
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    return rateOrNominal(cameraRate_.rate, cameraRate_.counted, nominalFps_);
}

double ChannelRecorder::GetMeasuredFileFrameRate() const
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    return rateOrNominal(fileRate_.rate, fileRate_.counted, nominalFps_);
}

bool ChannelRecorder::WaitUntilWriterIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> p(pipeMutex_);
    return slotCv_.wait_for(p, std::chrono::milliseconds(timeoutMs),
                            [this] { return pipe_.empty() && !writerBusy_ && !closing_.load(); });
}

// ---- writer thread -----------------------------------------------------------------------

void ChannelRecorder::WriterLoop()
{
    for (;;) {
        Command c;
        {
            std::unique_lock<std::mutex> p(pipeMutex_);
            pipeCv_.wait(p, [this] { return !pipe_.empty(); });
            c = pipe_.front();
            pipe_.pop_front();
            writerBusy_ = true;
        }
        if (c.kind == kQuit) {
            std::lock_guard<std::mutex> p(pipeMutex_);
            writerBusy_ = false;
            break;
        }
        if (c.kind == kWriteFrame) {
            WriteSlot(c.slot);
            {
                std::lock_guard<std::mutex> p(pipeMutex_);
                RecorderFrameRing::Slot& slot = ring_.SlotAt(c.slot);
                slot.pending = false;
                --pendingSlots_;
                if (slot.kind == RecorderFrameRing::Kind::kColourUpper) {
                    ring_.SlotAt((c.slot + 1) % RecorderFrameRing::kSlots).pending = false;
                    --pendingSlots_;
                }
                writerBusy_ = false;
            }
            slotCv_.notify_all();
        } else if (c.kind == kCloseFiles) {
            CloseFilesOnWriter(c);
            {
                std::lock_guard<std::mutex> p(pipeMutex_);
                writerBusy_ = false;
            }
            slotCv_.notify_all();
        } else if (c.kind == kCloseVideo) {
            CloseVideoOnWriter();
            {
                std::lock_guard<std::mutex> p(pipeMutex_);
                writerBusy_ = false;
            }
            slotCv_.notify_all();
        } else {
            std::lock_guard<std::mutex> p(pipeMutex_);
            writerBusy_ = false;
        }
    }
}

void ChannelRecorder::WriteSlot(int slotIndex)
{
    if (!videoOpen_.load() || writerFailed_.load()) return;
    RecorderFrameRing::Slot& slot = ring_.SlotAt(slotIndex);
    MakePlanarFrame(slot, ring_.SlotAt((slotIndex + 1) % RecorderFrameRing::kSlots));
    const AviWriteStatus s = sink_->WriteFrame(planar_, slot.record);
    if (s != AviWriteStatus::kOk) {
        writerFailed_ = true;
        refusedFrame_ = slot.frameIndex;
        WithdrawFromWriter(msg::kWriteFailed);
        return;
    }
    ++videoFrames_;
    if (--framesToCheck_ < 0) {
        framesToCheck_ = writerSpace_.checkEveryFrames - 1;
        UpdateRecordableSpace();
    }
}

void ChannelRecorder::MakePlanarFrame(const RecorderFrameRing::Slot& slot, const RecorderFrameRing::Slot& next)
{
    const int w = width_, h = height_;
    planar_.resize(video::Mpeg4Encoder::Yuv420Bytes(w, h));
    const auto width = static_cast<std::size_t>(w);
    const bool colour = slot.kind == RecorderFrameRing::Kind::kColourUpper;
    const bool grey = slot.kind == RecorderFrameRing::Kind::kGrey;
    const int upperRows = RecorderFrameRing::ColourUpperRows(h);
    if (w < 2 || h < 2) return;
    if (colour ? slot.frame.size() < width * 3 * static_cast<std::size_t>(upperRows) ||
                     next.frame.size() < width * 3 * static_cast<std::size_t>(h - upperRows)
               : slot.frame.size() < width * static_cast<std::size_t>(h) * 2)
        return;
    std::uint8_t* yPlane = planar_.data();
    std::uint8_t* uPlane = yPlane + width * static_cast<std::size_t>(h);
    std::uint8_t* vPlane = uPlane + (width / 2) * static_cast<std::size_t>(h / 2);
    const std::uint8_t* in = slot.frame.data();
    // A colour frame's row y, from the slot that holds it.
    const auto colourRow = [&](int y) {
        return y < upperRows ? in + width * 3 * static_cast<std::size_t>(y)
                             : next.frame.data() + width * 3 * static_cast<std::size_t>(y - upperRows);
    };
    std::size_t patch = 0, patchOffset = 0;
    for (int row = 0; row + 1 < h; row += 2) {
        std::uint8_t* y0 = yPlane + width * static_cast<std::size_t>(row);
        std::uint8_t* u = uPlane + (width / 2) * static_cast<std::size_t>(row / 2);
        std::uint8_t* v = vPlane + (width / 2) * static_cast<std::size_t>(row / 2);
        if (!grey && !colour) {
            const std::uint8_t* upper = in + width * 2 * static_cast<std::size_t>(row);
            UyvyRowPairToYuv420(upper, upper + width * 2, w, y0, y0 + width, u, v);
            continue;
        }
        const std::uint8_t* greyRow = in + width * static_cast<std::size_t>(row);
        const bool patched = patch < slot.patchRows.size() && slot.patchRows[patch].row <= row + 1;
        if (grey && !patched) {
            // Grey pixels have chroma 128 exactly.
            GreyRowToLuma(greyRow, y0, w);
            GreyRowToLuma(greyRow + width, y0 + width, w);
            std::memset(u, 128, width / 2);
            std::memset(v, 128, width / 2);
            continue;
        }
        // Packed rows of the pair, with the drawn pairs over them.
        packedRows_.resize(width * 4);
        std::uint8_t* upper = packedRows_.data();
        if (colour) {
            PackBgrRowToUyvy(colourRow(row), upper, w);
            PackBgrRowToUyvy(colourRow(row + 1), upper + width * 2, w);
        } else {
            PackGreyRowToUyvy(greyRow, upper, w);
            PackGreyRowToUyvy(greyRow + width, upper + width * 2, w);
        }
        for (; patch < slot.patchRows.size() && slot.patchRows[patch].row <= row + 1; ++patch) {
            const RecorderPatchRow& p = slot.patchRows[patch];
            const std::size_t bytes = static_cast<std::size_t>(p.x1 - p.x0) * 2;
            if (p.row >= row)
                std::memcpy(upper + (p.row - row) * width * 2 + static_cast<std::size_t>(p.x0) * 2,
                            slot.patchBytes.data() + patchOffset, bytes);
            patchOffset += bytes;
        }
        UyvyRowPairToYuv420(upper, upper + width * 2, w, y0, y0 + width, u, v);
    }
}

void ChannelRecorder::CloseVideoOnWriter()
{
    bool ok = true;
    std::filesystem::path path;
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        path = openedVideo_.empty() ? VideoPath() : openedVideo_;
    }
    // The index and headers are written holding no lock: the frame thread
    // keeps calling the recorder meanwhile. Nothing else touches the sink
    // until closing_ is cleared below.
    if (sink_->Close() != AviWriteStatus::kOk) ok = false;
    if (!path.empty() && std::filesystem::exists(path)) FinishReadOnly(path, ok);
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        videoOpen_ = false;
        frameCounter_ = 0;
        framesRecorded_ = 0;
        nextSlot_ = 0;
        lastColourSlot_ = -1;
        {
            std::lock_guard<std::mutex> p(pipeMutex_);
            closing_ = false;
        }
    }
    if (!ok) Post(msg::kCloseFailed);
    Post(msg::kClosed);
}

}  // namespace brennot

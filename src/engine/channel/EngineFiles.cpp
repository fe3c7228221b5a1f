// Video files of the channel engine: open, close, read and playback state.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/frames/FileFrameReader.h"

namespace brennot {

bool ChannelEngine::OpenVideoFile()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // The source plays the file its path names, or none.
    CloseVideoFile();
    const FileFrameReaderFactory& factory = context_.FileReaderFactory();
    if (videoFilePath_.empty() || !factory) return false;
    std::string error;
    std::unique_ptr<FileFrameReader> reader = factory(videoFilePath_, channelIndex_, &error);
    if (!reader) return false;
    return OpenVideoFile(std::move(reader));
}

bool ChannelEngine::OpenVideoFile(std::unique_ptr<FileFrameReader> reader)
{
    std::lock_guard<ChannelEngine> guard(*this);
    CloseVideoFile();
    if (!reader || reader->Width() < 2 || reader->Height() < 2 || reader->FrameCount() < 0) return false;
    reader_ = std::move(reader);
    context_.playback.openFiles.fetch_add(1);
    readerThreads_ = -2;  // set at the first frame
    fileFrameCount_ = reader_->FrameCount();
    // The file's integer rate; a broken header may state 0, playback needs at least 1.
    const int rate = FileRateOf(*reader_);
    fileFrameRate_ = rate;
    fileFramePeriod_ = 1.0 / fileFrameRate_;
    filePosition_ = 0;
    lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
    fileRunning_ = false;
    endOfPlayback_ = false;
    RestartNoiseWindow();
    context_.playback.targetFrame = 0;
    recordedFrameIndex_ = 0;
    recordingStartCounter_ = 0;
    recordingStartTime_ = 0.0;
    fileOpen_ = true;
    SetupFrameBuffers(true);
    photometry_.OpenRecordedOfFile();
    // The file's rate is the tracking rate (in modes 6 and 7 only when the
    // application asks for it, and then the capture rate too), and the
    // recorder's rate.
    if (processingMode_ == ProcessingMode::kCamera || processingMode_ == ProcessingMode::kStandard) {
        if (context_.fileRateSetsEngineRate.load()) SetFrameRate(rate);
    } else {
        SetTrackingFrameRate(rate);
    }
    if (ChannelRecorder* recorder = recording_.Recorder()) {
        recorder->SetNominalFrameRate(rate);
        recorder->SetEncoderFrameRate(static_cast<double>(rate));
    }
    ApplyPlaybackSpeed();
    redrawRequest_ = true;
    // TODO(display): tell the display window that the channel opened a file.
    return true;
}

int ChannelEngine::FileRateOf(const FileFrameReader& reader)
{
    const double stated = reader.FrameRate();
    if (!(stated >= 1.0)) return 1;
    return stated > 1000.0 ? 1000 : static_cast<int>(stated);
}

void ChannelEngine::CloseVideoFile()
{
    std::lock_guard<ChannelEngine> guard(*this);
    const bool wasOpen = fileOpen_ || reader_;
    fileOpen_ = false;
    corruptionReported_ = false;
    if (reader_) context_.playback.openFiles.fetch_sub(1);
    reader_.reset();
    // The file's recording data goes with it: its settings, per-frame values,
    // photometry data file and session.
    fileDynHeader_.reset();
    fileDynRecord_.clear();
    fileSettingsBytes_.clear();
    fileSettingsSet_.reset();
    photometry_.DropRecorded();
    if (wasOpen) {
        settingsMemoryFile_.reset();
        fileTrialIndex_ = -1;
    }
    fileFrameCount_ = 0;
    filePosition_ = 0;
    lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
    fileRunning_ = false;
}

bool ChannelEngine::HasRecordedFileData() const { return reader_ && reader_->HasRecordedData(); }

void ChannelEngine::SetFileDecoderThreads(int threads)
{
    std::lock_guard<ChannelEngine> guard(*this);
    fileDecoderThreads_ = threads < -1 ? -1 : threads;
}

bool ChannelEngine::ReadFileFrame(int frameIndex)
{
    if (!reader_ || decodeWorking_ == nullptr) return false;
    // A single file playing decodes ahead on its reader's own thread while
    // this one converts and tracks when kSingleFileReadAhead: our recordings
    // on kSingleRecordingDecoderThreads decoder threads, other files on
    // kSingleFileDecoderThreads (0: FFmpeg's choice); of several files, each
    // decodes on its source's playback thread. Measured side by side,
    // decoding ahead took the decoding off this thread; FFmpeg's frame
    // threads on top of it made H.264 faster still but our MPEG-4 recordings
    // slower (their pictures decode quickly, and every thread holds each
    // picture back by a frame). A fixed setting other than 1 reads ahead.
    constexpr int kSingleRecordingDecoderThreads = 1;
    constexpr int kSingleFileDecoderThreads = 0;
    constexpr bool kSingleFileReadAhead = true;
    const bool single = context_.playback.openFiles.load() <= 1;
    const int singleThreads = reader_->HasRecordedData() ? kSingleRecordingDecoderThreads : kSingleFileDecoderThreads;
    const int threads = fileDecoderThreads_ >= 0 ? fileDecoderThreads_ : (single ? singleThreads : 1);
    const bool ahead = fileDecoderThreads_ >= 0 ? fileDecoderThreads_ != 1 : single && kSingleFileReadAhead;
    if (threads != readerThreads_ || ahead != readerAhead_) {
        reader_->SetDecoderThreads(threads);
        reader_->SetReadAhead(ahead);
        readerThreads_ = threads;
        readerAhead_ = ahead;
    }
    // A reader that decodes straight into the working layout saves the
    // colour frame and its conversion; the pixels are the same.
    const bool direct = reader_->CanReadBgrx() && !workingFrame_.empty();
    const bool read = direct
                          ? reader_->ReadFrameBgrx(frameIndex, workingFrame_.data(),
                                                   static_cast<std::size_t>(frame_.workingStep))
                          : reader_->ReadFrame(frameIndex, decodeWorking_, static_cast<std::size_t>(frame_.colourStep));
    if (!read) {
        // Our own recordings decode; one that does not is damaged. Say so
        // once per file rather than once per frame.
        if (reader_->HasRecordedData() && !corruptionReported_) {
            corruptionReported_ = true;
            PostToMain(engine_message::kFileCorrupted, static_cast<std::uint64_t>(channelIndex_), 0);
        }
        return false;
    }
    decodedFileFrame_ = frameIndex;
    if (direct) {
        ApplyFileTones();
    } else {
        ConvertFileFrame();
    }
    return true;
}

void ChannelEngine::SetFileBrightness(float value)
{
    std::lock_guard<ChannelEngine> guard(*this);
    fileBrightness_ = value;
    if (fileOpen_ && HasRecordedFileData()) lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
}

void ChannelEngine::SetFileContrast(float value)
{
    std::lock_guard<ChannelEngine> guard(*this);
    fileContrast_ = value;
    if (fileOpen_ && HasRecordedFileData()) lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
}

void ChannelEngine::SetPlaybackSpeed(int speed)
{
    std::lock_guard<ChannelEngine> guard(*this);
    context_.playbackSpeed = std::clamp(speed, 0, kPlaybackSpeedCount - 1);
    redrawRequest_ = true;
    redrawRequest2_ = true;
}

int ChannelEngine::GetPlaybackSpeed() const { return context_.playbackSpeed.load(); }

void ChannelEngine::ApplyPlaybackSpeed()
{
    std::lock_guard<ChannelEngine> guard(*this);
    const int speed = std::clamp(context_.playbackSpeed.load(), 0, kPlaybackSpeedCount - 1);
    // x1, x2, x4, x8 and x16 of the file's rate, or as fast as 200 frames a second.
    playbackRate_ = speed == kPlaybackSpeedCount - 1 ? 200.0 : fileFrameRate_ * static_cast<double>(1 << speed);
    context_.playbackIntervalMs = std::max(1, static_cast<int>(1000.0 / playbackRate_));
    redrawRequest_ = true;
    redrawRequest2_ = true;
}

void ChannelEngine::ResetFilePlaybackSettings()
{
    std::lock_guard<ChannelEngine> guard(*this);
    context_.playbackSpeed = 0;
    lastFileFrame_ = -1;
    fileRunning_ = false;
    SetFileBrightness(1.0f);
    SetFileContrast(1.0f);
    playState_ = kPlayStopped;
    endOfPlayback_ = false;
    if (fileOpen_ && reader_) {
        fileFrameRate_ = FileRateOf(*reader_);
        fileFramePeriod_ = 1.0 / fileFrameRate_;
    }
    ApplyPlaybackSpeed();
}

void ChannelEngine::ResetFilePlayback()
{
    std::lock_guard<ChannelEngine> guard(*this);
    ResetFilePlaybackSettings();
    filePosition_ = 0;
    context_.playback.targetFrame = 0;
    context_.outputs.ResetPlaybackCounters();
}

void ChannelEngine::SetEndOfPlaybackMarks()
{
    endOfPlayback_ = true;
    redrawRequest_ = true;
    // TODO(overlay): set the overlay's end-of-playback flag.
}

}  // namespace brennot

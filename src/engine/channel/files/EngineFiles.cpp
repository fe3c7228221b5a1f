// Video files of the channel engine: open, close, read and playback state.

#include "engine/channel/files/EngineFiles.h"

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/SettingsMemoryFile.h"
#include "engine/channel/display/ToneTables.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/video/StructSet.h"

namespace brennot {

namespace {

// The decode buffer holds one colour frame plus three 16-byte blocks; its
// working pointer starts 8 bytes in.
constexpr std::size_t kDecodeSlack = 48;
constexpr std::size_t kDecodeOffset = 8;

void ApplyWorkingTone(ChannelEngine& engine, const ToneTables::Row& row)
{
    const auto workingAccess = engine.WorkingBuffer();
    AlignedBuffer& working = *workingAccess;
    if (working.empty()) return;
    ApplyToneRow(row, working.data(), engine.GetFrameWidth(), engine.GetFrameHeight(),
                 static_cast<std::size_t>(engine.GetFrameGeometry()->workingStep), 4);
}

}  // namespace

EngineFiles::EngineFiles(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock), playState_(kPlayStopped)
{
}

EngineFiles::~EngineFiles() = default;

void EngineFiles::SetVideoFileName(const std::string& path)
{
    auto guard = Guard();
    videoFilePath_ = path;
}

std::string EngineFiles::GetVideoFileName() const
{
    auto guard = Guard();
    return videoFilePath_;
}

bool EngineFiles::OpenVideoFile()
{
    auto guard = Guard();
    // The source plays the file its path names, or none.
    CloseVideoFile();
    const FileFrameReaderFactory& factory = context_.FileReaderFactory();
    if (videoFilePath_.empty() || !factory) return false;
    std::string error;
    std::unique_ptr<FileFrameReader> reader = factory(videoFilePath_, engine_.GetChannelIndex(), &error);
    if (!reader) return false;
    return OpenVideoFile(std::move(reader));
}

bool EngineFiles::OpenVideoFile(std::unique_ptr<FileFrameReader> reader)
{
    auto guard = Guard();
    CloseVideoFile();
    if (!reader || reader->Width() < 2 || reader->Height() < 2 || reader->FrameCount() < 0) return false;
    EngineContext& context = context_;
    reader_ = std::move(reader);
    context.playback.openFiles.fetch_add(1);
    readerThreads_ = -2;  // set at the first frame
    fileFrameCount_ = reader_->FrameCount();
    // The file's integer rate; a broken header may state 0, playback needs at least 1.
    const int rate = FileRateOf(*reader_);
    fileFrameRate_ = rate;
    fileFramePeriod_ = 1.0 / fileFrameRate_;
    filePosition_ = 0;
    lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
    greyFrame_ = {};
    colourHeld_ = false;
    fileRunning_ = false;
    endOfPlayback_ = false;
    engine_.RestartNoiseWindow();
    context.playback.targetFrame = 0;
    engine_.ResetRecordedFrameIndex();
    engine_.StartRecordingClockAt(0, 0.0);
    fileOpen_ = true;
    engine_.SetupFrameBuffers(true);
    engine_.Photometry().OpenRecordedOfFile();
    // The file's rate is the tracking rate (in modes 6 and 7 only when the
    // application asks for it, and then the capture rate too), and the
    // recorder's rate.
    const ProcessingMode mode = engine_.Source().Values().processingMode;
    if (mode == ProcessingMode::kCamera || mode == ProcessingMode::kStandard) {
        if (context.fileRateSetsEngineRate.load()) engine_.Source().SetFrameRate(rate);
    } else {
        engine_.Source().SetTrackingFrameRate(rate);
    }
    if (ChannelRecorder* recorder = engine_.Recording().Recorder()) {
        recorder->SetNominalFrameRate(rate);
        recorder->SetEncoderFrameRate(static_cast<double>(rate));
    }
    ApplyPlaybackSpeed();
    // TODO(display): tell the display window that the channel opened a file.
    return true;
}

int EngineFiles::FileRateOf(const FileFrameReader& reader)
{
    const double stated = reader.FrameRate();
    if (!(stated >= 1.0)) return 1;
    return stated > 1000.0 ? 1000 : static_cast<int>(stated);
}

void EngineFiles::CloseVideoFile()
{
    auto guard = Guard();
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
    engine_.Photometry().DropRecorded();
    if (wasOpen) {
        engine_.Recording().DropSettingsMemoryFile();
        fileTrialIndex_ = -1;
    }
    fileFrameCount_ = 0;
    filePosition_ = 0;
    lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
    greyFrame_ = {};
    colourHeld_ = false;
    fileRunning_ = false;
}

bool EngineFiles::HasRecordedFileData() const
{
    auto guard = Guard();
    return RecordedData();
}

bool EngineFiles::RecordedData() const
{
    auto guard = Guard();
    return reader_ && reader_->HasRecordedData();
}

double EngineFiles::GetFileFrameRate() const
{
    auto guard = Guard();
    return fileFrameRate_;
}

void EngineFiles::SetLastFileFrame(int frame)
{
    auto guard = Guard();
    lastFileFrame_ = frame;
}

void EngineFiles::RequestFrameReprocess()
{
    auto guard = Guard();
    if (IsFileOpen() && RecordedData()) SetLastFrame(-1);
}

void EngineFiles::SetFileRunning(bool running)
{
    auto guard = Guard();
    fileRunning_ = running;
}

bool EngineFiles::IsFileRunning() const
{
    auto guard = Guard();
    return fileRunning_;
}

void EngineFiles::SetFileDecoderThreads(int threads)
{
    auto guard = Guard();
    fileDecoderThreads_ = threads < -1 ? -1 : threads;
}

bool EngineFiles::ReadFileFrame(int frameIndex, bool greyWillDo)
{
    auto guard = Guard();
    if (!reader_ || decodeWorking_ == nullptr) return false;
    // A single file playing decodes ahead on its reader's own threads while
    // this one converts and tracks when kSingleFileReadAhead: our recordings
    // on kSingleRecordingDecoderThreads decoder threads each, on as many
    // threads reading ahead as leave a core to this one (their runs from
    // key frame to key frame side by side), other files on
    // kSingleFileDecoderThreads (0: FFmpeg's choice); of several files, each
    // decodes on its source's playback thread. Measured side by side,
    // decoding ahead took the decoding off this thread; FFmpeg's frame
    // threads on top of it made H.264 faster still but our MPEG-4 recordings
    // slower (their pictures decode quickly, and every thread holds each
    // picture back by a frame). A fixed setting other than 1 reads ahead on
    // one thread.
    constexpr int kSingleRecordingDecoderThreads = 1;
    constexpr int kSingleFileDecoderThreads = 0;
    constexpr bool kSingleFileReadAhead = true;
    const bool single = context_.playback.openFiles.load() <= 1;
    const int singleThreads = reader_->HasRecordedData() ? kSingleRecordingDecoderThreads : kSingleFileDecoderThreads;
    const int threads = fileDecoderThreads_ >= 0 ? fileDecoderThreads_ : (single ? singleThreads : 1);
    const bool ahead = fileDecoderThreads_ >= 0 ? fileDecoderThreads_ != 1 : single && kSingleFileReadAhead;
    const int aheadThreads = fileDecoderThreads_ >= 0 ? 1 : std::max(context_.imageKernelThreadCount.load() - 1, 1);
    if (threads != readerThreads_ || ahead != readerAhead_ || aheadThreads != readerAheadThreads_) {
        reader_->SetDecoderThreads(threads);
        reader_->SetReadAheadThreads(aheadThreads);
        reader_->SetReadAhead(ahead);
        readerThreads_ = threads;
        readerAhead_ = ahead;
        readerAheadThreads_ = aheadThreads;
    }
    // A reader that decodes straight into the working layout saves the
    // colour frame and its conversion; the pixels are the same.
    const auto workingAccess = engine_.WorkingBuffer();
    AlignedBuffer& working = *workingAccess;
    const auto geometryAccess = engine_.GetFrameGeometry();
    const HZN_Frame& geometry = *geometryAccess;
    const bool direct = reader_->CanReadBgrx() && !working.empty();
    greyFrame_ = {};
    colourHeld_ = false;
    const auto workingStep = static_cast<std::size_t>(geometry.workingStep);
    // A grey frame that the frame's steps can take as it is saves the
    // working frame's conversion; the working frame then keeps the frame
    // converted last until EnsureColourFrame. So does a colour frame the
    // reader holds unconverted: the steps convert the rows they read
    // (EnsureColourArea), the rest keeps older bytes until
    // EnsureColourFrame. A grey frame recorded from a
    // playing file (no tones over it) goes to the recorder as it is, as a
    // grey camera's image does, and into the working frame as well.
    const bool greyRecorded = !greyWillDo && direct && engine_.Recording().InProgress() && playState_ != kPlayStopped;
    const bool read =
        direct ? (greyWillDo ? reader_->ReadFrameHeld(frameIndex, working.data(), workingStep, greyFrame_, colourHeld_)
                  : greyRecorded ? reader_->ReadFrameBgrxOrGrey(frameIndex, working.data(), workingStep, greyFrame_)
                                 : reader_->ReadFrameBgrx(frameIndex, working.data(), workingStep))
               : reader_->ReadFrame(frameIndex, decodeWorking_, static_cast<std::size_t>(geometry.colourStep));
    if (!read) {
        // Our own recordings decode; one that does not is damaged. Say so
        // once per file rather than once per frame.
        if (reader_->HasRecordedData() && !corruptionReported_) {
            corruptionReported_ = true;
            context_.Post(engine_message::kFileCorrupted, static_cast<std::uint64_t>(engine_.GetChannelIndex()), 0);
        }
        return false;
    }
    decodedFileFrame_ = frameIndex;
    if (greyFrame_ && greyRecorded) {
        const GreyFrame grey = greyFrame_;
        greyFrame_ = {};
        if (!reader_->ConvertHeldFrame(working.data(), workingStep) &&
            !reader_->ReadFrameBgrx(frameIndex, working.data(), workingStep))
            return false;
        if (!engine_.Recording().TakeGreyFileRecorderFrame(grey)) engine_.Recording().ConvertToRecorderFrame();
        return true;
    }
    if (greyFrame_ || colourHeld_) return true;
    if (direct) {
        ApplyFileTones();
    } else {
        ConvertDecodedFrame();
    }
    return true;
}

void EngineFiles::ConvertDecodedFrame()
{
    const auto workingAccess = engine_.WorkingBuffer();
    AlignedBuffer& working = *workingAccess;
    if (decodeWorking_ == nullptr || working.empty()) return;
    const auto frameAccess = engine_.GetFrameGeometry();
    const HZN_Frame& frame = *frameAccess;
    const int width = engine_.GetFrameWidth(), height = engine_.GetFrameHeight();
    std::uint8_t* out = working.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = decodeWorking_ +
                                  static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.colourStep);
        std::uint8_t* dst = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.workingStep);
        for (int x = 0; x < width; ++x) {
            dst[4 * x + 0] = src[3 * x + 0];
            dst[4 * x + 1] = src[3 * x + 1];
            dst[4 * x + 2] = src[3 * x + 2];
            dst[4 * x + 3] = 0;
        }
    }
    ApplyFileTones();
}

void EngineFiles::ApplyFileTones()
{
    // The working frame already holds the decoded pixels (B, G, R, 0):
    // brightness, then contrast, in one pass through the composed row. They
    // help to look at a stopped file; frames that play or record are tracked
    // and recorded as the file holds them.
    if (GetFilePlayState() != kPlayStopped) {
        engine_.Recording().ConvertToRecorderFrame();
        return;
    }
    const int bRow = ToneTables::RowForSetting(Brightness());
    const int cRow = ToneTables::RowForSetting(Contrast());
    if (bRow != ToneTables::kIdentityRow && cRow != ToneTables::kIdentityRow) {
        const auto tables = engine_.GetToneTables();
        ApplyWorkingTone(engine_, ToneTables::Compose(tables->Brightness(bRow), tables->Contrast(cRow)));
    } else {
        // One of them at most differs from 1.0; the other passes nothing.
        ApplyFileBrightness();
        ApplyFileContrast();
    }
    engine_.Recording().ConvertToRecorderFrame();
}

void EngineFiles::SizeDecodeBuffer(std::size_t bytes)
{
    auto guard = Guard();
    decodeBuffer_.Allocate(bytes + kDecodeSlack);
    decodeWorking_ = decodeBuffer_.data() + kDecodeOffset;
    ForgetDecodedFrame();
}

void EngineFiles::ReleaseDecodeBuffer()
{
    auto guard = Guard();
    decodeBuffer_.Free();
    decodeWorking_ = nullptr;
}

GreyFrame EngineFiles::CurrentGreyFrame() const
{
    auto guard = Guard();
    return greyFrame_;
}

bool EngineFiles::HoldsColourFrame() const
{
    auto guard = Guard();
    return colourHeld_;
}

void EngineFiles::EnsureColourArea(int x, int y, int width, int height)
{
    auto guard = Guard();
    if (!colourHeld_) return;
    const auto workingAccess = engine_.WorkingBuffer();
    AlignedBuffer& working = *workingAccess;
    if (!reader_ || working.empty() ||
        !reader_->ConvertHeldArea(working.data(), static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep), x,
                                  y, width, height))
        EnsureColourFrame();
}

bool EngineFiles::GatherColourRow(int row, std::size_t count, std::uint8_t* out, FileFrameReader::GatheredToBgr& toBgr,
                                  int fetchRow)
{
    BRENNOT_ASSERT_HELD(lock_);
    return colourHeld_ && reader_ && reader_->GatherHeldRow(row, count, out, toBgr, fetchRow);
}

void EngineFiles::EnsureColourFrame()
{
    auto guard = Guard();
    if (!greyFrame_ && !colourHeld_) return;
    greyFrame_ = {};
    colourHeld_ = false;
    const auto workingAccess = engine_.WorkingBuffer();
    AlignedBuffer& working = *workingAccess;
    if (reader_ && !working.empty() &&
        reader_->ConvertHeldFrame(working.data(), static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep))) {
        ApplyFileTones();
    } else if (decodedFileFrame_ >= 0) {
        // The reader has let go of the picture: decode it again.
        ReadFileFrame(decodedFileFrame_, false);
    }
}

float EngineFiles::GetFileBrightness() const
{
    auto guard = Guard();
    return fileBrightness_;
}

float EngineFiles::GetFileContrast() const
{
    auto guard = Guard();
    return fileContrast_;
}

void EngineFiles::SetFileBrightness(float value)
{
    auto guard = Guard();
    fileBrightness_ = value;
    if (fileOpen_ && RecordedData()) lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
    greyFrame_ = {};
    colourHeld_ = false;
}

void EngineFiles::SetFileContrast(float value)
{
    auto guard = Guard();
    fileContrast_ = value;
    if (fileOpen_ && RecordedData()) lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
    greyFrame_ = {};
    colourHeld_ = false;
}

void EngineFiles::ApplyFileBrightness()
{
    auto guard = Guard();
    const int row = ToneTables::RowForSetting(fileBrightness_);
    if (row != ToneTables::kIdentityRow) ApplyWorkingTone(engine_, engine_.GetToneTables()->Brightness(row));
}

void EngineFiles::ApplyFileContrast()
{
    auto guard = Guard();
    const int row = ToneTables::RowForSetting(fileContrast_);
    if (row != ToneTables::kIdentityRow) ApplyWorkingTone(engine_, engine_.GetToneTables()->Contrast(row));
}

bool EngineFiles::IsRetrackMode() const
{
    auto guard = Guard();
    return retrackMode_;
}

void EngineFiles::SetRetrackMode(bool on)
{
    auto guard = Guard();
    retrackMode_ = on;
}

void EngineFiles::SetRefreshRequest()
{
    auto guard = Guard();
    refreshRequest_ = true;
}

void EngineFiles::SetPlaybackSpeed(int speed)
{
    auto guard = Guard();
    context_.playbackSpeed = std::clamp(speed, 0, kPlaybackSpeedCount - 1);
}

int EngineFiles::GetPlaybackSpeed() const { return context_.playbackSpeed.load(); }

void EngineFiles::ApplyPlaybackSpeed()
{
    auto guard = Guard();
    EngineContext& context = context_;
    const int speed = std::clamp(context.playbackSpeed.load(), 0, kPlaybackSpeedCount - 1);
    // x1, x2, x4, x8 and x16 of the file's rate, or as fast as 200 frames a second.
    playbackRate_ = speed == kPlaybackSpeedCount - 1 ? 200.0 : fileFrameRate_ * static_cast<double>(1 << speed);
    context.playbackIntervalMs = std::max(1, static_cast<int>(1000.0 / playbackRate_));
}

double EngineFiles::GetPlaybackRate() const
{
    auto guard = Guard();
    return playbackRate_;
}

void EngineFiles::ResetFilePlaybackSettings()
{
    auto guard = Guard();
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

void EngineFiles::ResetFilePlayback()
{
    auto guard = Guard();
    ResetFilePlaybackSettings();
    filePosition_ = 0;
    context_.playback.targetFrame = 0;
    context_.outputs.ResetPlaybackCounters();
}

int EngineFiles::GetFileTrialIndex() const
{
    auto guard = Guard();
    return fileTrialIndex_;
}

void EngineFiles::SetFileTrialIndex(int trial)
{
    auto guard = Guard();
    fileTrialIndex_ = trial;
}

void EngineFiles::SetEndOfPlaybackMarks()
{
    auto guard = Guard();
    endOfPlayback_ = true;
    // TODO(overlay): set the overlay's end-of-playback flag.
}

bool EngineFiles::IsEndOfPlayback() const
{
    auto guard = Guard();
    return endOfPlayback_;
}

bool EngineFiles::IsEndOfFileRecording() const
{
    auto guard = Guard();
    return endOfFileRecording_;
}

// ---- Steps ---------------------------------------------------------------------

std::string EngineFiles::Path() const
{
    auto guard = Guard();
    return videoFilePath_;
}

int EngineFiles::LastFrame() const
{
    auto guard = Guard();
    return lastFileFrame_;
}

void EngineFiles::SetLastFrame(int frame)
{
    auto guard = Guard();
    lastFileFrame_ = frame;
}

int EngineFiles::DecodedFrame() const
{
    auto guard = Guard();
    return decodedFileFrame_;
}

void EngineFiles::ForgetDecodedFrame()
{
    auto guard = Guard();
    decodedFileFrame_ = -1;
    greyFrame_ = {};
    colourHeld_ = false;
}

bool EngineFiles::Running() const
{
    auto guard = Guard();
    return fileRunning_;
}

void EngineFiles::SetRunning(bool running)
{
    auto guard = Guard();
    fileRunning_ = running;
}

double EngineFiles::FrameRate() const
{
    auto guard = Guard();
    return fileFrameRate_;
}

double EngineFiles::FramePeriod() const
{
    auto guard = Guard();
    return fileFramePeriod_;
}

float EngineFiles::Brightness() const
{
    auto guard = Guard();
    return fileBrightness_;
}

float EngineFiles::Contrast() const
{
    auto guard = Guard();
    return fileContrast_;
}

bool EngineFiles::Retrack() const
{
    auto guard = Guard();
    return retrackMode_;
}

int EngineFiles::ExportFlag() const
{
    auto guard = Guard();
    return exportFlag_;
}

bool EngineFiles::TakeRefreshRequest()
{
    auto guard = Guard();
    const bool asked = refreshRequest_;
    refreshRequest_ = false;
    return asked;
}

void EngineFiles::SetEndOfFileRecording()
{
    auto guard = Guard();
    endOfFileRecording_ = true;
}

bool EngineFiles::TakeEndOfFileRecording()
{
    auto guard = Guard();
    const bool was = endOfFileRecording_;
    endOfFileRecording_ = false;
    return was;
}

void EngineFiles::ResetForInit()
{
    auto guard = Guard();
    videoFilePath_.clear();
    lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
    greyFrame_ = {};
    colourHeld_ = false;
    filePosition_ = 0;
    playState_ = kPlayStopped;
    fileRunning_ = false;
    fileOpen_ = false;
    reader_.reset();
    fileContrast_ = 1.0f;
    fileBrightness_ = 1.0f;
}

void EngineFiles::ResetModes()
{
    auto guard = Guard();
    exportFlag_ = 0;
    retrackMode_ = false;
}

}  // namespace brennot

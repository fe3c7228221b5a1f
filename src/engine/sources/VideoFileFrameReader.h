#pragma once
// A video file on disk as a file source plays it.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/frames/FileFrameReader.h"
#include "engine/video/VideoFileReader.h"
#include "engine/video/DynValuesHeader.h"

namespace brennot {

/// Plays a video file through the video reader: the program's own
/// recordings with their per-frame values, any other file FFmpeg reads
/// without them. Used under the engine lock only.
///
/// Read ahead (SetReadAhead): a thread of the reader's own decodes and
/// converts the frame after each one read in the working layout while the
/// engine tracks, and the next read takes it (the same pixels and values as
/// reading it then). Its reads never overlap the caller's: every other use
/// of the video reader waits until the thread is idle.
class VideoFileFrameReader final : public FileFrameReader {
public:
    ~VideoFileFrameReader() override;
    /// Opens `path` for `channel`; null with the reader's reason in `error`
    /// when it cannot be played.
    static std::unique_ptr<FileFrameReader> Open(const std::string& path, int channel, std::string* error);

    int Width() const override { return reader_->GetWidth(); }
    int Height() const override { return reader_->GetHeight(); }
    int FrameCount() const override { return reader_->GetFrameCount(); }
    double FrameRate() const override { return reader_->GetFrameRate(); }
    bool ReadFrame(int index, std::uint8_t* bgr, std::size_t rowBytes) override;
    bool CanReadBgrx() const override { return true; }
    bool ReadFrameBgrx(int index, std::uint8_t* bgrx, std::size_t rowBytes) override;
    void SetDecoderThreads(int threads) override;
    void SetReadAhead(bool on) override;
    /// Frames the read-ahead thread decoded that a read then took.
    std::uint64_t ReadAheadHits() const { return readAheadHits_; }
    // Only our own recordings carry these blocks; another program's file that
    // happens to hold chunks of the same names does not.
    std::span<const std::uint8_t> DataHeaderBlock() const override
    {
        return reader_->HasRecordedData() ? reader_->GetHeaderBlock() : std::span<const std::uint8_t>();
    }
    std::span<const std::uint8_t> SettingsBlock() const override
    {
        return reader_->HasRecordedData() ? reader_->GetSettingsBlock() : std::span<const std::uint8_t>();
    }
    bool IsIndexMissing() const override { return reader_->IsIndexMissing(); }
    bool HasRecordedData() const override { return hasData_; }
    std::optional<RecordedFrameValues> RecordedValues(int index) override;

private:
    explicit VideoFileFrameReader(std::unique_ptr<video::VideoFileReader> reader);
    std::optional<RecordedFrameValues> ValuesOfRecord(int length);
    bool Read(int index, std::uint8_t* out, std::size_t rowBytes, video::PixelLayout layout);
    bool Decode(int index, std::uint8_t* out, std::size_t rowBytes, video::PixelLayout layout,
                std::vector<std::uint8_t>& frame, std::vector<std::uint8_t>& record, int& length);
    /// Waits until the read-ahead thread is idle; the lock keeps it so.
    std::unique_lock<std::mutex> Idle();
    void StartReadAhead();
    void StopReadAhead();
    void ReadAheadLoop();

    std::unique_ptr<video::VideoFileReader> reader_;
    DynValuesHeader header_;
    bool hasData_ = false;
    std::vector<std::uint8_t> frame_;
    std::vector<std::uint8_t> record_;
    int valuesFrame_ = -1;
    std::optional<RecordedFrameValues> values_;

    // The read-ahead thread and what it hands over, under aheadMutex_.
    std::thread aheadThread_;
    std::mutex aheadMutex_;
    std::condition_variable aheadWake_;
    bool aheadStop_ = false;
    bool aheadBusy_ = false;
    int aheadWanted_ = -1;
    int aheadFrame_ = -1;  // the frame in aheadPixels_, -1 when none
    std::vector<std::uint8_t> aheadPixels_;
    std::vector<std::uint8_t> aheadRecord_;
    std::vector<std::uint8_t> aheadScratch_;
    int aheadLength_ = -1;
    std::uint64_t readAheadHits_ = 0;
};

/// The factory that opens files on disk through VideoFileFrameReader.
FileFrameReaderFactory MakeVideoFileReaderFactory();

}  // namespace brennot

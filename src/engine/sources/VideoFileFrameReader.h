#pragma once
// A video file on disk as a file source plays it.

#include <memory>
#include <string>
#include <vector>

#include "engine/frames/FileFrameReader.h"
#include "engine/video/VideoFileReader.h"
#include "engine/video/DynValuesHeader.h"

namespace brennot {

/// Plays a video file through the video reader: the program's own
/// recordings with their per-frame values, any other file FFmpeg reads
/// without them. Used under the engine lock only.
///
/// Read ahead (SetReadAhead): the video reader decodes the frames after the
/// one read on a thread of its own while the engine converts and tracks
/// (VideoFileReader::SetDecodeAhead), with the pixels and values of reading
/// them then. The picture is converted on the caller's thread straight into
/// its frame: handing over converted frames cost a copy of every frame and
/// a hand-off per frame, which made a single file slower than without.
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
    bool ReadFrameBgrxOrGrey(int index, std::uint8_t* bgrx, std::size_t rowBytes, GreyFrame& grey) override;
    bool ReadFrameHeld(int index, std::uint8_t* bgrx, std::size_t rowBytes, GreyFrame& grey, bool& colourHeld) override;
    bool ConvertHeldFrame(std::uint8_t* bgrx, std::size_t rowBytes) override;
    bool ConvertHeldArea(std::uint8_t* bgrx, std::size_t rowBytes, int x, int y, int width, int height) override;
    bool GatherHeldRow(int row, std::size_t count, std::uint8_t* out, GatheredToBgr& toBgr, int fetchRow) override
    {
        toBgr = &video::PictureConverter::SamplesToBgr;
        return reader_->GatherHeldRow(row, count, out, fetchRow);
    }
    void SetDecoderThreads(int threads) override;
    void SetReadAhead(bool on) override;
    void SetReadAheadThreads(int threads) override;
    /// Frames read from pictures decoded ahead.
    std::uint64_t ReadAheadHits() const { return reader_->GetDecodeAheadHits(); }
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
    /// The values of the record in record_ (`length` bytes, none when 0 or less).
    void LoadValues(int length);
    /// Frame `index` into `out`; with `grey` (and `colour`) a grey (or a
    /// colour) picture may be held unconverted instead.
    bool Read(int index, std::uint8_t* out, std::size_t rowBytes, video::PixelLayout layout, bool grey = false,
              bool colour = false);
    /// The area of `width` x `height` pixels at column x, row y of frame_ (a
    /// whole frame of 4-byte pixels) into `bgrx`, rows `rowBytes` apart.
    void CopyArea(std::uint8_t* bgrx, std::size_t rowBytes, int x, int y, int width, int height) const;

    std::unique_ptr<video::VideoFileReader> reader_;
    DynValuesHeader header_;
    bool hasData_ = false;
    std::vector<std::uint8_t> frame_;
    std::vector<std::uint8_t> record_;
    int valuesFrame_ = -1;
    bool hasValues_ = false;
    RecordedFrameValues values_;
};

/// The factory that opens files on disk through VideoFileFrameReader.
FileFrameReaderFactory MakeVideoFileReaderFactory();

}  // namespace brennot

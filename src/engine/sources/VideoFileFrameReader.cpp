/*
 * Turns the pictures and per-frame records of a video file into the frames and RecordedFrameValues
 * that a file source asks for. The frame reads all go through Read, which sets the pixel layout
 * and hand-off, decodes picture and record in one call and leaves the record's values in values_.
 * A picture held unconverted stays with the video reader until ConvertHeldFrame or ConvertHeldArea
 * writes it out, so those calls follow a ReadFrameHeld that reported it. frame_ is the tightly
 * packed staging buffer they share for callers whose rows are padded.
 */
#include "engine/sources/VideoFileFrameReader.h"

#include <algorithm>
#include <cstring>

namespace brennot {

std::unique_ptr<FileFrameReader> VideoFileFrameReader::Open(const std::string& path, int channel, std::string* error)
{
    auto reader = std::make_unique<video::VideoFileReader>(path, channel);
    // Pictures under 2 pixels in either direction are refused as well. The reader may have no
    // error text in that case, so a general one stands in.
    if (!reader->IsOpened() || reader->GetWidth() < 2 || reader->GetHeight() < 2) {
        if (error) *error = reader->GetError().empty() ? "the file cannot be played" : reader->GetError();
        return nullptr;
    }
    // Plain new, because std::make_unique cannot reach the private constructor.
    return std::unique_ptr<FileFrameReader>(new VideoFileFrameReader(std::move(reader)));
}

VideoFileFrameReader::VideoFileFrameReader(std::unique_ptr<video::VideoFileReader> reader) : reader_(std::move(reader))
{
    // The order counts: buffers are made only from a header that decoded. If any step fails,
    // hasData_ stays false and the file still plays, without values.
    if (reader_->HasRecordedData() && reader_->GetDataRecordSize() > 0 &&
        header_.DecodeDynHeader(reader_->GetHeaderBlock()) && header_.MakeBuffers4DynValues()) {
        hasData_ = true;
        record_.resize(reader_->GetDataRecordSize());
    }
}

void VideoFileFrameReader::LoadValues(int length)
{
    // When there is no record, values_ keeps the contents of an earlier frame, so hasValues_ has
    // to be tested before values_ is handed out.
    hasValues_ = hasData_ && length > 0;
    if (!hasValues_) return;
    header_.LoadFrameValues(std::span<const std::uint8_t>(record_.data(), static_cast<std::size_t>(length)));
    // Filled in place: the lists keep their memory from frame to frame.
    RecordedFrameValues& v = values_;
    v.points.clear();
    v.events.clear();
    v.motionMeasure.reset();
    v.frameTime = header_.GetTimestamp();
    v.frameNumber = header_.GetFrameNumber();
    // The input-state item of a recording carries the frame's strobe bit.
    v.strobe = header_.GetInputState() != 0;
    const float height = static_cast<float>(Height());
    for (int i = 0; i < header_.PointCount(); ++i) {
        const DynValuesHeader::Point p = header_.GetPoint(i);
        // With a height of 480, a stored (100, 80) becomes (100, 400). A point that was not found
        // is still appended with its default value, so positions in the list match the header's
        // point indices.
        RecordedFrameValues::Point q;
        // Stored with y upwards, and 0, 0 for a point that was not found.
        if (p.x != 0.0f || p.y != 0.0f) q = {p.x, height - p.y};
        v.points.push_back(q);
    }
    if (header_.MotionCount() > 0) v.motionMeasure = header_.GetMotionMeasure();
    for (int n = 0; n < header_.EventCount(); ++n) {
        const std::int32_t id = header_.EventIdAt(n);
        // Index of this item among the items of its id.
        int index = 0;
        // For the ids 7, 9, 7 the third item gets index 1, which asks for the second item with id
        // 7.
        for (int m = 0; m < n; ++m) index += header_.EventIdAt(m) == id;
        const std::optional<DynEventItem> item = header_.GetEventItem(id, index);
        RecordedFrameValues::EventState e;
        e.id = id;
        if (item) {
            e.state = item->state;
            // Threshold and angle events take their value from the second field of the item, other
            // events from the first. An id without an item is still listed, with the default state
            // and value.
            e.value = (id == dynid::kEventThreshold || id == dynid::kEventAngle) ? item->second : item->first;
        }
        v.events.push_back(e);
    }
}

VideoFileFrameReader::~VideoFileFrameReader() = default;

bool VideoFileFrameReader::Read(int index, std::uint8_t* out, std::size_t rowBytes, video::PixelLayout layout,
                                bool grey, bool colour)
{
    if (out == nullptr || index < 0 || index >= FrameCount()) return false;
    // Set before BytesPerPixel is asked, so that the row size fits this call's layout. All three
    // settings are written each time because they stay in the reader; otherwise the hand-off of a
    // ReadFrameHeld would carry over into a plain ReadFrame.
    reader_->SetPixelLayout(layout);
    reader_->SetGreyHandOff(grey);
    reader_->SetColourHandOff(colour);
    // 640 pixels in kBgrx32 make a row of 2560 bytes: a rowBytes of 2560 decodes straight into
    // out, 2688 goes through frame_, and anything below 2560 is refused because the rows would
    // overlap.
    const std::size_t row = static_cast<std::size_t>(Width()) * static_cast<std::size_t>(reader_->BytesPerPixel());
    if (rowBytes < row) return false;
    // Rows that lie back to back are decoded into in place; others go
    // through frame_.
    const bool direct = rowBytes == row;
    std::span<std::uint8_t> target;
    if (direct) {
        target = std::span<std::uint8_t>(out, row * static_cast<std::size_t>(Height()));
    } else {
        frame_.resize(reader_->FrameBytes());
        target = frame_;
    }
    int length = -1;
    const auto status = reader_->DecodeFrameAt(target, record_, length, index);
    // kNoData is a success too: the picture counts even when the frame has no record, and
    // LoadValues then gets a length that tells so.
    if (status != video::VideoReadStatus::kOk && status != video::VideoReadStatus::kNoData) return false;
    // A held picture was not converted into frame_, so copying would hand out old pixels.
    if (!direct && !reader_->LastGreyPicture().luma && !reader_->HoldsColourPicture()) {
        for (int y = 0; y < Height(); ++y)
            std::memcpy(out + static_cast<std::size_t>(y) * rowBytes, frame_.data() + static_cast<std::size_t>(y) * row,
                        row);
    }
    // Lets RecordedValues answer for this frame without going to the file again.
    valuesFrame_ = index;
    LoadValues(length);
    return true;
}

bool VideoFileFrameReader::ReadFrameBgrxOrGrey(int index, std::uint8_t* bgrx, std::size_t rowBytes, GreyFrame& grey)
{
    // Cleared first, so that a failed read does not leave the caller with the grey picture of an
    // earlier frame.
    grey = {};
    if (!Read(index, bgrx, rowBytes, video::PixelLayout::kBgrx32, true)) return false;
    const video::VideoFileReader::GreyPicture p = reader_->LastGreyPicture();
    grey = GreyFrame{p.luma, p.step, p.colours};
    return true;
}

bool VideoFileFrameReader::ReadFrameHeld(int index, std::uint8_t* bgrx, std::size_t rowBytes, GreyFrame& grey,
                                         bool& colourHeld)
{
    grey = {};
    colourHeld = false;
    if (!Read(index, bgrx, rowBytes, video::PixelLayout::kBgrx32, true, true)) return false;
    const video::VideoFileReader::GreyPicture p = reader_->LastGreyPicture();
    grey = GreyFrame{p.luma, p.step, p.colours};
    // When this is true, bgrx has not received the picture yet; the caller gets it through
    // ConvertHeldFrame or ConvertHeldArea.
    colourHeld = reader_->HoldsColourPicture();
    return true;
}

void VideoFileFrameReader::CopyArea(std::uint8_t* bgrx, std::size_t rowBytes, int x, int y, int width, int height) const
{
    const std::size_t row = static_cast<std::size_t>(Width()) * 4;
    // Clipped to the frame: x = -4 with a width of 10 copies columns 0 to 5, 24 bytes per row. An
    // area wholly outside copies nothing.
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + width, Width());
    if (x1 <= x0) return;
    const std::size_t at = static_cast<std::size_t>(x0) * 4;
    for (int r = std::max(y, 0); r < std::min(y + height, Height()); ++r)
        std::memcpy(bgrx + static_cast<std::size_t>(r) * rowBytes + at,
                    frame_.data() + static_cast<std::size_t>(r) * row + at, static_cast<std::size_t>(x1 - x0) * 4);
}

bool VideoFileFrameReader::ConvertHeldFrame(std::uint8_t* bgrx, std::size_t rowBytes)
{
    const std::size_t row = static_cast<std::size_t>(Width()) * 4;
    if (bgrx == nullptr || rowBytes < row) return false;
    if (rowBytes == row)
        return reader_->ConvertHeld(std::span<std::uint8_t>(bgrx, row * static_cast<std::size_t>(Height())));
    // Sized here because the read before may have decoded straight into the caller's rows and
    // never touched frame_.
    frame_.resize(row * static_cast<std::size_t>(Height()));
    if (!reader_->ConvertHeld(frame_)) return false;
    CopyArea(bgrx, rowBytes, 0, 0, Width(), Height());
    return true;
}

bool VideoFileFrameReader::ConvertHeldArea(std::uint8_t* bgrx, std::size_t rowBytes, int x, int y, int width,
                                           int height)
{
    const std::size_t row = static_cast<std::size_t>(Width()) * 4;
    if (bgrx == nullptr || rowBytes < row) return false;
    if (rowBytes == row)
        return reader_->ConvertHeldArea(std::span<std::uint8_t>(bgrx, row * static_cast<std::size_t>(Height())), x, y,
                                        width, height);
    frame_.resize(row * static_cast<std::size_t>(Height()));
    if (!reader_->ConvertHeldArea(frame_, x, y, width, height)) return false;
    // From the even column the conversion starts at.
    const int x0 = std::max(x, 0) & ~1;
    // The width grows by the column added on the left, so the right edge stays in place: x = 5 and
    // width 10 copy 11 columns from 4 to 14.
    CopyArea(bgrx, rowBytes, x0, y, x + width - x0, height);
    return true;
}

void VideoFileFrameReader::SetDecoderThreads(int threads) { reader_->SetDecoderThreads(threads); }

void VideoFileFrameReader::SetReadAhead(bool on) { reader_->SetDecodeAhead(on); }

void VideoFileFrameReader::SetReadAheadThreads(int threads) { reader_->SetDecodeAheadThreads(threads); }

bool VideoFileFrameReader::ReadFrame(int index, std::uint8_t* bgr, std::size_t rowBytes)
{
    return Read(index, bgr, rowBytes, video::PixelLayout::kBgr24);
}

bool VideoFileFrameReader::ReadFrameBgrx(int index, std::uint8_t* bgrx, std::size_t rowBytes)
{
    return Read(index, bgrx, rowBytes, video::PixelLayout::kBgrx32);
}

std::optional<RecordedFrameValues> VideoFileFrameReader::RecordedValues(int index)
{
    if (!hasData_) return std::nullopt;
    // A frame without a record is remembered as well, through hasValues_, so asking twice reads
    // the file once. If the read fails, valuesFrame_ still names the earlier frame.
    if (index != valuesFrame_) {
        int length = -1;
        if (reader_->ReadFrameData(record_, length, index) != video::VideoReadStatus::kOk) return std::nullopt;
        valuesFrame_ = index;
        LoadValues(length);
    }
    if (!hasValues_) return std::nullopt;
    // Returned as a copy, since the next LoadValues refills values_ in place.
    return values_;
}

FileFrameReaderFactory MakeVideoFileReaderFactory()
{
    return [](const std::string& path, int channel, std::string* error) {
        return VideoFileFrameReader::Open(path, channel, error);
    };
}

}  // namespace brennot

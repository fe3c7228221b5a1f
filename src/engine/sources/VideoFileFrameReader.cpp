#include "engine/sources/VideoFileFrameReader.h"

#include <cstring>

namespace brennot {

std::unique_ptr<FileFrameReader> VideoFileFrameReader::Open(const std::string& path, int channel, std::string* error)
{
    auto reader = std::make_unique<video::VideoFileReader>(path, channel);
    if (!reader->IsOpened() || reader->GetWidth() < 2 || reader->GetHeight() < 2) {
        if (error) *error = reader->GetError().empty() ? "the file cannot be played" : reader->GetError();
        return nullptr;
    }
    return std::unique_ptr<FileFrameReader>(new VideoFileFrameReader(std::move(reader)));
}

VideoFileFrameReader::VideoFileFrameReader(std::unique_ptr<video::VideoFileReader> reader) : reader_(std::move(reader))
{
    if (reader_->HasRecordedData() && reader_->GetDataRecordSize() > 0 &&
        header_.DecodeDynHeader(reader_->GetHeaderBlock()) && header_.MakeBuffers4DynValues()) {
        hasData_ = true;
        record_.resize(reader_->GetDataRecordSize());
    }
}

std::optional<RecordedFrameValues> VideoFileFrameReader::ValuesOfRecord(int length)
{
    if (!hasData_ || length <= 0) return std::nullopt;
    header_.LoadFrameValues(std::span<const std::uint8_t>(record_.data(), static_cast<std::size_t>(length)));
    RecordedFrameValues v;
    v.frameTime = header_.GetTimestamp();
    v.frameNumber = header_.GetFrameNumber();
    // The input-state item of a recording carries the frame's strobe bit.
    v.strobe = header_.GetInputState() != 0;
    const float height = static_cast<float>(Height());
    for (int i = 0; i < header_.pointCount(); ++i) {
        const DynValuesHeader::Point p = header_.GetPoint(i);
        RecordedFrameValues::Point q;
        // Stored with y upwards, and 0, 0 for a point that was not found.
        if (p.x != 0.0f || p.y != 0.0f) q = {p.x, height - p.y};
        v.points.push_back(q);
    }
    if (header_.motionCount() > 0) v.motionMeasure = header_.GetMotionMeasure();
    for (int n = 0; n < header_.eventCount(); ++n) {
        const std::int32_t id = header_.eventIdAt(n);
        // Index of this item among the items of its id.
        int index = 0;
        for (int m = 0; m < n; ++m) index += header_.eventIdAt(m) == id;
        const std::optional<DynEventItem> item = header_.GetEventItem(id, index);
        RecordedFrameValues::EventState e;
        e.id = id;
        if (item) {
            e.state = item->state;
            e.value = (id == dynid::kEventThreshold || id == dynid::kEventAngle) ? item->second : item->first;
        }
        v.events.push_back(e);
    }
    return v;
}

VideoFileFrameReader::~VideoFileFrameReader() { StopReadAhead(); }

bool VideoFileFrameReader::Decode(int index, std::uint8_t* out, std::size_t rowBytes, video::PixelLayout layout,
                                  std::vector<std::uint8_t>& frame, std::vector<std::uint8_t>& record, int& length)
{
    reader_->SetPixelLayout(layout);
    const std::size_t row = static_cast<std::size_t>(Width()) * static_cast<std::size_t>(reader_->BytesPerPixel());
    // Rows that lie back to back are decoded into in place; others go
    // through `frame`.
    const bool direct = rowBytes == row;
    std::span<std::uint8_t> target;
    if (direct) {
        target = std::span<std::uint8_t>(out, row * static_cast<std::size_t>(Height()));
    } else {
        frame.resize(reader_->FrameBytes());
        target = frame;
    }
    length = -1;
    const auto status = reader_->DecodeFrameAt(target, record, length, index);
    if (status != video::VideoReadStatus::Ok && status != video::VideoReadStatus::NoData) return false;
    if (!direct) {
        for (int y = 0; y < Height(); ++y)
            std::memcpy(out + static_cast<std::size_t>(y) * rowBytes, frame.data() + static_cast<std::size_t>(y) * row,
                        row);
    }
    return true;
}

bool VideoFileFrameReader::Read(int index, std::uint8_t* out, std::size_t rowBytes, video::PixelLayout layout)
{
    if (out == nullptr || index < 0 || index >= FrameCount()) return false;
    const std::size_t row = static_cast<std::size_t>(Width()) * static_cast<std::size_t>(video::BytesPerPixelOf(layout));
    if (rowBytes < row) return false;
    std::unique_lock<std::mutex> lock = Idle();
    const bool ahead = aheadThread_.joinable() && layout == video::PixelLayout::Bgrx32;
    int length = -1;
    if (ahead && aheadFrame_ == index) {
        for (int y = 0; y < Height(); ++y)
            std::memcpy(out + static_cast<std::size_t>(y) * rowBytes,
                        aheadPixels_.data() + static_cast<std::size_t>(y) * row, row);
        record_.swap(aheadRecord_);
        length = aheadLength_;
        ++readAheadHits_;
    } else if (!Decode(index, out, rowBytes, layout, frame_, record_, length)) {
        aheadFrame_ = -1;
        return false;
    }
    aheadFrame_ = -1;
    valuesFrame_ = index;
    values_ = ValuesOfRecord(length);
    if (ahead && index + 1 < FrameCount()) {
        aheadWanted_ = index + 1;
        aheadBusy_ = true;
        lock.unlock();
        aheadWake_.notify_all();
    }
    return true;
}

std::unique_lock<std::mutex> VideoFileFrameReader::Idle()
{
    std::unique_lock<std::mutex> lock(aheadMutex_);
    aheadWake_.wait(lock, [this] { return !aheadBusy_; });
    return lock;
}

void VideoFileFrameReader::SetDecoderThreads(int threads)
{
    std::unique_lock<std::mutex> lock = Idle();
    reader_->SetDecoderThreads(threads);
    aheadFrame_ = -1;
}

void VideoFileFrameReader::SetReadAhead(bool on)
{
    if (on)
        StartReadAhead();
    else
        StopReadAhead();
}

void VideoFileFrameReader::StartReadAhead()
{
    if (aheadThread_.joinable()) return;
    aheadPixels_.resize(static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()) * 4);
    aheadRecord_.resize(record_.size());
    aheadStop_ = false;
    aheadThread_ = std::thread([this] { ReadAheadLoop(); });
}

void VideoFileFrameReader::StopReadAhead()
{
    if (!aheadThread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(aheadMutex_);
        aheadStop_ = true;
    }
    aheadWake_.notify_all();
    aheadThread_.join();
    aheadBusy_ = false;
    aheadFrame_ = -1;
}

void VideoFileFrameReader::ReadAheadLoop()
{
    std::unique_lock<std::mutex> lock(aheadMutex_);
    for (;;) {
        aheadWake_.wait(lock, [this] { return aheadStop_ || aheadBusy_; });
        if (aheadStop_) return;
        const int n = aheadWanted_;
        lock.unlock();
        // The caller waits for the idle thread before it touches the video
        // reader or these buffers again.
        int length = -1;
        const std::size_t row = static_cast<std::size_t>(Width()) * 4;
        const bool ok = Decode(n, aheadPixels_.data(), row, video::PixelLayout::Bgrx32, aheadScratch_, aheadRecord_,
                               length);
        lock.lock();
        aheadFrame_ = ok ? n : -1;
        aheadLength_ = length;
        aheadBusy_ = false;
        aheadWake_.notify_all();
    }
}

bool VideoFileFrameReader::ReadFrame(int index, std::uint8_t* bgr, std::size_t rowBytes)
{
    return Read(index, bgr, rowBytes, video::PixelLayout::Bgr24);
}

bool VideoFileFrameReader::ReadFrameBgrx(int index, std::uint8_t* bgrx, std::size_t rowBytes)
{
    return Read(index, bgrx, rowBytes, video::PixelLayout::Bgrx32);
}

std::optional<RecordedFrameValues> VideoFileFrameReader::RecordedValues(int index)
{
    if (!hasData_) return std::nullopt;
    if (index != valuesFrame_) {
        std::unique_lock<std::mutex> lock = Idle();
        int length = -1;
        if (reader_->ReadFrameData(record_, length, index) != video::VideoReadStatus::Ok) return std::nullopt;
        valuesFrame_ = index;
        values_ = ValuesOfRecord(length);
    }
    return values_;
}

FileFrameReaderFactory MakeVideoFileReaderFactory()
{
    return [](const std::string& path, int channel, std::string* error) {
        return VideoFileFrameReader::Open(path, channel, error);
    };
}

}  // namespace brennot

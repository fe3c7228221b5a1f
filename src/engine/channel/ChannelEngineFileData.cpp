// The recording data of a played file (its data-record description and
// settings), binary data files opened for reading, and copies of the
// background image.

#include <algorithm>
#include <cstring>

#include "engine/channel/ChannelEngine.h"
#include "engine/frames/FileFrameReader.h"

namespace brennot {

// Holds what the engine keeps beside the moving pictures: the record description and settings
// embedded in the open video file, a separately opened data file, and a copy of the background.
// Both loaders need a reader and drop their earlier results first, so a failed load leaves nothing
// from the previous file. Saving and restoring the background work as a pair: the copy carries its
// frame size and goes back only into frames of that size.
bool ChannelEngine::LoadDynValuesHeader()
{
    std::lock_guard<ChannelEngine> guard(*this);
    fileDynHeader_.reset();
    fileDynRecord_.clear();
    if (!reader_) return false;
    const std::span<const std::uint8_t> block = reader_->DataHeaderBlock();
    if (block.empty()) return false;
    auto header = std::make_unique<DynValuesHeader>();
    // A record size of 0 is refused, so a header that is kept always comes with a record buffer
    // that is not empty.
    if (!header->DecodeDynHeader(block) || header->frameRecordSize() == 0) return false;
    fileDynRecord_.assign(header->frameRecordSize(), 0);
    fileDynHeader_ = std::move(header);
    return true;
}

bool ChannelEngine::LoadFileSettingsSet()
{
    std::lock_guard<ChannelEngine> guard(*this);
    fileSettingsBytes_.clear();
    fileSettingsSet_.reset();
    if (!reader_) return false;
    const std::span<const std::uint8_t> block = reader_->SettingsBlock();
    if (block.empty()) return false;
    // A span owns no memory, so the bytes are copied and stay with the engine after the reader is
    // closed.
    fileSettingsBytes_.assign(block.begin(), block.end());
    auto set = std::make_unique<StructSet>();
    set->ReadAll(fileSettingsBytes_);
    fileSettingsSet_ = std::move(set);
    return true;
}

bool ChannelEngine::OpenDataFile(const std::filesystem::path& path, std::string* error)
{
    std::lock_guard<ChannelEngine> guard(*this);
    CloseDataFile();
    auto file = std::make_unique<DataFileReader>();
    // The new file is adopted only once it has opened; after a failure no data file is open, since
    // the previous one was closed first.
    if (!file->open(path, error)) return false;
    dataFile_ = std::move(file);
    return true;
}

void ChannelEngine::CloseDataFile()
{
    std::lock_guard<ChannelEngine> guard(*this);
    dataFile_.reset();
}

// Without a reader the answer is false, so false alone does not prove that an index exists.
bool ChannelEngine::IsFileIndexMissing() const { return reader_ && reader_->IsIndexMissing(); }

// ---- Background copies -----------------------------------------------------------

bool ChannelEngine::SaveBackgroundImages()
{
    std::lock_guard<ChannelEngine> guard(*this);
    const HZN_TrackImages& full = trackOverlay_.trackImages;
    const HZN_TrackImages& half = trackOverlay_.trackImagesHalf;
    if (!backgroundReady_ || !full.IsAllocated() || full.background.empty()) return false;
    const auto fullBytes = static_cast<std::size_t>(full.FrameBytes());
    if (savedBackground_.size() != fullBytes) savedBackground_.Allocate(fullBytes);
    if (!full.LoadBackground(savedBackground_.data())) return false;
    // The size without any row padding: 320 x 240 pixels of 4 bytes make 307200. It is 0 when
    // there is no half-size image.
    const std::size_t halfBytes = half.IsAllocated() && !half.background.empty()
                                      ? half.background.total() * half.background.elemSize()
                                      : 0;
    if (savedHalfBackground_.size() != halfBytes) savedHalfBackground_.Allocate(halfBytes);
    if (halfBytes > 0 && half.background.isContinuous())
        std::memcpy(savedHalfBackground_.data(), half.background.data, halfBytes);
    savedBackgroundWidth_ = width_;
    savedBackgroundHeight_ = height_;
    return true;
}

bool ChannelEngine::RestoreBackgroundImages()
{
    std::lock_guard<ChannelEngine> guard(*this);
    HZN_TrackImages& full = trackOverlay_.trackImages;
    HZN_TrackImages& half = trackOverlay_.trackImagesHalf;
    // The sides are compared as well as the bytes, because 640 x 480 and 480 x 640 frames take
    // equally many bytes.
    if (!backgroundReady_ || savedBackground_.empty() || savedBackgroundWidth_ != width_ ||
        savedBackgroundHeight_ != height_ || savedBackground_.size() != static_cast<std::size_t>(full.FrameBytes()))
        return false;
    if (!full.StoreBackground(savedBackground_.data())) return false;
    const std::size_t halfBytes = half.IsAllocated() && !half.background.empty()
                                      ? half.background.total() * half.background.elemSize()
                                      : 0;
    // The saved half image is used only if its size still fits and the rows lie without gaps, as
    // one memcpy needs; otherwise it is built anew, after the full image is in place.
    if (halfBytes > 0 && halfBytes == savedHalfBackground_.size() && half.background.isContinuous())
        std::memcpy(half.background.data, savedHalfBackground_.data(), halfBytes);
    else
        BuildHalfBackground();
    return true;
}

// Writes the background as 3 bytes a pixel, last row first and without row padding. On false the
// destination is untouched.
bool ChannelEngine::GetBackgroundImageBottomUp(std::uint8_t* destination, std::size_t size) const
{
    // Locking changes the engine's lock, hence the cast in a const method.
    std::lock_guard<ChannelEngine> guard(const_cast<ChannelEngine&>(*this));
    const HZN_TrackImages& full = trackOverlay_.trackImages;
    const std::size_t row = static_cast<std::size_t>(width_) * 3;
    // The loops below rely on these checks: 4 channels, the current frame size and enough room,
    // which for 640 x 480 is 1920 x 480 = 921600 bytes.
    if (!backgroundReady_ || destination == nullptr || !full.IsAllocated() || full.background.empty() ||
        full.background.rows != height_ || full.background.cols != width_ || full.background.channels() != 4 ||
        size < row * static_cast<std::size_t>(height_))
        return false;
    for (int y = 0; y < height_; ++y) {
        // With 480 rows, output row 0 comes from row 479 and output row 479 from row 0.
        const std::uint8_t* s = full.background.ptr(height_ - 1 - y);
        std::uint8_t* d = destination + static_cast<std::size_t>(y) * row;
        for (int x = 0; x < width_; ++x) {
            // The first three channels keep their order; the fourth is dropped.
            d[3 * x + 0] = s[4 * x + 0];
            d[3 * x + 1] = s[4 * x + 1];
            d[3 * x + 2] = s[4 * x + 2];
        }
    }
    return true;
}

}  // namespace brennot

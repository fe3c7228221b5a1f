// The recording data of a played file (its data-record description and
// settings), and binary data files opened for reading.

#include <algorithm>
#include <cstring>

#include "engine/channel/ChannelEngine.h"
#include "engine/frames/FileFrameReader.h"

namespace brennot {

bool ChannelEngine::LoadDynValuesHeader()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // The old description goes first, so each failure below leaves no header and an empty record.
    fileDynHeader_.reset();
    fileDynRecord_.clear();
    if (!reader_) return false;
    const std::span<const std::uint8_t> block = reader_->DataHeaderBlock();
    if (block.empty()) return false;
    auto header = std::make_unique<DynValuesHeader>();
    // Decoding works on a local header, which becomes the engine's only once it is known to give a
    // record size above zero.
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
    fileSettingsBytes_.assign(block.begin(), block.end());
    auto set = std::make_unique<StructSet>();
    // The set is read from the engine's own copy of the block, so the bytes must be assigned
    // first.
    set->ReadAll(fileSettingsBytes_);
    fileSettingsSet_ = std::move(set);
    return true;
}

bool ChannelEngine::OpenDataFile(const std::filesystem::path& path, std::string* error)
{
    std::lock_guard<ChannelEngine> guard(*this);
    // The previous file is closed before the new one is tried, so a failed open leaves none open.
    // This call locks the engine a second time, which requires its lock to be recursive.
    CloseDataFile();
    auto file = std::make_unique<DataFileReader>();
    if (!file->open(path, error)) return false;
    dataFile_ = std::move(file);
    return true;
}

void ChannelEngine::CloseDataFile()
{
    std::lock_guard<ChannelEngine> guard(*this);
    dataFile_.reset();
}

bool ChannelEngine::IsFileIndexMissing() const { return reader_ && reader_->IsIndexMissing(); }

}  // namespace brennot

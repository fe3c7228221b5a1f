// The recording data of a played file (its data-record description and
// settings), and binary data files opened for reading.

#include <algorithm>
#include <cstring>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/files/EngineFiles.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/video/StructSet.h"

namespace brennot {

bool EngineFiles::LoadDynValuesHeader()
{
    auto guard = Guard();
    // Cleared first, so that each early return leaves no header or record from a previous file.
    fileDynHeader_.reset();
    fileDynRecord_.clear();
    if (!reader_) return false;
    const std::span<const std::uint8_t> block = reader_->DataHeaderBlock();
    if (block.empty()) return false;
    auto header = std::make_unique<DynValuesHeader>();
    // A header that decodes but describes a record of 0 bytes counts as failure. The members are
    // set only after this test, so header and record buffer always match.
    if (!header->DecodeDynHeader(block) || header->FrameRecordSize() == 0) return false;
    fileDynRecord_.assign(header->FrameRecordSize(), 0);
    fileDynHeader_ = std::move(header);
    return true;
}

bool EngineFiles::LoadFileSettingsSet()
{
    auto guard = Guard();
    fileSettingsBytes_.clear();
    fileSettingsSet_.reset();
    if (!reader_) return false;
    const std::span<const std::uint8_t> block = reader_->SettingsBlock();
    if (block.empty()) return false;
    fileSettingsBytes_.assign(block.begin(), block.end());
    auto set = std::make_unique<StructSet>();
    // Reads from the member's own copy of the block, not from the reader's memory.
    set->ReadAll(fileSettingsBytes_);
    fileSettingsSet_ = std::move(set);
    return true;
}

bool EngineFiles::OpenDataFile(const std::filesystem::path& path, std::string* error)
{
    auto guard = Guard();
    // The previous data file is closed even when the new one then fails to open. CloseDataFile
    // takes the engine lock again, which the recursive lock allows.
    CloseDataFile();
    auto file = std::make_unique<DataFileReader>();
    if (!file->Open(path, error)) return false;
    dataFile_ = std::move(file);
    return true;
}

void EngineFiles::CloseDataFile()
{
    auto guard = Guard();
    dataFile_.reset();
}

bool EngineFiles::IsFileIndexMissing() const
{
    auto guard = Guard();
    return reader_ && reader_->IsIndexMissing();
}

std::vector<std::uint8_t> EngineFiles::GetFileSettingsBytes() const
{
    auto guard = Guard();
    // Returns a copy, made while the lock is still held.
    return fileSettingsBytes_;
}

}  // namespace brennot

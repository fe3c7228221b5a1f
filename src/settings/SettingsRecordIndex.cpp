/*
 * Builds and searches a list of where each record's payload lies in a binary settings file. Scan
 * walks the records from the header on, takes each one's keys from its payload and sorts the list,
 * so that Find can use a binary search. Several records may share a key; the one added last is in
 * effect, whether the list is sorted or not. Scan also drops the tie to the file on disk, so
 * BindToFile has to follow it before Describes can answer true.
 */
#include "settings/SettingsRecordIndex.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/BinaryIO.h"
#include "platform/CLocale.h"
#include "settings/BinarySettingsFormat.h"

namespace brennot::settings {

namespace {

// Position and size stay out of the key, so repeated records compare equal and Find can match a
// probe without knowing them.
auto Key(const SettingsRecordIndexEntry& e) { return std::make_tuple(e.type, e.view, e.sub, e.third); }

// -1 stands for "no such key": the layout gives a negative offset or the payload is too short. In
// a payload of 10 bytes, offset 6 is read and offset 7 gives -1.
std::int32_t WordAt(std::span<const std::uint8_t> payload, std::int32_t offset)
{
    if (offset < 0 || static_cast<std::size_t>(offset) + 4 > payload.size()) return -1;
    platform::ByteReader r(payload);
    r.Seek(static_cast<std::size_t>(offset));
    return r.I32();
}

}  // namespace

void FillIndexKeys(SettingsRecordIndexEntry& entry, std::span<const std::uint8_t> payload)
{
    const RecordLayout* layout = FindRecordLayout(entry.type);
    if (!layout) return;
    entry.view = WordAt(payload, layout->viewKey);
    entry.sub = WordAt(payload, layout->subKey);
    entry.third = WordAt(payload, layout->thirdKey);
    // The arena record keeps no element key.
    if (entry.type == 10022) entry.sub = -1;
}

void SettingsRecordIndex::Clear()
{
    entries_.clear();
    sorted_ = true;
    endMark_ = false;
    bound_ = false;
}

// Until Sort is called, Find searches the list backwards one entry at a time.
void SettingsRecordIndex::Add(const SettingsRecordIndexEntry& entry)
{
    entries_.push_back(entry);
    sorted_ = false;
}

// The sort has to be stable: entries with equal keys keep the order they were added in, which Find
// relies on to return the newest.
void SettingsRecordIndex::Sort()
{
    std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return Key(a) < Key(b); });
    sorted_ = true;
}

// The pointer leads into the list, so do not keep it across Add, Sort, Scan or Clear.
const SettingsRecordIndexEntry* SettingsRecordIndex::Find(std::uint16_t type, int view, int sub, int third) const
{
    SettingsRecordIndexEntry probe{type, view, sub, third, 0, 0};
    if (!sorted_) {
        // Later records of the same key are the ones in effect.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (Key(*it) == Key(probe)) return &*it;
        return nullptr;
    }
    auto range = std::equal_range(entries_.begin(), entries_.end(), probe,
                                  [](const auto& a, const auto& b) { return Key(a) < Key(b); });
    if (range.first == range.second) return nullptr;
    // The last of the equal entries is the one added last: with the same key at positions 100 and
    // 900, added in that order, this returns the one at 900.
    return &*(range.second - 1);
}

bool SettingsRecordIndex::Scan(std::span<const std::uint8_t> bytes, std::string* error)
{
    Clear();
    auto fail = [&](const std::string& message) {
        entries_.clear();
        if (error) *error = message;
        return false;
    };
    // A file that is exactly as long as its header passes and gives an empty index.
    if (bytes.size() < kBinaryHeaderSize) return fail("the file is shorter than its header");
    std::size_t pos = kBinaryHeaderSize;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < kRecordHeadSize) return fail("the file ends inside a record head");
        if (std::memcmp(bytes.data() + pos, "HZN_", 4) != 0)
            return fail(platform::formatC("no record mark at offset %zu", pos));
        // The type is stored low byte first: 0x26 0x27 gives 0x2726, which is 10022.
        const std::uint16_t type = static_cast<std::uint16_t>(bytes[pos + 4] | (bytes[pos + 5] << 8));
        // Type 0 marks the end of the records; what follows is not read.
        if (type == 0) {
            endMark_ = true;
            break;
        }
        const RecordLayout* layout = FindRecordLayout(type);
        // An unknown type ends the scan, since without a layout there is no payload size and the
        // next record cannot be found.
        if (!layout) return fail(platform::formatC("unknown record type %u at offset %zu", type, pos));
        const std::size_t at = pos + kRecordHeadSize;
        const auto size = RecordPayloadSize(*layout, bytes.subspan(at));
        // Compared with the bytes left, because at + *size could overflow. With 1000 bytes and
        // `at` 960, a payload of 40 fits and one of 41 does not.
        if (!size || *size > bytes.size() - at)
            return fail(platform::formatC("record %u at offset %zu is cut or out of range", type, pos));
        SettingsRecordIndexEntry e{type, -1, -1, -1, at, *size};
        FillIndexKeys(e, bytes.subspan(at, *size));
        Add(e);
        pos = at + *size;
    }
    Sort();
    return true;
}

// Call it once the file is completely written, since a later write changes the size or time noted
// here.
bool SettingsRecordIndex::BindToFile(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return bound_ = false;
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) return bound_ = false;
    path_ = std::filesystem::absolute(path, ec);
    fileSize_ = size;
    modified_ = modified;
    return bound_ = true;
}

bool SettingsRecordIndex::Describes(const std::filesystem::path& path) const
{
    if (!bound_) return false;
    std::error_code ec;
    // Paths are compared as text, so the same file reached through a link counts as another one.
    if (std::filesystem::absolute(path, ec) != path_) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size != fileSize_) return false;
    const auto modified = std::filesystem::last_write_time(path, ec);
    return !ec && modified == modified_;
}

}  // namespace brennot::settings

/*
 * Parses a block of back-to-back little-endian records into owned objects, and writes records out
 * in the same form. Two tables drive both directions: one gives the stored size of an id, the
 * other splits the variable ids into pieces. Reading hands each record to Add, which keeps file
 * order plus a per-id list of indexes into it, so lookups by id and by position reach the same
 * objects. On the writing side a builder fills a fixed record by offset and a writer appends it to
 * the stream.
 */
#include "engine/video/StructSet.h"

#include <algorithm>
#include <cstring>

namespace brennot {

namespace {

constexpr int kV = -1;  // variable size
// Indexed by id - 1000, and each size includes the 4-byte id: 1013 has 4, so it has no payload. No
// entry is 0, which leaves 0 to mean an unknown id. A kV entry needs a case in Layout, or its
// records would count as 8 bytes whatever their n.
constexpr std::array<int, StructSet::kIdCount> kSizes = {
    28, 16,  16, 12,  28,  20, 56,  68,  520, 32,  // 1000
    20, 28,  52, 4,   40,  20, kV,  16,  kV,  40,  // 1010
    kV, kV,  76, 76,  84,  32, 32,  32,  16,  kV,  // 1020
    kV, 148, kV, kV,  8,   96, kV,  12,  48,  12,  // 1030
    60, 16,  32, kV,  32,  44, 16,  28,  60,  16,  // 1040
    16, 20,  20, 20,  164, 48, 116, kV,  kV,  84,  // 1050
    28, 72,  72, 72,  kV,  kV, 20,  8,   12,  kV,  // 1060
    36, 44,  48, 24,  24,  8,  76,  84,  156, 40,  // 1070
    kV, 32,  36, 204, 100, 44, 68,  8,   16,  kV,  // 1080
    48, 60,  12, 8,   32,  48, 36,  108, 104, 12,  // 1090
    48, 32,  52, 204, 48,  52, 68,  220, 32,  40,  // 1100
    48,                                            // 1110
};

/// One piece of a variable layout: `fixed` bytes plus `perN` bytes per item.
struct Piece {
    std::size_t fixed;
    std::size_t perN;
};

// The pieces after the id and count, in stored order; none for an id without a case. For 1058 with
// n = 3 they take 4, 24 and 8 bytes, 44 with the 8-byte head.
std::vector<Piece> Layout(std::int32_t id)
{
    switch (id) {
    case 1016: return {{0, 1}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}};
    case 1018: return {{0, 1}, {0, 3}, {0, 1}, {0, 3}, {0, 3}, {0, 3}, {0, 3}};
    case 1020:
    case 1021:
    case 1032:
    case 1033:
    case 1043:
    case 1080: return {{0, 1}};
    case 1029: return {{0, 8}};
    // Head: an int, a 50-byte name, two flags, two 3-byte colours.
    case 1030: return {{4, 0}, {50, 0}, {1, 0}, {1, 0}, {3, 0}, {3, 0}, {0, 4}};
    case 1036: return {{16, 0}, {0, 1}};
    case 1057: return {{4, 0}, {0, 8}};
    case 1058: return {{4, 0}, {0, 8}, {8, 0}};
    case 1064: return {{0, 4}};
    case 1065: return {{0, 2}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}};
    case 1069:
    case 1089: return {{0, 4}, {0, 4}};
    default: return {};
    }
}

std::int32_t ReadI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

}  // namespace

// ---- StructSetRecord ---------------------------------------------------------

StructSetRecord::StructSetRecord(std::int32_t id, std::vector<std::uint8_t> bytes, std::int32_t count)
    : id_(id), count_(count), bytes_(std::move(bytes))
{
}

/// `n` little-endian bytes at `offset`; 0 when they lie outside.
static std::uint64_t ReadLE(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t n)
{
    // The offset is compared first because the unsigned subtraction would wrap for an offset past
    // the end.
    if (offset > bytes.size() || bytes.size() - offset < n) return 0;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
    return v;
}

std::int32_t StructSetRecord::I32(std::size_t offset) const
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLE(bytes_, offset, 4)));
}
std::int64_t StructSetRecord::I64(std::size_t offset) const
{
    return static_cast<std::int64_t>(ReadLE(bytes_, offset, 8));
}
float StructSetRecord::F32(std::size_t offset) const
{
    // The bits are copied, not converted as a number; the 0 of an out-of-range read becomes 0.0f.
    const auto b = static_cast<std::uint32_t>(ReadLE(bytes_, offset, 4));
    float v;
    std::memcpy(&v, &b, 4);
    return v;
}
double StructSetRecord::F64(std::size_t offset) const
{
    const std::uint64_t b = ReadLE(bytes_, offset, 8);
    double v;
    std::memcpy(&v, &b, 8);
    return v;
}
std::uint8_t StructSetRecord::U8(std::size_t offset) const
{
    return static_cast<std::uint8_t>(ReadLE(bytes_, offset, 1));
}

// The view points into the record's own bytes and must not outlive it. A field without a NUL gives
// all its bytes, and one running past the record is cut at its end.
std::string_view StructSetRecord::Text(std::size_t offset, std::size_t width) const
{
    if (offset >= bytes_.size()) return {};
    width = std::min(width, bytes_.size() - offset);
    const auto* p = reinterpret_cast<const char*>(bytes_.data() + offset);
    return std::string_view(p, strnlen(p, width));
}

// Adds up the piece sizes for this count, starting after the id and count: piece 2 of id 1030
// starts at 8 + 4 + 50 = 62. An array with n = 0 gives an empty span too, just like a bad k.
std::span<const std::uint8_t> StructSetRecord::Piece(int k) const
{
    if (count_ < 0 || k < 0) return {};
    const std::vector<std::size_t> sizes = StructSet::PieceSizes(id_, count_);
    if (k >= static_cast<int>(sizes.size())) return {};
    std::size_t offset = 8;
    for (int i = 0; i < k; ++i) offset += sizes[static_cast<std::size_t>(i)];
    const std::size_t n = sizes[static_cast<std::size_t>(k)];
    // The constructor does not compare the bytes with the count, so a record built too short is
    // caught here.
    if (offset > bytes_.size() || bytes_.size() - offset < n) return {};
    return std::span<const std::uint8_t>(bytes_).subspan(offset, n);
}

// ---- StructSet ---------------------------------------------------------------

int StructSet::RecordSize(std::int32_t id)
{
    if (id < kFirstId || id > kLastId) return 0;
    return kSizes[static_cast<std::size_t>(id - kFirstId)];
}

// The sum is 64-bit, so even the largest 32-bit count gives an exact size for ReadAll to compare
// with the bytes left. A valid result is at least 8, even for n = 0.
std::uint64_t StructSet::VariableSize(std::int32_t id, std::int64_t n)
{
    if (!IsVariable(id) || n < 0) return 0;
    std::uint64_t total = 8;
    for (const Piece& p : Layout(id)) total += p.fixed + p.perN * static_cast<std::uint64_t>(n);
    return total;
}

std::vector<std::size_t> StructSet::PieceSizes(std::int32_t id, std::int32_t n)
{
    std::vector<std::size_t> sizes;
    if (n < 0) return sizes;
    for (const Piece& p : Layout(id)) sizes.push_back(p.fixed + p.perN * static_cast<std::size_t>(n));
    return sizes;
}

// Appends to whatever the set already holds; a fresh read needs Release first.
std::uint64_t StructSet::ReadAll(std::span<const std::uint8_t> block)
{
    stoppedEarly_ = false;
    // Both sides are rounded up to even so that the padding byte is not taken for a record. An id
    // 1020 record with n = 3 fills 11 bytes of a 12-byte block: 11 rounds to 12, the loop ends and
    // 11 is returned.
    const std::uint64_t end = (block.size() + 1) & ~std::uint64_t{1};
    std::uint64_t pos = 0;
    while (((pos + 1) & ~std::uint64_t{1}) < end) {
        const std::uint64_t left = block.size() - pos;
        if (left < 4) {
            stoppedEarly_ = true;
            break;
        }
        const std::uint8_t* p = block.data() + pos;
        const std::int32_t id = ReadI32(p);
        const int fixed = RecordSize(id);
        std::uint64_t size = 0;
        std::int32_t count = -1;
        if (fixed > 0) {
            size = static_cast<std::uint64_t>(fixed);
        } else if (fixed == -1 && left >= 8) {
            count = ReadI32(p + 4);
            // The count is bounded by the block: a record never runs past it.
            size = count < 0 ? 0 : VariableSize(id, count);
        }
        // Size 0 means an unknown id, a negative count or a count field that is cut off. The next
        // record's start follows from this one's size, so reading cannot go on. The test comes
        // before the bytes are copied.
        if (size == 0 || size > left) {
            stoppedEarly_ = true;
            break;
        }
        Add(std::make_unique<StructSetRecord>(id, std::vector<std::uint8_t>(p, p + size), count));
        pos += size;
    }
    return pos;
}

void StructSet::Add(std::unique_ptr<StructSetRecord> record)
{
    if (!record || RecordSize(record->Id()) == 0) return;
    // The list's size before the push is the index the record is about to get. Indexes stay valid
    // because records are appended or all cleared together.
    byId_[static_cast<std::size_t>(record->Id() - kFirstId)].push_back(records_.size());
    records_.push_back(std::move(record));
}

int StructSet::GetRecordCount(std::int32_t id) const
{
    if (id < kFirstId || id > kLastId) return 0;
    return static_cast<int>(byId_[static_cast<std::size_t>(id - kFirstId)].size());
}

const StructSetRecord* StructSet::GetRecord(std::int32_t id, int n) const
{
    if (n < 0 || n >= GetRecordCount(id)) return nullptr;
    return records_[byId_[static_cast<std::size_t>(id - kFirstId)][static_cast<std::size_t>(n)]].get();
}

// Looks for the record by address in a linear scan, so an equal record from another set gives
// null. k = 0 gives the record itself.
const StructSetRecord* StructSet::GetFollowingRecord(const StructSetRecord* record, int k) const
{
    if (!record || k < 0) return nullptr;
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [record](const auto& r) { return r.get() == record; });
    if (it == records_.end()) return nullptr;
    const auto index = static_cast<std::size_t>(it - records_.begin()) + static_cast<std::size_t>(k);
    return index < records_.size() ? records_[index].get() : nullptr;
}

// id1 and id2 share one count. With 1005, 1007, 1008, 1005, 1007 in the set, id 1005, k = 1 and n
// = 2 for 1007 or 1008 give the 1008; n = 3 gives the last 1007, as the search does not stop at
// the next 1005.
const StructSetRecord* StructSet::FindRecordAfter(std::int32_t id, int k, std::int32_t id1, std::int32_t id2,
                                                  int n) const
{
    if (k < 0 || n < 0 || (k == 0 && n == 0)) return nullptr;
    std::size_t start = 0;
    if (k > 0) {
        // The count is 0 for an id out of range, so this also guards the index into byId_.
        if (k > GetRecordCount(id)) return nullptr;
        const std::size_t at = byId_[static_cast<std::size_t>(id - kFirstId)][static_cast<std::size_t>(k - 1)];
        if (n == 0) return records_[at].get();
        start = at + 1;
    }
    int seen = 0;
    for (std::size_t i = start; i < records_.size(); ++i) {
        const std::int32_t rid = records_[i]->Id();
        if ((rid == id1 || rid == id2) && ++seen == n) return records_[i].get();
    }
    return nullptr;
}

// Destroys the records, so pointers obtained from the lookups dangle afterwards.
void StructSet::Release()
{
    records_.clear();
    for (auto& list : byId_) list.clear();
    stoppedEarly_ = false;
}

// ---- Writing -----------------------------------------------------------------

StructSetRecordBuilder::StructSetRecordBuilder(std::int32_t id)
    : id_(id), bytes_(static_cast<std::size_t>(std::max(StructSet::RecordSize(id), 4)), 0)
{
    // The buffer has at least 4 bytes even for a variable or unknown id, so the id fits;
    // StructSetWriter::Add refuses such a record later.
    I32(0, id);
}

void StructSetRecordBuilder::Put(std::size_t offset, std::uint64_t v, std::size_t n)
{
    // A value that does not fit the record is a builder's mistake; it is
    // dropped rather than allowed to change the record's size.
    if (offset > bytes_.size() || bytes_.size() - offset < n) return;
    for (std::size_t i = 0; i < n; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

StructSetRecordBuilder& StructSetRecordBuilder::I32(std::size_t offset, std::int32_t v)
{
    Put(offset, static_cast<std::uint32_t>(v), 4);
    return *this;
}
StructSetRecordBuilder& StructSetRecordBuilder::I64(std::size_t offset, std::int64_t v)
{
    Put(offset, static_cast<std::uint64_t>(v), 8);
    return *this;
}
StructSetRecordBuilder& StructSetRecordBuilder::F32(std::size_t offset, float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    Put(offset, b, 4);
    return *this;
}
StructSetRecordBuilder& StructSetRecordBuilder::F64(std::size_t offset, double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    Put(offset, b, 8);
    return *this;
}
StructSetRecordBuilder& StructSetRecordBuilder::U8(std::size_t offset, std::uint8_t v)
{
    Put(offset, v, 1);
    return *this;
}
// Zeroes the rest of the field, so nothing of a longer earlier text remains. With width 8, nine
// characters are cut to seven and a NUL. A field not wholly inside the record is left as it was.
StructSetRecordBuilder& StructSetRecordBuilder::Text(std::size_t offset, std::string_view text, std::size_t width)
{
    if (width == 0 || offset > bytes_.size() || bytes_.size() - offset < width) return *this;
    const std::size_t n = std::min(text.size(), width - 1);  // always NUL-terminated
    std::memcpy(bytes_.data() + offset, text.data(), n);
    std::memset(bytes_.data() + offset + n, 0, width - n);
    return *this;
}

bool StructSetWriter::Add(const StructSetRecordBuilder& record)
{
    if (StructSet::RecordSize(record.Id()) <= 0) return false;
    bytes_.insert(bytes_.end(), record.Bytes().begin(), record.Bytes().end());
    ++records_;
    return true;
}

bool StructSetWriter::AddVariable(std::int32_t id, std::int32_t n,
                                  const std::vector<std::span<const std::uint8_t>>& pieces)
{
    if (!StructSet::IsVariable(id) || n < 0) return false;
    const std::vector<std::size_t> sizes = StructSet::PieceSizes(id, n);
    if (pieces.size() != sizes.size()) return false;
    // All sizes are checked before the first byte is appended, so a refused record leaves the
    // stream unchanged. With n = 0 the empty arrays must still be passed.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (pieces[i].size() != sizes[i]) return false;
    PutI32(bytes_, id);
    PutI32(bytes_, n);
    for (const auto& p : pieces) bytes_.insert(bytes_.end(), p.begin(), p.end());
    ++records_;
    return true;
}

std::vector<std::uint8_t> StructSetWriter::Block() const
{
    // Padding a copy lets more records be appended later without a stray byte between them; Length
    // does not count the padding.
    std::vector<std::uint8_t> block = bytes_;
    if (block.size() % 2 != 0) block.push_back(0);
    return block;
}

}  // namespace brennot

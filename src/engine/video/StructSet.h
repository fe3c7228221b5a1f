#pragma once
// The settings record set of a recording (the "ZVST" payload): the source's
// complete settings as records back to back, each a 32-bit id 1000-1110
// followed by its payload. Ids of fixed size always occupy exactly their
// table size; seventeen ids carry a count n and arrays sized from it. The
// block ends with one zero byte when the records add up to an odd length.
//
// StructSet reads a block into records (and keeps them in file order and per
// id); StructSetWriter is the builders' side, which appends records and gives
// the even-length block the recorder stores.
//
// Threading: not thread-safe; each set belongs to one source and is used
// under that source's engine lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace brennot {

/// One record of a record set: its bytes as stored, from the id onward.
class StructSetRecord {
public:
    StructSetRecord(std::int32_t id, std::vector<std::uint8_t> bytes, std::int32_t count = -1);

    std::int32_t Id() const { return id_; }
    /// The count n of a variable-size record; -1 for a fixed-size one.
    std::int32_t Count() const { return count_; }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

    /// Values at a byte offset from the record's start (the id is at 0);
    /// 0 when the value would lie outside the record.
    std::int32_t I32(std::size_t offset) const;
    std::int64_t I64(std::size_t offset) const;
    float F32(std::size_t offset) const;
    double F64(std::size_t offset) const;
    std::uint8_t U8(std::size_t offset) const;
    /// Text in a fixed field of `width` bytes, up to its first NUL.
    std::string_view Text(std::size_t offset, std::size_t width) const;
    /// Piece k of a variable-size record after its id and count, in the
    /// order of its layout (fixed parts and arrays alike); empty when absent.
    std::span<const std::uint8_t> Piece(int k) const;

private:
    std::int32_t id_;
    std::int32_t count_;
    std::vector<std::uint8_t> bytes_;
};

class StructSet {
public:
    static constexpr std::int32_t kFirstId = 1000;
    static constexpr std::int32_t kLastId = 1110;
    static constexpr int kIdCount = kLastId - kFirstId + 1;

    /// Stored size of a fixed-size id (with its id); -1 for a variable-size
    /// id, 0 for an id outside 1000-1110.
    static int RecordSize(std::int32_t id);
    static bool IsVariable(std::int32_t id) { return RecordSize(id) == -1; }
    /// Size of a variable-size record with count n (0 for another id).
    static std::uint64_t VariableSize(std::int32_t id, std::int64_t n);
    /// Sizes of the pieces of a variable-size record after its id and count.
    static std::vector<std::size_t> PieceSizes(std::int32_t id, std::int32_t n);

    StructSet() = default;
    StructSet(const StructSet&) = delete;
    StructSet& operator=(const StructSet&) = delete;

    /// Reads records from the block's start until the position, rounded up
    /// to even, reaches the block's length rounded up to even, or a record
    /// cannot be read (an id outside 1000-1110, a negative count, or a record
    /// running past the block: the records read so far stay). Returns the
    /// final position.
    std::uint64_t ReadAll(std::span<const std::uint8_t> block);
    /// The block held more than the records read (see ReadAll).
    bool StoppedEarly() const { return stoppedEarly_; }

    int GetRecordCount(std::int32_t id) const;
    /// The n-th record (from 0) of the id, in reading order.
    const StructSetRecord* GetRecord(std::int32_t id, int n) const;
    /// The record k places after `record` in file order.
    const StructSetRecord* GetFollowingRecord(const StructSetRecord* record, int k) const;
    /// Skips to the k-th (from 1) record of `id` (k = 0: the set's start);
    /// from the record after it, returns the n-th (from 1) record whose id is
    /// id1 or id2; n = 0 returns the k-th record of `id` itself.
    const StructSetRecord* FindRecordAfter(std::int32_t id, int k, std::int32_t id1, std::int32_t id2, int n) const;

    std::size_t size() const { return records_.size(); }
    const StructSetRecord& At(std::size_t i) const { return *records_.at(i); }
    void Add(std::unique_ptr<StructSetRecord> record);
    void Release();

private:
    std::vector<std::unique_ptr<StructSetRecord>> records_;
    std::array<std::vector<std::size_t>, kIdCount> byId_{};
    bool stoppedEarly_ = false;
};

/// Builds the fixed part of one record: a zeroed record of the id's table
/// size with values placed by offset (from the record's start).
class StructSetRecordBuilder {
public:
    explicit StructSetRecordBuilder(std::int32_t id);
    StructSetRecordBuilder& I32(std::size_t offset, std::int32_t v);
    StructSetRecordBuilder& I64(std::size_t offset, std::int64_t v);
    StructSetRecordBuilder& F32(std::size_t offset, float v);
    StructSetRecordBuilder& F64(std::size_t offset, double v);
    StructSetRecordBuilder& U8(std::size_t offset, std::uint8_t v);
    StructSetRecordBuilder& Text(std::size_t offset, std::string_view text, std::size_t width);
    std::int32_t Id() const { return id_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    void Put(std::size_t offset, std::uint64_t v, std::size_t n);
    std::int32_t id_;
    std::vector<std::uint8_t> bytes_;
};

/// The memory stream the builders append records to.
class StructSetWriter {
public:
    /// A fixed-size record (false for a variable-size or unknown id).
    bool Add(const StructSetRecordBuilder& record);
    /// A variable-size record: id, n, then its pieces in layout order, each
    /// of the size the layout gives for n (false when a piece differs).
    bool AddVariable(std::int32_t id, std::int32_t n, const std::vector<std::span<const std::uint8_t>>& pieces);
    std::size_t Length() const { return bytes_.size(); }
    int RecordCount() const { return records_; }
    /// The payload as stored: the records, then one zero byte when their
    /// length is odd.
    std::vector<std::uint8_t> Block() const;

private:
    std::vector<std::uint8_t> bytes_;
    int records_ = 0;
};

}  // namespace brennot

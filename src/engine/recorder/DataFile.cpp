/*
 * Writes the binary record files of a recording. Each opener encodes its own header and hands
 * Create a fixed record size; the WriteRow methods then append records of just that size, and
 * Close works out the count from the bytes in the file and patches it into the prefix. Header and
 * row encoding must therefore change together, and DataFileReader has to follow.
 */
#include "engine/recorder/DataFile.h"

#include <algorithm>

#include "platform/BinaryIO.h"

namespace brennot {

using platform::ByteWriter;

// An error while closing is lost here; a caller that needs to know calls Close itself first.
BinaryRecordFile::~BinaryRecordFile() { Close(); }

bool BinaryRecordFile::Create(const std::filesystem::path& path, std::uint16_t layoutKind,
                              std::span<const std::uint8_t> rest, std::size_t recordSize, std::string* error)
{
    // An object that still has a file open finishes that one first, so its count is patched before
    // the members are reused.
    Close();
    if (!out_.Open(path, 64 * 1024, error)) return false;
    path_ = path;
    records_ = 0;
    recordSize_ = recordSize;
    failed_ = false;
    ByteWriter w;
    w.U8(kFormatByte);
    w.U8(0);
    w.U16(layoutKind);
    w.U32(0);  // record count, set at close
    w.Bytes(rest);
    // Records start here, and Close and DropRecordsFrom measure from it. For a track file it is 8
    // + 4 + 4 + 1 + 12 + 3 = 32.
    headerBytes_ = w.size();
    if (!out_.WriteNow(w.data())) {
        if (error) *error = "cannot write the header of " + path.string();
        out_.Close();
        return false;
    }
    return true;
}

bool BinaryRecordFile::WriteRecord(std::span<const std::uint8_t> record)
{
    // One failed append stops all later ones: a record placed after a partial one would be out of
    // step with the record size.
    if (!out_.IsOpen() || failed_) return false;
    if (!out_.Append(record)) {
        failed_ = true;
        return false;
    }
    ++records_;
    return true;
}

bool BinaryRecordFile::Close(std::string* error)
{
    if (!out_.IsOpen()) return true;
    bool ok = !failed_ && out_.Flush();
    // A failed write may have left part of a record behind; the count covers
    // the whole records in the file, which is what a reader steps through.
    const std::uint64_t whole = recordSize_ ? (out_.BytesWritten() - headerBytes_) / recordSize_ : 0;
    // With a 32-byte header and 20-byte records, a file of 99 bytes gives (99 - 32) / 20 = 3 whole
    // records; the 7 bytes left over are not counted. The minimum keeps the count from exceeding
    // the appends that succeeded.
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, records_));
    std::uint8_t bytes[4];
    // Lowest byte first: a count of 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(count >> (8 * i));
    // Patch and close run even after an earlier failure, so that the records already written stay
    // countable; the failure still shows in the result.
    if (!out_.Patch(kCountOffset, bytes)) ok = false;
    if (!out_.Close()) ok = false;
    if (!ok && error) *error = "writing " + path_.string() + " failed";
    return ok;
}

bool BinaryRecordFile::DropRecordsFrom(std::int32_t frameIndex)
{
    // The search reads the frame index from the first four bytes of a record, so a shorter record
    // cannot be searched. Flushing first brings buffered rows into the file before they are read
    // back.
    if (!out_.IsOpen() || recordSize_ < 4 || !out_.Flush()) return false;
    const std::uint64_t whole = std::min<std::uint64_t>((out_.BytesWritten() - headerBytes_) / recordSize_, records_);
    auto indexOf = [this](std::uint64_t record, std::int32_t& index) {
        std::uint8_t b[4];
        if (!out_.ReadAt(headerBytes_ + record * recordSize_, b)) return false;
        index = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                          static_cast<std::uint32_t>(b[2]) << 16 |
                                          static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    };
    // The first record at or past the frame.
    std::uint64_t lo = 0, hi = whole;
    // Binary search, which relies on frame indices never decreasing. With indices 0 to 4 and frame
    // 3, mid goes 2, 4, 3 and lo ends at 3, so three records stay. Among equal indices it stops at
    // the first.
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        std::int32_t index = 0;
        if (!indexOf(mid, index)) return false;
        if (index < frameIndex)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == whole) return true;
    if (!out_.Truncate(headerBytes_ + lo * recordSize_)) {
        // The file's end is now uncertain, so further records are refused and Close reports a
        // failure.
        failed_ = true;
        return false;
    }
    // Later appends count on from here, and Close uses this as its upper limit.
    records_ = static_cast<std::uint32_t>(lo);
    return true;
}

namespace {

// The shape position restarts at 0 for each fibre. A polygon stores one geometry value, its ids a
// second time, a point count and the points; any other type stores the whole geometry array. The
// reader branches on the type in the same way.
void writeShapes(ByteWriter& w, const DataFileFiber& fiber)
{
    std::int32_t shapeIndex = 0;
    for (const DataFileShape& s : fiber.shapes) {
        w.Fourcc("HZN_");
        w.U16(s.type);
        w.I32(fiber.channel);
        w.I32(fiber.zoneIndex);
        w.I32(shapeIndex);
        w.I32(s.combine);
        if (s.type == DataFileShape::kPolygon) {
            w.F32(s.geometry[0]);
            w.I32(fiber.channel);
            w.I32(fiber.zoneIndex);
            w.I32(shapeIndex);
            w.I32(static_cast<std::int32_t>(s.points.size()));
            for (const auto& p : s.points) {
                w.F32(p[0]);
                w.F32(p[1]);
            }
        } else {
            for (float g : s.geometry) w.F32(g);
        }
        ++shapeIndex;
    }
}

}  // namespace

std::vector<std::uint8_t> DataFile::EncodeFiberLayout(std::span<const DataFileFiber> fibers)
{
    ByteWriter w;
    w.U32(static_cast<std::uint32_t>(fibers.size()));
    for (const DataFileFiber& f : fibers) {
        w.I32(f.channel);
        w.I32(f.zoneIndex);
        w.I32(f.fiberNumber);
        // A fixed width keeps the block at kFiberBlockBytes: 12 bytes of ids, 52 of name, 8 for
        // value and shape count, 6 of colour, then the flags and two zeros make 84.
        w.FixedString(f.name, 52);
        w.I32(f.zoneValue);
        w.I32(static_cast<std::int32_t>(f.shapes.size()));
        // Colours are stored blue, green, red.
        w.U8(f.lineRgb[2]);
        w.U8(f.lineRgb[1]);
        w.U8(f.lineRgb[0]);
        w.U8(f.fillRgb[2]);
        w.U8(f.fillRgb[1]);
        w.U8(f.fillRgb[0]);
        for (std::uint8_t flag : f.flags) w.U8(flag);
        w.Zeros(2);
        for (double t : f.windows) w.F64(t);
        writeShapes(w, f);
    }
    return w.Take();
}

bool DataFile::OpenTrack(const std::filesystem::path& path, const RecordedObjects& objects, std::string* error)
{
    ByteWriter w;
    w.I32(objects.kind);
    w.I32(objects.activeCount);
    w.U8(objects.motionMeasure ? 1 : 0);
    for (std::uint8_t a : objects.active) w.U8(a ? 1 : 0);
    w.Zeros(3);
    values_ = static_cast<std::size_t>(objects.ValuesPerFrame());
    // The 12 is the 4-byte frame index plus the 8-byte time. One object with a motion measure has
    // 3 values, so 24 bytes a record.
    return Create(path, kTrackLayout, w.data(), 12 + 4 * values_, error);
}

bool DataFile::OpenPhotometry(const std::filesystem::path& path, std::span<const DataFileFiber> fibers,
                              std::string* error)
{
    // Raw value, baseline and response for each fibre: two fibres give 6 values and 36-byte
    // records.
    values_ = 3 * fibers.size();
    return Create(path, kPhotometryLayout, EncodeFiberLayout(fibers), 12 + 4 * values_, error);
}

bool DataFile::WriteRow(std::int32_t frameIndex, double seconds, std::span<const float> values)
{
    ByteWriter w;
    w.I32(frameIndex);
    w.F64(seconds);
    // The loop runs over values_, not over the input, so the record keeps its size: with 4
    // expected and 2 given, the last two become -1.
    for (std::size_t i = 0; i < values_; ++i) w.F32(i < values.size() ? values[i] : -1.0f);
    return WriteRecord(w.data());
}

bool InputEventDataFile::Open(const std::filesystem::path& path, std::span<const InputEventInfo> events,
                              std::string* error)
{
    ByteWriter w;
    w.U32(static_cast<std::uint32_t>(events.size()));
    for (const InputEventInfo& e : events) {
        w.I32(e.index);
        w.I32(e.eventNumber);
        w.FixedString(e.name, 52);
        w.I32(e.inputLine);
        w.U8(e.rgb[0]);
        w.U8(e.rgb[1]);
        w.U8(e.rgb[2]);
        w.U8(0);
    }
    events_ = events.size();
    // One state byte per event: three events make 15-byte records. The layout kind equals that of
    // a track file, so the reader tells the two apart by their headers.
    return Create(path, 0, w.data(), 12 + events_, error);
}

bool InputEventDataFile::WriteRow(std::int32_t frameIndex, double seconds, std::span<const std::uint8_t> states)
{
    ByteWriter w;
    w.I32(frameIndex);
    w.F64(seconds);
    for (std::size_t i = 0; i < events_; ++i) w.U8(i < states.size() ? states[i] : 0);
    return WriteRecord(w.data());
}

}  // namespace brennot

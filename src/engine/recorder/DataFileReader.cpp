/*
 * Loads a recorded data file whole into memory, checks its header and decodes records on request.
 * Open and OpenInputEvents both go through ReadPrefix, parse their own header and end in Finish,
 * which fixes where records start, how long they are and how many can be read. Record relies on
 * those values, so an opener must have succeeded first. Field order and sizes mirror the writers
 * in DataFile.cpp.
 */
#include "engine/recorder/DataFileReader.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/recorder/DataFile.h"
#include "platform/BinaryIO.h"

namespace brennot {

using platform::ByteReader;

namespace {
// Larger counts are taken as damage, which bounds the parsing loops when a header is corrupt.
constexpr std::uint32_t kMaxFibers = 4096;
constexpr std::uint32_t kMaxShapes = 4096;

// The track header as the writer makes it. The input-event file carries the
// same layout kind, so only a header that fits every rule is a track header.
bool isTrackHeader(const RecordedObjects& o, std::uint8_t motion, const std::uint8_t (&pad)[3])
{
    if (o.kind < RecordedObjects::kNone || o.kind > RecordedObjects::kBody) return false;
    // A motion measure is accepted only together with body tracking, and the flag must be exactly
    // 0 or 1.
    if (motion > 1 || (motion && o.kind != RecordedObjects::kBody)) return false;
    if (pad[0] || pad[1] || pad[2]) return false;
    int set = 0;
    for (std::size_t i = 0; i < o.active.size(); ++i) {
        if (o.active[i] > 1) return false;
        // LED tracking may use only the first three slots.
        if (o.active[i] && o.kind == RecordedObjects::kLeds && i >= 3) return false;
        set += o.active[i];
    }
    // The flags must agree with the stored count: two flags set beside a count of 3 is refused.
    if (set != o.activeCount) return false;
    if (o.kind == RecordedObjects::kNone) return set == 0;
    if (o.kind == RecordedObjects::kBody) return set == 1 && o.active[0] == 1;
    return true;
}
}  // namespace

bool DataFileReader::ReadPrefix(const std::filesystem::path& path, std::string* error)
{
    *this = DataFileReader();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path.string();
        return false;
    }
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ByteReader r(bytes_);
    const std::uint8_t format = r.U8();
    r.U8();
    layout_ = r.U16();
    stored_ = r.U32();
    // The one check after all the reads also refuses a file too short to hold the prefix.
    if (!r.Ok() || format != BinaryRecordFile::kFormatByte) {
        if (error) *error = path.string() + " is not a data file of this program";
        return false;
    }
    return true;
}

bool DataFileReader::Finish(std::size_t dataStart, std::size_t recordSize, std::string* error)
{
    // A zero record size would divide by zero below, and a start past the end would make the
    // unsigned subtraction wrap.
    if (dataStart > bytes_.size() || recordSize == 0) {
        if (error) *error = "the data file is damaged";
        return false;
    }
    const std::size_t whole = (bytes_.size() - dataStart) / recordSize;
    // A closed file holds exactly the records its count gives (a copy cut
    // short may hold fewer); more bytes than that mean another layout.
    if (stored_ != 0 && (whole > stored_ || (whole == stored_ && (bytes_.size() - dataStart) % recordSize != 0))) {
        if (error) *error = "the data file holds more than its " + std::to_string(stored_) + " records";
        return false;
    }
    dataStart_ = dataStart;
    recordSize_ = recordSize;
    const std::uint32_t present = static_cast<std::uint32_t>(std::min<std::size_t>(whole, 0xFFFFFFFFu));
    // A stored count of 0 means the file was never closed or holds no records, so the whole
    // records present are used. With 20-byte records and 67 data bytes, a count of 0 or 5 gives 3
    // readable records, while a count of 3 was refused above because of the 7 extra bytes.
    records_ = stored_ == 0 ? present : std::min(stored_, present);
    return true;
}

bool DataFileReader::Open(const std::filesystem::path& path, std::string* error)
{
    if (!ReadPrefix(path, error)) return false;
    ByteReader r(bytes_);
    r.Seek(8);
    if (layout_ == DataFile::kTrackLayout) {
        objects_.kind = r.I32();
        objects_.activeCount = r.I32();
        const std::uint8_t motion = r.U8();
        objects_.motionMeasure = motion != 0;
        for (auto& a : objects_.active) a = r.U8();
        std::uint8_t pad[3];
        for (auto& b : pad) b = r.U8();
        // Checked before ValuesPerFrame is used, since the record size is derived from these
        // fields.
        if (!r.Ok() || !isTrackHeader(objects_, motion, pad)) {
            if (error) *error = path.string() + " is not a track data file, or its track header is damaged";
            return false;
        }
        values_ = static_cast<std::size_t>(objects_.ValuesPerFrame());
        return Finish(DataFile::kTrackDataStart, 12 + 4 * values_, error);
    }
    if (layout_ != DataFile::kPhotometryLayout) {
        if (error) *error = "unknown layout kind in " + path.string();
        return false;
    }
    const std::uint32_t count = r.U32();
    // A fibre takes at least 84 bytes plus three 8-byte windows, 108 in all, so a count that the
    // remaining bytes cannot hold is refused before the loop. Shapes come on top and are checked
    // one by one.
    if (!r.Ok() || count > kMaxFibers || !r.Fits(count, DataFile::kFiberBlockBytes + 24)) {
        if (error) *error = "the fibre layout of " + path.string() + " is damaged";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        DataFileFiber f;
        f.channel = r.I32();
        f.zoneIndex = r.I32();
        f.fiberNumber = r.I32();
        f.name = r.FixedString(52);
        f.zoneValue = r.I32();
        const std::int32_t shapes = r.I32();
        f.lineRgb[2] = r.U8();
        f.lineRgb[1] = r.U8();
        f.lineRgb[0] = r.U8();
        f.fillRgb[2] = r.U8();
        f.fillRgb[1] = r.U8();
        f.fillRgb[0] = r.U8();
        for (auto& flag : f.flags) flag = r.U8();
        r.Skip(2);
        for (double& t : f.windows) t = r.F64();
        // The shape count comes from the file as a signed number, so it is checked for sign and
        // size before it drives the loop.
        if (!r.Ok() || shapes < 0 || static_cast<std::uint32_t>(shapes) > kMaxShapes) {
            if (error) *error = "the fibre layout of " + path.string() + " is damaged";
            return false;
        }
        for (std::int32_t k = 0; k < shapes; ++k) {
            DataFileShape s;
            // The tag at the start of every shape shows at once when parsing has lost its place,
            // for instance after a wrong shape type.
            if (r.Fourcc() != "HZN_") {
                if (error) *error = "a shape record of " + path.string() + " is damaged";
                return false;
            }
            s.type = r.U16();
            r.I32();
            r.I32();
            r.I32();  // source, zone and shape position
            s.combine = r.I32();
            if (s.type == DataFileShape::kPolygon) {
                s.geometry[0] = r.F32();
                // The polygon's second copy of source, zone and shape position is skipped.
                r.I32();
                r.I32();
                r.I32();
                const std::uint32_t m = r.U32();
                // Each point is two 4-byte floats. Checking the count against the bytes left comes
                // before the resize, so a damaged count cannot ask for a huge allocation.
                if (!r.Ok() || !r.Fits(m, 8)) {
                    if (error) *error = "a polygon of " + path.string() + " is damaged";
                    return false;
                }
                s.points.resize(m);
                for (auto& p : s.points) {
                    p[0] = r.F32();
                    p[1] = r.F32();
                }
            } else {
                for (float& g : s.geometry) g = r.F32();
            }
            f.shapes.push_back(std::move(s));
        }
        // Catches a file that ends inside a shape's geometry, which the loop above does not check
        // itself.
        if (!r.Ok()) {
            if (error) *error = "the fibre layout of " + path.string() + " is damaged";
            return false;
        }
        fibers_.push_back(std::move(f));
    }
    values_ = 3 * fibers_.size();
    // The layout varies in length with its shapes, so records start wherever parsing stopped.
    return Finish(r.Position(), 12 + 4 * values_, error);
}

bool DataFileReader::OpenInputEvents(const std::filesystem::path& path, std::string* error)
{
    if (!ReadPrefix(path, error)) return false;
    // Makes Record decode state bytes instead of floats.
    inputEvents_ = true;
    if (layout_ != 0) {
        if (error) *error = path.string() + " is not an input-event file (layout kind " + std::to_string(layout_) + ")";
        return false;
    }
    ByteReader r(bytes_);
    r.Seek(8);
    const std::uint32_t count = r.U32();
    if (!r.Ok() || !r.Fits(count, InputEventDataFile::kEventBlockBytes)) {
        if (error) *error = "the input-event header of " + path.string() + " is damaged";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        InputEventInfo e;
        e.index = r.I32();
        e.eventNumber = r.I32();
        // The raw position is kept because the terminator is looked for in the stored bytes, not
        // in the decoded name. The Fits check before the loop keeps the 52-byte range inside the
        // file.
        const std::size_t nameAt = r.Position();
        e.name = r.FixedString(52);
        e.inputLine = r.I32();
        e.rgb[0] = r.U8();
        e.rgb[1] = r.U8();
        e.rgb[2] = r.U8();
        const std::uint8_t pad = r.U8();
        // The writer ends every name with a NUL and zeroes the fourth colour byte.
        const auto name = std::span<const std::uint8_t>(bytes_).subspan(nameAt, 52);
        // These rules help to refuse a track file opened here by mistake, which passes the layout
        // test above because both kinds are 0.
        if (!r.Ok() || pad != 0 || std::find(name.begin(), name.end(), 0) == name.end()) {
            if (error) *error = path.string() + " is not an input-event file, or its event list is damaged";
            return false;
        }
        events_.push_back(std::move(e));
    }
    values_ = events_.size();
    // With no events a record is still 12 bytes: index and time.
    return Finish(r.Position(), 12 + values_, error);
}

std::optional<DataFileRecord> DataFileReader::Record(std::uint32_t i) const
{
    if (i >= records_) return std::nullopt;
    // The reader is limited to this one record. With data starting at 32 and 20-byte records,
    // record 2 begins at byte 72.
    ByteReader r(bytes_.data() + dataStart_ + static_cast<std::size_t>(i) * recordSize_, recordSize_);
    DataFileRecord rec;
    rec.frameIndex = r.I32();
    rec.seconds = r.F64();
    // Only one of the two lists is filled; the other stays empty.
    if (inputEvents_) {
        rec.states.resize(values_);
        for (auto& s : rec.states) s = r.U8();
    } else {
        rec.values.resize(values_);
        for (auto& v : rec.values) v = r.F32();
    }
    if (!r.Ok()) return std::nullopt;
    return rec;
}

}  // namespace brennot

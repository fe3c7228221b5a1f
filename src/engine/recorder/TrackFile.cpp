/*
 * Formats track and coordinates rows as text and hands them to a RowOutput, which buffers them.
 * The header goes straight to the file and its length is kept in headerBytes_, the limit below
 * which DropRowsFrom never cuts; it therefore has to be written before any row. rows_ counts
 * accepted rows, including those still waiting in memory. After a failed write or cut, failed_
 * refuses further rows until the next Open.
 */
#include "engine/recorder/TrackFile.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace brennot {

namespace {

void appendFixed(std::string& s, double v, int decimals)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) {
        s.append(buf, r.ptr);
    } else {
        // A value too long for the buffer, such as 1e70, is written as 0, so the columns after it
        // keep their places.
        s += "0";
    }
}

void appendInt(std::string& s, std::int64_t v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

}  // namespace

// The result is dropped here; an owner that must know whether rows were lost calls Close itself
// first.
TrackFile::~TrackFile() { Close(); }

bool TrackFile::Open(const std::filesystem::path& path, std::string* error)
{
    Close();
    if (!out_.Open(path, kStreamBuffer, error)) return false;
    path_ = path;
    headerBytes_ = 0;
    rows_ = 0;
    failed_ = false;
    return true;
}

bool TrackFile::Put(const std::string& text, bool now)
{
    if (!out_.IsOpen() || failed_) return false;
    const auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // WriteNow sends the waiting rows ahead of the text, so the order in the file is the order of
    // the calls.
    if (!(now ? out_.WriteNow(bytes) : out_.Append(bytes))) {
        failed_ = true;
        return false;
    }
    return true;
}

std::string TrackFile::FormatCoordinatesHeader(const RecordedObjects& objects)
{
    std::string s = "Frame,Time";
    switch (objects.kind) {
    case RecordedObjects::kBody:
        s += ",X,Y";
        if (objects.motionMeasure) s += ",MotionMeasure";
        break;
    case RecordedObjects::kLeds:
        for (int i = 0; i < 3; ++i) {
            // Columns are numbered by position, not by count: with LEDs 1 and 3 active the header
            // names LED1 and LED3. Row values must come in this same order.
            if (!objects.active[static_cast<std::size_t>(i)]) continue;
            std::string n = std::to_string(i + 1);
            s.append(",LED").append(n).append("_X,LED").append(n).append("_Y");
        }
        break;
    case RecordedObjects::kMarkers:
        for (int i = 0; i < 12; ++i) {
            if (!objects.active[static_cast<std::size_t>(i)]) continue;
            std::string n = std::to_string(i + 1);
            s.append(",Mrk").append(n).append("_X,Mrk").append(n).append("_Y");
        }
        break;
    default: break;
    }
    s += "\n";  // also with nothing tracked, so the first row starts its own line
    return s;
}

std::string TrackFile::FormatTextRow(std::int64_t frameNumber, double seconds, std::span<const std::uint16_t> words,
                                     bool tenBit)
{
    std::string s;
    s.reserve(32 + 6 * words.size());
    appendInt(s, frameNumber);
    s += ", ";
    appendFixed(s, seconds, 6);
    for (std::uint16_t w : words) {
        s += ',';
        // With tenBit the upper six bits are dropped: 3077 (0xC05) is written as 5.
        appendInt(s, tenBit ? (w & 0x3FF) : w);
    }
    s += '\n';
    return s;
}

std::string TrackFile::FormatCoordinatesRow(std::int64_t frameNumber, double seconds, std::span<const float> values)
{
    std::string s;
    s.reserve(32 + 10 * values.size());
    appendInt(s, frameNumber);
    s += ", ";
    appendFixed(s, seconds, 5);
    for (float v : values) {
        // Frame 7 at 0.25 s with values 12.5 and -1 gives "7, 0.25000,12.500,-10000".
        if (v < 0.0f) {
            s += ",-10000";
        } else {
            s += ',';
            appendFixed(s, static_cast<double>(v), 3);
        }
    }
    s += '\n';
    return s;
}

bool TrackFile::WriteCoordinatesHeader(const RecordedObjects& objects)
{
    if (!Put(FormatCoordinatesHeader(objects), true)) return false;
    // WriteNow leaves nothing waiting, so the byte count at this point is exactly where the first
    // row will start.
    headerBytes_ = out_.BytesWritten();
    return true;
}

bool TrackFile::WriteTextRow(std::int64_t frameNumber, double seconds, std::span<const std::uint16_t> words,
                             bool tenBit)
{
    if (!Put(FormatTextRow(frameNumber, seconds, words, tenBit), false)) return false;
    ++rows_;
    return true;
}

bool TrackFile::WriteCoordinatesRow(std::int64_t frameNumber, double seconds, std::span<const float> values)
{
    if (!Put(FormatCoordinatesRow(frameNumber, seconds, values), false)) return false;
    ++rows_;
    return true;
}

// Walks back row by row from the end and stops at the first row of an earlier frame, so rows must
// be in frame order. Take three 12-byte rows for frames 1, 2 and 3, no header, and frameNumber 2:
// the cut moves from 36 to 24 to 12, the row of frame 1 stops the loop, and rows_ goes from 3 to
// 1.
bool TrackFile::DropRowsFrom(std::int64_t frameNumber)
{
    if (!out_.IsOpen() || failed_ || !out_.Flush()) return false;
    // The rows to drop are the last ones: they are read back from the end, a
    // block at a time, until a row of an earlier frame (or the header).
    constexpr std::uint64_t kBlock = 4096;
    const std::uint64_t end = out_.BytesWritten();
    std::uint64_t cut = end;       // the file is cut here
    std::uint64_t readFrom = end;  // `tail` holds the bytes from here to `cut`
    std::string tail;
    std::uint32_t droppedRows = 0;
    while (cut > headerBytes_) {
        // The row ending at `cut` starts after the line end before its own.
        const std::size_t rowEnd = tail.size();
        // The search starts two bytes back to skip the line end that closes this row. The size
        // test keeps the subtraction from wrapping while tail is empty or one byte long.
        const std::size_t lineEnd = rowEnd >= 2 ? tail.rfind('\n', rowEnd - 2) : std::string::npos;
        // No line end found means the row may begin before the bytes read so far, so an earlier
        // block is put in front and the search repeated. Once readFrom reaches the header, the row
        // starts at the beginning of tail.
        if (lineEnd == std::string::npos && readFrom > headerBytes_) {
            const std::uint64_t from = readFrom - std::min(kBlock, readFrom - headerBytes_);
            std::string block(static_cast<std::size_t>(readFrom - from), '\0');
            // A failed read leaves the file uncut and failed_ unset.
            if (!out_.ReadAt(from, {reinterpret_cast<std::uint8_t*>(block.data()), block.size()})) return false;
            tail.insert(0, block);
            readFrom = from;
            continue;
        }
        const std::size_t rowStart = lineEnd == std::string::npos ? 0 : lineEnd + 1;
        std::int64_t number = 0;
        const auto parsed = std::from_chars(tail.data() + rowStart, tail.data() + rowEnd, number);
        // Parsing stops at the comma after the frame number.
        if (parsed.ec == std::errc() && number < frameNumber) break;
        // A row of that frame or a later one goes (as would a row without a
        // number, which no write here leaves).
        if (tail[rowEnd - 1] == '\n') ++droppedRows;
        tail.resize(rowStart);
        // tail is shortened together with cut, so it always ends at the cut and the next pass sees
        // the previous row as the last one.
        cut = readFrom + rowStart;
    }
    if (cut == end) return true;
    if (!out_.Truncate(cut)) {
        failed_ = true;
        return false;
    }
    // The min keeps the unsigned count from wrapping below zero.
    rows_ -= std::min(rows_, droppedRows);
    return true;
}

bool TrackFile::Close(std::string* error)
{
    if (!out_.IsOpen()) return true;
    // out_.Close() stands first so that the file is closed even when failed_ is already set.
    const bool ok = out_.Close() && !failed_;
    if (!ok && error) *error = "writing " + path_.string() + " failed";
    return ok;
}

}  // namespace brennot

/*
 * Encodes raw frames as MPEG-4 and writes them, each followed by its data record, into a segmented
 * AVI file whose indexes and counts are filled in later. Open lays out a header with placeholders
 * at known positions, the frame calls share WriteAnyFrame, and Close turns the placeholders into
 * final values. All of them work on one State, whose file helpers append at the end or patch in
 * place and do nothing more once an error is noted. The end of the last whole frame is tracked
 * separately from the end of the file, so that Close can finish a file whose last write failed.
 */
#include "engine/video/AviWriter.h"

#include "engine/video/AviFormat.h"
#include "engine/video/Mpeg4Encoder.h"
#include "platform/BinaryIO.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdio_ext.h>
#include <new>
#include <system_error>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavutil/rational.h>
}

namespace brennot::video {

using platform::ByteWriter;

AviFramePeriod AviFramePeriodOf(double framesPerSecond)
{
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    if (!(framesPerSecond > 0.0) || !std::isfinite(framesPerSecond)) framesPerSecond = 30.0;
    // 30 fps gives 1/30 and 29.97 fps gives 100/2997. The limit of 1,001,000 bounds numerator and
    // denominator alike, so an extreme rate can end with a zero in one of them, which the next
    // line replaces.
    AVRational q = av_d2q(1.0 / framesPerSecond, 1001000);
    if (q.num <= 0 || q.den <= 0) q = AVRational{1, 30};
    return AviFramePeriod{q.num, q.den};
}

const char* ToString(AviWriteStatus status)
{
    // There is no default label, so a compiler with switch warnings can point out a status missing
    // here; a value outside the enumeration falls through to "unknown".
    switch (status) {
    case AviWriteStatus::kOk: return "ok";
    case AviWriteStatus::kNotOpen: return "writer not open";
    case AviWriteStatus::kAlreadyOpen: return "writer already open";
    case AviWriteStatus::kBadSettings: return "bad recording settings";
    case AviWriteStatus::kFileError: return "cannot create the video file";
    case AviWriteStatus::kEncoderError: return "video encoder failure";
    case AviWriteStatus::kWriteError: return "cannot write the video file";
    case AviWriteStatus::kIndexAllocation: return "out of memory for the frame index";
    case AviWriteStatus::kBadFrameSize: return "frame size does not match the recording";
    case AviWriteStatus::kBadRecordSize: return "data record size does not match the recording";
    }
    return "unknown";
}

int AviWriterSettings::BitRateForQuality(int quality)
{
    // Quality 0 or below counts as 1 and gives 500,000 bits per second. The upper bound is applied
    // to the step number, before the multiplication, so a huge quality cannot overflow the int.
    if (quality < 1) quality = 1;
    if (quality > kMaxQualityBitRate / 500000) quality = kMaxQualityBitRate / 500000;
    return quality * 500000;
}

AviWriterSettings AviWriterSettings::ForRecording(int width, int height, double frameRate, int quality)
{
    AviWriterSettings s;
    s.width = width;
    s.height = height;
    s.frameRate = frameRate;
    s.bitRate = BitRateForQuality(quality);
    return s;
}

namespace {

// Header positions that follow from the fixed layout of the header.
constexpr std::uint64_t kRiffSizePos = 4;
// These positions must change together with the order and sizes of the fields Open writes. For
// example "strl" has its size at 92 and its type at 96, "strh" starts at 100 and its payload at
// 108; the 56 bytes of that payload and the 48 bytes of "strf" then put the super index code at
// 212.
constexpr std::uint64_t kFirstFormTypePos = 8;
constexpr std::uint64_t kHdrlSizePos = 16;
constexpr std::uint64_t kTotalFramesPos = 32 + 16;  // avih payload + 16
constexpr std::uint64_t kStrlSizePos = 92;
constexpr std::uint64_t kStreamLengthPos = 108 + 32;  // strh payload + 32
constexpr std::uint64_t kSuperIndexCodePos = 212;
constexpr std::uint64_t kSuperIndexPayloadPos = 220;
constexpr std::uint64_t kStrlEnd = kSuperIndexPayloadPos + kAviSuperIndexPayload;

// Describes one "00dc" chunk. The first chunk of a segment has offset 4, because the position is
// counted from the "movi" code itself. 32 bits are enough as long as the segment limit keeps a
// segment well below 4 GiB.
struct IndexEntry {
    std::uint32_t flags;
    std::uint32_t offset;  // chunk code position relative to the segment's "movi" list type
    std::uint32_t size;
};

// Room for one more index entry, within `limit` entries. False when the
// limit is reached or the memory cannot be had; the index is unchanged then.
bool ReserveIndexEntry(std::vector<IndexEntry>& index, std::uint64_t entries, std::uint64_t limit)
{
    // The limit is compared with the frames of the whole recording, not with the size of the
    // index, which starts again at zero in each segment.
    if (entries >= limit) return false;
    if (index.size() < index.capacity()) return true;
    try {
        // Grows by at least 16,384 entries and by half the size once that is more: 0 becomes
        // 16,384, then 32,768, 49,152 and 73,728. With the room reserved here, the push_back after
        // the write does not allocate and so cannot fail.
        index.reserve(index.size() + std::max<std::size_t>(16384, index.size() / 2));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

// Exists from a successful Open until Close. It has no destructor that closes the file, so every
// path that drops a State with an open file must call fclose itself.
struct AviWriter::State {
    std::FILE* file = nullptr;
    std::filesystem::path path;
    AviWriterSettings settings;
    AviFramePeriod period;
    std::uint32_t dataRecordSize = 0;
    Mpeg4Encoder encoder;

    // Counts bytes handed to stdio, which may still be in its buffer. Size fields are computed
    // from it, and Patch uses it to find its way back to the end.
    std::uint64_t position = 0;  // current end of the written file
    std::uint32_t segment = 1;   // 1 = "AVI ", 2.. = "AVIX"
    std::uint64_t formTypePos = kFirstFormTypePos;
    std::uint64_t riffSizePos = kRiffSizePos;
    std::uint64_t moviSizePos = 0;
    std::uint64_t moviTypePos = 0;
    std::uint64_t odmlCodePos = 0;
    std::uint64_t movieStart = 0;
    // Close resumes from here, overwriting what a failed frame left behind. It moves forward only
    // after a frame was flushed or a new segment was opened.
    std::uint64_t lastPosition = 0;  // end of the last whole frame

    std::vector<IndexEntry> index;  // video chunks of the current segment
    std::uint32_t firstSegmentFrames = 0;
    std::uint32_t totalFrames = 0;
    std::uint32_t superIndexEntries = 0;

    // Once set, every further frame is refused with this status. A size mismatch does not set it,
    // so the caller may try again with a correct buffer.
    AviWriteStatus failed = AviWriteStatus::kOk;
    bool ioError = false;
    std::string ioErrorText;
    std::vector<std::uint8_t> frameBytes;

    void NoteIoError(const char* what)
    {
        // Keeps the first error, since later ones tend to be its consequences. Call it directly
        // after the failing call, while errno still belongs to that call.
        if (!ioError) {
            ioError = true;
            ioErrorText = std::string(what) + ": " + std::strerror(errno);
        }
    }
    bool SeekTo(std::uint64_t pos)
    {
        // With an error noted, each helper returns at once. A series of appends and patches can
        // therefore run unchecked, with one look at ioError at the end.
        if (ioError) return false;
        if (fseeko(file, static_cast<off_t>(pos), SEEK_SET) != 0) {
            NoteIoError("seek");
            return false;
        }
        return true;
    }
    // Writes at the end of the file.
    bool Append(const void* data, std::size_t n)
    {
        if (ioError) return false;
        if (n && std::fwrite(data, 1, n, file) != n) {
            NoteIoError("write");
            return false;
        }
        position += n;
        return true;
    }
    bool Append(const ByteWriter& w) { return Append(w.data().data(), w.size()); }
    // Overwrites bytes inside the written file and returns to its end.
    bool Patch(std::uint64_t pos, const void* data, std::size_t n)
    {
        // The range must lie inside what is already written, because position is not advanced. The
        // closing seek matters: Append writes wherever the stream stands, so without it the next
        // chunk would overwrite the header.
        if (!SeekTo(pos)) return false;
        if (std::fwrite(data, 1, n, file) != n) {
            NoteIoError("write");
            return false;
        }
        return SeekTo(position);
    }
    bool PatchU32(std::uint64_t pos, std::uint32_t v)
    {
        std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        return Patch(pos, b, 4);
    }
    bool PatchCode(std::uint64_t pos, const char* code) { return Patch(pos, code, 4); }
    bool PatchSize(std::uint64_t sizeFieldPos)
    {
        // The size runs from just after its own field to the end of the file, so this is correct
        // only while the chunk being closed is the last thing written. A field at 100 with the
        // file ending at 1,104 gets 1,000.
        return PatchU32(sizeFieldPos, static_cast<std::uint32_t>(position - (sizeFieldPos + 4)));
    }
    bool Flush()
    {
        if (ioError) return false;
        // Hands the bytes to the operating system, so they survive a crash of the program; it does
        // not force them onto the disk.
        if (std::fflush(file) != 0) {
            NoteIoError("flush");
            return false;
        }
        return true;
    }

    // Writes "ix00" of the current segment and its super index entry.
    void WriteStandardIndex()
    {
        // With k = 100 the payload is 24 + 800 = 824 bytes, and the super index entry below
        // records 832, which includes the 8-byte chunk header.
        const std::uint32_t k = static_cast<std::uint32_t>(index.size());
        if (segment > kAviSuperIndexEntries) return;  // beyond the super index: unindexed
        const std::uint64_t ixPos = position;
        ByteWriter w;
        w.Fourcc("ix00");
        w.U32(24 + 8 * k);
        w.U16(2);
        w.U8(0);
        w.U8(1);
        w.U32(k);
        w.Fourcc("00dc");
        w.U64(moviTypePos);
        w.U32(0);
        for (const IndexEntry& e : index) {
            // The entry points at the payload, past the chunk's code and size: the first chunk of
            // a segment, at offset 4, is listed as 12 from the "movi" code.
            w.U32(e.offset + 8);
            w.U32(e.size | ((e.flags & kAviKeyFrameFlag) ? 0u : kAviDeltaFrameBit));
        }
        if (!Append(w)) return;
        superIndexEntries = segment;
        ByteWriter entry;
        entry.U64(ixPos);
        entry.U32(32 + 8 * k);
        entry.U32(k);
        // The first patch seeks, which makes stdio write out the buffered "ix00". If that fails,
        // the noted error stops all three patches, and the super index never refers to a chunk
        // that did not get written. The code changes from "JUNK" to "indx" with the first entry;
        // later segments write the same code again.
        PatchCode(kSuperIndexCodePos, "indx");
        PatchU32(kSuperIndexPayloadPos + 4, superIndexEntries);
        // Entries of 16 bytes follow a 24-byte header, so segment 1 goes to payload offset 24 and
        // segment 2 to 40.
        Patch(kSuperIndexPayloadPos + 24 + 16ull * (segment - 1), entry.data().data(), entry.size());
    }

    void WriteLegacyIndex(const std::vector<IndexEntry>& entries)
    {
        ByteWriter w;
        w.Fourcc("idx1");
        w.U32(static_cast<std::uint32_t>(16 * entries.size()));
        for (const IndexEntry& e : entries) {
            w.Fourcc("00dc");
            w.U32(e.flags & kAviKeyFrameFlag);
            // Here the offset stays that of the chunk code, unlike in "ix00", where it is that of
            // the payload.
            w.U32(e.offset);
            w.U32(e.size);
        }
        Append(w);
    }

    // Ends the current segment: "ix00", super index, "movi" size, "idx1"
    // (first segment only), "RIFF" size.
    void CloseSegment()
    {
        // The order decides what each list contains: "ix00" is written before the "movi" size is
        // taken and so lies inside "movi", while "idx1" comes after it and lies only inside
        // "RIFF". The index is left filled, because Close needs it again if a write fails here.
        WriteStandardIndex();
        PatchSize(moviSizePos);
        if (segment == 1) {
            firstSegmentFrames = static_cast<std::uint32_t>(index.size());
            WriteLegacyIndex(index);
            PatchU32(kTotalFramesPos, firstSegmentFrames);
            // A provisional value: Close replaces the stream length with the count of all
            // segments, while the main header keeps that of the first.
            PatchU32(kStreamLengthPos, firstSegmentFrames);
        }
        PatchSize(riffSizePos);
    }

    void OpenSegment()
    {
        ByteWriter w;
        w.Fourcc("RIFF");
        w.U32(0);
        w.Fourcc("AVIX");
        w.Fourcc("LIST");
        w.U32(0);
        w.Fourcc("movi");
        const std::uint64_t start = position;
        // State changes only after the append succeeded. On failure the fields still describe the
        // old segment, which Close can then finish.
        if (!Append(w)) return;
        ++segment;
        riffSizePos = start + 4;
        formTypePos = start + 8;
        moviSizePos = start + 16;
        moviTypePos = start + 20;
        // Keeps the vector's capacity, so a following segment of similar length needs no new
        // memory.
        index.clear();
    }
};

// The largest 64-bit value means no limit on the number of frames.
AviWriter::AviWriter() : segmentLimit_(kAviSegmentLimit), indexLimit_(UINT64_MAX) {}

// The result of Close is lost here; a caller that wants to know whether the file was finished must
// call Close itself.
AviWriter::~AviWriter() { Close(); }

void AviWriter::SetSegmentLimitForTesting(std::uint64_t bytes) { segmentLimit_ = bytes; }
void AviWriter::SetIndexLimitForTesting(std::uint64_t entries) { indexLimit_ = entries; }

bool AviWriter::IsOpen() const { return state_ != nullptr; }

// Covers everything after the first "movi" code up to the last whole frame: chunk headers, data
// records, and the indexes and headers between segments.
std::uint64_t AviWriter::MovieDataSize() const { return state_ ? state_->lastPosition - state_->movieStart : 0; }

std::uint32_t AviWriter::FrameCount() const { return state_ ? state_->totalFrames : 0; }

AviWriteStatus AviWriter::FailedStatus() const { return state_ ? state_->failed : AviWriteStatus::kOk; }

// Successful frames do not clear the text, so it has meaning only after a call that returned an
// error.
const std::string& AviWriter::LastError() const { return lastError_; }

AviWriteStatus AviWriter::Open(const std::filesystem::path& path, const AviWriterSettings& settings,
                               std::span<const std::uint8_t> settingsBlock, std::span<const std::uint8_t> headerBlock,
                               std::uint32_t dataRecordSize)
{
    if (state_) {
        lastError_ = "writer already open";
        return AviWriteStatus::kAlreadyOpen;
    }
    lastError_.clear();
    // Even sides are needed for 4:2:0 chroma, which has one sample per 2x2 pixels. The limit of
    // 8,192 also keeps width * height * 3 in 32 bits, at most 201,326,592.
    const bool sizeOk = settings.width >= 16 && settings.width <= 8192 && settings.height >= 16 &&
                        settings.height <= 8192 && settings.width % 2 == 0 && settings.height % 2 == 0;
    // The two blocks are limited to 0x7FFF0000 bytes each so that the list sizes containing both
    // still fit in 32 bits: together they reach 0xFFFE0000, which leaves 131,072 bytes for the
    // roughly 17,000 of the remaining header.
    if (settings.codec != 0 || settings.inputLayout != 2 || !sizeOk || settings.bitRate <= 0 ||
        settings.keyFrameInterval < 1 || !(settings.frameRate > 0.0) || !std::isfinite(settings.frameRate) ||
        settings.frameRate > 1000.0 || settingsBlock.size() > 0x7FFF0000u || headerBlock.size() > 0x7FFF0000u ||
        dataRecordSize > 0x7FFF0000u) {
        lastError_ = "bad recording settings";
        return AviWriteStatus::kBadSettings;
    }

    // Built in a local variable and moved into state_ as the last step, so every early return
    // leaves the writer closed and ready for another Open.
    auto st = std::make_unique<State>();
    st->settings = settings;
    st->period = AviFramePeriodOf(settings.frameRate);
    st->dataRecordSize = dataRecordSize;

    // The encoder refuses time-base denominators above 65535; the container
    // keeps the exact period.
    Mpeg4EncoderConfig ec;
    ec.width = settings.width;
    ec.height = settings.height;
    ec.timeBaseNum = st->period.num;
    ec.timeBaseDen = st->period.den;
    // At 100.001 fps the period is 1000/100001, whose denominator is too large for the encoder, so
    // it gets the nearest fraction within its limit. At 30 fps both use 1/30.
    if (ec.timeBaseDen > 65535) {
        AVRational q = av_d2q(1.0 / settings.frameRate, 65535);
        ec.timeBaseNum = q.num;
        ec.timeBaseDen = q.den;
    }
    ec.bitRate = settings.bitRate;
    ec.keyFrameInterval = settings.keyFrameInterval;
    ec.threads = settings.encoderThreads;
    std::string error;
    if (!st->encoder.Open(ec, error)) {
        lastError_ = error;
        return AviWriteStatus::kEncoderError;
    }

    // Opening with "wb" empties an existing file, so it comes after the settings check and the
    // encoder start: a refused recording leaves that file as it was.
    st->file = std::fopen(path.c_str(), "wb");
    if (!st->file) {
        lastError_ = "cannot create " + path.string() + ": " + std::strerror(errno);
        return AviWriteStatus::kFileError;
    }
    st->path = path;

    const std::uint32_t w = static_cast<std::uint32_t>(settings.width);
    const std::uint32_t h = static_cast<std::uint32_t>(settings.height);
    const std::uint32_t zvst = static_cast<std::uint32_t>(settingsBlock.size());
    const std::uint32_t zvdn = static_cast<std::uint32_t>(headerBlock.size());

    ByteWriter b;
    b.Fourcc("RIFF");
    b.U32(0);
    b.Fourcc("AVI ");
    b.Fourcc("LIST");
    b.U32(0);  // hdrl size, patched below
    b.Fourcc("hdrl");
    b.Fourcc("avih");
    b.U32(56);
    // Microseconds per frame, 33,333 for 1/30. The product is formed in 64 bits because a
    // numerator above 2,147 would overflow 32.
    b.U32(static_cast<std::uint32_t>(static_cast<std::int64_t>(st->period.num) * 1000000 / st->period.den));
    b.U32(static_cast<std::uint32_t>(settings.bitRate / 8));
    b.U32(0);
    b.U32(kAviMainHeaderFlags);
    b.U32(0);  // total frames of the first segment
    b.U32(0);
    b.U32(1);
    b.U32(w * h * 3);
    b.U32(w);
    b.U32(h);
    b.U32(4);
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.Fourcc("LIST");
    // 16,592 - 96 = 16,496 bytes, from the "strl" type to the end of the super index chunk.
    b.U32(static_cast<std::uint32_t>(kStrlEnd - (kStrlSizePos + 4)));
    b.Fourcc("strl");
    b.Fourcc("strh");
    b.U32(56);
    b.Fourcc("vids");
    b.Fourcc("FMP4");
    b.U32(0);
    b.U16(0);
    b.U16(0);
    b.U32(0);
    // Numerator first, then denominator: the frame rate is the second value divided by the first.
    b.U32(static_cast<std::uint32_t>(st->period.num));
    b.U32(static_cast<std::uint32_t>(st->period.den));
    b.U32(0);
    b.U32(0);  // stream length
    b.U32(w * h * 3);
    b.U32(0xFFFFFFFFu);
    b.U32(0);
    b.U16(0);
    b.U16(0);
    b.U16(static_cast<std::uint16_t>(w));
    b.U16(static_cast<std::uint16_t>(h));
    b.Fourcc("strf");
    b.U32(40);
    b.U32(40);
    b.U32(w);
    b.U32(h);
    b.U16(1);
    b.U16(24);
    b.Fourcc("FMP4");
    b.U32(w * h);
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.U32(0);
    // Reserves the super index under a code that readers skip, so a recording that was never
    // closed does not present an empty index. The first standard index renames it.
    b.Fourcc("JUNK");
    b.U32(kAviSuperIndexPayload);
    b.U16(4);
    b.U8(0);
    b.U8(0);
    b.U32(0);
    b.Fourcc("00dc");
    b.Zeros(kAviSuperIndexPayload - 12);
    b.Fourcc("LIST");
    b.U32(4 + 8 + zvst + 8 + zvdn);
    b.Fourcc("ZVRN");
    b.Fourcc("ZVST");
    b.U32(zvst);
    b.Bytes(settingsBlock);
    b.Fourcc("ZVDN");
    b.U32(zvdn);
    b.Bytes(headerBlock);
    // The OpenDML frame count is also hidden as "JUNK", since its value is zero until Close fills
    // it in and changes the code to "LIST".
    st->odmlCodePos = b.size();
    b.Fourcc("JUNK");
    b.U32(kAviOdmlPayload);
    b.Fourcc("odml");
    b.Fourcc("dmlh");
    b.U32(kAviDmlhSize);
    b.Zeros(kAviDmlhSize);
    b.PatchU32(kHdrlSizePos, static_cast<std::uint32_t>(b.size() - (kHdrlSizePos + 4)));
    b.Fourcc("LIST");
    st->moviSizePos = b.size();
    // Stays 0 until the segment is closed, which is how a reader can recognise an unfinished
    // recording.
    b.U32(0);
    st->moviTypePos = b.size();
    b.Fourcc("movi");

    if (!st->Append(b) || !st->Flush()) {
        lastError_ = st->ioErrorText;
        std::fclose(st->file);
        // The result of the removal is ignored, so the caller gets the reason for the failed
        // write.
        std::error_code ec2;
        std::filesystem::remove(path, ec2);
        return AviWriteStatus::kWriteError;
    }
    st->movieStart = st->position;
    st->lastPosition = st->position;
    state_ = std::move(st);
    return AviWriteStatus::kOk;
}

AviWriteStatus AviWriter::WriteFrame(std::span<const std::uint8_t> uyvyFrame, std::span<const std::uint8_t> dataRecord)
{
    return WriteAnyFrame(uyvyFrame, false, dataRecord);
}

AviWriteStatus AviWriter::WriteYuv420Frame(std::span<const std::uint8_t> planes,
                                           std::span<const std::uint8_t> dataRecord)
{
    return WriteAnyFrame(planes, true, dataRecord);
}

AviWriteStatus AviWriter::WriteAnyFrame(std::span<const std::uint8_t> frame, bool planar,
                                        std::span<const std::uint8_t> dataRecord)
{
    if (!state_) {
        lastError_ = "writer not open";
        return AviWriteStatus::kNotOpen;
    }
    State& st = *state_;
    if (st.failed != AviWriteStatus::kOk) return st.failed;
    // Packed UYVY takes 2 bytes per pixel, so 640x480 needs exactly 614,400 bytes.
    const std::size_t frameBytes = planar ? Mpeg4Encoder::Yuv420Bytes(st.settings.width, st.settings.height)
                                          : static_cast<std::size_t>(st.settings.width) * st.settings.height * 2;
    if (frame.size() != frameBytes) {
        lastError_ = "frame size does not match the recording";
        return AviWriteStatus::kBadFrameSize;
    }
    if (dataRecord.size() != st.dataRecordSize) {
        lastError_ = "data record size does not match the recording";
        return AviWriteStatus::kBadRecordSize;
    }
    // A failure after encoding must be final: the encoder has already moved on, and later frames
    // that are not key frames would build on a picture missing from the file.
    auto fail = [&](AviWriteStatus status, std::string text) {
        st.failed = status;
        lastError_ = std::move(text);
        return status;
    };

    std::span<const std::uint8_t> packet;
    bool key = false;
    std::string error;
    const bool encoded = planar ? st.encoder.EncodeYuv420(frame, packet, key, error)
                                : st.encoder.Encode(frame, packet, key, error);
    if (!encoded) {
        return fail(AviWriteStatus::kEncoderError, error);
    }
    // "00dc" is always even: an odd packet carries one more (zero) byte.
    const std::uint32_t videoSize = static_cast<std::uint32_t>((packet.size() + 1) & ~std::size_t{1});

    // Checked before the frame is written, so a segment can exceed the limit by its last frame and
    // its indexes. No key frame is requested here, so a new segment may start with a frame that
    // depends on the previous one.
    if (st.position - st.formTypePos > segmentLimit_) {
        st.CloseSegment();
        st.OpenSegment();
        if (st.ioError) return fail(AviWriteStatus::kWriteError, st.ioErrorText);
        // The new segment's header now counts as kept. Otherwise Close, after a failure in the
        // next frame, would write the indexes over it while using its positions.
        st.lastPosition = st.position;
    }

    // The index grows before the frame is written: when it cannot, nothing
    // of this frame is written, so video and data stay paired.
    if (!ReserveIndexEntry(st.index, st.totalFrames, indexLimit_)) {
        return fail(AviWriteStatus::kIndexAllocation, "out of memory for the frame index");
    }

    const std::uint64_t chunkPos = st.position;
    // Both chunks are built in one buffer and appended together, so picture and record succeed or
    // fail as one.
    ByteWriter w;
    w.data().reserve(16 + videoSize + dataRecord.size() + 1);
    w.Fourcc("00dc");
    w.U32(videoSize);
    w.Bytes(packet);
    if (videoSize != packet.size()) w.U8(0);
    w.Fourcc("01zv");
    w.U32(st.dataRecordSize);
    w.Bytes(dataRecord);
    if (st.dataRecordSize & 1) w.U8(0);
    if (!st.Append(w) || !st.Flush()) {
        return fail(AviWriteStatus::kWriteError, st.ioErrorText);
    }
    // Recorded after the flush, so the index lists no frame whose write failed.
    st.index.push_back(
        IndexEntry{key ? kAviKeyFrameFlag : 0u, static_cast<std::uint32_t>(chunkPos - st.moviTypePos), videoSize});
    ++st.totalFrames;
    st.lastPosition = st.position;
    return AviWriteStatus::kOk;
}

AviWriteStatus AviWriter::Close()
{
    if (!state_) return AviWriteStatus::kOk;
    // Moving the state out first makes the writer count as closed whatever happens below; a second
    // Close, such as the destructor's, finds nothing to do.
    std::unique_ptr<State> st = std::move(state_);
    st->encoder.Close();
    AviWriteStatus result = AviWriteStatus::kOk;
    if (st->file) {
        std::string firstError;
        // After a failed write (a full disk): drop what stdio still holds,
        // note the first reason and carry on from `end`, the end of the last
        // whole part of the file.
        auto recover = [&](std::uint64_t end) {
            if (firstError.empty()) firstError = st->ioErrorText;
            // Without the purge, the seek below would try again to write the bytes that just
            // failed. The error flag must be reset before that seek too, because SeekTo refuses to
            // work while it is set.
            __fpurge(st->file);
            std::clearerr(st->file);
            st->ioError = false;
            st->position = end;
            st->SeekTo(end);
        };
        // A failed frame may have left bytes past the last whole frame: the
        // indexes go in their place.
        recover(st->lastPosition);
        firstError.clear();  // a frame's write error is reported by WriteFrame
        // The headers first: they take no space, so even when the indexes do
        // not fit the file reads as closed, with every whole frame counted.
        const std::uint64_t framesEnd = st->position;
        st->PatchCode(st->odmlCodePos, "LIST");
        // The count follows 20 bytes of codes and sizes: the list code and size, "odml", "dmlh"
        // and its size.
        st->PatchU32(st->odmlCodePos + 20, st->totalFrames);
        st->PatchU32(kStreamLengthPos, st->totalFrames);
        // In later segments the main header already has its count from CloseSegment. If closing
        // the first segment failed, segment is still 1 and the count is written here.
        if (st->segment == 1) {
            st->firstSegmentFrames = static_cast<std::uint32_t>(st->index.size());
            st->PatchU32(kTotalFramesPos, st->totalFrames);
        }
        // These sizes end at the last frame and are final if no index fits; otherwise they are
        // patched again below to include the indexes.
        st->PatchSize(st->moviSizePos);
        st->PatchSize(st->riffSizePos);
        st->Flush();
        if (st->ioError) recover(framesEnd);
        // Then the indexes, each kept only when it is whole.
        st->WriteStandardIndex();
        st->Flush();
        if (st->ioError) {
            recover(framesEnd);
        } else {
            const std::uint64_t ixEnd = st->position;
            st->PatchSize(st->moviSizePos);
            if (st->segment == 1) {
                st->WriteLegacyIndex(st->index);
                st->Flush();
                // Gives up "idx1" alone: the "ix00" before ixEnd and the "movi" size that includes
                // it stay.
                if (st->ioError) recover(ixEnd);
            }
            st->PatchSize(st->riffSizePos);
        }
        st->Flush();
        // Cuts off what a failed frame or index left beyond the end. The flush must come first, as
        // truncation acts on the descriptor and knows nothing of stdio's buffer.
        if (!st->ioError && ::ftruncate(fileno(st->file), static_cast<off_t>(st->position)) != 0) {
            st->NoteIoError("truncate");
        }
        // fclose stands first in the condition so that it runs even after an earlier error; it can
        // itself report a late write failure.
        if (std::fclose(st->file) != 0 && !st->ioError) st->NoteIoError("close");
        st->file = nullptr;
        if (st->ioError && firstError.empty()) firstError = st->ioErrorText;
        if (!firstError.empty()) {
            lastError_ = firstError;
            result = AviWriteStatus::kWriteError;
        }
    }
    return result;
}

}  // namespace brennot::video

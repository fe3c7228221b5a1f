/*
 * Reads the structure of an AVI file and builds a table of its frames without decoding a picture.
 * WalkHeader has to succeed first, as BuildFrameTable starts from the sizes, the movi position and
 * the super index it leaves. Each RIFF segment is then taken from its standard index if that
 * agrees with the file, and otherwise walked chunk by chunk, so a recording that was cut short
 * still yields its whole frames. KeyFrameBefore and DataRecordOf answer from the finished table.
 * All file access goes through ReadOnlyFile::ReadAt, which refuses ranges beyond the size found at
 * opening.
 */
#include "engine/video/AviFileIndex.h"

#include "engine/video/AviFormat.h"
#include "engine/video/DynValuesHeader.h"
#include "platform/BinaryIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brennot::video {

using platform::ByteReader;

ReadOnlyFile::~ReadOnlyFile() { Close(); }

// Reopening is allowed, as the old descriptor is closed first. After a failure the object is
// closed and error says why; the descriptor is not passed on to a program started by exec.
bool ReadOnlyFile::Open(const std::filesystem::path& path, std::string& error)
{
    Close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file: " + path.string();
        Close();
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void ReadOnlyFile::Close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

// Reads all of out or fails, and never moves a file position, so reads do not depend on each
// other. pos is compared first, which keeps size_ - pos from wrapping.
bool ReadOnlyFile::ReadAt(std::uint64_t pos, std::span<std::uint8_t> out) const
{
    if (fd_ < 0 || pos > size_ || out.size() > size_ - pos) return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(pos + done));
        // A signal only interrupts; 0 bytes mean that the file has become shorter since Open.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// A settings block holds the settings records, which stay far below this,
// and at most one background image of the video's frame size.
constexpr std::uint64_t kMaxSettingsRecords = 16u << 20;
constexpr std::uint64_t kBackgroundRecordHead = 24;  // id, count, width, height, bytes per pixel, 0
constexpr std::uint64_t kBackgroundBytesPerPixel = 4;

// A bitmap height can be negative for top-down rows. It is widened before abs because the lowest
// 32-bit value has no positive counterpart. 640 x 480 allows 16777216 + 24 + 1228800 bytes; while
// the size is still unknown no image is allowed for.
std::uint64_t MaxSettingsBlock(std::int32_t width, std::int32_t height)
{
    const std::uint64_t w = width > 0 ? static_cast<std::uint64_t>(width) : 0;
    const std::uint64_t h = height != 0 ? static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height))) : 0;
    return kMaxSettingsRecords + kBackgroundRecordHead + w * h * kBackgroundBytesPerPixel;
}

struct ChunkHeader {
    std::string code;
    std::uint32_t size = 0;
};

bool ReadChunkHeader(const ReadOnlyFile& f, std::uint64_t pos, ChunkHeader& h)
{
    std::uint8_t b[8];
    if (!f.ReadAt(pos, b)) return false;
    ByteReader r(b, 8);
    h.code = r.Fourcc();
    h.size = r.U32();
    return true;
}

bool ReadCode(const ReadOnlyFile& f, std::uint64_t pos, std::string& code)
{
    std::uint8_t b[4];
    if (!f.ReadAt(pos, b)) return false;
    code.assign(reinterpret_cast<const char*>(b), 4);
    return true;
}

bool IsPrintableCode(const std::string& c)
{
    if (c.size() != 4) return false;
    for (char ch : c) {
        if (ch < 0x20 || ch > 0x7E) return false;
    }
    return true;
}

bool IsVideoChunk(const std::string& c)
{
    return c.size() == 4 && c[0] == '0' && c[1] == '0' && (c.compare(2, 2, "dc") == 0 || c.compare(2, 2, "db") == 0);
}

}  // namespace

// Looks for the MPEG-4 picture start code 00 00 01 B6; the top two bits of the next byte hold the
// type, so 0x10 is a key frame and 0x50 is not. Data without the code gives false. The loop limit
// keeps p[i + 4] inside the span.
bool AviFileIndex::IsMpeg4KeyFrame(std::span<const std::uint8_t> p)
{
    for (std::size_t i = 0; i + 4 < p.size(); ++i) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] == 0xB6) {
            return (p[i + 4] >> 6) == 0;  // vop_coding_type 0 = intra
        }
    }
    return false;
}

// Returns 0 as soon as the movi list is found and -1 with error set otherwise. Lists are entered,
// not skipped, so chunks at any depth pass through the same loop, and their order matters: strh
// has to come before the strf it describes, and the frame size before ZVST for its image to be
// allowed.
int AviFileIndex::WalkHeader(const ReadOnlyFile& file)
{
    const std::uint64_t fileSize = file.Size();
    std::uint8_t head[12];
    if (!file.ReadAt(0, head)) {
        error = "file too short for an AVI header";
        return -1;
    }
    ByteReader hr(head, 12);
    if (hr.Fourcc() != "RIFF") {
        error = "not a RIFF file";
        return -1;
    }
    riffSize = hr.U32();
    if (hr.Fourcc() != "AVI ") {
        error = "not an AVI file";
        return -1;
    }

    std::uint64_t pos = 12;
    while (pos + 8 <= fileSize) {
        ChunkHeader ch;
        if (!ReadChunkHeader(file, pos, ch)) break;
        const std::uint64_t payload = pos + 8;
        const std::uint64_t left = fileSize - payload;

        if (ch.code == "LIST") {
            std::string type;
            if (left < 4 || !ReadCode(file, payload, type)) break;
            if (type == "movi") {
                // An unclosed recording still has 0 here; the walk of the
                // frames bounds it.
                moviTypePos = payload;
                moviSize = ch.size;
                return 0;
            }
            if (ch.size < 4 || ch.size > left) {
                error = "list " + type + " runs past the end of the file";
                return -1;
            }
            pos = payload + 4;  // enter the list
            continue;
        }
        if (ch.size > left) {
            error = "chunk " + ch.code + " runs past the end of the file";
            return -1;
        }
        // RIFF chunks are padded to an even length: a size of 5 advances by 6. The branches for
        // ZVST, ZVDN and strf do not use this.
        const std::uint64_t next = payload + ch.size + (ch.size & 1);

        if (ch.code == "ZVST" || ch.code == "ZVDN") {
            // A block larger than its decoder takes is never read: the
            // recording plays without it.
            const std::uint64_t most = ch.code == "ZVST" ? MaxSettingsBlock(width, height)
                                                         : DynValuesHeader::kMaxHeaderSize;
            if (ch.size > most) {
                refusedBlocks += (refusedBlocks.empty() ? "" : "; ") + ch.code + " block of " +
                                 std::to_string(ch.size) + " bytes is larger than its reader takes";
                if (ch.code == "ZVST") {
                    // The flag is set with an empty block, so a refused block differs from an
                    // absent one.
                    settingsBlock.clear();
                    hasSettingsBlock = true;
                } else {
                    headerBlock.clear();
                    hasHeaderBlock = true;
                }
                pos = payload + ch.size;
                continue;
            }
            std::vector<std::uint8_t> block(ch.size);
            if (!file.ReadAt(payload, block)) break;
            if (ch.code == "ZVST") {
                settingsBlock = std::move(block);
                hasSettingsBlock = true;
            } else {
                headerBlock = std::move(block);
                hasHeaderBlock = true;
            }
            pos = payload + ch.size;  // never padded
            continue;
        }
        if (ch.size > kAviMaxHeaderChunk) {
            error = "header chunk " + ch.code + " of " + std::to_string(ch.size) + " bytes";
            return -1;
        }
        if (ch.code == "strf") {
            // Taken only after a video stream header and only until a width is known, so the
            // format of an earlier audio stream is not read as a picture size.
            if (ch.size >= 20 && hasStreamHeader && width == 0) {
                std::uint8_t b[20];
                if (file.ReadAt(payload, b)) {
                    ByteReader r(b, 20);
                    r.U32();
                    width = r.I32();
                    height = r.I32();
                    r.U16();
                    r.U16();
                    compression = r.Fourcc();
                }
            }
            pos = payload + ch.size;  // no pad byte
            continue;
        }
        if (ch.code == "avih") {
            if (ch.size >= 56 && file.ReadAt(payload, mainHeader)) {
                hasMainHeader = true;
                std::memcpy(reservedHeader.data(), mainHeader.data() + 40, 16);
            }
        } else if (ch.code == "strh") {
            // The two sizes differ in the frame rectangle at the end; all fields read here lie in
            // the first 40 bytes. Frames per second are rate / scale, such as 30000 / 1001 =
            // 29.97.
            if ((ch.size == 56 || ch.size == 64) && !hasStreamHeader) {
                std::uint8_t b[56];
                if (file.ReadAt(payload, b)) {
                    ByteReader r(b, 56);
                    const std::string type = r.Fourcc();
                    if (type == "vids" || type == "VIDS") {
                        hasStreamHeader = true;
                        handler = r.Fourcc();
                        handlerIsMpeg4 = handler == "FMP4" || handler == "ffp4";
                        handlerIsMjpeg = handler == "MJPG" || handler == "mjpg" || handler == "ffds";
                        r.Skip(12);
                        scale = r.U32();
                        rate = r.U32();
                        r.Skip(8);
                        suggestedBufferSize = r.U32();
                    }
                }
            }
        } else if (ch.code == "dmlh") {
            std::uint8_t b[4];
            if (ch.size >= 4 && file.ReadAt(payload, b)) {
                hasOdml = true;
                odmlFrames = ByteReader(b, 4).U32();
            }
        } else if (ch.code == "indx" && !hasSuperIndex) {
            if (ch.size < 24) {
                error = "super index too short";
                return -1;
            }
            std::uint8_t b[24];
            if (!file.ReadAt(payload, b)) break;
            ByteReader r(b, 24);
            const std::uint16_t longsPerEntry = r.U16();
            r.U8();
            const std::uint8_t type = r.U8();
            const std::uint32_t inUse = r.U32();
            // An index of indexes has type 0 and 16-byte entries. inUse is checked against the
            // chunk before memory is taken for it: 56 bytes hold (56 - 24) / 16 = 2 entries.
            if (longsPerEntry != 4 || type != 0 || inUse > kAviSuperIndexEntries || inUse > (ch.size - 24) / 16) {
                error = "super index with " + std::to_string(inUse) + " entries is damaged";
                return -1;
            }
            std::vector<std::uint8_t> e(static_cast<std::size_t>(inUse) * 16);
            if (!file.ReadAt(payload + 24, e)) break;
            ByteReader er(e);
            superIndex.resize(inUse);
            for (auto& s : superIndex) {
                s.offset = er.U64();
                s.size = er.U32();
                s.duration = er.U32();
            }
            hasSuperIndex = true;
        }
        pos = next;
    }
    error = "no movie data (\"movi\") in the file";
    return -1;
}

// Accepts the index of a segment as a whole or not at all: entries collect in found and reach
// frames only when the last one has passed. False makes BuildFrameTable walk the segment instead.
bool AviFileIndex::LoadStandardIndex(const ReadOnlyFile& file, const AviSuperIndexEntry& entry, std::uint64_t moviType,
                                     std::uint64_t segmentEnd)
{
    const std::uint64_t fileSize = file.Size();
    if (entry.size < 32 || entry.offset >= fileSize || entry.size > fileSize - entry.offset) {
        return false;
    }
    std::uint8_t b[32];
    if (!file.ReadAt(entry.offset, b)) return false;
    ByteReader r(b, 32);
    const std::string code = r.Fourcc();
    const std::uint32_t size = r.U32();
    const std::uint16_t longsPerEntry = r.U16();
    r.U8();
    const std::uint8_t type = r.U8();
    const std::uint32_t inUse = r.U32();
    const std::string chunkId = r.Fourcc();
    const std::uint64_t base = r.U64();
    // entry.size includes the 8 bytes of the chunk header and size does not. The base must be this
    // segment's movi position, or every offset would point elsewhere.
    if (code != "ix00" || size < 24 || size > entry.size - 8 || longsPerEntry != 2 || type != 1 ||
        inUse > (size - 24) / 8 || chunkId != "00dc" || base != moviType || inUse != entry.duration) {
        return false;
    }
    std::vector<std::uint8_t> e(static_cast<std::size_t>(inUse) * 8);
    if (!file.ReadAt(entry.offset + 32, e)) return false;
    ByteReader er(e);
    std::vector<AviFrameEntry> found;
    found.reserve(inUse);
    for (std::uint32_t i = 0; i < inUse; ++i) {
        const std::uint32_t off = er.U32();
        const std::uint32_t sz = er.U32();
        AviFrameEntry f;
        f.videoPos = base + off;
        // The size word also carries the delta flag; a clear flag means a key frame.
        f.videoSize = sz & ~kAviDeltaFrameBit;
        f.key = (sz & kAviDeltaFrameBit) == 0;
        // Offsets lead to the data, not its chunk header, so the least is 12: 4 for the movi code
        // and 8 for the header.
        if (off < 12 || f.videoPos > segmentEnd || f.videoSize > segmentEnd - f.videoPos || segmentEnd > fileSize) {
            return false;
        }
        found.push_back(f);
    }
    frames.insert(frames.end(), found.begin(), found.end());
    return true;
}

// Finds frames by their chunks when no usable index exists. A video chunk waits in frame until a
// 01zv record follows; a second video chunk before that replaces it. Cut or unreadable data ends
// the walk, and the frames found so far stay.
void AviFileIndex::WalkMovi(const ReadOnlyFile& file, std::uint64_t pos, std::uint64_t end)
{
    const std::uint64_t fileSize = file.Size();
    if (end > fileSize) end = fileSize;
    bool pending = false;
    AviFrameEntry frame;
    while (pos + 8 <= end) {
        ChunkHeader ch;
        if (!ReadChunkHeader(file, pos, ch)) break;
        const std::uint64_t payload = pos + 8;
        if (ch.size > end - payload) break;  // cut short: the frame being written is lost
        if (ch.code == "LIST") {
            if (ch.size < 4) break;
            pos = payload + 4;
            continue;
        }
        if (!IsPrintableCode(ch.code)) break;
        if (IsVideoChunk(ch.code)) {
            frame = AviFrameEntry{};
            frame.videoPos = payload;
            frame.videoSize = ch.size;
            // Only the first 96 bytes are searched for the start code, which saves reading whole
            // pictures.
            std::uint8_t start[96] = {};
            const std::size_t n = ch.size < sizeof start ? ch.size : sizeof start;
            if (file.ReadAt(payload, std::span<std::uint8_t>(start, n))) {
                frame.key = IsMpeg4KeyFrame(std::span<const std::uint8_t>(start, n));
            }
            pending = true;
        } else if (ch.code == "01zv") {
            // A frame counts once its data record is whole.
            if (pending) frames.push_back(frame);
            pending = false;
        }
        pos = payload + ch.size + (ch.size & 1);
    }
}

// Goes through the RIFF segments in file order, with the super index entry of the same number for
// each. The tables start empty, so a second call does not add the frames twice.
void AviFileIndex::BuildFrameTable(const ReadOnlyFile& file)
{
    frames.clear();
    indexedSegments = walkedSegments = 0;
    const std::uint64_t fileSize = file.Size();
    std::uint64_t riffPos = 0;
    std::uint32_t segRiffSize = riffSize;
    std::uint64_t moviType = moviTypePos;
    std::uint32_t segMoviSize = moviSize;
    for (std::size_t seg = 0;; ++seg) {
        // A segment whose RIFF size does not reach past its own movie list
        // header is damaged: it is walked to the end of the file. Every
        // difference below is taken only when it cannot wrap.
        const bool riffClosed = riffPos + 8 <= fileSize && segRiffSize >= 4 && segRiffSize <= fileSize - riffPos - 8 &&
                                riffPos + 8 + segRiffSize >= moviType;
        // A RIFF size counts from behind its 8-byte header: 1000 at position 0 ends at 1008. A
        // movi size counts from the type code, hence no 8 in moviEnd.
        const std::uint64_t segmentEnd = riffClosed ? riffPos + 8 + segRiffSize : fileSize;
        const bool moviClosed = segMoviSize >= 4 && moviType <= segmentEnd && segMoviSize <= segmentEnd - moviType;
        const std::uint64_t moviEnd = moviClosed ? moviType + segMoviSize : segmentEnd;
        const std::size_t before = frames.size();
        if (seg < superIndex.size() && LoadStandardIndex(file, superIndex[seg], moviType, moviEnd)) {
            ++indexedSegments;
        } else {
            frames.resize(before);
            WalkMovi(file, moviType + 4, moviEnd);
            ++walkedSegments;
        }
        if (!riffClosed) break;
        // The next segment: "RIFF", size, "AVIX", "LIST", size, "movi". The
        // writer puts it right after the last one (an odd header makes the
        // first segment odd); a pad byte is accepted too.
        std::uint8_t b[24];
        riffPos = segmentEnd;
        if (!file.ReadAt(riffPos, b)) break;
        if (std::memcmp(b, "RIFF", 4) != 0) {
            ++riffPos;
            if (!file.ReadAt(riffPos, b) || std::memcmp(b, "RIFF", 4) != 0) break;
        }
        ByteReader r(b, 24);
        r.Fourcc();
        segRiffSize = r.U32();
        // The order of the tests matters, as each Fourcc call moves the reader on by four bytes.
        if (r.Fourcc() != "AVIX" || r.Fourcc() != "LIST") break;
        segMoviSize = r.U32();
        if (r.Fourcc() != "movi") break;
        // RIFF, size, AVIX, LIST and size take 5 x 4 = 20 bytes, so this is the position of the
        // movi code.
        moviType = riffPos + 20;
    }
    keyBefore.assign(frames.size(), -1);
    int key = -1;
    // With key frames 0 and 3 among five frames this gives 0, 0, 0, 3, 3; frames before the first
    // key frame keep -1.
    for (std::size_t n = 0; n < frames.size(); ++n) {
        if (frames[n].key) key = static_cast<int>(n);
        keyBefore[n] = key;
    }
}

int AviFileIndex::KeyFrameBefore(std::size_t n) const { return n < keyBefore.size() ? keyBefore[n] : -1; }

// Reads the record's header from the file each time, since the table holds only the video chunk.
// pos and length are written only on success.
bool AviFileIndex::DataRecordOf(const ReadOnlyFile& file, std::size_t n, std::uint64_t& pos,
                                std::uint32_t& length) const
{
    if (n >= frames.size()) return false;
    const AviFrameEntry& f = frames[n];
    const std::uint64_t chunk = f.videoPos + f.videoSize;
    ChunkHeader ch;
    if (!ReadChunkHeader(file, chunk, ch) || ch.code != "01zv") return false;
    if (ch.size > file.Size() - (chunk + 8)) return false;
    pos = chunk + 8;
    length = ch.size;
    return true;
}

}  // namespace brennot::video

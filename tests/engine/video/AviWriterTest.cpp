// The recording file as written: every header value, the chunk order, the
// padding rules, the indexes, segments and the error paths.

#include "engine/video/AviFormat.h"
#include "engine/video/AviWriter.h"
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace brennot::video {
namespace {

using namespace testing;

constexpr int kW = 640;
constexpr int kH = 480;
// An odd record size, so every data chunk in the file needs a pad byte.
constexpr std::size_t kRecord = 37;

// The cast wraps the values at 256. Neighbouring bytes differ by 13, so a payload written one byte
// off does not compare equal.
std::vector<std::uint8_t> Block(std::size_t n, int seed)
{
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 13);
    return b;
}

// Keeps the two header payloads so that a test can compare them with the bytes in the file.
struct Written {
    std::vector<std::uint8_t> zvst, zvdn;
    int frames = 0;
};

// Writes `frames` frames of the test scene; the frames' UYVY images are
// built once per 8 frames to keep the test quick.
Written WriteRecording(const std::filesystem::path& path, int frames, std::uint64_t segmentLimit = 0,
                       std::size_t zvstSize = 1001, std::size_t zvdnSize = 45)
{
    Written w;
    w.zvst = Block(zvstSize, 3);
    w.zvdn = Block(zvdnSize, 5);
    w.frames = frames;
    AviWriter writer;
    // Zero keeps the writer's own segment limit.
    if (segmentLimit) writer.SetSegmentLimitForTesting(segmentLimit);
    AviWriterSettings s = AviWriterSettings::ForRecording(kW, kH, 30.0, 4);
    // EXPECT is used because ASSERT returns without a value and so cannot be used in a function
    // that returns a Written.
    EXPECT_EQ(writer.Open(path, s, w.zvst, w.zvdn, kRecord), AviWriteStatus::kOk) << writer.LastError();
    std::vector<std::uint8_t> uyvy;
    for (int i = 0; i < frames; ++i) {
        // Eight frames share a picture, but each gets its own data record, which is how WalkMovi
        // can tell that frames and records are still paired.
        if (i % 8 == 0) uyvy = BgrToUyvy(SceneBgr(i, kW, kH), kW, kH);
        EXPECT_EQ(writer.WriteFrame(uyvy, DataRecord(i, kRecord)), AviWriteStatus::kOk) << writer.LastError();
    }
    EXPECT_EQ(writer.FrameCount(), static_cast<std::uint32_t>(frames));
    // Totals and the final index are checked in the file after this call, so the file is read back
    // only once the writer is closed.
    EXPECT_EQ(writer.Close(), AviWriteStatus::kOk) << writer.LastError();
    EXPECT_FALSE(writer.IsOpen());
    return w;
}

struct MoviFrame {
    std::uint64_t code;  // position of the "00dc" code
    // Payload bytes, without the 8-byte chunk header.
    std::uint32_t size;
};

// Walks one "movi" list's frames from `pos` to `end`; checks the pairing,
// the data records and the padding; returns the position of what follows.
std::uint64_t WalkMovi(const std::vector<std::uint8_t>& f, std::uint64_t pos, std::uint64_t end, int& frame,
                       std::vector<MoviFrame>& out)
{
    // Stops at the first chunk that is not video, normally the index that follows the frames.
    while (pos < end && CodeAt(f, pos) == "00dc") {
        const std::uint32_t s = U32At(f, pos + 4);
        EXPECT_EQ(s % 2, 0u) << "video chunk " << frame << " has an odd size";
        out.push_back({pos, s});
        // No pad byte is skipped here, because video payloads are required to be even already.
        pos += 8 + s;
        EXPECT_EQ(CodeAt(f, pos), "01zv") << "frame " << frame;
        EXPECT_EQ(U32At(f, pos + 4), kRecord);
        std::vector<std::uint8_t> rec(f.begin() + static_cast<long>(pos + 8),
                                      f.begin() + static_cast<long>(pos + 8 + kRecord));
        EXPECT_EQ(rec, DataRecord(frame, kRecord)) << "frame " << frame;
        pos += 8 + kRecord;
        // The pad byte is not part of the stored size: the header says 37 while the payload takes
        // 38 bytes. A frame with its record therefore occupies 8 + s + 8 + 38 bytes.
        EXPECT_EQ(f.at(pos), 0) << "pad byte after the odd data record";
        pos += 1;
        // The counter belongs to the caller and runs on across segments, so the expected data
        // records continue in the next one.
        ++frame;
    }
    return pos;
}

// Checks an "ix00" at `pos` against the frames of its segment.
void CheckStandardIndex(const std::vector<std::uint8_t>& f, std::uint64_t pos, std::uint64_t moviType,
                        const std::vector<MoviFrame>& frames, std::size_t first, std::size_t count)
{
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(CodeAt(f, pos), "ix00");
    // The size leaves out the 8-byte chunk header: 24 bytes of fixed fields remain, then 8 bytes
    // per frame. For 300 frames that is 2424.
    EXPECT_EQ(U32At(f, pos + 4), 24 + 8 * count);
    // Two 32-bit words per entry, then sub-type 0 and type 1, which marks an index of chunks.
    EXPECT_EQ(U16At(f, pos + 8), 2);
    EXPECT_EQ(f[pos + 10], 0);
    EXPECT_EQ(f[pos + 11], 1);
    EXPECT_EQ(U32At(f, pos + 12), count);
    EXPECT_EQ(CodeAt(f, pos + 16), "00dc");
    // The base offset to which the entries are relative is the position of the "movi" code.
    EXPECT_EQ(U64At(f, pos + 20), moviType);
    EXPECT_EQ(U32At(f, pos + 28), 0u);
    int keys = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const MoviFrame& fr = frames[first + j];
        // Entries point at the payload, hence the 8 added for the chunk header. The first frame's
        // code sits 4 bytes after "movi", so its entry is 12.
        EXPECT_EQ(U32At(f, pos + 32 + 8 * j), fr.code - moviType + 8);
        const std::uint32_t sz = U32At(f, pos + 36 + 8 * j);
        EXPECT_EQ(sz & 0x7FFFFFFFu, fr.size);
        // The top bit of the size marks a frame that is not a key frame, so it has to be masked
        // off before the sizes are compared.
        const bool key = (sz & 0x80000000u) == 0;
        // Group of pictures 12 counted over the whole file.
        EXPECT_EQ(key, (first + j) % 12 == 0) << "frame " << first + j;
        keys += key;
    }
    EXPECT_GT(keys, 0);
}

TEST(AviWriterTest, SingleSegmentLayoutIsExact)
{
    TempDir dir("layout");
    const auto path = dir / "rec.avi";
    const Written w = WriteRecording(path, 300);
    const std::vector<std::uint8_t> f = ReadAll(path);
    ASSERT_GT(f.size(), 20000u);

    // RIFF "AVI " and hdrl.
    EXPECT_EQ(CodeAt(f, 0), "RIFF");
    EXPECT_EQ(CodeAt(f, 8), "AVI ");
    EXPECT_EQ(CodeAt(f, 12), "LIST");
    EXPECT_EQ(CodeAt(f, 20), "hdrl");
    // avih
    EXPECT_EQ(CodeAt(f, 24), "avih");
    EXPECT_EQ(U32At(f, 28), 56u);
    // The 14 words start with 33333 microseconds per frame at 30 fps and 2000000 / 8 = 250000
    // bytes per second. The flags 0x910 combine has-index (0x10), interleaved (0x100) and
    // trust-chunk-type (0x800). The header declares one stream, although "01zv" data chunks lie
    // between the video chunks.
    const std::uint32_t avih[14] = {33333, 2000000 / 8, 0, 0x910, 300, 0, 1, kW * kH * 3, kW, kH, 4, 0, 0, 0};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(U32At(f, 32 + 4 * i), avih[i]) << "avih word " << i;
    // strl, strh
    EXPECT_EQ(CodeAt(f, 88), "LIST");
    EXPECT_EQ(CodeAt(f, 96), "strl");
    EXPECT_EQ(CodeAt(f, 100), "strh");
    EXPECT_EQ(U32At(f, 104), 56u);
    EXPECT_EQ(CodeAt(f, 108), "vids");
    EXPECT_EQ(CodeAt(f, 112), "FMP4");
    EXPECT_EQ(U32At(f, 116), 0u);
    EXPECT_EQ(U32At(f, 120), 0u);  // priority, language
    EXPECT_EQ(U32At(f, 124), 0u);
    // Rate divided by scale gives the frame rate, here 30 / 1.
    EXPECT_EQ(U32At(f, 128), 1u);   // scale
    EXPECT_EQ(U32At(f, 132), 30u);  // rate
    EXPECT_EQ(U32At(f, 136), 0u);
    EXPECT_EQ(U32At(f, 140), 300u);  // length
    EXPECT_EQ(U32At(f, 144), static_cast<std::uint32_t>(kW * kH * 3));
    // All bits set is -1, the value for default quality.
    EXPECT_EQ(U32At(f, 148), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(f, 152), 0u);
    // The frame rectangle is stored as four 16-bit values: left, top, right, bottom.
    EXPECT_EQ(U16At(f, 156), 0);
    EXPECT_EQ(U16At(f, 158), 0);
    EXPECT_EQ(U16At(f, 160), kW);
    EXPECT_EQ(U16At(f, 162), kH);
    // strf
    EXPECT_EQ(CodeAt(f, 164), "strf");
    // The value 40 appears twice: first as the chunk size, then as the size field that opens the
    // bitmap header itself.
    EXPECT_EQ(U32At(f, 168), 40u);
    EXPECT_EQ(U32At(f, 172), 40u);
    EXPECT_EQ(U32At(f, 176), static_cast<std::uint32_t>(kW));
    EXPECT_EQ(U32At(f, 180), static_cast<std::uint32_t>(kH));
    EXPECT_EQ(U16At(f, 184), 1);
    EXPECT_EQ(U16At(f, 186), 24);
    EXPECT_EQ(CodeAt(f, 188), "FMP4");
    EXPECT_EQ(U32At(f, 192), static_cast<std::uint32_t>(kW * kH));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(U32At(f, 196 + 4 * i), 0u);
    // Super index.
    EXPECT_EQ(CodeAt(f, 212), "indx");
    EXPECT_EQ(U32At(f, 216), 16372u);
    // Four 32-bit words per entry and type 0, which marks an index of indexes. One entry is in use
    // because the file has a single segment.
    EXPECT_EQ(U16At(f, 220), 4);
    EXPECT_EQ(f[222], 0);
    EXPECT_EQ(f[223], 0);
    EXPECT_EQ(U32At(f, 224), 1u);
    EXPECT_EQ(CodeAt(f, 228), "00dc");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(U32At(f, 232 + 4 * i), 0u);
    const std::uint64_t strlEnd = 220 + 16372;
    // A list size counts from the list type, which is at 96, and not from the start of the "LIST"
    // header.
    EXPECT_EQ(U32At(f, 92), strlEnd - 96);
    // The first entry takes bytes 244 to 259; the reserved room after it must be zero.
    for (std::uint64_t p = 244 + 16; p < strlEnd; ++p) ASSERT_EQ(f[p], 0) << "unused super index byte " << p;

    // ZVRN with unpadded odd ZVST and ZVDN.
    std::uint64_t p = strlEnd;
    EXPECT_EQ(CodeAt(f, p), "LIST");
    // The type code, two chunk headers and the raw payloads: 4 + 8 + 1001 + 8 + 45 = 1066. Both
    // payload sizes are odd, so a pad byte would show up in this sum.
    EXPECT_EQ(U32At(f, p + 4), 4 + 8 + w.zvst.size() + 8 + w.zvdn.size());
    EXPECT_EQ(CodeAt(f, p + 8), "ZVRN");
    EXPECT_EQ(CodeAt(f, p + 12), "ZVST");
    EXPECT_EQ(U32At(f, p + 16), w.zvst.size());
    EXPECT_TRUE(std::equal(w.zvst.begin(), w.zvst.end(), f.begin() + static_cast<long>(p + 20)));
    // Skips 12 bytes of list header and type plus 8 bytes of ZVST header, then the payload.
    p += 20 + w.zvst.size();
    EXPECT_EQ(CodeAt(f, p), "ZVDN") << "no pad byte after an odd ZVST";
    EXPECT_EQ(U32At(f, p + 4), w.zvdn.size());
    EXPECT_TRUE(std::equal(w.zvdn.begin(), w.zvdn.end(), f.begin() + static_cast<long>(p + 8)));
    p += 8 + w.zvdn.size();
    // OpenDML header, turned into a LIST at close.
    EXPECT_EQ(CodeAt(f, p), "LIST") << "no pad byte after an odd ZVDN";
    // 4 bytes of type, 8 of chunk header and 248 of payload make 260. With the list's own header
    // that is the 268 added below.
    EXPECT_EQ(U32At(f, p + 4), 260u);
    EXPECT_EQ(CodeAt(f, p + 8), "odml");
    EXPECT_EQ(CodeAt(f, p + 12), "dmlh");
    EXPECT_EQ(U32At(f, p + 16), 248u);
    EXPECT_EQ(U32At(f, p + 20), 300u);
    for (std::uint64_t q = p + 24; q < p + 268; ++q) ASSERT_EQ(f[q], 0);
    p += 268;
    // The header list covers everything from its type at 20 up to the "movi" list, including ZVRN
    // and the OpenDML part.
    EXPECT_EQ(U32At(f, 16), p - 20) << "hdrl size";
    // movi
    EXPECT_EQ(CodeAt(f, p), "LIST");
    const std::uint64_t moviType = p + 8;
    EXPECT_EQ(CodeAt(f, moviType), "movi");
    int frame = 0;
    std::vector<MoviFrame> frames;
    std::uint64_t q = WalkMovi(f, moviType + 4, f.size(), frame, frames);
    EXPECT_EQ(frame, 300);
    // ix00 inside movi, then idx1, then the end of the file.
    CheckStandardIndex(f, q, moviType, frames, 0, 300);
    // The super index entry holds the position of the "ix00" chunk, then its full size and its
    // frame count. Here the size includes the 8-byte header: 2432, against 2424 in the chunk
    // itself.
    EXPECT_EQ(U64At(f, 244), q);
    EXPECT_EQ(U32At(f, 252), 32u + 8 * 300);
    EXPECT_EQ(U32At(f, 256), 300u);
    q += 32 + 8 * 300;
    // The "movi" list includes the "ix00" chunk and ends before "idx1".
    EXPECT_EQ(U32At(f, p + 4), q - (p + 8)) << "movi size";
    ASSERT_EQ(CodeAt(f, q), "idx1");
    EXPECT_EQ(U32At(f, q + 4), 16u * 300);
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t e = q + 8 + 16 * i;
        EXPECT_EQ(CodeAt(f, e), "00dc");
        // In this index key frames are marked by a set flag, the reverse of the "ix00" size bit.
        EXPECT_EQ(U32At(f, e + 4), i % 12 == 0 ? 0x10u : 0u);
        // Offsets here lead to the chunk code and not to the payload, so the first one is 4 where
        // "ix00" has 12.
        EXPECT_EQ(U32At(f, e + 8), frames[i].code - moviType);
        EXPECT_EQ(U32At(f, e + 12), frames[i].size);
    }
    q += 8 + 16 * 300;
    // Nothing may follow the old-style index in a file with one segment.
    EXPECT_EQ(q, f.size());
    EXPECT_EQ(U32At(f, 4), f.size() - 8) << "RIFF size";
}

TEST(AviWriterTest, FfprobeReadsThreeHundredMpeg4FramesAt30Fps)
{
    TempDir dir("ffprobe");
    const auto path = dir / "rec.avi";
    WriteRecording(path, 300);
    std::string out;
    // Needs ffprobe on the command path. With -count_frames it decodes the stream, so the frame
    // count comes from the data and not from a header. Errors are merged into the output so that a
    // failure message shows them.
    const int rc = RunCommand(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,nb_read_frames,r_frame_rate,width,height "
        "-of default=noprint_wrappers=1 '" +
            path.string() + "' 2>&1",
        out);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("codec_name=mpeg4"), std::string::npos) << out;
    EXPECT_NE(out.find("nb_read_frames=300"), std::string::npos) << out;
    EXPECT_NE(out.find("r_frame_rate=30/1"), std::string::npos) << out;
    EXPECT_NE(out.find("width=640"), std::string::npos) << out;
    EXPECT_NE(out.find("height=480"), std::string::npos) << out;
}

TEST(AviWriterTest, SmallSegmentLimitOpensAvixSegments)
{
    TempDir dir("segments");
    const auto path = dir / "rec.avi";
    // The limit of 60000 bytes is far below the size of 60 frames, which forces several segments.
    // The two payload sizes are even here and enter the fixed offset of the OpenDML list below.
    WriteRecording(path, 60, 60000, 1000, 56);
    const std::vector<std::uint8_t> f = ReadAll(path);

    const std::uint32_t segments = U32At(f, 224);
    ASSERT_GE(segments, 2u);
    const std::uint64_t odml = 220 + 16372 + 20 + 1000 + 8 + 56;
    ASSERT_EQ(CodeAt(f, odml), "LIST");
    EXPECT_EQ(U32At(f, odml + 20), 60u) << "OpenDML total counts all frames";
    EXPECT_EQ(U32At(f, 140), 60u) << "stream length counts all frames";

    // Walk every segment along the RIFF chain.
    std::vector<MoviFrame> frames;
    int frame = 0;
    std::uint64_t riff = 0;
    std::uint32_t firstSegmentFrames = 0;
    for (std::uint32_t s = 0; s < segments; ++s) {
        ASSERT_EQ(CodeAt(f, riff), "RIFF");
        // The RIFF size leaves out its own 8-byte header, so the next segment starts at this
        // position.
        const std::uint64_t riffEnd = riff + 8 + U32At(f, riff + 4);
        // The first segment carries the whole header before its "movi" list; later ones have just
        // the 12 bytes of RIFF header and type.
        std::uint64_t moviList = s == 0 ? odml + 268 : riff + 12;
        if (s > 0) {
            EXPECT_EQ(CodeAt(f, riff + 8), "AVIX");
        }
        ASSERT_EQ(CodeAt(f, moviList), "LIST");
        const std::uint64_t moviType = moviList + 8;
        ASSERT_EQ(CodeAt(f, moviType), "movi");
        // The frame list grows over all segments, so this remembers where the current one begins.
        // Key frames are still counted from the start of the file.
        const std::size_t first = frames.size();
        std::uint64_t q = WalkMovi(f, moviType + 4, riffEnd, frame, frames);
        const std::size_t count = frames.size() - first;
        EXPECT_GT(count, 0u);
        // The segment was closed before the frame that crossed the limit.
        EXPECT_LE(frames.back().code - (riff + 8), 60000u);
        CheckStandardIndex(f, q, moviType, frames, first, count);
        // Super index entries are 16 bytes each and start at 244, one per segment.
        const std::uint64_t entry = 244 + 16ull * s;
        EXPECT_EQ(U64At(f, entry), q);
        EXPECT_EQ(U32At(f, entry + 8), 32 + 8 * count);
        EXPECT_EQ(U32At(f, entry + 12), count);
        q += 32 + 8 * count;
        EXPECT_EQ(U32At(f, moviList + 4), q - (moviList + 8));
        if (s == 0) {
            firstSegmentFrames = static_cast<std::uint32_t>(count);
            ASSERT_EQ(CodeAt(f, q), "idx1");
            EXPECT_EQ(U32At(f, q + 4), 16 * count) << "idx1 covers the first segment only";
            q += 8 + 16 * count;
        }
        EXPECT_EQ(q, riffEnd);
        riff = riffEnd;
    }
    // The chain of segments must end exactly at the end of the file, with no bytes left over.
    EXPECT_EQ(riff, f.size());
    EXPECT_EQ(frame, 60);
    EXPECT_EQ(U32At(f, 48), firstSegmentFrames) << "main header counts the first segment";
}

TEST(AviWriterTest, FramePeriodFollowsTheRate)
{
    struct Case {
        double fps;
        int num, den;
    };
    // The period is the inverse of the rate as a fraction: 29.97 becomes 100 / 2997. A rate of 0
    // falls back to 1 / 30.
    for (const Case c : {Case{30, 1, 30}, Case{15, 1, 15}, Case{29.97, 100, 2997}, Case{0, 1, 30}, Case{60, 1, 60}}) {
        const AviFramePeriod p = AviFramePeriodOf(c.fps);
        EXPECT_EQ(p.num, c.num) << c.fps;
        EXPECT_EQ(p.den, c.den) << c.fps;
    }
    EXPECT_EQ(AviWriterSettings::BitRateForQuality(4), 2000000);
    EXPECT_EQ(AviWriterSettings::BitRateForQuality(10), 5000000);
    // Each quality step is worth 500000 bits per second, and quality 0 gets the rate of one step
    // instead of zero.
    EXPECT_EQ(AviWriterSettings::BitRateForQuality(0), 500000);
}

TEST(AviWriterTest, RefusesBadInputWithoutEndingTheProcess)
{
    TempDir dir("errors");
    const std::vector<std::uint8_t> zvst(10), zvdn(8);
    AviWriterSettings s = AviWriterSettings::ForRecording(kW, kH, 30.0, 4);
    {
        // The same writer takes all the failing calls in this block, so an Open that fails must
        // leave it closed and ready for the next attempt.
        AviWriter w;
        EXPECT_EQ(w.Close(), AviWriteStatus::kOk) << "closing an unopened writer";
        EXPECT_EQ(w.WriteFrame({}, {}), AviWriteStatus::kNotOpen);
        EXPECT_EQ(w.Open(dir / "missing" / "x.avi", s, zvst, zvdn, 8), AviWriteStatus::kFileError);
        EXPECT_FALSE(w.IsOpen());
        EXPECT_FALSE(w.LastError().empty());
        AviWriterSettings odd = s;
        odd.width = 641;
        EXPECT_EQ(w.Open(dir / "odd.avi", odd, zvst, zvdn, 8), AviWriteStatus::kBadSettings);
        // Bad settings have to be refused before the file is created.
        EXPECT_FALSE(std::filesystem::exists(dir / "odd.avi"));
        // The encoder itself refuses 8192 pixels: an error, not an exit.
        AviWriterSettings wide = s;
        wide.width = 8192;
        wide.height = 16;
        EXPECT_EQ(w.Open(dir / "wide.avi", wide, zvst, zvdn, 8), AviWriteStatus::kEncoderError);
        EXPECT_FALSE(w.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(dir / "wide.avi"));
    }
    {
        AviWriter w;
        ASSERT_EQ(w.Open(dir / "sizes.avi", s, zvst, zvdn, 8), AviWriteStatus::kOk);
        // The refused second Open must not disturb the recording in progress, which the writes
        // below rely on.
        EXPECT_EQ(w.Open(dir / "again.avi", s, zvst, zvdn, 8), AviWriteStatus::kAlreadyOpen);
        // UYVY takes 2 bytes per pixel, so a full frame is 640 * 480 * 2 = 614400 bytes.
        const std::vector<std::uint8_t> frame(kW * kH * 2, 128), shortFrame(100), rec(8), longRec(9);
        EXPECT_EQ(w.WriteFrame(shortFrame, rec), AviWriteStatus::kBadFrameSize);
        EXPECT_EQ(w.WriteFrame(frame, longRec), AviWriteStatus::kBadRecordSize);
        EXPECT_EQ(w.WriteFrame(frame, rec), AviWriteStatus::kOk);
        // A wrong frame or record size refuses that call alone: the next correct frame is
        // accepted, and the refused ones are not counted.
        EXPECT_EQ(w.FrameCount(), 1u);
        EXPECT_GT(w.MovieDataSize(), 16u);
        EXPECT_EQ(w.Close(), AviWriteStatus::kOk);
        EXPECT_EQ(w.MovieDataSize(), 0u);
    }
}

TEST(AviWriterTest, IndexAllocationFailureStopsWithFramesPaired)
{
    TempDir dir("indexfail");
    const auto path = dir / "rec.avi";
    AviWriter w;
    // Leaves index room for 5 frames, so the sixth write is the one that fails.
    w.SetIndexLimitForTesting(5);
    const std::vector<std::uint8_t> zvst(11, 1), zvdn(16, 2);
    ASSERT_EQ(w.Open(path, AviWriterSettings::ForRecording(kW, kH, 30.0, 4), zvst, zvdn, kRecord), AviWriteStatus::kOk);
    const auto uyvy = BgrToUyvy(SceneBgr(0, kW, kH), kW, kH);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(w.WriteFrame(uyvy, DataRecord(i, kRecord)), AviWriteStatus::kOk);
    EXPECT_EQ(w.WriteFrame(uyvy, DataRecord(5, kRecord)), AviWriteStatus::kIndexAllocation);
    EXPECT_EQ(w.FailedStatus(), AviWriteStatus::kIndexAllocation);
    // Unlike a wrong size, this failure is remembered and returned again. Close still succeeds and
    // finishes the file.
    EXPECT_EQ(w.WriteFrame(uyvy, DataRecord(6, kRecord)), AviWriteStatus::kIndexAllocation)
        << "a failed writer refuses further frames";
    EXPECT_EQ(w.Close(), AviWriteStatus::kOk);

    const std::vector<std::uint8_t> f = ReadAll(path);
    // The fixed header parts plus payloads of 11 and 16 bytes; the last 8 skip the "LIST" header
    // to reach the "movi" code.
    const std::uint64_t moviType = 220 + 16372 + 20 + 11 + 8 + 16 + 268 + 8;
    ASSERT_EQ(CodeAt(f, moviType), "movi");
    int frame = 0;
    std::vector<MoviFrame> frames;
    const std::uint64_t q = WalkMovi(f, moviType + 4, f.size(), frame, frames);
    EXPECT_EQ(frame, 5);
    // The index follows directly after the fifth data record, so the failed sixth frame left no
    // video chunk without its record.
    EXPECT_EQ(CodeAt(f, q), "ix00");
    EXPECT_EQ(U32At(f, 140), 5u);
}

}  // namespace
}  // namespace brennot::video

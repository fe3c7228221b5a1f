// Recordings read back: frames at random with their data records, the
// colour order, segments, files of other programs, damaged and crash-left
// copies.

#include "engine/video/AviFileIndex.h"
#include "engine/video/AviFormat.h"
#include "engine/video/AviWriter.h"
#include "engine/video/VideoFileReader.h"
#include "engine/video/DynValuesHeader.h"
#include "VideoTestSupport.h"
#include "support/ThreadWakeups.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace brennot::video {
namespace {

using namespace testing;

constexpr int kW = 640;
constexpr int kH = 480;
// Frames are encoded from a scene that changes every 8 frames (quick to build).
constexpr int kSceneStep = 8;
// Decoded frames of this scene at 2 Mbit/s stay above this.
constexpr double kMinPsnr = 30.0;

// The index of a recording as the reader builds it.
void ReadIndex(const std::filesystem::path& path, AviFileIndex& idx)
{
    ReadOnlyFile f;
    std::string err;
    ASSERT_TRUE(f.Open(path, err)) << err;
    ASSERT_EQ(idx.WalkHeader(f), 0);
    idx.BuildFrameTable(f);
}

// A real per-frame layout: time, frame number, one point, two zone events
// and one angle event: 16 + 8 + 12 + 12 + 12 + 16 = 76 bytes.
struct Layout {
    DynValuesHeader h;
    std::vector<std::uint8_t> zvdn;
    Layout()
    {
        h.AddTime();
        h.AddFrameNumber();
        h.AddPoints(1);
        h.AddEvent2header(dynid::kEventZone);
        h.AddEvent2header(dynid::kEventZone);
        h.AddEvent2header(dynid::kEventAngle);
        h.MakeBuffers4DynValues();
        zvdn = h.WriteHeader();
    }
    std::vector<std::uint8_t> Record(int n)
    {
        h.SetTime(n / 30.0);
        h.SetFrameNumber(n);
        h.SetPoint(10.5f + n, 200.25f - n, 0);
        h.SetEvent2004(0, n % 3 == 0, 0.5f * n);
        h.SetEvent2004(1, n % 5 == 0, 1.0f);
        h.SetEvent2006(0, n % 2 == 0, 0.25f, 3.0f);
        std::vector<std::uint8_t> r(h.FrameRecordSize());
        h.StoreFrameValues(r);
        return r;
    }
};

std::vector<std::uint8_t> SettingsBlock(std::size_t n)
{
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 5 + 3);
    return b;
}

struct Recording {
    std::vector<std::uint8_t> zvst, zvdn;
    std::vector<std::vector<std::uint8_t>> records;
};

// Writes `frames` frames; `snapshotAfter` > 0 copies the file while still
// open after that many frames (what a crash leaves).
Recording Record(const std::filesystem::path& path, int frames, std::uint64_t segmentLimit = 0,
                 std::size_t zvstSize = 777, int snapshotAfter = 0, const std::filesystem::path& snapshot = {})
{
    Recording rec;
    Layout layout;
    rec.zvst = SettingsBlock(zvstSize);
    rec.zvdn = layout.zvdn;
    AviWriter w;
    if (segmentLimit) w.SetSegmentLimitForTesting(segmentLimit);
    EXPECT_EQ(w.Open(path, AviWriterSettings::ForRecording(kW, kH, 30.0, 4), rec.zvst, rec.zvdn,
                     static_cast<std::uint32_t>(layout.h.FrameRecordSize())),
              AviWriteStatus::kOk);
    std::vector<std::uint8_t> uyvy;
    for (int i = 0; i < frames; ++i) {
        if (i % kSceneStep == 0) uyvy = BgrToUyvy(SceneBgr(i, kW, kH), kW, kH);
        rec.records.push_back(layout.Record(i));
        EXPECT_EQ(w.WriteFrame(uyvy, rec.records.back()), AviWriteStatus::kOk);
        if (i + 1 == snapshotAfter) std::filesystem::copy_file(path, snapshot);
    }
    EXPECT_EQ(w.Close(), AviWriteStatus::kOk);
    return rec;
}

class ReaderRoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir("reader");
        path_ = dir_->path / "session.avi";
        rec_ = new Recording(Record(path_, 300, 350000));
    }
    static void TearDownTestSuite()
    {
        delete rec_;
        delete dir_;
    }
    static TempDir* dir_;
    static std::filesystem::path path_;
    static Recording* rec_;
};
TempDir* ReaderRoundTrip::dir_ = nullptr;
std::filesystem::path ReaderRoundTrip::path_;
Recording* ReaderRoundTrip::rec_ = nullptr;

void ExpectFrame(const std::vector<std::uint8_t>& decoded, int n)
{
    const std::vector<std::uint8_t> expected = SceneBgr(n - n % kSceneStep, kW, kH);
    EXPECT_GE(Psnr(decoded.data(), expected.data(), expected.size()), kMinPsnr) << "frame " << n;
}

TEST_F(ReaderRoundTrip, OpensAsOwnRecording)
{
    VideoFileReader r(path_, 2);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    EXPECT_TRUE(r.HasRecordedData());
    EXPECT_EQ(r.GetResults().fileOpen, 0);
    EXPECT_EQ(r.GetResults().chunkWalk, 0);
    EXPECT_EQ(r.GetResults().ffmpegOpen, 0);
    EXPECT_EQ(r.GetChannel(), 2);
    EXPECT_EQ(r.GetFrameCount(), 300);
    EXPECT_DOUBLE_EQ(r.GetFrameRate(), 30.0);
    EXPECT_EQ(r.GetWidth(), kW);
    EXPECT_EQ(r.GetHeight(), kH);
    EXPECT_EQ(r.GetDataRecordSize(), 76u);
    const std::array<std::uint8_t, 16> reserved = {4};
    EXPECT_EQ(r.GetReservedHeader(), reserved);
    ASSERT_EQ(r.GetSettingsBlockSize(), 777);
    EXPECT_TRUE(std::equal(rec_->zvst.begin(), rec_->zvst.end(), r.GetSettingsBlock().begin()));
    ASSERT_EQ(r.GetHeaderBlockSize(), static_cast<std::int64_t>(rec_->zvdn.size()));
    EXPECT_TRUE(std::equal(rec_->zvdn.begin(), rec_->zvdn.end(), r.GetHeaderBlock().begin()));
}

TEST_F(ReaderRoundTrip, FramesAtRandomComeBackWithTheirRecords)
{
    // The segment edges are part of the draw.
    AviFileIndex idx;
    ASSERT_NO_FATAL_FAILURE(ReadIndex(path_, idx));
    ASSERT_GE(idx.superIndex.size(), 3u) << "the test needs several segments";
    EXPECT_EQ(idx.indexedSegments, idx.superIndex.size());
    EXPECT_EQ(idx.walkedSegments, 0u);
    std::vector<int> picks = {0, 299};
    int first = 0;
    for (const AviSuperIndexEntry& s : idx.superIndex) {
        first += static_cast<int>(s.duration);
        if (first < 300) {
            picks.push_back(first - 1);
            picks.push_back(first);
        }
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 12; ++i) picks.push_back(static_cast<int>(rng() % 300));

    VideoFileReader r(path_, 0);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    std::vector<std::uint8_t> frame(kW * kH * 3), data(200);
    for (int n : picks) {
        int len = 0;
        ASSERT_EQ(r.DecodeFrameAt(frame, data, len, n), VideoReadStatus::kOk) << n;
        ASSERT_EQ(len, 76) << n;
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + len, rec_->records[n].begin())) << n;
        ExpectFrame(frame, n);
        // The recorded values decode through the layout.
        DynValuesHeader h;
        ASSERT_TRUE(h.DecodeDynHeader(r.GetHeaderBlock()));
        ASSERT_TRUE(h.MakeBuffers4DynValues());
        h.LoadFrameValues(std::span<const std::uint8_t>(data.data(), 76));
        EXPECT_EQ(h.GetFrameNumber(), n);
    }
    // Sequential reading goes on from the last frame.
    int len = 0;
    ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 100), VideoReadStatus::kOk);
    for (int n = 101; n < 110; ++n) {
        ASSERT_EQ(r.DecodeNextFrame(frame), VideoReadStatus::kOk);
        ExpectFrame(frame, n);
    }
    EXPECT_EQ(r.NextFrame(), 110);
    ASSERT_EQ(r.ReadNextFrameData(data, len), VideoReadStatus::kOk);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + len, rec_->records[110].begin()));
    ASSERT_EQ(r.ReadFrameData(data, len, 250), VideoReadStatus::kOk);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + len, rec_->records[250].begin()));
    EXPECT_EQ(r.DecodeFrameAt(frame, data, len, 300), VideoReadStatus::kOutOfRange);
    EXPECT_EQ(r.DecodeFrameAt(frame, data, len, -1), VideoReadStatus::kOutOfRange);
    EXPECT_EQ(r.ReadFrameData(data, len, 300), VideoReadStatus::kOutOfRange);
    EXPECT_EQ(len, -1);
    std::vector<std::uint8_t> small(10), shortData(20);
    EXPECT_EQ(r.DecodeFrameAt(small, data, len, 3), VideoReadStatus::kBufferTooSmall);
    EXPECT_EQ(r.ReadFrameData(shortData, len, 3), VideoReadStatus::kNoData) << "record longer than the buffer";
}

TEST_F(ReaderRoundTrip, RedAndBlueKeepTheirBytePositions)
{
    VideoFileReader r(path_, 0);
    ASSERT_TRUE(r.IsOpened());
    std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
    int len = 0;
    ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 37), VideoReadStatus::kOk);
    const std::uint8_t* red = &frame[(48 * kW + 48) * 3];
    const std::uint8_t* blue = &frame[(48 * kW + (kW - 48)) * 3];
    // B, G, R order.
    EXPECT_LE(red[0], 10);
    EXPECT_LE(red[1], 10);
    EXPECT_GE(red[2], 245);
    EXPECT_GE(blue[0], 245);
    EXPECT_LE(blue[1], 10);
    EXPECT_LE(blue[2], 10);
}

TEST_F(ReaderRoundTrip, CrashLeftAndCutShortCopiesPlayEveryWholeFrame)
{
    const std::vector<std::uint8_t> whole = ReadAll(path_);
    AviFileIndex idx;
    ASSERT_NO_FATAL_FAILURE(ReadIndex(path_, idx));
    ASSERT_EQ(idx.frames.size(), 300u);

    struct Cut {
        const char* what;
        std::uint64_t at;
        int frames;
    };
    const AviFrameEntry& f150 = idx.frames[150];
    const std::uint64_t data150 = f150.videoPos + f150.videoSize;  // "01zv" of frame 150
    const Cut cuts[] = {
        {"inside the video chunk of frame 150", f150.videoPos + f150.videoSize / 2, 150},
        {"inside the data chunk of frame 150", data150 + 20, 150},
        {"just after frame 150's data record", data150 + 8 + 76, 151},
        {"inside the last index", whole.size() - 100, 300},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        const auto copy = dir_->path / "cut.avi";
        WriteAll(copy, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.at)));
        VideoFileReader r(copy, 0);
        ASSERT_TRUE(r.IsOpened()) << r.GetError();
        ASSERT_TRUE(r.HasRecordedData());
        ASSERT_EQ(r.GetFrameCount(), c.frames);
        std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
        for (int n : {0, c.frames / 2, c.frames - 1}) {
            int len = 0;
            ASSERT_EQ(r.DecodeFrameAt(frame, data, len, n), VideoReadStatus::kOk) << n;
            ASSERT_EQ(len, 76);
            EXPECT_TRUE(std::equal(data.begin(), data.begin() + len, rec_->records[n].begin())) << n;
            ExpectFrame(frame, n);
        }
    }
}

TEST(VideoFileReaderTest, RecordingLeftOpenByACrashOpensWithItsData)
{
    TempDir dir("crash");
    struct Case {
        int frames;
        std::uint64_t segmentLimit;
    };
    for (const Case c : {Case{40, 0}, Case{90, 500000}}) {
        SCOPED_TRACE(c.segmentLimit);
        const auto snapshot = dir / "crash.avi";
        std::filesystem::remove(snapshot);
        const Recording rec = Record(dir / "rec.avi", c.frames + 5, c.segmentLimit, 777, c.frames, snapshot);
        const std::vector<std::uint8_t> f = ReadAll(snapshot);
        // Still placeholders: frame counts zero, the OpenDML header JUNK.
        EXPECT_EQ(U32At(f, 140), c.segmentLimit ? U32At(f, 48) : 0u);
        VideoFileReader r(snapshot, 0);
        ASSERT_TRUE(r.IsOpened()) << r.GetError();
        ASSERT_TRUE(r.HasRecordedData());
        EXPECT_EQ(r.GetFrameCount(), c.frames);
        std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
        for (int n : {0, 13, c.frames - 1}) {
            int len = 0;
            ASSERT_EQ(r.DecodeFrameAt(frame, data, len, n), VideoReadStatus::kOk) << n;
            ASSERT_EQ(len, 76);
            EXPECT_TRUE(std::equal(data.begin(), data.begin() + len, rec.records[n].begin())) << n;
            ExpectFrame(frame, n);
        }
    }
}

TEST(VideoFileReaderTest, LargeOddSettingsBlockOpens)
{
    TempDir dir("bigzvst");
    const auto path = dir / "big.AVI";
    const Recording rec = Record(path, 5, 0, 1500001);
    VideoFileReader r(path, 0);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    ASSERT_EQ(r.GetSettingsBlockSize(), 1500001);
    EXPECT_TRUE(std::equal(rec.zvst.begin(), rec.zvst.end(), r.GetSettingsBlock().begin()));
    std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
    int len = 0;
    ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 4), VideoReadStatus::kOk);
    EXPECT_EQ(len, 76);
}

TEST(VideoFileReaderTest, PrivateBlocksLargerThanTheirReadersTakeAreNeverHeld)
{
    // A settings block above the settings records' allowance and one
    // background of the frame size, and a data-record description above
    // what its decoder reads: the recording plays, without the block.
    TempDir dir("hugeblocks");
    const std::size_t settingsMost = (std::size_t{16} << 20) + 24 + std::size_t{kW} * kH * 4;
    struct Case {
        const char* what;
        std::size_t zvst, zvdnPad;
        bool settingsKept, dataKept;
    };
    const Case cases[] = {
        {"settings block at its bound", settingsMost, 0, true, true},
        {"settings block above its bound", settingsMost + 2, 0, false, true},
        {"description above its bound", 777, DynValuesHeader::kMaxHeaderSize, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "rec.AVI";
        std::filesystem::remove(path);
        Layout layout;
        std::vector<std::uint8_t> zvdn = layout.zvdn;
        zvdn.resize(zvdn.size() + c.zvdnPad, 0);
        {
            AviWriter w;
            ASSERT_EQ(w.Open(path, AviWriterSettings::ForRecording(kW, kH, 30.0, 4), SettingsBlock(c.zvst), zvdn,
                             static_cast<std::uint32_t>(layout.h.FrameRecordSize())),
                      AviWriteStatus::kOk);
            const std::vector<std::uint8_t> uyvy = BgrToUyvy(SceneBgr(0, kW, kH), kW, kH);
            for (int i = 0; i < 3; ++i) ASSERT_EQ(w.WriteFrame(uyvy, layout.Record(i)), AviWriteStatus::kOk);
            ASSERT_EQ(w.Close(), AviWriteStatus::kOk);
        }
        VideoFileReader r(path, 0);
        ASSERT_TRUE(r.IsOpened()) << r.GetError();
        EXPECT_TRUE(r.HasRecordedData());
        EXPECT_EQ(r.GetSettingsBlockSize(), c.settingsKept ? static_cast<std::int64_t>(c.zvst) : 0);
        EXPECT_EQ(r.GetHeaderBlockSize(), c.dataKept ? static_cast<std::int64_t>(zvdn.size()) : 0);
        EXPECT_EQ(r.GetError().find("ZVST block") != std::string::npos, !c.settingsKept) << r.GetError();
        EXPECT_EQ(r.GetError().find("ZVDN block") != std::string::npos, !c.dataKept) << r.GetError();
        std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
        int len = 0;
        ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 2), VideoReadStatus::kOk);
        EXPECT_EQ(len, c.dataKept ? 76 : -1);
    }
}

TEST(VideoFileReaderTest, FileOfAnotherProgramPlaysWithoutData)
{
    TempDir dir("foreign");
    const auto path = dir / "testsrc.avi";
    std::string out;
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 50 "
                         "-c:v mpeg4 -g 10 '" +
                             path.string() + "' 2>&1",
                         out),
              0)
        << out;
    VideoFileReader r(path, 1);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    EXPECT_FALSE(r.HasRecordedData());
    EXPECT_EQ(r.GetFrameCount(), 50);
    EXPECT_DOUBLE_EQ(r.GetFrameRate(), 25.0);
    EXPECT_EQ(r.GetWidth(), 320);
    EXPECT_EQ(r.GetHeight(), 240);
    EXPECT_EQ(r.GetSettingsBlockSize(), -1);
    EXPECT_EQ(r.GetHeaderBlockSize(), -1);
    std::vector<std::uint8_t> frame(320 * 240 * 3), data(100), first(320 * 240 * 3);
    int len = 0;
    ASSERT_EQ(r.DecodeFrameAt(first, data, len, 0), VideoReadStatus::kOk);
    EXPECT_EQ(len, -1);
    int decoded = 1;
    while (r.DecodeNextFrame(frame) == VideoReadStatus::kOk) ++decoded;
    EXPECT_EQ(decoded, 50);
    // Seeking back gives the same picture again.
    ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 23), VideoReadStatus::kOk);
    ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 0), VideoReadStatus::kOk);
    EXPECT_EQ(frame, first);
    EXPECT_EQ(r.ReadFrameData(data, len, 3), VideoReadStatus::kNoData);
    EXPECT_EQ(r.DecodeFrameAt(frame, data, len, 50), VideoReadStatus::kOutOfRange);
}

TEST(VideoFileReaderTest, DamagedCopiesOpenWithAnErrorOrWithoutData)
{
    TempDir dir("damaged");
    const auto path = dir / "rec.avi";
    const Recording rec = Record(path, 30);
    const std::vector<std::uint8_t> whole = ReadAll(path);
    const std::uint64_t zvrn = 220 + 16372;
    const std::uint64_t odml = zvrn + 20 + rec.zvst.size() + 8 + rec.zvdn.size();

    struct Damage {
        const char* what;
        std::uint64_t cutAt;  // 0 = no cut
        std::uint64_t pokeAt;
        std::uint32_t value;
    };
    const Damage cases[] = {
        {"cut inside the main header", 60, 0, 0},
        {"cut inside the super index", 5000, 0, 0},
        {"cut inside the settings block", zvrn + 300, 0, 0},
        {"cut before the movie data", odml + 100, 0, 0},
        {"super index entry count", 0, 224, 0xFFFFFFF0u},
        {"settings block length", 0, zvrn + 16, 0x7FFFFFFFu},
        {"data description length", 0, zvrn + 20 + rec.zvst.size() + 4, 0xFFFFFF00u},
        {"OpenDML header over 1,000,000 bytes", 0, odml + 4, 1000001},
        {"stream header size", 0, 104, 0xFFFFFFFFu},
        {"RIFF form type", 0, 8, 0x20202020u},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::vector<std::uint8_t> bytes = whole;
        if (d.cutAt) bytes.resize(d.cutAt);
        if (d.pokeAt) PutU32(bytes, d.pokeAt, d.value);
        const auto copy = dir / "damaged.avi";
        WriteAll(copy, bytes);
        VideoFileReader r(copy, 0);
        if (r.HasRecordedData()) {
            EXPECT_FALSE(r.IsOpened()) << "a damaged recording must not open as sound";
        }
        EXPECT_FALSE(r.IsOpened() && r.HasRecordedData());
        if (!r.IsOpened()) {
            EXPECT_FALSE(r.GetError().empty());
        }
        std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
        int len = 0;
        if (!r.IsOpened()) {
            EXPECT_EQ(r.DecodeFrameAt(frame, data, len, 0), VideoReadStatus::kNotOpen);
        } else {
            r.DecodeFrameAt(frame, data, len, 0);  // plays, without data
            EXPECT_EQ(len, -1);
        }
    }
}

TEST(VideoFileReaderTest, HugeChunkBeforeTheMovieDataMarksTheRecordingDamaged)
{
    TempDir dir("hugechunk");
    const auto path = dir / "rec.avi";
    const Recording rec = Record(path, 3);
    std::vector<std::uint8_t> bytes = ReadAll(path);
    // A foreign chunk of 1,000,002 bytes between the private list and the
    // OpenDML header.
    const std::size_t at = 220 + 16372 + 20 + rec.zvst.size() + 8 + rec.zvdn.size();
    std::vector<std::uint8_t> chunk = {'a', 'b', 'c', 'd', 0, 0, 0, 0};
    PutU32(chunk, 4, 1000002);
    chunk.resize(8 + 1000002, 0x55);
    bytes.insert(bytes.begin() + static_cast<long>(at), chunk.begin(), chunk.end());
    const auto copy = dir / "huge.avi";
    WriteAll(copy, bytes);
    VideoFileReader r(copy, 0);
    EXPECT_TRUE(r.HasRecordedData());
    EXPECT_EQ(r.GetResults().chunkWalk, -1);
    EXPECT_FALSE(r.IsOpened());
    EXPECT_NE(r.GetError().find("abcd"), std::string::npos) << r.GetError();
}

TEST(VideoFileReaderTest, DamagedIndexesAndRecordsFallBackFrameByFrame)
{
    TempDir dir("badindex");
    const auto path = dir / "rec.avi";
    const Recording rec = Record(path, 30);
    const std::vector<std::uint8_t> whole = ReadAll(path);
    AviFileIndex idx;
    ASSERT_NO_FATAL_FAILURE(ReadIndex(path, idx));
    ASSERT_EQ(idx.superIndex.size(), 1u);
    const std::uint64_t ix00 = idx.superIndex[0].offset;
    const std::uint64_t record7 = idx.frames[7].videoPos + idx.frames[7].videoSize;

    struct Damage {
        const char* what;
        std::uint64_t at;
        std::uint32_t value;
        int badRecord;
    };
    const Damage cases[] = {
        {"standard index entry count", ix00 + 12, 0x40000000u, -1},
        {"standard index entry offset", ix00 + 32 + 8 * 5, 0xFFFFFF00u, -1},
        {"length before a data record", record7 + 4, 0x7FFFFFF0u, 7},
        {"length before a data record, off by one", record7 + 4, 75, 7},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::vector<std::uint8_t> bytes = whole;
        PutU32(bytes, d.at, d.value);
        const auto copy = dir / "damaged.avi";
        WriteAll(copy, bytes);
        VideoFileReader r(copy, 0);
        ASSERT_TRUE(r.IsOpened()) << r.GetError();
        ASSERT_TRUE(r.HasRecordedData());
        std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
        // A damaged record costs that record only when the frames are walked.
        EXPECT_GE(r.GetFrameCount(), d.badRecord >= 0 ? 7 : 30);
        for (int n = 0; n < r.GetFrameCount(); n += 3) {
            int len = 0;
            ASSERT_EQ(r.DecodeFrameAt(frame, data, len, n), VideoReadStatus::kOk) << n;
            if (n == d.badRecord) {
                EXPECT_EQ(len, -1);
            } else {
                ASSERT_EQ(len, 76) << n;
                EXPECT_TRUE(std::equal(data.begin(), data.begin() + len, rec.records[n].begin()));
            }
        }
    }
}

TEST(VideoFileReaderTest, RecordsOfAnUndecodableDescriptionAreRefused)
{
    // An opaque 37-byte record with a description no layout decodes.
    TempDir dir("opaque");
    const auto path = dir / "rec.avi";
    AviWriter w;
    const std::vector<std::uint8_t> zvst = SettingsBlock(101), zvdn(45, 9);
    ASSERT_EQ(w.Open(path, AviWriterSettings::ForRecording(kW, kH, 30.0, 4), zvst, zvdn, 37), AviWriteStatus::kOk);
    const auto uyvy = BgrToUyvy(SceneBgr(0, kW, kH), kW, kH);
    for (int i = 0; i < 13; ++i) ASSERT_EQ(w.WriteFrame(uyvy, DataRecord(i, 37)), AviWriteStatus::kOk);
    ASSERT_EQ(w.Close(), AviWriteStatus::kOk);

    VideoFileReader r(path, 0);
    ASSERT_TRUE(r.IsOpened());
    EXPECT_EQ(r.GetDataRecordSize(), 0u);
    std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
    int len = 0;
    ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 12), VideoReadStatus::kOk);
    EXPECT_EQ(len, -1);
    // A caller that knows the layout gets the odd-sized records.
    r.SetDataRecordSize(37);
    ASSERT_EQ(r.ReadFrameData(data, len, 12), VideoReadStatus::kOk);
    ASSERT_EQ(len, 37);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 37, DataRecord(12, 37).begin()));
}

}  // namespace
}  // namespace brennot::video

namespace brennot::video {
namespace {

TEST(VideoFileReaderTest, FullDiskStopsTheRecordingWithEveryWrittenFramePlayable)
{
    TempDir dir("fulldisk");
    const auto path = dir / "rec.avi";
    Layout layout;
    const std::vector<std::uint8_t> zvst = SettingsBlock(33);
    AviWriter w;
    ASSERT_EQ(w.Open(path, AviWriterSettings::ForRecording(kW, kH, 30.0, 4), zvst, layout.zvdn,
                     static_cast<std::uint32_t>(layout.h.FrameRecordSize())),
              AviWriteStatus::kOk);
    // The file may not grow past 300,000 bytes, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 300000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    AviWriteStatus status = AviWriteStatus::kOk;
    std::vector<std::vector<std::uint8_t>> records;
    for (int i = 0; i < 200 && status == AviWriteStatus::kOk; ++i) {
        const auto uyvy = BgrToUyvy(SceneBgr(i, kW, kH), kW, kH);
        records.push_back(layout.Record(i));
        status = w.WriteFrame(uyvy, records.back());
    }
    const std::uint32_t written = w.FrameCount();
    w.Close();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_EQ(status, AviWriteStatus::kWriteError);
    EXPECT_FALSE(w.LastError().empty());
    ASSERT_GT(written, 5u);

    VideoFileReader r(path, 0);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    ASSERT_EQ(r.GetFrameCount(), static_cast<int>(written));
    std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
    for (int n : {0, static_cast<int>(written) - 1}) {
        int len = 0;
        ASSERT_EQ(r.DecodeFrameAt(frame, data, len, n), VideoReadStatus::kOk);
        ASSERT_EQ(len, 76);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + len, records[n].begin()));
    }
}

}  // namespace
}  // namespace brennot::video

namespace brennot::video {
namespace {

TEST(VideoFileReaderTest, SegmentsBeyondTheSuperIndexAreWalked)
{
    // Every frame fills its own segment: noise coded as key frames only is
    // larger than the segment limit.
    TempDir dir("manysegments");
    const auto path = dir / "rec.avi";
    constexpr int w = 320, h = 240, frames = 1030;
    AviWriterSettings s = AviWriterSettings::ForRecording(w, h, 30.0, 4);
    s.bitRate = AviWriterSettings::kPhotometryBitRate;
    s.keyFrameInterval = 1;
    AviWriter writer;
    writer.SetSegmentLimitForTesting(17500);
    const std::vector<std::uint8_t> zvst = SettingsBlock(5), zvdn(8, 1);
    ASSERT_EQ(writer.Open(path, s, zvst, zvdn, 12), AviWriteStatus::kOk);
    std::mt19937 rng(11);
    std::vector<std::vector<std::uint8_t>> noise(3, std::vector<std::uint8_t>(w * h * 2));
    for (auto& f : noise) {
        for (auto& b : f) b = static_cast<std::uint8_t>(rng());
    }
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(writer.WriteFrame(noise[i % 3], DataRecord(i, 12)), AviWriteStatus::kOk) << i;
    }
    ASSERT_EQ(writer.Close(), AviWriteStatus::kOk);

    const std::vector<std::uint8_t> f = ReadAll(path);
    EXPECT_EQ(U32At(f, 224), 1021u) << "the super index is full";
    ReadOnlyFile file;
    std::string err;
    ASSERT_TRUE(file.Open(path, err));
    AviFileIndex idx;
    ASSERT_EQ(idx.WalkHeader(file), 0);
    idx.BuildFrameTable(file);
    EXPECT_EQ(idx.indexedSegments, 1021u);
    EXPECT_GE(idx.walkedSegments, 1u);
    ASSERT_EQ(idx.frames.size(), static_cast<std::size_t>(frames));

    VideoFileReader r(path, 0);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    r.SetDataRecordSize(12);
    std::vector<std::uint8_t> frame(w * h * 3), data(16);
    for (int n : {0, 1020, 1021, frames - 1}) {
        int len = 0;
        ASSERT_EQ(r.DecodeFrameAt(frame, data, len, n), VideoReadStatus::kOk) << n;
        ASSERT_EQ(len, 12);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + 12, DataRecord(n, 12).begin())) << n;
    }
}

}  // namespace
}  // namespace brennot::video

namespace brennot::video {
namespace {

// Writes `frames` frames of the test scene with the given writer settings.
void WriteFrames(AviWriter& w, Layout& layout, int frames, int from = 0)
{
    std::vector<std::uint8_t> uyvy;
    for (int i = from; i < from + frames; ++i) {
        if (i % kSceneStep == 0 || uyvy.empty()) uyvy = BgrToUyvy(SceneBgr(i - i % kSceneStep, kW, kH), kW, kH);
        ASSERT_EQ(w.WriteFrame(uyvy, layout.Record(i)), AviWriteStatus::kOk);
    }
}

TEST(VideoFileReaderTest, AFullDiskAtCloseStillLeavesAClosedFileThatFfprobeAndWeCountAlike)
{
    TempDir dir("fullclose");
    const auto path = dir / "rec.avi";
    Layout layout;
    const std::vector<std::uint8_t> zvst = SettingsBlock(33);
    const auto settings = AviWriterSettings::ForRecording(kW, kH, 30.0, 4);
    // Where ten frames end, learnt from a first recording (the encoder is deterministic).
    std::uint64_t tenFramesEnd = 0;
    {
        AviWriter w;
        ASSERT_EQ(w.Open(path, settings, zvst, layout.zvdn, 76), AviWriteStatus::kOk);
        WriteFrames(w, layout, 10);
        tenFramesEnd = std::filesystem::file_size(path);
        w.Close();
    }
    std::filesystem::remove(path);
    AviWriter w;
    ASSERT_EQ(w.Open(path, settings, zvst, layout.zvdn, 76), AviWriteStatus::kOk);
    WriteFrames(w, layout, 10);
    // The disk fills up right behind the tenth frame: no index fits.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = tenFramesEnd + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto uyvy = BgrToUyvy(SceneBgr(10, kW, kH), kW, kH);
    const AviWriteStatus frameStatus = w.WriteFrame(uyvy, layout.Record(10));
    const AviWriteStatus closeStatus = w.Close();
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(frameStatus, AviWriteStatus::kWriteError);
    EXPECT_EQ(closeStatus, AviWriteStatus::kWriteError) << "an index that did not fit is reported";

    const std::vector<std::uint8_t> f = ReadAll(path);
    EXPECT_EQ(f.size(), tenFramesEnd);
    EXPECT_EQ(U32At(f, 4), f.size() - 8) << "RIFF size";
    EXPECT_EQ(U32At(f, 48), 10u) << "total frames of the main header";
    EXPECT_EQ(U32At(f, 140), 10u) << "stream length";

    VideoFileReader r(path, 0);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    EXPECT_EQ(r.GetFrameCount(), 10);
    std::string out;
    ASSERT_EQ(RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                         "stream=nb_frames,nb_read_frames -of default=noprint_wrappers=1 '" +
                             path.string() + "' 2>&1",
                         out),
              0)
        << out;
    EXPECT_NE(out.find("nb_frames=10"), std::string::npos) << out;
    EXPECT_NE(out.find("nb_read_frames=10"), std::string::npos) << out;
}

// Offsets in a recording's header (see AviFormat.h).
constexpr std::size_t kMainWidthPos = 64, kMainHeightPos = 68;
constexpr std::size_t kHandlerPos = 112;
constexpr std::size_t kBitmapWidthPos = 176, kBitmapHeightPos = 180, kCompressionPos = 188;

TEST(VideoFileReaderTest, AHeaderThatLiesAboutThePictureIsRefusedAndOnlyMpeg4DecodesOurRecordings)
{
    TempDir dir("liar");
    const auto path = dir / "rec.avi";
    Record(path, 13);
    const std::vector<std::uint8_t> whole = ReadAll(path);
    const auto copy = dir / "copy.avi";
    std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
    int len = 0;

    // A picture size the video does not have: never allocated, never stretched to.
    std::vector<std::uint8_t> bytes = whole;
    for (std::size_t pos : {kMainWidthPos, kMainHeightPos, kBitmapWidthPos, kBitmapHeightPos}) {
        PutU32(bytes, pos, 16000);
    }
    WriteAll(copy, bytes);
    {
        VideoFileReader r(copy, 0);
        EXPECT_FALSE(r.IsOpened());
        EXPECT_NE(r.GetError().find("640 x 480"), std::string::npos) << r.GetError();
    }

    // Another codec named in the header: still decoded as MPEG-4.
    bytes = whole;
    std::memcpy(&bytes[kHandlerPos], "MJPG", 4);
    std::memcpy(&bytes[kCompressionPos], "rawv", 4);
    WriteAll(copy, bytes);
    VideoFileReader r(copy, 0);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 12), VideoReadStatus::kOk);
    ExpectFrame(frame, 12);
}

TEST(VideoFileReaderTest, ADamagedRiffSizeListsNoFramePastTheEndOfTheFile)
{
    TempDir dir("riffwrap");
    const auto path = dir / "rec.avi";
    const Recording rec = Record(path, 20);
    std::vector<std::uint8_t> bytes = ReadAll(path);
    std::size_t ix = 0;
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i) {
        if (CodeAt(bytes, i) == "ix00") ix = i;
    }
    ASSERT_GT(ix, 0u);
    std::size_t movi = 0;
    for (std::size_t i = 12; i + 4 < bytes.size() && !movi; ++i) {
        if (CodeAt(bytes, i) == "movi") movi = i;
    }
    PutU32(bytes, 4, 4);                   // RIFF size shorter than its own header
    PutU32(bytes, movi - 4, 0xFFFFFF00u);  // movie list size far past the end
    // The index puts the last frame 3 GiB past the end of the file.
    PutU32(bytes, ix + 32 + 8 * 19, 0xC0000000u);
    const auto copy = dir / "copy.avi";
    WriteAll(copy, bytes);
    VideoFileReader r(copy, 0);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    ASSERT_EQ(r.GetFrameCount(), 20);
    std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
    for (int n = 0; n < 20; ++n) {
        int len = 0;
        ASSERT_EQ(r.DecodeFrameAt(frame, data, len, n), VideoReadStatus::kOk) << "frame " << n;
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + len, rec.records[n].begin()));
    }
}

TEST(VideoFileReaderTest, AForeignFileCannotClaimMoreFramesThanItHolds)
{
    TempDir dir("foreigncount");
    const auto path = dir / "small.avi";
    std::string out;
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=32x32:rate=5 -frames:v 3 "
                         "-c:v mpeg4 '" +
                             path.string() + "' 2>&1",
                         out),
              0)
        << out;
    std::vector<std::uint8_t> bytes = ReadAll(path);
    std::size_t strh = 0, avih = 0, idx1 = 0;
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i) {
        if (!strh && CodeAt(bytes, i) == "strh") strh = i;
        if (!avih && CodeAt(bytes, i) == "avih") avih = i;
        if (CodeAt(bytes, i) == "idx1") idx1 = i;
    }
    ASSERT_TRUE(strh && avih && idx1);
    // Without an index FFmpeg believes the headers: 2,147,483,647 frames.
    // The file holds the three frames its stream has, every one decodable.
    PutU32(bytes, strh + 8 + 32, 0x7FFFFFFFu);
    PutU32(bytes, avih + 8 + 16, 0x7FFFFFFFu);
    bytes.resize(idx1);
    WriteAll(path, bytes);
    {
        VideoFileReader r(path, 0);
        ASSERT_TRUE(r.IsOpened()) << r.GetError();
        EXPECT_EQ(r.GetFrameCount(), 3);
        std::vector<std::uint8_t> frame(32 * 32 * 3), data(16);
        int len = 0, decoded = 0;
        for (int n = 0; n < r.GetFrameCount(); ++n)
            if (r.DecodeFrameAt(frame, data, len, n) == VideoReadStatus::kOk) ++decoded;
        EXPECT_EQ(decoded, 3);
    }
    // With its movie list emptied it holds none, and is refused.
    std::size_t movi = 0;
    for (std::size_t i = 0; i + 4 < bytes.size() && !movi; ++i)
        if (CodeAt(bytes, i) == "movi") movi = i;
    ASSERT_NE(movi, 0u);
    bytes.resize(movi + 4);
    PutU32(bytes, movi - 4, 4);
    PutU32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
    WriteAll(path, bytes);
    VideoFileReader empty(path, 0);
    EXPECT_FALSE(empty.IsOpened());
    EXPECT_EQ(empty.GetFrameCount(), 0);
    EXPECT_EQ(empty.GetError(), "the file holds no frame");
}

TEST(VideoFileReaderTest, AFileWithoutKeyFramesPlaysInLinearTime)
{
    TempDir dir("nokey");
    const auto path = dir / "rec.avi";
    Layout layout;
    AviWriterSettings settings = AviWriterSettings::ForRecording(kW, kH, 30.0, 4);
    settings.keyFrameInterval = 600;
    {
        AviWriter w;
        ASSERT_EQ(w.Open(path, settings, SettingsBlock(9), layout.zvdn, 76), AviWriteStatus::kOk);
        WriteFrames(w, layout, 200);
        ASSERT_EQ(w.Close(), AviWriteStatus::kOk);
    }
    // The first frame (the only key frame) is lost: nothing before any frame can be decoded from.
    std::vector<std::uint8_t> bytes = ReadAll(path);
    std::size_t ix = 0;
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i) {
        if (CodeAt(bytes, i) == "ix00") ix = i;
    }
    ASSERT_GT(ix, 0u);
    const std::uint64_t base = U64At(bytes, ix + 20);
    const std::size_t first = static_cast<std::size_t>(base + U32At(bytes, ix + 32));
    const std::uint32_t size = U32At(bytes, ix + 36) & 0x7FFFFFFFu;
    std::fill(bytes.begin() + first, bytes.begin() + first + size, 0);
    PutU32(bytes, ix + 36, size | 0x80000000u);
    const auto copy = dir / "copy.avi";
    WriteAll(copy, bytes);

    VideoFileReader r(copy, 0);
    ASSERT_TRUE(r.IsOpened()) << r.GetError();
    std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
    const std::uint64_t before = r.GetPacketsDecoded();
    for (int n = 0; n < 200; ++n) {
        int len = 0;
        r.DecodeFrameAt(frame, data, len, n);
    }
    EXPECT_LE(r.GetPacketsDecoded() - before, 2u * 200u) << "every frame decoded from the start again";
}

// Packets that grow far beyond the first ones (a flat picture, then detailed
// scenes, with key frames in both) are read whole into larger buffers as they
// come, on one decoder thread and on several, going on and seeking back.
TEST(VideoFileReaderTest, PacketsLargerThanAnyBeforeDecodeWhole)
{
    TempDir dir("growing");
    const auto path = dir / "rec.avi";
    Layout layout;
    constexpr int kFrames = 40;
    {
        AviWriter w;
        ASSERT_EQ(w.Open(path, AviWriterSettings::ForRecording(kW, kH, 30.0, 4), SettingsBlock(9), layout.zvdn, 76),
                  AviWriteStatus::kOk);
        const std::vector<std::uint8_t> flat = BgrToUyvy(std::vector<std::uint8_t>(kW * kH * 3, 90), kW, kH);
        for (int i = 0; i < 16; ++i) ASSERT_EQ(w.WriteFrame(flat, layout.Record(i)), AviWriteStatus::kOk);
        ASSERT_NO_FATAL_FAILURE(WriteFrames(w, layout, kFrames - 16, 16));
        ASSERT_EQ(w.Close(), AviWriteStatus::kOk);
    }
    AviFileIndex idx;
    ASSERT_NO_FATAL_FAILURE(ReadIndex(path, idx));
    ASSERT_EQ(idx.frames.size(), static_cast<std::size_t>(kFrames));
    std::uint32_t largest = 0;
    for (const AviFrameEntry& e : idx.frames) largest = std::max(largest, e.videoSize);
    ASSERT_GT(largest, std::max(4 * idx.frames[0].videoSize, idx.frames[0].videoSize + (16u << 10)))
        << "the fixture needs packets that grow";

    const std::vector<std::uint8_t> flatBgr(kW * kH * 3, 90);
    std::vector<int> order;
    for (int n = 0; n < kFrames; ++n) order.push_back(n);
    order.insert(order.end(), {3, 17, 39, 0, 24});
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        VideoFileReader r(path, 0);
        ASSERT_TRUE(r.IsOpened()) << r.GetError();
        r.SetDecoderThreads(threads);
        std::vector<std::uint8_t> frame(r.FrameBytes()), data(100);
        for (const int n : order) {
            int len = 0;
            ASSERT_EQ(r.DecodeFrameAt(frame, data, len, n), VideoReadStatus::kOk) << n;
            ASSERT_EQ(len, 76) << n;
            if (n < 16) {
                EXPECT_GE(Psnr(frame.data(), flatBgr.data(), flatBgr.size()), kMinPsnr) << "frame " << n;
            } else {
                ExpectFrame(frame, n);
            }
        }
    }
}

// A damaged index entry that claims megabytes (the frame and the chunks
// after it): that packet is read whole, and the frames from the next key
// frame on are those of the undamaged file.
TEST(VideoFileReaderTest, AnIndexEntryClaimingMegabytesCostsItsFrameOnly)
{
    TempDir dir("hugeentry");
    const auto path = dir / "rec.avi";
    Layout layout;
    constexpr int kFrames = 16;
    AviWriterSettings settings = AviWriterSettings::ForRecording(kW, kH, 30.0, 4);
    settings.bitRate = 200000000;
    settings.keyFrameInterval = 4;
    {
        AviWriter w;
        ASSERT_EQ(w.Open(path, settings, SettingsBlock(9), layout.zvdn, 76), AviWriteStatus::kOk);
        std::mt19937 rng(3);
        std::vector<std::uint8_t> noise(kW * kH * 2);
        for (int i = 0; i < kFrames; ++i) {
            for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(rng());
            ASSERT_EQ(w.WriteFrame(noise, layout.Record(i)), AviWriteStatus::kOk);
        }
        ASSERT_EQ(w.Close(), AviWriteStatus::kOk);
    }
    AviFileIndex idx;
    ASSERT_NO_FATAL_FAILURE(ReadIndex(path, idx));
    ASSERT_EQ(idx.superIndex.size(), 1u);
    ASSERT_EQ(idx.frames.size(), static_cast<std::size_t>(kFrames));
    // Frame 1's entry reaches to the end of the last frame.
    const std::uint64_t claimed = idx.frames[kFrames - 1].videoPos + idx.frames[kFrames - 1].videoSize -
                                  idx.frames[1].videoPos;
    ASSERT_GT(claimed, std::uint64_t{5} << 20) << "the fixture needs an entry of several megabytes";
    std::vector<std::uint8_t> bytes = ReadAll(path);
    PutU32(bytes, idx.superIndex[0].offset + 32 + 8 * 1 + 4, static_cast<std::uint32_t>(claimed) | kAviDeltaFrameBit);
    const auto copy = dir / "damaged.avi";
    WriteAll(copy, bytes);

    VideoFileReader good(path, 0), damaged(copy, 0);
    ASSERT_TRUE(good.IsOpened() && damaged.IsOpened()) << damaged.GetError();
    std::vector<std::uint8_t> a(good.FrameBytes()), b(damaged.FrameBytes()), data(100);
    for (int n = 0; n < kFrames; ++n) {
        int len = 0;
        const VideoReadStatus s = damaged.DecodeFrameAt(b, data, len, n);
        if (n < 4) continue;
        ASSERT_EQ(s, VideoReadStatus::kOk) << n;
        ASSERT_EQ(len, 76) << n;
        ASSERT_EQ(good.DecodeFrameAt(a, data, len, n), VideoReadStatus::kOk) << n;
        EXPECT_TRUE(a == b) << "frame " << n;
    }
}

}  // namespace
}  // namespace brennot::video

namespace brennot::video {
namespace {

// Every frame decoded in both layouts: the 4-byte one must be the 3-byte one
// with a zero byte added, so that playing a file gives the engine the same
// pixels either way. The 4-byte reader decodes on `threads` decoder threads
// (0: FFmpeg's choice), and on the other setting from frame `switchAt` on.
void ExpectSameFramesInBothLayouts(const std::filesystem::path& path, bool seekBack, int threads = 1, int switchAt = -1)
{
    VideoFileReader bgr(path, 0), bgrx(path, 0);
    ASSERT_TRUE(bgr.IsOpened() && bgrx.IsOpened()) << bgr.GetError();
    bgrx.SetPixelLayout(PixelLayout::kBgrx32);
    bgrx.SetDecoderThreads(threads);
    const int w = bgr.GetWidth(), h = bgr.GetHeight();
    std::vector<std::uint8_t> a(bgr.FrameBytes()), b(bgrx.FrameBytes()), data(256);
    std::vector<int> order;
    for (int n = 0; n < bgr.GetFrameCount(); ++n) order.push_back(n);
    if (seekBack) order.insert(order.end(), {17, 3, 4, 5, bgr.GetFrameCount() - 1, 0, 1, 30, 29});
    for (int n : order) {
        if (n == switchAt) bgrx.SetDecoderThreads(threads == 1 ? 0 : 1);
        int len = 0;
        ASSERT_EQ(bgr.DecodeFrameAt(a, data, len, n), VideoReadStatus::kOk) << n;
        ASSERT_EQ(bgrx.DecodeFrameAt(b, data, len, n), VideoReadStatus::kOk) << n;
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
            const bool same = a[3 * i] == b[4 * i] && a[3 * i + 1] == b[4 * i + 1] && a[3 * i + 2] == b[4 * i + 2] &&
                              b[4 * i + 3] == 0;
            ASSERT_TRUE(same) << "frame " << n << ", pixel " << i;
        }
    }
}

TEST_F(ReaderRoundTrip, TheWorkingLayoutDecodesTheSamePixels) { ExpectSameFramesInBothLayouts(path_, true); }

TEST_F(ReaderRoundTrip, DecoderThreadsChangeNoPixelBeforeOrAfterASwitchOrASeek)
{
    for (const int threads : {0, 4}) {
        SCOPED_TRACE(threads);
        ExpectSameFramesInBothLayouts(path_, true, threads, 150);
    }
}

TEST(VideoFileReaderTest, FilesOfOtherProgramsDecodeTheSamePixelsInTheWorkingLayout)
{
    TempDir dir("layouts");
    for (const char* pix : {"yuv420p", "yuv444p"}) {
        SCOPED_TRACE(pix);
        const auto path = dir / (std::string("h264-") + pix + ".mp4");
        std::string out;
        ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 40 "
                             "-c:v libx264 -preset ultrafast -g 10 -pix_fmt " +
                                 std::string(pix) + " '" + path.string() + "' 2>&1",
                             out),
                  0)
            << out;
        for (const int threads : {1, 0}) {
            SCOPED_TRACE(threads);
            ExpectSameFramesInBothLayouts(path, true, threads, 20);
        }
        // A seek decodes from the key frame before its target but converts
        // the target only.
        VideoFileReader r(path, 0);
        std::vector<std::uint8_t> frame(r.FrameBytes()), data(16);
        int len = 0;
        ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 37), VideoReadStatus::kOk);
        ASSERT_EQ(r.DecodeFrameAt(frame, data, len, 8), VideoReadStatus::kOk);
        EXPECT_EQ(r.GetPicturesConverted(), 2u);
    }
}

}  // namespace
}  // namespace brennot::video

namespace brennot::video {
namespace {

// Widths that are not a multiple of 16 pixels: one whose last pixels a
// plain conversion left unwritten (100), one where it wrote past the end of
// the frame (330), one of each kind of chroma. The picture is one colour,
// so every pixel must come out as the first, in both layouts, and every
// byte must be written whatever the buffer held before.
TEST(VideoFileReaderTest, EveryPixelOfAnyWidthIsWrittenAndNothingPastTheFrame)
{
    TempDir dir("widths");
    for (const char* size : {"100x76", "330x250", "854x480"}) {
        for (const char* pix : {"yuv420p", "yuv422p", "yuv444p"}) {
            SCOPED_TRACE(std::string(size) + " " + pix);
            const auto path = dir / (std::string(size) + pix + ".mkv");
            std::string out;
            ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i color=c=0x3080C0:size=" + std::string(size) +
                                     ":rate=25 -frames:v 3 -c:v libx264 -preset ultrafast -qp 0 -pix_fmt " + pix +
                                     " '" + path.string() + "' 2>&1",
                                 out),
                      0)
                << out;
            std::uint8_t first[2][3] = {};
            for (const PixelLayout layout : {PixelLayout::kBgr24, PixelLayout::kBgrx32}) {
                const int l = layout == PixelLayout::kBgrx32;
                VideoFileReader r(path, 0);
                ASSERT_TRUE(r.IsOpened()) << r.GetError();
                r.SetPixelLayout(layout);
                const std::size_t bytes = r.FrameBytes();
                const int bpp = r.BytesPerPixel();
                constexpr std::size_t kGuard = 64;
                std::vector<std::uint8_t> a(bytes + kGuard, 0xA5), b(bytes + kGuard, 0x5A), data(16);
                int len = 0;
                ASSERT_EQ(r.DecodeFrameAt(std::span(a).first(bytes), data, len, 1), VideoReadStatus::kOk);
                ASSERT_EQ(r.DecodeFrameAt(std::span(b).first(bytes), data, len, 1), VideoReadStatus::kOk);
                EXPECT_TRUE(std::equal(a.begin(), a.begin() + bytes, b.begin())) << "bytes left unwritten";
                EXPECT_TRUE(std::all_of(a.begin() + bytes, a.end(), [](std::uint8_t v) { return v == 0xA5; }))
                    << "written past the frame";
                std::memcpy(first[l], a.data(), 3);
                std::size_t wrong = 0;
                for (std::size_t i = 0; i < bytes; i += bpp) {
                    wrong += std::memcmp(a.data() + i, first[l], 3) != 0 || (bpp == 4 && a[i + 3] != 0);
                }
                EXPECT_EQ(wrong, 0u) << "pixels unlike the first, layout " << l;
            }
            EXPECT_EQ(0, std::memcmp(first[0], first[1], 3));
        }
    }
}

}  // namespace
}  // namespace brennot::video

namespace brennot::video {
namespace {

// Decoding ahead on the reader's own thread against decoding on the
// caller's: the same pixels, records and statuses for every frame asked for,
// read on or out of line, in our recordings (every frame a new scene) and in
// other programs' files with reordered frames (4:2:0, and 4:4:4 of an odd size);
// our recordings also on three threads taking the runs between key frames.
/// The decode-ahead threads of the process.
int DecodeAheadThreads()
{
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        threads += name == "file decode";
    }
    return threads;
}

/// A recording of ours, w x h, with a new scene and its record every frame.
void RecordANewSceneEveryFrame(const std::filesystem::path& path, int w, int h, int frames)
{
    Layout layout;
    AviWriter writer;
    ASSERT_EQ(writer.Open(path, AviWriterSettings::ForRecording(w, h, 30.0, 4), SettingsBlock(9), layout.zvdn, 76),
              AviWriteStatus::kOk);
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(writer.WriteFrame(BgrToUyvy(SceneBgr(i, w, h), w, h), layout.Record(i)), AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), AviWriteStatus::kOk);
}

/// Grey scenes (as monochrome cameras give), every third one with a red
/// dot in its bottom right corner, the last chroma samples of the picture.
void RecordGreyWithADotEveryThirdFrame(const std::filesystem::path& path, int w, int h, int frames)
{
    Layout layout;
    AviWriter writer;
    ASSERT_EQ(writer.Open(path, AviWriterSettings::ForRecording(w, h, 30.0, 4), SettingsBlock(9), layout.zvdn, 76),
              AviWriteStatus::kOk);
    for (int i = 0; i < frames; ++i) {
        std::vector<std::uint8_t> bgr = SceneBgr(i, w, h);
        for (std::size_t p = 0; p < bgr.size(); p += 3) bgr[p] = bgr[p + 2] = bgr[p + 1];
        if (i % 3 == 2) {
            for (int y = h - 2; y < h; ++y) {
                for (int x = w - 2; x < w; ++x) {
                    std::uint8_t* px = &bgr[(static_cast<std::size_t>(y) * w + x) * 3];
                    px[0] = px[1] = 0;
                    px[2] = 255;
                }
            }
        }
        ASSERT_EQ(writer.WriteFrame(BgrToUyvy(bgr, w, h), layout.Record(i)), AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), AviWriteStatus::kOk);
}

TEST(VideoFileReaderTest, DecodingAheadGivesTheFramesRecordsAndStatusesOfDecodingHere)
{
    TempDir dir("ahead");
    constexpr int w = 330, h = 240, frames = 60;
    const auto own = dir / "rec.avi";
    ASSERT_NO_FATAL_FAILURE(RecordANewSceneEveryFrame(own, w, h, frames));
    const auto grey = dir / "grey.avi";
    ASSERT_NO_FATAL_FAILURE(RecordGreyWithADotEveryThirdFrame(grey, w, h, frames));
    {
        // Grey frames up to the first dot after a key frame (every 12th)
        // decode with neutral chroma throughout (pixels with B = G = R); the
        // dotted ones, and those predicted from them, do not.
        VideoFileReader r(grey, 0);
        std::vector<std::uint8_t> frame(r.FrameBytes()), data(100);
        for (const int n : {0, 1, 2, 12, 13, 14}) {
            int len = 0;
            ASSERT_EQ(r.DecodeFrameAt(frame, data, len, n), VideoReadStatus::kOk);
            bool neutral = true;
            for (std::size_t p = 0; p < frame.size(); p += 3) {
                neutral = neutral && frame[p] == frame[p + 1] && frame[p + 1] == frame[p + 2];
            }
            EXPECT_EQ(neutral, n % 3 != 2) << "frame " << n;
        }
    }
    const auto foreign = dir / "h264.mp4";
    std::string out;
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=330x240:rate=25 -frames:v 60 -c:v libx264 "
                         "-preset veryfast -g 12 -pix_fmt yuv420p '" +
                             foreign.string() + "' 2>&1",
                         out),
              0)
        << out;
    // Pictures of three full planes, rows of an odd length.
    const auto full = dir / "h264-444.mp4";
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=331x241:rate=25 -frames:v 60 -c:v libx264 "
                         "-preset veryfast -g 12 -pix_fmt yuv444p '" +
                             full.string() + "' 2>&1",
                         out),
              0)
        << out;
    // Runs on, a frame again, skips the thread has decoded or not yet, jumps
    // both ways, the end and past it; -1 is the next frame, -2 switches the
    // decoder threads, -3 the 3-byte layout, -4 pauses long enough for the
    // thread, its pictures all decoded, to wait until it is woken, -5 is the
    // frame after every picture the thread holds then.
    const std::vector<int> order = {0,  1,  2,  3,  4,  4,  6,  9,  10, 11, 12, 40, 41, -1, -1,
                                    42, 5,  -2, 6,  7,  8,  -4, 9,  10, 11, 12, 13, -4, -5, 20,
                                    -1, -1, -3, 21, 22, 23, 57, 58, 59, 60, -1, 30, 31, 0};
    const std::pair<std::filesystem::path, int> cases[] = {{own, 1}, {grey, 1}, {foreign, 1}, {full, 1},
                                                           {own, 3}, {grey, 3}, {foreign, 3}};
    for (const auto& [path, aheadThreads] : cases) {
        SCOPED_TRACE(path.filename().string() + ", " + std::to_string(aheadThreads) + " threads ahead");
        VideoFileReader here(path, 0), ahead(path, 0);
        ASSERT_TRUE(here.IsOpened() && ahead.IsOpened()) << here.GetError();
        ahead.SetDecodeAheadThreads(aheadThreads);
        ahead.SetDecodeAhead(true);
        ASSERT_TRUE(ahead.GetDecodeAhead());
        ASSERT_GE(ahead.GetDecodeAheadDepth(), 3);
        EXPECT_EQ(here.GetDecodeAheadDepth(), 0);
        for (VideoFileReader* r : {&here, &ahead}) r->SetPixelLayout(PixelLayout::kBgrx32);
        int threads = 1;
        for (std::size_t step = 0; step < order.size(); ++step) {
            const int n = order[step] == -5 ? here.NextFrame() + ahead.GetDecodeAheadDepth() : order[step];
            SCOPED_TRACE("step " + std::to_string(step) + ", frame " + std::to_string(n));
            if (n == -2) threads = threads == 1 ? 3 : 1;
            // The idle thread is the case under test: nothing says it is asleep.
            if (n == -4) std::this_thread::sleep_for(std::chrono::milliseconds(40));
            for (VideoFileReader* r : {&here, &ahead}) {
                if (n == -2) r->SetDecoderThreads(threads);
                if (n == -3) r->SetPixelLayout(PixelLayout::kBgr24);
            }
            if (n < -1) continue;
            std::vector<std::uint8_t> a(here.FrameBytes(), 1), b(ahead.FrameBytes(), 2), da(100, 3), db(100, 3);
            int la = 0, lb = 0;
            const VideoReadStatus sa = n < 0 ? here.DecodeNextFrame(a) : here.DecodeFrameAt(a, da, la, n);
            const VideoReadStatus sb = n < 0 ? ahead.DecodeNextFrame(b) : ahead.DecodeFrameAt(b, db, lb, n);
            ASSERT_EQ(sa, sb);
            EXPECT_EQ(here.NextFrame(), ahead.NextFrame());
            if (sa != VideoReadStatus::kOk) continue;
            ASSERT_TRUE(a == b) << "pixels differ";
            ASSERT_EQ(la, lb);
            EXPECT_TRUE(std::equal(da.begin(), da.end(), db.begin())) << "records differ";
        }
        EXPECT_EQ(here.GetPicturesConverted(), ahead.GetPicturesConverted());
        EXPECT_GE(ahead.GetDecodeAheadHits(), 10u);
        EXPECT_EQ(here.GetDecodeAheadHits(), 0u);
        // Other programs' files read ahead on one thread (each thread has
        // long named itself).
        EXPECT_EQ(DecodeAheadThreads(), path == foreign ? 1 : aheadThreads);
        // Closed while the thread decodes ahead.
        std::vector<std::uint8_t> frame(ahead.FrameBytes()), data(100);
        int len = 0;
        ASSERT_EQ(ahead.DecodeFrameAt(frame, data, len, 0), VideoReadStatus::kOk);
    }
}

TEST(VideoFileReaderTest, DecodingAheadWithoutMemoryForPicturesDecodesOnTheCallersThread)
{
    TempDir dir("ahead-oom");
    constexpr int w = 96, h = 64, frames = 40;
    const auto path = dir / "rec.avi";
    ASSERT_NO_FATAL_FAILURE(RecordANewSceneEveryFrame(path, w, h, frames));
    VideoFileReader here(path, 0), ahead(path, 0);
    ASSERT_TRUE(here.IsOpened() && ahead.IsOpened()) << here.GetError();
    ahead.SetDecodeAhead(true);
    // The thread gets no picture for the first half: every frame is then
    // decoded here, also when the caller asks before the thread has failed
    // (frames asked for one after the other, nothing done between).
    VideoFileReader::FailDecodeAheadAllocationsForTest(1000);
    std::vector<std::vector<std::uint8_t>> got;
    for (int n = 0; n < frames; ++n) {
        if (n == frames / 2) VideoFileReader::FailDecodeAheadAllocationsForTest(0);
        got.emplace_back(ahead.FrameBytes());
        ASSERT_EQ(ahead.DecodeNextFrame(got.back()), VideoReadStatus::kOk) << "frame " << n;
    }
    std::vector<std::uint8_t> a(here.FrameBytes());
    for (int n = 0; n < frames; ++n) {
        ASSERT_EQ(here.DecodeNextFrame(a), VideoReadStatus::kOk);
        ASSERT_TRUE(a == got[static_cast<std::size_t>(n)]) << "pixels of frame " << n << " differ";
    }
    VideoFileReader::FailDecodeAheadAllocationsForTest(0);
    EXPECT_GT(ahead.GetDecodeAheadHits(), 0u);
}

// Idle stretches are what this test is about: the thread, its pictures all
// decoded while the caller shows a frame every few milliseconds (playback)
// or none (paused), sleeps until a picture is taken; it never wakes on a
// timer of its own to look for room.
TEST(VideoFileReaderTest, DecodingAheadSleepsUntilAPictureIsTaken)
{
    TempDir dir("ahead-idle");
    constexpr int w = 96, h = 64, frames = 60, taken = 30;
    const auto path = dir / "rec.avi";
    ASSERT_NO_FATAL_FAILURE(RecordANewSceneEveryFrame(path, w, h, frames));
    // On one thread, and on three taking the runs between key frames (every 12th).
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads ahead");
        VideoFileReader r(path, 0);
        ASSERT_TRUE(r.IsOpened()) << r.GetError();
        r.SetDecodeAheadThreads(threads);
        r.SetDecodeAhead(true);
        std::vector<std::uint8_t> frame(r.FrameBytes());
        ASSERT_EQ(r.DecodeNextFrame(frame), VideoReadStatus::kOk);
        // The thread wakes at least once to decode ahead.
        ASSERT_TRUE(test::WaitUntil([] { return test::ThreadWakeups("file decode") > 0; }, std::chrono::seconds(60)))
            << "no decode-ahead thread";
        // A stretch for it to fill its pictures, then one paused: the idle
        // stretches are what is tested (nothing tells that it sleeps).
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const std::uint64_t before = test::ThreadWakeups("file decode");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_LE(test::ThreadWakeups("file decode") - before, 1u) << "paused";
        const std::uint64_t playing = test::ThreadWakeups("file decode");
        for (int n = 0; n < taken; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));  // a player's pace
            ASSERT_EQ(r.DecodeNextFrame(frame), VideoReadStatus::kOk);
        }
        // Once to decode the picture that takes the place of the one taken
        // (only the thread that decoded it); the caller's lock may send it
        // off once more.
        EXPECT_LE(test::ThreadWakeups("file decode") - playing, static_cast<std::uint64_t>(2 * taken)) << "playing";
        EXPECT_EQ(DecodeAheadThreads(), threads);
    }
}

// A thread decoding runs side by side holds its whole run (a key frame every
// 12 in our recordings), also of the larger cameras' frames, while the
// pictures of all the threads stay bounded; on one thread the frame size
// sets how many.
TEST(VideoFileReaderTest, DecodingAheadOnSeveralThreadsHoldsAWholeRun)
{
    TempDir dir("ahead-depth");
    struct Case {
        int w, h, threads, depth;
    };
    const Case cases[] = {{96, 64, 3, 16}, {1920, 1080, 3, 12}, {1920, 1080, 4, 11}, {1920, 1080, 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", " + std::to_string(c.threads) +
                     " threads ahead");
        const auto path = dir / (std::to_string(c.w) + ".avi");
        if (!std::filesystem::exists(path)) {
            ASSERT_NO_FATAL_FAILURE(RecordANewSceneEveryFrame(path, c.w, c.h, 13));
        }
        VideoFileReader r(path, 0);
        ASSERT_TRUE(r.IsOpened()) << r.GetError();
        r.SetDecodeAheadThreads(c.threads);
        r.SetDecodeAhead(true);
        EXPECT_EQ(r.GetDecodeAheadDepth(), c.depth);
    }
}

}  // namespace
}  // namespace brennot::video

namespace brennot::video {
namespace {

// Grey pictures handed on unconverted: our grey recording whose dotted
// frames (and those predicted from them) are not grey, and an H.264 file of
// grey pictures with chroma 127. Each frame handed on grey is, through its
// colours value by value and converted as it is held, the frame decoding
// into the working layout gives; the others are in the frame as before;
// with decoding ahead alike.
TEST(VideoFileReaderTest, GreyPicturesHandedOnAreThePixelsOfTheirConversion)
{
    TempDir dir("grey-hand-off");
    constexpr int w = 330, h = 240, frames = 30;
    const auto own = dir / "grey.avi";
    ASSERT_NO_FATAL_FAILURE(RecordGreyWithADotEveryThirdFrame(own, w, h, frames));
    const auto foreign = dir / "grey127.mp4";
    std::string out;
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=330x240:rate=25 -frames:v 30 -vf "
                         "format=gray,format=yuv420p,lutyuv=u=127:v=127 -c:v libx264 -preset veryfast -g 12 "
                         "-x264-params chroma-qp-offset=-12 -pix_fmt yuv420p '" +
                             foreign.string() + "' 2>&1",
                         out),
              0)
        << out;
    for (const auto& path : {own, foreign}) {
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(path.string() + (ahead ? ", decoding ahead" : ""));
            VideoFileReader plain(path, 0), handing(path, 0);
            ASSERT_TRUE(plain.IsOpened());
            ASSERT_TRUE(handing.IsOpened());
            plain.SetPixelLayout(PixelLayout::kBgrx32);
            handing.SetPixelLayout(PixelLayout::kBgrx32);
            handing.SetGreyHandOff(true);
            handing.SetDecodeAhead(ahead);
            std::vector<std::uint8_t> want(plain.FrameBytes()), got(handing.FrameBytes()), held(handing.FrameBytes());
            std::vector<std::uint8_t> data(100);
            int handed = 0;
            for (int n = 0; n < frames; ++n) {
                int len = 0;
                ASSERT_EQ(plain.DecodeFrameAt(want, data, len, n), VideoReadStatus::kOk) << n;
                std::fill(got.begin(), got.end(), 0xAB);
                ASSERT_EQ(handing.DecodeFrameAt(got, data, len, n), VideoReadStatus::kOk) << n;
                const VideoFileReader::GreyPicture grey = handing.LastGreyPicture();
                if (grey.luma == nullptr) {
                    ASSERT_EQ(got, want) << n;
                    EXPECT_FALSE(handing.ConvertHeld(held));
                    continue;
                }
                ++handed;
                EXPECT_EQ(got, std::vector<std::uint8_t>(got.size(), 0xAB)) << "frame " << n << " written";
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const std::uint8_t v = grey.luma[static_cast<std::ptrdiff_t>(y) * grey.step + x];
                        const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
                        ASSERT_EQ(std::memcmp(grey.colours->data() + 4 * v, want.data() + at, 4), 0)
                            << "frame " << n << " pixel " << x << "," << y;
                    }
                ASSERT_TRUE(handing.ConvertHeld(held));
                ASSERT_EQ(held, want) << n;
            }
            if (path == own)
                EXPECT_GT(handed, 0);
            else
                EXPECT_EQ(handed, frames);
            EXPECT_LT(handed, path == own ? frames : frames + 1);
        }
    }
}

}  // namespace
}  // namespace brennot::video

namespace brennot::video {
namespace {

// Colour pictures held unconverted: areas converted from the held picture
// (starting on an odd row or column, a single row, the last rows, reaching
// outside the picture) are the pixels decoding into the working layout
// gives, and the pixels outside an area keep their bytes (an area from an
// odd column starts a column to its left), and so are every fourth pixel's
// colours sampled from a row; the whole held picture converts to the
// decoded frame. With decoding ahead alike.
TEST(VideoFileReaderTest, ColourPicturesHeldConvertAreaByAreaToTheirDecodedBytes)
{
    TempDir dir("colour-hand-off");
    constexpr int w = 330, h = 240, frames = 8;
    const auto path = dir / "colour.mp4";
    std::string out;
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=330x240:rate=25 -frames:v 8 -c:v libx264 "
                         "-preset veryfast -pix_fmt yuv420p '" +
                             path.string() + "' 2>&1",
                         out),
              0)
        << out;
    struct Area {
        int x, y, width, height;
    };
    const Area areas[] = {{0, 0, w, 1},           {0, 7, w, 1},   {13, 7, 40, 20}, {100, 100, 33, 33},
                          {w - 5, h - 3, 10, 10}, {-4, -4, 6, 6}, {0, 0, w, h}};
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "decoding ahead" : "on the caller's thread");
        VideoFileReader plain(path, 0), holding(path, 0);
        ASSERT_TRUE(plain.IsOpened());
        ASSERT_TRUE(holding.IsOpened());
        plain.SetPixelLayout(PixelLayout::kBgrx32);
        holding.SetPixelLayout(PixelLayout::kBgrx32);
        holding.SetColourHandOff(true);
        holding.SetDecodeAhead(ahead);
        std::vector<std::uint8_t> want(plain.FrameBytes()), got(holding.FrameBytes());
        std::vector<std::uint8_t> data(100);
        for (int n = 0; n < frames; ++n) {
            int len = 0;
            ASSERT_EQ(plain.DecodeFrameAt(want, data, len, n), VideoReadStatus::kOk) << n;
            std::fill(got.begin(), got.end(), 0xAB);
            ASSERT_EQ(holding.DecodeFrameAt(got, data, len, n), VideoReadStatus::kOk) << n;
            ASSERT_TRUE(holding.HoldsColourPicture()) << n;
            EXPECT_EQ(holding.LastGreyPicture().luma, nullptr);
            EXPECT_EQ(got, std::vector<std::uint8_t>(got.size(), 0xAB)) << "frame " << n << " written";
            for (const Area& a : areas) {
                std::fill(got.begin(), got.end(), 0xAB);
                ASSERT_TRUE(holding.ConvertHeldArea(got, a.x, a.y, a.width, a.height));
                const int from = std::max(a.x, 0) & ~1;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
                        const bool inside = y >= a.y && y < a.y + a.height && x >= from && x < a.x + a.width;
                        const std::uint8_t untouched[4] = {0xAB, 0xAB, 0xAB, 0xAB};
                        ASSERT_EQ(std::memcmp(got.data() + at, inside ? want.data() + at : untouched, 4), 0)
                            << "frame " << n << " pixel " << x << "," << y << (inside ? " inside " : " outside ") << a.x
                            << "," << a.y << " " << a.width << "x" << a.height;
                    }
            }
            // Every fourth pixel of a row, as the noise measure samples it:
            // gathered (a later row fetched meanwhile, past the picture for
            // the last), then converted.
            for (const int y : {0, 7, 120, h - 1}) {
                for (const std::size_t count : {std::size_t{(w + 3) / 4}, std::size_t{20}}) {
                    std::vector<std::uint8_t> gathered(3 * count + 1, 0xAB);
                    ASSERT_TRUE(holding.GatherHeldRow(y, count, gathered.data(), y + 10));
                    EXPECT_EQ(gathered[3 * count], 0xAB) << "gathered past sample " << count;
                    std::vector<std::uint8_t> samples(3 * ((w + 3) / 4) + 1, 0xAB);
                    PictureConverter::SamplesToBgr(gathered.data(), count, samples.data());
                    for (std::size_t k = 0; k < count; ++k)
                        ASSERT_EQ(std::memcmp(samples.data() + 3 * k,
                                              want.data() + (static_cast<std::size_t>(y) * w + 4 * k) * 4, 3),
                                  0)
                            << "frame " << n << " row " << y << " sample " << k;
                    EXPECT_EQ(samples[3 * count], 0xAB) << "written past sample " << count;
                }
            }
            std::uint8_t none[3] = {};
            EXPECT_FALSE(holding.GatherHeldRow(h, 1, none));
            ASSERT_TRUE(holding.ConvertHeld(got));
            ASSERT_EQ(got, want) << n;
        }
        // Without the hand-off nothing is held and the frame is converted.
        holding.SetColourHandOff(false);
        int len = 0;
        ASSERT_EQ(holding.DecodeFrameAt(got, data, len, 0), VideoReadStatus::kOk);
        EXPECT_FALSE(holding.HoldsColourPicture());
        EXPECT_FALSE(holding.ConvertHeldArea(got, 0, 0, w, h));
        std::uint8_t none[3] = {};
        EXPECT_FALSE(holding.GatherHeldRow(0, 1, none));
        ASSERT_EQ(plain.DecodeFrameAt(want, data, len, 0), VideoReadStatus::kOk);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace brennot::video

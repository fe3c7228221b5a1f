#include "engine/recorder/ChannelRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "engine/recorder/DataFileReader.h"
#include "engine/video/Mpeg4Encoder.h"
#include "engine/video/RecordingFrameKernels.h"
#include "platform/FileOps.h"
#include "platform/PerfCounter.h"
#include "platform/Volume.h"
#include "support/WaitUntil.h"

using namespace brennot;
namespace msg = recorder_message;
using video::AviWriteStatus;

namespace {

constexpr int kW = 32;
constexpr int kH = 16;
constexpr std::size_t kFrameBytes = kW * kH * 2;
constexpr std::uint32_t kRecordBytes = 8;

/// A video writer that checks what it gets: every frame must be filled with
/// the byte of its data record's first byte (the test's signature), so an
/// overwritten or mismatched slot shows as a corrupt frame.
class CheckingSink : public RecorderVideoSink {
public:
    struct Shared {
        std::mutex m;
        std::vector<std::string> calls;
        std::vector<std::uint32_t> indices;
        int corrupt = 0;
        std::atomic<std::uint64_t> bytesPerFrame{1000};
        std::atomic<int> failAfter{-1};
        // While set, the writer thread waits in WriteFrame or Close.
        std::atomic<bool> holdWrites{false}, holdClose{false};
        std::atomic<bool> inClose{false};  // the writer is in Close
        bool keepFrames = false;           // set before recording: frames keeps every frame
        std::vector<std::vector<std::uint8_t>> frames;
    };
    explicit CheckingSink(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    AviWriteStatus Open(const std::filesystem::path& path, const video::AviWriterSettings&,
                        std::span<const std::uint8_t>, std::span<const std::uint8_t>, std::uint32_t size) override
    {
        std::lock_guard<std::mutex> l(s_->m);
        EXPECT_FALSE(open_) << "opened while open";
        s_->calls.push_back("open");
        open_ = true;
        path_ = path;
        recordSize_ = size;
        movie_ = 0;
        frames_ = 0;
        std::ofstream(path).put('x');
        return AviWriteStatus::kOk;
    }
    AviWriteStatus WriteFrame(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> record) override
    {
        // A slow disk: the write takes as long as the test holds it.
        while (s_->holdWrites.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> l(s_->m);
        if (!open_) return AviWriteStatus::kNotOpen;
        if (s_->failAfter.load() >= 0 && frames_ >= s_->failAfter.load()) return AviWriteStatus::kWriteError;
        EXPECT_EQ(frame.size(), kW * kH * 3 / 2);  // planar 4:2:0
        EXPECT_EQ(record.size(), recordSize_);
        std::uint32_t idx = 0;
        std::memcpy(&idx, record.data(), 4);
        const auto sig = static_cast<std::uint8_t>(idx);
        for (std::uint8_t b : frame) {
            if (b != sig) {
                ++s_->corrupt;
                break;
            }
        }
        s_->indices.push_back(idx);
        if (s_->keepFrames) s_->frames.emplace_back(frame.begin(), frame.end());
        movie_ += s_->bytesPerFrame.load();
        ++frames_;
        return AviWriteStatus::kOk;
    }
    AviWriteStatus Close() override
    {
        s_->inClose = true;
        // A slow close, held as long as the test says.
        while (s_->holdClose.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s_->inClose = false;
        std::lock_guard<std::mutex> l(s_->m);
        if (open_) s_->calls.push_back("close");
        open_ = false;
        return AviWriteStatus::kOk;
    }
    bool IsOpen() const override { return open_; }
    std::uint64_t MovieDataSize() const override { return movie_.load(); }
    std::string LastError() const override { return {}; }

private:
    std::shared_ptr<Shared> s_;
    bool open_ = false;
    std::filesystem::path path_;
    std::uint32_t recordSize_ = 0;
    std::atomic<std::uint64_t> movie_{0};
    int frames_ = 0;
};

struct VolumeStub {
    std::mutex m;
    std::optional<platform::VolumeInfo> info = platform::VolumeInfo{1ull << 40, false, "ext4"};
    int queries = 0;
};

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "recorder" / info->name();
        removeFolder();
        std::filesystem::create_directories(folder);
        auto stub = volume;
        platform::setVolumeQueryHookForTesting([stub](const std::filesystem::path&) {
            std::lock_guard<std::mutex> l(stub->m);
            ++stub->queries;
            return stub->info;
        });
        rec = std::make_unique<ChannelRecorder>(2, kW, kH, std::make_unique<CheckingSink>(sink));
        rec->SetWindow(&queue);
        rec->SetRecordingFolder(folder);
        rec->SetVideoFileName("Session1.AVI");
        rec->SetDataFileName("Session1.bntk");
        rec->SetProcessingMode(ProcessingMode::kStandard);
        rec->SetRecordedObjects(RecordedObjects::Body(false));
        rec->SetRecordingBlocks({1, 2, 3}, {4, 5}, kRecordBytes);
    }
    void TearDown() override
    {
        rec.reset();
        platform::setVolumeQueryHookForTesting({});
        removeFolder();
    }
    void removeFolder()
    {
        std::error_code ec;
        if (!std::filesystem::exists(folder)) return;
        for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) platform::markWritable(e.path());
        std::filesystem::remove_all(folder, ec);
    }

    /// One frame as the engine runs it: mark, decide, commit, rows, stop.
    bool frame(int i)
    {
        rec->WaitForRoom(rec->ReserveRoomWait());
        rec->MarkCameraFrame(i / 30.0, i + 1);
        const bool record = rec->UpdateWriting();
        if (record) {
            std::vector<std::uint8_t> img(kFrameBytes, static_cast<std::uint8_t>(i));
            std::vector<std::uint8_t> data(kRecordBytes, 0);
            const std::uint32_t idx = static_cast<std::uint32_t>(i);
            std::memcpy(data.data(), &idx, 4);
            rec->CommitFrame(img, data);
            rec->AddFloatValue(float(i));
            rec->AddFloatValue(float(2 * i));
            rec->WriteCoordinatesRow();  // where a coordinates file is open
            rec->WriteBinaryRow();
        }
        rec->StopWriting();
        return record;
    }
    std::vector<std::uint64_t> codes()
    {
        std::vector<std::uint64_t> out;
        for (const auto& m : queue.TakeAll()) {
            EXPECT_EQ(m.message, msg::kRecorderEvent);
            EXPECT_EQ(m.lParam, 2);
            out.push_back(m.wParam);
        }
        return out;
    }
    /// Waits for the close message of the writer thread.
    void waitClosed() { ASSERT_TRUE(rec->WaitUntilWriterIdle(60000)); }
    /// The drawn pairs of `rows` (random bytes, in `patch`) laid over the
    /// packed frame `packed` as the engine lays them, and the 4:2:0 picture
    /// the encoder gets of the result.
    static std::vector<std::uint8_t> drawPairs(std::vector<std::uint8_t>& packed,
                                               const std::vector<RecorderPatchRow>& rows,
                                               std::vector<std::uint8_t>& patch, std::mt19937& rng)
    {
        for (const auto& r : rows)
            for (int i = 0; i < (r.x1 - r.x0) * 2; ++i) patch.push_back(static_cast<std::uint8_t>(rng()));
        std::size_t offset = 0;
        for (const auto& r : rows) {
            std::memcpy(&packed[(r.row * kW + r.x0) * 2], &patch[offset], (r.x1 - r.x0) * 2);
            offset += (r.x1 - r.x0) * 2;
        }
        std::vector<std::uint8_t> planar(kW * kH * 3 / 2);
        video::Mpeg4Encoder::ConvertUyvyToYuv420(packed.data(), kW, kH, planar.data(), kW, planar.data() + kW * kH,
                                                 kW / 2, planar.data() + kW * kH * 5 / 4, kW / 2);
        return planar;
    }
    /// Waits (with a generous bound) until `done` holds.
    template <typename Pred>
    static bool waitUntil(Pred done)
    {
        return test::WaitUntil(done, std::chrono::seconds(60));
    }

    std::filesystem::path folder;
    std::shared_ptr<CheckingSink::Shared> sink = std::make_shared<CheckingSink::Shared>();
    std::shared_ptr<VolumeStub> volume = std::make_shared<VolumeStub>();
    platform::MessageQueue queue;
    std::unique_ptr<ChannelRecorder> rec;
};

}  // namespace

TEST_F(RecorderTest, RecordingCycleLeavesClosedReadOnlyFilesAndMessagesInOrder)
{
    ASSERT_EQ(rec->PrepareRecording(), kPrepareReady);
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(frame(i));
    rec->ClearRequest();
    EXPECT_FALSE(frame(40));
    waitClosed();
    EXPECT_FALSE(rec->IsWriting());
    EXPECT_EQ(codes(), (std::vector<std::uint64_t>{msg::kWritingStarted, msg::kStopFinished, msg::kClosed}));
    EXPECT_EQ(rec->GetVideoFramesWritten(), 40u);
    EXPECT_EQ(rec->GetRingDropCount(), 0u);
    EXPECT_EQ(sink->corrupt, 0);
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_TRUE(platform::isReadOnly(folder / "Session1.AVI"));
    EXPECT_TRUE(platform::isReadOnly(folder / "Session1.bntk"));

    DataFileReader r;
    ASSERT_TRUE(r.Open(folder / "Session1.bntk"));
    EXPECT_EQ(r.StoredCount(), 40u);
    ASSERT_EQ(r.RecordCount(), 40u);
    EXPECT_EQ(r.Record(0)->frameIndex, 0);
    EXPECT_EQ(r.Record(39)->frameIndex, 39);
    EXPECT_EQ(r.Record(39)->values, (std::vector<float>{39.0f, 78.0f}));
    EXPECT_NEAR(r.Record(39)->seconds, 39 / 30.0, 1e-12);
}

TEST_F(RecorderTest, AGreyFrameWithPackedRowsReachesTheEncoderAsItsPackedFrameDoes)
{
    std::mt19937 rng(11);
    std::vector<std::uint8_t> grey(kW * kH);
    for (auto& g : grey) g = static_cast<std::uint8_t>(rng());
    // Rows drawn over it: part of the first row, a whole row, the last pair
    // of a row, the last row.
    const std::vector<RecorderPatchRow> rows{{0, 4, 12}, {1, 0, kW}, {5, kW - 2, kW}, {kH - 1, 2, 4}};
    // The packed frame the engine would have made: every grey pixel packed,
    // the drawn pairs over them.
    std::vector<std::uint8_t> packed(kFrameBytes);
    for (int y = 0; y < kH; ++y) PackGreyRowToUyvy(&grey[y * kW], &packed[y * kW * 2], kW);
    std::vector<std::uint8_t> patch;
    const std::vector<std::uint8_t> planar = drawPairs(packed, rows, patch, rng);

    sink->keepFrames = true;
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    const std::vector<std::uint8_t> data(kRecordBytes, 0);
    for (int i = 0; i < 2; ++i) {
        rec->MarkCameraFrame(i / 30.0, i + 1);
        ASSERT_TRUE(rec->UpdateWriting());
        if (i == 0)
            rec->CommitFrame(GreyRecorderFrame{grey, rows, patch}, data);
        else
            rec->CommitFrame(packed, data);
    }
    rec->ClearRequest();
    rec->StopWriting();
    waitClosed();
    ASSERT_EQ(sink->frames.size(), 2u);
    EXPECT_EQ(sink->frames[0], planar);
    EXPECT_EQ(sink->frames[1], planar);
}

TEST_F(RecorderTest, AColourFrameWithPackedRowsIsPackedByTheWriterAsTheEngineWouldHaveAndTakenAgain)
{
    // The working frame's rows in two halves, as the engine hands them over,
    // with pairs drawn over rows of both halves.
    std::mt19937 rng(12);
    std::vector<std::uint8_t> bgrx(kW * kH * 4);
    for (auto& b : bgrx) b = static_cast<std::uint8_t>(rng());
    const int upperRows = RecorderFrameRing::ColourUpperRows(kH);
    // B, G, R of each pixel, as the engine copies them.
    std::vector<std::uint8_t> bgr;
    for (std::size_t i = 0; i < bgrx.size(); ++i)
        if (i % 4 != 3) bgr.push_back(bgrx[i]);
    std::vector<std::uint8_t> upper(bgr.begin(), bgr.begin() + upperRows * kW * 3);
    std::vector<std::uint8_t> lower(bgr.begin() + upperRows * kW * 3, bgr.end());
    const std::vector<RecorderPatchRow> rows{
        {0, 4, 12}, {upperRows - 1, 0, kW}, {upperRows, kW - 2, kW}, {kH - 1, 2, 4}};
    std::vector<std::uint8_t> packed(kFrameBytes);
    for (int y = 0; y < kH; ++y) PackBgrxRowToUyvy(&bgrx[y * kW * 4], &packed[y * kW * 2], kW);
    std::vector<std::uint8_t> patch;
    const std::vector<std::uint8_t> planar = drawPairs(packed, rows, patch, rng);

    sink->keepFrames = true;
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    const std::vector<std::uint8_t> data(kRecordBytes, 0);
    for (int i = 0; i < 3; ++i) {
        rec->MarkCameraFrame(i / 30.0, i + 1);
        ASSERT_TRUE(rec->UpdateWriting());
        if (i < 2) {
            // Taken, then taken again: the buffers that came back are free
            // slots', no larger than a packed frame.
            ASSERT_TRUE(rec->CommitFrame(ColourRecorderFrame{upper, lower, rows, patch, i == 1}, data));
            EXPECT_EQ(upper.size(), kFrameBytes);
            EXPECT_EQ(lower.size(), kFrameBytes);
        } else {
            rec->CommitFrame(packed, data);
        }
    }
    rec->ClearRequest();
    rec->StopWriting();
    waitClosed();
    ASSERT_EQ(sink->frames.size(), 3u);
    for (const auto& f : sink->frames) EXPECT_EQ(f, planar);
}

TEST_F(RecorderTest, StoppingLeavesTheFilesAndTheVideoToTheWriterAndNeverWaitsForIt)
{
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(frame(i));
    ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
    sink->holdWrites = true;
    sink->holdClose = true;
    EXPECT_TRUE(frame(5));  // the writer takes it and stays busy
    rec->ClearRequest();
    // The frame that stops the recording, and the next one, with the writer
    // busy: neither waits for it.
    auto nextFrames = [&](int i) {
        return std::async(std::launch::async, [this, i] {
            EXPECT_FALSE(frame(i));
            EXPECT_FALSE(rec->IsWriting());
            rec->MarkCameraFrame((i + 1) / 30.0, i + 2);
        });
    };
    auto stopped = nextFrames(6);
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    std::vector<std::uint64_t> seen = codes();
    // The files are still the writer's to close: no message 10 yet.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{msg::kWritingStarted}));
    sink->holdWrites = false;
    // The writer closes the files, then stays in the video's close; the
    // frame thread meanwhile takes the recorder lock freely.
    test::WaitUntil(
        [&] {
            for (auto c : codes()) seen.push_back(c);
            return std::find(seen.begin(), seen.end(), msg::kStopFinished) != seen.end();
        },
        std::chrono::seconds(20));
    auto duringClose = nextFrames(8);
    EXPECT_EQ(duringClose.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    sink->holdClose = false;
    stopped.wait();
    duringClose.wait();
    waitClosed();
    for (auto c : codes()) seen.push_back(c);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{msg::kWritingStarted, msg::kStopFinished, msg::kClosed}));
    EXPECT_EQ(rec->GetVideoFramesWritten(), 6u);
    EXPECT_TRUE(platform::isReadOnly(folder / "Session1.bntk"));
    DataFileReader r;
    ASSERT_TRUE(r.Open(folder / "Session1.bntk"));
    EXPECT_EQ(r.StoredCount(), 6u);
    EXPECT_EQ(r.RecordCount(), 6u);
}

TEST_F(RecorderTest, SlowWriterDropsCountedFramesAndNeverCorruptsASlot)
{
    // The writer is stuck in its first frame while 200 frames come: the ring
    // fills, the rest are dropped and counted.
    sink->holdWrites = true;
    rec->SetCommitWaitMicroseconds(0);
    rec->SetProcessingMode(ProcessingMode::kCamera);
    rec->SetRecordTrackingCoords(true);
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    const int n = 200;
    for (int i = 0; i < n; ++i) frame(i);
    sink->holdWrites = false;
    rec->ClearRequest();
    frame(n);
    waitClosed();
    const auto c = codes();
    EXPECT_EQ(c.front(), msg::kWritingStarted);
    EXPECT_NE(std::find(c.begin(), c.end(), msg::kFramesDropped), c.end());
    EXPECT_EQ(c.back(), msg::kClosed);
    EXPECT_GT(rec->GetRingDropCount(), 0u);
    EXPECT_EQ(rec->GetVideoFramesWritten() + rec->GetRingDropCount(), static_cast<std::uint32_t>(n));
    EXPECT_EQ(rec->GetDroppedFrameCount(), rec->GetRingDropCount());  // no frame missing at the source
    EXPECT_EQ(rec->GetLargestBacklog(), RecorderFrameRing::kSlots);
    EXPECT_EQ(sink->corrupt, 0);
    // Frames reach the writer in order, none twice.
    std::lock_guard<std::mutex> l(sink->m);
    for (std::size_t i = 1; i < sink->indices.size(); ++i) EXPECT_LT(sink->indices[i - 1], sink->indices[i]);
    // A dropped frame leaves the data file too: row j is the frame the video
    // holds as frame j, numbered j.
    DataFileReader r;
    ASSERT_TRUE(r.Open(folder / "Session1.bntk"));
    EXPECT_EQ(r.StoredCount(), rec->GetVideoFramesWritten());
    ASSERT_EQ(r.RecordCount(), static_cast<std::uint32_t>(sink->indices.size()));
    for (std::uint32_t j = 0; j < r.RecordCount(); ++j) {
        const auto row = r.Record(j);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->frameIndex, static_cast<std::int32_t>(j));
        EXPECT_EQ(row->values.at(0), static_cast<float>(sink->indices[j])) << j;
    }
    // So does the coordinates file: its row j + 1 holds the same frame.
    std::ifstream pvt(folder / "Session1.PVT");
    std::string line;
    ASSERT_TRUE(std::getline(pvt, line));
    std::uint32_t rows = 0;
    while (std::getline(pvt, line)) {
        ASSERT_LT(rows, sink->indices.size());
        const std::uint32_t i = sink->indices[rows];
        char expected[64];
        std::snprintf(expected, sizeof expected, "%u, %.5f,%.3f,%.3f", rows + 1, i / 30.0, float(i), float(2 * i));
        EXPECT_EQ(line, expected);
        ++rows;
    }
    EXPECT_EQ(rows, sink->indices.size());
}

TEST_F(RecorderTest, ShortWaitForASlotAvoidsDrops)
{
    // The ring fills while the writer is held; the next frame waits for a
    // slot (here for as long as the test needs) instead of being dropped.
    sink->holdWrites = true;
    rec->SetCommitWaitMicroseconds(60'000'000);
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    auto frames = std::async(std::launch::async, [this] {
        for (int i = 0; i < 120; ++i) frame(i);
    });
    EXPECT_TRUE(waitUntil([&] { return rec->GetLargestBacklog() == RecorderFrameRing::kSlots; }));
    sink->holdWrites = false;
    ASSERT_EQ(frames.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    rec->ClearRequest();
    frame(120);
    waitClosed();
    EXPECT_EQ(rec->GetRingDropCount(), 0u);
    EXPECT_EQ(rec->GetVideoFramesWritten(), 120u);
    EXPECT_EQ(sink->corrupt, 0);
}

TEST_F(RecorderTest, PreparationRefusals)
{
    // Reserve above the free space: message 5, nothing opened.
    volume->info = platform::VolumeInfo{5ull << 30, false, "ext4"};
    EXPECT_EQ(rec->PrepareRecording(), kPrepareNoSpace);
    EXPECT_EQ(codes(), (std::vector<std::uint64_t>{msg::kNoSpaceAtStart}));
    EXPECT_FALSE(rec->IsPrepared());
    EXPECT_TRUE(sink->calls.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.bntk"));
    // The same volume with a smaller reserve records.
    rec->SetSpaceSettings({1ull << 30, 4'000'000'000ull, 101});
    EXPECT_EQ(rec->PrepareRecording(), kPrepareReady);
    EXPECT_EQ(rec->GetRecordableBytesAtStart(), 4ull << 30);
    EXPECT_TRUE(codes().empty());

    // A volume that cannot be queried: message 3 and a failure, not "ready".
    auto other = std::make_unique<ChannelRecorder>(2, kW, kH, std::make_unique<CheckingSink>(sink));
    other->SetWindow(&queue);
    other->SetRecordingFolder(folder);
    other->SetVideoFileName("Other.AVI");
    volume->info.reset();
    EXPECT_EQ(other->PrepareRecording(), kPrepareNoSpace);
    EXPECT_EQ(codes(), (std::vector<std::uint64_t>{msg::kVolumeUnknown}));
    EXPECT_FALSE(other->IsPrepared());
    EXPECT_EQ(other->StartRecording(), kPrepareNoSpace);
    EXPECT_FALSE(other->IsRequested());
    codes();

    // No output selected; no (or an unsafe) file name.
    other->SetRecordAviFile(false);
    EXPECT_EQ(other->PrepareRecording(), kPrepareNoOutput);
    EXPECT_FALSE(other->SetVideoFileName("../escape.AVI"));
    EXPECT_EQ(other->PrepareRecording(), kPrepareNoFileName);
    EXPECT_EQ(codes(), (std::vector<std::uint64_t>{msg::kNoFileName}));
    EXPECT_FALSE(other->SetDataFileName("/tmp/x.bntk"));
}

TEST_F(RecorderTest, DataFileFailureClosesAndRemovesTheVideo)
{
    ASSERT_TRUE(rec->SetDataFileName("missing-folder"));
    std::filesystem::create_directories(folder / "missing-folder");  // a folder where the file should go
    EXPECT_EQ(rec->PrepareRecording(), kPrepareTrackFailed);
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.AVI"));
    EXPECT_FALSE(rec->IsPrepared());
    // The window learns why nothing will record.
    EXPECT_EQ(codes(), (std::vector<std::uint64_t>{msg::kFilesNotCreated}));
}

TEST_F(RecorderTest, SmallVolumeIsCappedAndEndsAtTheCap)
{
    volume->info = platform::VolumeInfo{1ull << 40, true, "vfat"};
    rec->SetSpaceSettings({1ull << 30, 30'000, 10});  // cap of 30 frames at 1000 bytes
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    EXPECT_TRUE(rec->IsSmallVolume());
    EXPECT_EQ(rec->GetRecordableBytesAtStart(), 30'000u);
    int i = 0;
    while (rec->IsRequested() && i < 400) {
        frame(i++);
        if (i % 10 == 0) {
            ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
        }
    }
    frame(i);  // the stop
    waitClosed();
    const auto c = codes();
    EXPECT_NE(std::find(c.begin(), c.end(), msg::kSmallVolumeCapReached), c.end());
    EXPECT_EQ(c.back(), msg::kClosed);
    EXPECT_GE(rec->GetVideoFramesWritten(), 30u);
    EXPECT_LE(rec->GetVideoFramesWritten(), 60u);
}

TEST_F(RecorderTest, SpaceRunningOutWhileRecordingStopsIt)
{
    rec->SetSpaceSettings({1ull << 30, 4'000'000'000ull, 5});
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 10; ++i) frame(i);
    ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
    {
        std::lock_guard<std::mutex> l(volume->m);
        volume->info = platform::VolumeInfo{1ull << 29, false, "ext4"};
    }
    int i = 10;
    while (rec->IsRequested() && i < 200) {
        frame(i++);
        ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
    }
    frame(i);
    waitClosed();
    const auto c = codes();
    EXPECT_EQ(
        c, (std::vector<std::uint64_t>{msg::kWritingStarted, msg::kSpaceExhausted, msg::kStopFinished, msg::kClosed}));
    EXPECT_TRUE(platform::isReadOnly(folder / "Session1.bntk"));
}

TEST_F(RecorderTest, WriterFailureStopsTheRecordingWithClosedFiles)
{
    sink->failAfter = 5;
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    int i = 0;
    while (rec->IsRequested() && i < 100) {
        frame(i++);
        ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
    }
    frame(i);
    waitClosed();
    const auto c = codes();
    EXPECT_EQ(c,
              (std::vector<std::uint64_t>{msg::kWritingStarted, msg::kWriteFailed, msg::kStopFinished, msg::kClosed}));
    EXPECT_EQ(rec->GetVideoFramesWritten(), 5u);
}

TEST_F(RecorderTest, RearmWaitsForTheWriterToCloseTheVideo)
{
    sink->holdClose = true;
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 5; ++i) frame(i);
    rec->ClearRequest();
    frame(5);
    // The writer is in the video's close: re-arm now, and let the close end
    // while the re-arm waits for it.
    ASSERT_TRUE(waitUntil([&] { return sink->inClose.load(); }));
    auto rearm = std::async(std::launch::async, [this] { return rec->RearmAfterRecording(); });
    EXPECT_NE(rearm.wait_for(std::chrono::milliseconds(50)), std::future_status::ready);
    sink->holdClose = false;
    ASSERT_EQ(rearm.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(rearm.get(), kPrepareReady);
    EXPECT_TRUE(rec->IsPrepared());
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"open", "close", "open"}));
    // A second recording into the re-armed files.
    EXPECT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 3; ++i) frame(i);
    rec->ClearRequest();
    frame(3);
    waitClosed();
    EXPECT_EQ(rec->GetVideoFramesWritten(), 3u);
    // Without a preparation at the stop there is nothing to re-arm.
    auto fresh = std::make_unique<ChannelRecorder>(1, kW, kH, std::make_unique<CheckingSink>(sink));
    EXPECT_EQ(fresh->RearmAfterRecording(), kPrepareNoFileName);
}

TEST_F(RecorderTest, PauseKeepsFramesOutAndStopWhilePausedClosesEverything)
{
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 5; ++i) frame(i);
    rec->Pause();
    for (int i = 5; i < 10; ++i) EXPECT_FALSE(frame(i));
    EXPECT_NEAR(rec->GetRecordedSeconds(), 4 / 30.0, 1e-9);
    rec->Resume();
    for (int i = 10; i < 12; ++i) EXPECT_TRUE(frame(i));
    rec->Pause();
    rec->ClearRequest();
    frame(12);
    waitClosed();
    EXPECT_EQ(rec->GetVideoFramesWritten(), 7u);
    EXPECT_TRUE(platform::isReadOnly(folder / "Session1.AVI"));
    EXPECT_TRUE(platform::isReadOnly(folder / "Session1.bntk"));
}

TEST_F(RecorderTest, TriggerGatedStopWaitsForTheArmedStop)
{
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    rec->SetConditionalStop(true);
    frame(0);
    rec->ClearRequest();
    frame(1);
    EXPECT_TRUE(rec->IsWriting());  // no stop before it is armed
    rec->SetStopArmed(true);
    frame(2);
    EXPECT_FALSE(rec->IsWriting());
    waitClosed();
    // After a gated stop, re-arming clears the preparation.
    EXPECT_EQ(rec->RearmAfterRecording(), kPrepareReady);
    EXPECT_FALSE(rec->IsPrepared());
    EXPECT_FALSE(rec->IsConditionalStop());
}

TEST_F(RecorderTest, TextAndCoordinatesFilesByMode)
{
    // Mode 6 with the coordinates output of type 0: PVT beside the binary file.
    rec->SetProcessingMode(ProcessingMode::kCamera);
    rec->SetRecordTrackingCoords(true);
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 3; ++i) {
        rec->MarkCameraFrame(i / 30.0, i + 1);
        ASSERT_TRUE(rec->UpdateWriting());
        std::vector<std::uint8_t> img(kFrameBytes, static_cast<std::uint8_t>(i));
        std::vector<std::uint8_t> data(kRecordBytes, static_cast<std::uint8_t>(i));
        rec->CommitFrame(img, data);
        rec->AddFloatValue(i == 1 ? -1.0f : 10.0f);
        rec->AddFloatValue(20.0f);
        rec->WriteCoordinatesRow();
        rec->WriteBinaryRow();
        rec->StopWriting();
    }
    rec->ClearRequest();
    rec->UpdateWriting();
    rec->StopWriting();
    waitClosed();
    std::ifstream in(folder / "Session1.PVT");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "Frame,Time,X,Y\n1, 0.00000,10.000,20.000\n2, 0.03333,-10000,20.000\n3, 0.06667,10.000,20.000\n");
    EXPECT_TRUE(platform::isReadOnly(folder / "Session1.PVT"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.DVT"));

    // Mode 0 with the DVT output: a text track file and no binary file.
    rec->SetProcessingMode(ProcessingMode::kBasic);
    rec->SetRecordDvtFile(true);
    rec->SetRecordTrackingCoords(false);
    rec->SetVideoFileName("Session2.AVI");
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    rec->MarkCameraFrame(1.0, 1);
    ASSERT_TRUE(rec->UpdateWriting());
    std::vector<std::uint8_t> img(kFrameBytes, 0), data(kRecordBytes, 0);
    rec->CommitFrame(img, data);
    rec->AddWordValue(5);
    rec->WriteTextRow();
    rec->ClearRequest();
    rec->StopWriting();
    waitClosed();
    std::ifstream dvt(folder / "Session2.DVT");
    std::string text((std::istreambuf_iterator<char>(dvt)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1, 1.000000,5\n");
    EXPECT_TRUE(platform::isReadOnly(folder / "Session2.DVT"));
}

TEST_F(RecorderTest, InputEventFileHoldsTheRowsWritten)
{
    rec->SetInputEvents({{0, 1, "Input 1", 3, {1, 2, 3}}});
    rec->SetInputEventFileName("Session1.bndi");
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 10; ++i) {
        rec->MarkCameraFrame(i / 30.0, i + 1);
        rec->UpdateWriting();
        std::vector<std::uint8_t> img(kFrameBytes, static_cast<std::uint8_t>(i)), data(kRecordBytes, 0);
        data[0] = static_cast<std::uint8_t>(i);
        rec->CommitFrame(img, data);
        if (i % 3 == 0) {  // the input condition holds on some frames only
            rec->AddInputEventState(1);
            rec->WriteInputEventRow();
        }
    }
    rec->ClearRequest();
    rec->UpdateWriting();
    rec->StopWriting();
    waitClosed();
    DataFileReader r;
    ASSERT_TRUE(r.OpenInputEvents(folder / "Session1.bndi"));
    EXPECT_EQ(r.StoredCount(), 4u);
    EXPECT_EQ(r.RecordCount(), 4u);
    EXPECT_EQ(r.Record(3)->frameIndex, 9);
    EXPECT_TRUE(platform::isReadOnly(folder / "Session1.bndi"));
}

TEST_F(RecorderTest, MeasuredRateAndGapDrops)
{
    rec->SetNominalFrameRate(30);
    EXPECT_DOUBLE_EQ(rec->GetMeasuredFrameRate(), 30.0);
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    // 25 frames per second for two seconds, with one gap of three frames.
    int n = 0;
    for (int i = 0; i < 50; ++i) {
        if (i == 20) n += 3;
        rec->MarkCameraFrame(n / 25.0, i + 1);
        rec->UpdateWriting();
        ++n;
    }
    EXPECT_NEAR(rec->GetMeasuredFrameRate(), 25.0 * 44.0 / 47.0, 1.0);
    // The recording rate of 30 sees 1.2 frame periods per 1/25 s: no drop
    // except the gap (4/25 s = 4.8 periods -> 4 missing).
    EXPECT_EQ(rec->GetDroppedFrameCount(), 4u);
}

TEST_F(RecorderTest, GapDropsCountOnlyFramesLostBetweenRecordedFrames)
{
    rec->SetNominalFrameRate(30);
    // Camera frame numbers at 30 fps; the recording starts on frame 10. Lost:
    // 5 before the start (not counted), 11 right after the start frame, 21
    // and 22 in a pause (not counted), 24 after the first frame after the
    // pause, 28-29 before the frame that carries the stop out (not counted).
    const std::vector<int> frames{3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 25, 26, 27, 30, 31};
    for (int i = 0; i < 6; ++i) {  // camera runs before the start
        rec->MarkCameraFrame(frames[static_cast<std::size_t>(i)] / 30.0, i + 1);
        EXPECT_FALSE(rec->UpdateWriting());
    }
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (std::size_t i = 6; i < frames.size(); ++i) {
        const int f = frames[i];
        if (f == 30) rec->ClearRequest();
        if (f == 20) rec->Pause();
        if (f == 23) rec->Resume();
        rec->MarkCameraFrame(f / 30.0, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(rec->UpdateWriting(), f < 20 || (f >= 23 && f < 30)) << f;
        rec->StopWriting();
    }
    EXPECT_FALSE(rec->IsWriting());
    waitClosed();
    EXPECT_EQ(rec->GetDroppedFrameCount(), 2u);  // 11 and 24
}

TEST(RecorderWithAviWriter, RecordsARealVideoFile)
{
    const auto folder = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "recorder" / "real-avi";
    std::error_code ec;
    if (std::filesystem::exists(folder))
        for (auto& e : std::filesystem::recursive_directory_iterator(folder)) platform::markWritable(e.path());
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    platform::MessageQueue queue;
    ChannelRecorder rec(0, 64, 48);
    rec.SetWindow(&queue);
    rec.SetRecordingFolder(folder);
    rec.SetVideoFileName("Real.AVI");
    rec.SetProcessingMode(ProcessingMode::kStandard);
    rec.SetSpaceSettings({0, 4'000'000'000ull, 101});
    rec.SetRecordingBlocks({1, 2, 3, 4}, {0xD0, 0x07, 0, 0, 1, 0, 0, 0}, 16);
    ASSERT_EQ(rec.StartRecording(), kPrepareReady);
    std::vector<std::uint8_t> img(64 * 48 * 2, 128), data(16, 0);
    for (int i = 0; i < 30; ++i) {
        rec.MarkCameraFrame(i / 30.0, i + 1);
        ASSERT_TRUE(rec.UpdateWriting());
        img[static_cast<std::size_t>(i) * 2 + 1] = 255;
        ASSERT_TRUE(rec.CommitFrame(img, data));
        rec.WriteBinaryRow();
    }
    rec.ClearRequest();
    rec.UpdateWriting();
    rec.StopWriting();
    ASSERT_TRUE(rec.WaitUntilWriterIdle(60000));
    EXPECT_EQ(rec.GetVideoFramesWritten(), 30u);
    EXPECT_GT(std::filesystem::file_size(folder / "Real.AVI"), 30u * 16u);
    EXPECT_TRUE(platform::isReadOnly(folder / "Real.AVI"));
    EXPECT_TRUE(platform::isReadOnly(folder / "Real.bntk"));
    std::vector<std::uint64_t> codes;
    for (auto& m : queue.TakeAll()) codes.push_back(m.wParam);
    EXPECT_EQ(codes, (std::vector<std::uint64_t>{1, 10, 0}));
}

TEST_F(RecorderTest, PauseAndResumeByInput)
{
    rec->SetPauseByInput(true);
    rec->SetInputLevels(true, false);  // input high at the start: starts paused
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    EXPECT_TRUE(rec->IsPaused());
    EXPECT_FALSE(frame(0));
    rec->SetInputLevels(false, false);
    EXPECT_TRUE(frame(1));
    EXPECT_TRUE(frame(2));
    rec->SetInputLevels(true, false);
    EXPECT_FALSE(frame(3));
    rec->SetInputLevels(false, false);
    EXPECT_TRUE(frame(4));
    rec->ClearRequest();
    frame(5);
    waitClosed();
    EXPECT_EQ(rec->GetVideoFramesWritten(), 3u);
    // 0 to 2/30 and 3/30 to the stop at 5/30, without the pause.
    EXPECT_NEAR(rec->GetRecordedSeconds(), 4 / 30.0, 1e-9);
    rec->MarkCameraFrame(10.0, 300);
    EXPECT_NEAR(rec->GetRecordedSeconds(), 4 / 30.0, 1e-9);
}

TEST_F(RecorderTest, DroppedPreparationRemovesItsEmptyFiles)
{
    ASSERT_EQ(rec->PrepareRecording(), kPrepareReady);
    EXPECT_TRUE(std::filesystem::exists(folder / "Session1.bntk"));
    rec->DropPreparation();
    EXPECT_FALSE(rec->IsPrepared());
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.AVI"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.bntk"));
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"open", "close"}));
}

// A stop that comes between the start request and the frame that would take
// it (another camera's failure stopping all, a stop at once): nothing is left
// prepared to start later on its own, the empty files go, the close is
// reported as for any recording, and the next recording is prepared afresh.
TEST_F(RecorderTest, AStopBeforeTheFirstFrameWithdrawsTheStartWhole)
{
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    rec->ClearRequest();
    EXPECT_FALSE(rec->IsPrepared());
    EXPECT_FALSE(frame(0));
    EXPECT_FALSE(rec->IsWriting());
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.AVI"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.bntk"));
    EXPECT_EQ(codes(), (std::vector<std::uint64_t>{msg::kClosed}));
    ASSERT_EQ(rec->RearmAfterRecording(), kPrepareReady);
    EXPECT_TRUE(rec->IsPrepared());
    // A stop while waiting prepared (armed, not started) keeps the preparation.
    rec->ClearRequest();
    EXPECT_TRUE(rec->IsPrepared());
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"open", "close", "open"}));
}

TEST_F(RecorderTest, PhotometryDataFileHoldsTheFibreLayoutAndValues)
{
    rec->SetSourceRole(kRolePhotometry);
    rec->SetDataFileName("Session1_465nm.bnpt");
    DataFileFiber f;
    f.name = "Fiber 1";
    f.shapes.push_back({});
    rec->SetPhotometryFibers({f, f});
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 4; ++i) {
        rec->MarkCameraFrame(i / 20.0, i + 1);
        rec->UpdateWriting();
        std::vector<std::uint8_t> img(kFrameBytes, static_cast<std::uint8_t>(i)), data(kRecordBytes, 0);
        data[0] = static_cast<std::uint8_t>(i);
        rec->CommitFrame(img, data);
        for (int k = 0; k < 6; ++k) rec->AddFloatValue(float(10 * i + k));
        rec->WriteBinaryRow();
    }
    rec->ClearRequest();
    rec->UpdateWriting();
    rec->StopWriting();
    waitClosed();
    // A photometry source posts no message 10.
    EXPECT_EQ(codes(), (std::vector<std::uint64_t>{msg::kWritingStarted, msg::kClosed}));
    DataFileReader r;
    ASSERT_TRUE(r.Open(folder / "Session1_465nm.bnpt"));
    EXPECT_EQ(r.LayoutKind(), 1);
    ASSERT_EQ(r.Fibers().size(), 2u);
    ASSERT_EQ(r.RecordCount(), 4u);
    EXPECT_EQ(r.Record(3)->values, (std::vector<float>{30, 31, 32, 33, 34, 35}));
}

TEST_F(RecorderTest, RemainingTimeFollowsTheMovieRate)
{
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    EXPECT_EQ(rec->EstimateRemainingSeconds(), 0.0);  // nothing written yet
    for (int i = 0; i < 5; ++i) frame(i);
    ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
    // The recorder's clock runs between its first and its second call: at
    // least the 20 ms slept, at most what this test measured around both.
    const std::int64_t before = platform::perfCounter();
    EXPECT_EQ(rec->EstimateRemainingSeconds(), 0.0);             // the first call starts the clock
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the time the recorder's clock measures
    const double left = rec->EstimateRemainingSeconds();
    const double elapsed = platform::perfSeconds(before, platform::perfCounter());
    // The bytes left at the rate so far: 5000 bytes in that time.
    const double perByte = static_cast<double>(rec->GetRecordableBytesNow()) / 5000.0;
    EXPECT_GE(left, perByte * 0.020 * 0.999);
    EXPECT_LE(left, perByte * elapsed * 1.001);
    rec->ClearRequest();
    frame(5);
    waitClosed();
}

TEST_F(RecorderTest, DiscardDeletesOnlyTheFilesThisRecordingMadeInItsFolder)
{
    // Files that are not this recording's: a neighbour in the same folder,
    // and files of the same names in the folder set for the next recording.
    const auto elsewhere = folder / "next";
    std::filesystem::create_directories(elsewhere);
    std::ofstream(folder / "Notes.txt") << "keep";
    for (const char* name : {"Session1.AVI", "Session1.bntk"}) std::ofstream(elsewhere / name) << "keep";

    ASSERT_EQ(rec->PrepareRecording(), kPrepareReady);
    ASSERT_EQ(rec->StartRecording(), kPrepareReady);
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(frame(i));
    // A second name for the data file keeps its content readable after the
    // discard removed the recording's own entry.
    const auto witness = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "recorder" / "discard-witness.bntk";
    std::filesystem::remove(witness);
    std::filesystem::create_hard_link(folder / "Session1.bntk", witness);
    rec->SetRecordingFolder(elsewhere);

    const auto deleted = rec->Discard();
    EXPECT_EQ(deleted.size(), 2u);
    EXPECT_FALSE(rec->IsWriting());
    EXPECT_FALSE(rec->IsPrepared());
    EXPECT_FALSE(rec->IsRequested());
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.AVI"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.bntk"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "Session1.AVI"));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "Session1.bntk"));
    EXPECT_EQ(std::filesystem::file_size(elsewhere / "Session1.bntk"), 4u);
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"open", "close"}));

    // The data file was closed as a stop closes it: the count at byte 4 is
    // the records written, not the frame count plus one.
    DataFileReader r;
    ASSERT_TRUE(r.Open(witness));
    EXPECT_EQ(r.StoredCount(), 12u);
    EXPECT_EQ(r.RecordCount(), 12u);
    std::filesystem::remove(witness);

    // Nothing left to throw away: a second discard touches nothing.
    EXPECT_TRUE(rec->Discard().empty());
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "Session1.bntk"));
}

TEST_F(RecorderTest, DiscardOfAPreparedRecordingRemovesItsEmptyFiles)
{
    ASSERT_EQ(rec->PrepareRecording(), kPrepareReady);
    EXPECT_EQ(rec->Discard().size(), 2u);
    EXPECT_FALSE(rec->IsPrepared());
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.AVI"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Session1.bntk"));
    // The next recording prepares afresh.
    EXPECT_EQ(rec->PrepareRecording(), kPrepareReady);
}

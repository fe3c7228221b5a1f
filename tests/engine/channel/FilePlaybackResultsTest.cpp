// Re-tracking a recording gives the same results, to the byte, as it did
// when these digests were taken: the track, the recorded data records, the
// recorded pictures and what the view shows. A 300-frame recording of the
// simulated animal (made by our own encoder, so the input is the same on
// every machine) is played with body tracking and recorded again, with the
// playback clock skipping frames the way it does at speed; each frame's
// outputs are folded into one 32-bit digest so that a failure names the
// first frame that changed and what changed in it.
//
// When a change of results is intended, run the test with
// BRENNOT_PRINT_PLAYBACK_DIGESTS=1 and paste the table it prints.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/display/ViewCompositor.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_WholeBody.h"
#include "engine/tracking/ParallelImageOps.h"
#include "engine/video/AviWriter.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/video/DynValuesHeader.h"
#include "engine/video/VideoFileReader.h"
#include "platform/PostedMessages.h"
#include "support/Digest.h"
#include "support/RecordingVolume.h"
#include "support/FileSources.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;
// Also the length of the digest table. The size and count shape the source recording, so changing
// them invalidates the stored digests.
constexpr int kFrames = 300;

using test::Digest;

/// The view's three layers as the engine copies them, digested per copy.
class DigestingWindow final : public ViewCompositor {
public:
    // The engine is told that the device is ready and every view exists, so that it copies its
    // layers without a real window. Composing and presenting do nothing, as the copied pixels are
    // all the test needs.
    bool IsDeviceReady() const override { return true; }
    bool HasView(int) const override { return true; }
    int CopyVideoLayer(int, const std::uint8_t* pixels, int w, int h) override { return Take(0, pixels, w, h); }
    int CopyTrajectoryLayer(int, const std::uint8_t* pixels, int w, int h) override { return Take(1, pixels, w, h); }
    int CopyContourLayer(int, const std::uint8_t* pixels, int w, int h) override { return Take(2, pixels, w, h); }
    void ComposeViews(bool) override {}
    void PresentViews() override {}

    /// What was copied since the last call, and nothing kept.
    std::array<std::uint64_t, 3> TakeLayers()
    {
        // Reading and clearing happen under one lock, so a copy arriving from another thread
        // belongs wholly to this call or to the next. A layer that was not copied stays 0, which
        // the playback loop uses to detect a frame that was not shown.
        std::lock_guard<std::mutex> g(mutex_);
        std::array<std::uint64_t, 3> out = layers_;
        layers_ = {};
        return out;
    }

private:
    int Take(int layer, const std::uint8_t* pixels, int w, int h)
    {
        Digest d;
        // Four bytes per pixel with no padding between rows. The digest is computed before the
        // lock is taken, which keeps the locked part down to one update.
        d.Add(pixels, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        std::lock_guard<std::mutex> g(mutex_);
        layers_[static_cast<std::size_t>(layer)] ^= d.Value();
        return kCopied;
    }
    std::mutex mutex_;
    std::array<std::uint64_t, 3> layers_{};
};

/// Our own recording of the simulated animal: grey frames as the camera
/// sends them, with time and frame number in every data record.
void WriteRecording(const std::filesystem::path& path)
{
    // The order matters: the fields are added first, then the buffers are made for them, and only
    // then are the header bytes and the record size handed to the writer. A field added later
    // would not be part of the record size the file was opened with.
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.MakeBuffers4DynValues();
    video::AviWriter writer;
    ASSERT_EQ(
        writer.Open(path, video::AviWriterSettings::ForRecording(kW, kH, 30.0, 4), std::vector<std::uint8_t>(33, 7),
                    header.WriteHeader(), static_cast<std::uint32_t>(header.FrameRecordSize())),
        video::AviWriteStatus::kOk);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(kW) * kH);
    std::vector<std::uint8_t> uyvy(grey.size() * 2);
    std::vector<std::uint8_t> record(header.FrameRecordSize());
    for (int n = 0; n < kFrames; ++n) {
        DrawSyntheticGrayFrame(grey.data(), kW, kH, kW, static_cast<std::uint64_t>(n + 1));
        for (std::size_t i = 0; i < grey.size(); ++i) {
            // Each pixel becomes two bytes. The first is chroma, fixed at the neutral 128; the
            // second is luma, scaled from 0..255 to the video range 16..235. A grey of 128 gives
            // 16 + 128 * 219 / 255 = 125. Integer arithmetic keeps the input identical on every
            // machine.
            uyvy[2 * i] = 128;
            uyvy[2 * i + 1] = static_cast<std::uint8_t>(16 + grey[i] * 219 / 255);
        }
        // Both values must be set before StoreFrameValues, which writes them into the record that
        // accompanies the picture. Frame numbers start at 1000, so they cannot be confused with
        // the index of a frame in the file.
        header.SetTime(n / 30.0);
        header.SetFrameNumber(1000 + n);
        header.StoreFrameValues(record);
        ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
    }
    // An ASSERT here ends this helper but not the test that called it; a failed write is reported
    // and the test goes on to open whatever was written.
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
}

// Binary mode prevents newline translation, which would change the digest on some platforms. A
// file that cannot be opened yields an empty vector and not an error.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// What one frame gave: the engine's track and view when the frame was
/// shown, and the new recording's picture, data record and data-file row.
struct FrameOutputs {
    // Stays false for frames that playback skipped. Those are still tracked and recorded, but the
    // engine's state is not sampled for them.
    bool shown = false;
    bool found = false;
    double x = 0, y = 0;
    int motion = 0;
    std::array<std::uint64_t, 3> layers{};
    std::uint64_t picture = 0;
    std::uint64_t record = 0;
    std::uint64_t dataRow = 0;
    std::string dataRowText;

    // Reduces a frame to the value kept in the table. The sampled engine values enter only for
    // shown frames; the picture, record and row digests enter for all. The order of the calls and
    // the type of each value are part of the result, so a change to either alters the whole table.
    // dataRowText is left out, as it serves the failure message alone.
    std::uint32_t Digest32() const
    {
        Digest d;
        d.AddValue(shown);
        if (shown) {
            d.AddValue(found);
            d.AddValue(x);
            d.AddValue(y);
            d.AddValue(motion);
            d.AddValue(layers);
        }
        d.AddValue(picture);
        d.AddValue(record);
        d.AddValue(dataRow);
        return d.Folded();
    }
};

/// The playback clock's steps: 1, 2 or 3 frames, so that two frames in five
/// are processed without being shown.
std::vector<int> ShownFrames()
{
    // The steps add up to 8, so the targets run 0, 1, 3, 4, 7, then 8, 9, 11, 12, 15: five of
    // every eight frames are shown. With 300 frames the last target is 299 and the check after the
    // loop adds nothing; for other lengths it makes sure that playback reaches the final frame.
    std::vector<int> shown;
    static constexpr int kSteps[] = {1, 2, 1, 3, 1};
    int target = 0, k = 0;
    while (target < kFrames) {
        shown.push_back(target);
        target += kSteps[k++ % 5];
    }
    if (shown.back() != kFrames - 1) shown.push_back(kFrames - 1);
    return shown;
}

// Every frame's outputs, folded, eight frames a row.
constexpr std::uint32_t kFrameDigests[kFrames] = {
    0xa9f84338, 0xc188b66b, 0x749a452c, 0x8cf2d6ef, 0x5d4e17e0, 0x3686f051, 0xe64ae662, 0x5dffae78, 0xee573e34,
    0xa61f5d16, 0x7b3948c4, 0xe6384761, 0xfd34cab8, 0x7b1324f6, 0x28d44886, 0xfe05b993, 0xe903f949, 0xd0f0a714,
    0xdc4f4fb5, 0x00b30568, 0x12838fdd, 0x0bb980f5, 0x1387d05c, 0x9937596d, 0x498f5ac0, 0xc408ff87, 0x87652319,
    0x31b5d4b7, 0x2fa0f690, 0x663967c4, 0xdabeeef6, 0x46ed4432, 0xe0f61d82, 0xeffa23ab, 0xe247e7a7, 0x125e1498,
    0xc91e5db5, 0xe39f6643, 0x5bec9be7, 0xffd4eb52, 0x43cfd30b, 0x754d9c64, 0xf84e456c, 0x8eec44c6, 0xa6fbadbc,
    0x2bece4b4, 0x476994c9, 0xb40aca9f, 0xbf3f099f, 0x135e06cc, 0xe5cd2467, 0xe94870a2, 0x8878d862, 0xb55d54a9,
    0xa20ee82d, 0x94884623, 0x663fabd5, 0x8aca8183, 0x1da173f1, 0xc9779e52, 0xf9ebc8d7, 0x27fc5f45, 0x7512ac78,
    0x33344b62, 0x49cf3d2c, 0x0cb353e9, 0xae4b327b, 0x87bebe47, 0x5a57b42e, 0x7c207860, 0xe9b19296, 0x185ac111,
    0x4904a0aa, 0x7ded1a94, 0xeaf5bb31, 0x152a3ae3, 0xcb290eba, 0x8a7f2fb5, 0xf4c6d771, 0x96eba290, 0x637da114,
    0x6f05fb51, 0x67e74a3c, 0x5b5c3fb5, 0xae5038b0, 0x0af70ea1, 0xb5125246, 0xcbcd99dc, 0x026ad680, 0xf368182d,
    0x3943faf1, 0x18e96e10, 0xc63b3d58, 0x9604a258, 0xdfaed23e, 0x9ed184e2, 0x9295dbf2, 0x841c53c9, 0x31dd4aaa,
    0xa6b3f90e, 0x0cbee0fb, 0xa6a5f52c, 0xeb456c3c, 0xfc3bdc0c, 0x4c61dc52, 0xfa9992e9, 0x529fe7fa, 0xb708e70c,
    0x91b32e06, 0x9d9fc45b, 0x2be37477, 0xea704cbc, 0x206de5b9, 0x53291fac, 0x88895d72, 0x4b37d9d2, 0x444cc338,
    0xdcc77745, 0x63fb1500, 0xac0bd6a5, 0x0ae40426, 0xc85bf23c, 0x034fcbf1, 0xcf72774c, 0x461f60e4, 0x8d05230d,
    0x5b5f12e9, 0x34a306e6, 0x38f106db, 0xd2ed4960, 0xc545c81a, 0xbfbacd3c, 0x4cb0eaaa, 0xa14c2505, 0x401d08b0,
    0xadd3d693, 0x1a0ad974, 0xa8f4cf7c, 0x5969e7b6, 0x0439d53f, 0x25a02f32, 0x855743f1, 0x811bdbc2, 0xdf86ae2f,
    0xa7c12230, 0x09afa90c, 0x90c4bd04, 0x86002be6, 0xe9954bef, 0x5fb674fa, 0x8c231e65, 0xf7ca31d3, 0x0ec4e1d5,
    0x892e5853, 0x1029f860, 0x4cf7600d, 0x239cf63a, 0x30110369, 0xad00549a, 0x794eb869, 0xe4e46de0, 0x1b0c89c7,
    0x92b78ddb, 0xb67814af, 0x090f382d, 0xfd2faa4e, 0x620a98a7, 0x23e7916b, 0x668bcfb7, 0xe4f92459, 0xd509752e,
    0xa766eaae, 0x298980ba, 0x068bab1a, 0x30538c00, 0x07c1f869, 0xd0534996, 0x7728d889, 0x73e2b15f, 0xca8dce0f,
    0x5d6af24e, 0xecf6cf6e, 0x3bf927d6, 0xe528595d, 0xc8c5bb66, 0xc7070a03, 0xcab8e867, 0x5bc7340e, 0xf7ef644c,
    0x6ca05629, 0x3b213393, 0xdfa70ba0, 0x4b4123f8, 0x4c66500f, 0x003ef214, 0x7cc0ecad, 0xeca28536, 0x83bd6f8a,
    0x07c79f39, 0xd2046063, 0x5ccf772c, 0xcaf3fc77, 0xa43b4aec, 0x3195fadb, 0x1cca0229, 0x38c7c740, 0xf90fc046,
    0x0abc8afb, 0x5dccfc14, 0xed575743, 0x60136542, 0xcebd8328, 0x815e841e, 0xf9753dda, 0x131c5eec, 0xb0ad8a79,
    0xdf807aa5, 0xc637b31e, 0xe882b44d, 0x789050d1, 0x8cd592e9, 0x128635fa, 0x29d9eac0, 0x87c771b3, 0x51344a2f,
    0x269a252b, 0x9cc0389e, 0x68917b7f, 0xb5488f8a, 0x7560b753, 0x677c81ce, 0xe7bbddb5, 0x4fd6772c, 0x2547f05a,
    0x88782e0e, 0x4529b30f, 0x70df1366, 0x2989ce7b, 0x4a7ff55d, 0x25fb7c0f, 0x7012106e, 0x88cdc572, 0x4c8f1cc3,
    0xc2770b1b, 0x19b6a2a1, 0xb1e35de8, 0x0c2be853, 0xb178100e, 0x4e1b4911, 0x2588ccd3, 0xb37e7c71, 0xeaf4d1cb,
    0xc74d4757, 0x7305b361, 0xd6535adf, 0x87654265, 0x3c69b267, 0xad6f6aa0, 0xc239095f, 0x33bcf778, 0x41069039,
    0xec4cdd57, 0x99e21edc, 0xc9aba499, 0xe032ac79, 0xf0471e89, 0x43560a91, 0x40f02a86, 0xabca6297, 0x87c497dd,
    0x486793cc, 0x71f60cea, 0x53dadccb, 0x8781249e, 0x08b06b08, 0x7ff2d7df, 0x69c73ea5, 0x57460be3, 0x646039bd,
    0x909185ed, 0x402b6077, 0x92dd08e4, 0x7458735b, 0x7f0a7a33, 0x8050d419, 0xb6fe93cf, 0x0cc30460, 0x28d8a063,
    0x2c2d0e7e, 0xc31054b8, 0x75ca43e7, 0x668ad0fc, 0x5355d347, 0x10061fb9, 0x43980c22, 0x9aa6df23, 0x16f59754,
    0x1700acb3, 0x45e6f4ee, 0x1cee733f,
};
// The new recording's files, whole.
constexpr std::uint64_t kVideoFileDigest = 0xc4f1b82fe5f93ca1ull;
constexpr std::uint64_t kDataFileDigest = 0xcae8d0604bb33659ull;

// Runs the same playback once per thread count against one set of digests. A result that depended
// on how the work is divided would match for one count at most.
class FilePlaybackResultsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Runs before the test body creates the channels from this context, so the engine finds
        // the message queue and the thread count already in place. The count is set in the context
        // and in ParallelImageOps.
        context.SetMainWindow(&messages);
        context.imageKernelThreadCount = GetParam();
        ParallelImageOps::SetThreadCount(GetParam());
    }
    // The thread count of ParallelImageOps is shared by the whole process, so it is put back for
    // the tests that run afterwards.
    void TearDown() override { ParallelImageOps::SetThreadCount(ImageKernelThreadCount()); }

    test::RoomyRecordingVolume volume;
    test::TempDir dir{"brennot-playback-results"};
    DigestingWindow window;
    EngineContext context;
    platform::MessageQueue messages;
};

// Works in three stages: write a source recording, play it with tracking while recording it anew,
// then read the new files back and compare. The frames vector ties the stages together: playback
// fills the engine's part of the entries it shows, and the reading loop adds the recorded part to
// all of them.
TEST_P(FilePlaybackResultsTest, RetrackingARecordingGivesTheSameResults)
{
    const auto source = dir / "Source.AVI";
    WriteRecording(source);
    const auto out = dir / "out";
    std::filesystem::create_directories(out);

    SourceChannels channels(context);
    SourceChannel* slot = test::OpenFileOnSource(channels, source, 0, kW, kH);
    ASSERT_NE(slot, nullptr);
    ChannelEngine& engine = *slot->Engine();

    std::vector<FrameOutputs> frames(kFrames);
    {
        // Everything that affects the results is set up under one lock before recording starts.
        // The scope then ends, because the playback loop takes the lock anew for each step.
        std::lock_guard<ChannelEngine> guard(engine);
        ASSERT_EQ(engine.Files().GetFileFrameCount(), kFrames);
        engine.Source().SetViewWindow(&window);
        engine.Source().SetVideoViewOpen(true);
        // The overlays are switched on so that timecode, contour, tracking window and track points
        // are drawn and their pixels become part of the layer digests.
        engine.Display().SetShowTimecode(true);
        engine.Display().SetShowContour(true);
        engine.Display().SetShowTrackingWindow(true);
        engine.Display().SetConnectPoints(true);
        engine.Display().SetTrackPointsToShow(40);
        engine.Source().SetTrackingType(TrackingType::kBody);
        engine.Recording().SetRecordingFolder(out);
        ASSERT_TRUE(engine.Recording().SetOutputFileNames("Retracked.AVI", "Retracked.bntk", ""));
        engine.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
        engine.Files().SetFilePlayState(kPlayRecordingFromFile);
        ASSERT_EQ(engine.Recording().StartRecordingNow(), kPrepareReady);
    }
    ChannelRecorder* rec = engine.Recording().Recorder();
    ASSERT_NE(rec, nullptr);
    int sinceWait = 0;
    for (const int target : ShownFrames()) {
        // The target has to be set before OnFileFrame, which advances to it and also processes the
        // frames in between. That is why all 300 frames are recorded although fewer are shown.
        context.playback.targetFrame = target;
        {
            std::lock_guard<ChannelEngine> guard(engine);
            engine.OnFileFrame();
            ASSERT_EQ(engine.FrameStats().lastFileFrame, target);
            // Sampled while the lock is still held, so position and motion belong to the frame
            // just processed.
            FrameOutputs& f = frames[static_cast<std::size_t>(target)];
            f.shown = true;
            const HZN_WholeBody& body = engine.GetAnimal()->body;
            f.found = body.found;
            f.x = body.full.x;
            f.y = body.full.y;
            f.motion = engine.Tracking().GetBodyFrameValues().motionMeasure;
        }
        // Collected after every step, so copies from two shown frames do not end up in one value.
        // The check on layer 0 proves that the video picture of this frame was copied.
        frames[static_cast<std::size_t>(target)].layers = window.TakeLayers();
        ASSERT_NE(frames[static_cast<std::size_t>(target)].layers[0], 0u) << "frame " << target << " not shown";
        // The recorder drops frames when its writer falls far behind; on a
        // loaded machine it is given time to catch up.
        if (++sinceWait == 20) {
            sinceWait = 0;
            ASSERT_TRUE(rec->WaitUntilWriterIdle(20000));
        }
    }
    {
        std::lock_guard<ChannelEngine> guard(engine);
        // The loop has already reached the last frame, so this further OnFileFrame, made with
        // recording and playback stopped, has no new frame to record; the count below is still
        // 300.
        engine.Recording().StopRecording();
        engine.Files().SetFilePlayState(kPlayStopped);
        context.playback.targetFrame = kFrames - 1;
        engine.OnFileFrame();
    }
    // The writer works on its own, so the files must not be read until it is idle. The exact frame
    // count matters as well: one dropped frame would shift the later ones, and they would be
    // compared with the wrong table entries.
    ASSERT_TRUE(rec->WaitUntilWriterIdle(20000));
    ASSERT_FALSE(engine.Recording().IsRecorderWriting());
    ASSERT_EQ(rec->GetVideoFramesWritten(), static_cast<std::uint32_t>(kFrames));

    // The new recording, frame by frame.
    video::VideoFileReader reader(out / "Retracked.AVI", 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    ASSERT_EQ(reader.GetFrameCount(), kFrames);
    // Three bytes per pixel for the decoded picture. The record buffer is larger than needed, and
    // the length returned by the reader says how much of it is valid; only that part is digested,
    // because the rest does not belong to the frame.
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(kW) * kH * 3), record(4096);
    DataFileReader dataFile;
    ASSERT_TRUE(dataFile.Open(out / "Retracked.bntk"));
    ASSERT_EQ(dataFile.RecordCount(), static_cast<std::uint32_t>(kFrames));
    for (int n = 0; n < kFrames; ++n) {
        FrameOutputs& f = frames[static_cast<std::size_t>(n)];
        int length = 0;
        ASSERT_EQ(reader.DecodeFrameAt(picture, record, length, n), video::VideoReadStatus::kOk) << n;
        Digest p, r, d;
        p.Add(picture.data(), picture.size());
        r.Add(record.data(), static_cast<std::size_t>(length));
        const auto row = dataFile.Record(static_cast<std::uint32_t>(n));
        ASSERT_TRUE(row) << n;
        d.AddValue(row->frameIndex);
        d.AddValue(row->seconds);
        // Digests the raw bytes of the floats, so even a difference in the last bit counts. The
        // text built below is rounded and is there for a person reading the failure.
        d.Add(row->values.data(), row->values.size() * sizeof(float));
        f.picture = p.Value();
        f.record = r.Value();
        f.dataRow = d.Value();
        std::ostringstream text;
        text << "frame " << row->frameIndex << " at " << row->seconds << " s:";
        for (float v : row->values) text << ' ' << v;
        f.dataRowText = text.str();
    }
    // The whole-file digests also cover bytes outside the frames, such as the file headers, which
    // the per-frame digests cannot see.
    Digest videoFile, dataFileBytes;
    const std::vector<std::uint8_t> videoBytes = FileBytes(out / "Retracked.AVI");
    const std::vector<std::uint8_t> dataBytes = FileBytes(out / "Retracked.bntk");
    videoFile.Add(videoBytes.data(), videoBytes.size());
    dataFileBytes.Add(dataBytes.data(), dataBytes.size());

    // Printed before the comparison, so the table appears even when the old digests no longer
    // match; the run still fails until the new values are pasted in. The width applies to one
    // output at a time and is set again for each number, while hex and the zero fill persist.
    if (std::getenv("BRENNOT_PRINT_PLAYBACK_DIGESTS") != nullptr) {
        std::ostringstream table;
        table << std::hex << std::setfill('0');
        for (int n = 0; n < kFrames; ++n)
            table << (n % 8 == 0 ? "\n    " : " ") << "0x" << std::setw(8)
                  << frames[static_cast<std::size_t>(n)].Digest32() << ',';
        table << "\nvideo file 0x" << std::setw(16) << videoFile.Value() << "ull, data file 0x" << std::setw(16)
              << dataFileBytes.Value() << "ull\n";
        std::cout << table.str();
    }

    // Stops at the first difference, since tracking carries state from frame to frame and later
    // mismatches would mostly be consequences. Seventeen significant digits tell any two different
    // doubles apart, so even the smallest shift in position is visible in the message.
    for (int n = 0; n < kFrames; ++n) {
        const FrameOutputs& f = frames[static_cast<std::size_t>(n)];
        if (f.Digest32() == kFrameDigests[n]) continue;
        ADD_FAILURE() << "frame " << n << " is the first whose outputs differ (" << (f.shown ? "shown" : "not shown")
                      << "; body " << (f.found ? "found" : "not found") << " at " << std::setprecision(17) << f.x
                      << ", " << f.y << ", motion " << f.motion << "; data-file row " << f.dataRowText
                      << "). Compare the track, the recorded picture and data record, and the view's layers of "
                         "this frame with the last good build.";
        break;
    }
    EXPECT_EQ(videoFile.Value(), kVideoFileDigest) << "the new recording's video file differs";
    EXPECT_EQ(dataFileBytes.Value(), kDataFileDigest) << "the new recording's data file differs";
}

// One kernel thread and four: the results do not depend on how the image
// kernels share the frame.
INSTANTIATE_TEST_SUITE_P(KernelThreads, FilePlaybackResultsTest, ::testing::Values(1, 4));

}  // namespace
}  // namespace brennot

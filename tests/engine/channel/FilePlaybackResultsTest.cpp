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
#include "engine/channel/ViewCompositor.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/tracking/ParallelImageOps.h"
#include "engine/video/AviWriter.h"
#include "engine/video/DataFileReader.h"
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
constexpr int kFrames = 300;

using test::Digest;

/// The view's three layers as the engine copies them, digested per copy.
class DigestingWindow final : public ViewCompositor {
public:
    bool IsDeviceReady() const override { return true; }
    bool HasView(int) const override { return true; }
    int CopyVideoLayer(int, const std::uint8_t* pixels, int w, int h) override { return Take(0, pixels, w, h); }
    int CopyTrajectoryLayer(int, const std::uint8_t* pixels, int w, int h) override { return Take(1, pixels, w, h); }
    int CopyContourLayer(int, const std::uint8_t* pixels, int w, int h) override { return Take(2, pixels, w, h); }
    void RenderViews(bool) override {}

    /// What was copied since the last call, and nothing kept.
    std::array<std::uint64_t, 3> TakeLayers()
    {
        std::lock_guard<std::mutex> g(mutex_);
        std::array<std::uint64_t, 3> out = layers_;
        layers_ = {};
        return out;
    }

private:
    int Take(int layer, const std::uint8_t* pixels, int w, int h)
    {
        Digest d;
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
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.MakeBuffers4DynValues();
    video::AviWriter writer;
    ASSERT_EQ(
        writer.Open(path, video::AviWriterSettings::ForRecording(kW, kH, 30.0, 4), std::vector<std::uint8_t>(33, 7),
                    header.WriteHeader(), static_cast<std::uint32_t>(header.frameRecordSize())),
        video::AviWriteStatus::Ok);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(kW) * kH);
    std::vector<std::uint8_t> uyvy(grey.size() * 2);
    std::vector<std::uint8_t> record(header.frameRecordSize());
    for (int n = 0; n < kFrames; ++n) {
        DrawSyntheticGrayFrame(grey.data(), kW, kH, kW, static_cast<std::uint64_t>(n + 1));
        for (std::size_t i = 0; i < grey.size(); ++i) {
            uyvy[2 * i] = 128;
            uyvy[2 * i + 1] = static_cast<std::uint8_t>(16 + grey[i] * 219 / 255);
        }
        header.SetTime(n / 30.0);
        header.SetFrameNumber(1000 + n);
        header.StoreFrameValues(record);
        ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::Ok);
    }
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::Ok);
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// What one frame gave: the engine's track and view when the frame was
/// shown, and the new recording's picture, data record and data-file row.
struct FrameOutputs {
    bool shown = false;
    bool found = false;
    double x = 0, y = 0;
    int motion = 0;
    std::array<std::uint64_t, 3> layers{};
    std::uint64_t picture = 0;
    std::uint64_t record = 0;
    std::uint64_t dataRow = 0;
    std::string dataRowText;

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
    0x5e40b4bf, 0x7be37cf3, 0x9aa74ed7, 0x8ba6581d, 0xdf2b69a1, 0xcf9c09a3, 0x59d7a6c5, 0xd64252dd, 0xd7a44fbd,
    0x90f1c81a, 0x998330ec, 0xebc0cec5, 0xb622f3d5, 0x51525b7c, 0xcf8321d2, 0x6ff0f8e9, 0x9eb38707, 0x46ae7285,
    0xc7fdf63a, 0x02332a88, 0x6734e7fa, 0x10c1ac29, 0x5262cc3f, 0x33277ac3, 0x39a98942, 0x42da3278, 0x3c50654d,
    0x5192b08f, 0x8b1b224a, 0xa8b74ed8, 0x844144a2, 0xff1e7208, 0xaad8f423, 0x9570ac17, 0xdff54b6e, 0x3f640c24,
    0xc9e19f2c, 0xfbb57780, 0x52a00124, 0x1008379e, 0xa3d3d4a6, 0x6250fa4f, 0xfd0370b0, 0x6fdf4923, 0xa0b7f640,
    0x00198654, 0x134a270c, 0xd3282da8, 0xdd78276a, 0x9751aa71, 0x5b1beb49, 0x539a7e9e, 0x781a459c, 0xcb3fd6d4,
    0xaac86a79, 0xe88b721d, 0x0ca44969, 0x349573c8, 0xc4ea72af, 0x5a8ae458, 0x9efadd6a, 0x15cdd099, 0xb4765691,
    0x4e03bff4, 0x3c2d1734, 0xd23d90d8, 0x7c373b8c, 0x2a04c201, 0xcd94252c, 0xd3ad1b9b, 0xa263f563, 0xb8a9c383,
    0x6501014a, 0x1827d3ac, 0x99c8a7ce, 0x09b0b40e, 0x574cad72, 0xf5ba4836, 0xe8b92e78, 0xc241c662, 0xb64ab3f7,
    0x50594e87, 0x412629bc, 0x2ac20851, 0x4ec9eaa1, 0xfee32869, 0xb41942b1, 0x5838a258, 0xc12a3c2e, 0x4c96512a,
    0xdd22b742, 0xba201c27, 0xa9f7bebd, 0xbc2452ff, 0x89de0f0b, 0x02a37c44, 0x9052354f, 0x3b242f2e, 0x6db48cbc,
    0xc7cd6f3f, 0x173517ec, 0xc5f8f63d, 0xcae7c2ec, 0x279d2590, 0x0aaaafef, 0x4e73fb39, 0xe6d5d5b4, 0x215f9368,
    0x714bd0b7, 0x9cb444b6, 0x7e701e45, 0x02deeb02, 0xba8608ec, 0x8a08b32e, 0x93a01b05, 0x147769ac, 0xc46253d0,
    0x0def93f4, 0x6b84dc7a, 0x9f6d9e71, 0x4f3ecd0e, 0x0be2555f, 0x8948a5f9, 0xc52b1537, 0x0ee9f81d, 0xae1580cb,
    0xd17d90b1, 0x9ab56c8f, 0x3c0d7c26, 0x38087575, 0xef4bdc97, 0x2eb260bb, 0x275fb0f1, 0xdea9dc48, 0xed06ab05,
    0x78cac4c2, 0xd43753c8, 0x192e5df1, 0xac58d52a, 0x642f1d89, 0xb8723742, 0xb96579f3, 0xbd658df2, 0xa455a76c,
    0xcc68cfac, 0x8ecb372f, 0x8c6c4c8a, 0x26785144, 0x30bd88c3, 0xfe7fadf2, 0x7cbfdc8c, 0x32b36132, 0xa754851c,
    0x521126e2, 0xe7ddf88b, 0xcbbef463, 0xb2a6e38d, 0x0c11d692, 0x63310987, 0x6cc20a5b, 0x2fa646fe, 0x4dc291dd,
    0x021e760c, 0x70bff244, 0xeff62b9e, 0x4488feb9, 0xf533cc59, 0xdf9fc37b, 0x62c60c8d, 0x29502c61, 0xa6a3d2ec,
    0x819a4841, 0x88651b87, 0xb0fb66df, 0x0591c67d, 0x78fc5ae2, 0x5f5aa3df, 0x50b6df1d, 0xa4360e16, 0xd13c8ea8,
    0xb88508bd, 0xc0955197, 0x0fc04244, 0x9460425a, 0x599d207e, 0xf5b4ae4e, 0xdf85f8b3, 0x98e63e92, 0xd25ab69f,
    0xe9005806, 0x60068a93, 0x04e8e540, 0x2d637d3e, 0x78976f2b, 0x2b2b8377, 0x1d6e0404, 0x99fa5f2d, 0x64b11d5e,
    0xc1046c93, 0x104202b0, 0xb53a82b7, 0x3ffccd9a, 0x3898e8d5, 0xd7332c53, 0x9c94b324, 0xe9186165, 0xd57aa26c,
    0xc8689584, 0xd5d95676, 0x6603dde7, 0x0bf05b97, 0xf7553e8d, 0xf1e59693, 0xdc541cd5, 0x5a159699, 0x85eaaf4e,
    0x9a0e0481, 0x5021a1b3, 0xa0bb5e62, 0x4fe78eb8, 0x59a9e0dc, 0x3c8db86b, 0xe2ee6d8f, 0x8d30e486, 0x95b35ebf,
    0xfc1cac8d, 0x4f2cdb00, 0x2569213e, 0x006a7a93, 0x37b94b05, 0xe5a47680, 0x92a8ab5f, 0xd71aced6, 0xa5e6fc42,
    0x4efacb99, 0xda6099b0, 0x6eba040d, 0x2ebb9d77, 0xde6b3836, 0x443e92f0, 0xa7e8a13f, 0x32b27815, 0x397522fb,
    0xb4e45fd8, 0x5cd27ae1, 0xf4f18171, 0x2d060395, 0xae8c17f8, 0x122a3931, 0x84800916, 0x2006b7c6, 0xfea816c9,
    0x5f09bd31, 0xa1a85f79, 0xb00070db, 0xa3473b0f, 0x045c5eaf, 0x69908286, 0xf72e1318, 0x90296ebe, 0x0ad940e8,
    0x31736ed2, 0xd69ae562, 0xa1ca336f, 0xc7853af4, 0x3830c1c1, 0xbca25f23, 0x20dc5b08, 0xf2497bd3, 0x498ac23c,
    0xecac4f75, 0x380890da, 0xafd3424e, 0x1b52330b, 0x7e4118e6, 0x2eb4c8eb, 0xa8cc67ce, 0x31362cfa, 0x5ff55b36,
    0x279edb99, 0x10cfcec7, 0x1f47c96c, 0x00003d95, 0xce012dff, 0x68b6d2ad, 0xd36c78fc, 0x318e49e2, 0x141e60a5,
    0xdce2df49, 0xb6bbcc9b, 0x3f756852, 0x24be0f52, 0xb255a60f, 0x5c9833a1, 0x9434dbb8, 0x4a0f926c, 0xe404e154,
    0x53778988, 0x63e0d1df, 0xe87e1717,
};
// The new recording's files, whole.
constexpr std::uint64_t kVideoFileDigest = 0x19b1a268965abeabull;
constexpr std::uint64_t kDataFileDigest = 0xfecf8c1a4a613d5eull;

class FilePlaybackResultsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        context.SetMainWindow(&messages);
        context.imageKernelThreadCount = GetParam();
        ParallelImageOps::SetThreadCount(GetParam());
    }
    void TearDown() override { ParallelImageOps::SetThreadCount(ImageKernelThreadCount()); }

    test::RoomyRecordingVolume volume;
    test::TempDir dir{"brennot-playback-results"};
    DigestingWindow window;
    EngineContext context;
    platform::MessageQueue messages;
};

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
        std::lock_guard<ChannelEngine> guard(engine);
        ASSERT_EQ(engine.GetFileFrameCount(), kFrames);
        engine.SetViewWindow(&window);
        engine.SetVideoViewOpen(true);
        engine.SetShowTimecode(true);
        engine.SetShowContour(true);
        engine.SetShowTrackingWindow(true);
        engine.SetConnectPoints(true);
        engine.SetTrackPointsToShow(40);
        engine.SetTrackingType(kTrackingBody);
        engine.SetRecordedObjectSelection({}, {}, false);
        engine.SetRecordingFolder(out);
        ASSERT_TRUE(engine.SetOutputFileNames("Retracked.AVI", "Retracked.bntk", ""));
        engine.SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
        engine.SetFilePlayState(kPlayRecordingFromFile);
        ASSERT_EQ(engine.StartRecordingNow(), kPrepareReady);
    }
    ChannelRecorder* rec = engine.Recorder();
    ASSERT_NE(rec, nullptr);
    int sinceWait = 0;
    for (const int target : ShownFrames()) {
        context.playback.targetFrame = target;
        {
            std::lock_guard<ChannelEngine> guard(engine);
            engine.OnFileFrame();
            ASSERT_EQ(engine.FrameStats().lastFileFrame, target);
            FrameOutputs& f = frames[static_cast<std::size_t>(target)];
            f.shown = true;
            const HZN_WholeBody& body = engine.GetAnimal()->body;
            f.found = body.found;
            f.x = body.full.x;
            f.y = body.full.y;
            f.motion = engine.GetBodyFrameValues().motionMeasure;
        }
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
        engine.StopRecording();
        engine.SetFilePlayState(kPlayStopped);
        context.playback.targetFrame = kFrames - 1;
        engine.OnFileFrame();
    }
    ASSERT_TRUE(rec->WaitUntilWriterIdle(20000));
    {
        std::lock_guard<ChannelEngine> guard(engine);
        ASSERT_FALSE(engine.IsRecorderWriting());
    }
    ASSERT_EQ(rec->GetVideoFramesWritten(), static_cast<std::uint32_t>(kFrames));

    // The new recording, frame by frame.
    video::VideoFileReader reader(out / "Retracked.AVI", 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    ASSERT_EQ(reader.GetFrameCount(), kFrames);
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(kW) * kH * 3), record(4096);
    DataFileReader dataFile;
    ASSERT_TRUE(dataFile.open(out / "Retracked.bntk"));
    ASSERT_EQ(dataFile.recordCount(), static_cast<std::uint32_t>(kFrames));
    for (int n = 0; n < kFrames; ++n) {
        FrameOutputs& f = frames[static_cast<std::size_t>(n)];
        int length = 0;
        ASSERT_EQ(reader.DecodeFrameAt(picture, record, length, n), video::VideoReadStatus::Ok) << n;
        Digest p, r, d;
        p.Add(picture.data(), picture.size());
        r.Add(record.data(), static_cast<std::size_t>(length));
        const auto row = dataFile.record(static_cast<std::uint32_t>(n));
        ASSERT_TRUE(row) << n;
        d.AddValue(row->frameIndex);
        d.AddValue(row->seconds);
        d.Add(row->values.data(), row->values.size() * sizeof(float));
        f.picture = p.Value();
        f.record = r.Value();
        f.dataRow = d.Value();
        std::ostringstream text;
        text << "frame " << row->frameIndex << " at " << row->seconds << " s:";
        for (float v : row->values) text << ' ' << v;
        f.dataRowText = text.str();
    }
    Digest videoFile, dataFileBytes;
    const std::vector<std::uint8_t> videoBytes = FileBytes(out / "Retracked.AVI");
    const std::vector<std::uint8_t> dataBytes = FileBytes(out / "Retracked.bntk");
    videoFile.Add(videoBytes.data(), videoBytes.size());
    dataFileBytes.Add(dataBytes.data(), dataBytes.size());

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

// Aravis's in-process simulated GenICam camera ("Fake") through the camera
// layer: listed, connected, set up and streamed into a recording. Only the
// Fake interface is enabled, so nothing is sent on the network.

#include <gtest/gtest.h>

#include <arv.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/AravisCameraBackend.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/SourceChannel.h"
#include "engine/video/StructSet.h"
#include "engine/video/VideoFileReader.h"
#include "support/CameraSources.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"
#include "engine/log/EngineLogCodes.h"
#include "engine/log/ZorvLog.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

// Switches the two real transports off and the simulated one on. The number of copies sets how
// many simulated cameras the bus reports.
AravisDiscoverySettings FakeOnly(int copies = 1)
{
    AravisDiscoverySettings s;
    s.usb3Vision = false;
    s.gigEVision = false;
    s.fakeCamera = true;
    s.fakeCameraCopies = copies;
    return s;
}

TEST(AravisFakeCameraTest, IsListedConnectsAndTakesItsSettings)
{
    AravisCameraBackend bus(FakeOnly(2));
    ASSERT_EQ(bus.CameraCount().value_or(0), 2);
    CameraList list;
    ASSERT_EQ(EnumerateCameras(bus, 4, list), 2);
    EXPECT_EQ(list.GetCameraCount(), 2);
    EXPECT_EQ(list.GetGenICamCount(), 2);
    EXPECT_TRUE(list.IsGenICam(0));
    EXPECT_TRUE(list.IsSupportedModel(1));
    // Two copies of the same simulated camera must differ in serial number, otherwise the list
    // could not tell them apart.
    EXPECT_NE(list.CameraKey(0).serialNumber, list.CameraKey(1).serialNumber);

    zorvui::ZorvLog* log = zorvui::ZorvLog::Instance();
    // The log is one object shared by the whole process, so its newest index is noted before
    // connecting. The loop below then looks at records after that index and cannot be satisfied by
    // a message from an earlier test.
    const int before = log->Newest();
    CameraDevice device;
    CameraFrame record;
    ASSERT_TRUE(device.Connect(bus, list, record));
    EXPECT_TRUE(device.IsGenICam());
    // What the Fake camera lacks is said once, when it connects.
    bool toldLacks = false;
    for (int i = before + 1; i <= log->Newest(); ++i) {
        const std::string m = log->GetRecordMessage(i);
        if (m.find("has no") != std::string::npos && m.find("strobe") != std::string::npos) {
            toldLacks = true;
            EXPECT_EQ(log->GetRecordCode(i), enginelog::kCameraLacksFeature);
        }
    }
    EXPECT_TRUE(toldLacks);

    device.ConfigureTrigger();
    device.ApplyDefaults(list);
    ASSERT_TRUE(device.ConfigureImageMode());
    EXPECT_EQ(device.GetRawWidth(), 640);
    EXPECT_EQ(device.GetRawHeight(), 480);
    EXPECT_EQ(device.GetRawPattern(), BayerPattern::kNone);
    // Gain is a raw value on this camera; a shutter longer than the frame
    // period (30 fps) is bounded by it.
    device.SetGain(4);
    EXPECT_EQ(device.GetGain(), 4);
    EXPECT_GT(device.GetGainMax(), 4);
    device.SetShutter(40.0f);
    EXPECT_NEAR(device.GetShutter(), 40.0f, 0.01f);
    device.ApplyShutterLimit(true);
    // At 30 fps the frame period is 1000 / 30 = 33.33 ms. The 40 ms shutter set above is longer,
    // so it is cut to that period less the readout margin.
    EXPECT_NEAR(device.GetShutter(), 1000.0f / 30.0f - CameraDevice::kReadoutMarginMs, 0.01f);
    device.SetShutter(5.0f);
    EXPECT_NEAR(device.GetShutter(), 5.0f, 0.01f);
    // The Fake camera has no strobe lines: enabling the strobe is refused and
    // changes nothing else.
    device.EnableStrobe(1);
    EXPECT_NEAR(device.GetShutter(), 5.0f, 0.01f);
    device.Release();
    EXPECT_FALSE(device.HasConnection());
}

TEST(AravisFakeCameraTest, LinesZeroToThreeBecomeTheTopBitsOfTheFrameFlags)
{
    const std::pair<std::int64_t, std::uint32_t> cases[] = {
        {0, 0u},    {1 << 2, kGpioTriggerBit}, {1 << 3, kGpioStrobeBit}, {0x1, 0x80000000u}, {0xF, 0xF0000000u},
        {0x30, 0u},  // lines the frame flags have no place for
    };
    for (const auto& [lines, word] : cases)
        EXPECT_EQ(AravisCameraBackend::GpioWordFromLineStatus(lines), word) << lines;
}

/// The Fake camera's own description with a LineStatusAll that reads its
/// gain register, so that a test sets the camera's lines through its gain.
std::string FakeCameraWithLines(const test::TempDir& dir)
{
    // The description is a resource built into the Aravis library. The lookup hands over a
    // reference, so the bytes are copied into a string before that reference is released below.
    GBytes* bytes = g_resources_lookup_data("/org/aravis/arv-fake-camera.xml", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string xml(data, size);
    g_bytes_unref(bytes);
    // The new node has to be inside the root element to be part of the description, so it goes
    // just before the last closing tag. An empty result tells the caller that the resource or the
    // tag was not found.
    const std::size_t end = xml.rfind("</RegisterDescription>");
    if (end == std::string::npos) return {};
    xml.insert(end,
               "<Integer Name=\"LineStatusAll\" NameSpace=\"Standard\"><pValue>GainRawRegister</pValue></Integer>\n");
    const std::string path = (dir / "fake-camera-lines.xml").string();
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before its path is returned.
    std::ofstream(path, std::ios::binary) << xml;
    return path;
}

TEST(AravisFakeCameraTest, ItsTriggerLineStartsARecordingArmedOnTheTrigger)
{
    test::TempDir dir{"brennot-fake-lines"};
    test::RoomyRecordingVolume volume;
    static std::string description;  // Aravis keeps the name, not a copy
    description = FakeCameraWithLines(dir);
    ASSERT_FALSE(description.empty());
    // This must come before the camera is opened, so that it is created from the altered
    // description, in which the gain value doubles as the line status.
    arv_set_fake_camera_genicam_filename(description.c_str());
    {
        // The rig lives in its own block, so the camera is gone before the description file name
        // is reset after it.
        AravisDiscoverySettings settings = FakeOnly();
        settings.freeRunning = true;
        test::CameraSourceRig<AravisCameraBackend> rig(settings);
        SourceChannel* slot = rig.OpenCameraSourceZero();
        ASSERT_NE(slot, nullptr);
        ChannelEngine& engine = *slot->Engine();
        // Each check of the condition takes the engine's lock, because frames are processed on
        // another thread. The lock ends with the inner lambda, so the engine can go on between two
        // checks.
        auto waitFor = [&engine](auto condition) {
            return test::WaitUntil(
                [&] {
                    std::lock_guard<ChannelEngine> guard(engine);
                    return condition();
                },
                60s);
        };
        // Gain 0 means that the simulated lines are low, so arming below does not meet a trigger
        // that is already there.
        slot->Camera()->SetGain(0);
        engine.Recording().SetRecordingFolder(dir.path());
        ASSERT_TRUE(engine.Recording().SetOutputFileNames("Lines1.AVI", "Lines1.bntk", ""));
        engine.Recording().SetStartArmedOnTrigger(true);
        const auto processed = [&engine] { return engine.FrameStats().cameraFramesProcessed; };
        std::uint64_t seen = 0;
        // The count is kept in seen by the condition itself. Some of these frames may date from
        // before the arming, so the next wait asks for three more, which shows that frames passed
        // through the armed recorder without starting it.
        ASSERT_TRUE(waitFor([&] { return (seen = processed()) >= 3; }));
        ASSERT_TRUE(waitFor([&] { return processed() >= seen + 3; }));
        EXPECT_FALSE(engine.Recording().IsRecorderWriting());  // Line2 low: no trigger yet
        // Gain 4 sets bit 2 of the line status, which becomes the trigger bit in the frame flags.
        // The next frame that carries it starts the recording and clears the arming.
        slot->Camera()->SetGain(1 << 2);                       // Line2 high
        ASSERT_TRUE(waitFor([&engine] { return engine.Recording().IsRecorderWriting(); }));
        EXPECT_FALSE(engine.Recording().IsStartArmedOnTrigger());
        engine.Recording().StopRecording();
        ChannelRecorder& rec = *engine.Recording().Recorder();
        // Stopping is not taken as finished when StopRecording returns. The test waits for the
        // writing state to end, then shuts the hand-off down and lets the writer finish before the
        // rig goes away.
        ASSERT_TRUE(waitFor([&rec] { return !rec.IsWriting(); }));
        rig.handOff.Shutdown();
        EXPECT_TRUE(rec.WaitUntilWriterIdle(20000));
    }
    // Gives the process its built-in description back, so that later tests get a simulated camera
    // without the added lines.
    arv_set_fake_camera_genicam_filename(nullptr);
}

TEST(AravisFakeCameraTest, StreamsThroughASourceIntoARecording)
{
    test::TempDir dir{"brennot-fake-camera"};
    test::RoomyRecordingVolume volume;
    AravisDiscoverySettings settings = FakeOnly();
    settings.freeRunning = true;
    test::CameraSourceRig<AravisCameraBackend> rig(settings);
    SourceChannel* slot = rig.OpenCameraSourceZero();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetName(), "Fake");
    ChannelEngine& engine = *slot->Engine();
    {
        std::lock_guard<ChannelEngine> guard(engine);
        EXPECT_EQ(engine.Source().GetCameraModel(), kCameraGenICam);
        engine.Recording().SetRecordingFolder(dir.path());
        ASSERT_TRUE(engine.Recording().SetOutputFileNames("Fake1.AVI", "Fake1.bntk", ""));
        // A record set of odd length (28 + 9 bytes).
        StructSetWriter settingsSet;
        ASSERT_TRUE(settingsSet.Add(StructSetRecordBuilder(1000).I32(4, 30)));
        const std::vector<std::uint8_t> folder = {'/'};
        ASSERT_TRUE(settingsSet.AddVariable(1080, 1, {folder}));
        std::vector<std::uint8_t> records = settingsSet.Block();
        // The block is cut to the length in use, 37 bytes. The file stores it at an even length,
        // which is why 38 is expected on reading, and the extra byte must not disturb the two
        // records.
        records.resize(settingsSet.Length());
        engine.Recording().SetSettingsRecordSet(records);
    }
    auto waitFor = [&engine](auto condition) {
        return test::WaitUntil(
            [&] {
                std::lock_guard<ChannelEngine> guard(engine);
                return condition();
            },
            30s);
    };
    ASSERT_TRUE(waitFor([&engine] { return engine.FrameStats().cameraFramesProcessed >= 5; }));
    ASSERT_EQ(engine.Recording().StartRecordingNow(), kPrepareReady);
    ChannelRecorder& rec = *engine.Recording().Recorder();
    ASSERT_TRUE(waitFor([&rec] { return rec.GetFramesRecorded() >= 30; }));
    engine.Recording().StopRecording();
    ASSERT_TRUE(waitFor([&rec] { return !rec.IsWriting(); }));
    rig.handOff.Shutdown();
    ASSERT_TRUE(rec.WaitUntilWriterIdle(20000));

    // Read after the writer is idle, so the number is final and can be compared with the frame
    // count in the file. It may be lower than the number of recorded frames, hence the looser
    // bound of 20 against the 30 waited for.
    const std::uint32_t written = rec.GetVideoFramesWritten();
    EXPECT_GE(written, 20u);
    video::VideoFileReader reader(dir / "Fake1.AVI", 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    EXPECT_EQ(reader.GetFrameCount(), static_cast<int>(written));
    // The record set comes back at an even length and reads as written.
    EXPECT_EQ(reader.GetSettingsBlockSize(), 38);
    StructSet set;
    set.ReadAll(reader.GetSettingsBlock());
    EXPECT_FALSE(set.StoppedEarly());
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.GetRecord(1000, 0)->I32(4), 30);
    EXPECT_EQ(set.GetRecord(1080, 0)->Count(), 1);
    // The Fake camera draws a grey pattern: the recorded frames are not
    // blank.
    std::vector<std::uint8_t> frame(640u * 480u * 3u), data;
    int length = 0;
    ASSERT_EQ(reader.DecodeFrameAt(frame, data, length, reader.GetFrameCount() / 2), video::VideoReadStatus::kOk);
    int lo = 255, hi = 0;
    // Steps by three bytes, one pixel, and looks at the first channel. With lo starting at 255 and
    // hi at 0, the first sample sets both, and a frame of one colour would give a difference of 0.
    for (std::size_t i = 0; i < frame.size(); i += 3) {
        lo = std::min<int>(lo, frame[i]);
        hi = std::max<int>(hi, frame[i]);
    }
    EXPECT_GT(hi - lo, 50);
}

}  // namespace
}  // namespace brennot

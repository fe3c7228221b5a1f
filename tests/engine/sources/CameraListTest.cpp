/*
 * Checks how the cameras on a bus are turned into an ordered list of sources and how a
 * CameraDevice connects to an entry of that list. Simulated buses are filled with model names and
 * serial numbers, EnumerateCameras builds the list, and a device then picks its entry by index.
 * The order matters to the devices because an index means a place in the sorted list, not on the
 * bus. Failures are covered as well: a bus that gives no answer and a camera that has gone by the
 * time of the connection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SimulatedCameraBackend.h"

namespace brennot {
namespace {

struct Cam {
    std::string_view model;
    int serial;
    bool genicam = false;
};

TEST(EnumerateCamerasTest, SortsSelectsAndAddsTheVirtualCamera)
{
    // The value returned by EnumerateCameras (limit) and the number of real cameras listed (count)
    // can differ. The limits here equal the smaller of bus cameras and sources, plus one when the
    // virtual camera is added: in the last case min(4, 4) + 1 = 5, though four entries are listed
    // and three are real. A skipped camera still counts in the limit, giving 2 against a count of
    // 1.
    struct Case {
        const char* name;
        std::vector<Cam> bus;
        int sources;
        int limit;
        int count;
        std::vector<std::string> entries;
        std::vector<int> serials;
    };
    const std::string ffc(kFireflyMvColor), ffm(kFireflyMvMono), gh(kGrasshopper3), vgh(kVirtualGrasshopper3);
    // Expected order: Firefly MV cameras by serial number with colour and mono mixed, then
    // Grasshopper3 by serial number, then the virtual camera, then GenICam cameras. When sources
    // run short, the later groups lose their places first.
    const Case cases[] = {
        {"photometry rig",
         {{kGrasshopper3, 50}, {kFireflyMvColor, 90}, {kGrasshopper3, 40}},
         4,
         4,
         3,
         {ffc, gh, gh, vgh},
         {90, 40, 50, 0}},
        {"no room for the virtual camera",
         {{kGrasshopper3, 50}, {kFireflyMvColor, 90}, {kGrasshopper3, 40}},
         3,
         3,
         3,
         {ffc, gh, gh},
         {90, 40, 50}},
        {"serial order",
         {{kFireflyMvMono, 30}, {kFireflyMvMono, 10}, {kFireflyMvColor, 20}},
         8,
         3,
         3,
         {ffm, ffc, ffm},
         {10, 20, 30}},
        {"unsupported camera skipped", {{"Some Webcam", 1}, {kFireflyMvMono, 5}}, 2, 2, 1, {ffm}, {5}},
        {"more cameras than sources",
         {{kGrasshopper3, 1}, {kFireflyMvMono, 9}, {kFireflyMvColor, 8}},
         2,
         2,
         2,
         {ffc, ffm},
         {8, 9}},
        {"empty bus", {}, 4, 0, 0, {}, {}},
        {"GenICam camera after the known models",
         {{"Fake", 2, true}, {kFireflyMvMono, 9}},
         4,
         2,
         2,
         {ffm, "Fake"},
         {9, 2}},
        {"GenICam camera after the virtual camera",
         {{"Fake", 1, true}, {kGrasshopper3, 50}, {kFireflyMvColor, 90}, {kGrasshopper3, 40}},
         5,
         5,
         4,
         {ffc, gh, gh, vgh, "Fake"},
         {90, 40, 50, 0, 1}},
        {"no slot left for the GenICam camera",
         {{"Fake", 1, true}, {kGrasshopper3, 50}, {kFireflyMvColor, 90}, {kGrasshopper3, 40}},
         4,
         5,
         3,
         {ffc, gh, gh, vgh},
         {90, 40, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCameraBackend bus;
        for (const Cam& cam : c.bus) {
            SimulatedCamera::Description d{std::string(cam.model), cam.serial};
            d.genicam = cam.genicam;
            bus.AddCamera(d);
        }
        CameraList list;
        EXPECT_EQ(EnumerateCameras(bus, c.sources, list), c.limit);
        EXPECT_EQ(list.GetCameraCount(), c.count);
        for (std::size_t n = 0; n < c.entries.size(); ++n) {
            EXPECT_EQ(list.ModelName(static_cast<int>(n)), c.entries[n]) << n;
            // A serial of 0 in the table marks the virtual camera's entry, whose number is not
            // compared here.
            if (c.serials[n] != 0) {
                EXPECT_EQ(list.CameraKey(static_cast<int>(n)).serialNumber, c.serials[n]) << n;
            }
        }
        // One place past the end gives an empty name, so callers can ask for an index without
        // checking it first.
        EXPECT_EQ(list.ModelName(static_cast<int>(c.entries.size())), "");
        for (std::size_t n = 0; n < c.entries.size(); ++n)
            EXPECT_TRUE(list.IsSupportedModel(static_cast<int>(n)) || list.IsVirtualGrasshopper3(static_cast<int>(n)));
    }
}

TEST(EnumerateCamerasTest, ABusThatCannotBeAskedGivesAnEmptyList)
{
    SimulatedCameraBackend bus;
    bus.AddCamera({std::string(kFireflyMvMono), 1});
    // The bus does hold a supported camera, so the empty list comes from the failure and not from
    // an empty bus.
    bus.SetBusFailure(true);
    CameraList list;
    EXPECT_EQ(EnumerateCameras(bus, 4, list), 0);
    EXPECT_EQ(list.GetCameraCount(), 0);
    EXPECT_FALSE(list.IsSupportedModel(0));
}

TEST(CameraDeviceTest, ConnectsByModelAllocatesTheFrameBufferAndSetsTheImageMode)
{
    SimulatedCameraBackend bus;
    bus.AddCamera({std::string(kFireflyMvColor), 7});
    bus.AddCamera({std::string(kGrasshopper3), 8});
    bus.AddCamera({std::string(kGrasshopper3), 9});
    CameraList list;
    // Three real cameras and the virtual one. The Firefly MV takes index 0, the Grasshopper3 pair
    // 1 and 2, and the virtual camera 3; the indices below rely on this.
    ASSERT_EQ(EnumerateCameras(bus, 4, list), 4);
    EXPECT_TRUE(list.HasPhotometryRig());

    struct Case {
        int index;
        int bufferBytes;
        int rawW;
        int rawH;
    };
    for (const Case& c : {Case{0, kFireflyMvBufferBytes, 640, 480}, Case{1, kGrasshopper3BufferBytes, 960, 600}}) {
        CameraDevice device;
        device.SetIndex(c.index);
        CameraFrame record;
        ASSERT_TRUE(device.Connect(bus, list, record));
        EXPECT_EQ(record.image.size(), static_cast<std::size_t>(c.bufferBytes));
        EXPECT_TRUE(device.ConfigureImageMode());
        EXPECT_EQ(device.GetRawWidth(), c.rawW);
        EXPECT_EQ(device.GetRawHeight(), c.rawH);
        device.ApplyDefaults(list);
        // The image width is 640 for both models, although the Grasshopper3 delivers 960 by 600
        // raw pixels.
        EXPECT_EQ(device.GetImageWidth(), 640);
        EXPECT_EQ(device.GetMaxFrameRate(), 60);
    }

    // A fifth camera connects but captures nothing.
    {
        SimulatedCameraBackend wide;
        for (int s = 1; s <= 5; ++s) wide.AddCamera({std::string(kFireflyMvMono), s});
        CameraList five;
        ASSERT_EQ(EnumerateCameras(wide, 5, five), 5);
        CameraDevice fifth;
        fifth.SetIndex(4);
        CameraFrame fifthRecord;
        ASSERT_TRUE(fifth.Connect(wide, five, fifthRecord));
        // The simulated camera is asked as well, to show that capture was refused and not merely
        // reported as failed.
        EXPECT_FALSE(fifth.StartCapture([](const CameraImage&) {}));
        EXPECT_FALSE(wide.Camera(4).IsCapturing());
    }

    CameraDevice virtualCamera;
    virtualCamera.SetIndex(3);
    CameraFrame record;
    EXPECT_TRUE(virtualCamera.ConnectVirtual(list, record));
    EXPECT_EQ(virtualCamera.GetSerialNumber(), 111);
    // The virtual camera has a serial number and a full-size frame buffer but no connection on the
    // bus.
    EXPECT_FALSE(virtualCamera.HasConnection());
    EXPECT_EQ(record.image.size(), static_cast<std::size_t>(kGrasshopper3BufferBytes));
    CameraDevice wrongSlot;
    wrongSlot.SetIndex(2);
    // Index 2 is a real Grasshopper3, and a device on such an entry must not become the virtual
    // camera.
    EXPECT_FALSE(wrongSlot.ConnectVirtual(list, record));
}

TEST(CameraDeviceTest, AFailedConnectionLeavesADeviceThatDoesNothing)
{
    SimulatedCameraBackend bus;
    SimulatedCamera::Description d{std::string(kFireflyMvMono), 3};
    bus.AddCamera(d);
    CameraList list;
    ASSERT_EQ(EnumerateCameras(bus, 1, list), 1);
    // The camera goes away after enumeration.
    SimulatedCameraBackend emptied;
    // The list still names the camera while the second bus holds none, so the connection fails on
    // the bus and not on the list.
    CameraDevice device;
    CameraFrame record;
    EXPECT_FALSE(device.Connect(emptied, list, record));
    EXPECT_FALSE(device.HasConnection());
    EXPECT_FALSE(device.ConfigureImageMode());
    EXPECT_FALSE(device.StartCapture([](const CameraImage&) {}));
    // Stopping and releasing without a connection must be harmless, since cleanup code may run
    // after a failed connection. The frame buffer stays empty because nothing was connected to
    // give it a size.
    device.StopCapture();
    device.Release();
    EXPECT_TRUE(record.image.empty());
}

}  // namespace
}  // namespace brennot

#pragma once
// Camera sources set up the way the program sets them up at start, for tests
// that stream a camera (simulated, or Aravis's Fake camera) through the
// source layer. Header-only, like the rest of the test support.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/FrameHandOff.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "platform/PostedMessages.h"

namespace brennot::test {

/// A simulated GenICam camera of any model name with its largest image and
/// the pixel formats it offers.
inline SimulatedCamera::Description SimulatedGenICamCamera(std::string model, std::uint32_t formats = kPixelFormatMono8,
                                                           BayerPattern pattern = BayerPattern::kNone,
                                                           int maxWidth = 1280, int maxHeight = 1024)
{
    SimulatedCamera::Description d{std::move(model), 0};
    d.genicam = true;
    d.pixelFormats = formats;
    d.rawPattern = pattern;
    d.maxWidth = maxWidth;
    d.maxHeight = maxHeight;
    return d;
}

/// The photometry installation's simulated cameras: the behaviour camera,
/// the 465/410 nm camera shared by sources 1 and 3, the 560 nm one.
inline void AddPhotometryRigCameras(SimulatedCameraBackend& cameras)
{
    cameras.AddCamera({std::string(kFireflyMvMono), 1, 30});
    cameras.AddCamera({std::string(kGrasshopper3), 2, 60, 0, true});
    cameras.AddCamera({std::string(kGrasshopper3), 3, 30});
}

/// A camera bus with the program's source set-up around it. Members are
/// destroyed in the order the program shuts down: frame threads, sources,
/// the camera list and bus, the engines' context.
template <class Bus>
struct CameraSourceRig {
    template <class... BusArguments>
    explicit CameraSourceRig(BusArguments&&... busArguments) : bus(std::forward<BusArguments>(busArguments)...)
    {
        context.SetMainWindow(&messages);
    }

    /// Sources 0 .. count-1 as camera sources of the frame size (640 x 480
    /// unless given), all active, in the camera configuration with each
    /// source enabled and the bus's cameras listed (not yet opened). False,
    /// with the reason reported as a test failure, when a step fails.
    bool SetUpCameras(int count, int width = 640, int height = 480)
    {
        channels.SetSourceCount(count);
        channels.SetVideoConfiguration(kVideoConfigCameras);
        for (int i = 0; i < count; ++i) channels.SetCameraEnabled(i, true);
        channels.CountEnabledSources();
        const int listed = EnumerateCameras(bus, count, cameras);
        if (listed != count) {
            ADD_FAILURE() << listed << " cameras listed for " << count << " sources";
            return false;
        }
        for (int i = 0; i < count; ++i) {
            SourceChannel* s = channels.CreateSource(i, width, height);
            if (s == nullptr) {
                ADD_FAILURE() << "source " << i << " was not created";
                return false;
            }
            s->SetSourceKind(kInputCamera);
        }
        channels.SetActiveSources(0, count - 1);
        return true;
    }

    /// Source 0 set up as above with its camera opened and capturing; null
    /// (a test failure reported) when it cannot be.
    SourceChannel* OpenCameraSourceZero(int width = 640, int height = 480)
    {
        if (!SetUpCameras(1, width, height)) return nullptr;
        SourceChannel* slot = channels.Slot(0);
        if (!slot->OpenCamera(bus, cameras, handOff)) {
            ADD_FAILURE() << "the camera of source 0 did not open";
            return nullptr;
        }
        return slot;
    }

    platform::MessageQueue messages;
    EngineContext context;
    Bus bus;
    CameraList cameras;
    SourceChannels channels{context};
    FrameHandOff handOff{channels};
};

}  // namespace brennot::test

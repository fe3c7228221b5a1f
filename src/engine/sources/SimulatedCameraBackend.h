#pragma once
// A camera bus with simulated cameras: each delivers the synthetic scene (a
// dark ellipse moving over a light background) at its frame rate, with
// deterministic frame counters and GPIO words. Lets the whole live frame
// path run on any machine.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <utility>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sources/CameraBackend.h"
#include "engine/sources/PictureSource.h"
#include "platform/Thread.h"

namespace brennot {

/// One simulated camera. Its state is shared between the bus and every
/// connection to it; the controls may be used from any thread.
class SimulatedCamera {
public:
    struct Description {
        std::string modelName;
        int serialNumber = 0;
        int framesPerSecond = 30;
        /// First frame counter delivered after StartCapture.
        std::uint32_t firstCounter = 0;
        /// Bit 28 of the GPIO word alternates frame by frame (a camera
        /// shared by two excitation channels); otherwise it stays clear.
        bool alternateChannelBit = false;
        /// The camera cannot be connected.
        bool failsToConnect = false;
        /// A GenICam camera (any model name; grey or colour-pattern images).
        bool genicam = false;
        /// Its properties report absolute (float) values.
        bool absoluteValues = true;
        /// Recommended bytes per packet of the image transfer.
        int packetBytes = 4000;
        /// Largest image of a GenICam camera and its pixel formats.
        int maxWidth = 1280;
        int maxHeight = 1024;
        std::uint32_t pixelFormats = kPixelFormatMono8;
        BayerPattern rawPattern = BayerPattern::kNone;
        /// Frames come only when released (ReleaseFrames), not by the
        /// wall clock: tests drive the camera's time frame by frame.
        bool stepped = false;
        /// What the camera shows; the synthetic scene when none.
        std::shared_ptr<PictureSource> picture{};
    };

    /// What the camera was last told, for tests. Guarded by the camera's
    /// state lock; read through State().
    struct Settings {
        std::map<CameraPropertyType, CameraProperty> properties;
        CameraTriggerMode trigger;
        std::map<int, CameraStrobe> strobes;
        EmbeddedImageInfo embedded;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> registerWrites;
        std::size_t userBufferBytes = 0;
        int userBufferCount = 0;
        int videoMode = -1;
        int videoFrameRate = -1;
        int imageNotifications = 0;
        std::uint32_t pixelFormat = 0;
    };

    /// The picture sizes a lab's simulated camera offers, those of the
    /// camera models the program supports: a Firefly MV's 640 x 480 mode and
    /// its whole sensor, and the larger pictures of GenICam cameras; at up
    /// to kMaxFramesPerSecond.
    static constexpr std::array<std::pair<int, int>, 4> kOfferedSizes = {
        {{640, 480}, {752, 480}, {1280, 1024}, {1920, 1080}}};
    static constexpr int kMaxFramesPerSecond = 60;
    static bool IsOfferedSize(int width, int height);
    /// A grey camera whose picture is `width` x `height`: a Firefly MV up to
    /// its sensor's size, running at `framesPerSecond` until told another
    /// rate; a GenICam camera above it, whose rate goes up to the top one.
    static Description MonoCamera(int width, int height, int serialNumber, int framesPerSecond);

    explicit SimulatedCamera(Description description);
    ~SimulatedCamera();

    const Description& GetDescription() const { return description_; }
    /// Image size of the current image mode.
    int Width() const { return width_.load(); }
    int Height() const { return height_.load(); }

    /// A silent camera keeps capturing but delivers nothing (no trigger).
    void SetSilent(bool silent) { silent_ = silent; }
    bool IsSilent() const { return silent_.load(); }
    /// Bit 29 of the GPIO word (the trigger-line input).
    void SetTriggerLine(bool high) { triggerLine_ = high; }
    void SetFramesPerSecond(int fps) { fps_ = fps < 1 ? 1 : fps; }

    /// Calls of a kind fail from now on ("property", "trigger", "strobe",
    /// "embedded", "register", "mode").
    void FailCalls(const std::string& kind, bool fail = true);
    bool Fails(const std::string& kind) const;
    Settings State() const;

    /// A stepped camera delivers this many more frames, as soon as it can.
    void ReleaseFrames(int frames);
    /// Waits (at most `bound`) until `count` frames were delivered in all.
    bool WaitForDelivered(std::uint64_t count, std::chrono::milliseconds bound) const;
    std::uint64_t FramesDelivered() const { return delivered_.load(); }
    bool IsCapturing() const { return capturing_.load(); }

    // Used by the connection.
    bool GetImageModeInfo(int mode, ImageModeInfo* info) const;
    bool SetImageMode(const ImageModeSettings& settings);
    bool GetPropertyInfo(CameraPropertyInfo* info) const;
    bool GetProperty(CameraProperty* property) const;
    bool SetProperty(const CameraProperty& property);
    bool GetTriggerMode(CameraTriggerMode* mode) const;
    bool SetTriggerMode(const CameraTriggerMode& mode);
    bool WriteRegister(std::uint32_t address, std::uint32_t value);
    bool GetStrobe(CameraStrobe* strobe) const;
    bool SetStrobe(const CameraStrobe& strobe);
    bool GetEmbeddedImageInfo(EmbeddedImageInfo* info) const;
    bool SetEmbeddedImageInfo(const EmbeddedImageInfo& info);
    bool SetUserBuffers(std::size_t bytesPerImage, int count);
    bool SetVideoModeAndFrameRate(int mode, int rate);
    bool SetConfiguration(const CaptureConfiguration& config);
    bool StartCapture(CameraImageCallback callback);
    void StopCapture();

private:
    void Run();
    std::uint32_t GpioWord(std::uint32_t counter) const;

    Description description_;
    std::atomic<int> width_{640};
    std::atomic<int> height_{480};
    std::atomic<int> fps_{30};
    std::atomic<bool> silent_{false};
    std::atomic<bool> triggerLine_{false};
    std::atomic<bool> capturing_{false};
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> delivered_{0};
    // Stepped cameras: frames released and not yet delivered.
    mutable std::mutex stepMutex_;  // a leaf lock: nothing else is taken under it
    mutable std::condition_variable stepCv_;
    std::uint64_t released_ = 0;
    mutable std::mutex stateMutex_;  // a leaf lock: nothing else is taken under it
    Settings settings_;
    std::set<std::string> failing_;
    std::mutex captureMutex_;  // a leaf lock: the capture thread it joins never takes it
    CameraImageCallback callback_;
    platform::Thread thread_;
};

/// A bus of simulated cameras, in bus order.
class SimulatedCameraBackend : public CameraBackend {
public:
    /// Adds a camera; returns its bus index.
    int AddCamera(SimulatedCamera::Description description);
    /// The bus cannot be asked (CameraCount fails).
    void SetBusFailure(bool failing) { busFailure_ = failing; }
    SimulatedCamera& Camera(int busIndex) { return *cameras_.at(static_cast<std::size_t>(busIndex)); }

    std::optional<int> CameraCount() override;
    std::unique_ptr<CameraConnection> Connect(int busIndex) override;

private:
    std::vector<std::shared_ptr<SimulatedCamera>> cameras_;
    bool busFailure_ = false;
};

}  // namespace brennot

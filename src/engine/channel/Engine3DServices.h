#pragma once
// What the multi-camera 3D code asks of a source's engine: which objects it
// tracks, the connections (object pairs and their colours) its 3D view
// draws, and the checkerboard feedback drawn over the video during a rig
// calibration. The 3D code holds only this interface; each call takes the
// engine lock itself (the 3D code runs on its own threads).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/channel/scene/EngineCalibration.h"

namespace brennot {

class ChannelEngine;

/// A checkerboard corner as the corner finder gives it (pixels, y upward).
struct CheckerCorner {
    float x = 0.0f;
    float y = 0.0f;
};

/// One connection of the tracked objects: LEDs 0-2 or markers 0-11, with
/// its colour as 0..1 floats.
struct Connection3D {
    int first = -1;
    int second = -1;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    bool operator==(const Connection3D&) const = default;
};

class Engine3DServices {
public:
    virtual ~Engine3DServices() = default;
    virtual bool IsLedTracking() const = 0;
    virtual bool IsMarkerTracking() const = 0;
    /// The connections of the tracked kind (LED connections while tracking
    /// LEDs, marker connections while tracking markers, none otherwise);
    /// entries naming an object that does not exist are left out.
    virtual std::vector<Connection3D> Connections() const = 0;
    virtual void DrawCheckerboardCorners(std::span<const CheckerCorner> corners) = 0;
    /// The verdict text drawn (empty when the board was found).
    virtual std::string DrawCheckerboardVerdict(std::span<const CheckerCorner> corners, bool found) = 0;
    virtual void DrawLowAccuracyNotice() = 0;
};

/// Where an engine delivers the frames the camera rig asked it for
/// (EngineCalibration::RequestRigCapture): the next frame of a source with a
/// capture request is handed over once per request. Called on the engine's
/// frame thread under its lock; the sink copies the picture and returns
/// without taking an engine lock.
class RigFrameSink {
public:
    virtual ~RigFrameSink() = default;
    /// `pixels`: `height` rows top-down, `rowBytes` apart, of `bytesPerPixel`
    /// bytes a pixel (1 grey, 4 blue-green-red and an ignored byte).
    virtual void DeliverRigFrame(int source, EngineCalibration::RigCapture kind, const std::uint8_t* pixels, int width,
                                 int height, std::size_t rowBytes, int bytesPerPixel) = 0;
};

/// The services of one engine, which must outlive the object.
class ChannelEngine3DServices : public Engine3DServices {
public:
    explicit ChannelEngine3DServices(ChannelEngine& engine) : engine_(engine) {}
    bool IsLedTracking() const override;
    bool IsMarkerTracking() const override;
    std::vector<Connection3D> Connections() const override;
    void DrawCheckerboardCorners(std::span<const CheckerCorner> corners) override;
    std::string DrawCheckerboardVerdict(std::span<const CheckerCorner> corners, bool found) override;
    void DrawLowAccuracyNotice() override;

private:
    ChannelEngine& engine_;
};

}  // namespace brennot

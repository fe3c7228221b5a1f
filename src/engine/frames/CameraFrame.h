#pragma once
// The frame record of one source slot: the last image its camera delivered.

#include <cstdint>

#include "engine/frames/AlignedBuffer.h"
#include "engine/frames/CameraTimeStamp.h"

namespace brennot {

/// An image delivered for a source slot, with its time stamp, embedded
/// frame counter and GPIO pin state. The camera is connected with the
/// slot's record, whose buffer size bounds the images it takes; the
/// frame hand-off passes records between the camera's callback and the
/// slot's capture thread (see FrameHandOff). `fresh` marks an image not yet
/// handed to the engine, so that no image is handed over twice.
struct CameraFrame {
    AlignedBuffer image;
    int rows = 0;
    int columns = 0;
    int bytesPerPixel = 1;
    CameraTimeStamp timeStamp;
    std::uint32_t frameCounter = 0;
    std::uint32_t gpioPinState = 0;
    bool fresh = false;
    /// Images refused because they did not fit the buffer.
    std::uint64_t oversizedImages = 0;
};

}  // namespace brennot

#pragma once
// The frame record of one source slot: the last image its camera delivered.

#include <cstdint>

#include "engine/frames/AlignedBuffer.h"
#include "engine/frames/CameraTimeStamp.h"

namespace brennot {

/// The last image delivered for a source slot, with its time stamp,
/// embedded frame counter and GPIO pin state. Written by the camera's image
/// callback and read by the slot's capture thread, both under the engine
/// lock of the slot it belongs to. `fresh` is set by the callback and
/// cleared when the capture thread has handed the image to the engine, so
/// that no image is handed over twice.
struct CameraFrame {
    AlignedBuffer image;
    int rows = 0;
    int columns = 0;
    CameraTimeStamp timeStamp;
    std::uint32_t frameCounter = 0;
    std::uint32_t gpioPinState = 0;
    bool fresh = false;
    /// Images refused because they did not fit the buffer.
    std::uint64_t oversizedImages = 0;
};

}  // namespace brennot

#pragma once
// What a simulated camera shows in place of the synthetic scene: any
// picture a test or a virtual camera draws, frame by frame.
//
// Threading: Draw is called on the camera's capture thread; an
// implementation that changes with other threads guards itself.

#include <cstddef>
#include <cstdint>

namespace brennot {

class PictureSource {
public:
    virtual ~PictureSource() = default;
    /// Draws frame `n` into a grey image of one byte a pixel, `height` rows
    /// top-down of `rowBytes` bytes.
    virtual void Draw(std::uint8_t* grey, int width, int height, std::size_t rowBytes, std::uint64_t n) = 0;
};

}  // namespace brennot

#pragma once
// The synthetic scene of the simulated camera and the synthetic files.

#include <cstddef>
#include <cstdint>

namespace brennot {

/// Draws the scene of frame `n` into a one-byte-per-pixel image: a light
/// plain background (200) and a dark ellipse (40), 60 x 36 pixels, moving
/// on a Lissajous path through the frame. The same n always gives the same
/// image.
void DrawSyntheticGrayFrame(std::uint8_t* image, int width, int height, std::size_t rowBytes, std::uint64_t n);

/// Centre of the ellipse in frame `n`.
void SyntheticAnimalCentre(int width, int height, std::uint64_t n, double* x, double* y);

}  // namespace brennot

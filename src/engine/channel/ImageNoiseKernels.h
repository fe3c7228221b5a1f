#pragma once

// The per-frame step of the image noise measure: the B, G and R bytes of
// sampled pixels added up, with their squares, over a window of frames.
//
// Each sample keeps four accumulators in the pixel's byte order (B, G, R and
// the fourth byte, which the measure ignores). Sums stay exact: a window
// holds at most 32 frames, so a sum is at most 32 x 255 and a sum of squares
// at most 32 x 255 x 255.
//
// Threading: pure functions over caller-owned buffers.

#include <cstdint>

namespace brennot {

/// Adds `samples` pixels of one row, 16 bytes apart starting at `row` (every
/// fourth pixel of a 4-byte frame), to sums[4k..4k+3] and squares[4k..4k+3].
/// Reads only the four bytes of each sampled pixel.
void AccumulateNoiseSamples(const std::uint8_t* row, int samples, std::uint16_t* sums, std::uint32_t* squares);

/// The same, one byte at a time: the reference the fast form must match.
void AccumulateNoiseSamplesPlain(const std::uint8_t* row, int samples, std::uint16_t* sums, std::uint32_t* squares);

}  // namespace brennot

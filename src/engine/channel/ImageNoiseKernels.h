#pragma once

// The per-frame steps of the image noise measure: the B, G and R bytes of
// sampled pixels added up, with their squares, over a window of frames.
//
// Each sample keeps four accumulators in the pixel's byte order (B, G, R and
// the fourth byte, which the measure ignores). Sums stay exact: a window
// holds at most 32 frames, so a sum is at most 32 x 255 and a sum of squares
// at most 32 x 255 x 255.
//
// A frame's samples are first gathered (four bytes each, side by side) and
// a few frames are then added in one pass, so the accumulators are read and
// written once for those frames rather than once a frame.
//
// Threading: pure functions over caller-owned buffers.

#include <cstddef>
#include <cstdint>

namespace brennot {

/// Copies `samples` pixels of one row, 16 bytes apart starting at `row`
/// (every fourth pixel of a 4-byte frame), to `out`, four bytes each.
/// Reads only the four bytes of each sampled pixel.
void GatherNoiseSamples(const std::uint8_t* row, int samples, std::uint8_t* out);

/// Adds `frames` (at most 32) gathered frames of `samples` pixels each, the
/// first at `gathered` and each next one `frameStride` bytes on, to
/// sums[4k..4k+3] and squares[4k..4k+3], with the widest form the CPU has.
void FoldNoiseSamples(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t samples,
                      std::uint16_t* sums, std::uint32_t* squares);

/// The forms of FoldNoiseSamples, for comparing them: all give the same sums.
enum class NoiseKernel { Plain, Sse2, Avx2 };
bool NoiseKernelAvailable(NoiseKernel kernel);
void FoldNoiseSamplesWith(NoiseKernel kernel, const std::uint8_t* gathered, std::size_t frameStride, int frames,
                          std::size_t samples, std::uint16_t* sums, std::uint32_t* squares);

/// Adds `samples` pixels of one row, 16 bytes apart starting at `row`, one
/// byte at a time: the reference the gathered steps must match.
void AccumulateNoiseSamplesPlain(const std::uint8_t* row, int samples, std::uint16_t* sums, std::uint32_t* squares);

}  // namespace brennot

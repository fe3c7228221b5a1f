#pragma once

// The per-frame steps of the image noise measure: the B, G and R bytes of
// sampled pixels added up, with their squares, over a window of frames, and
// the mean deviation of a window.
//
// The measure keeps one accumulator per entry, an entry being the B, G or R
// byte of a sampled pixel (entry 3k + c is byte c of sample k; the fourth
// byte of a pixel is no entry). Sums stay exact: a window holds at most 32
// frames, so a sum is at most 32 x 255 and a sum of squares at most
// 32 x 255 x 255.
//
// A frame's entries are first gathered (three bytes a sample, side by side)
// and a few frames are then added in one pass, so the accumulators are read
// and written once for those frames rather than once a frame.
//
// Threading: pure functions over caller-owned buffers.

#include <cstddef>
#include <cstdint>

#include "engine/video/KernelForm.h"

namespace brennot {

/// Copies the B, G and R bytes of `samples` pixels of one row, 16 bytes
/// apart starting at `row` (every fourth pixel of a 4-byte frame), to `out`,
/// three bytes each. Reads only the four bytes of each sampled pixel and
/// writes exactly 3 x `samples` bytes.
void GatherNoiseSamples(const std::uint8_t* row, int samples, std::uint8_t* out);

/// Asks for the cache lines of the pixels GatherNoiseSamples(row, samples)
/// will read; reads nothing itself.
void PrefetchNoiseSamples(const std::uint8_t* row, int samples);

/// Adds `frames` (at most 32) gathered frames of `entries` bytes each, the
/// first at `gathered` and each next one `frameStride` bytes on, to
/// sums[i] and squares[i], with the fastest form this processor runs.
void FoldNoiseSamples(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t entries,
                      std::uint16_t* sums, std::uint32_t* squares);

/// The same with a chosen form (one this processor runs), for comparing
/// them: all give the same sums.
void FoldNoiseSamplesWith(video::KernelForm form, const std::uint8_t* gathered, std::size_t frameStride, int frames,
                          std::size_t entries, std::uint16_t* sums, std::uint32_t* squares);

/// Adds the B, G and R bytes of `samples` pixels of one row, 16 bytes apart
/// starting at `row`, one byte at a time: the reference the gathered steps
/// must match.
void AccumulateNoiseSamplesPlain(const std::uint8_t* row, int samples, std::uint16_t* sums, std::uint32_t* squares);

/// The root table the deviations are read from: `count` (at least 1)
/// values, an index below 0 reading the first and one past the end the last.
struct NoiseRoots {
    const float* values = nullptr;
    int count = 0;
};

/// The deviations of a window of `frames` frames added up: for each of the
/// `entries` accumulators in order, then for `constantEntries` entries that
/// never changed, the root of the truncated variance (of 0 when it is not
/// above 0), added to a double. The result is that of adding them one after
/// the other in that order; the additions are spread over several sums only
/// where the values added make every addition exact.
double SumOfNoiseDeviations(const std::uint16_t* sums, const std::uint32_t* squares, std::size_t entries,
                            std::size_t constantEntries, int frames, NoiseRoots roots);

/// SumOfNoiseDeviations one addition after the other, for comparing.
double SumOfNoiseDeviationsInOrder(const std::uint16_t* sums, const std::uint32_t* squares, std::size_t entries,
                                   std::size_t constantEntries, int frames, NoiseRoots roots);

}  // namespace brennot

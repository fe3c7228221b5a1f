#pragma once

// The steps of the image noise measure: the B, G and R bytes of sampled
// pixels gathered frame by frame over a window, and the window's deviations
// added up from them.
//
// An entry is the B, G or R byte of a sampled pixel (entry 3k + c is byte c
// of sample k; the fourth byte of a pixel is no entry). A frame's entries
// are gathered side by side; at the window's end each entry's sum and sum of
// squares over the window's frames are taken in registers, and its deviation
// straight from them, so that no running sums are read and written frame
// after frame. The sums are exact: a window holds at most 32 frames, so a
// sum is at most 32 x 255 and a sum of squares at most 32 x 255 x 255.
//
// Threading: pure functions over caller-owned buffers.

#include <cstddef>
#include <cstdint>

#include "engine/video/KernelForm.h"

namespace brennot {

/// Copies the B, G and R bytes of sampled pixels of a 4-byte frame to
/// `out`, three bytes each, `samples` in all: `perRow` pixels 16 bytes apart
/// (every fourth pixel) from each row, the rows `rowStep` bytes apart from
/// `first` on. Reads only the four bytes of each sampled pixel and writes
/// exactly 3 x `samples` bytes. The bytes go to memory past the caches where
/// the processor can (they are read at the window's end, long after), and
/// are in place when the call returns.
void GatherNoiseSamples(const std::uint8_t* first, std::size_t rowStep, std::size_t perRow, std::size_t samples,
                        std::uint8_t* out);

/// The sampled values of a grey frame (one byte a pixel, rows `rowStep`
/// bytes apart, every fourth value of a row sampled, `samples` in all) to
/// `out`, one byte each.
void GatherGreyNoiseValues(const std::uint8_t* first, std::size_t rowStep, std::size_t perRow, std::size_t samples,
                           std::uint8_t* out);
/// Turns `samples` values gathered so at `inOut` into the samples
/// GatherNoiseSamples takes of the 4-byte frame of their colours (value v
/// stands for the B, G, R bytes at `colours` + 4v), in place: 3 x `samples`
/// bytes from `inOut` on.
void ExpandGreyNoiseValues(const std::uint8_t* colours, std::size_t samples, std::uint8_t* inOut);

/// The root table the deviations are read from: `count` (at least 1)
/// values, an index below 0 reading the first and one past the end the last.
struct NoiseRoots {
    const float* values = nullptr;
    int count = 0;
};

/// The deviations of a window of `frames` (1 to 32) gathered frames of
/// `entries` bytes each, the first at `gathered` and each next one
/// `frameStride` bytes on, added up: for each entry in order, the root of
/// the truncated variance of its bytes (of 0 when it is not above 0), then
/// for `constantEntries` entries that never changed the root of 0, added to
/// a double. With the fastest form this processor runs.
double SumOfNoiseDeviations(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t entries,
                            std::size_t constantEntries, NoiseRoots roots);

/// The same with a chosen form (one this processor runs), for comparing.
/// The plain form adds one deviation after the other in entry order; the
/// others give its result bit for bit, spreading the additions over several
/// sums only where the values added make every addition exact.
double SumOfNoiseDeviationsWith(video::KernelForm form, const std::uint8_t* gathered, std::size_t frameStride,
                                int frames, std::size_t entries, std::size_t constantEntries, NoiseRoots roots);

}  // namespace brennot

#pragma once
// KernelForm: the instruction sets the colour kernels come in, which of them
// this processor runs, and the picture planes they read.
//
// Threading: all of these may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennot::video {

/// A plain loop, SSE2 (every x86-64 processor) or AVX2.
enum class KernelForm { Plain, Sse2, Avx2 };

/// Whether this processor (and this build) runs `form`.
bool KernelFormRuns(KernelForm form);
/// The fastest form this processor runs: AVX2 where it has it, except on
/// the first Zen cores, which split 256-bit operations (SSE2 there).
KernelForm FastestKernelForm();
/// Every form this processor runs, plain first.
std::vector<KernelForm> KernelFormsThatRun();
const char* KernelFormName(KernelForm form);

/// Whether rows of neutral chroma (U = V = 128 throughout: grey footage) take
/// a kernel's luma-only form (Detect, what the program does) or its full
/// arithmetic like any other (Ignore: tests and benchmarks compare the two).
enum class NeutralChroma { Detect, Ignore };

/// Whether the first `n` samples of both chroma rows are 128 (neutral), the
/// look stopping at the first block of samples holding another value: 16 or
/// 64 at a time in the SIMD forms, one at a time in the plain one.
bool NeutralChromaSamples(const std::uint8_t* u, const std::uint8_t* v, int n, KernelForm form);

/// The three planes of a picture, each with its own row step in bytes.
struct YuvPlanes {
    const std::uint8_t* y = nullptr;
    const std::uint8_t* u = nullptr;
    const std::uint8_t* v = nullptr;
    std::ptrdiff_t yStride = 0;
    std::ptrdiff_t uStride = 0;
    std::ptrdiff_t vStride = 0;
};

}  // namespace brennot::video

#pragma once
// KernelForm: the instruction sets the colour kernels come in, which of them
// this processor runs, the picture planes they read, and their run-time
// comparison with swscale.
//
// Threading: all of these may be called from any thread, except where said.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brennot::video {

/// A plain loop, SSE2 (every x86-64 processor) or AVX2.
enum class KernelForm { kPlain, kSse2, kAvx2 };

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
enum class NeutralChroma { kDetect, kIgnore };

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

/// A kernel's comparison with swscale, once per process: swscale's arithmetic
/// belongs to the installed FFmpeg and processor, so a kernel is used only
/// after it has given swscale's bytes here. The first Agrees() runs the
/// comparison; should it find a difference, its account goes to the program
/// log once and Agrees() stays false, and swscale keeps converting.
class SwscaleCheck {
public:
    /// For tests: the comparison's picture that gets one byte changed before
    /// the comparison, as a differing FFmpeg build would show: the first
    /// colour picture, or the grey one (neutral chroma, the luma-only form).
    struct Spoil {
        bool colour = false;
        bool grey = false;
    };
    /// Compares, spoilt as asked; returns empty when every byte agrees, else
    /// the line for the log.
    using Comparison = std::function<std::string(const Spoil&)>;

    explicit SwscaleCheck(Comparison compare) : compare_(std::move(compare)) {}
    SwscaleCheck(const SwscaleCheck&) = delete;
    SwscaleCheck& operator=(const SwscaleCheck&) = delete;

    bool Agrees();
    /// For tests: the next Agrees() compares again, spoilt as said. Not for
    /// use while other threads convert.
    void RecheckForTest(Spoil spoil);

private:
    Comparison compare_;
    std::unique_ptr<std::once_flag> once_ = std::make_unique<std::once_flag>();
    std::atomic<bool> agrees_{false};
    Spoil spoil_;
};

}  // namespace brennot::video

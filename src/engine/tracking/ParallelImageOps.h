#pragma once
// Per-pixel 8-bit image kernels run over horizontal row strips, one strip per
// worker of the OpenMP team (at most six workers).
//
// Threading: every operation may be called from any number of engine threads
// at once. The thread count is process-wide and should be set once, before
// any engine runs; each call keeps its strip status and partial sums on its
// own stack, so concurrent calls never share state.
//
// Every operation takes pointers already offset to the region's first pixel,
// row steps in bytes and the region's width and height. It returns 0 when
// every strip succeeded and -2 when any strip failed (a bad argument counts as
// a failed strip). A region with no rows or columns does nothing and succeeds.

#include <array>
#include <cstdint>
#include <string>

namespace brennot {

/// Processor figures found by QueryProcessorTopology.
struct ProcessorTopology {
    int numaNodes = 0;
    int packages = 0;
    int cores = 0;
    int logicalProcessors = 0;
    int l1Caches = 0;
    int l2Caches = 0;
    int l3Caches = 0;
};

/// Reads the processor topology of the machine (the processors this process
/// may run on). Returns 0 on success, 2 when a buffer could not be allocated,
/// 3 on any other failure; failures print their message to the console.
int QueryProcessorTopology(ProcessorTopology& out);

/// The processor count of the image kernels: the cores when both the cores and
/// the logical processors exceed 2, 2 with exactly two cores, else 1.
int ProcessorCountForKernels(const ProcessorTopology& topology);

/// min(ProcessorCountForKernels(machine), 6): the thread count the program
/// gives SetThreadCount at start-up.
int ImageKernelThreadCount();

enum class ThresholdCompare { kLess, kGreater };

class ParallelImageOps {
public:
    static constexpr int kMaxThreads = 6;

    /// Sets the team size of every later operation, clamped to 1..6.
    static void SetThreadCount(int n);
    static int ThreadCount();

    /// First row and row count of strip i of `height` rows split over `threads`
    /// strips: strips 0..r-1 take q+1 rows, the others q (q = height / T,
    /// r = height mod T).
    static void StripRows(int height, int threads, int i, int& firstRow, int& rows);

    /// Runs kernel(firstRow, rows) once per non-empty strip of the current team
    /// and joins them; 0 when every kernel returned 0, else -2.
    template <class Kernel>
    static int RunStrips(int height, Kernel&& kernel)
    {
        return RunStripsImpl(height, &CallKernel<Kernel>, &kernel, 1 << 30);
    }
    /// The same, but a region of fewer than MinParallelBytes() bytes runs as
    /// one strip on the calling thread: waking the team costs more than it saves.
    template <class Kernel>
    static int RunStripsSized(int height, long long bytes, Kernel&& kernel)
    {
        return RunStripsImpl(height, &CallKernel<Kernel>, &kernel, bytes < MinParallelBytes() ? 1 : 1 << 30);
    }
    /// 4 MiB by default: a one-pass kernel over a 640 x 480 frame takes well
    /// under a millisecond on one core, while forking and joining the team
    /// took 5 to 15 ms a frame on a busy machine, so only frames far above
    /// camera sizes are split. Settable for tests of the strip split.
    static long long MinParallelBytes();
    static void SetMinParallelBytes(long long bytes);
    static constexpr long long kDefaultMinParallelBytes = 4ll << 20;

    static int Copy(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width, int height);
    /// dst = dst AND src.
    static int AndInPlace(const std::uint8_t* src, int srcStep, std::uint8_t* srcDst, int srcDstStep, int width,
                          int height);
    /// The same operation as AndInPlace (kept as its own entry for the overlay).
    static int And(const std::uint8_t* src, int srcStep, std::uint8_t* srcDst, int srcDstStep, int width, int height);
    static int Or(const std::uint8_t* src1, int step1, const std::uint8_t* src2, int step2, std::uint8_t* dst,
                  int dstStep, int width, int height);
    static int Xor(const std::uint8_t* src1, int step1, const std::uint8_t* src2, int step2, std::uint8_t* dst,
                   int dstStep, int width, int height);
    static int Set(std::uint8_t value, std::uint8_t* dst, int dstStep, int width, int height);
    static int Set3(const std::array<std::uint8_t, 3>& value, std::uint8_t* dst, int dstStep, int width, int height);
    static int Set4(const std::array<std::uint8_t, 4>& value, std::uint8_t* dst, int dstStep, int width, int height);
    /// Pixels below (Less) or above (Greater) the threshold become value; the
    /// others are copied.
    static int Threshold(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width, int height,
                         std::uint8_t threshold, std::uint8_t value, ThresholdCompare cmp);
    static int ThresholdInPlace(std::uint8_t* img, int step, int width, int height, std::uint8_t threshold,
                                std::uint8_t value, ThresholdCompare cmp);
    /// grey = w0 * byte0 + w1 * byte1 + w2 * byte2 of four-byte pixels, in
    /// fixed point with 14 fractional bits, rounded half up; byte 3 ignored.
    static int ColorToGray(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width, int height,
                           const float weights[3]);
    /// One pass from four-byte pixels to a 0/255 object image: 255 where the
    /// pixel's grey value (as ColorToGray computes it) is below (Less) or above
    /// (Greater) the threshold or is 255, else 0 -- the bytes ColorToGray, then
    /// Threshold to 255, then ThresholdInPlace(255, 0, Less) give.
    static int ColorToObject(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                             int height, const float weights[3], std::uint8_t threshold, ThresholdCompare cmp);
    /// The same for an 8-bit image: Threshold to 255, then ThresholdInPlace(255, 0, Less).
    static int GreyToObject(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width, int height,
                            std::uint8_t threshold, ThresholdCompare cmp);
    /// The same for an 8-bit image whose values stand for colours: 255 where
    /// `objectOf` holds 255 for the pixel's value, else 0 (the table holds
    /// only 0 and 255). A table that makes objects of the values below one
    /// bound and from another on (as the grey values of a grey picture's
    /// colours compared with a threshold give) takes the grey kernel.
    static int TableToObject(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                             int height, const std::array<std::uint8_t, 256>& objectOf);
    /// grey of the per-byte absolute difference of two four-byte images, the
    /// bytes cv::absdiff followed by ColorToGray give.
    static int ColorDifferenceToGray(const std::uint8_t* src, int srcStep, const std::uint8_t* ref, int refStep,
                                     std::uint8_t* dst, int dstStep, int width, int height, const float weights[3]);
    /// Sums of (a OR b) and of (a XOR b) over the region in one pass; exact.
    static int OrXorSums(const std::uint8_t* a, int stepA, const std::uint8_t* b, int stepB, int width, int height,
                         double& orSum, double& xorSum);
    /// Four-byte pixels (blue, green, red, x) to four-byte (hue, saturation,
    /// value, 0), each on 0..255 with hue 255 = 360 degrees.
    static int ColorToHsv(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width, int height);
    /// Sum of all pixel values; the strips' partial sums are added in strip
    /// order, so the result does not depend on scheduling.
    static int Sum(const std::uint8_t* src, int srcStep, int width, int height, double& sum);
    /// Packed 4:2:2 (U Y0 V Y1 byte order) to three-byte blue, green, red.
    static int ColorConvert(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                            int height);

    /// The object, difference and sum kernels have an AVX2 form used where the
    /// processor has it; off, every call takes the plain form (for tests
    /// comparing the two). Returns whether the AVX2 form is in use.
    static bool UseAvx2(bool allowed);

private:
    using KernelFn = int (*)(void* ctx, int firstRow, int rows);
    template <class Kernel>
    static int CallKernel(void* ctx, int firstRow, int rows)
    {
        return (*static_cast<Kernel*>(ctx))(firstRow, rows);
    }
    static int RunStripsImpl(int height, KernelFn fn, void* ctx, int maxThreads);
};

}  // namespace brennot

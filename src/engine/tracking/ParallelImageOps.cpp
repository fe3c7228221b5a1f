/*
 * Runs pixel operations on 8-bit images row by row, with the rows divided into strips for OpenMP
 * threads. Most operations check their regions first, answer -2 for a bad one, and then pass a row
 * function to ForRows, which returns early for an empty region. The thread count, the minimum
 * parallel size and the AVX2 switch are process-wide atomics. Kernels with a plain and an AVX2
 * form produce the same bytes in both, so the switch changes speed and not results. A separate
 * group of functions reads the processor layout from Linux's sysfs and proposes a thread count,
 * which takes effect only through SetThreadCount.
 */
#include "engine/tracking/ParallelImageOps.h"
#include "platform/ParallelRegionOrder.h"

#include <immintrin.h>
#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include <opencv2/imgproc.hpp>

namespace brennot {

namespace {

// Starts at 1, which makes RunStripsImpl work on the calling thread until SetThreadCount raises
// it.
std::atomic<int> g_threadCount{1};
std::atomic<long long> g_minParallelBytes{ParallelImageOps::kDefaultMinParallelBytes};

// A file that cannot be opened leaves `value` untouched, so a caller can preset a fallback. Text
// that is not a number makes the extraction store 0 and the function return false.
bool ReadIntFile(const std::string& path, int& value)
{
    std::ifstream in(path);
    if (!in) return false;
    in >> value;
    return static_cast<bool>(in);
}

// Four processors whose level 2 lists read 0-1, 0-1, 2-3 and 2-3 give two caches.
int CountCacheLevel(int level, const std::set<int>& cpus)
{
    // A cache is shared by the processors of its shared_cpu_list; count one per
    // distinct list of the given level.
    std::set<std::string> seen;
    for (int cpu : cpus) {
        for (int index = 0; index < 8; ++index) {
            std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cache/index" +
                               std::to_string(index);
            int l = 0;
            // The first index without a readable level ends the search for this processor.
            if (!ReadIntFile(base + "/level", l)) break;
            if (l != level) continue;
            std::ifstream in(base + "/shared_cpu_list");
            std::string list;
            std::getline(in, list);
            std::ifstream tin(base + "/type");
            std::string type;
            std::getline(tin, type);
            if (type == "Instruction") continue;
            seen.insert(list);
        }
    }
    return static_cast<int>(seen.size());
}

// The step is in bytes and the width in pixels. Zero width or height passes, and the operations
// then do nothing. A negative step is refused, so bottom-up images cannot be described this way.
inline bool RegionValid(const void* p, int step, int width, int height, int bytesPerPixel)
{
    return p != nullptr && width >= 0 && height >= 0 && step >= width * bytesPerPixel;
}

// Calls rowFn(y) once for each row, possibly from several threads at once, so a row function may
// write only to its own row. It has no way to report failure, since each strip returns 0. The
// pixel count is passed on as the size of the work, widened to 64 bits before the multiplication.
template <class RowFn>
int ForRows(int width, int height, RowFn&& rowFn)
{
    if (width == 0 || height == 0) return 0;
    return ParallelImageOps::RunStripsSized(height, static_cast<long long>(width) * height, [&](int first, int rows) {
        for (int y = first; y < first + rows; ++y) rowFn(y);
        return 0;
    });
}

// A tracking window's rows are short and a frame's step apart, too far for
// the hardware to fetch them ahead: a row kernel asks for the row a few
// rows on while it works on this one. The window comes from a frame the
// conversion wrote a moment ago, or a binary image of the last frame, both
// mostly out of the nearer caches by now.
constexpr int kPrefetchRowsAhead = 4;

inline void PrefetchRow(const std::uint8_t* row, int bytes)
{
    for (int i = 0; i < bytes; i += 64) __builtin_prefetch(row + i);
    // A row that starts in the middle of a cache line can end in a line the loop never asks for:
    // 64 bytes starting 32 bytes into a line touch two lines, but the loop requests only the
    // first.
    if (bytes > 0) __builtin_prefetch(row + bytes - 1);
}

// Pixel-wise combination of two 8-bit images into a third.
template <class Op>
int CombineRows(const std::uint8_t* s1, int st1, const std::uint8_t* s2, int st2, std::uint8_t* dst, int dstStep,
                int width, int height, Op op)
{
    // An output pixel depends only on the two input pixels at its own position, so dst may be one
    // of the sources if it has the same step.
    if (!RegionValid(s1, st1, width, height, 1) || !RegionValid(s2, st2, width, height, 1) ||
        !RegionValid(dst, dstStep, width, height, 1))
        return -2;
    return ForRows(width, height, [&](int y) {
        const std::uint8_t* a = s1 + y * st1;
        const std::uint8_t* b = s2 + y * st2;
        std::uint8_t* d = dst + y * dstStep;
        for (int x = 0; x < width; ++x) d[x] = op(a[x], b[x]);
    });
}

// Fixed-point grey weights with 14 fractional bits, as ColorToGray uses them.
struct GreyWeights {
    // Weights of 0.114, 0.587 and 0.299 become 1868, 9617 and 4899. They add up to exactly 16384,
    // so a white pixel stays 255.
    int w0, w1, w2;
    // NOLINTBEGIN(bugprone-incorrect-roundings): rounded as the tracker always has; its digests depend on it
    explicit GreyWeights(const float w[3])
        : w0(static_cast<int>(w[0] * 16384.0f + 0.5f)),
          w1(static_cast<int>(w[1] * 16384.0f + 0.5f)),
          w2(static_cast<int>(w[2] * 16384.0f + 0.5f))
    // NOLINTEND(bugprone-incorrect-roundings)
    {
    }
};

// A pixel of grey value v (before clamping to 0..255) is object when v < lo or
// v >= hi. Thresholding to 255 and then keeping only 255 makes an object of
// every clamped value that passes the comparison and of every value of 255.
struct ObjectBounds {
    // With threshold 100, kLess gives lo 100 and hi 255, so 0..99 and 255 are object. The other
    // comparison gives hi 101 and a lo that no value lies below, so 101 and up are object.
    int lo, hi;
    // Takes ready bounds; TableToObject uses it for limits it has found in a table.
    ObjectBounds(int below, int from) : lo(below), hi(from) {}
    ObjectBounds(std::uint8_t t, ThresholdCompare cmp)
    {
        if (cmp == ThresholdCompare::kLess) {
            // clamp(v) < t is v < t, except that nothing is below 0.
            lo = t == 0 ? std::numeric_limits<int>::min() : t;
            hi = 255;
        } else {
            // clamp(v) > t is v >= t + 1; 255 itself is always object.
            lo = std::numeric_limits<int>::min();
            // Without the cap, t = 255 would give 256 and a pixel of exactly 255 would no longer
            // be object.
            hi = std::min(t + 1, 255);
        }
    }
};

// The row kernels. Each exists as a plain function and as an AVX2 one built
// from the same inline body; the compiler vectorises both.
#define BRENNOT_ROW_KERNEL inline __attribute__((always_inline))

// Compares the grey value before any clamping, which is what ObjectBounds is built for. The fourth
// byte of a pixel is ignored. The single | evaluates both comparisons, which leaves no branch in
// the way of vectorising.
BRENNOT_ROW_KERNEL void ColourObjectRow(const std::uint8_t* s, std::uint8_t* d, int width, GreyWeights w,
                                        ObjectBounds b)
{
    for (int x = 0; x < width; ++x) {
        // Adding 8192, half of 16384, rounds to the nearest value. With weights 1868, 9617 and
        // 4899 the pixel (10, 20, 30) sums to 357990; 366182 >> 14 is 22.
        const int v = (w.w0 * s[4 * x] + w.w1 * s[4 * x + 1] + w.w2 * s[4 * x + 2] + 8192) >> 14;
        d[x] = ((v < b.lo) | (v >= b.hi)) ? 255 : 0;
    }
}

BRENNOT_ROW_KERNEL void GreyObjectRow(const std::uint8_t* s, std::uint8_t* d, int width, ObjectBounds b)
{
    for (int x = 0; x < width; ++x) {
        const int v = s[x];
        d[x] = ((v < b.lo) | (v >= b.hi)) ? 255 : 0;
    }
}

BRENNOT_ROW_KERNEL int AbsDiff(int a, int b) { return a > b ? a - b : b - a; }

// Weights the absolute difference of each channel, so with positive weights a rise in one channel
// and a fall in another add up instead of cancelling out, as they could if two grey values were
// subtracted.
BRENNOT_ROW_KERNEL void DifferenceGreyRow(const std::uint8_t* s, const std::uint8_t* r, std::uint8_t* d, int width,
                                          GreyWeights w)
{
    for (int x = 0; x < width; ++x) {
        const int v = (w.w0 * AbsDiff(s[4 * x], r[4 * x]) + w.w1 * AbsDiff(s[4 * x + 1], r[4 * x + 1]) +
                       w.w2 * AbsDiff(s[4 * x + 2], r[4 * x + 2]) + 8192) >>
                      14;
        d[x] = static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    }
}

// Adds to the caller's sums instead of replacing them, so one pair of totals can run over many
// rows.
BRENNOT_ROW_KERNEL void OrXorRow(const std::uint8_t* a, const std::uint8_t* b, int width, std::uint64_t& orSum,
                                 std::uint64_t& xorSum)
{
    // Narrow row sums suit the vectoriser. A pixel adds at most 255, so 32 bits hold a row of up
    // to 16,843,009 pixels.
    std::uint32_t o = 0, e = 0;
    for (int x = 0; x < width; ++x) {
        o += static_cast<std::uint32_t>(a[x] | b[x]);
        e += static_cast<std::uint32_t>(a[x] ^ b[x]);
    }
    orSum += o;
    xorSum += e;
}

// Defines both forms of a kernel from one call. The always-inlined body is compiled again inside
// the AVX2 function, where the compiler may use the wider instructions; the Plain form must not
// need them.
#define BRENNOT_KERNEL_PAIR(name, params, call) \
    void name##Plain params { call; }           \
    __attribute__((target("avx2"))) void name##Avx2 params { call; }

// Stands outside the macro because its AVX2 partner is written by hand further down, and the macro
// would define that name as well.
void ColourObjectRowPlain(const std::uint8_t* s, std::uint8_t* d, int width, GreyWeights w, ObjectBounds b)
{
    ColourObjectRow(s, d, width, w, b);
}
BRENNOT_KERNEL_PAIR(GreyObjectRow, (const std::uint8_t* s, std::uint8_t* d, int width, ObjectBounds b),
                    GreyObjectRow(s, d, width, b))
void DifferenceGreyRowPlain(const std::uint8_t* s, const std::uint8_t* r, std::uint8_t* d, int width, GreyWeights w)
{
    DifferenceGreyRow(s, r, d, width, w);
}
BRENNOT_KERNEL_PAIR(OrXorRow,
                    (const std::uint8_t* a, const std::uint8_t* b, int width, std::uint64_t& o, std::uint64_t& e),
                    OrXorRow(a, b, width, o, e))

#undef BRENNOT_KERNEL_PAIR

// The AVX2 forms of the two grey kernels, eight pixels a step: the bytes
// widened to 16 bits, multiplied by (w0, w1, w2, 0) and added in pairs
// (pmaddwd), the pairs added (phaddd), which leaves the pixels in the order
// 0 1 4 5 2 3 6 7. The integer sums are those of the plain form, so the
// bytes are the same; weights beyond 16 bits take the plain form.
constexpr int kLaneToPixel[8] = {0, 1, 4, 5, 2, 3, 6, 7};

// Turns an eight-bit lane mask into eight output bytes and undoes the lane order on the way. Mask
// 0b00000100 means lane 2, which holds pixel 4, so the entry is 0xff shifted left by 32 bits: byte
// 4 is 255 and the others are 0.
struct ObjectByteTable {
    std::uint64_t bytes[256] = {};
    constexpr ObjectByteTable()
    {
        for (int bits = 0; bits < 256; ++bits)
            for (int lane = 0; lane < 8; ++lane)
                if (bits & (1 << lane)) bytes[bits] |= std::uint64_t{0xff} << (8 * kLaneToPixel[lane]);
    }
};
// Built at compile time, so the row kernels only load an entry.
constexpr ObjectByteTable kObjectBytes;

// The multiply instruction takes signed 16-bit factors. A weight of 1.99 becomes 32604 and fits;
// 2.0 becomes 32768 and does not.
bool SixteenBitWeights(GreyWeights w)
{
    auto fits = [](int v) { return v >= -32768 && v <= 32767; };
    return fits(w.w0) && fits(w.w1) && fits(w.w2);
}

__attribute__((target("avx2"))) inline __m256i GreyWeightWords(GreyWeights w)
{
    // Going through uint16_t keeps the sign bits of a negative weight from spreading over the
    // neighbouring words. The top word stays 0, which drops the pixel's fourth byte from the sum.
    const auto word = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)); };
    return _mm256_set1_epi64x(static_cast<long long>(word(w.w0) | word(w.w1) << 16 | word(w.w2) << 32));
}

// (w0 b + w1 g + w2 r + 8192) >> 14 of eight four-byte pixels, in lane order.
__attribute__((target("avx2"))) inline __m256i GreyOfEight(__m256i px, __m256i weights)
{
    // Pixels 0 to 3: each yields two 32-bit sums, w0 b + w1 g and w2 r + 0.
    const __m256i a = _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(px)), weights);
    const __m256i c = _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(px, 1)), weights);
    // The horizontal add works within each 128-bit half, and this is where the lane order comes
    // from: the lower halves hold pixels 0, 1 and 4, 5, the upper ones 2, 3 and 6, 7. The
    // arithmetic shift keeps negative sums negative, as the plain form does.
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(a, c), _mm256_set1_epi32(8192)), 14);
}

// The vector loop takes whole groups of eight, and the plain kernel finishes the remaining width %
// 8 pixels. If the weights do not fit, x stays 0 and the plain kernel does the whole row.
__attribute__((target("avx2"))) void ColourObjectRowAvx2(const std::uint8_t* s, std::uint8_t* d, int width,
                                                         GreyWeights w, ObjectBounds b)
{
    int x = 0;
    if (SixteenBitWeights(w)) {
        const __m256i weights = GreyWeightWords(w);
        const __m256i lo = _mm256_set1_epi32(b.lo);
        // AVX2 compares signed integers for greater-than and equality only, so v >= hi is tested
        // as v > hi - 1.
        const __m256i hiMinus1 = _mm256_set1_epi32(b.hi - 1);
        for (; x + 8 <= width; x += 8) {
            const __m256i v = GreyOfEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x)), weights);
            const __m256i object = _mm256_or_si256(_mm256_cmpgt_epi32(lo, v), _mm256_cmpgt_epi32(v, hiMinus1));
            // The comparison fills a lane with ones or zeros, and movemask collects the top bit of
            // each lane into the table index.
            const std::uint64_t bytes = kObjectBytes.bytes[_mm256_movemask_ps(_mm256_castsi256_ps(object))];
            // memcpy because d + x need not be aligned for a 64-bit store.
            std::memcpy(d + x, &bytes, sizeof bytes);
        }
    }
    ColourObjectRow(s + 4 * x, d + x, width - x, w, b);
}

// Each step loads 32 bytes from both images; the loop condition keeps these loads within the row.
// The rest goes to the plain kernel, as in ColourObjectRowAvx2.
__attribute__((target("avx2"))) void DifferenceGreyRowAvx2(const std::uint8_t* s, const std::uint8_t* r,
                                                           std::uint8_t* d, int width, GreyWeights w)
{
    int x = 0;
    if (SixteenBitWeights(w)) {
        const __m256i weights = GreyWeightWords(w);
        // This permutation is its own inverse: lane 2 takes its value from lane 4, which holds
        // pixel 2, and lane 4 takes pixel 4 from lane 2.
        const __m256i toPixelOrder = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
        // The packs also work within 128-bit halves. Pixels 0 to 3 end up in 32-bit lane 0 and
        // pixels 4 to 7 in lane 4, so these two are brought together in the low eight bytes.
        const __m256i firstOfLanes = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
        for (; x + 8 <= width; x += 8) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
            const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + 4 * x));
            // Unsigned saturating subtraction stops at 0, so one of the two results is 0 and the
            // OR is the absolute difference: for 10 and 30 it is 0 | 20 = 20.
            const __m256i diff = _mm256_or_si256(_mm256_subs_epu8(p, q), _mm256_subs_epu8(q, p));
            const __m256i v = _mm256_permutevar8x32_epi32(GreyOfEight(diff, weights), toPixelOrder);
            // Saturating packs clamp to 0..255 as the plain form does.
            const __m256i words = _mm256_packus_epi32(v, v);
            const __m256i bytes = _mm256_packus_epi16(words, words);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x),
                             _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, firstOfLanes)));
        }
    }
    DifferenceGreyRow(s + 4 * x, r + 4 * x, d + x, width - x, w);
}
#undef BRENNOT_ROW_KERNEL

// Must stay above g_avx2, which is initialised from it; variables of one source file are
// initialised in the order of their definitions.
const bool g_hasAvx2 = __builtin_cpu_supports("avx2");
std::atomic<bool> g_avx2{g_hasAvx2};

// Relaxed order is enough, because the flag only selects between equivalent kernels and guards no
// other data.
inline bool Avx2() { return g_avx2.load(std::memory_order_relaxed); }

}  // namespace

// Counts only the processors that the calling thread's affinity mask allows, so a program pinned
// to two processors sees two. The result is reset first, so no count from an earlier call
// survives. Returns 0, or 3 when the mask cannot be read or is empty.
int QueryProcessorTopology(ProcessorTopology& out)
{
    out = ProcessorTopology{};
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) != 0) {
        std::printf("\nError %d\n", 1);
        return 3;
    }
    std::set<int> cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &mask)) cpus.insert(i);
    std::set<std::pair<int, int>> cores;
    std::set<int> packages;
    std::set<int> nodes;
    for (int cpu : cpus) {
        std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        // Fallbacks for topology files that cannot be opened: the processor then counts as a core
        // of its own in package 0.
        int core = cpu;
        int package = 0;
        ReadIntFile(base + "core_id", core);
        ReadIntFile(base + "physical_package_id", package);
        // Core numbers can repeat from one package to the next, so the package is part of the key.
        // Two packages of four cores with two hardware threads each give 16 processors but 8
        // pairs.
        cores.insert({package, core});
        packages.insert(package);
        // The search stops at the first node found for a processor. If none is found for any of
        // them, the set stays empty and the count below is raised to 1.
        for (int node = 0; node < 64; ++node) {
            std::ifstream probe("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/node" + std::to_string(node) +
                                "/cpumap");
            if (probe) {
                nodes.insert(node);
                break;
            }
        }
    }
    out.logicalProcessors = static_cast<int>(cpus.size());
    out.cores = static_cast<int>(cores.size());
    out.packages = static_cast<int>(packages.size());
    out.numaNodes = std::max<int>(1, static_cast<int>(nodes.size()));
    out.l1Caches = CountCacheLevel(1, cpus);
    out.l2Caches = CountCacheLevel(2, cpus);
    out.l3Caches = CountCacheLevel(3, cpus);
    if (out.logicalProcessors == 0) {
        std::printf("\nError %d\n", 2);
        return 3;
    }
    return 0;
}

// Threads follow physical cores and not hardware threads: 4 cores with 8 processors give 4, 2
// cores with 4 give 2, and 1 core with 2 gives 1.
int ProcessorCountForKernels(const ProcessorTopology& t)
{
    if (t.cores > 2 && t.logicalProcessors > 2) return t.cores;
    if (t.cores == 2) return 2;
    return 1;
}

// Only proposes a number and stores nothing. An unreadable topology means one thread.
int ImageKernelThreadCount()
{
    ProcessorTopology t;
    if (QueryProcessorTopology(t) != 0) return 1;
    return std::min(ProcessorCountForKernels(t), ParallelImageOps::kMaxThreads);
}

// The upper limit protects the per-strip arrays, which have kMaxThreads slots; the lower one keeps
// StripRows from dividing by zero.
void ParallelImageOps::SetThreadCount(int n) { g_threadCount.store(std::clamp(n, 1, kMaxThreads)); }

int ParallelImageOps::ThreadCount() { return g_threadCount.load(); }

long long ParallelImageOps::MinParallelBytes() { return g_minParallelBytes.load(std::memory_order_relaxed); }

// A negative limit is stored as 0.
void ParallelImageOps::SetMinParallelBytes(long long bytes) { g_minParallelBytes.store(std::max(bytes, 0ll)); }

// The first height % threads strips get one extra row, so strip sizes differ by at most one. Ten
// rows on four threads give first row and count (0, 3), (3, 3), (6, 2) and (8, 2). With more
// threads than rows the last strips get 0 rows. `threads` must be at least 1.
void ParallelImageOps::StripRows(int height, int threads, int i, int& firstRow, int& rows)
{
    const int q = height / threads;
    const int r = height % threads;
    if (i < r) {
        firstRow = i * (q + 1);
        rows = q + 1;
    } else {
        firstRow = r + i * q;
        rows = q;
    }
}

// Calls fn once for each strip and waits for all of them. Any non-zero status from fn comes back
// as -2, and a failing strip does not stop the others, so the output may be partly written. `ctx`
// is shared by all threads.
BRENNOT_PARALLEL_REGION int ParallelImageOps::RunStripsImpl(int height, KernelFn fn, void* ctx, int maxThreads)
{
    if (height <= 0) return 0;
    // The count is read once, so a concurrent SetThreadCount cannot change the split half-way.
    // Limiting it to the height gives every strip at least one row.
    const int threads = std::min({ThreadCount(), height, maxThreads});
    if (threads <= 1) return fn(ctx, 0, height) == 0 ? 0 : -2;
    // One slot for each strip: the workers never write the same element, and the slots are read
    // only after the loop has ended.
    int status[kMaxThreads] = {};
    platform::ParallelRegionOrder order;
#pragma omp parallel for num_threads(threads) schedule(static, 1)
    for (int i = 0; i < threads; ++i) {
        const platform::ParallelRegionOrder::Iteration iteration(order);
        int first = 0;
        int rows = 0;
        StripRows(height, threads, i, first, rows);
        status[i] = rows > 0 ? fn(ctx, first, rows) : 0;
    }
    order.Joined();
    for (int i = 0; i < threads; ++i)
        if (status[i] != 0) return -2;
    return 0;
}

int ParallelImageOps::Copy(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width, int height)
{
    if (!RegionValid(src, srcStep, width, height, 1) || !RegionValid(dst, dstStep, width, height, 1)) return -2;
    // Copies only `width` bytes of a row, so padding between the rows of dst keeps its contents.
    return ForRows(width, height, [&](int y) { std::copy_n(src + y * srcStep, width, dst + y * dstStep); });
}

int ParallelImageOps::AndInPlace(const std::uint8_t* src, int srcStep, std::uint8_t* sd, int sdStep, int width,
                                 int height)
{
    if (!RegionValid(src, srcStep, width, height, 1) || !RegionValid(sd, sdStep, width, height, 1)) return -2;
    return ForRows(width, height, [&](int y) {
        const std::uint8_t* s = src + y * srcStep;
        std::uint8_t* d = sd + y * sdStep;
        // With a mask of 0 and 255 as the source, 255 keeps the destination pixel and 0 clears it.
        for (int x = 0; x < width; ++x) d[x] &= s[x];
    });
}

// `sd` is both the second operand and the result, exactly as in AndInPlace.
int ParallelImageOps::And(const std::uint8_t* src, int srcStep, std::uint8_t* sd, int sdStep, int width, int height)
{
    return AndInPlace(src, srcStep, sd, sdStep, width, height);
}

int ParallelImageOps::Or(const std::uint8_t* s1, int st1, const std::uint8_t* s2, int st2, std::uint8_t* dst,
                         int dstStep, int width, int height)
{
    return CombineRows(s1, st1, s2, st2, dst, dstStep, width, height,
                       [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a | b); });
}

int ParallelImageOps::Xor(const std::uint8_t* s1, int st1, const std::uint8_t* s2, int st2, std::uint8_t* dst,
                          int dstStep, int width, int height)
{
    return CombineRows(s1, st1, s2, st2, dst, dstStep, width, height,
                       [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a ^ b); });
}

int ParallelImageOps::Set(std::uint8_t value, std::uint8_t* dst, int dstStep, int width, int height)
{
    if (!RegionValid(dst, dstStep, width, height, 1)) return -2;
    return ForRows(width, height, [&](int y) { std::fill_n(dst + y * dstStep, width, value); });
}

int ParallelImageOps::Set3(const std::array<std::uint8_t, 3>& v, std::uint8_t* dst, int dstStep, int width, int height)
{
    // A row of 100 pixels needs a step of at least 300 bytes here.
    if (!RegionValid(dst, dstStep, width, height, 3)) return -2;
    return ForRows(width, height, [&](int y) {
        std::uint8_t* d = dst + y * dstStep;
        for (int x = 0; x < width; ++x, d += 3) {
            d[0] = v[0];
            d[1] = v[1];
            d[2] = v[2];
        }
    });
}

int ParallelImageOps::Set4(const std::array<std::uint8_t, 4>& v, std::uint8_t* dst, int dstStep, int width, int height)
{
    if (!RegionValid(dst, dstStep, width, height, 4)) return -2;
    return ForRows(width, height, [&](int y) {
        std::uint8_t* d = dst + y * dstStep;
        for (int x = 0; x < width; ++x, d += 4) {
            d[0] = v[0];
            d[1] = v[1];
            d[2] = v[2];
            d[3] = v[3];
        }
    });
}

// Pixels that fail the comparison keep their source value, so the result is not a binary image.
// With t = 100, value 255 and kLess, 40 becomes 255 while 100 and 180 stay as they are.
int ParallelImageOps::Threshold(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                                int height, std::uint8_t t, std::uint8_t value, ThresholdCompare cmp)
{
    if (!RegionValid(src, srcStep, width, height, 1) || !RegionValid(dst, dstStep, width, height, 1)) return -2;
    return ForRows(width, height, [&](int y) {
        const std::uint8_t* s = src + y * srcStep;
        std::uint8_t* d = dst + y * dstStep;
        if (cmp == ThresholdCompare::kLess)
            for (int x = 0; x < width; ++x) d[x] = s[x] < t ? value : s[x];
        else
            for (int x = 0; x < width; ++x) d[x] = s[x] > t ? value : s[x];
    });
}

int ParallelImageOps::ThresholdInPlace(std::uint8_t* img, int step, int width, int height, std::uint8_t t,
                                       std::uint8_t value, ThresholdCompare cmp)
{
    // Source and destination may coincide because each pixel is computed from itself alone.
    return Threshold(img, step, img, step, width, height, t, value, cmp);
}

int ParallelImageOps::ColorToGray(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                                  int height, const float weights[3])
{
    if (!RegionValid(src, srcStep, width, height, 4) || !RegionValid(dst, dstStep, width, height, 1) || !weights)
        return -2;
    // NOLINTBEGIN(bugprone-incorrect-roundings): rounded as the tracker always has; its digests depend on it
    const int w0 = static_cast<int>(weights[0] * 16384.0f + 0.5f);
    const int w1 = static_cast<int>(weights[1] * 16384.0f + 0.5f);
    const int w2 = static_cast<int>(weights[2] * 16384.0f + 0.5f);
    // NOLINTEND(bugprone-incorrect-roundings)
    return ForRows(width, height, [&](int y) {
        const std::uint8_t* s = src + y * srcStep;
        std::uint8_t* d = dst + y * dstStep;
        for (int x = 0; x < width; ++x, s += 4) {
            // The clamp is needed because the weights may be negative or add up to more than 1:
            // three weights of 0.5 turn white into 383, which is stored as 255.
            int v = (w0 * s[0] + w1 * s[1] + w2 * s[2] + 8192) >> 14;
            d[x] = static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
        }
    });
}

// Cannot switch AVX2 on where the processor lacks it; the return value is the state in force.
// Operations choose their kernel once at the start of a call, so a call already running keeps its
// choice.
bool ParallelImageOps::UseAvx2(bool allowed)
{
    g_avx2.store(allowed && g_hasAvx2);
    return Avx2();
}

// Gives in one pass what ColorToGray, a Threshold with value 255 and keeping only the 255s would
// give, without a grey image in between. A pixel whose grey value is 255 or more is therefore
// object under either comparison.
int ParallelImageOps::ColorToObject(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                                    int height, const float weights[3], std::uint8_t threshold, ThresholdCompare cmp)
{
    if (!RegionValid(src, srcStep, width, height, 4) || !RegionValid(dst, dstStep, width, height, 1) || !weights)
        return -2;
    const GreyWeights w(weights);
    const ObjectBounds b(threshold, cmp);
    const auto row = Avx2() ? &ColourObjectRowAvx2 : &ColourObjectRowPlain;
    return ForRows(width, height, [&](int y) {
        // The limit is the image height and not the end of the strip, so the last rows of a strip
        // may prefetch rows that belong to the next one. That is harmless, since a prefetch
        // changes no data.
        if (y + kPrefetchRowsAhead < height) PrefetchRow(src + (y + kPrefetchRowsAhead) * srcStep, 4 * width);
        row(src + y * srcStep, dst + y * dstStep, width, w, b);
    });
}

int ParallelImageOps::GreyToObject(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                                   int height, std::uint8_t threshold, ThresholdCompare cmp)
{
    if (!RegionValid(src, srcStep, width, height, 1) || !RegionValid(dst, dstStep, width, height, 1)) return -2;
    const ObjectBounds b(threshold, cmp);
    const auto row = Avx2() ? &GreyObjectRowAvx2 : &GreyObjectRowPlain;
    return ForRows(width, height, [&](int y) { row(src + y * srcStep, dst + y * dstStep, width, b); });
}

// Applies a 256-entry table, but first looks for a shape that the faster row kernel can handle.
int ParallelImageOps::TableToObject(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                                    int height, const std::array<std::uint8_t, 256>& objectOf)
{
    if (!RegionValid(src, srcStep, width, height, 1) || !RegionValid(dst, dstStep, width, height, 1)) return -2;
    // Object below `lo` and from `hi` on, nothing between?
    int lo = 0;
    while (lo < 256 && objectOf[static_cast<std::size_t>(lo)] == 255) ++lo;
    // A table with 255 for 0..49, 0 for 50..199 and 255 from 200 gives lo 50 and hi 200. A table
    // full of 255 gives 256 for both, so every pixel is object; one full of 0 gives 0 and 256, so
    // none is.
    int hi = lo;
    while (hi < 256 && objectOf[static_cast<std::size_t>(hi)] == 0) ++hi;
    // A second gap, or an entry other than 0 and 255, clears this flag and sends the image through
    // the lookup for each pixel below.
    bool bounded = true;
    for (int v = hi; v < 256 && bounded; ++v) bounded = objectOf[static_cast<std::size_t>(v)] == 255;
    if (bounded) {
        const ObjectBounds b(lo, hi);
        const auto row = Avx2() ? &GreyObjectRowAvx2 : &GreyObjectRowPlain;
        return ForRows(width, height, [&](int y) { row(src + y * srcStep, dst + y * dstStep, width, b); });
    }
    return ForRows(width, height, [&](int y) {
        const std::uint8_t* s = src + y * srcStep;
        std::uint8_t* d = dst + y * dstStep;
        for (int x = 0; x < width; ++x) d[x] = objectOf[s[x]];
    });
}

// Both colour images share one width and height but may have different steps. Their fourth bytes
// do not affect the result.
int ParallelImageOps::ColorDifferenceToGray(const std::uint8_t* src, int srcStep, const std::uint8_t* ref, int refStep,
                                            std::uint8_t* dst, int dstStep, int width, int height,
                                            const float weights[3])
{
    if (!RegionValid(src, srcStep, width, height, 4) || !RegionValid(ref, refStep, width, height, 4) ||
        !RegionValid(dst, dstStep, width, height, 1) || !weights)
        return -2;
    const GreyWeights w(weights);
    const auto row = Avx2() ? &DifferenceGreyRowAvx2 : &DifferenceGreyRowPlain;
    return ForRows(width, height,
                   [&](int y) { row(src + y * srcStep, ref + y * refStep, dst + y * dstStep, width, w); });
}

// For two binary images of 0 and 255, orSum is 255 times the area covered by either and xorSum is
// 255 times the area covered by just one; equal images give an xorSum of 0. Both sums are cleared
// before the checks, so a refused call leaves zeros.
int ParallelImageOps::OrXorSums(const std::uint8_t* a, int stepA, const std::uint8_t* b, int stepB, int width,
                                int height, double& orSum, double& xorSum)
{
    orSum = xorSum = 0.0;
    if (!RegionValid(a, stepA, width, height, 1) || !RegionValid(b, stepB, width, height, 1)) return -2;
    if (width == 0 || height == 0) return 0;
    const auto row = Avx2() ? &OrXorRowAvx2 : &OrXorRowPlain;
    // Whole numbers: the strips' totals add up exactly in any order.
    std::atomic<std::uint64_t> orTotal{0}, xorTotal{0};
    // Two images are read, so the size of the work is counted twice.
    const int status = RunStripsSized(height, static_cast<long long>(width) * height * 2, [&](int first, int rows) {
        std::uint64_t o = 0, e = 0;
        for (int y = first; y < first + rows; ++y) {
            if (y + kPrefetchRowsAhead < height) {
                PrefetchRow(a + (y + kPrefetchRowsAhead) * stepA, width);
                PrefetchRow(b + (y + kPrefetchRowsAhead) * stepB, width);
            }
            row(a + y * stepA, b + y * stepB, width, o, e);
        }
        // Each strip adds its totals once at the end, which keeps the atomic operations out of the
        // row loop.
        orTotal += o;
        xorTotal += e;
        return 0;
    });
    orSum = static_cast<double>(orTotal.load());
    xorSum = static_cast<double>(xorTotal.load());
    return status;
}

int ParallelImageOps::ColorToHsv(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                                 int height)
{
    if (!RegionValid(src, srcStep, width, height, 4) || !RegionValid(dst, dstStep, width, height, 4)) return -2;
    return ForRows(width, height, [&](int y) {
        const std::uint8_t* s = src + y * srcStep;
        std::uint8_t* d = dst + y * dstStep;
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            const int b = s[0], g = s[1], r = s[2];
            const int v = std::max({r, g, b});
            const int c = v - std::min({r, g, b});
            int sat = 0;
            int hue = 0;
            // Adding v / 2 rounds the integer division to nearest. Black is left out because it
            // would divide by zero.
            if (v > 0) sat = (c * 255 + v / 2) / v;
            // Greys have no hue and keep 0, the same byte as pure red, so only the saturation
            // tells them apart.
            if (c > 0) {
                float h;
                // On a tie red wins over green and green over blue. Only the red case can give a
                // negative h: red 255 with blue 128 starts near -30 degrees and is moved to about
                // 330 below.
                if (r == v)
                    h = static_cast<float>(g - b) / c;
                else if (g == v)
                    h = 2.0f + static_cast<float>(b - r) / c;
                else
                    h = 4.0f + static_cast<float>(r - g) / c;
                h *= 60.0f;
                if (h < 0.0f) h += 360.0f;
                // NOLINTNEXTLINE(bugprone-incorrect-roundings): h is never negative here; rounded as the digests expect
                hue = static_cast<int>(h * 255.0f / 360.0f + 0.5f);
                if (hue > 255) hue = 255;
            }
            d[0] = static_cast<std::uint8_t>(hue);
            d[1] = static_cast<std::uint8_t>(sat);
            d[2] = static_cast<std::uint8_t>(v);
            d[3] = 0;
        }
    });
}

int ParallelImageOps::Sum(const std::uint8_t* src, int srcStep, int width, int height, double& sum)
{
    // Cleared before the checks, so a refused or empty region reports 0.
    sum = 0.0;
    if (!RegionValid(src, srcStep, width, height, 1)) return -2;
    if (width == 0 || height == 0) return 0;
    const int threads = std::min(ThreadCount(), height);
    double partial[kMaxThreads] = {};
    int status = RunStrips(height, [&](int first, int rows) {
        // Strip index from its first row; the split is the same one RunStrips uses.
        int index = 0;
        for (int i = 0; i < threads; ++i) {
            int f = 0, n = 0;
            StripRows(height, threads, i, f, n);
            if (f == first && n == rows) {
                index = i;
                break;
            }
        }
        std::uint64_t acc = 0;
        for (int y = first; y < first + rows; ++y) {
            const std::uint8_t* s = src + y * srcStep;
            // A 32-bit sum for one row, under the same width limit as in OrXorRow, is then added
            // to the 64-bit total of the strip.
            std::uint32_t rowSum = 0;
            for (int x = 0; x < width; ++x) rowSum += s[x];
            acc += rowSum;
        }
        partial[index] = static_cast<double>(acc);
        return 0;
    });
    // The partial sums are whole numbers, which a double holds exactly up to 2^53, so the split
    // does not affect the result.
    for (int i = 0; i < threads; ++i) sum += partial[i];
    return status;
}

// In UYVY two neighbouring pixels share one pair of chroma bytes, so an odd width would cut a pair
// in half and is refused.
int ParallelImageOps::ColorConvert(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width,
                                   int height)
{
    if (!RegionValid(src, srcStep, width, height, 2) || !RegionValid(dst, dstStep, width, height, 3) || (width & 1))
        return -2;
    if (width == 0 || height == 0) return 0;
    return RunStrips(height, [&](int first, int rows) {
        // Chroma is shared only within a row, so a strip can be converted without its neighbours.
        // The const_cast is there because cv::Mat takes a non-const pointer; the source is only
        // read.
        cv::Mat s(rows, width, CV_8UC2, const_cast<std::uint8_t*>(src + first * srcStep), srcStep);
        cv::Mat d(rows, width, CV_8UC3, dst + first * dstStep, dstStep);
        cv::cvtColor(s, d, cv::COLOR_YUV2BGR_UYVY);
        return 0;
    });
}

}  // namespace brennot

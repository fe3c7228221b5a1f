/*
 * Finds out which instruction sets the processor offers, picks the form the colour kernels should
 * use, and tests rows for neutral chroma. Processor queries are made once and kept in function
 * statics; the choice of form builds on them through KernelFormRuns. SwscaleCheck runs its
 * comparison behind a once-flag and hands later callers the stored verdict.
 */
#include "engine/video/KernelForm.h"

#include "engine/log/EngineLogCodes.h"
#include "engine/log/ZorvLog.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace brennot::video {

namespace {

#if defined(__x86_64__)
constexpr bool kX86 = true;
#else
constexpr bool kX86 = false;
#endif

bool HasAvx2()
{
#if defined(__x86_64__)
    // Initialising a function static is thread-safe, so threads calling together share one query
    // and later calls just read the result.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// The first Zen cores run each 256-bit operation as two 128-bit halves;
// there the AVX2 forms, with their extra cross-lane steps, are about 10 %
// slower than the SSE2 ones.
bool SplitsWideOperations()
{
#if defined(__x86_64__)
    static const bool splits = [] {
        __builtin_cpu_init();
        return __builtin_cpu_is("znver1") != 0;
    }();
    return splits;
#else
    return false;
#endif
}

bool NeutralSamplesPlain(const std::uint8_t* u, const std::uint8_t* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (((u[i] ^ 0x80) | (v[i] ^ 0x80)) != 0) return false;
    return true;
}

#if defined(__x86_64__)
// The first 16 samples of each row alone (where colour pictures stop), then
// 64 a step, then 16, the last step overlapping the one before.
bool NeutralSamplesSse2(const std::uint8_t* u, const std::uint8_t* v, int n)
{
    // The first load below reads 16 bytes from each row, which a shorter row does not have.
    if (n < 16) return NeutralSamplesPlain(u, v, n);
    const __m128i neutral = _mm_set1_epi8(static_cast<char>(0x80));
    // XOR with 0x80 leaves zero only for a neutral sample, so ORing the results of both rows, or
    // of several blocks, stays zero only if all of them are neutral.
    const auto off = [u, v, neutral](int i) {
        return _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i)), neutral),
                            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), neutral));
    };
    const auto none = [](__m128i bits) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128())) == 0xFFFF;
    };
    if (!none(off(0))) return false;
    int i = 16;
    for (; i + 64 <= n; i += 64)
        if (!none(_mm_or_si128(_mm_or_si128(off(i), off(i + 16)), _mm_or_si128(off(i + 32), off(i + 48)))))
            return false;
    for (; i + 16 <= n; i += 16)
        if (!none(off(i))) return false;
    // With n = 100 the loops stop at i = 96, and the block from 84 to 99 covers the last four
    // samples without reading past the row.
    return i == n || none(off(n - 16));
}
#endif

}  // namespace

bool NeutralChromaSamples(const std::uint8_t* u, const std::uint8_t* v, int n, KernelForm form)
{
#if defined(__x86_64__)
    // kAvx2 takes the SSE2 routine too.
    if (form != KernelForm::kPlain) return NeutralSamplesSse2(u, v, n);
#endif
    (void)form;
    return NeutralSamplesPlain(u, v, n);
}

bool KernelFormRuns(KernelForm form)
{
    switch (form) {
    case KernelForm::kPlain: return true;
    case KernelForm::kSse2: return kX86;
    case KernelForm::kAvx2: return HasAvx2();
    }
    return false;
}

KernelForm FastestKernelForm()
{
    if (KernelFormRuns(KernelForm::kAvx2) && !SplitsWideOperations()) return KernelForm::kAvx2;
    if (KernelFormRuns(KernelForm::kSse2)) return KernelForm::kSse2;
    return KernelForm::kPlain;
}

std::vector<KernelForm> KernelFormsThatRun()
{
    std::vector<KernelForm> forms;
    for (const KernelForm f : {KernelForm::kPlain, KernelForm::kSse2, KernelForm::kAvx2})
        if (KernelFormRuns(f)) forms.push_back(f);
    return forms;
}

const char* KernelFormName(KernelForm form)
{
    switch (form) {
    case KernelForm::kPlain: return "plain";
    case KernelForm::kSse2: return "SSE2";
    case KernelForm::kAvx2: return "AVX2";
    }
    return "?";
}

bool SwscaleCheck::Agrees()
{
    // Threads arriving during the comparison wait here until it ends, so none reads agrees_ before
    // the verdict is stored.
    std::call_once(*once_, [this] {
        const std::string difference = compare_(spoil_);
        if (!difference.empty()) BRENNOT_LOG_CODED(enginelog::kKernelDisagrees, "%s", difference.c_str());
        agrees_.store(difference.empty());
    });
    return agrees_.load();
}

void SwscaleCheck::RecheckForTest(Spoil spoil)
{
    spoil_ = spoil;
    // A std::once_flag cannot be reset, so a fresh one replaces it.
    once_ = std::make_unique<std::once_flag>();
}

}  // namespace brennot::video

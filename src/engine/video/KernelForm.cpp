#include "engine/video/KernelForm.h"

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

}  // namespace

bool KernelFormRuns(KernelForm form)
{
    switch (form) {
    case KernelForm::Plain: return true;
    case KernelForm::Sse2: return kX86;
    case KernelForm::Avx2: return HasAvx2();
    }
    return false;
}

KernelForm FastestKernelForm()
{
    if (KernelFormRuns(KernelForm::Avx2) && !SplitsWideOperations()) return KernelForm::Avx2;
    if (KernelFormRuns(KernelForm::Sse2)) return KernelForm::Sse2;
    return KernelForm::Plain;
}

std::vector<KernelForm> KernelFormsThatRun()
{
    std::vector<KernelForm> forms;
    for (const KernelForm f : {KernelForm::Plain, KernelForm::Sse2, KernelForm::Avx2})
        if (KernelFormRuns(f)) forms.push_back(f);
    return forms;
}

const char* KernelFormName(KernelForm form)
{
    switch (form) {
    case KernelForm::Plain: return "plain";
    case KernelForm::Sse2: return "SSE2";
    case KernelForm::Avx2: return "AVX2";
    }
    return "?";
}

}  // namespace brennot::video

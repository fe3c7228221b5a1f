// Built without coverage instrumentation: the coverage pass declares the
// linker's bounds of its counter section in every file it instruments, and a
// declaration of those names in such a file makes it rename its own, so that
// its constructor would hand the fuzzer no counters at all.
#include "support/CoverageMute.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier): the linker's names for the section's bounds.
__attribute__((weak, visibility("hidden"))) extern std::uint8_t __start___sancov_cntrs[];
__attribute__((weak, visibility("hidden"))) extern std::uint8_t __stop___sancov_cntrs[];
// NOLINTEND(bugprone-reserved-identifier)
}

namespace brennot::fuzz {

namespace {

// Null where the section does not exist (weak symbols).
std::uint8_t* begin()
{
    std::uint8_t* b = __start___sancov_cntrs;
    return b;
}

std::uint8_t* end()
{
    std::uint8_t* e = __stop___sancov_cntrs;
    return e;
}

// One buffer for the process (a target runs one input at a time and mutes do
// not nest), so that muting allocates nothing after the first input.
std::vector<std::uint8_t>& saved()
{
    static std::vector<std::uint8_t> counters;
    return counters;
}

}  // namespace

CoverageMute::CoverageMute()
{
    if (Active()) saved().assign(begin(), end());
}

CoverageMute::~CoverageMute()
{
    if (Active()) std::copy(saved().begin(), saved().end(), begin());
}

bool CoverageMute::Active() { return begin() != nullptr && end() > begin(); }

}  // namespace brennot::fuzz

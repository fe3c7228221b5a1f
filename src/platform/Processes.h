#pragma once
// The running-process test and the processor-core count.
// Threading: any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace brennot::platform {

/// True when a process of the machine has the given module name (exact,
/// case-sensitive): its kernel name, the base name of its program file or of
/// its first command argument ("/" and "\\" both separate folders). Linux cuts
/// the kernel name to 15 characters, so a longer name matches only in full
/// through the other two.
/// Processes that cannot be read are skipped. `procRoot` is for tests.
bool IsProcessRunning(std::string_view moduleName, const std::filesystem::path& procRoot = "/proc");

struct ProcessorCounts {
    int cores = 0;              // distinct (package, core) pairs
    int logicalProcessors = 0;  // processors this process may run on
};

/// Reads the counts from sysfs (`cpuRoot` is for tests; with the default the
/// processors are also limited to this process's affinity). Zeros when the
/// information is not available.
ProcessorCounts ReadProcessorCounts(const std::filesystem::path& cpuRoot = "/sys/devices/system/cpu");

/// c when c > 2 and p > 2; otherwise 2 when c == 2, else 1.
constexpr int CoreCountFromTopology(int cores, int logicalProcessors)
{
    if (cores > 2 && logicalProcessors > 2) return cores;
    return cores == 2 ? 2 : 1;
}

/// CoreCountFromTopology of this machine (1 when nothing can be read).
int GetProcessorCoreCount();

}  // namespace brennot::platform

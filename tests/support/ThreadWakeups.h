#pragma once
// How often threads of this process have been woken, from the kernel's
// count of their context switches: a thread that waits on its condition
// with nothing to do adds none, one that polls adds one a poll, one that
// spins many. Counts, not times: a test compares them with the work the
// threads had over a stretch.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace brennot::test {

/// The context switches (voluntary and forced) of the threads whose names
/// begin with `prefix`, added up.
inline std::uint64_t ThreadWakeups(std::string_view prefix)
{
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) != 0) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::string key = line.substr(0, colon);
            if (key == "voluntary_ctxt_switches" || key == "nonvoluntary_ctxt_switches")
                total += std::stoull(line.substr(colon + 1));
        }
    }
    return total;
}

}  // namespace brennot::test

/*
 * Answers two questions from the kernel's text files: whether a process of a given name runs, and
 * how many cores and logical processors there are. The process search walks the numbered folders
 * of procRoot and compares up to three names for each. The processor count parses the online list,
 * narrows it by affinity and groups what is left into cores by topology. Nothing is cached, so
 * each call reads the files afresh.
 */
#include "platform/Processes.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

namespace brennot::platform {

namespace {

std::string baseName(std::string_view path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// True means only that the file opened: an empty file, or a read that fails afterwards, gives true
// with an empty line.
bool readFirstLine(const std::filesystem::path& p, std::string& out)
{
    std::ifstream in(p);
    if (!in) return false;
    std::getline(in, out);
    return true;
}

// A process's files under /proc fail to read once it has ended, also midway
// through a read: that is an answer (false), not an error.
bool readWhole(const std::filesystem::path& p, std::string& out)
{
    out.clear();
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        // Files under /proc do not tell their length beforehand, so reading goes on until a read
        // returns 0; an interrupted read is retried.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

bool isNumber(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool processHasName(const std::filesystem::path& dir, std::string_view name)
{
    std::string comm;
    const bool haveComm = readFirstLine(dir / "comm", comm);
    if (haveComm && comm == name) return true;
    // The kernel name is cut to 15 characters: a longer one proves nothing
    // alone, and the program file and first argument are checked instead.
    std::error_code ec;
    // The link is unreadable for kernel threads and often for other users' processes; the first
    // argument is then still tried.
    const auto exe = std::filesystem::read_symlink(dir / "exe", ec);
    if (!ec && baseName(exe.string()) == name) return true;
    std::string cmdline;
    if (readWhole(dir / "cmdline", cmdline) && !cmdline.empty()) {
        // Arguments are separated by NUL bytes, so the text before the first one is the program as
        // it was called.
        const std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
        if (baseName(argv0) == name) return true;
    }
    return false;
}

// Parses a sysfs CPU list such as "0-3,8,10-11".
std::vector<int> parseCpuList(const std::string& text)
{
    std::vector<int> cpus;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        int a = 0, b = 0;
        const int n = std::sscanf(part.c_str(), "%d-%d", &a, &b);
        if (n == 1) b = a;
        // Malformed, negative or reversed parts are skipped, and the width limit keeps a bad range
        // from filling memory. "0-3,8" gives 0, 1, 2, 3, 8: the "8" scans as one value, so b was
        // set to a.
        if (n < 1 || a < 0 || b < a || b - a > 65536) continue;
        for (int c = a; c <= b; ++c) cpus.push_back(c);
    }
    return cpus;
}

int readInt(const std::filesystem::path& p, int fallback)
{
    std::string s;
    if (!readFirstLine(p, s)) return fallback;
    int v;
    return std::sscanf(s.c_str(), "%d", &v) == 1 ? v : fallback;
}

}  // namespace

bool IsProcessRunning(std::string_view moduleName, const std::filesystem::path& procRoot)
{
    // An empty name would equal the empty line left by a comm file that opened but could not be
    // read.
    if (moduleName.empty()) return false;
    std::error_code ec;
    // Processes come and go while the list is read: a step that fails ends
    // the look rather than throwing.
    for (std::filesystem::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (!isNumber(pid) || pid == "0") continue;
        if (processHasName(it->path(), moduleName)) return true;
    }
    return false;
}

ProcessorCounts ReadProcessorCounts(const std::filesystem::path& cpuRoot)
{
    ProcessorCounts counts;
    std::string online;
    if (!readFirstLine(cpuRoot / "online", online)) return counts;
    std::vector<int> cpus = parseCpuList(online);
    // The affinity mask describes this machine's processors, so it is not applied to a list read
    // from another root. If the call fails, the whole online list is kept.
    if (cpuRoot == std::filesystem::path("/sys/devices/system/cpu")) {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        if (::sched_getaffinity(0, sizeof mask, &mask) == 0) {
            std::vector<int> allowed;
            for (int c : cpus)
                if (c < CPU_SETSIZE && CPU_ISSET(c, &mask)) allowed.push_back(c);
            cpus = std::move(allowed);
        }
    }
    std::set<std::pair<int, int>> cores;
    for (int cpu : cpus) {
        const auto topo = cpuRoot / ("cpu" + std::to_string(cpu)) / "topology";
        const int package = readInt(topo / "physical_package_id", 0);
        // Core numbers may repeat in different packages, hence the pair. Without a core_id file
        // the processor's own number stands in, which counts it as a separate core. Four
        // processors sharing cores (0,0) and (0,1) in twos give 2 cores and 4 logical processors.
        const int core = readInt(topo / "core_id", cpu);
        cores.insert({package, core});
    }
    counts.logicalProcessors = static_cast<int>(cpus.size());
    counts.cores = static_cast<int>(cores.size());
    return counts;
}

int GetProcessorCoreCount()
{
    const ProcessorCounts c = ReadProcessorCounts();
    return CoreCountFromTopology(c.cores, c.logicalProcessors);
}

}  // namespace brennot::platform

#pragma once
// The fuzz input as a file, for readers that take a path: one file per
// process (named after the pid, with the extension given), rewritten for
// every input and removed at exit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace brennot::fuzz {

class FuzzFile {
public:
    explicit FuzzFile(const std::string& extension)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::filesystem::path dir = tmp && *tmp ? tmp : "/tmp";
        path_ = dir / ("brennot-fuzz-" + std::to_string(::getpid()) + extension);
    }
    ~FuzzFile()
    {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    /// Replaces the file's contents with the input; false when it cannot be written.
    bool Write(const std::uint8_t* data, std::size_t size)
    {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) return false;
        const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && ok;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace brennot::fuzz

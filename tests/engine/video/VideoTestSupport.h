#pragma once
// Helpers of the video tests: synthetic frames, buffers with a guard page
// after them, a temporary folder, file bytes and a tiny independent RIFF
// reader for checking layouts.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace brennot::video::testing {

/// Bytes that end where a page ends, an unreadable page after them: a read
/// past the end faults at once, also inside a library the sanitizer does not
/// see into.
class GuardedBytes {
public:
    GuardedBytes() = default;
    explicit GuardedBytes(std::size_t n) : size_(n)
    {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        mapped_ = (n + page - 1) / page * page + page;
        void* m = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<std::uint8_t*>(m);
        ::mprotect(base_ + mapped_ - page, page, PROT_NONE);
        data_ = base_ + mapped_ - page - n;
    }
    GuardedBytes(GuardedBytes&& o) noexcept { *this = std::move(o); }
    GuardedBytes& operator=(GuardedBytes&& o) noexcept
    {
        std::swap(base_, o.base_);
        std::swap(mapped_, o.mapped_);
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        return *this;
    }
    ~GuardedBytes()
    {
        if (base_ != nullptr) ::munmap(base_, mapped_);
    }
    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::uint8_t& operator[](std::size_t i) { return data_[i]; }
    std::uint8_t* begin() const { return data_; }
    std::uint8_t* end() const { return data_ + size_; }

private:
    std::uint8_t* base_ = nullptr;
    std::size_t mapped_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

inline std::filesystem::path MakeTempDir(const std::string& name)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("brennot-video-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct TempDir {
    explicit TempDir(const std::string& name) : path(MakeTempDir(name)) {}
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path operator/(const std::string& f) const { return path / f; }
    std::filesystem::path path;
};

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t pos)
{
    return static_cast<std::uint32_t>(b.at(pos)) | (static_cast<std::uint32_t>(b.at(pos + 1)) << 8) |
           (static_cast<std::uint32_t>(b.at(pos + 2)) << 16) | (static_cast<std::uint32_t>(b.at(pos + 3)) << 24);
}
inline std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t pos)
{
    return static_cast<std::uint16_t>(b.at(pos) | (b.at(pos + 1) << 8));
}
inline std::uint64_t U64At(const std::vector<std::uint8_t>& b, std::size_t pos)
{
    return U32At(b, pos) | (static_cast<std::uint64_t>(U32At(b, pos + 4)) << 32);
}
inline std::string CodeAt(const std::vector<std::uint8_t>& b, std::size_t pos)
{
    return std::string(reinterpret_cast<const char*>(&b.at(pos)), 4);
}
inline void PutU32(std::vector<std::uint8_t>& b, std::size_t pos, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.at(pos + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

/// BT.601 limited-range colour to Y, Cb, Cr.
inline void BgrToYuv(int b, int g, int r, int& y, int& u, int& v)
{
    y = static_cast<int>(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0));
    u = static_cast<int>(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0));
    v = static_cast<int>(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0));
}

/// A 3-byte B, G, R image to UYVY (chroma of each pixel pair from its left pixel).
inline std::vector<std::uint8_t> BgrToUyvy(const std::vector<std::uint8_t>& bgr, int w, int h)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 2);
    for (int yy = 0; yy < h; ++yy) {
        for (int x = 0; x < w; x += 2) {
            const std::uint8_t* p = &bgr[(static_cast<std::size_t>(yy) * w + x) * 3];
            int y0, u0, v0, y1, u1, v1;
            BgrToYuv(p[0], p[1], p[2], y0, u0, v0);
            BgrToYuv(p[3], p[4], p[5], y1, u1, v1);
            std::uint8_t* o = &out[(static_cast<std::size_t>(yy) * w + x) * 2];
            o[0] = static_cast<std::uint8_t>((u0 + u1) / 2);
            o[1] = static_cast<std::uint8_t>(y0);
            o[2] = static_cast<std::uint8_t>((v0 + v1) / 2);
            o[3] = static_cast<std::uint8_t>(y1);
        }
    }
    return out;
}

/// Frame n of a moving test scene as B, G, R: smooth gradients, a moving
/// bright square, a pure red patch at the top left and a pure blue patch at
/// the top right (64 x 64 each, fixed).
inline std::vector<std::uint8_t> SceneBgr(int n, int w, int h)
{
    std::vector<std::uint8_t> img(static_cast<std::size_t>(w) * h * 3);
    const int sx = (n * 4) % (w - 80) + 8, sy = (n * 3) % (h - 80) + 8;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(60 + x * 100 / w);
            p[1] = static_cast<std::uint8_t>(60 + y * 100 / h);
            p[2] = static_cast<std::uint8_t>(90 + ((x + y + n) % 64));
            if (x >= sx && x < sx + 48 && y >= sy && y < sy + 48) p[0] = p[1] = p[2] = 230;
            if (y >= 16 && y < 80 && x >= 16 && x < 80) {
                p[0] = 0;
                p[1] = 0;
                p[2] = 255;
            }
            if (y >= 16 && y < 80 && x >= w - 80 && x < w - 16) {
                p[0] = 255;
                p[1] = 0;
                p[2] = 0;
            }
        }
    }
    return img;
}

/// Data record of frame n: bytes that differ per frame and per position.
inline std::vector<std::uint8_t> DataRecord(int n, std::size_t size)
{
    std::vector<std::uint8_t> r(size);
    for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<std::uint8_t>(n * 31 + i * 7 + 1);
    return r;
}

/// Peak signal-to-noise ratio of two equally sized byte images.
inline double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    double se = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        se += d * d;
    }
    if (se == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(n) / se);
}

/// Output of a shell command (stdout), and its exit status.
inline int RunCommand(const std::string& cmd, std::string& output)
{
    output.clear();
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    return ::pclose(p);
}

}  // namespace brennot::video::testing

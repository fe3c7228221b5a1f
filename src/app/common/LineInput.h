#pragma once
// The line source of the text settings files: one line at a time, the way
// the C library's line read does it (at most size - 1 characters, up to and
// including the line break, so a longer line continues with the next read).
// A CR LF line break reads as a single LF, so files written on either system
// read the same; a lone CR is kept.
//
// Threading: one LineInput is used by one thread at a time.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace brennot::common {

class LineInput {
public:
    /// Reads from an open file, not owned (opened by the caller in binary or
    /// text mode; both read the same).
    explicit LineInput(std::FILE* file);
    /// Reads from text in memory (copied).
    explicit LineInput(std::string_view text);
    /// Opens a file for reading; !IsOpen() when it cannot be opened.
    explicit LineInput(const std::filesystem::path& path);
    ~LineInput();
    LineInput(const LineInput&) = delete;
    LineInput& operator=(const LineInput&) = delete;
    LineInput(LineInput&&) noexcept;
    LineInput& operator=(LineInput&&) noexcept;

    bool IsOpen() const { return file_ != nullptr || fromText_; }

    /// Reads one line of at most bufferSize - 1 characters into `line`
    /// (line break included when it fits). False, with `line` empty, when
    /// no character could be read (end of input).
    bool ReadLine(std::string& line, std::size_t bufferSize = 1024);
    bool AtEnd();

    /// Position for Seek(): a byte offset in the file or text.
    long Tell() const;
    bool Seek(long position);

private:
    int Get();
    void Unget(int c);

    std::FILE* file_ = nullptr;
    bool owned_ = false;
    bool fromText_ = false;
    std::string text_;
    std::size_t pos_ = 0;
};

}  // namespace brennot::common

#pragma once
// Whole lines of a text settings file held in memory. A line break is LF or
// CR LF; a line longer than the value buffer of the format (1023 characters)
// is not cut into pieces: it makes the source fail, so the file is refused
// instead of being read out of step.
//
// The source reads the caller's text in place (it copies nothing), so the
// text outlives the source.
//
// Threading: one source is used by one thread at a time.

#include <cstddef>
#include <string>
#include <string_view>

namespace brennot::settings {

class TextLineSource {
public:
    static constexpr std::size_t kMaxLineLength = 1023;

    explicit TextLineSource(std::string_view text) : text_(text) {}
    /// A temporary text would end before its source.
    explicit TextLineSource(std::string&&) = delete;

    /// The next line without its line break. False at the end, or when the
    /// line is too long (then Failed() is set and the source stays at its end).
    bool Next(std::string& line);
    /// The first character of the next line, or 0 at the end.
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    bool Failed() const { return failed_; }
    /// 1-based number of the line last read.
    int LineNumber() const { return line_; }
    std::size_t Position() const { return pos_; }
    void Rewind()
    {
        pos_ = 0;
        line_ = 0;
        failed_ = false;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 0;
    bool failed_ = false;
};

}  // namespace brennot::settings

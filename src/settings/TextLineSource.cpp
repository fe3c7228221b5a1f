/*
 * Hands out a text line by line, stopping at its end or at the first overlong line.
 */
#include "settings/TextLineSource.h"

namespace brennot::settings {

bool TextLineSource::Next(std::string& line)
{
    line.clear();
    if (failed_ || pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    std::size_t length = stop - pos_;
    if (length > 0 && text_[stop - 1] == '\r') --length;
    if (length > kMaxLineLength) {
        failed_ = true;
        // Counted too, so line_ gives the refused line's number.
        ++line_;
        pos_ = text_.size();
        return false;
    }
    line.assign(text_.data() + pos_, length);
    // "a\n" leaves pos_ at 2, the size: no empty last line follows.
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++line_;
    return true;
}

}  // namespace brennot::settings

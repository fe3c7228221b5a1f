/*
 * Serves characters from either a C stream or a string held in memory, and builds lines on top of
 * them. Get and Unget hide which of the two is in use, so ReadLine and AtEnd work alike for both
 * with one character of look-ahead. A stream opened from a path is closed here, while one passed
 * in stays with its caller.
 */
#include "app/common/LineInput.h"

#include <utility>

namespace brennot::common {

LineInput::LineInput(std::FILE* file) : file_(file) {}

LineInput::LineInput(std::string_view text) : fromText_(true), text_(text) {}

LineInput::LineInput(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "rb")), owned_(true) {}

LineInput::~LineInput()
{
    if (owned_ && file_) std::fclose(file_);
}

// The moved-from object gives up both the stream and its ownership, so the stream is closed once,
// by the new owner.
LineInput::LineInput(LineInput&& o) noexcept
    : file_(std::exchange(o.file_, nullptr)),
      owned_(std::exchange(o.owned_, false)),
      fromText_(std::exchange(o.fromText_, false)),
      text_(std::move(o.text_)),
      pos_(std::exchange(o.pos_, 0))
{
}

LineInput& LineInput::operator=(LineInput&& o) noexcept
{
    if (this != &o) {
        if (owned_ && file_) std::fclose(file_);
        file_ = std::exchange(o.file_, nullptr);
        owned_ = std::exchange(o.owned_, false);
        fromText_ = std::exchange(o.fromText_, false);
        text_ = std::move(o.text_);
        pos_ = std::exchange(o.pos_, 0);
    }
    return *this;
}

int LineInput::Get()
{
    // The cast keeps a byte such as 0xFF at 255; as a negative char it could equal EOF and end the
    // text early.
    if (fromText_) return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : EOF;
    return file_ ? std::getc(file_) : EOF;
}

void LineInput::Unget(int c)
{
    // ReadLine gets here with EOF when a CR is the last character. No character was taken then, so
    // the position must not step back.
    if (c == EOF) return;
    if (fromText_) {
        --pos_;
    } else if (file_) {
        std::ungetc(c, file_);
    }
}

bool LineInput::ReadLine(std::string& line, std::size_t bufferSize)
{
    line.clear();
    if (bufferSize < 2) return false;
    while (line.size() < bufferSize - 1) {
        int c = Get();
        if (c == EOF) break;
        if (c == '\r') {
            // A CR LF pair counts as one character towards the limit, so a full buffer never
            // splits it between two calls.
            const int next = Get();
            if (next == '\n') {
                c = '\n';
            } else {
                Unget(next);
            }
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !line.empty();
}

bool LineInput::AtEnd()
{
    const int c = Get();
    if (c == EOF) return true;
    Unget(c);
    return false;
}

long LineInput::Tell() const
{
    if (fromText_) return static_cast<long>(pos_);
    return file_ ? std::ftell(file_) : -1;
}

bool LineInput::Seek(long position)
{
    if (position < 0) return false;
    if (fromText_) {
        // A position equal to the size is accepted: it is the end, which Tell() can return.
        if (static_cast<std::size_t>(position) > text_.size()) return false;
        pos_ = static_cast<std::size_t>(position);
        return true;
    }
    return file_ && std::fseek(file_, position, SEEK_SET) == 0;
}

}  // namespace brennot::common

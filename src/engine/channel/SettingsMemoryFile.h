#pragma once
// A growable in-memory file: the recording's settings record set is written
// into one before it goes to the recorder. Writing past the end grows the
// file; its storage grows in steps of 1024 bytes.
//
// Threading: owned by one engine, used under its lock.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace brennot {

class SettingsMemoryFile {
public:
    static constexpr std::size_t kGrowStep = 1024;

    /// Writes at the position and moves it on; the file grows as needed.
    void Write(std::span<const std::uint8_t> bytes);
    /// Moves the position; beyond the end the gap reads as zero bytes once
    /// something is written there.
    void Seek(std::size_t position) { position_ = position; }
    std::size_t Position() const { return position_; }
    std::size_t Size() const { return size_; }
    /// Storage reserved: always a multiple of the grow step.
    std::size_t Capacity() const { return storage_.size(); }
    std::span<const std::uint8_t> Bytes() const { return {storage_.data(), size_}; }

private:
    std::vector<std::uint8_t> storage_;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
};

}  // namespace brennot

/*
 * Copies bytes in at the current position, growing the zero-filled storage in whole steps.
 */
#include "engine/channel/SettingsMemoryFile.h"

#include <algorithm>
#include <cstring>

namespace brennot {

void SettingsMemoryFile::Write(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) return;
    const std::size_t end = position_ + bytes.size();
    if (end > storage_.size()) {
        // Rounds up: an end of 1025 gives 2 steps, 2048 bytes.
        const std::size_t steps = (end + kGrowStep - 1) / kGrowStep;
        storage_.resize(steps * kGrowStep, 0);
    }
    std::memcpy(storage_.data() + position_, bytes.data(), bytes.size());
    position_ = end;
    size_ = std::max(size_, end);
}

}  // namespace brennot

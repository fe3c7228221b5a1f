#pragma once
// An image of 32-bit values into which zones, shapes and handles are drawn.
// IntMask is a view (pointer and row pitch); IntMaskBuffer owns its storage.
// Neither is synchronised: one thread draws into a mask at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennot {

/// A view of 32-bit values: the value of pixel (x, y) is at value index
/// x + (y * pitch) / 4. Width and height travel separately to every primitive.
struct IntMask {
    std::uint32_t* values = nullptr;
    std::int32_t pitch = 0;  // bytes per row

    std::uint32_t& At(int x, int y) const
    {
        return values[static_cast<std::ptrdiff_t>(x) + static_cast<std::ptrdiff_t>(y) * pitch / 4];
    }
    std::uint32_t* Row(int y) const { return values + static_cast<std::ptrdiff_t>(y) * pitch / 4; }
};

/// Owned, tightly packed storage for an IntMask.
class IntMaskBuffer {
public:
    IntMaskBuffer() = default;
    IntMaskBuffer(int width, int height, std::uint32_t fill = 0) { Resize(width, height, fill); }

    void Resize(int width, int height, std::uint32_t fill = 0)
    {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        data_.assign(static_cast<std::size_t>(width_) * height_, fill);
    }
    void Fill(std::uint32_t value) { data_.assign(data_.size(), value); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    IntMask Mask() { return IntMask{data_.data(), width_ * 4}; }
    std::uint32_t At(int x, int y) const { return data_[static_cast<std::size_t>(y) * width_ + x]; }
    const std::vector<std::uint32_t>& data() const { return data_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> data_;
};

}  // namespace brennot

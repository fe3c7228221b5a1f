#pragma once
// A byte buffer with 16-byte aligned storage for the image kernels.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace brennot {

/// Owns a zero-filled, 16-byte aligned block of bytes. Not thread-safe; the
/// owner's lock guards it.
class AlignedBuffer {
public:
    static constexpr std::size_t kAlignment = 16;

    AlignedBuffer() = default;
    explicit AlignedBuffer(std::size_t bytes) { Allocate(bytes); }

    /// Replaces the contents with `bytes` zeroed bytes (frees with 0).
    void Allocate(std::size_t bytes)
    {
        data_.reset();
        size_ = 0;
        if (bytes == 0) return;
        data_.reset(static_cast<std::uint8_t*>(::operator new (bytes, std::align_val_t{kAlignment})));
        std::memset(data_.get(), 0, bytes);
        size_ = bytes;
    }
    void Free() { Allocate(0); }

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    struct Deleter {
        void operator()(std::uint8_t* p) const { ::operator delete (p, std::align_val_t{kAlignment}); }
    };
    std::unique_ptr<std::uint8_t, Deleter> data_;
    std::size_t size_ = 0;
};

}  // namespace brennot

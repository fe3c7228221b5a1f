#pragma once
// A 64-bit FNV-1a digest of bytes and plain values, for tests that pin a long
// run of outputs to a few numbers. Header-only.

#include <cstddef>
#include <cstdint>

namespace brennot::test {

class Digest {
public:
    void Add(const void* data, std::size_t bytes)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < bytes; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    template <typename T>
    void AddValue(const T& v)
    {
        Add(&v, sizeof v);
    }
    std::uint64_t Value() const { return h_; }
    /// The two halves folded into 32 bits.
    std::uint32_t Folded() const { return static_cast<std::uint32_t>(h_ ^ (h_ >> 32)); }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace brennot::test

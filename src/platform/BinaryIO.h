#pragma once
// Little-endian binary fields, written and read one by one with fixed-width
// types. Stored files keep their byte layouts exactly, so nothing here ever
// writes a struct or a pointer-sized value. Every read is bounds-checked: a
// short buffer sets the reader's failed state instead of reading past the end.
//
// Threading: a ByteWriter or ByteReader is used by one thread at a time; a
// reader does not own its bytes, which must outlive it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brennot::platform {

class ByteWriter {
public:
    ByteWriter() = default;

    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v) { PutLe(v, 2); }
    void U32(std::uint32_t v) { PutLe(v, 4); }
    void U64(std::uint64_t v) { PutLe(v, 8); }
    void I8(std::int8_t v) { U8(static_cast<std::uint8_t>(v)); }
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
    void F32(float v)
    {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        U32(b);
    }
    void F64(double v)
    {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        U64(b);
    }
    /// Four-character code such as "RIFF"; the text must hold exactly 4 characters.
    void Fourcc(std::string_view cc)
    {
        for (std::size_t i = 0; i < 4; ++i) U8(i < cc.size() ? static_cast<std::uint8_t>(cc[i]) : 0);
    }
    void Bytes(const void* data, std::size_t n)
    {
        if (n == 0) return;
        const std::size_t at = bytes_.size();
        bytes_.resize(at + n);
        std::memcpy(bytes_.data() + at, data, n);
    }
    void Bytes(std::span<const std::uint8_t> data) { Bytes(data.data(), data.size()); }
    void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    /// Text in a field of exactly `width` bytes, cut to width - 1 so that a
    /// terminating NUL always fits, and padded with NULs.
    void FixedString(std::string_view s, std::size_t width)
    {
        if (width == 0) return;
        std::size_t n = s.size() < width - 1 ? s.size() : width - 1;
        Bytes(s.data(), n);
        Zeros(width - n);
    }

    /// Overwrites four bytes already written at `offset` (for sizes known later).
    void PatchU32(std::size_t offset, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
    }

    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& data() const { return bytes_; }
    std::vector<std::uint8_t>& data() { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }
    void Clear() { bytes_.clear(); }

private:
    void PutLe(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> bytes_;
};

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    ByteReader(const void* data, std::size_t n) : data_(static_cast<const std::uint8_t*>(data), n) {}

    /// False once any read or skip ran past the end; later reads then give zeros.
    bool Ok() const { return ok_; }
    std::size_t Position() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t Remaining() const { return data_.size() - pos_; }

    bool Seek(std::size_t pos)
    {
        if (pos > data_.size()) return Fail();
        pos_ = pos;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (n > Remaining()) return Fail();
        pos_ += n;
        return true;
    }

    std::uint8_t U8() { return static_cast<std::uint8_t>(GetLe(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(GetLe(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(GetLe(4)); }
    std::uint64_t U64() { return GetLe(8); }
    std::int8_t I8() { return static_cast<std::int8_t>(U8()); }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
    float F32()
    {
        std::uint32_t b = U32();
        float v;
        std::memcpy(&v, &b, 4);
        return v;
    }
    double F64()
    {
        std::uint64_t b = U64();
        double v;
        std::memcpy(&v, &b, 8);
        return v;
    }
    std::string Fourcc()
    {
        std::string s(4, '\0');
        if (!Need(4)) return std::string();
        std::memcpy(s.data(), data_.data() + pos_, 4);
        pos_ += 4;
        return s;
    }
    /// Copies n bytes; on a short buffer copies nothing and fails.
    bool Bytes(void* out, std::size_t n)
    {
        if (!Need(n)) return false;
        if (n) std::memcpy(out, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    /// A view of the next n bytes (empty and failed on a short buffer).
    std::span<const std::uint8_t> View(std::size_t n)
    {
        if (!Need(n)) return {};
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    /// A NUL-padded text field of `width` bytes; the text ends at the first NUL.
    std::string FixedString(std::size_t width)
    {
        if (!Need(width)) return std::string();
        const char* p = reinterpret_cast<const char*>(data_.data() + pos_);
        std::size_t n = 0;
        while (n < width && p[n] != '\0') ++n;
        pos_ += width;
        return std::string(p, n);
    }
    /// True when `count` elements of `elementSize` bytes fit in what is left.
    /// Every count read from a file goes through this before it sizes anything.
    bool Fits(std::uint64_t count, std::uint64_t elementSize) const
    {
        if (elementSize == 0) return true;
        return count <= Remaining() / elementSize;
    }

private:
    bool Fail()
    {
        ok_ = false;
        return false;
    }
    bool Need(std::size_t n)
    {
        if (!ok_ || n > Remaining()) return Fail();
        return true;
    }
    std::uint64_t GetLe(int n)
    {
        if (!Need(static_cast<std::size_t>(n))) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return v;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace brennot::platform

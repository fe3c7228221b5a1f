/*
 * Packs and unpacks the link's messages byte by byte and tests and trims the names they carry.
 * Builders and readers mirror each other within the wire's limits of 255 name bytes and 40 time
 * bits. No state is kept between calls.
 */
#include "recording/remote/RecordingLink.h"

#include <algorithm>
#include <cstring>

namespace brennot::recording::link {

// A size of 0 is a valid answer, a message of the kind byte alone, so callers test the optional
// itself and not its value.
std::optional<std::size_t> PayloadSize(std::uint8_t kind)
{
    switch (kind) {
    case kFileNameBlock:
    case kFileNameNotice: return kNameBlockSize;
    case kTimeZeroBlock:
    case kTimeZeroNotice: return kTimeZeroBlockSize;
    case kStart:
    case kPause:
    case kStop: return 0;
    case kEventWord: return kEventWordSize;
    default: return std::nullopt;
    }
}

std::string NameFromBlock(const std::uint8_t* block, std::size_t size)
{
    const std::size_t n = std::min(size, kNameBlockSize);
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(block, 0, n));
    return std::string(reinterpret_cast<const char*>(block), end ? static_cast<std::size_t>(end - block) : n);
}

std::array<std::uint8_t, kNameBlockSize> NameBlock(const std::string& name)
{
    // At most 255 bytes go into the zeroed block, so a zero always ends the name: a name of 300
    // bytes arrives as its first 255.
    std::array<std::uint8_t, kNameBlockSize> b{};
    std::memcpy(b.data(), name.data(), std::min(name.size(), kNameBlockSize - 1));
    return b;
}

std::optional<std::uint64_t> TimeZeroFromBlock(const std::uint8_t* block, std::size_t size)
{
    if (size < 5) return std::nullopt;
    const std::uint64_t low = static_cast<std::uint64_t>(block[0]) | (static_cast<std::uint64_t>(block[1]) << 8) |
                              (static_cast<std::uint64_t>(block[2]) << 16) |
                              (static_cast<std::uint64_t>(block[3]) << 24);
    // Byte 4 is widened first, as a shift by 32 does not fit an int. Bytes 1, 0, 0, 0, 2 give 1 +
    // 2 x 2^32 = 8589934593.
    return low + (static_cast<std::uint64_t>(block[4]) << 32);
}

std::array<std::uint8_t, kTimeZeroBlockSize> TimeZeroBlock(std::uint64_t timeZero)
{
    std::array<std::uint8_t, kTimeZeroBlockSize> b{};
    for (int i = 0; i < 5; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(timeZero >> (8 * i));
    return b;
}

std::array<std::uint8_t, 1 + kEventWordSize> EventWordMessage(std::uint16_t word, std::uint32_t low, std::uint8_t high)
{
    return {kEventWord,
            static_cast<std::uint8_t>(word),
            static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(low),
            static_cast<std::uint8_t>(low >> 8),
            static_cast<std::uint8_t>(low >> 16),
            static_cast<std::uint8_t>(low >> 24),
            high};
}

bool IsPlainFileName(const std::string& name, std::string* reason)
{
    const std::string why = serverFileNameRefusal(name);
    if (reason) *reason = why;
    return why.empty();
}

std::string NameForLog(const std::string& name)
{
    // The cut counts bytes: a name of 81 bytes gives 80 and the dots, and a multi-byte character
    // becomes one '?' per byte.
    std::string out = name.substr(0, 80);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    if (name.size() > 80) out += "...";
    return out;
}

}  // namespace brennot::recording::link

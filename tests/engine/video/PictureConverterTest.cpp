// The 4:4:4 route's interleaving kernel against the plain loop.

#include "engine/video/PictureConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace brennot::video {
namespace {

// Lengths around the kernel's 16-pixel step, a row of an odd width and
// three of them, one pixel; planes and output at every byte offset, and
// nothing written past the last pixel.
TEST(PictureConverterTest, InterleavingEqualsThePlainLoopAtAnyLengthAndOffset)
{
    std::mt19937 rng(7);
    constexpr std::size_t kGuard = 64;
    for (const std::size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 33u, 47u, 64u, 65u, 641u, 3u * 641u + 7u}) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
            SCOPED_TRACE(std::to_string(n) + " pixels at offset " + std::to_string(offset));
            std::vector<std::uint8_t> planes(3 * (n + offset) + 3);
            for (auto& v : planes) v = static_cast<std::uint8_t>(rng());
            const std::uint8_t* b = planes.data() + offset;
            const std::uint8_t* g = b + n + 1;
            const std::uint8_t* r = g + n + 1;
            std::vector<std::uint8_t> fast(4 * n + offset + kGuard, 0xA5), plain(fast);
            InterleaveBgr0(b, g, r, fast.data() + offset, n);
            InterleaveBgr0Plain(b, g, r, plain.data() + offset, n);
            ASSERT_EQ(fast, plain);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t* p = plain.data() + offset + 4 * i;
                ASSERT_TRUE(p[0] == b[i] && p[1] == g[i] && p[2] == r[i] && p[3] == 0) << i;
            }
            for (std::size_t i = offset + 4 * n; i < plain.size(); ++i) ASSERT_EQ(plain[i], 0xA5) << i;
        }
    }
}

}  // namespace
}  // namespace brennot::video

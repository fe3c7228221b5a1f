// Gathering bytes at a stride with SSE2, shared by the 4:2:0 kernel and the
// noise measure's kernels.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace brennot::video {

/// Every fourth byte of the 64 bytes at `p` (the low byte of each 32-bit
/// word), sixteen of them in order.
inline __m128i EveryFourthByteSse2(const std::uint8_t* p)
{
    const __m128i low = _mm_set1_epi32(0xff);
    const auto* q = reinterpret_cast<const __m128i*>(p);
    const __m128i a = _mm_and_si128(_mm_loadu_si128(q), low);
    const __m128i b = _mm_and_si128(_mm_loadu_si128(q + 1), low);
    const __m128i c = _mm_and_si128(_mm_loadu_si128(q + 2), low);
    const __m128i d = _mm_and_si128(_mm_loadu_si128(q + 3), low);
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

}  // namespace brennot::video

#endif

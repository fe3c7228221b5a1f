#pragma once
// The number of a new element of a numbered list (events, combinations,
// experiments, marker connections): one more than the last element's, 0 for
// an empty list; numbers may have gaps after deletions. A list read from a
// file may end in the largest number there is: the new element then takes
// the smallest number no element has.

#include <cstdint>
#include <limits>
#include <set>

namespace brennot {

template <class List, class NumberOf>
std::int32_t NextNumber(const List& list, NumberOf numberOf)
{
    if (list.empty()) return 0;
    const std::int32_t last = numberOf(*list.back());
    if (last < std::numeric_limits<std::int32_t>::max()) return last + 1;
    std::set<std::int32_t> used;
    for (const auto& element : list) used.insert(numberOf(*element));
    std::int32_t free = 0;
    while (used.count(free) != 0) ++free;
    return free;
}

/// The number an element's name shows: its number plus one, in 64 bits, as
/// a number read from a file may be the largest int (print it with %lld).
constexpr long long ShownNumber(std::int32_t number) { return static_cast<long long>(number) + 1; }

}  // namespace brennot

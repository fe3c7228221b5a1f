#pragma once
// Small text and integer helpers. Pure functions.

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace brennot::common {

/// True when every character is a blank (code 32); the empty text is blank,
/// a tab is not.
constexpr bool IsBlankText(std::string_view text)
{
    for (char c : text)
        if (c != ' ') return false;
    return true;
}

constexpr int MaxOfThree(int a, int b, int c) { return std::max({a, b, c}); }
constexpr int MinOfFour(int a, int b, int c, int d) { return std::min({a, b, c, d}); }

/// The nearest integer (halves away from zero), limited to the int range;
/// NaN gives 0.
inline int RoundToInt(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::lround(v));
}

}  // namespace brennot::common

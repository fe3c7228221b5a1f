/*
 * Puts the calling thread in the C locale around each standard library call and restores its
 * previous locale on return, also when the call fails.
 */
#include "platform/CLocale.h"

#include <cstdio>
#include <vector>

namespace brennot::platform {

locale_t cLocale()
{
    static const locale_t c = [] {
        locale_t l = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        // Should newlocale fail, the global locale stands in, so uselocale still gets a valid
        // handle.
        return l ? l : LC_GLOBAL_LOCALE;
    }();
    return c;
}

int vsnprintfC(char* buffer, std::size_t size, const char* format, va_list args)
{
    ScopedCLocale c;
    return std::vsnprintf(buffer, size, format, args);
}

int snprintfC(char* buffer, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vsnprintfC(buffer, size, format, args);
    va_end(args);
    return n;
}

std::string vformatC(const char* format, va_list args)
{
    ScopedCLocale c;
    char small[256];
    va_list copy;
    // The first pass uses up its list, so it runs on a copy and args stays fresh for a second
    // pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n leaves out the NUL: 255 characters still fit in small, 256 take the second pass with 257
    // bytes.
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

std::string formatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = vformatC(format, args);
    va_end(args);
    return s;
}

int sscanfC(const char* text, const char* format, ...)
{
    ScopedCLocale c;
    va_list args;
    va_start(args, format);
    const int n = std::vsscanf(text, format, args);
    va_end(args);
    return n;
}

}  // namespace brennot::platform

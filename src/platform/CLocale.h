#pragma once
// Formatting and parsing in the C locale, whatever locale the process runs
// in. The user-interface toolkit sets the user's locale at start-up, under
// which printf("%f") writes "1,5" and scanf reads "1,5" as 1.5; every text
// file and log line of the program must use "1.5".
//
// Threading: all of this may be used from any thread; ScopedCLocale changes
// only the calling thread's locale.

#include <cstdarg>
#include <cstddef>
#include <string>

#include <locale.h>

namespace brennot::platform {

/// The C locale as a locale object (created once, never freed).
locale_t cLocale();

/// Switches the calling thread to the C locale until destroyed.
class ScopedCLocale {
public:
    ScopedCLocale() : previous_(::uselocale(cLocale())) {}
    ~ScopedCLocale() { ::uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

/// printf into a string, in the C locale.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformatC(const char* format, va_list args);
/// snprintf in the C locale (same return value as snprintf).
int snprintfC(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintfC(char* buffer, std::size_t size, const char* format, va_list args);
/// sscanf in the C locale (same return value as sscanf).
int sscanfC(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

}  // namespace brennot::platform

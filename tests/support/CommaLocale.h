#pragma once
// Switches the process to a locale whose decimal separator is a comma, the
// way the user-interface toolkit sets the user's locale, and back again when
// destroyed. Text files must still read and write "1.5".
//
// Uses de_DE.UTF-8 for both the C library and C++ streams when installed
// (scripts/bootstrap generates it). Otherwise only C++ streams get a comma
// (a numpunct facet), and usesCLibrary() is false.

#include <clocale>
#include <locale>
#include <string>

namespace brennot::test {

class CommaLocale {
public:
    CommaLocale() : previousCpp_(std::locale())
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previousC_ = current ? current : "C";
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            cLibrary_ = true;
            try {
                std::locale::global(std::locale("de_DE.UTF-8"));
            } catch (...) {
                std::locale::global(std::locale(std::locale::classic(), new Comma));
            }
        } else {
            std::locale::global(std::locale(std::locale::classic(), new Comma));
        }
    }
    ~CommaLocale()
    {
        std::locale::global(previousCpp_);
        std::setlocale(LC_ALL, previousC_.c_str());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    /// True when printf and scanf of the C library use the comma too.
    bool usesCLibrary() const { return cLibrary_; }

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale previousCpp_;
    std::string previousC_;
    bool cLibrary_ = false;
};

}  // namespace brennot::test

/*
 * Reads the value at the start of a settings line, either by a scan in the C locale or by cutting
 * the string at a delimiter. No state is kept between calls. A scan stops at its first mismatch,
 * so outputs set to 0 beforehand stay 0 from there on.
 */
#include "settings/TextValues.h"

#include <cmath>

#include "platform/CLocale.h"

namespace brennot::settings {

using platform::sscanfC;

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";

}  // namespace

int ParseInt(const std::string& line)
{
    int v = 0;
    if (sscanfC(line.c_str(), "%d", &v) != 1) return 0;
    return v;
}

float ParseFloat(const std::string& line)
{
    float v = 0.0f;
    // "%f" also accepts words such as "inf" and "nan", which count as a successful conversion,
    // hence the separate finite test.
    if (sscanfC(line.c_str(), "%f", &v) != 1 || !std::isfinite(v)) return 0.0f;
    return v;
}

double ParseDouble(const std::string& line)
{
    double v = 0.0;
    if (sscanfC(line.c_str(), "%lf", &v) != 1 || !std::isfinite(v)) return 0.0;
    return v;
}

std::string ParseWord(const std::string& line)
{
    const std::size_t b = line.find_first_not_of(kBlanks);
    if (b == std::string::npos) return {};
    const std::size_t e = line.find_first_of(kBlanks, b);
    return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string ParseName(const std::string& line)
{
    const std::size_t cut = line.find_first_of("/\t");
    return cut == std::string::npos ? line : line.substr(0, cut);
}

RgbValue ParseColour(const std::string& line)
{
    int r = 0, g = 0, b = 0;
    char s1 = 0, s2 = 0;
    // Each %c takes whatever single character separates the numbers. "300,-1" gives 44, 255 and 0:
    // low bytes, then the untouched zero.
    sscanfC(line.c_str(), "%d%c%d%c%d", &r, &s1, &g, &s2, &b);
    return RgbValue{static_cast<std::uint8_t>(r & 0xFF), static_cast<std::uint8_t>(g & 0xFF),
                    static_cast<std::uint8_t>(b & 0xFF)};
}

void ParsePair(const std::string& line, int& a, int& b)
{
    a = b = 0;
    char s = 0;
    sscanfC(line.c_str(), "%d%c%d", &a, &s, &b);
}

void ParseQuad(const std::string& line, int& a, int& b, int& c, int& d)
{
    a = b = c = d = 0;
    char s1 = 0, s2 = 0, s3 = 0;
    sscanfC(line.c_str(), "%d%c%d%c%d%c%d", &a, &s1, &b, &s2, &c, &s3, &d);
}

void ParseFloatPair(const std::string& line, float& x, float& y)
{
    char s = 0;
    sscanfC(line.c_str(), "%f%c%f", &x, &s, &y);
}

bool ParseSectionTag(const std::string& line, short& id)
{
    char p[4];
    // All five conversions must succeed: "HZN_12" gives 12, while "HZN_x" stops after four and
    // leaves id unchanged.
    return sscanfC(line.c_str(), "%c%c%c%c%hd", &p[0], &p[1], &p[2], &p[3], &id) == 5;
}

}  // namespace brennot::settings

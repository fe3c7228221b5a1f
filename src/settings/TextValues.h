#pragma once
// The values of a text settings file's lines, as the reader takes them from
// the whole lines of its TextLineSource: each parser looks only at the start
// of its line, so a comment after the value is never read. Numbers are read
// in the C locale whatever locale the process runs in; a value the line does
// not hold gives 0 (a float or double that is not finite too).
//
// Pure functions of the line; any thread.

#include <string>

#include "settings/SettingsRecords.h"

namespace brennot::settings {

/// "%d".
int ParseInt(const std::string& line);
/// "%f", finite.
float ParseFloat(const std::string& line);
/// "%lf", finite.
double ParseDouble(const std::string& line);
/// The first white-space-delimited word; empty for a blank line.
std::string ParseWord(const std::string& line);
/// The line's characters before the first "/" or tab (not for paths).
std::string ParseName(const std::string& line);
/// "%d%c%d%c%d": three integers kept as their low bytes.
RgbValue ParseColour(const std::string& line);
/// "%d%c%d" and "%d%c%d%c%d%c%d": values the line does not hold give 0.
void ParsePair(const std::string& line, int& a, int& b);
void ParseQuad(const std::string& line, int& a, int& b, int& c, int& d);
/// "%f%c%f": values the line does not hold are left as they were.
void ParseFloatPair(const std::string& line, float& x, float& y);
/// A section line ("HZN_" and its number, "%c%c%c%c%hd"): true with the
/// signed 16-bit number after the first four characters, false when there
/// is none.
bool ParseSectionTag(const std::string& line, short& id);

}  // namespace brennot::settings

#pragma once
// Text of the CSV exports and result tables.
//
// Threading: plain functions.

#include <filesystem>
#include <string>
#include <string_view>

namespace brennot {

/// One CSV field of free text (names, descriptor values): quoted as RFC 4180
/// asks when it holds a comma, a quote or a line break; a leading "=", "+",
/// "-", "@", tab or carriage return that a spreadsheet would run as a
/// formula gets an apostrophe before it, unless the text is a plain number.
std::string CsvField(std::string_view text);

/// Saves an export safely (an export is the user's file: it stays writable).
bool SaveTextFile(const std::filesystem::path& path, std::string_view text);

}  // namespace brennot

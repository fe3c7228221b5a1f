#pragma once
// The line readers of the text settings files. Each call reads one line of
// at most 1023 characters (a longer line is continued by the next call) and
// parses its start, so a comment after the value is never looked at. Numbers
// are read in the C locale whatever locale the process runs in. "At end"
// means that no line could be read.
//
// A value that a line does not hold gives 0 for the single-value readers,
// the triple reader and the tag readers; the pair and quadruple readers leave
// such outputs unchanged. At end they all give zeros (or empty text).
//
// Threading: free functions; the LineInput is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/common/LineInput.h"
#include "platform/BinaryIO.h"

namespace brennot::common {

inline constexpr std::size_t kLineBufferSize = 1024;
inline constexpr std::size_t kSectionLineBufferSize = 100;

/// "%f%c%f": two floats separated by one character.
void ReadLineFloatPair(LineInput& in, float& first, float& second);
/// "%d%c%d": two integers separated by one character.
void ReadLineIntPair(LineInput& in, int& first, int& second);
/// "%d%c%d%c%d": three integers kept as their low bytes (a colour).
void ReadLineByteTriple(LineInput& in, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c);
/// "%d%c%d%c%d%c%d": four integers.
void ReadLineIntQuad(LineInput& in, int& a, int& b, int& c, int& d);
/// "%d": true when the integer is above 0.
bool ReadLineFlag(LineInput& in);
/// "%d".
int ReadLineInt(LineInput& in);
/// "%f".
float ReadLineFloat(LineInput& in);
/// "%lf".
double ReadLineDouble(LineInput& in);
/// "%s": the first white-space-delimited word. Returns 1, or -1 for a blank
/// line (word left as it was), or 0 at end (word emptied).
int ReadLineWord(LineInput& in, std::string& word);
/// The line's characters before the first "/" or tab, at most 1023; a line
/// with neither gives its whole text without the line break. Empty at end.
/// Not for paths: a "/" ends the text.
void ReadLineText(LineInput& in, std::string& text);
/// Tab-separated "%lf" values of one line, row after row, into rows x columns
/// doubles of a matrix whose rows lie rowStride doubles apart. Values the line
/// does not hold leave their cells as they were; at end nothing is written.
void ReadLineDoubleRow(LineInput& in, double* matrix, int rows, int columns, std::size_t rowStride);
/// Reads a line of at most 99 characters and returns the 16-bit number
/// after its first four characters (the "HZN_" of a section line); 0 at end
/// or when there is no number.
std::int16_t ReadSectionTag(LineInput& in);
/// The same ("%c%c%c%c%hd") on a given text.
std::int16_t ParseSectionTag(std::string_view line);

// The names the settings and experiment code uses for the same readers.
inline void ReadLineColour(LineInput& in, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    ReadLineByteTriple(in, r, g, b);
}
inline void ReadLineName(LineInput& in, std::string& text) { ReadLineText(in, text); }
inline void ReadLineMatrix(LineInput& in, double* matrix, int rows, int columns)
{
    ReadLineDoubleRow(in, matrix, rows, columns, static_cast<std::size_t>(columns));
}
inline std::int16_t ReadSectionLine(LineInput& in) { return ReadSectionTag(in); }
inline std::int16_t ReadLineSectionId(std::string_view line) { return ParseSectionTag(line); }

/// Binary settings files: the 4-byte record mark "HZN_" followed by the
/// unsigned 16-bit little-endian record type; 0 when either read fails or
/// the mark is not there.
std::uint16_t ReadRecordType(std::FILE* file);
std::uint16_t ReadRecordType(platform::ByteReader& reader);

}  // namespace brennot::common

#pragma once
// The byte layouts of the settings sections a recording's record set carries,
// and their conversion to and from the text settings format. A section's
// values are the lines the text settings writer produces for it; each record
// holds the same values in the same order, in fixed binary fields:
//
//   flag 1 byte, int 4, float 4, double 4 + 4, colour 3 (red, green, blue),
//   name 50 bytes NUL-terminated; 4-byte values start at a multiple of 4
//   from the record's start.
//
// Arrays of LEDs or markers (and the zones of a sequence) are variable-size
// records: the count n, then each array as one piece, packed.
//
// Going through the text lines keeps one meaning for every section: the
// record set is decoded back into text and applied by the text settings
// reader's own section parsers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brennot {
class StructSetRecord;
class StructSetWriter;
}  // namespace brennot

namespace brennot::settings {

/// One section of a text settings fragment: its id and its value lines.
struct TextSection {
    int id = 0;
    std::vector<std::string> lines;
};

/// Splits text written by the text settings writer into sections; the
/// comment of each value line (from "//") is dropped.
std::vector<TextSection> SplitTextSections(std::string_view text);

/// Whether the record set carries the section through its text lines.
bool HasRecordLayout(int id);

/// Appends the record of a text section; false when the id has no layout or
/// the lines do not fit it.
bool AddSectionRecord(const TextSection& section, StructSetWriter& set);

/// The text fragment ("HZN_<id>" and the value lines) of a record, ready for
/// the text settings reader; none for an id without a layout.
std::optional<std::string> RecordToText(const StructSetRecord& record);

/// The fixed size the layout of `id` needs (for a fixed-size id), so that
/// the layouts can be checked against the record-size table.
std::size_t LayoutSize(int id);

}  // namespace brennot::settings

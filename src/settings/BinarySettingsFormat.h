#pragma once
// The frame of the binary settings file: a 29-byte header, then records of a
// 4-byte mark "HZN_", a 16-bit record type and a payload whose size the type
// fixes (list records carry their element count inside the payload). All
// integers are little-endian, with no alignment between records.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/SettingsRecords.h"

namespace brennot::settings {

inline constexpr std::size_t kBinaryHeaderSize = 29;
inline constexpr const char* kBinaryHeaderText = "Brennox Application Settings";
inline constexpr const char* kBinaryHeaderOtherText = "Dorvena Application Settings";
inline constexpr std::int32_t kBinaryVersion = 420;
inline constexpr std::int32_t kMinBinaryVersion = 30;
inline constexpr std::size_t kRecordHeadSize = 6;

/// How the payload size of a record type is found.
struct RecordLayout {
    std::uint16_t type = 0;
    std::int32_t fixedSize = 0;    // bytes before the elements
    std::int32_t elementSize = 0;  // bytes per element (0: fixed size)
    std::int32_t countOffset = 0;  // offset of the int32 element count
    std::int32_t maxCount = 0;     // largest count a sound file holds
    // Payload offsets of the index keys (-1: key not used).
    std::int32_t viewKey = -1;
    std::int32_t subKey = -1;
    std::int32_t thirdKey = -1;
};

/// The layout of a known type, or none for a type this program does not know.
const RecordLayout* FindRecordLayout(std::uint16_t type);

/// Payload size of a record of `type` whose payload begins with `payload`
/// (at least the bytes up to the count); none when the type is unknown, the
/// count lies outside its range or more bytes are needed to tell.
std::optional<std::size_t> RecordPayloadSize(const RecordLayout& layout, std::span<const std::uint8_t> payload);

/// One field an older form of a record holds: its offset there and in the
/// current record.
struct OlderRecordField {
    std::uint8_t older;
    std::uint8_t current;
    std::uint8_t size;
};

/// An older form of a record: some of the current record's fields at other
/// offsets. It reads as the current record built from the source's current
/// settings (or, for a new element, from its defaults) with these fields
/// copied in, and is written as those fields of the current record.
struct OlderRecordForm {
    std::uint16_t type;
    std::uint16_t current;
    std::int32_t sourceAt;     // offset of the source word; -1: none
    bool fromCurrentSettings;  // else a new element's defaults
    std::span<const OlderRecordField> fields;
};

const OlderRecordForm* FindOlderRecordForm(std::uint16_t type);

// ---- records that hold one text section ---------------------------------------
//
// Most records hold the values of one text section. `lines` lists the
// section's value lines in order, each one token:
//   iN int32 at payload offset N     bN byte            fN float32
//   dN float64                       cN colour          tN byte of tenths
//   qN four int32 on one line        pN int32 plus one  sN:W name of W bytes
//   =V the number V                  $T the text T
//   =V@iN, =V@bN  the number V, which the payload also keeps as an int32 or
//                 a byte at offset N (a constant word of the record)
// The reader turns a payload into the section's lines by it, the writer
// places the section's values into a payload by it.

struct SectionLayout {
    std::uint16_t type;
    int section;
    int sourceAt;  // offset of the source word; -1: a file-wide record
    const char* lines;
};

const SectionLayout* FindSectionLayout(std::uint16_t type);

/// One token of a section layout's lines.
struct SectionField {
    char kind;
    int at;                 // payload offset; for '=' the number
    int width;              // for 's'
    std::string_view text;  // for '$'
    char storedAs = 0;      // for '=': 'i' or 'b' when the payload keeps the number
    int storedAt = -1;      // and its offset there
};

std::vector<SectionField> SectionFields(const SectionLayout& layout);

/// Builds the payload of a record that holds one text section: its index
/// keys where the record layout puts them, its constant words, then the
/// section's values, given
/// in the order of its lines (lines of a number or a text of their own take
/// no value), each at the offset the section layout names; every other byte
/// is zero. A value of the wrong kind, or a count of values other than the
/// layout's, leaves the payload unfinished (`Ok()` false).
class SectionPayloadWriter {
public:
    SectionPayloadWriter(const SectionLayout& layout, int view, int sub = -1, int third = -1);

    /// i, b (low byte) and p (stored one less) lines.
    SectionPayloadWriter& Int(int v);
    /// f, d and t (tenths, rounded, saturating) lines.
    SectionPayloadWriter& Real(double v);
    SectionPayloadWriter& Text(std::string_view v);
    SectionPayloadWriter& Colour(const RgbValue& c);
    SectionPayloadWriter& Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Colour(RgbValue{r, g, b}); }
    SectionPayloadWriter& Quad(int a, int b, int c, int d);

    bool Ok() const;
    /// The payload; empty when it is unfinished.
    std::vector<std::uint8_t> Take();

private:
    const SectionField* Next(std::string_view kinds);
    void Put(int at, std::span<const std::uint8_t> bytes);

    std::vector<SectionField> fields_;
    std::size_t next_ = 0;
    bool ok_ = true;
    std::vector<std::uint8_t> payload_;
};

}  // namespace brennot::settings

#pragma once
// The frame of the binary settings file: a 29-byte header, then records of a
// 4-byte mark "HZN_", a 16-bit record type and a payload whose size the type
// fixes (list records carry their element count inside the payload). All
// integers are little-endian, with no alignment between records.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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

}  // namespace brennot::settings

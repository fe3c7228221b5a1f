#include "settings/BinarySettingsFormat.h"

#include <algorithm>
#include <array>

#include "platform/BinaryIO.h"

namespace brennot::settings {

namespace {

constexpr RecordLayout Fixed(std::uint16_t type, std::int32_t size, std::int32_t view = -1, std::int32_t sub = -1,
                             std::int32_t third = -1)
{
    return RecordLayout{type, size, 0, 0, 0, view, sub, third};
}

constexpr RecordLayout List(std::uint16_t type, std::int32_t fixed, std::int32_t element, std::int32_t countAt,
                            std::int32_t maxCount, std::int32_t view = 0, std::int32_t sub = -1,
                            std::int32_t third = -1)
{
    return RecordLayout{type, fixed, element, countAt, maxCount, view, sub, third};
}

// LED and marker lists: this program keeps 3 LEDs and 12 markers and applies
// that many entries of a longer list, which a file may hold up to this count.
constexpr std::int32_t kListLimit = 32;

// Sorted by type.
constexpr std::array kLayouts{
    Fixed(10000, 20),
    Fixed(10001, 12),
    Fixed(10003, 8),
    Fixed(10004, 24, 0),
    Fixed(10007, 56, 0),
    Fixed(10008, 8, 0),
    Fixed(10009, 28, 4),
    Fixed(10010, 16, 0),
    Fixed(10011, 32, 24),
    Fixed(10012, 56, 48),
    List(10016, 8, 16, 4, kListLimit),
    List(10018, 8, 17, 4, kListLimit),
    List(10020, 8, 1, 4, kListLimit),
    List(10021, 8, 1, 4, kListLimit),
    Fixed(10022, 80, 0),
    Fixed(10025, 36, 0, 4, 8),
    Fixed(10026, 36, 0, 4, 8),
    Fixed(10027, 36, 0, 4, 8),
    List(10028, 36, 8, 32, 100000, 0, 4, 8),
    Fixed(10030, 76, 0, 4),
    List(10032, 8, 1, 4, kListLimit),
    List(10033, 8, 1, 4, kListLimit),
    Fixed(10034, 8, 0),
    Fixed(10035, 100, -1, 4),
    Fixed(10037, 8),
    Fixed(10039, 8),
    Fixed(10040, 52, 0),
    Fixed(10041, 12, 0),
    List(10043, 8, 1, 4, kListLimit),
    Fixed(10048, 52, 0),
    Fixed(10055, 48, 0),
    Fixed(10060, 24),
    Fixed(10061, 72, -1, 0),
    Fixed(10062, 76, 0, 4),
    Fixed(10063, 76, 0, 4),
    List(10065, 8, 11, 4, kListLimit),
    Fixed(10070, 32),
    Fixed(10071, 40),
    Fixed(10072, 40, 0),
    Fixed(10073, 20, 0),
    Fixed(10074, 24, 4),
    Fixed(10075, 1),
    Fixed(10076, 84, 0, 4),
    Fixed(10077, 88, 0, 4),
    Fixed(10079, 40, 0),
    Fixed(10081, 32, 0),
    Fixed(10083, 200, 0, 4),
    Fixed(10084, 100, 0, 4),
    Fixed(10085, 40),
    Fixed(10086, 68, -1, 0),
    Fixed(10087, 8, 0),
    Fixed(10088, 44, 0),  // the older whole-body record
    Fixed(10089, 56, 0),
    Fixed(10090, 16, 0, 4, 8),
    Fixed(10091, 8),
    Fixed(10092, 16, 0),
    List(10093, 8, 8, 4, kListLimit),
    Fixed(10094, 8),
    Fixed(10095, 4),
    Fixed(10096, 32, 0),
    Fixed(10097, 48, 0),
    Fixed(10098, 32, 0, 4),
    Fixed(10099, 16, 0),  // keyed by its view like the record it is the first part of
    Fixed(10100, 108, 0, 4),
    Fixed(10101, 108, -1, 4),
    Fixed(10102, 48, 0),
    Fixed(10103, 28, 0),
    Fixed(10104, 48, 0),
    Fixed(10105, 208, 0, 4),
    Fixed(10106, 64, -1, 0),
    Fixed(10107, 224, 0, 4),
    Fixed(10108, 32, 0),
    Fixed(10109, 40, 0),
    Fixed(10110, 40, 0),
    Fixed(10111, 44, 0),
};

// Recording outputs: timecode visible, location, format, colour; file name
// visible, location, colour; and (all but 10009, which begins with a word of
// its own) the frame number and the Nth-frame tag. No form holds the
// tracking-coordinates output or its file type.
constexpr OlderRecordField kDvr10009[] = {{4, 0, 4},   {8, 8, 4},   {12, 12, 4}, {16, 28, 4},
                                          {20, 16, 3}, {23, 32, 3}, {26, 4, 1},  {27, 25, 1}};
constexpr OlderRecordField kDvr10109[] = {{0, 0, 19}, {19, 24, 2}, {24, 28, 7}, {31, 35, 8}};
// The photometry view's first part: view, heat maps shown and their source, baseline.
constexpr OlderRecordField kPhotoView10099[] = {{0, 0, 16}};
// Tracking events: 10105 has one photometry threshold (the threshold value,
// raw or (F - F0)/F0 by its data source), 10083 neither the data source nor
// a photometry threshold of its own (the threshold value is the (F - F0)/F0 one).
constexpr OlderRecordField kEvent10105[] = {{0, 0, 108}, {112, 128, 96}};
constexpr OlderRecordField kEvent10083[] = {{0, 0, 104}, {104, 128, 96}};
// Combinations without the operands' types.
constexpr OlderRecordField kCombination100[] = {{0, 0, 76}, {76, 80, 8}, {84, 92, 16}};

constexpr OlderRecordForm kOlderForms[] = {
    {10009, 10111, 4, true, kDvr10009},        {10109, 10111, 0, true, kDvr10109},
    {10110, 10111, 0, true, kDvr10109},        {10099, 10104, 0, true, kPhotoView10099},
    {10105, 10107, 0, false, kEvent10105},     {10083, 10107, 0, false, kEvent10083},
    {10084, 10100, 0, false, kCombination100}, {10035, 10101, -1, false, kCombination100},
};

}  // namespace

const RecordLayout* FindRecordLayout(std::uint16_t type)
{
    const auto it = std::lower_bound(kLayouts.begin(), kLayouts.end(), type,
                                     [](const RecordLayout& l, std::uint16_t t) { return l.type < t; });
    return it != kLayouts.end() && it->type == type ? &*it : nullptr;
}

const OlderRecordForm* FindOlderRecordForm(std::uint16_t type)
{
    for (const OlderRecordForm& f : kOlderForms)
        if (f.type == type) return &f;
    return nullptr;
}

std::optional<std::size_t> RecordPayloadSize(const RecordLayout& layout, std::span<const std::uint8_t> payload)
{
    if (layout.elementSize == 0) return static_cast<std::size_t>(layout.fixedSize);
    if (payload.size() < static_cast<std::size_t>(layout.countOffset) + 4) return std::nullopt;
    platform::ByteReader r(payload);
    r.seek(static_cast<std::size_t>(layout.countOffset));
    const std::int32_t n = r.i32();
    if (n < 0 || n > layout.maxCount) return std::nullopt;
    return static_cast<std::size_t>(layout.fixedSize) + static_cast<std::size_t>(n) * layout.elementSize;
}

}  // namespace brennot::settings

/*
 * Describes binary settings records by tables and builds the payloads of those that hold a single
 * text section. One table gives each record type its size and the offsets of its keys, a second
 * maps older record forms to newer ones, and a third lists a section's lines as short tokens.
 * SectionPayloadWriter parses those tokens, writes the keys and constants at once, and then takes
 * the values strictly in line order through its typed setters. A wrong kind, a missing value or a
 * write out of bounds marks the writer as failed, and Take then returns nothing.
 */
#include "settings/BinarySettingsFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/BinaryIO.h"

namespace brennot::settings {

namespace {

constexpr RecordLayout Fixed(std::uint16_t type, std::int32_t size, std::int32_t view = -1, std::int32_t sub = -1,
                             std::int32_t third = -1)
{
    // An element size of 0 marks the record as fixed; RecordPayloadSize and SectionPayloadWriter
    // both test for it. A key offset of -1 means that the record has no such key.
    return RecordLayout{type, size, 0, 0, 0, view, sub, third};
}

constexpr RecordLayout List(std::uint16_t type, std::int32_t fixed, std::int32_t element, std::int32_t countAt,
                            std::int32_t maxCount, std::int32_t view = 0, std::int32_t sub = -1,
                            std::int32_t third = -1)
{
    // The payload is a fixed part followed by as many elements as the 32-bit count at countAt
    // says. Unlike Fixed, the view key is taken to be at offset 0 unless given.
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
// Each entry is an offset in the older record, an offset in the newer one and a length. The last
// one takes bytes 31 to 38 of the 40-byte record to 35 to 42 of the 44-byte one. Record 10110 has
// the same size and shares this map.
constexpr OlderRecordField kDvr10109[] = {{0, 0, 19}, {19, 24, 2}, {24, 28, 7}, {31, 35, 8}};
// The photometry view's first part: view, heat maps shown and their source, baseline.
constexpr OlderRecordField kPhotoView10099[] = {{0, 0, 16}};
// Tracking events: 10105 has one photometry threshold (the threshold value,
// raw or (F - F0)/F0 by its data source), 10083 neither the data source nor
// a photometry threshold of its own (the threshold value is the (F - F0)/F0 one).
constexpr OlderRecordField kEvent10105[] = {{0, 0, 108}, {112, 128, 96}};
// The second range ends both records exactly: 104 + 96 = 200 and 128 + 96 = 224. Bytes 104 to 127
// of the newer record have no source in the older one.
constexpr OlderRecordField kEvent10083[] = {{0, 0, 104}, {104, 128, 96}};
// Combinations without the operands' types.
constexpr OlderRecordField kCombination100[] = {{0, 0, 76}, {76, 80, 8}, {84, 92, 16}};

// Each row starts with the older type and the newer type whose offsets its map uses. The third
// number equals the view offset that kLayouts gives the older type, -1 for none; keep the two in
// step.
constexpr OlderRecordForm kOlderForms[] = {
    {10009, 10111, 4, true, kDvr10009},        {10109, 10111, 0, true, kDvr10109},
    {10110, 10111, 0, true, kDvr10109},        {10099, 10104, 0, true, kPhotoView10099},
    {10105, 10107, 0, false, kEvent10105},     {10083, 10107, 0, false, kEvent10083},
    {10084, 10100, 0, false, kCombination100}, {10035, 10101, -1, false, kCombination100},
};

// Records that hold one text section, by their section's lines.
// clang-format off
constexpr SectionLayout kSectionLayouts[] = {
    {10001, 1001, -1, "=1@i0 =0@i4 i8"},
    {10003, 1003, -1, "i0 b4"},
    {10004, 1004, 0, "i0 i4 i8 f12 i16 i20"},
    {10008, 1008, 0, "$NA t4 t5"},
    {10010, 1010, 0, "b15 i4 i8 c12"},
    {10011, 1011, 24, "q0 d16"},
    {10012, 1012, 48, "q0 d32 q16 d40"},
    {10022, 1022, 0, "i4 s8:52 b74 b75 c68 c71 b76 i60 i64"},
    {10034, 1034, 0, "b4 b5"},
    {10037, 1037, -1, "d0"},
    {10039, 1039, -1, "i0 i4"},
    {10041, 1041, 0, "=1@b8 i4 =1@b9"},
    {10055, 1055, 0, "b36 b37 i4 b39 b40 i8 i12 b41 c16 b42 c19 b43 b44 b45 c22 f28 f32"},
    {10072, 1072, 0, "i4 b36 i8 i12 b37 i16 i20 b38 b39 c24 c27 c30 c33"},
    {10073, 1073, 0, "i4 b17 b18 i8 i12 b16"},
    {10074, 1074, 4, "i0 b8 i12 i16 i20"},
    {10076, 1076, 0, "i8 s12:52 b78 b79 c72 c75 b80 b81 i64 i68"},
    {10077, 1077, 0, "i8 s12:52 b86 b87 c80 c83 i64 i68 i72 i76"},
    {10079, 1079, 0, "i4 i8 i12 i16 b36 i20 i24 i28 f32"},
    {10081, 1081, 0, "i4 i8 i12 i16 b28 i20 f24"},
    {10085, 1085, -1, "i0 i4 i8 i12 i16 i20 i24 i28 i32 i36"},
    {10087, 1087, 0, "b4"},
    {10089, 1091, 0, "b43 b44 i4 =0 b46 b47 i8 i12 b48 c28 b49 c31 b50 c34 b51 c37 i16 b52 b53 b54 c40 f20 f24"},
    {10091, 10091, -1, "b0 b1"},
    {10092, 1088, 0, "i4 b8 i12"},
    {10095, 1093, -1, "i0"},
    {10097, 1095, 0, "b36 b37 i4 b38 b39 b40 i8 i12 b41 c16 b42 c19 b43 b44 b45 c22 f28 f32"},
    {10102, 1100, 0, "b36 b37 i4 b38 b39 b40 i8 i12 b41 c16 b42 c19 b43 b44 b45 c22 b46 f28 f32"},
    {10103, 1101, 0, "i0 i4 i8 i12 f16 i20 i24"},
    {10104, 1102, 0, "p0 b4 i8 b12 f16 f20 b24 f28 f32 b36 f40 f44"},
    {10108, 1108, 0, "i4 i8 i12 i16 b28 i20 f24"},
    // The record holds no AVI flag: a source restored from it records AVI.
    {10111, 1110, 0, "=1 =0 b19 i20 b4 b24 i8 i12 c16 b25 i28 c32 b35 i36 c40"},
};
// clang-format on

int Number(const char*& p)
{
    // Leaves p on the first character that is not a digit, which is how SectionFields finds a
    // following ':' or '@'. Without any digits the result is 0.
    bool negative = *p == '-';
    if (negative) ++p;
    int v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    return negative ? -v : v;
}

std::uint8_t TenthsByte(double v)
{
    // Kept in one byte as tenths, rounded (a value read back as 0.7 must not
    // become 0.6 on the next save); out-of-range values saturate.
    const double t = std::round(v * 10.0);
    // Written as a negated comparison so that NaN also gives 0; converting NaN to an integer would
    // be undefined. At the other end 25.5 gives 255, and so does anything larger.
    if (!(t >= 0.0)) return 0;
    return t > 255.0 ? 255 : static_cast<std::uint8_t>(t);
}

}  // namespace

const SectionLayout* FindSectionLayout(std::uint16_t type)
{
    // Null for a type that has no single-section layout, list records among them.
    for (const SectionLayout& l : kSectionLayouts)
        if (l.type == type) return &l;
    return nullptr;
}

// Splits the line string into tokens: a kind letter, then its payload offset. For example "s8:52"
// is a text at offset 8, 52 bytes wide, and "=1@i0" is the constant 1, stored as a 32-bit integer
// at offset 0.
std::vector<SectionField> SectionFields(const SectionLayout& layout)
{
    std::vector<SectionField> fields;
    for (const char* p = layout.lines; *p;) {
        const char kind = *p++;
        if (kind == ' ') continue;
        SectionField f{kind, 0, 0, {}};
        if (kind == '$') {
            const char* begin = p;
            while (*p && *p != ' ') ++p;
            // The view points into the layout's own string, so the field is valid only as long as
            // that string is.
            f.text = std::string_view(begin, static_cast<std::size_t>(p - begin));
        } else {
            f.at = Number(p);
            if (kind == 's' && *p == ':') {
                ++p;
                f.width = Number(p);
            }
            // For '=' the number just read is the constant itself, not an offset. Without the '@'
            // part storedAs stays 0, and the constant has no place in the payload.
            if (kind == '=' && *p == '@' && (p[1] == 'i' || p[1] == 'b')) {
                f.storedAs = p[1];
                p += 2;
                f.storedAt = Number(p);
            }
        }
        fields.push_back(f);
    }
    return fields;
}

SectionPayloadWriter::SectionPayloadWriter(const SectionLayout& layout, int view, int sub, int third)
    : fields_(SectionFields(layout))
{
    const RecordLayout* record = FindRecordLayout(layout.type);
    // Only fixed-size records hold one section.
    if (!record || record->elementSize != 0) {
        // The payload stays empty here, so later setters fail the bounds check in Put instead of
        // writing anywhere.
        ok_ = false;
        return;
    }
    // Zero-filled, so bytes that no key, constant or value covers are written as 0.
    payload_.assign(static_cast<std::size_t>(record->fixedSize), 0);
    const auto key = [&](std::int32_t at, int v) {
        if (at < 0) return;
        platform::ByteWriter w;
        w.I32(v);
        Put(at, w.data());
    };
    // Keys go in before the values, so a value at the same offset wins: in record 10103 the first
    // line, i0, replaces the view key.
    key(record->viewKey, view);
    key(record->subKey, sub);
    key(record->thirdKey, third);
    key(layout.sourceAt, view);
    for (const SectionField& f : fields_) {
        // Constants with a place in the record are stored now, because Next skips them and no
        // setter is called for them.
        if (f.kind != '=' || !f.storedAs) continue;
        platform::ByteWriter w;
        if (f.storedAs == 'b')
            w.U8(static_cast<std::uint8_t>(f.at));
        else
            w.I32(f.at);
        Put(f.storedAt, w.data());
    }
}

// Gives the next line that takes a value, provided its kind is one of those the setter accepts. On
// a mismatch the position stays on that line, but ok_ is now false and no later call sets it back,
// so one wrong call spoils the whole payload.
const SectionField* SectionPayloadWriter::Next(std::string_view kinds)
{
    while (next_ < fields_.size() && (fields_[next_].kind == '=' || fields_[next_].kind == '$')) ++next_;
    if (next_ >= fields_.size() || kinds.find(fields_[next_].kind) == std::string_view::npos) {
        ok_ = false;
        return nullptr;
    }
    return &fields_[next_++];
}

void SectionPayloadWriter::Put(int at, std::span<const std::uint8_t> bytes)
{
    // The sign is tested first, since a negative offset would become a huge number in the cast. A
    // range that does not fit is dropped whole, never cut short.
    if (at < 0 || static_cast<std::size_t>(at) + bytes.size() > payload_.size()) {
        ok_ = false;
        return;
    }
    std::memcpy(payload_.data() + at, bytes.data(), bytes.size());
}

SectionPayloadWriter& SectionPayloadWriter::Int(int v)
{
    // Kind 'b' keeps the low eight bits in one byte, 'i' the full 32 bits. Kind 'p' stores one
    // less than the value given, so 1 is stored as 0.
    const SectionField* f = Next("ibp");
    if (!f) return *this;
    platform::ByteWriter w;
    if (f->kind == 'b')
        w.U8(static_cast<std::uint8_t>(v));
    else
        w.I32(f->kind == 'p' ? v - 1 : v);
    Put(f->at, w.data());
    return *this;
}

SectionPayloadWriter& SectionPayloadWriter::Real(double v)
{
    // The layout, not the caller, picks the form: 'f' is a 32-bit float, 'd' a 64-bit one, and 't'
    // a byte of tenths, where 0.7 becomes 7.
    const SectionField* f = Next("fdt");
    if (!f) return *this;
    platform::ByteWriter w;
    if (f->kind == 'f')
        w.F32(static_cast<float>(v));
    else if (f->kind == 'd')
        w.F64(v);
    else
        w.U8(TenthsByte(v));
    Put(f->at, w.data());
    return *this;
}

SectionPayloadWriter& SectionPayloadWriter::Text(std::string_view v)
{
    const SectionField* f = Next("s");
    if (!f) return *this;
    platform::ByteWriter w;
    // The width comes from the token, so the text takes up the same room whatever its length.
    w.FixedString(v, static_cast<std::size_t>(f->width));
    Put(f->at, w.data());
    return *this;
}

SectionPayloadWriter& SectionPayloadWriter::Colour(const RgbValue& c)
{
    const SectionField* f = Next("c");
    if (!f) return *this;
    // Three bytes in the order red, green, blue, which is why colour offsets in the tables can lie
    // 3 apart, as in c24 c27 c30 c33.
    const std::uint8_t bytes[3] = {c.red, c.green, c.blue};
    Put(f->at, bytes);
    return *this;
}

SectionPayloadWriter& SectionPayloadWriter::Quad(int a, int b, int c, int d)
{
    const SectionField* f = Next("q");
    if (!f) return *this;
    platform::ByteWriter w;
    // One line with four numbers takes 16 bytes: in record 10012, q0 covers bytes 0 to 15 and q16
    // bytes 16 to 31.
    for (int v : {a, b, c, d}) w.I32(v);
    Put(f->at, w.data());
    return *this;
}

bool SectionPayloadWriter::Ok() const
{
    // Trailing lines of their own number or text take no value.
    std::size_t end = next_;
    while (end < fields_.size() && (fields_[end].kind == '=' || fields_[end].kind == '$')) ++end;
    // True only when every line that takes a value has got one. For "=1@b8 i4 =1@b9" a single Int
    // is enough: it leaves next_ at 2, and the loop passes the last constant.
    return ok_ && end == fields_.size();
}

std::vector<std::uint8_t> SectionPayloadWriter::Take()
{
    if (!Ok()) return {};
    // Hands the buffer over, so call this once, after the last setter.
    return std::move(payload_);
}

const RecordLayout* FindRecordLayout(std::uint16_t type)
{
    // The binary search needs kLayouts in ascending order of type; an entry out of place could
    // make others impossible to find. For 10002 it stops at 10003, and the comparison below turns
    // that into null.
    const auto it = std::lower_bound(kLayouts.begin(), kLayouts.end(), type,
                                     [](const RecordLayout& l, std::uint16_t t) { return l.type < t; });
    return it != kLayouts.end() && it->type == type ? &*it : nullptr;
}

const OlderRecordForm* FindOlderRecordForm(std::uint16_t type)
{
    // Null means that the type is not listed as an older form.
    for (const OlderRecordForm& f : kOlderForms)
        if (f.type == type) return &f;
    return nullptr;
}

std::optional<std::size_t> RecordPayloadSize(const RecordLayout& layout, std::span<const std::uint8_t> payload)
{
    // A fixed record's size comes from the table alone; the payload is not looked at, so the
    // caller has to compare its length.
    if (layout.elementSize == 0) return static_cast<std::size_t>(layout.fixedSize);
    // The count has to be present in full before it is read: with the count at offset 4, at least
    // 8 bytes are needed.
    if (payload.size() < static_cast<std::size_t>(layout.countOffset) + 4) return std::nullopt;
    platform::ByteReader r(payload);
    r.Seek(static_cast<std::size_t>(layout.countOffset));
    const std::int32_t n = r.I32();
    // Limiting the count before the multiplication keeps a damaged one from giving a huge size.
    // Record 10016 with 3 entries gives 8 + 3 * 16 = 56 bytes; a count of 33 gives no size.
    // Whether the payload really holds that many bytes is not checked here.
    if (n < 0 || n > layout.maxCount) return std::nullopt;
    return static_cast<std::size_t>(layout.fixedSize) + static_cast<std::size_t>(n) * layout.elementSize;
}

}  // namespace brennot::settings

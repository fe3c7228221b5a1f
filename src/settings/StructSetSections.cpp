// Section layouts of the record set and their text conversion.

#include "settings/StructSetSections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/video/StructSet.h"
#include "platform/CLocale.h"
#include "settings/SettingsSections.h"

namespace brennot::settings {

using platform::formatC;
using platform::sscanfC;

namespace {

// A layout is a list of fields, one per text line, separated by spaces:
//   i int, b flag (1 byte), y byte, h 16-bit int, f float, g float at any
//   offset, d double, B a real as tenths in one byte, c colour, p two ints,
//   q four ints, n name (50 bytes; nW: W bytes), K<v> a line holding the
//   constant v that the record does not store, T the value lines that hang
//   on an event's target (the int before it): an int for a zone or
//   sequence, one real for speed and angles, two reals for photometry
//   (older events: T1 one real for photometry, T0 none, Tz none for
//   photometry and the second angle kind; these hold one real at most).
// A layout beginning with "#" is a variable-size record: its first line is
// the count n, "*x" an array of n values, "=x" one value; with "#R" the
// arrays are written item by item in the text (all values of item 1, then
// of item 2, ...), in the record array by array.
struct SectionLayout {
    // Converts settings sections between text lines and binary records, in both directions from
    // one table of field lists. SplitTextSections cuts a text into sections, AddSectionRecord
    // turns one section into a record of a StructSetWriter, and RecordToText writes a record as
    // text again. Both conversions walk the fields in table order with the sizes and alignment
    // from FieldSize and FieldAlign, so those two functions fix the byte layout. Lines are matched
    // to fields by position alone. `lastInt` carries the latest int field along the walk, because
    // an event's target decides how many value lines follow it.
    int id;
    const char* fields;
};

// A new entry may use only letters that FieldSize, FieldAlign, PutValue and ValueLine all handle,
// since an unknown letter takes no bytes. A fixed layout must also fit the size
// StructSet::RecordSize gives for its id, or AddSectionRecord refuses it. Example: "i b" puts the
// int at offset 4, after the id, and the flag at 8.
constexpr SectionLayout kLayouts[] = {
    {section::kExperimentCommon, "i b"},
    {section::kFileSettings, "n512 B B"},
    {section::kCalib, "b i i c"},
    {section::kCalibOneBar, "q d"},
    {section::kCalibTwoBars, "q d q d"},
    {section::kLedSingle, "# *b *c *c *c *c *c"},
    {section::kMarkerSingle, "# *b *c *y *c *c *c *c"},
    {section::kLedAvgCentGrav, "# *b"},
    {section::kMarkerAvgCentGrav, "# *b"},
    {section::kZoneSequence, "# =i =n =b =b =c =c *i"},
    {section::kLedOutputs, "# *b"},
    {section::kMarkerOutputs, "# *b"},
    {section::kBodyOutputs, "b b"},
    {section::kSpeedWindow, "d"},
    {section::kFrameSize, "i i"},
    {section::kSyncOutputs, "b i b"},
    {section::kMarkerSensitivity, "# *y"},
    {section::kExtSender, "i n20"},
    {section::kConnection3D, "i n i i c"},
    {section::kMarkerConnection, "i n i i c"},
    {section::kLedConnection, "i n i i c"},
    {section::kMarkerColorRanges, "#R *h *y *y *y *y *y"},
    {section::kReconstruct3D, "b b i d d b b i i"},
    {section::kBody, "i i i i i i i b b c c c c"},
    {section::kLedGeneral, "K3 b b i i i"},
    {section::kCameraFireflyColor, "i i i i b i i i f"},
    {section::kCameraFireflyMono, "i i i i b i f"},
    {section::kConditions, "i i i i i i i i i i"},
    {section::kInputEvent, "i n c b i"},
    {section::kJitter, "b"},
    {section::kMarkerGeneral, "K12 b y"},
    {section::kMarkerSizes, "#R *i *i"},
    {section::kCommonEvents, "b b i"},
    {section::kCompression, "i"},
    {section::kSourceComb, "i i n c b i i i i i i i i i f"},
    {section::kGlobalComb, "i n c b i i i i i i i i i f"},
    {section::kDrawing, "b b i b b b i i b c b c b b b c b f f"},
    {section::kPhotoVisualiz, "i b i b f f b f f b f f"},
    {section::kPhotoLed, "i n g g b"},
    {section::kTrackEvent, "i n c b i T d i i b i i i p p p p i i f i i i i i i i i i i d"},
    {section::kCameraGrasshopper, "i i i i b i f"},
    {section::kDvr, "b b b i b b i i c b i c b i c"},
    // Older forms of sections, as the text settings reader takes them.
    {section::kCommonOld, "i i i"},
    {section::kConditionsOld, "b i i i b i i i"},
    {section::kDvrOldest, "b b b b i i c b i c"},
    {section::kDvrOld, "b b b b i i c b i c b i c"},
    {section::kBodyOldest, "i i i i i b b c c c c"},
    {section::kBodyOld, "i i i i i i b b c c c c"},
    {section::kLedGeneralOld, "K3 b b i i"},
    {section::kMarkerGeneralOldest, "K12 b y i"},
    {section::kMarkerGeneralOld, "K12 b y i"},
    {section::kMarkerGeneralOld1074, "K12 b y i i"},
    {section::kLedConnectionOldest, "i i c"},
    {section::kMarkerConnectionOldest, "i i c"},
    {section::kLedConnectionOld, "i i i c"},
    {section::kMarkerConnectionOld, "i i i c"},
    {section::kDrawingOldest, "b b i b i i b c b c b b b c B B"},
    {section::kDrawingOld1038, "b b i b i i b c b c b b b c f f"},
    {section::kDrawingOld1055, "b b i b b i i b c b c b b b c f f"},
    {section::kDrawingOld1095, "b b i b b b i i b c b c b b b c f f"},
    {section::kTrackEventOldest, "i n c b i Tz d d i b i i p p i i d"},
    {section::kTrackEventOld1054, "i n c b i T0 d d i b i i p p p p i i d"},
    {section::kTrackEventOld1078, "i n c b i T0 d i i b i i p p p p i i d"},
    {section::kTrackEventOld1083, "i n c b i T1 d i i b i i p p p p i i f i i i i i i i i i i d"},
    {section::kTrackEventOld1103, "i n c b i T1 d i i b i i i p p p p i i f i i i i i i i i i i d"},
    {section::kSourceCombOld, "i i n c b i i i i i i i f"},
    {section::kGlobalCombOld, "i n c b i i i i i i i f"},
    {section::kConnection3DOldest, "i i c"},
    {section::kConnection3DOld, "i i i c"},
    {section::kReconstruct3DOld, "b b b i d d"},
};

// The last byte of a name field stays zero, so a plain `n` holds at most 49 bytes of text.
constexpr std::size_t kNameWidth = 50;

const char* FindLayout(int id)
{
    for (const SectionLayout& l : kLayouts)
        if (l.id == id) return l.fields;
    return nullptr;
}

// Splits a layout at its spaces: "# *b *c" gives "#", "*b" and "*c". Repeated spaces produce no
// empty entries, so callers can read the first character of every field without a check.
std::vector<std::string> Fields(const char* layout)
{
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = layout; *p; ++p) {
        if (*p == ' ') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    // The last field has no space after it, so the loop leaves it in `cur`.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// "n20" gives 20 and a bare "n" gives the default width. Whatever follows the letter must be a
// number, as std::stoul throws otherwise.
std::size_t NameWidth(const std::string& f) { return f.size() > 1 ? std::stoul(f.substr(1)) : kNameWidth; }

/// Bytes one value of the field takes, and the multiple its offset keeps in
/// a fixed-size record.
std::size_t FieldSize(const std::string& f)
{
    switch (f[0]) {
    case 'b':
    case 'y':
    case 'B': return 1;
    case 'h': return 2;
    case 'i':
    case 'f':
    case 'g': return 4;
    case 'd': return 8;
    case 'c': return 3;
    case 'p': return 8;
    case 'q': return 16;
    case 'n': return NameWidth(f);
    // Four bytes for the int, then room for reals of eight bytes each: 4 + 16 = 20 in the current
    // form, 4 + 8 = 12 in the older ones.
    case 'T': return f.size() > 1 ? 12 : 20;  // an int or reals
    // Constants written as K end up here, as they take no room in the record.
    default: return 0;
    }
}

// Doubles keep a multiple of 4, not 8, so a compiler's usual struct layout cannot stand in for
// these offsets. Field `g` differs from `f` only here: it falls to the default and follows the
// previous field without a gap.
std::size_t FieldAlign(const std::string& f)
{
    switch (f[0]) {
    case 'i':
    case 'f':
    case 'd':
    case 'p':
    case 'q':
    case 'T': return 4;
    case 'h': return 2;
    default: return 1;
    }
}

// Rounds up to the next multiple of `a`, which must not be 0: 62 with 4 gives 65 / 4 * 4 = 64,
// while 64 stays 64.
std::size_t Align(std::size_t at, std::size_t a) { return (at + a - 1) / a * a; }

// ---- line values ---------------------------------------------------------

std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t b = line.find_first_not_of(" \t\r", i);
        // Only blanks are left, so the line ends without adding an empty token.
        if (b == std::string::npos) break;
        const std::size_t e = line.find_first_of(" \t\r", b);
        out.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
        // A token that runs to the end of the line has no blank after it; moving to the line's
        // size ends the loop.
        i = e == std::string::npos ? line.size() : e;
    }
    return out;
}

// A missing token or one that is not a number gives 0, so short lines fill with zeros instead of
// failing. Parsing stops at the first character that does not fit, so "12.7" gives 12.
long long IntToken(const std::vector<std::string>& t, std::size_t k)
{
    long long v = 0;
    if (k < t.size()) sscanfC(t[k].c_str(), "%lld", &v);
    return v;
}

double RealToken(const std::vector<std::string>& t, std::size_t k)
{
    double v = 0.0;
    if (k < t.size()) sscanfC(t[k].c_str(), "%lf", &v);
    // The %lf conversion also accepts words such as "inf" and "nan"; these become 0.0 and so never
    // reach a record.
    return std::isfinite(v) ? v : 0.0;
}

// Out-of-range values stick to the nearest limit instead of wrapping: 300 becomes 255, where a
// bare cast would give 44.
std::uint8_t ByteOf(long long v) { return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255)); }
std::int32_t IntOf(long long v) { return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

/// Writes one value of field `f` from `line` at `out` (sized by FieldSize).
void PutValue(const std::string& f, const std::string& line, std::uint8_t* out, long long& lastInt)
{
    const std::vector<std::string> t = Tokens(line);
    // Writes byte by byte, low byte first, so the result does not depend on the machine and `p`
    // needs no alignment, which matters for fields placed at any offset.
    auto put32 = [](std::uint8_t* p, std::uint32_t u) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
    };
    auto putInt = [&](std::uint8_t* p, long long v) { put32(p, static_cast<std::uint32_t>(IntOf(v))); };
    auto putFloat = [&](std::uint8_t* p, double v) {
        const float x = static_cast<float>(v);
        std::uint32_t u;
        std::memcpy(&u, &x, 4);
        put32(p, u);
    };
    auto putDouble = [&](std::uint8_t* p, double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        // The low half goes first, which makes the eight bytes run from least to most significant.
        put32(p, static_cast<std::uint32_t>(u));
        put32(p + 4, static_cast<std::uint32_t>(u >> 32));
    };
    switch (f[0]) {
    case 'b':
    case 'y': *out = ByteOf(IntToken(t, 0)); break;
    // Rounds to the nearest tenth, so a product just below a whole number is not cut to the one
    // before. 1.5 is stored as 15, and anything above 25.5 ends at 255.
    case 'B': *out = ByteOf(std::llround(RealToken(t, 0) * 10.0)); break;
    case 'h': {
        // The value is limited as a signed number and then shifted as an unsigned one: -2 becomes
        // 0xFFFE, stored as FE FF.
        const auto v = static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::clamp<long long>(IntToken(t, 0), -32768, 32767)));
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        break;
    }
    case 'i':
        // No other field kind updates `lastInt`, so a target field must have its selecting int as
        // the nearest int field before it.
        lastInt = IntToken(t, 0);
        putInt(out, lastInt);
        break;
    case 'f':
    case 'g': putFloat(out, RealToken(t, 0)); break;
    case 'd': putDouble(out, RealToken(t, 0)); break;
    case 'c':
        // The three parts of a colour share one line; a part that is missing becomes 0.
        for (std::size_t k = 0; k < 3; ++k) out[k] = ByteOf(IntToken(t, k));
        break;
    case 'p':
    case 'q':
        // Two or four ints from a single line, four bytes apart.
        for (std::size_t k = 0; k < (f[0] == 'p' ? 2u : 4u); ++k) putInt(out + 4 * k, IntToken(t, k));
        break;
    case 'n': {
        // The name as the line holds it (no comment), cut to its field.
        std::string name = line;
        while (!name.empty() && (name.back() == '\t' || name.back() == ' ' || name.back() == '\r')) name.pop_back();
        // With a width of 50, a name of 60 bytes keeps its first 49.
        const std::size_t width = NameWidth(f);
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the field comes zeroed; its last byte stays 0
        std::memcpy(out, name.data(), std::min(name.size(), width - 1));
        break;
    }
    default: break;
    }
}

/// The text line of one value at `p` (FieldSize bytes).
std::string ValueLine(const std::string& f, const std::uint8_t* p, long long& lastInt)
{
    // Mirrors the byte order PutValue writes; each byte is widened to unsigned first, so the shift
    // by 24 cannot run into a sign bit.
    auto get32 = [](const std::uint8_t* q) {
        return static_cast<std::uint32_t>(q[0]) | static_cast<std::uint32_t>(q[1]) << 8 |
               static_cast<std::uint32_t>(q[2]) << 16 | static_cast<std::uint32_t>(q[3]) << 24;
    };
    auto getInt = [&](const std::uint8_t* q) { return static_cast<std::int32_t>(get32(q)); };
    auto getFloat = [&](const std::uint8_t* q) {
        const std::uint32_t u = get32(q);
        float v;
        std::memcpy(&v, &u, 4);
        // Text never shows "nan" or "inf": a non-finite stored value is written as 0.
        return std::isfinite(v) ? v : 0.0f;
    };
    auto getDouble = [&](const std::uint8_t* q) {
        const std::uint64_t u = get32(q) | static_cast<std::uint64_t>(get32(q + 4)) << 32;
        double v;
        std::memcpy(&v, &u, 8);
        return std::isfinite(v) ? v : 0.0;
    };
    switch (f[0]) {
    case 'b':
    case 'y': return formatC("%d", p[0]);
    case 'B': return formatC("%.1f", p[0] / 10.0);
    // The two bytes combine to a value from 0 to 65535, and the 16-bit cast brings the sign back:
    // FE FF reads as -2.
    case 'h': return formatC("%d", static_cast<std::int16_t>(p[0] | p[1] << 8));
    // Remembered for a target field that may follow, just as PutValue does when writing.
    case 'i': lastInt = getInt(p); return formatC("%d", getInt(p));
    case 'f':
    // Nine significant digits are enough to get the same float back from the text, and the 17 used
    // for doubles below do the same for them.
    case 'g': return formatC("%.9g", static_cast<double>(getFloat(p)));
    case 'd': return formatC("%.17g", getDouble(p));
    // Tabs keep the parts on one line, and Tokens splits at them when the text is read again.
    case 'c': return formatC("%d\t%d\t%d", p[0], p[1], p[2]);
    case 'p': return formatC("%d\t%d", getInt(p), getInt(p + 4));
    case 'q': return formatC("%d\t%d\t%d\t%d", getInt(p), getInt(p + 4), getInt(p + 8), getInt(p + 12));
    case 'n': {
        // Stop at a character that would end a text value.
        std::string s;
        // Bounded by the field's width, since a record's name may fill it without a closing zero.
        for (std::size_t i = 0; i < NameWidth(f); ++i) {
            const char c = static_cast<char>(p[i]);
            // The slash is among the stops because SplitTextSections cuts a line at "//". A single
            // one already ends the name, so "AB/C" comes out as "AB".
            if (c == '\0' || c == '\n' || c == '\r' || c == '\t' || c == '/') break;
            s += c;
        }
        return s;
    }
    default: return {};
    }
}

/// The event target's value lines: the count of lines for the target in
/// the section form of field `f`.
int TargetLines(long long target, const std::string& f)
{
    // The character after T tells the section's form; '\0' stands for the current form, which has
    // none.
    const char form = f.size() > 1 ? f[1] : '\0';
    switch (target) {
    case 0:
    case 1:
    case 2:
    case 3: return 1;
    // Target 4 has one line in every form but Tz.
    case 4: return form == 'z' ? 0 : 1;
    // For target 6 the current form gives two lines, T1 gives one, and T0 and Tz give none.
    case 6: return form == '\0' ? 2 : (form == '1' ? 1 : 0);
    // Other targets have no lines in the text, yet their field still takes its full bytes in the
    // record.
    default: return 0;
    }
}

}  // namespace

// ---- text sections -------------------------------------------------------

std::vector<TextSection> SplitTextSections(std::string_view text)
{
    std::vector<TextSection> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t e = text.find('\n', i);
        // The last line may lack a newline; `e` is then the text's end and the step past it stops
        // the loop.
        if (e == std::string_view::npos) e = text.size();
        std::string line(text.substr(i, e - i));
        i = e + 1;
        // A header counts only at the very start of a line. Scanning the id stops at the tab that
        // RecordToText writes after it.
        if (line.rfind("HZN_", 0) == 0) {
            int id = 0;
            if (sscanfC(line.c_str() + 4, "%d", &id) == 1) out.push_back(TextSection{id, {}});
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (out.empty()) continue;
        // The comment goes before the leading spaces are looked at, so a line holding just a
        // comment becomes an empty value. It is still kept, because dropping it would shift every
        // later field by one line.
        if (const std::size_t c = line.find("//"); c != std::string::npos) line.resize(c);
        // The line after a raw value may begin with a space.
        const std::size_t b = line.find_first_not_of(' ');
        out.back().lines.push_back(b == std::string::npos ? std::string() : line.substr(b));
    }
    return out;
}

// True for fixed and variable layouts alike, so it does not imply that LayoutSize gives a size.
bool HasRecordLayout(int id) { return FindLayout(id) != nullptr; }

// Returns the bytes a fixed layout covers including the 4-byte id, and 0 for an unknown id or a
// variable-size one. No padding is added at the end. Example for "i n c b i": int at 4, name at 8
// to 57, colour at 58, flag at 61, then 62 rounds up to 64 for the last int, giving 68.
std::size_t LayoutSize(int id)
{
    const char* layout = FindLayout(id);
    if (!layout || layout[0] == '#') return 0;
    std::size_t at = 4;
    for (const std::string& f : Fields(layout)) {
        if (f[0] == 'K') continue;
        at = Align(at, FieldAlign(f)) + FieldSize(f);
    }
    return at;
}

// Fills a zeroed record from the section's lines, one field after the other. Returns false when
// the id has no layout, when the layout does not fit its record, when the announced count is out
// of range, or when the writer's own add call returns false.
bool AddSectionRecord(const TextSection& section, StructSetWriter& set)
{
    const char* layout = FindLayout(section.id);
    if (!layout) return false;
    const std::vector<std::string> fields = Fields(layout);
    long long lastInt = 0;
    std::size_t line = 0;
    // Once the lines run out every further field reads an empty line, which becomes zero or an
    // empty name. The empty string is static because a reference to it is returned. Surplus lines
    // are ignored.
    auto next = [&]() -> const std::string& {
        static const std::string empty;
        return line < section.lines.size() ? section.lines[line++] : empty;
    };

    if (fields[0][0] != '#') {
        const int size = StructSet::RecordSize(section.id);
        // This check keeps the writes below inside `bytes`. A record larger than its layout is
        // accepted, and its tail stays zero.
        if (size <= 0 || LayoutSize(section.id) > static_cast<std::size_t>(size)) return false;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
        std::size_t at = 4;
        for (const std::string& f : fields) {
            if (f[0] == 'K') {
                // The constant's line is used up without being stored; skipping this would hand it
                // to the next field.
                next();
                continue;
            }
            at = Align(at, FieldAlign(f));
            if (f[0] == 'T') {
                const int n = TargetLines(lastInt, f);
                const long long target = lastInt;
                // Takes the place of `lastInt` in the calls below, so a zone or sequence number is
                // not mistaken for the target.
                long long ignored = 0;
                // Targets 0 and 1 store an int at the start of the field. Higher ones store reals
                // from byte 4 on: target 6 in the current form fills at + 4 and at + 12, which
                // ends at 20.
                if (target == 0 || target == 1) {
                    if (n > 0) PutValue("i", next(), bytes.data() + at, ignored);
                }
                for (int k = 0; k < n && target > 1; ++k) PutValue("d", next(), bytes.data() + at + 4 + 8 * k, ignored);
                lastInt = target;
            } else {
                PutValue(f, next(), bytes.data() + at, lastInt);
            }
            // A target field advances by its full size however many lines it had, so later offsets
            // do not depend on the target.
            at += FieldSize(f);
        }
        StructSetRecordBuilder b(section.id);
        // The builder holds the zeroed record of the table's size: copy the
        // values in after the id.
        if (b.Bytes().size() != bytes.size()) return false;
        // Starts at 4 to leave the id the builder was made with.
        for (std::size_t k = 4; k < bytes.size(); ++k) b.U8(k, bytes[k]);
        return set.Add(b);
    }

    // Variable size: the count, then the pieces.
    const long long announced = IntToken(Tokens(next()), 0);
    // Checked before the count sizes any buffer. A missing count line reads as 0 and gives a
    // record with empty arrays.
    if (announced < 0 || announced > 100000) return false;
    const auto n = static_cast<std::size_t>(announced);
    const bool rowMajor = fields[0] == "#R";
    std::vector<std::vector<std::uint8_t>> pieces;
    std::vector<std::string> kinds;
    for (std::size_t k = 1; k < fields.size(); ++k) {
        const std::string f = fields[k].substr(1);
        const bool array = fields[k][0] == '*';
        // Arrays get n values and "=" fields a single one. The zero fill also supplies the bytes
        // after a short name.
        pieces.emplace_back((array ? n : 1) * FieldSize(f), 0);
        kinds.push_back(fields[k]);
    }
    if (rowMajor) {
        for (std::size_t item = 0; item < n; ++item)
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                const std::string f = kinds[k].substr(1);
                PutValue(f, next(), pieces[k].data() + item * FieldSize(f), lastInt);
            }
    } else {
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const std::string f = kinds[k].substr(1);
            const std::size_t count = kinds[k][0] == '*' ? n : 1;
            for (std::size_t item = 0; item < count; ++item)
                PutValue(f, next(), pieces[k].data() + item * FieldSize(f), lastInt);
        }
    }
    // The spans only view `pieces`, which must stay unchanged until the call below has returned.
    std::vector<std::span<const std::uint8_t>> spans(pieces.begin(), pieces.end());
    return set.AddVariable(section.id, static_cast<std::int32_t>(n), spans);
}

// The reverse of AddSectionRecord. Returns nothing when the id has no layout, when the record or
// one of its pieces is shorter than the layout needs, or when its count is negative.
std::optional<std::string> RecordToText(const StructSetRecord& record)
{
    const char* layout = FindLayout(record.Id());
    if (!layout) return std::nullopt;
    const std::vector<std::string> fields = Fields(layout);
    std::string text = formatC("HZN_%d\t\n", record.Id());
    long long lastInt = 0;
    auto line = [&text](const std::string& v) {
        text += v;
        text += '\n';
    };
    const std::span<const std::uint8_t> bytes = record.Bytes();

    if (fields[0][0] != '#') {
        // Done once up front, so the walk below can read without checking each field. Bytes beyond
        // the layout are left out of the text.
        if (bytes.size() < LayoutSize(record.Id())) return std::nullopt;
        std::size_t at = 4;
        for (const std::string& f : fields) {
            if (f[0] == 'K') {
                // Puts back the value the record does not hold: K12 writes a line "12".
                line(f.substr(1));
                continue;
            }
            at = Align(at, FieldAlign(f));
            if (f[0] == 'T') {
                const long long target = lastInt;
                long long ignored = 0;
                // Uses the same split by target and the same offsets as AddSectionRecord; the two
                // must change together.
                if ((target == 0 || target == 1) && TargetLines(target, f) > 0)
                    line(ValueLine("i", bytes.data() + at, ignored));
                for (int k = 0; k < TargetLines(target, f) && target > 1; ++k)
                    line(ValueLine("d", bytes.data() + at + 4 + 8 * k, ignored));
                lastInt = target;
            } else {
                line(ValueLine(f, bytes.data() + at, lastInt));
            }
            at += FieldSize(f);
        }
        return text;
    }

    // Must come before the cast, which would turn a negative count into a huge size.
    if (record.Count() < 0) return std::nullopt;
    const auto n = static_cast<std::size_t>(record.Count());
    line(formatC("%d", record.Count()));
    const bool rowMajor = fields[0] == "#R";
    std::vector<std::span<const std::uint8_t>> pieces;
    for (std::size_t k = 1; k < fields.size(); ++k) {
        // Field 0 is the "#" marker, so field k belongs to piece k - 1.
        const std::span<const std::uint8_t> p = record.Piece(static_cast<int>(k - 1));
        // Each piece is measured against the count before any value is read: four colours need 4 *
        // 3 = 12 bytes.
        const std::size_t need = (fields[k][0] == '*' ? n : 1) * FieldSize(fields[k].substr(1));
        if (p.size() < need) return std::nullopt;
        pieces.push_back(p);
    }
    auto value = [&](std::size_t k, std::size_t item) {
        // Here `k` counts pieces, so its field stands one further on.
        const std::string f = fields[k + 1].substr(1);
        line(ValueLine(f, pieces[k].data() + item * FieldSize(f), lastInt));
    };
    if (rowMajor) {
        // Writes one value from each piece per item, the line order that AddSectionRecord expects
        // for "#R".
        for (std::size_t item = 0; item < n; ++item)
            for (std::size_t k = 0; k < pieces.size(); ++k) value(k, item);
    } else {
        for (std::size_t k = 0; k < pieces.size(); ++k)
            for (std::size_t item = 0; item < (fields[k + 1][0] == '*' ? n : 1); ++item) value(k, item);
    }
    return text;
}

}  // namespace brennot::settings

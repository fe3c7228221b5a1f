// The binary settings reader. Records of settings kept in an engine are
// handed to the text reader's section parsers as the equivalent text
// section (the binary and the text encoding apply their values by the same
// rules); elements kept beside the engine (events, sequences, combinations,
// connections, fibres) are decoded straight into their records.

#include "settings/BinarySettingsReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/EventFactory.h"
#include "engine/sources/SourceChannels.h"
#include "platform/BinaryIO.h"
#include "platform/CLocale.h"
#include "settings/BinarySettingsFormat.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsGates.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsStaging.h"
#include "settings/SettingsTextReader.h"

namespace brennot::settings {

using platform::ByteReader;
using platform::formatC;

namespace {

// Caps every element list filled here and the fibre index. Apply drops an element past the cap
// without a note, so a file with 1001 events on one source loads the first 1000.
constexpr int kMaxElements = 1000;
constexpr int kMaxSequenceSteps = 1000;
constexpr int kPhotometryTarget = 6;  // an event on a fibre's measured values

/// A text fragment of one section, built from a record's fields.
class Fragment {
public:
    // Opens the fragment with the section's mark line, for example "HZN_1016", a TAB and a line
    // break for id 1016. The other methods append value lines in call order, and that order must
    // be the one the text parser of the section expects.
    explicit Fragment(int id) { text_ = formatC("HZN_%d\t\n", id); }
    Fragment& I(int v)
    {
        text_ += formatC("%d\n", v);
        return *this;
    }
    // 17 significant digits bring any double back exactly when the text is parsed again, so a
    // value loses nothing on its way through the text form. A float widened to double keeps its
    // value too.
    Fragment& F(double v)
    {
        text_ += formatC("%.17g\n", v);
        return *this;
    }
    // The text goes in as it stands, so a line break inside it would shift every later line of the
    // section. Names from a file therefore pass through Name() first.
    Fragment& S(const std::string& v)
    {
        text_ += v + "\n";
        return *this;
    }
    Fragment& C(const RgbValue& c)
    {
        text_ += formatC("%d\t%d\t%d\n", c.red, c.green, c.blue);
        return *this;
    }
    // Unlike the other methods this adds no line break of its own: the caller ends the line, and
    // may put several values, or the mark of a further section, into it.
    Fragment& Line(const std::string& v)
    {
        text_ += v;
        return *this;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

/// A fixed-width name: up to its terminating zero, and never past a
/// character that would end a text value (a line break, a TAB or a slash).
std::string Name(ByteReader& r, std::size_t width)
{
    std::string s;
    bool stop = false;
    // All `width` bytes are consumed even after the name has ended, which leaves the reader at the
    // field behind the name. With a width of 5, the bytes "Arm", zero, "x" give "Arm" and the
    // reader has still moved on by 5.
    for (std::size_t i = 0; i < width; ++i) {
        const char c = static_cast<char>(r.U8());
        if (c == '\0' || c == '\n' || c == '\r' || c == '\t' || c == '/') stop = true;
        if (!stop) s += c;
    }
    return s;
}

RgbValue Colour(ByteReader& r)
{
    RgbValue c;
    c.red = r.U8();
    c.green = r.U8();
    c.blue = r.U8();
    return c;
}

// NaN and both infinities become 0, so no fragment line or record field that passes through here
// holds a value the later arithmetic cannot use.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

bool HeaderOk(std::span<const std::uint8_t> bytes)
{
    // The size test must come first, as the comparisons below read fixed offsets: 7 bytes of the
    // word, 21 of the common text and the closing zero at offset 28, together the 29 bytes of the
    // header.
    if (bytes.size() < kBinaryHeaderSize) return false;
    const char* h = reinterpret_cast<const char*>(bytes.data());
    const bool word = std::memcmp(h, "Brennox", 7) == 0 || std::memcmp(h, "Dorvena", 7) == 0;
    return word && std::memcmp(h + 7, " Application Settings", 21) == 0 && h[28] == '\0';
}

/// A record that holds one text section, as that section's lines.
Fragment SectionOf(const SectionLayout& layout, std::span<const std::uint8_t> payload)
{
    Fragment f(layout.section);
    // Works through the layout's tokens in the order of the text lines, not of the payload. '$'
    // and '=' tokens produce their line from the layout alone, without reading the payload, even
    // where the payload keeps the number as well.
    ByteReader r(payload);
    for (const SectionField& field : SectionFields(layout)) {
        if (field.kind == '$') {
            f.S(std::string(field.text));
            continue;
        }
        if (field.kind == '=') {
            f.I(field.at);
            continue;
        }
        // Each field is found by its own offset, so the layout may list fields in another order
        // than the payload has them, and bytes no token names are simply not looked at.
        r.Seek(static_cast<std::size_t>(field.at));
        switch (field.kind) {
        case 'i': f.I(r.I32()); break;
        // The line is the stored value plus one: a stored 4 gives 5. The sum is made in 64 bits
        // and cut at INT32_MAX, because adding one to a stored 2147483647 would overflow an int.
        case 'p': f.I(static_cast<int>(std::min<std::int64_t>(std::int64_t{r.I32()} + 1, INT32_MAX))); break;
        case 'b': f.I(r.U8()); break;
        case 'f': f.F(Finite(r.F32())); break;
        case 'd': f.F(Finite(r.F64())); break;
        case 't': f.F(r.U8() / 10.0); break;
        case 'c': f.C(Colour(r)); break;
        case 'q': {
            int v[4];
            for (int& x : v) x = r.I32();
            f.Line(formatC("%d\t%d\t%d\t%d\n", v[0], v[1], v[2], v[3]));
            break;
        }
        case 's': f.S(Name(r, static_cast<std::size_t>(field.width))); break;
        default: break;
        }
    }
    return f;
}

/// Records read past with nothing applied: the retired ones, and the older
/// whole-body record that only the tracking-settings check reads.
bool IsRetired(std::uint16_t type)
{
    return type == 10007 || type == 10040 || type == 10048 || type == 10088 || type == 10096;
}

void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
{
    // Shifting writes the bytes little-endian on any host, and the unsigned cast makes the shift
    // well defined for negative values: -1 becomes four bytes of 0xFF. The caller must make sure
    // that `at + 4` bytes exist in the buffer.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

void PutF64(std::vector<std::uint8_t>& b, std::size_t at, double v)
{
    std::uint64_t bits;
    // memcpy takes the bit pattern of the double without breaking the aliasing rules; the shifts
    // below then store it in the order ByteReader expects.
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// ---- applying records --------------------------------------------------------

class Applier {
public:
    /// `applying` false: the parse step, which changes no engine and no
    /// program-wide setting (the records of `ctx` are the stage's copy).
    Applier(const SettingsContext& ctx, SettingsTextReader& reader, bool reviewMode, bool applying, int fileVersion)
        : ctx_(ctx), reader_(reader), reviewMode_(reviewMode), applying_(applying), fileVersion_(fileVersion)
    {
    }

    // Takes one record's type and its payload, without the 6-byte record head. The payload must
    // have its full size, since the cases read on by fixed steps. Calls must follow file order,
    // because some records refer to elements that earlier ones created.
    void Apply(std::uint16_t type, std::span<const std::uint8_t> payload);
    std::vector<std::string> notes;

private:
    void Text(int source, const Fragment& f, int shapeZone = -1)
    {
        reader_.ReadSectionsFor(source, f.Text(), shapeZone);
    }
    // Null for a source that is not in use. The cases that append to a source's own lists must
    // test for it; those that go through Text() leave the source to the text reader.
    SourceRecords* Records(int source) const
    {
        return ctx_.IsSourceInUse(source) ? &ctx_.records.sources[source] : nullptr;
    }
    // Tests the range only: a source number inside it may still be out of use. The note gives the
    // number as stored, counted from 0.
    bool KnownSource(std::uint16_t type, int source)
    {
        if (source >= 0 && source < kMaxSources) return true;
        notes.push_back(formatC("record %u names source %d and was passed over", type, source));
        return false;
    }
    void ApplyOlderForm(const OlderRecordForm& form, std::span<const std::uint8_t> payload);
    /// The MPEG quality, or the bit rate older files keep in its place.
    void ApplyQuality(std::span<const std::uint8_t> payload);
    /// A video file's brightness and contrast, by the file's version.
    void ApplyFileSettings(std::span<const std::uint8_t> payload);
    /// The type an operand of an older combination refers to (these forms
    /// store none): a source's tracking event, or by a negative view a
    /// combination (of the record's source, or a global one).
    int OlderOperandType(bool perSource, int event, int view) const;
    CombinationRecord ReadCombination(ByteReader& r, int source);
    ConnectionRecord ReadConnection(ByteReader& r);

    const SettingsContext ctx_;
    // Held by reference, so the reader must outlive the Applier, and its collected notes and
    // damage state stay with the caller, who asks for them after each run.
    SettingsTextReader& reader_;
    const bool reviewMode_;
    const bool applying_;
    const int fileVersion_;
};

void Applier::ApplyQuality(std::span<const std::uint8_t> payload)
{
    // The quality goes straight to the engines, so the parse step leaves here before it touches
    // any.
    if (!applying_) return;
    ByteReader r(payload);
    const int q = r.I32();
    // One stored value serves every source the header announced, which is why the reader has to
    // take the header before any record is applied. Sources without an engine are skipped.
    for (int s = 0; s < reader_.SourcesRead(); ++s) {
        ChannelEngine* e = ctx_.Engine(s);
        if (!e) continue;
        // A value above 10 cannot be a quality step and is taken as bits per second: 3000000 /
        // 500000 gives quality 6. The test stands before the photometry one, so it decides for
        // photometry cameras too.
        if (q > 10) {
            // Older files keep the bit rate itself.
            SetSetting(setting::kMpeg4Quality, *e, q / 500000);
        } else if (e->Source().GetSourceRole() == kRolePhotometry) {
            // A photometry camera records at its own best quality and bit rate.
            SetSetting(setting::kMpeg4Quality, *e, setting::kMpeg4Quality.maximum);
            e->Recording().SetHighBitRate();
        } else {
            SetSetting(setting::kMpeg4Quality, *e, q);
        }
    }
}

void Applier::ApplyFileSettings(std::span<const std::uint8_t> payload)
{
    ByteReader r(payload);
    const int s = r.I32();
    if (!KnownSource(10008, s)) return;
    const int brightness = r.U8(), contrast = r.U8();
    // Version 410 kept the values themselves, 420 kept tenths; another
    // version's bytes mean nothing known.
    double scale = 0.0;
    // The same byte means different things by version: a stored 15 is a brightness of 15 in a
    // version 410 file and 1.5 in a version 420 file. A scale left at 0 marks every other version,
    // and the record is then passed over with a note.
    if (fileVersion_ == 410) scale = 1.0;
    if (fileVersion_ == 420) scale = 0.1;
    if (scale == 0.0) {
        notes.push_back(
            formatC("the file settings of source %d (a version %d file) were passed over", s + 1, fileVersion_));
        return;
    }
    Text(s, Fragment(1008).S("NA").F(brightness * scale).F(contrast * scale));
}

int Applier::OlderOperandType(bool perSource, int event, int view) const
{
    // A negative view with event 2 gives type 3 for a source's own combination and 1 for a global
    // one. A view of a source in use gives 0, a tracking event. A negative event, or a view not in
    // use, gives -1, no operand.
    if (view < 0) return event >= 0 ? (perSource ? 3 : 1) : -1;
    return ctx_.IsSourceInUse(view) && event >= 0 ? 0 : -1;
}

void Applier::ApplyOlderForm(const OlderRecordForm& form, std::span<const std::uint8_t> payload)
{
    const RecordLayout* current = FindRecordLayout(form.current);
    std::vector<std::uint8_t> record;
    // Two ways to get the bytes the older form lacks: a settings record starts from what the
    // source has now, so fields absent from the file keep their present values, while an element
    // record starts from zeros.
    if (form.fromCurrentSettings) {
        ByteReader r(payload);
        r.Seek(static_cast<std::size_t>(form.sourceAt));
        const int s = r.I32();
        if (!KnownSource(form.type, s)) return;
        // A source not in use takes nothing.
        if (!ctx_.IsSourceInUse(s)) return;
        // The writer returns the payload in the current layout, which is why the fields below can
        // be laid over it by their current offsets. An empty result means there is nothing to
        // build on, and the record is dropped.
        record = BinarySettingsWriter(ctx_).Payload(form.current, s, -1, -1);
        if (record.empty()) return;
    } else {
        record.assign(static_cast<std::size_t>(current->fixedSize), 0);
    }
    // Moves each listed field from its older offset to its current one. The table has to keep both
    // ranges inside their buffers, as nothing is checked here.
    for (const OlderRecordField& c : form.fields)
        std::memcpy(record.data() + c.current, payload.data() + c.older, c.size);
    // Reads the merged record and not the payload, so the offsets below are those of the current
    // layout. The Put calls change bytes in place and never resize the vector, which keeps this
    // reader's view valid.
    ByteReader fields(record);
    switch (form.type) {
    case 10105:
    case 10083: {
        // In the current event record the target stands at 80, the value at 8 and the data source
        // at 104. For target 6 the older forms carried the threshold in the value; it moves to the
        // dF/F slot at 120 or, with data source 0, to the raw slot at 112. Type 10083 takes the
        // slot at 120 whatever its data source says.
        fields.Seek(80);
        if (fields.I32() != 6) break;
        fields.Seek(8);
        const double threshold = fields.F64();
        fields.Seek(104);
        const int dataSource = fields.I32();
        if (form.type == 10083 || dataSource == 1)
            PutF64(record, 120, threshold);
        else if (dataSource == 0)
            PutF64(record, 112, threshold);
        break;
    }
    case 10084:
    case 10035:
        // The operands of a combination start at 68 and 80, each an event, a view and a type of 4
        // bytes. The type therefore goes to 76 and 88, where ReadCombination will look for it.
        for (const std::size_t at : {68u, 80u}) {
            fields.Seek(at);
            const int event = fields.I32(), view = fields.I32();
            PutI32(record, at + 8, OlderOperandType(form.type == 10084, event, view));
        }
        break;
    default: break;
    }
    // The merged record runs through the same path as one stored in the current form, so list
    // caps, range checks and default handling need no second version for older files.
    Apply(form.current, record);
}

// Expects the reader at the list index, behind the source word if the record has one. It consumes
// 71 bytes: two words, a 52-byte name, two words and a colour. The list index is passed over
// because the order in the file sets the order in the list.
ConnectionRecord Applier::ReadConnection(ByteReader& r)
{
    ConnectionRecord c;
    r.I32();  // list index
    c.id = r.I32();
    c.name = Name(r, 52);
    c.first = r.I32();
    c.second = r.I32();
    c.color = Colour(r);
    return c;
}

// Expects the reader at the list index. `source` is used just for the short name; a global
// combination passes -1. Operation, operand type and signal values outside their known ranges
// leave the record's defaults in place.
CombinationRecord Applier::ReadCombination(ByteReader& r, int source)
{
    CombinationRecord c;
    r.I32();  // list index
    c.number = r.I32();
    c.name = Name(r, 52);
    const int op = r.I32();
    if (op >= 0 && op <= 3) c.operation = op;
    for (CombinationOperand* o : {&c.first, &c.second}) {
        o->event = r.I32();
        o->view = r.I32();
        const int type = r.I32();
        // The stored operand type decides what the operand refers to.
        if (type == -1 || type == 0 || type == 1 || type == 3) o->type = type;
    }
    c.outputLine = r.I32();
    const int signal = r.I32();
    // Stored signals 1 and 2 both become type 1, stored 0 stays 0, and any other number leaves the
    // default.
    if (signal == 0) c.signalType = 0;
    if (signal == 1 || signal == 2) c.signalType = 1;
    c.pulseDuration = Finite(r.F32());
    c.color = Colour(r);
    c.animate = r.U8() != 0;
    // Without an open trigger box no output line can be driven, so the stored one is dropped. It
    // was still read above, to keep the reader in step with the fields behind it.
    if (!ctx_.IsTriggerBoxOpen()) c.outputLine = -1;
    c.shortName = events::CombinationShortName(source, c.number);
    return c;
}

void Applier::Apply(std::uint16_t type, std::span<const std::uint8_t> payload)
{
    // Dispatch runs from the special to the general: two types with rules of their own, then
    // records that are one text section, then older forms, then retired types, then the
    // hand-decoded records. The first match wins, so a type handled up here is not looked up in
    // the tables.
    if (type == 10095) {
        ApplyQuality(payload);
        return;
    }
    if (type == 10008) {
        ApplyFileSettings(payload);
        return;
    }
    if (const SectionLayout* layout = FindSectionLayout(type)) {
        // A file-wide record has no source word; its section is handed over under source 0.
        int s = 0;
        if (layout->sourceAt >= 0) {
            ByteReader r(payload);
            r.Seek(static_cast<std::size_t>(layout->sourceAt));
            s = r.I32();
            if (!KnownSource(type, s)) return;
        }
        Text(s, SectionOf(*layout, payload));
        return;
    }
    if (const OlderRecordForm* form = FindOlderRecordForm(type)) {
        ApplyOlderForm(*form, payload);
        return;
    }
    // Retired types leave silently. Without this line they would run into the default case at the
    // end and each produce a note.
    if (IsRetired(type)) return;

    ByteReader r(payload);
    ProgramRecords& rec = ctx_.records;
    switch (type) {
    case 10094: {
        // Both words are read in either pass, but the settings are program-wide, so they are set
        // only when applying.
        const bool interrupt = r.I32() != 0;
        const int wait = r.I32();
        if (applying_) {
            SetSetting(setting::kInterruptEventsWhenLost, ctx_, interrupt ? 1 : 0);
            if (wait >= 0) SetSetting(setting::kInterruptWait, ctx_, wait);  // a negative wait is passed over
        }
        return;
    }
    case 10075: {
        const bool armed = r.U8() != 0;
        if (applying_) SetSetting(setting::kComputeEventsWhenArmed, ctx_, armed ? 1 : 0);
        return;
    }
    case 10060: {
        const int kind = r.I32();
        // An empty name becomes "NoName", so that the section has text on its name line.
        const std::string peer = Name(r, 20);
        Text(0, Fragment(1060).I(kind).S(peer.empty() ? std::string("NoName") : peer));
        return;
    }
    case 10071: {
        if (!rec.threeD.rigExists) return;
        Reconstruction3DRecord& d = rec.threeD;
        r.Skip(8);
        SetDecimalSettingFromFile(setting::kReconstructionThreshold, ctx_, Finite(r.F64()));
        SetDecimalSettingFromFile(setting::kReconstructionPreciseThreshold, ctx_, Finite(r.F64()));
        SetSettingFromFile(setting::k3DPointSize, ctx_, r.I32());
        SetSettingFromFile(setting::k3DConnectionWidth, ctx_, r.I32());
        // Five single bytes follow the two integers, one per setting, in the order of this list.
        // Reordering the list would assign the bytes to the wrong settings.
        for (const SettingRecord* s :
             {&setting::kAdvanced3DCalibration, &setting::kRecord3DOnline, &setting::kDataSource2D,
              &setting::kConnect3DPoints, &setting::kShow3DTrajectory})
            SetSettingFromFile(*s, ctx_, r.U8());
        d.fromFile = true;
        return;
    }
    case 10061: {
        if (!rec.threeD.rigExists || rec.threeD.connections.size() >= kMaxElements) return;
        // The 3D connection: a marker connection without a source.
        const ConnectionRecord c = ReadConnection(r);
        rec.threeD.connections.push_back(Connection3DRecord{c.id, c.name, c.first, c.second, c.color});
        rec.threeD.fromFile = true;
        return;
    }
    case 10086: {
        if (rec.inputEvents.size() >= kMaxElements) return;
        InputEventRecord e;
        r.I32();
        e.number = r.I32();
        e.name = Name(r, 52);
        // Both arms read the word, the second one through the comma operator to discard it.
        // Skipping the read when the box is closed would shift the colour and the animate flag by
        // 4 bytes.
        e.line = ctx_.IsTriggerBoxOpen() ? r.I32() : (r.I32(), -1);
        e.color = Colour(r);
        e.animate = r.U8() != 0;
        rec.inputEvents.push_back(e);
        return;
    }
    case 10101:
        if (rec.globalCombinations.size() < kMaxElements) {
            // Steps over the word where a source's own combination has its source number, so that
            // ReadCombination starts at the list index in both cases.
            r.Skip(4);
            CombinationRecord c = ReadCombination(r, -1);
            // Black is kept as the darkest red, as for zones.
            if (c.color == RgbValue{}) c.color = RgbValue{1, 0, 0};
            rec.globalCombinations.push_back(c);
        }
        return;
    case 10106: {
        const int led = r.I32();
        const std::string name = Name(r, 36);
        const double current = Finite(r.F64()), maximum = Finite(r.F64());
        // The LED counts from 0 in this record and from 1 in the text section: a stored 0 is
        // handed over as 1. An empty name becomes "-", so that its line is not blank.
        const int enabled = r.U8();
        // Live cameras with the box open: the text section's rule sets the LED's power.
        Text(0, Fragment(1106).I(led + 1).S(name.empty() ? std::string("-") : name).F(current).F(maximum).I(enabled));
        // Recorded sessions played from files: the box remembers the LED as
        // it was when they were recorded.
        if (!reviewMode_ || ctx_.sources.VideoConfiguration() != kVideoConfigFiles) return;
        // The direct path below indexes by the LED itself, so just 0 to 2 may pass. The text
        // section above is handed over before this check and follows the text reader's own rule.
        if (led < 0 || led > 2) {
            notes.push_back(formatC("photometry LED %d of record 10106 is out of range", led));
            return;
        }
        if (std::string note = SetDecimalSettingFromFile(setting::kPhotoLedCurrent, ctx_, led, current); !note.empty())
            notes.push_back(std::move(note));
        ctx_.StoreLedOn(led, enabled != 0);
        return;
    }
    case 10070: return;  // 3D calibration: kept by the camera rig, which reads it itself
    default: break;
    }

    // From here on each record is taken to begin with its source number, an unknown type included.
    // An unknown type with a source out of range therefore gets the note of KnownSource instead of
    // the one in the default case.
    const int s = r.I32();
    if (!KnownSource(type, s)) return;
    SourceRecords* sr = Records(s);
    switch (type) {
    case 10016:
    case 10018: {
        // A longer list than this program keeps is read whole; its first
        // entries apply.
        const bool leds = type == 10016;
        // Behind the count come five blocks of n colours, n active flags and, for markers, n
        // thresholds. Every block is read for all n entries, because the next one starts after the
        // stored count and not after `kept`.
        const int n = r.I32();
        const int kept = std::min(n, leds ? kLedCount : kMarkerCount);
        std::vector<RgbValue> blocks[5];
        for (auto& b : blocks)
            for (int i = 0; i < n; ++i) b.push_back(Colour(r));
        std::vector<int> active(n), threshold(n);
        for (int& v : active) v = r.U8();
        if (!leds)
            for (int& v : threshold) v = r.U8();
        Fragment f(leds ? 1016 : 1018);
        // The text section has another order than the record: flags, the first colour block, the
        // thresholds for markers, then the other four colour blocks.
        f.I(kept);
        for (int i = 0; i < kept; ++i) f.I(active[i]);
        for (int i = 0; i < kept; ++i) f.C(blocks[0][i]);
        if (!leds)
            for (int i = 0; i < kept; ++i) f.I(threshold[i]);
        for (int b = 1; b < 5; ++b)
            for (int i = 0; i < kept; ++i) f.C(blocks[b][i]);
        Text(s, f);
        return;
    }
    case 10020:
    case 10021:
    case 10032:
    case 10033:
    case 10043: {
        const int n = r.I32();
        const int kept = std::min(n, type == 10020 || type == 10032 ? kLedCount : kMarkerCount);
        // The section number is the record type less 9000, for example 1020 for 10020. Flags
        // beyond `kept` can stay unread, as nothing behind them is needed.
        Fragment f(type - 9000);
        f.I(kept);
        for (int i = 0; i < kept; ++i) f.I(r.U8());
        Text(s, f);
        return;
    }
    case 10065: {
        const int n = r.I32();
        const int kept = std::min(n, kMarkerCount);
        std::vector<int> v[6];
        // The record stores columns, the text section one group of six values per marker. The
        // first column has 16-bit values; each of the next four has n bytes followed by n bytes
        // that are passed over. With n = 2 the columns start at offsets 8, 12, 16, 20, 24 and 28.
        for (int i = 0; i < n; ++i) v[0].push_back(r.I16());
        for (int b = 1; b <= 4; ++b) {
            for (int i = 0; i < n; ++i) v[b].push_back(r.U8());
            r.Skip(static_cast<std::size_t>(n));
        }
        for (int i = 0; i < n; ++i) v[5].push_back(r.U8());
        Fragment f(1065);
        f.I(kept);
        for (int i = 0; i < kept; ++i)
            for (int b = 0; b < 6; ++b) f.I(v[b][i]);
        Text(s, f);
        return;
    }
    case 10093: {
        const int n = r.I32();
        const int kept = std::min(n, kMarkerCount);
        std::vector<int> lo(n), hi(n);
        // All low values come first, then all high ones, while the section wants them in pairs:
        // stored 10 30 20 40 becomes 10 20 for the first marker and 30 40 for the second. The
        // section is 1089, so the usual difference of 9000 does not hold here.
        for (int& x : lo) x = r.I32();
        for (int& x : hi) x = r.I32();
        Fragment f(1089);
        f.I(kept);
        for (int i = 0; i < kept; ++i) f.I(lo[i]).I(hi[i]);
        Text(s, f);
        return;
    }
    case 10062:
    case 10063: {
        if (!sr) return;
        // The higher type, 10063, belongs to the LEDs and the lower one to the markers.
        auto& list = type == 10063 ? sr->ledConnections : sr->markerConnections;
        if (list.size() < kMaxElements) list.push_back(ReadConnection(r));
        return;
    }
    case 10025:
    case 10026:
    case 10027:
    case 10028: {
        // A zone shape belongs to the zone at its owner position, wherever it
        // stands in the file (a shape added to a zone in place is appended
        // at the file's end).
        const int owner = r.I32();
        r.I32();  // shape number
        const int op = r.I32();
        if (type != 10028) {
            float v[5];
            for (float& x : v) x = r.F32();
            Text(s,
                 Fragment(type - 9000)
                     .I(owner >= 0 ? 1 : 0)
                     .I(op)
                     .Line(formatC("%.9g\t%.9g\t%.9g\t%.9g\t%.9g\n", v[0], v[1], v[2], v[3], v[4])),
                 owner);
            return;
        }
        const double angle = Finite(r.F32());
        r.Skip(12);
        const int n = r.I32();
        // A polygon needs two sections in one fragment: 1028 with the owner flag, operation and
        // angle, and 1029 with the point count and the points. They go to the reader in one call,
        // so the points follow their shape directly.
        Fragment f(1028);
        f.I(owner >= 0 ? 1 : 0).I(op).F(angle).Line("HZN_1029\t\n").I(n);
        for (int i = 0; i < n; ++i) {
            const float x = r.F32(), y = r.F32();
            // Nine significant digits bring a float back exactly. A coordinate that is not finite
            // becomes 0 by itself, and the other one of the point is kept.
            f.Line(formatC("%.9g\t%.9g\n", std::isfinite(x) ? x : 0.0f, std::isfinite(y) ? y : 0.0f));
        }
        Text(s, f, owner);
        return;
    }
    case 10076:
    case 10077: {
        r.I32();  // zone position
        const int number = r.I32();
        const std::string name = Name(r, 52);
        const int threshold = r.I32();
        int led = -1, marker = -1;
        // Only 10077 has these two words, and they stand before the shape count. Reading them for
        // 10076 would take the shape count and the colours for indexes.
        if (type == 10077) led = r.I32(), marker = r.I32();
        const int shapes = r.I32();
        const RgbValue oc = Colour(r), fc = Colour(r);
        const int outline = r.U8(), fill = r.U8();
        Fragment f(type - 9000);
        f.I(number).S(name).I(outline).I(fill).C(oc).C(fc);
        if (type == 10076) {
            const int grouped = r.U8(), hidden = r.U8();
            f.I(grouped).I(hidden).I(threshold);
        } else {
            f.I(threshold).I(led).I(marker);
        }
        f.I(shapes);
        Text(s, f);
        return;
    }
    case 10098: {
        if (!sr) return;
        const int fibre = r.I32();
        // The list grows to reach the index, so fibre records may come in any order: index 4 on an
        // empty list makes five entries, the first four with defaults. A second record for the
        // same fibre replaces the values of the first.
        const double t0 = Finite(r.F64()), t1 = Finite(r.F64()), t2 = Finite(r.F64());
        if (fibre < 0 || fibre >= kMaxElements) return;
        if (static_cast<int>(sr->fibres.size()) <= fibre) sr->fibres.resize(static_cast<std::size_t>(fibre) + 1);
        sr->fibres[fibre].tau0 = t0;
        sr->fibres[fibre].tau1 = t1;
        sr->fibres[fibre].tau2 = t2;
        return;
    }
    case 10030: {
        if (!sr || sr->sequences.size() >= kMaxElements) return;
        ZoneSequenceRecord q;
        r.I32();
        r.Skip(4);
        q.number = r.I32();
        q.name = Name(r, 50);
        q.outlineColor = Colour(r);
        q.fillColor = Colour(r);
        q.outline = r.U8() != 0;
        q.fill = r.U8() != 0;
        q.shortName = events::ZoneSequenceNames(s, ShownNumber(q.number)).shortName;
        sr->sequences.push_back(q);
        // Its analysis event comes when the sequences reach the engine.
        AddSequenceAnalysisElement(ctx_, s, static_cast<int>(sr->sequences.size()) - 1);
        return;
    }
    case 10090: {
        const int sequence = r.I32(), step = r.I32(), zone = r.I32();
        // Steps join only a sequence that exists, one after the other.
        if (!sr || sequence < 0 || sequence >= static_cast<int>(sr->sequences.size())) return;
        auto& zones = sr->sequences[sequence].zones;
        // A step is accepted when its number equals the count of steps already there. After steps
        // 0 and 1, a step 3 is passed over with a note and step 2 is still awaited. A full
        // sequence gives the same note.
        if (step != static_cast<int>(zones.size()) || zones.size() >= kMaxSequenceSteps) {
            notes.push_back(formatC("step %d of sequence %d is out of order and was passed over", step, sequence));
            return;
        }
        zones.push_back(zone);
        return;
    }
    case 10100:
        if (sr && sr->combinations.size() < kMaxElements) sr->combinations.push_back(ReadCombination(r, s));
        return;
    case 10107: {
        if (!sr || sr->events.size() >= kMaxElements) return;
        TrackingEventRecord ev;
        r.I32();
        // The value is read before the target that decides about it, as that is the order in the
        // record. It is kept for targets 2 to 4; for the others the record's default stays.
        const double value = Finite(r.F64());
        // Radians, as stored; no tolerance at all is one degree, as in the text file.
        ev.tolerance = Finite(r.F64());
        if (ev.tolerance == 0.0) ev.tolerance = 3.1415927410125732 / 180.0;
        ev.number = r.I32();
        ev.name = Name(r, 52);
        const int target = r.I32();
        // A target outside 0 to 6 falls back to 0, and the zone word is then taken as the zone of
        // such an event.
        ev.target = target >= 0 && target <= 6 ? target : 0;
        const int zone = r.I32();
        // A zone, a sequence, or the fibre of a photometry event.
        if (ev.target == 0 || ev.target == 1 || ev.target == kPhotometryTarget) ev.zone = zone;
        if (ev.target >= 2 && ev.target <= 4) ev.value = value;
        ev.timeThreshold = r.I32();
        const int condition = r.I32();
        if (condition >= 0 && condition <= 3) ev.condition = condition;
        ev.activeLed = r.I32();
        ev.activeMarker = r.I32();
        const int photo = r.I32();
        if (ev.target == 6 && (photo == 0 || photo == 1)) ev.dataSource = photo;
        r.Skip(4);
        ev.rawThreshold = Finite(r.F64());
        ev.dffThreshold = Finite(r.F64());
        // Eight words in the order of this list; the list is the layout, so a new entry or a swap
        // would shift or mix the fields.
        for (int* v : {&ev.ledVectorStart, &ev.ledVectorEnd, &ev.markerVectorStart, &ev.markerVectorEnd,
                       &ev.ledConnection1, &ev.ledConnection2, &ev.markerConnection1, &ev.markerConnection2})
            *v = r.I32();
        ev.headMode = r.I32() != 0 ? 1 : 0;
        ev.headZone = r.I32();
        ev.headCorrection = static_cast<float>(Finite(r.F32()));
        // The third stored word goes to slot 3 and the fourth to slot 2: stored 5 6 7 8 gives the
        // slots 5 6 8 7. Code that writes this record has to swap them in the same way.
        for (auto* h : {&ev.ledHead, &ev.markerHead}) {
            (*h)[0] = r.I32();
            (*h)[1] = r.I32();
            (*h)[3] = r.I32();
            (*h)[2] = r.I32();
        }
        ev.outputLine = r.I32();
        const int signal = r.I32();
        if (signal == 0) ev.signalType = 0;
        if (signal == 1 || signal == 2) ev.signalType = 1;
        ev.pulseDuration = Finite(r.F32());
        ev.color = Colour(r);
        ev.animate = r.U8() != 0;
        ev.useAvgCentGrav = r.U8() != 0;
        if (!ctx_.IsTriggerBoxOpen()) ev.outputLine = -1;
        ev.shortName = events::TrackEventShortName(s, ev.number);
        // For target 2 the engine's calibration turns the value into the speed threshold: 10 at
        // 0.5 units per pixel gives 5. Without calibration the factor is 1, and without an engine
        // the threshold keeps its default.
        if (ChannelEngine* e = ctx_.Engine(s); e && ev.target == 2) {
            const EngineCalibration& c = e->Calibration();
            ev.speedThreshold = ev.value * (c.IsUseCalibration() ? c.GetCalibUnitsPerPixel() : 1.0);
        }
        sr->events.push_back(ev);
        return;
    }
    // An unknown type is no error: it leaves a note and the load goes on.
    default: notes.push_back(formatC("record %u was passed over", type)); return;
    }
}

}  // namespace

// Looks at the 29 header bytes only, so a file that passes can still be refused by
// LoadBinarySettings for its records, version or frame size.
bool LooksLikeBinarySettings(std::span<const std::uint8_t> bytes) { return HeaderOk(bytes); }

// LoadBinarySettings asks this when just tracking and design are to be loaded, and passes over
// whatever is not listed, without a note. A new record type of that group has to be added here, or
// such a load will ignore it.
bool IsTrackingOrDesignRecord(std::uint16_t type)
{
    switch (type) {
    // Trackers, their connections and what they draw.
    case 10072:
    case 10073:
    case 10016:
    case 10032:
    case 10033:
    case 10034:
    case 10018:
    case 10043:
    case 10065:
    case 10087:
    case 10088:
    case 10092:
    case 10093:
    case 10062:
    case 10063:
    case 10102:
    case 10020:
    case 10021:
    // The arena, zones, shapes, fibres, sequences, events and combinations.
    case 10022:
    case 10025:
    case 10026:
    case 10027:
    case 10028:
    case 10076:
    case 10077:
    case 10098:
    case 10030:
    case 10090:
    case 10105:
    case 10107:
    case 10100:
    case 10101:
    case 10086:
    case 10061: return true;
    default: return false;
    }
}

// Compares a file with the running engine and changes nothing. It returns 0 when they agree or no
// tracking is asked for, 1 when an LED or marker selection differs, 3 when the motion-measure flag
// differs, and 2 when there is no usable file or record, or no engine for a body check.
int CheckBinaryTrackingSettings(std::span<const std::uint8_t> bytes, const SettingsContext& ctx, TrackingType mode)
{
    if (mode == TrackingType::kNone) return 0;
    SettingsRecordIndex index;
    if (!HeaderOk(bytes) || !index.Scan(bytes)) return 2;
    const SettingsRecordIndexEntry* found = nullptr;
    const std::uint16_t wanted = mode == TrackingType::kBody ? 10072 : (mode == TrackingType::kLed ? 10016 : 10018);
    // Takes the matching record that stands first in the file, whatever order the index keeps its
    // entries in. Only that record's source is compared.
    for (const auto& e : index.Entries())
        if (e.type == wanted && (!found || e.position < found->position)) found = &e;
    // A file without the whole-body record may hold its older form, whose
    // motion-measure flag sits where the current record has it.
    if (!found && mode == TrackingType::kBody)
        for (const auto& e : index.Entries())
            if (e.type == 10088 && (!found || e.position < found->position)) found = &e;
    if (!found) return 2;
    ByteReader r(bytes.subspan(found->position, found->size));
    const int source = r.I32();
    ChannelEngine* e = ctx.Engine(source);
    if (mode == TrackingType::kBody) {
        // The offset counts from the start of the payload, so the source word read above does not
        // matter. The byte is brought to 0 or 1 before it is compared with the setting.
        r.Seek(static_cast<std::size_t>(setting::kMotionMeasure.binaryOffset));
        const int motion = r.U8() != 0 ? 1 : 0;
        if (!e) return 2;
        return motion == GetSetting(setting::kMotionMeasure, *e) ? 0 : 3;
    }
    const bool leds = mode == TrackingType::kLed;
    const int n = r.I32();
    // Five arrays of n colours at 3 bytes each lie between the count and the flags. With n = 2
    // that is 30 bytes, and the flags begin at offset 38.
    r.Skip(static_cast<std::size_t>(n) * 15);  // five colour arrays
    if (!e) return 0;
    for (int i = 0; i < std::min(n, leds ? kLedCount : kMarkerCount); ++i) {
        const bool on = r.U8() != 0;
        if (on !=
            (leds ? e->Tracking().LedSettings().IsLedSelected(i) : e->Tracking().MarkerSettings().IsMarkerSelected(i)))
            return 1;
    }
    return 0;
}

BinaryLoadResult LoadBinarySettings(std::span<const std::uint8_t> bytes, const SettingsContext& ctx,
                                    SettingsRecordIndex* index, const BinaryLoadOptions& options)
{
    BinaryLoadResult result;
    // The steps build on each other: header, scan, common settings, version, frame size, a trial
    // parse on a staged copy and only then the real load. A refusal in any step before the real
    // load returns with the engines as they were and the caller's index untouched.
    if (!HeaderOk(bytes)) {
        result.message = "This is not a binary settings file.";
        return result;
    }
    // The whole file is checked before anything is applied.
    SettingsRecordIndex scanned;
    std::string damage;
    if (!scanned.Scan(bytes, &damage)) {
        result.message = "The settings file is damaged: " + damage + ".";
        return result;
    }
    const auto& entries = scanned.Entries();
    // A copy sorted by position, because the order in the file carries meaning: a sequence must
    // exist before its steps, and the common settings must come first. The scanned index itself
    // keeps its own order for Find().
    std::vector<SettingsRecordIndexEntry> inFileOrder(entries.begin(), entries.end());
    std::sort(inFileOrder.begin(), inFileOrder.end(),
              [](const auto& a, const auto& b) { return a.position < b.position; });
    if (inFileOrder.empty() || inFileOrder.front().type != 10000) {
        result.message = "The settings file does not begin with its common settings.";
        return result;
    }
    // Five little-endian words: version, source count, frame rate, speed and tracking type. They
    // are read in separate full expressions, so the order of the declarations is the order in the
    // file.
    ByteReader head(bytes.subspan(inFileOrder.front().position, 20));
    result.version = head.I32();
    const int sources = head.I32(), rate = head.I32(), speed = head.I32(), tracking = head.I32();
    result.storedSourceCount = sources;
    result.frameRate = rate;
    if (result.version < kMinBinaryVersion) {
        result.message = formatC("The settings file has version %d; versions %d and later can be read.", result.version,
                                 kMinBinaryVersion);
        return result;
    }
    if (const SettingsRecordIndexEntry* size = scanned.Find(10039, -1, -1, -1)) {
        ByteReader r(bytes.subspan(size->position, size->size));
        result.storedWidth = r.I32();
        result.storedHeight = r.I32();
    } else {
        // 1 means the file stores no frame size, 2 that it stores one that does not fit, 0
        // neither. If no size check is asked for, a 1 is still reported in the result, but the
        // load goes on.
        result.frameSizeResult = 1;
    }
    if (options.frameSize != FrameSizeCheck::kNone) {
        ChannelEngine* first = ctx.Engine(0);
        const int w = first ? first->GetFrameWidth() : 0, h = first ? first->GetFrameHeight() : 0;
        const int sw = result.storedWidth, sh = result.storedHeight;
        if (result.frameSizeResult == 0) {
            bool fits = false;
            switch (options.frameSize) {
            case FrameSizeCheck::kExact: fits = sw == w && sh == h; break;
            case FrameSizeCheck::kScaled:
                // Accepts the same size, half or double. For a 640x480 engine these are 640x480,
                // 320x240 and 1280x960; both sides must use the same factor.
                fits = (sw == w && sh == h) || (sw == w / 2 && sh == h / 2) || (sw == w * 2 && sh == h * 2);
                break;
            // The remaining mode does not look at the engine's frame: the file must have been made
            // for 640x480.
            default: fits = sw == 640 && sh == 480; break;
            }
            result.frameSizeResult = fits ? 0 : 2;
        }
        if (result.frameSizeResult != 0) {
            result.message = result.frameSizeResult == 1
                                 ? "The settings file doesn't contain information about frame resolution."
                                 : formatC(
                                       "The settings file has been created for a different frame resolution "
                                       "(%dx%d) than the current one.",
                                       sw, sh);
            return result;
        }
    }
    // The common settings go to the text reader as a text header. It names the text version and
    // not the file's, because the fragments that follow are all in the current text form.
    const std::string headText = formatC("//\nHZN_1000\t\n%d\n%d\n%d\n%d\n%d\n0\n", kTextVersion, sources, rate, speed,
                                         tracking);
    // The parse step: every record through its parser, nothing applied. Only
    // a file whose every record parsed is applied below.
    TrackingType trackingType = TrackingType::kNone;
    {
        SettingsParseStage stage(ctx);
        SettingsTextReader check(stage.Context());
        check.Reset();
        check.SetCheckOnly(true);
        TextLineSource in(headText);
        int sourcesRead = 0;
        check.ReadHeader(in, sourcesRead, trackingType);
        Applier parser(stage.Context(), check, options.reviewMode, false, result.version);
        // Starts at 1, as record 0 is the common settings already passed in as the header. The
        // notes of this pass are dropped; the applying pass collects its own, so none is reported
        // twice.
        for (std::size_t k = 1; k < inFileOrder.size() && !check.IsDamaged(); ++k) {
            const auto& e = inFileOrder[k];
            parser.Apply(e.type, bytes.subspan(e.position, e.size));
        }
        if (check.IsDamaged()) {
            result.message = "The settings file is damaged: " + check.Damage() + ".";
            return result;
        }
    }
    if (options.checkOnly) {
        // The stored count is limited to what the program has: 6 in the file with 4 sources gives
        // 4, and a negative count gives 0. A check ends here, before any engine is touched and
        // without filling the index.
        result.sourcesRead = std::min(std::max(sources, 0), ctx.SourceCount());
        result.trackingType = trackingType;
        result.ok = true;
        return result;
    }

    // The box paces its frame triggers with the file's camera frame rate.
    if (!options.trackingAndDesignOnly && rate > 0 && rate <= kMaxSettingsFrameRate && ctx.IsTriggerBoxOpen()) {
        TriggerBoxInterface& box = ctx.sources.Context().TriggerBox();
        // The lock covers both the question and the setting, so the box cannot change its pacing
        // between the two calls.
        std::lock_guard<platform::RecursiveLock> lock(box.Lock());
        if (box.PacesCamerasAtOneRate()) box.SetFrameRate(rate);
    }
    // Taken before the sources are prepared and released after their regions are built, so the
    // hold spans the whole time in which settings are half loaded.
    SourceGateHold gates(ctx.sources, kGateSettings, ctx.SourceCount());
    PrepareSourcesForLoad(ctx);
    SettingsTextReader reader(ctx);
    reader.Reset();
    {
        TextLineSource in(headText);
        reader.ReadHeader(in, result.sourcesRead, result.trackingType);
    }
    // A second reader and applier on the real context; the pair above was bound to the stage. The
    // file's version goes along because the video file settings depend on it.
    Applier applier(ctx, reader, options.reviewMode, true, result.version);
    // Damage ends the loop but not the function: the finishing step and the release of the gates
    // below still run, and the message is set after them.
    for (std::size_t k = 1; k < inFileOrder.size() && !reader.IsDamaged(); ++k) {
        const auto& e = inFileOrder[k];
        if (options.trackingAndDesignOnly && !IsTrackingOrDesignRecord(e.type)) continue;
        applier.Apply(e.type, bytes.subspan(e.position, e.size));
    }
    FinishSourcesAfterLoad(ctx);  // builds every region, once
    gates.Release();
    result.notes = applier.notes;
    for (const auto& n : reader.Notes()) result.notes.push_back(n);
    if (reader.IsDamaged()) {
        result.message = "The settings file is damaged: " + reader.Damage() + ".";
        return result;
    }
    if (index) {
        // Retired records are read past and never rewritten: they stay out of the index.
        index->Clear();
        // Filled from the whole scan, so records that a tracking-and-design load passed over are
        // in the index as well. Sort() follows once all entries are in.
        for (const auto& e : scanned.Entries())
            if (!IsRetired(e.type)) index->Add(e);
        index->Sort();
        index->SetEndMark(scanned.HasEndMark());
    }
    result.ok = true;
    return result;
}

// Takes the zone slot of photometry events from the file again and returns how many events were
// set. An event without a matching record, or whose record cannot be read, keeps its value and is
// not counted.
int LoadOverlayEventValues(const std::filesystem::path& file, const SettingsContext& ctx,
                           const SettingsRecordIndex& index, int source)
{
    ChannelEngine* e = ctx.Engine(source);
    // The index holds byte positions, which are meaningful for the one file it was made from; with
    // another file the reads below would land on unrelated bytes.
    if (!e || !index.Describes(file)) return 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    int changed = 0;
    std::lock_guard<ChannelEngine> lock(*e);
    for (int i = 0; i < e->Events().GetEventCount(); ++i) {
        auto ev = e->Events().GetEvent(i);
        if (!ev || ev->target != kPhotometryTarget) continue;
        const SettingsRecordIndexEntry* record = index.Find(10105, source, i, -1);
        if (!record) record = index.Find(10107, source, i, -1);
        // The zone slot occupies bytes 84 to 87 of the payload, so a record must have at least 88
        // bytes.
        if (!record || record->size < 88) continue;
        // The target word and the zone slot behind it.
        std::uint8_t words[8];
        // A failed read leaves the stream in an error state in which later reads fail too.
        // Clearing it lets the loop go on with the next event.
        in.clear();
        in.seekg(static_cast<std::streamoff>(record->position + 80));
        if (!in.read(reinterpret_cast<char*>(words), sizeof words)) continue;
        ByteReader r(words, sizeof words);
        // The engine's event is a photometry event, but the stored one may have another target,
        // and its zone slot would then mean something else.
        if (r.I32() != kPhotometryTarget) continue;
        e->Events().Params().SetEventZone(i, r.I32());
        ++changed;
    }
    return changed;
}

BinaryLoadResult LoadBinarySettingsFile(const std::filesystem::path& path, const SettingsContext& ctx,
                                        SettingsRecordIndex* index, const BinaryLoadOptions& options)
{
    BinaryLoadResult result;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The limit is 64 MiB (67108864 bytes) and is tested before the buffer is allocated, since the
    // whole file is read into memory at once. A missing file ends here through `ec`.
    if (ec || size > (64u << 20)) {
        result.message = formatC("Cannot read the settings file \"%s\".", path.string().c_str());
        return result;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        result.message = formatC("Cannot read the settings file \"%s\".", path.string().c_str());
        return result;
    }
    result = LoadBinarySettings(bytes, ctx, index, options);
    // Bound only after a complete load, since in the other cases the index was not filled from
    // this file. LoadOverlayEventValues asks the index about its file before it trusts the
    // positions.
    if (result.ok && index && !options.checkOnly) index->BindToFile(path);
    return result;
}

}  // namespace brennot::settings

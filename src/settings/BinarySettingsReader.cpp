// The binary settings reader. Records of settings kept in an engine are
// handed to the text reader's section parsers as the equivalent text
// section (the binary and the text encoding apply their values by the same
// rules); elements kept beside the engine (events, sequences, combinations,
// connections, fibres) are decoded straight into their records.

#include "settings/BinarySettingsReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/TriggerBoxInterface.h"
#include "engine/design/HZN_Arena.h"
#include "engine/sources/SourceChannels.h"
#include "platform/BinaryIO.h"
#include "platform/CLocale.h"
#include "settings/BinarySettingsFormat.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsTextReader.h"

namespace brennot::settings {

using platform::ByteReader;
using platform::formatC;

namespace {

constexpr int kMaxElements = 1000;
constexpr int kMaxSequenceSteps = 1000;

/// A text fragment of one section, built from a record's fields.
class Fragment {
public:
    explicit Fragment(int id) { text_ = formatC("HZN_%d\t\n", id); }
    Fragment& I(int v)
    {
        text_ += formatC("%d\n", v);
        return *this;
    }
    Fragment& F(double v)
    {
        text_ += formatC("%.17g\n", v);
        return *this;
    }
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
    Fragment& Line(const std::string& v)
    {
        text_ += v;
        return *this;
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

/// A fixed-width name: up to its terminating zero, and never past a
/// character that would end a text value (a line break, a TAB or a slash).
std::string Name(ByteReader& r, std::size_t width)
{
    std::string s;
    bool stop = false;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = static_cast<char>(r.u8());
        if (c == '\0' || c == '\n' || c == '\r' || c == '\t' || c == '/') stop = true;
        if (!stop) s += c;
    }
    return s;
}

RgbValue Colour(ByteReader& r)
{
    RgbValue c;
    c.red = r.u8();
    c.green = r.u8();
    c.blue = r.u8();
    return c;
}

double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

bool HeaderOk(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kBinaryHeaderSize) return false;
    const char* h = reinterpret_cast<const char*>(bytes.data());
    const bool word = std::memcmp(h, "Brennox", 7) == 0 || std::memcmp(h, "Dorvena", 7) == 0;
    return word && std::memcmp(h + 7, " Application Settings", 21) == 0 && h[28] == '\0';
}

class Applier {
public:
    Applier(const SettingsContext& ctx, SettingsTextReader& reader) : ctx_(ctx), reader_(reader) {}

    void Apply(std::uint16_t type, std::span<const std::uint8_t> payload);
    std::vector<std::string> notes;

private:
    void Text(int source, const Fragment& f) { reader_.ReadSectionsFor(source, f.text()); }
    SourceRecords* Records(int source) const
    {
        return ctx_.IsSourceInUse(source) ? &ctx_.records.sources[source] : nullptr;
    }
    CombinationRecord ReadCombination(ByteReader& r, int source);

    const SettingsContext ctx_;
    SettingsTextReader& reader_;
};

CombinationRecord Applier::ReadCombination(ByteReader& r, int source)
{
    CombinationRecord c;
    r.i32();  // list index
    c.number = r.i32();
    c.name = Name(r, 52);
    const int op = r.i32();
    if (op >= 0 && op <= 3) c.operation = op;
    for (CombinationOperand* o : {&c.first, &c.second}) {
        o->event = r.i32();
        o->view = r.i32();
        const int type = r.i32();
        // The stored operand type decides what the operand refers to.
        if (type == -1 || type == 0 || type == 1 || type == 3) o->type = type;
    }
    c.outputLine = r.i32();
    const int signal = r.i32();
    if (signal == 0) c.signalType = 0;
    if (signal == 1 || signal == 2) c.signalType = 1;
    c.pulseDuration = Finite(r.f32());
    c.color = Colour(r);
    c.animate = r.u8() != 0;
    if (!ctx_.IsTriggerBoxOpen()) c.outputLine = -1;
    c.shortName = source >= 0 ? formatC("EC%d.%d", source + 1, c.number + 1) : formatC("EC%d", c.number + 1);
    return c;
}

void Applier::Apply(std::uint16_t type, std::span<const std::uint8_t> payload)
{
    ByteReader r(payload);
    ProgramRecords& rec = ctx_.records;
    switch (type) {
    case 10095: Text(0, Fragment(1093).I(r.i32())); return;
    case 10001: {
        r.skip(8);
        Text(0, Fragment(1001).I(1).I(0).I(r.i32()));
        return;
    }
    case 10037: Text(0, Fragment(1037).F(Finite(r.f64()))); return;
    case 10039: {
        const int w = r.i32(), h = r.i32();
        Text(0, Fragment(1039).I(w).I(h));
        return;
    }
    case 10003: {
        const int mode = r.i32();
        Text(0, Fragment(1003).I(mode).I(r.u8()));
        return;
    }
    case 10094:
        rec.interruptEventsWhenLost = r.i32() != 0;
        rec.maxWaitBeforeInterrupt = r.i32();
        return;
    case 10075: rec.computeEventsWhenArmed = r.u8() != 0; return;
    case 10085: {
        Fragment f(1085);
        for (int i = 0; i < 10; ++i) f.I(r.i32());
        Text(0, f);
        return;
    }
    case 10091: {
        const int a = r.u8(), b = r.u8();
        Text(0, Fragment(10091).I(a).I(b));
        return;
    }
    case 10060: {
        const int kind = r.i32();
        const std::string peer = Name(r, 20);
        Text(0, Fragment(1060).I(kind).S(peer.empty() ? std::string("NoName") : peer));
        return;
    }
    case 10071: {
        if (!rec.threeD.rigExists) return;
        Reconstruction3DRecord& d = rec.threeD;
        r.skip(8);
        d.threshold = Finite(r.f64());
        d.preciseThreshold = Finite(r.f64());
        d.pointSizeLevel = r.i32();
        d.connectionWidth = r.i32();
        d.useAdvancedCalibration = r.u8() != 0;
        d.recordOnline = r.u8() != 0;
        d.dataSource2D = r.u8();
        d.connectPoints = r.u8() != 0;
        d.showTrajectory = r.u8() != 0;
        return;
    }
    case 10061: {
        if (!rec.threeD.rigExists || rec.threeD.connections.size() >= kMaxElements) return;
        Connection3DRecord c;
        r.i32();
        c.index = r.i32();
        c.name = Name(r, 52);
        c.first = r.i32();
        c.second = r.i32();
        c.color = Colour(r);
        rec.threeD.connections.push_back(c);
        return;
    }
    case 10086: {
        if (rec.inputEvents.size() >= kMaxElements) return;
        InputEventRecord e;
        r.i32();
        e.number = r.i32();
        e.name = Name(r, 52);
        e.line = ctx_.IsTriggerBoxOpen() ? r.i32() : (r.i32(), -1);
        e.color = Colour(r);
        e.animate = r.u8() != 0;
        rec.inputEvents.push_back(e);
        return;
    }
    case 10101:
        if (rec.globalCombinations.size() < kMaxElements) {
            r.skip(4);
            rec.globalCombinations.push_back(ReadCombination(r, -1));
        }
        return;
    case 10106: {
        const int led = r.i32();
        const std::string name = Name(r, 36);
        const double current = Finite(r.f64()), maximum = Finite(r.f64());
        const int enabled = r.u8();
        Text(0, Fragment(1106).I(led + 1).S(name.empty() ? std::string("-") : name).F(current).F(maximum).I(enabled));
        return;
    }
    case 10070: return;  // 3D calibration: kept by the camera rig, which reads it itself
    default: break;
    }

    const int s = r.i32();
    if (type == 10011 || type == 10012) {
        // These two carry their source behind the bar ends.
        ByteReader k(payload);
        k.seek(type == 10011 ? 24 : 48);
        const int source = k.i32();
        int a[8];
        for (int i = 0; i < 8; ++i) a[i] = 0;
        ByteReader b(payload);
        if (type == 10011) {
            for (int i = 0; i < 4; ++i) a[i] = b.i32();
            const double units = Finite(b.f64());
            Text(source, Fragment(1011).Line(formatC("%d\t%d\t%d\t%d\n", a[0], a[1], a[2], a[3])).F(units));
        } else {
            for (int i = 0; i < 8; ++i) a[i] = b.i32();
            const double hu = Finite(b.f64()), vu = Finite(b.f64());
            Text(source, Fragment(1012)
                             .Line(formatC("%d\t%d\t%d\t%d\n", a[0], a[1], a[2], a[3]))
                             .F(hu)
                             .Line(formatC("%d\t%d\t%d\t%d\n", a[4], a[5], a[6], a[7]))
                             .F(vu));
        }
        return;
    }
    if (s < 0 || s >= kMaxSources) {
        notes.push_back(formatC("record %u names source %d and was passed over", type, s));
        return;
    }
    SourceRecords* sr = Records(s);
    switch (type) {
    case 10103: {
        Fragment f(1101);
        f.I(s).I(r.i32()).I(r.i32()).I(r.i32()).F(Finite(r.f32())).I(r.i32()).I(r.i32());
        Text(s, f);
        return;
    }
    case 10004: {
        const int kind = r.i32(), arenas = r.i32();
        const double transparency = Finite(r.f32());
        const int sequences = r.i32(), events = r.i32();
        Text(s, Fragment(1004).I(s).I(kind).I(arenas).F(transparency).I(sequences).I(events));
        return;
    }
    case 10097: {
        // The first form of the drawing record: no colouring by zone.
        const int points = r.i32(), shape = r.i32(), size = r.i32();
        const RgbValue avg = Colour(r), window = Colour(r), fillAll = Colour(r);
        r.skip(3);
        const double contourT = Finite(r.f32()), trackT = Finite(r.f32());
        int flag[10];
        for (int& v : flag) v = r.u8();
        Text(s, Fragment(1095)
                    .I(flag[0])
                    .I(flag[1])
                    .I(points)
                    .I(flag[2])
                    .I(flag[3])
                    .I(flag[4])
                    .I(shape)
                    .I(size)
                    .I(flag[5])
                    .C(avg)
                    .I(flag[6])
                    .C(window)
                    .I(flag[7])
                    .I(flag[8])
                    .I(flag[9])
                    .C(fillAll)
                    .F(contourT)
                    .F(trackT));
        return;
    }
    case 10089: {
        // The drawing record with nose and tail points.
        const int points = r.i32(), shape = r.i32(), size = r.i32(), noseTail = r.i32();
        const double contourT = Finite(r.f32()), trackT = Finite(r.f32());
        const RgbValue avg = Colour(r), window = Colour(r), nose = Colour(r), tail = Colour(r), fillAll = Colour(r);
        int flag[13];
        for (int& v : flag) v = r.u8();
        // flag: track, whole, pad, connections, centre, averaged, window, nose, tail, contour, fill, fill all, pad
        Text(s, Fragment(1091)
                    .I(flag[0])
                    .I(flag[1])
                    .I(points)
                    .I(0)
                    .I(flag[3])
                    .I(flag[4])
                    .I(shape)
                    .I(size)
                    .I(flag[5])
                    .C(avg)
                    .I(flag[6])
                    .C(window)
                    .I(flag[7])
                    .C(nose)
                    .I(flag[8])
                    .C(tail)
                    .I(noseTail)
                    .I(flag[9])
                    .I(flag[10])
                    .I(flag[11])
                    .C(fillAll)
                    .F(contourT)
                    .F(trackT));
        return;
    }
    case 10079:
    case 10081:
    case 10108: {
        Fragment f(type == 10079 ? 1079 : (type == 10081 ? 1081 : 1108));
        const int rate = r.i32(), w = r.i32(), h = r.i32(), gain = r.i32(), brightness = r.i32();
        int wbr = 0, wbb = 0;
        if (type == 10079) wbr = r.i32(), wbb = r.i32();
        const float shutter = r.f32();
        const int autoBrightness = r.u8();
        f.I(rate).I(w).I(h).I(gain).I(autoBrightness).I(brightness);
        if (type == 10079) f.I(wbr).I(wbb);
        f.F(Finite(shutter));
        Text(s, f);
        return;
    }
    case 10008: {
        const int b = r.u8(), c = r.u8();
        Text(s, Fragment(1008).S("NA").F(b / 10.0).F(c / 10.0));
        return;
    }
    case 10111: {
        const int timecode = r.u8();
        r.skip(3);
        const int tcLoc = r.i32(), tcFormat = r.i32();
        const RgbValue tcColour = Colour(r);
        const int coords = r.u8();
        const int fileType = r.i32();
        const int frameNumber = r.u8(), fileName = r.u8();
        r.skip(2);
        const int fnLoc = r.i32();
        const RgbValue fnColour = Colour(r);
        const int nth = r.u8();
        const int nthLoc = r.i32();
        const RgbValue nthColour = Colour(r);
        // The record holds no AVI flag: a source restored from it records AVI.
        Text(s, Fragment(1110)
                    .I(1)
                    .I(0)
                    .I(coords)
                    .I(fileType)
                    .I(timecode)
                    .I(frameNumber)
                    .I(tcLoc)
                    .I(tcFormat)
                    .C(tcColour)
                    .I(fileName)
                    .I(fnLoc)
                    .C(fnColour)
                    .I(nth)
                    .I(nthLoc)
                    .C(nthColour));
        return;
    }
    case 10041: Text(s, Fragment(1041).I(1).I(r.i32()).I(1)); return;
    case 10010: {
        const int units = r.i32(), t = r.i32();
        const RgbValue c = Colour(r);
        Text(s, Fragment(1010).I(r.u8()).I(units).I(t).C(c));
        return;
    }
    case 10087: Text(s, Fragment(1087).I(r.u8())); return;
    case 10072: {
        const int bg = r.i32(), treatment = r.i32(), detail = r.i32(), minArea = r.i32(), maxArea = r.i32();
        const RgbValue track = Colour(r), cg = Colour(r), contour = Colour(r), fill = Colour(r);
        const int threshold = r.u8(), close = r.u8(), motion = r.u8(), useBg = r.u8();
        Text(s, Fragment(1072)
                    .I(bg)
                    .I(threshold)
                    .I(treatment)
                    .I(detail)
                    .I(close)
                    .I(minArea)
                    .I(maxArea)
                    .I(motion)
                    .I(useBg)
                    .C(track)
                    .C(cg)
                    .C(contour)
                    .C(fill));
        return;
    }
    case 10034: {
        const int a = r.u8(), b = r.u8();
        Text(s, Fragment(1034).I(a).I(b));
        return;
    }
    case 10073: {
        const int n = r.i32(), minSize = r.i32(), maxSize = r.i32();
        const int threshold = r.u8(), pure = r.u8(), detail = r.u8();
        Text(s, Fragment(1073).I(n).I(pure).I(detail).I(minSize).I(maxSize).I(threshold));
        return;
    }
    case 10016:
    case 10018: {
        const bool leds = type == 10016;
        const int n = r.i32();
        std::vector<RgbValue> blocks[5];
        for (auto& b : blocks)
            for (int i = 0; i < n; ++i) b.push_back(Colour(r));
        std::vector<int> active(n), threshold(n);
        for (int& v : active) v = r.u8();
        if (!leds)
            for (int& v : threshold) v = r.u8();
        Fragment f(leds ? 1016 : 1018);
        f.I(n);
        for (int v : active) f.I(v);
        for (const RgbValue& c : blocks[0]) f.C(c);
        if (!leds)
            for (int v : threshold) f.I(v);
        for (int b = 1; b < 5; ++b)
            for (const RgbValue& c : blocks[b]) f.C(c);
        Text(s, f);
        return;
    }
    case 10020:
    case 10021:
    case 10032:
    case 10033:
    case 10043: {
        const int n = r.i32();
        const int id = type == 10020 ? 1020 : type == 10021 ? 1021 : type == 10032 ? 1032 : type == 10033 ? 1033 : 1043;
        Fragment f(id);
        f.I(n);
        for (int i = 0; i < n; ++i) f.I(r.u8());
        Text(s, f);
        return;
    }
    case 10092: {
        const int n = r.i32();
        const int defaults = r.u8();
        r.skip(3);
        Text(s, Fragment(1088).I(n).I(defaults).I(r.i32()));
        return;
    }
    case 10065: {
        const int n = r.i32();
        std::vector<int> v[6];
        for (int i = 0; i < n; ++i) v[0].push_back(r.i16());
        for (int b = 1; b <= 4; ++b) {
            for (int i = 0; i < n; ++i) v[b].push_back(r.u8());
            r.skip(static_cast<std::size_t>(n));
        }
        for (int i = 0; i < n; ++i) v[5].push_back(r.u8());
        Fragment f(1065);
        f.I(n);
        for (int i = 0; i < n; ++i)
            for (int b = 0; b < 6; ++b) f.I(v[b][i]);
        Text(s, f);
        return;
    }
    case 10093: {
        const int n = r.i32();
        std::vector<int> lo(n), hi(n);
        for (int& x : lo) x = r.i32();
        for (int& x : hi) x = r.i32();
        Fragment f(1089);
        f.I(n);
        for (int i = 0; i < n; ++i) f.I(lo[i]).I(hi[i]);
        Text(s, f);
        return;
    }
    case 10062:
    case 10063: {
        if (!sr) return;
        auto& list = type == 10063 ? sr->ledConnections : sr->markerConnections;
        if (list.size() >= kMaxElements) return;
        ConnectionRecord c;
        r.i32();
        c.id = r.i32();
        c.name = Name(r, 52);
        c.first = r.i32();
        c.second = r.i32();
        c.color = Colour(r);
        list.push_back(c);
        return;
    }
    case 10102: {
        const int points = r.i32(), shape = r.i32(), size = r.i32();
        const RgbValue avg = Colour(r), window = Colour(r), fillAll = Colour(r);
        r.skip(3);
        const double contourT = Finite(r.f32()), trackT = Finite(r.f32());
        int flag[11];
        for (int& v : flag) v = r.u8();
        Text(s, Fragment(1100)
                    .I(flag[0])
                    .I(flag[1])
                    .I(points)
                    .I(flag[2])
                    .I(flag[3])
                    .I(flag[4])
                    .I(shape)
                    .I(size)
                    .I(flag[5])
                    .C(avg)
                    .I(flag[6])
                    .C(window)
                    .I(flag[7])
                    .I(flag[8])
                    .I(flag[9])
                    .C(fillAll)
                    .I(flag[10])
                    .F(contourT)
                    .F(trackT));
        return;
    }
    case 10104: {
        const int heat = r.u8();
        r.skip(3);
        const int source = r.i32();
        const int baseline = r.u8();
        r.skip(3);
        const double brightness = Finite(r.f32()), contrast = Finite(r.f32());
        const int autoRaw = r.u8();
        r.skip(3);
        const double rawLo = Finite(r.f32()), rawHi = Finite(r.f32());
        const int autoComp = r.u8();
        r.skip(3);
        const double compLo = Finite(r.f32()), compHi = Finite(r.f32());
        Text(s, Fragment(1102)
                    .I(s + 1)
                    .I(heat)
                    .I(source)
                    .I(baseline)
                    .F(brightness)
                    .F(contrast)
                    .I(autoRaw)
                    .F(rawLo)
                    .F(rawHi)
                    .I(autoComp)
                    .F(compLo)
                    .F(compHi));
        return;
    }
    case 10022: {
        const int index = r.i32();
        const std::string name = Name(r, 52);
        const int shapes = r.i32(), zones = r.i32();
        const RgbValue oc = Colour(r), fc = Colour(r);
        const int outline = r.u8(), fill = r.u8(), grouped = r.u8();
        Text(s, Fragment(1022).I(index).S(name).I(outline).I(fill).C(oc).C(fc).I(grouped).I(shapes).I(zones));
        return;
    }
    case 10025:
    case 10026:
    case 10027:
    case 10028: {
        const int owner = r.i32();
        r.i32();  // shape number
        const int op = r.i32();
        ChannelEngine* e = ctx_.Engine(s);
        const HZN_Arena* arena = e ? e->GetArena() : nullptr;
        // A zone shape belongs to the zone at its owner position, which the
        // file lays out as the zone just read.
        if (owner >= 0 && arena && owner != arena->ZoneCount() - 1) {
            notes.push_back(formatC("a shape of zone %d out of its zone's place was passed over", owner));
            return;
        }
        if (type != 10028) {
            float v[5];
            for (float& x : v) x = r.f32();
            Text(s, Fragment(type - 9000)
                        .I(owner >= 0 ? 1 : 0)
                        .I(op)
                        .Line(formatC("%.9g\t%.9g\t%.9g\t%.9g\t%.9g\n", v[0], v[1], v[2], v[3], v[4])));
            return;
        }
        const double angle = Finite(r.f32());
        r.skip(12);
        const int n = r.i32();
        Fragment f(1028);
        f.I(owner >= 0 ? 1 : 0).I(op).F(angle).Line("HZN_1029\t\n").I(n);
        for (int i = 0; i < n; ++i) {
            const float x = r.f32(), y = r.f32();
            f.Line(formatC("%.9g\t%.9g\n", std::isfinite(x) ? x : 0.0f, std::isfinite(y) ? y : 0.0f));
        }
        Text(s, f);
        return;
    }
    case 10076:
    case 10077: {
        r.i32();  // zone position
        const int number = r.i32();
        const std::string name = Name(r, 52);
        const int threshold = r.i32();
        int led = -1, marker = -1;
        if (type == 10077) led = r.i32(), marker = r.i32();
        const int shapes = r.i32();
        const RgbValue oc = Colour(r), fc = Colour(r);
        const int outline = r.u8(), fill = r.u8();
        Fragment f(type - 9000);
        f.I(number).S(name).I(outline).I(fill).C(oc).C(fc);
        if (type == 10076) {
            const int grouped = r.u8(), hidden = r.u8();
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
        const int fibre = r.i32();
        const double t0 = Finite(r.f64()), t1 = Finite(r.f64()), t2 = Finite(r.f64());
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
        r.i32();
        r.skip(4);
        q.number = r.i32();
        q.name = Name(r, 50);
        q.outlineColor = Colour(r);
        q.fillColor = Colour(r);
        q.outline = r.u8() != 0;
        q.fill = r.u8() != 0;
        q.shortName = formatC("SQ%d.%d", s + 1, q.number + 1);
        sr->sequences.push_back(q);
        return;
    }
    case 10090: {
        const int sequence = r.i32(), step = r.i32(), zone = r.i32();
        // Steps join only a sequence that exists, one after the other.
        if (!sr || sequence < 0 || sequence >= static_cast<int>(sr->sequences.size())) return;
        auto& zones = sr->sequences[sequence].zones;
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
        r.i32();
        const double value = Finite(r.f64());
        ev.tolerance = Finite(r.f64());  // radians, as stored
        ev.number = r.i32();
        ev.name = Name(r, 52);
        const int target = r.i32();
        ev.target = target >= 0 && target <= 6 ? target : 0;
        const int zone = r.i32();
        if (ev.target == 0 || ev.target == 1) ev.zone = zone;
        if (ev.target >= 2 && ev.target <= 4) ev.value = value;
        ev.timeThreshold = r.i32();
        const int condition = r.i32();
        if (condition >= 0 && condition <= 3) ev.condition = condition;
        ev.activeLed = r.i32();
        ev.activeMarker = r.i32();
        const int photo = r.i32();
        if (ev.target == 6 && (photo == 0 || photo == 1)) ev.dataSource = photo;
        r.skip(4);
        ev.rawThreshold = Finite(r.f64());
        ev.dffThreshold = Finite(r.f64());
        for (int* v : {&ev.ledVectorStart, &ev.ledVectorEnd, &ev.markerVectorStart, &ev.markerVectorEnd,
                       &ev.ledConnection1, &ev.ledConnection2, &ev.markerConnection1, &ev.markerConnection2})
            *v = r.i32();
        ev.headMode = r.i32() != 0 ? 1 : 0;
        ev.headZone = r.i32();
        ev.headCorrection = static_cast<float>(Finite(r.f32()));
        for (auto* h : {&ev.ledHead, &ev.markerHead}) {
            (*h)[0] = r.i32();
            (*h)[1] = r.i32();
            (*h)[3] = r.i32();
            (*h)[2] = r.i32();
        }
        ev.outputLine = r.i32();
        const int signal = r.i32();
        if (signal == 0) ev.signalType = 0;
        if (signal == 1 || signal == 2) ev.signalType = 1;
        ev.pulseDuration = Finite(r.f32());
        ev.color = Colour(r);
        ev.animate = r.u8() != 0;
        ev.useAvgCentGrav = r.u8() != 0;
        if (!ctx_.IsTriggerBoxOpen()) ev.outputLine = -1;
        ev.shortName = formatC("EV%d.%d", s + 1, ev.number + 1);
        if (ChannelEngine* e = ctx_.Engine(s); e && ev.target == 2) {
            std::lock_guard<ChannelEngine> lock(*e);
            ev.speedThreshold = ev.value * (e->IsUseCalibration() ? e->GetCalibUnitsPerPixel() : 1.0);
        }
        sr->events.push_back(ev);
        return;
    }
    default:
        // A known older record: its size is known, its values are not used.
        notes.push_back(formatC("older record %u was passed over", type));
        return;
    }
}

void PrepareSources(const SettingsContext& ctx)
{
    ctx.records.ClearElements();
    for (int s = 0; s < ctx.SourceCount(); ++s) {
        ChannelEngine* e = ctx.Engine(s);
        if (!e) continue;
        std::lock_guard<ChannelEngine> lock(*e);
        e->DeleteArena();
        if (e->GetSourceRole() == kRolePhotometry) e->CreateArena();
    }
}

}  // namespace

bool LooksLikeBinarySettings(std::span<const std::uint8_t> bytes) { return HeaderOk(bytes); }

int CheckBinaryTrackingSettings(std::span<const std::uint8_t> bytes, const SettingsContext& ctx, int mode)
{
    if (mode == 0) return 0;
    if (mode < 0 || mode > 4) return 1;
    SettingsRecordIndex index;
    if (!HeaderOk(bytes) || !index.Scan(bytes)) return 2;
    const SettingsRecordIndexEntry* found = nullptr;
    const std::uint16_t wanted = mode == 1 ? 10072 : (mode == 2 ? 10016 : 10018);
    for (const auto& e : index.entries())
        if (e.type == wanted && (!found || e.position < found->position)) found = &e;
    if (!found) return 2;
    ByteReader r(bytes.subspan(found->position, found->size));
    const int source = r.i32();
    ChannelEngine* e = ctx.Engine(source);
    if (mode == 1) {
        r.seek(38);
        const bool motion = r.u8() != 0;
        if (!e) return 2;
        std::lock_guard<ChannelEngine> lock(*e);
        return motion == e->IsMotionMeasureOn() ? 0 : 3;
    }
    const bool leds = mode == 2;
    const int n = r.i32();
    r.skip(static_cast<std::size_t>(n) * 15);  // five colour arrays
    if (!e) return 0;
    std::lock_guard<ChannelEngine> lock(*e);
    for (int i = 0; i < n; ++i) {
        const bool on = r.u8() != 0;
        if (on != (leds ? e->IsLedSelected(i) : e->IsMarkerSelected(i))) return 1;
    }
    return 0;
}

BinaryLoadResult LoadBinarySettings(std::span<const std::uint8_t> bytes, const SettingsContext& ctx,
                                    SettingsRecordIndex* index, const BinaryLoadOptions& options)
{
    BinaryLoadResult result;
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
    const auto& entries = scanned.entries();
    std::vector<SettingsRecordIndexEntry> inFileOrder(entries.begin(), entries.end());
    std::sort(inFileOrder.begin(), inFileOrder.end(),
              [](const auto& a, const auto& b) { return a.position < b.position; });
    if (inFileOrder.empty() || inFileOrder.front().type != 10000) {
        result.message = "The settings file does not begin with its common settings.";
        return result;
    }
    ByteReader head(bytes.subspan(inFileOrder.front().position, 20));
    result.version = head.i32();
    const int sources = head.i32(), rate = head.i32(), speed = head.i32(), tracking = head.i32();
    if (result.version < kMinBinaryVersion) {
        result.message = formatC("The settings file has version %d; versions %d and later can be read.", result.version,
                                 kMinBinaryVersion);
        return result;
    }
    if (const SettingsRecordIndexEntry* size = scanned.Find(10039, -1, -1, -1)) {
        ByteReader r(bytes.subspan(size->position, size->size));
        result.storedWidth = r.i32();
        result.storedHeight = r.i32();
    } else {
        result.frameSizeResult = 1;
    }
    if (options.frameSize != FrameSizeCheck::None) {
        ChannelEngine* first = ctx.Engine(0);
        const int w = first ? first->GetFrameWidth() : 0, h = first ? first->GetFrameHeight() : 0;
        const int sw = result.storedWidth, sh = result.storedHeight;
        if (result.frameSizeResult == 0) {
            bool fits = false;
            switch (options.frameSize) {
            case FrameSizeCheck::Exact: fits = sw == w && sh == h; break;
            case FrameSizeCheck::Scaled:
                fits = (sw == w && sh == h) || (sw == w / 2 && sh == h / 2) || (sw == w * 2 && sh == h * 2);
                break;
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
    if (options.checkOnly) {
        result.sourcesRead = std::min(std::max(sources, 0), ctx.SourceCount());
        result.trackingType = tracking >= 1 && tracking <= 4 ? tracking : 0;
        result.ok = true;
        return result;
    }

    // The box paces its frame triggers with the file's camera frame rate.
    if (rate > 0 && rate <= kMaxSettingsFrameRate && ctx.IsTriggerBoxOpen()) {
        TriggerBoxInterface& box = ctx.sources.Context().TriggerBox();
        std::lock_guard<platform::RecursiveLock> lock(box.Lock());
        box.SetFrameRate(rate);
    }
    for (int s = 0; s < ctx.SourceCount(); ++s) ctx.sources.SetGate(kGateSettings, s, true);
    PrepareSources(ctx);
    SettingsTextReader reader(ctx);
    reader.Reset();
    {
        const std::string text = formatC("//\nHZN_1000\t\n%d\n%d\n%d\n%d\n%d\n0\n", kTextVersion, sources, rate, speed,
                                         tracking);
        TextLineSource in(text);
        reader.ReadHeader(in, result.sourcesRead, result.trackingType);
    }
    Applier applier(ctx, reader);
    for (std::size_t k = 1; k < inFileOrder.size() && !reader.IsDamaged(); ++k) {
        const auto& e = inFileOrder[k];
        applier.Apply(e.type, bytes.subspan(e.position, e.size));
    }
    ApplyElementsToEngines(ctx);
    for (int s = 0; s < ctx.SourceCount(); ++s)
        if (ChannelEngine* e = ctx.Engine(s)) e->ArenaChanged();
    for (int s = 0; s < ctx.SourceCount(); ++s) ctx.sources.SetGate(kGateSettings, s, false);
    result.notes = applier.notes;
    for (const auto& n : reader.Notes()) result.notes.push_back(n);
    if (reader.IsDamaged()) {
        result.message = "The settings file is damaged: " + reader.Damage() + ".";
        return result;
    }
    if (index) *index = scanned;
    result.ok = true;
    return result;
}

BinaryLoadResult LoadBinarySettingsFile(const std::filesystem::path& path, const SettingsContext& ctx,
                                        SettingsRecordIndex* index, const BinaryLoadOptions& options)
{
    BinaryLoadResult result;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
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
    if (result.ok && index && !options.checkOnly) index->BindToFile(path);
    return result;
}

}  // namespace brennot::settings

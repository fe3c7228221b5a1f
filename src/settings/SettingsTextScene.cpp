// Scene sections of the text settings file: view info (which selects the
// current source), the arena, its zones, their shapes and the fibre lines of
// a photometry source.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "platform/CLocale.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsTextReader.h"
#include "settings/TextValues.h"

namespace brennot::settings {

using platform::formatC;
using platform::sscanfC;

namespace {

// Bounds both the zone count an arena section may declare and the zones ReadZone adds. A declared
// count above it is damage; a zone section met when the arena already holds this many is noted and
// passed over.
constexpr int kMaxZones = 1000;
// Limits the shape counts that arena and zone sections declare. Those counts are checked and then
// dropped, since each shape arrives in a section of its own.
constexpr int kMaxShapes = 1000;

ZoneColor StoredColour(const RgbValue& c)
{
    // Black is never stored: it is the mask value of "no zone".
    if (c.red == 0 && c.green == 0 && c.blue == 0) return ZoneColor::FromRgb(1, 0, 0);
    return ZoneColor::FromRgb(c.red, c.green, c.blue);
}

// Turns a dwell time from the older zone sections into whole frames, rounded down and kept within
// 0..999: 0.5 s at 25 frames per second is 12.5 and gives 12, while 40 s gives 1000 and is cut to
// 999.
int SecondsToFrames(double seconds, int fps)
{
    const double frames = std::floor(seconds * fps);
    // Written as a negated test so that a NaN, for which every comparison is false, also ends up
    // as 0.
    if (!(frames >= 0.0)) return 0;
    // The comparison is made on the double: casting a huge or infinite value to int first would be
    // undefined.
    return frames >= 1000.0 ? 999 : static_cast<int>(frames);
}

}  // namespace

// True means the id belongs to this group and its parser has run, even if it marked the file
// damaged; false means no line was read.
bool SettingsTextReader::ReadSceneSection(int id)
{
    switch (id) {
    case section::kViewInfo:
    case section::kViewInfoOld: ReadViewInfo(id); return true;
    case section::kArena: ReadArena(); return true;
    case section::kZone:
    case section::kZoneOld:
    case section::kDynamicZone:
    case section::kDynamicZoneOld: ReadZone(id); return true;
    case section::kCircle:
    case section::kEllipse:
    case section::kRectangle: ReadShape(id); return true;
    case section::kFreehand: ReadFreehand(); return true;
    default: return false;
    }
}

// Makes the section's source current before Target() is asked, so the values below reach the newly
// selected engine. The selection also happens in a check-only pass, which therefore follows the
// file through the same sources.
void SettingsTextReader::ReadViewInfo(int id)
{
    const int view = Int();
    Skip(1);  // source kind
    // The old section has no frame rate line; reading one would take the arena count for the rate
    // and shift all that follows.
    const int rate = id == section::kViewInfo ? Int() : 0;
    const int arenas = Int();
    const float transparency = Float();
    Skip(2);  // sequence and event counts
    // Must come before the selection: a value cut off by the end of the file reads as 0 and would
    // select the first source.
    if (!damage_.empty()) return;
    if (view < 0) {
        Fail(formatC("view number %d is negative", view));
        return;
    }
    // The cap keeps the later currentSource_ + 1 from overflowing: a view number of 2147483647
    // becomes 1000.
    currentSource_ = std::min(view, 1000);
    // Both counters describe the previous source's arena; left standing, they would let its fibre
    // lines be expected under this one.
    fibreLinesPending_ = 0;
    arenaZoneCount_ = 0;
    ChannelEngine* e = Target();
    if (!e) return;
    if (rate > setting::kCameraFrameRate.maximum)
        Note(formatC("the frame rate %d is out of range and was passed over", rate));
    SetSettingFromFile(setting::kCameraFrameRate, *ctx_.Slot(currentSource_), rate);
    {
        // An old section makes a new arena even if there is one, a current section only if there
        // is none. The block releases this lock before the transparency call, which takes the
        // engines' locks itself.
        std::lock_guard<ChannelEngine> lock(*e);
        // The arena, zone and shape sections that follow need an arena.
        if (arenas > 0 && (id == section::kViewInfoOld || e->Arena().Access().Get() == nullptr))
            e->Arena().CreateArena();
    }
    // One value for every source the file reaches, its arena's fill among
    // them (each engine's lock taken in turn, none under another's).
    SetDecimalSettingOnEverySource(setting::kSceneTransparency, ctx_, transparency,
                                   std::max(sourcesRead_, currentSource_ + 1));
}

void SettingsTextReader::ReadArena()
{
    const int index = Int();
    const std::string name = Name();
    const bool outline = Flag();
    const bool fill = Flag();
    const RgbValue outlineColour = Colour();
    const RgbValue fillColour = Colour();
    const bool grouped = Flag();
    Count("arena shape count", kMaxShapes);
    const int zones = Count("arena zone count", kMaxZones);
    if (!damage_.empty()) return;
    // Kept in a check-only pass too, as ReadFibreLines checks fibre numbers against it.
    arenaZoneCount_ = zones;
    ChannelEngine* e = Target();
    // Asks the context's engine, not Target(), which is null in a check-only pass: that pass must
    // expect the fibre lines as well, or it would lose step with the file.
    const bool photometry = ctx_.Engine(currentSource_) &&
                            ctx_.Engine(currentSource_)->Source().GetSourceRole() == kRolePhotometry;
    fibreLinesPending_ = 0;
    if (photometry) {
        // The fibre lines come after the zones; they are read when met.
        fibreLinesPending_ = zones;
        // Replaces the whole list, so a fibre whose lines do not follow has default values and
        // none from an earlier load.
        if (SourceRecords* r = TargetRecords()) r->fibres.assign(static_cast<std::size_t>(zones), FibreRecord{});
    }
    if (!e) return;
    std::lock_guard<ChannelEngine> lock(*e);
    auto a = e->Arena().Access();
    if (!a) a = e->Arena().CreateArena();
    a->number = index;
    a->name = name;
    a->outline = outline;
    a->fill = fill;
    a->outlineColor = StoredColour(outlineColour);
    a->fillColor = StoredColour(fillColour);
    a->grouped = grouped;
}

// Reads four layouts: static and dynamic zones, each with its threshold in frames or, in the older
// form, in seconds. Only static zones have the grouped and hidden lines; only dynamic ones name an
// LED and a marker.
void SettingsTextReader::ReadZone(int id)
{
    const bool dynamic = id == section::kDynamicZone || id == section::kDynamicZoneOld;
    const bool seconds = id == section::kZoneOld || id == section::kDynamicZoneOld;
    const int index = Int();
    const std::string name = Name();
    const bool outline = Flag();
    const bool fill = Flag();
    const RgbValue outlineColour = Colour();
    const RgbValue fillColour = Colour();
    bool grouped = false, hidden = false;
    if (!dynamic) {
        grouped = Flag();
        hidden = Flag();
    }
    double thresholdSeconds = 0.0;
    int thresholdFrames = 0;
    if (seconds)
        thresholdSeconds = Double();
    else
        thresholdFrames = Int();
    int led = -1, marker = -1;
    if (dynamic) {
        led = Int();
        marker = Int();
    }
    Count("zone shape count", kMaxShapes);
    if (!damage_.empty()) return;
    ChannelEngine* e = Target();
    if (!e) return;
    // The zone is made under the engine lock; its analysis event and element
    // follow without it (they look at the lower sources).
    const int position = [&]() -> int {
        std::lock_guard<ChannelEngine> lock(*e);
        auto a = e->Arena().Access();
        if (!a) a = e->Arena().CreateArena();
        if (a->ZoneCount() >= kMaxZones) {
            Note("a zone beyond the zone limit was passed over");
            return -1;
        }
        std::unique_ptr<HZN_BasicZOI> made;
        if (dynamic) {
            auto d = std::make_unique<HZN_DynamicZOI>(currentSource_);
            d->ledIndex = led;
            d->markerIndex = marker;
            made = std::move(d);
        } else {
            made = std::make_unique<HZN_BasicZOI>(currentSource_);
        }
        HZN_BasicZOI& z = *a->AddZone(std::move(made));
        // Short names count from 1: on the first source, index 2 gives ZD1.3 for a dynamic zone,
        // F3 for a fibre and ZS1.3 for a static zone. An old static section on a source of another
        // role leaves the name as constructed.
        const int s = currentSource_ + 1, n = index + 1;
        const int role = e->Source().GetSourceRole();
        if (dynamic) {
            z.shortName = formatC("ZD%d.%d", s, n);
        } else if (role == kRolePhotometry) {
            z.shortName = formatC("F%d", n);
        } else if (role == kRoleBehavior || id == section::kZone) {
            z.shortName = formatC("ZS%d.%d", s, n);
        }
        z.number = index;
        z.name = name;
        z.outline = outline;
        z.fill = fill;
        // The section holds no opacity, so the zone takes its arena's.
        z.fillOpacity = a->fillOpacity;
        z.outlineColor = StoredColour(outlineColour);
        z.fillColor = StoredColour(fillColour);
        z.grouped = grouped;
        z.hidden = hidden;
        z.threshold = seconds ? SecondsToFrames(thresholdSeconds, e->Source().GetFrameRate()) : thresholdFrames;
        z.UpdateFrameBounds(e->GetFrameWidth(), e->GetFrameHeight());
        return a->ZoneCount() - 1;
    }();
    // A position of -1 means the zone was passed over, so there is nothing to analyse.
    if (position >= 0) AddZoneAnalysis(ctx_, currentSource_, position);
}

void SettingsTextReader::ReadShape(int id)
{
    const int forZone = Int();
    int op = Int();
    std::string line;
    float v[5] = {0, 0, 0, 0, 0};
    // Each %c accepts any one separator character. A short line leaves the rest at 0: "10,20,5"
    // gives 10, 20, 5, 0, 0.
    if (NextValueLine(line)) {
        char c1, c2, c3, c4;
        sscanfC(line.c_str(), "%f%c%f%c%f%c%f%c%f", &v[0], &c1, &v[1], &c2, &v[2], &c3, &v[3], &c4, &v[4]);
    }
    if (!damage_.empty()) return;
    // The scan accepts "nan" and "inf" as numbers, so they are replaced here before they reach the
    // geometry.
    for (float& x : v)
        if (!std::isfinite(x)) x = 0.0f;
    if (op < 0 || op > 3) op = 3;
    PlaceShape(forZone, [&](ChannelEngine& e, int zone) -> HZN_Shape* {
        if (zone < 0) {
            if (id == section::kCircle) return e.Arena().AddArenaCircle(v[0], v[1], v[2], v[3], v[4], op);
            if (id == section::kEllipse) return e.Arena().AddArenaEllipse(v[0], v[1], v[2], v[3], v[4], op);
            if (id == section::kRectangle) return e.Arena().AddArenaRectangle(v[0], v[1], v[2], v[3], v[4], op);
        } else {
            if (id == section::kCircle) return e.Arena().AddZoneCircle(zone, v[0], v[1], v[2], v[3], v[4], op);
            if (id == section::kEllipse) return e.Arena().AddZoneEllipse(zone, v[0], v[1], v[2], v[3], v[4], op);
            if (id == section::kRectangle) return e.Arena().AddZoneRectangle(zone, v[0], v[1], v[2], v[3], v[4], op);
        }
        return nullptr;
    });
}

// Defined in this source file, where both its callers are; a caller in another file would not find
// the definition.
template <class Add>
void SettingsTextReader::PlaceShape(int forZone, Add&& add)
{
    ChannelEngine* e = Target();
    if (!e) return;
    std::lock_guard<ChannelEngine> lock(*e);
    auto a = e->Arena().Access();
    if (!a) return;
    // Only the sign of the section's zone number counts here, never its value. The call needs the
    // lock because it reads the arena's zone count.
    const int zone = ShapeOwner(*a, forZone > 0);
    // ShapeOwner gives -1 both for the arena and for a missing zone; without this test a zone
    // shape that has no zone would be added to the arena.
    if (forZone > 0 && zone < 0) return;
    HZN_Shape* shape = add(*e, zone);
    if (!shape) return;
    // The shape parsers only add shapes: the arena's change at the end of
    // the load builds each region once, after all its shapes are read.
    shape->Rebuild();
    shape->selected = false;
}

// With three zones and shapeZone_ at -1 the result is 2, the last zone; with shapeZone_ at 5 the
// shape is noted and refused.
int SettingsTextReader::ShapeOwner(const HZN_Arena& arena, bool forZone)
{
    if (!forZone) return -1;
    // A binary shape names its zone's position; a text one goes to the zone read last.
    const int zone = shapeZone_ >= 0 ? shapeZone_ : arena.ZoneCount() - 1;
    if (zone < 0) {
        Note("a zone shape before any zone was passed over");
        return -1;
    }
    if (zone >= arena.ZoneCount()) {
        Note(formatC("a shape of zone %d, which the arena does not hold, was passed over", zone));
        return -1;
    }
    return zone;
}

void SettingsTextReader::ReadFreehand()
{
    const int forZone = Int();
    int op = Int();
    const double angleValue = Double();
    float angle = std::isfinite(angleValue) ? static_cast<float>(angleValue) : 0.0f;
    std::string line;
    // The tag of the points section is expected right after the angle and is taken here, not by
    // the section loop. The count line after it is read whether or not the tag matched.
    int follower = 0;
    if (NextValueLine(line)) {
        short raw = 0;
        if (ParseSectionTag(line, raw)) follower = raw;
    }
    const int n = Count("freehand point count", kMaxFreehandPoints);
    std::vector<PointF> points;
    if (follower == section::kFreehandPoints) {
        // A declared count alone reserves room for at most 4096 points; beyond that the list grows
        // as lines are really read.
        points.reserve(static_cast<std::size_t>(std::min(n, 4096)));
        for (int i = 0; i < n && damage_.empty(); ++i) {
            float x = 0, y = 0;
            if (NextValueLine(line)) ParseFloatPair(line, x, y);
            if (!std::isfinite(x)) x = 0;
            if (!std::isfinite(y)) y = 0;
            points.push_back(PointF{x, y});
        }
    } else {
        Note("a freehand shape without its points was read without points");
    }
    if (!damage_.empty()) return;
    if (op < 0 || op > 3) op = 3;
    PlaceShape(forZone, [&](ChannelEngine& e, int zone) -> HZN_Shape* {
        HZN_Shape* shape = zone < 0 ? e.Arena().AddArenaFreehand(angle, op)
                                    : e.Arena().AddZoneFreehand(zone, angle, op);
        if (!shape) return nullptr;
        auto* f = static_cast<HZN_FreehandShape*>(shape);
        for (const PointF& p : points) f->AddPoint(p.x, p.y);
        // Runs once, after the last point is added and before PlaceShape rebuilds the shape.
        f->NormalizePoints();
        return f;
    });
}

// The caller has already taken the first line, which holds the fibre number; three values follow
// it.
void SettingsTextReader::ReadFibreLines(const std::string& firstLine)
{
    int number = -1;
    sscanfC(firstLine.c_str(), "%d", &number);
    const double tau0 = Double(), tau1 = Double(), tau2 = Double();
    // Counted down before any return, so check-only passes and numbers out of range use up their
    // turn too.
    --fibreLinesPending_;
    if (!damage_.empty()) return;
    SourceRecords* r = TargetRecords();
    if (!r) return;
    if (number < 0 || number >= arenaZoneCount_) {
        Note(formatC("fibre number %d is outside the arena's zones", number));
        return;
    }
    // Makes the index valid for the three writes below even if the list is shorter than the arena
    // section announced.
    if (static_cast<int>(r->fibres.size()) <= number) r->fibres.resize(static_cast<std::size_t>(number) + 1);
    r->fibres[number].tau0 = tau0;
    r->fibres[number].tau1 = tau1;
    r->fibres[number].tau2 = tau2;
}

}  // namespace brennot::settings

/*
 * Copies parts of one source's set-up to another: single shapes, the arena with its zones,
 * settings, zone sequences, track events and combinations. Engines are looked up by source index,
 * and a null engine ends the copy with nothing changed. Data is first read into local copies under
 * the source engine's lock, that lock is released, and only then is the target locked and written,
 * so two copies in opposite directions cannot block each other. Numbers and indexes are carried
 * over unchanged, while most names are rebuilt from the target's position. Because indexes are not
 * translated, zones have to be in place before the sequences and events that refer to them, and
 * track events before the combinations that use them.
 */
#include "app/frame/DesignCopier.h"
#include "platform/NextNumber.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/ArenaEditing.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "settings/SettingRecord.h"

namespace brennot::frame {

namespace {

// Each format passed here must take an int and then a long long, in that order, as snprintf cannot
// check it. The longest text, a connection name with both numbers at full width, stays well under
// the 96 characters; anything longer would be cut, not overrun.
std::string Printf(const char* format, int a, long long b)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

/// A zone's copy: what is read from the source before the target is touched.
struct ZoneCopy {
    // Decides which class the copy is built as; the LED and marker indexes below are only filled
    // in, and only used, when it is true.
    bool dynamic = false;
    std::int32_t number = 0;
    bool outline = true, fill = false, grouped = false, hidden = false;
    std::int32_t threshold = 10;
    ZoneColor outlineColor, fillColor;
    float fillOpacity = 0.5f;
    std::int32_t ledIndex = -1, markerIndex = -1;
    std::vector<std::unique_ptr<HZN_Shape>> shapes;
};

// The caller holds the source's lock, since the zone and its shapes are read directly. `channel`
// is the target's, so the shape copies are made for the engine that will receive them. The result
// owns its shapes and keeps no pointer into the source.
ZoneCopy ReadZone(const HZN_BasicZOI& z, int channel)
{
    ZoneCopy c;
    // The zone's real class tells whether it is dynamic; for a plain zone the cast gives null and
    // the two indexes stay at -1.
    const auto* d = dynamic_cast<const HZN_DynamicZOI*>(&z);
    c.dynamic = d != nullptr;
    c.number = z.number;
    c.outline = z.outline;
    c.fill = z.fill;
    c.grouped = z.grouped;
    c.hidden = z.hidden;
    c.threshold = z.threshold;
    c.outlineColor = CopiedColor(z.outlineColor);
    c.fillColor = CopiedColor(z.fillColor);
    c.fillOpacity = z.fillOpacity;
    if (d) {
        c.ledIndex = d->ledIndex;
        c.markerIndex = d->markerIndex;
    }
    for (const auto& s : z.shapes) {
        // A dynamic zone copies its circles only.
        if (c.dynamic && s->kind != kShapeCircle) continue;
        c.shapes.push_back(design::CopyShapeGeometry(*s, channel, z.number, z.lineWidth));
    }
    return c;
}

}  // namespace

// Makes the colour opaque and keeps exact black out of the copy: (0, 0, 0) becomes (1, 0, 0),
// while (0, 0, 1) passes unchanged. The argument is taken by value, so the source's colour is not
// altered.
ZoneColor CopiedColor(ZoneColor c)
{
    if (c.red == 0 && c.green == 0 && c.blue == 0) c.red = 1;
    c.alpha = 255;
    return c;
}

// `t` is the target's position counted from 1 and `n` the number as shown. For t = 2 and n = 3 the
// long name is "Zone 2.3" and the short one "ZD2.3" for a dynamic zone or "ZS2.3" for any other.
CopiedNames CopiedZoneNames(int t, long long n, bool dynamic)
{
    return {Printf("Zone %d.%lld", t, n), Printf(dynamic ? "ZD%d.%lld" : "ZS%d.%lld", t, n)};
}
CopiedNames CopiedEventNames(int t, long long n) { return {Printf("Event %d.%lld", t, n), Printf("EV%d.%lld", t, n)}; }
CopiedNames CopiedComboNames(int t, long long n) { return {Printf("Comb %d.%lld", t, n), Printf("EC%d.%lld", t, n)}; }
CopiedNames CopiedSequenceNames(int t, long long n)
{
    return {Printf("Sequence %d.%lld", t, n), Printf("SQ%d.%lld", t, n)};
}
std::string CopiedConnectionName(int t, int position) { return Printf("Connection %d.%lld", t, position); }

// A negative `zone` means the arena itself, otherwise the zone at that index. A missing engine,
// arena, zone or shape all give null, which AppendShape accepts and turns into -1, so the two
// calls can be chained without a check between them.
std::unique_ptr<HZN_Shape> DesignCopier::TakeShape(int source, int zone, int shape)
{
    ChannelEngine* e = engines_(source);
    if (!e) return nullptr;
    std::lock_guard<ChannelEngine> lock(*e);
    // Declared after the lock, so it is destroyed before the lock is released; the raw pointers
    // below are used only within that span.
    const auto arena = e->Arena().Access();
    const HZN_BasicZOI* owner = !arena ? nullptr : zone < 0 ? arena.Get() : arena->Zone(zone);
    const HZN_Shape* s = owner ? owner->Shape(shape) : nullptr;
    return s ? design::CopyShapeGeometry(*s, e->GetChannelIndex(), owner->number, owner->lineWidth) : nullptr;
}

// Takes ownership of the shape and returns its index in the target, or -1 when there is no shape,
// engine, arena or zone; in that case the shape is destroyed with the argument. As in TakeShape, a
// negative `zone` selects the arena.
int DesignCopier::AppendShape(int target, int zone, std::unique_ptr<HZN_Shape> shape)
{
    ChannelEngine* e = engines_(target);
    if (!e || !shape) return -1;
    std::lock_guard<ChannelEngine> lock(*e);
    auto arena = e->Arena().Access();
    HZN_BasicZOI* owner = !arena ? nullptr : zone < 0 ? arena.Get() : arena->Zone(zone);
    if (!owner) return -1;
    // The shape still carries the number and line width of its old owner. They are replaced before
    // Rebuild, and before the move below leaves `shape` null.
    shape->channel = e->GetChannelIndex();
    shape->labelNumber = owner->number;
    shape->lineWidth = owner->lineWidth;
    shape->selected = false;
    shape->Rebuild();
    owner->AddShape(std::move(shape));
    e->Arena().ArenaChanged();
    // Index of the shape just added: with four shapes after the addition the result is 3.
    return owner->ShapeCount() - 1;
}

int DesignCopier::CopyArenaShape(int target, int source, int shape)
{
    // TakeShape has returned, and so released the source's lock, before AppendShape locks the
    // target. This also lets a shape be duplicated within one source.
    return AppendShape(target, -1, TakeShape(source, -1, shape));
}

int DesignCopier::CopyZoneShape(int target, int source, int zone, int shape)
{
    // Without this check a negative index would select the arena on both sides and copy an arena
    // shape instead. The same zone index is used in the source and in the target.
    if (zone < 0) return -1;
    return AppendShape(target, zone, TakeShape(source, zone, shape));
}

// Gives the target a newly created arena with the source's look and shapes. Everything is read
// first, so a source without an arena returns false before the target is touched. Unlike a zone,
// the arena keeps the source's name and short name.
bool DesignCopier::CopyArena(int target, int source)
{
    ChannelEngine* s = engines_(source);
    ChannelEngine* t = engines_(target);
    if (!s || !t) return false;
    std::string name, shortName;
    std::int32_t number = 0;
    bool outline = true, fill = false, grouped = false;
    ZoneColor outlineColor, fillColor;
    std::vector<std::unique_ptr<HZN_Shape>> shapes;
    double transparency = 0.5;
    {
        std::lock_guard<ChannelEngine> lock(*s);
        transparency = GetDecimalSetting(settings::setting::kSceneTransparency, *s);
        const auto a = s->Arena().Access();
        if (!a) return false;
        name = a->name;
        shortName = a->shortName;
        number = a->number;
        outline = a->outline;
        fill = a->fill;
        grouped = a->grouped;
        outlineColor = CopiedColor(a->outlineColor);
        fillColor = CopiedColor(a->fillColor);
        for (const auto& shape : a->shapes)
            shapes.push_back(design::CopyShapeGeometry(*shape, t->GetChannelIndex(), a->number, a->lineWidth));
    }
    std::lock_guard<ChannelEngine> lock(*t);
    // The new arena's line width is not taken from the source; the shapes below adopt the one it
    // was created with.
    auto a = t->Arena().CreateArena();
    a->name = name;
    a->shortName = shortName;
    a->number = number;
    a->outline = outline;
    a->fill = fill;
    a->grouped = grouped;
    a->outlineColor = outlineColor;
    a->fillColor = fillColor;
    for (auto& shape : shapes) {
        shape->channel = t->GetChannelIndex();
        shape->lineWidth = a->lineWidth;
        shape->Rebuild();
        a->AddShape(std::move(shape));
    }
    t->Arena().ArenaChanged();
    // The new arena's fill follows the copied transparency.
    SetDecimalSetting(settings::setting::kSceneTransparency, *t, transparency);
    // Comes last, when the arena has its shapes and the transparency has been set.
    t->Tracking().ApplyArenaToTracker();
    return true;
}

// Adds one zone to the target's existing arena and returns false if either arena or the zone is
// missing. Nothing is replaced: calling it twice adds the zone twice.
bool DesignCopier::CopyZone(int target, int source, int zone)
{
    ChannelEngine* s = engines_(source);
    ChannelEngine* t = engines_(target);
    if (!s || !t) return false;
    ZoneCopy copy;
    {
        std::lock_guard<ChannelEngine> lock(*s);
        const auto a = s->Arena().Access();
        const HZN_BasicZOI* z = a ? a->Zone(zone) : nullptr;
        if (!z) return false;
        copy = ReadZone(*z, t->GetChannelIndex());
    }
    std::lock_guard<ChannelEngine> lock(*t);
    auto a = t->Arena().Access();
    if (!a) return false;
    const int channel = t->GetChannelIndex();
    std::unique_ptr<HZN_BasicZOI> fresh;
    // The LED and marker indexes belong to the derived class, so they are set before the pointer
    // is narrowed to the base type.
    if (copy.dynamic) {
        auto d = std::make_unique<HZN_DynamicZOI>(channel);
        d->ledIndex = copy.ledIndex;
        d->markerIndex = copy.markerIndex;
        fresh = std::move(d);
    } else {
        fresh = std::make_unique<HZN_BasicZOI>(channel);
    }
    // AddZone takes the ownership, so from here on the zone is reached through the returned
    // pointer.
    HZN_BasicZOI* z = a->AddZone(std::move(fresh));
    z->number = copy.number;
    // The number stays the source's while the first part of the name follows the target: target
    // index 1 with a shown number of 4 gives "Zone 2.4".
    const CopiedNames names = CopiedZoneNames(target + 1, ShownNumber(copy.number), copy.dynamic);
    z->name = names.name;
    z->shortName = names.shortName;
    z->outline = copy.outline;
    z->fill = copy.fill;
    z->grouped = copy.grouped;
    z->hidden = copy.hidden;
    z->threshold = copy.threshold;
    z->outlineColor = copy.outlineColor;
    z->fillColor = copy.fillColor;
    z->fillOpacity = copy.fillOpacity;
    // Zones are drawn one step thinner than the arena, but a width of 1 is not reduced: 3 gives 2,
    // and 1 stays 1. It has to be set before the loop below, which hands the zone's width on to
    // its shapes.
    z->SetLineWidth(a->lineWidth > 1 ? a->lineWidth - 1 : a->lineWidth);
    z->SetHandleSize(a->handleSize);
    for (auto& shape : copy.shapes) {
        shape->channel = channel;
        shape->labelNumber = z->number;
        shape->lineWidth = z->lineWidth;
        shape->Rebuild();
        z->AddShape(std::move(shape));
    }
    t->Arena().ArenaChanged();
    return true;
}

namespace {

/// The decimal settings one step of Duplicate All Settings copies, with the
/// source's values (read under the source's lock).
using DecimalCopy = std::vector<std::pair<const settings::SettingRecord*, double>>;

// Keeps only the records marked for this step that have a decimal getter, in the order of the
// settings list. The caller must hold the source's lock.
DecimalCopy DecimalSettingsToCopy(const ChannelEngine& source, settings::SettingCopy step)
{
    DecimalCopy copied;
    for (const settings::SettingRecord* setting : settings::AllDecimalSettings())
        if (setting->copy == step && setting->decimal.get)
            copied.emplace_back(setting, GetDecimalSetting(*setting, source));
    return copied;
}

// Writes the values in the order they were read; the caller must hold the target's lock.
void SetDecimalSettings(ChannelEngine& target, const DecimalCopy& copied)
{
    for (const auto& [setting, value] : copied) SetDecimalSetting(*setting, target, value);
}

/// The colours (of the colour check boxes and the colours alone) that step
/// `step` copies, with the source's values (read under the source's lock).
/// The colours copied: each record's (each object's of an indexed colour).
struct CopiedColour {
    const settings::SettingRecord* setting;
    // Which object of an indexed colour the value belongs to, counted from 0.
    int index;
    settings::SettingRgb rgb;
};
using ColourCopy = std::vector<CopiedColour>;

// Check boxes without a colour are in the first list too, hence the HasSettingColour test. An
// indexed colour gives one entry per object, so a setting with three objects adds entries 0, 1 and
// 2.
ColourCopy ColourSettingsToCopy(const ChannelEngine& source, settings::SettingCopy step)
{
    ColourCopy copied;
    for (auto list : {settings::AllSettings(), settings::AllColourSettings()})
        for (const settings::SettingRecord* setting : list)
            if (setting->copy == step && HasSettingColour(*setting))
                for (int i = 0; i < SettingObjects(*setting); ++i)
                    copied.push_back({setting, i, GetSettingColour(*setting, source, i)});
    return copied;
}

void SetColourSettings(ChannelEngine& target, const ColourCopy& copied)
{
    for (const CopiedColour& c : copied) SetSettingColour(*c.setting, target, c.index, c.rgb);
}

}  // namespace

// Copies the settings marked for the source step, the display parameters and the calibration bars.
void DesignCopier::CopySourceSettings(int target, int source, bool fileConfiguration)
{
    ChannelEngine* s = engines_(source);
    ChannelEngine* t = engines_(target);
    if (!s || !t) return;
    DisplayParams display;
    std::array<int, 4> bar{}, horizontal{}, vertical{};
    // One value per record is enough in this step; CopyTrackingSettings, which also handles
    // indexed settings, stores an index with each value.
    std::vector<std::pair<const settings::SettingRecord*, int>> declared;
    DecimalCopy decimals, fileDecimals;
    ColourCopy colours;
    {
        std::lock_guard<ChannelEngine> lock(*s);
        for (const settings::SettingRecord* setting : settings::AllSettings())
            if (setting->copy == settings::SettingCopy::kSource)
                declared.emplace_back(setting, GetSetting(*setting, *s));
        colours = ColourSettingsToCopy(*s, settings::SettingCopy::kSource);
        decimals = DecimalSettingsToCopy(*s, settings::SettingCopy::kSource);
        fileDecimals = DecimalSettingsToCopy(*s, settings::SettingCopy::kSourceFile);
        display = s->Display().GetDisplayParams();
        // The reference is valid to use only under the source's lock, so the three sets of bar
        // ends are copied out as plain arrays.
        const EngineCalibration& c = s->Calibration();
        bar = c.GetCalibBarEnds();
        horizontal = c.GetCalibHorizBarEnds();
        vertical = c.GetCalibVertBarEnds();
    }
    std::lock_guard<ChannelEngine> lock(*t);
    // The file-only decimals need both a file configuration and a target that already has a video
    // file name. They are read from the source in any case and simply dropped otherwise.
    if (fileConfiguration && !t->Files().GetVideoFileName().empty()) SetDecimalSettings(*t, fileDecimals);
    *t->Display().ParamsAccess() = display;
    // The units first (a change converts the target's bar lengths), then
    // the source's lengths in them.
    for (const auto& [setting, value] : declared) SetSetting(*setting, *t, value);
    SetDecimalSettings(*t, decimals);
    SetColourSettings(*t, colours);
    EngineCalibration& c = t->Calibration();
    // The calibrated flag is down while the three bars are replaced one by one and goes up again
    // when all of them are set.
    c.SetCalibrated(false);
    c.SetCalibBar(bar[0], bar[1], bar[2], bar[3]);
    c.SetCalibHorzBar(horizontal[0], horizontal[1], horizontal[2], horizontal[3]);
    c.SetCalibVertBar(vertical[0], vertical[1], vertical[2], vertical[3]);
    c.SetCalibrated(true);
}

namespace {

// Snapshot of the source's tracking set-up, held by value so that it can still be used after the
// source's lock is released.
struct TrackerCopy {
    /// The declared settings that are copied (each object's value of an
    /// indexed one), in declaration order.
    struct Declared {
        const settings::SettingRecord* setting;
        // `index` matters only for settings whose count is above zero; the others are written back
        // without it.
        int index, value;
    };
    std::vector<Declared> declared;
    ColourCopy colours;
    DecimalCopy decimals;
    CMrkConnect ledConnections, markerConnections;
    HZN_VisualizStruct display;
};

// Replaces the whole list in `to`; the marker indexes of both ends are taken over unchanged.
// `from` must not be the same object, as the list is emptied first.
void CopyConnections(CMrkConnect& to, const CMrkConnect& from, int target)
{
    to.RemoveAll();
    for (int n = 0; n < from.GetCount(); ++n) {
        to.AddConnection();
        const int k = to.GetCount() - 1;
        // The position in the name counts from 1 because the count already includes the new entry.
        // For target index 1 and the third connection, k is 2 and the name "Connection 2.3".
        to.SetName(k, CopiedConnectionName(target + 1, to.GetCount()));
        std::uint8_t r = 0, g = 0, b = 0;
        from.GetColor(n, r, g, b);
        to.SetColor(k, r, g, b);
        to.SetFirstMarker(k, from.GetFirstMarker(n));
        to.SetSecondMarker(k, from.GetSecondMarker(n));
    }
}

}  // namespace

// Copies the tracking settings, display choices and connections. The settings are written in two
// passes, the single ones before the colours and the indexed ones after them, and the calls that
// work from the stored settings come last.
void DesignCopier::CopyTrackingSettings(int target, int source)
{
    ChannelEngine* s = engines_(source);
    ChannelEngine* t = engines_(target);
    if (!s || !t) return;
    TrackerCopy c;
    {
        std::lock_guard<ChannelEngine> lock(*s);
        for (const settings::SettingRecord* setting : settings::AllSettings())
            if (setting->copy == settings::SettingCopy::kTracking)
                for (int i = 0; i < SettingObjects(*setting); ++i)
                    c.declared.push_back({setting, i, GetSetting(*setting, *s, i)});
        c.colours = ColourSettingsToCopy(*s, settings::SettingCopy::kTracking);
        c.decimals = DecimalSettingsToCopy(*s, settings::SettingCopy::kTracking);
        c.ledConnections = *s->Tracking().LedConnections();
        c.markerConnections = *s->Tracking().MarkerConnections();
        c.display = VisualizSettings(source);
    }
    std::lock_guard<ChannelEngine> lock(*t);
    {
        // The display choices; the ring length in use, the mask switch and
        // the line widths of the frame's size stay the target's own, and
        // the scene transparency comes with the decimal settings below.
        HZN_VisualizStruct& to = VisualizSettings(target);
        // The assignment below overwrites the whole struct, so the target's own four values are
        // saved first and put back after it. A field added to the struct later will be copied from
        // the source unless it is saved here as well.
        const int trail = to.trailLength;
        const bool mask = to.maskActive;
        const auto widths = to.lineWidths;
        const float transparency = to.transparency;
        to = c.display;
        to.trailLength = trail;
        to.maskActive = mask;
        to.lineWidths = widths;
        to.transparency = transparency;
    }
    // Only settings that are not indexed; the indexed ones have to wait until the colours are set.
    for (const TrackerCopy::Declared& d : c.declared)
        if (d.setting->count == 0) SetSetting(*d.setting, *t, d.value);
    SetColourSettings(*t, c.colours);
    SetDecimalSettings(*t, c.decimals);
    // Each object's values: a marker's target colour, set with the colours
    // above, gave it a colour model; the copied one follows.
    for (const TrackerCopy::Declared& d : c.declared)
        if (d.setting->count > 0) SetSetting(*d.setting, *t, d.index, d.value);
    // These calls are given no values, so the settings they work from must be stored by now. The
    // connections are replaced after the LEDs and markers have each been dealt with.
    t->Tracking().UpdateLedColorVectors();
    t->Tracking().CountActiveLeds();
    t->Tracking().ApplyTrackingAreaToLeds();
    CopyConnections(*t->Tracking().LedConnections(), c.ledConnections, target);
    t->Tracking().CountActiveMarkers();
    t->Tracking().ApplyTrackingAreaToMarkers();
    CopyConnections(*t->Tracking().MarkerConnections(), c.markerConnections, target);
}

// The arena goes first because CopyZone needs one in the target. The result reports the arena
// alone: a zone that cannot be copied is skipped and the rest still follow.
bool DesignCopier::CopyScene(int target, int source)
{
    if (!CopyArena(target, source)) return false;
    ChannelEngine* s = engines_(source);
    int zones = 0;
    {
        // Only the count is read here; the lock is released before the loop, since CopyZone takes
        // the locks itself. Fixing the count beforehand also keeps the loop bounded while zones
        // are being added.
        std::lock_guard<ChannelEngine> lock(*s);
        zones = s->Arena().Access() ? s->Arena().Access()->ZoneCount() : 0;
    }
    for (int z = 0; z < zones; ++z) CopyZone(target, source, z);
    return true;
}

// Adds the source's sequences to those the target already has; nothing is removed.
void DesignCopier::CopySequences(int target, int source)
{
    ChannelEngine* s = engines_(source);
    ChannelEngine* t = engines_(target);
    if (!s || !t) return;
    std::vector<HZN_ZoneSeq> copies;
    {
        std::lock_guard<ChannelEngine> lock(*s);
        for (int i = 0; i < s->Events().GetZoneSeqCount(); ++i) copies.push_back(*s->Events().GetZoneSeq(i));
    }
    std::lock_guard<ChannelEngine> lock(*t);
    for (const HZN_ZoneSeq& c : copies) {
        auto q = t->Events().AddZoneSequence().Get();
        if (!q) continue;
        // The settings calls below address a sequence by index, and the one just added is the
        // last.
        const int index = t->Events().GetZoneSeqCount() - 1;
        t->Events().Params().SetZoneSeqNumber(index, c.number);
        const CopiedNames names = CopiedSequenceNames(target + 1, ShownNumber(c.number));
        q->name = names.name;
        q->shortName = names.shortName;
        q->outline = c.outline;
        q->fill = c.fill;
        q->outlineColor = CopiedColor(c.outlineColor);
        q->fillColor = CopiedColor(c.fillColor);
        // Each round adds a zone entry and then fills it at position j. The stored zone values are
        // not translated, so they refer to the target's zones by the source's numbering.
        for (std::size_t j = 0; j < c.zones.size(); ++j) {
            t->Events().Params().AddZoneToSequence(index);
            t->Events().Params().SetZoneSeqZone(index, static_cast<int>(j), c.zones[j]);
        }
    }
}

// Adds the source's track events and analysis events to the target's. With `boxOpen` false the
// track events are left without an output line; otherwise they keep the source's.
void DesignCopier::CopyTrackEvents(int target, int source, bool boxOpen)
{
    ChannelEngine* s = engines_(source);
    ChannelEngine* t = engines_(target);
    if (!s || !t) return;
    std::vector<HZN_TrackEvent> events;
    std::vector<HZN_TrackEventAnal> analysis;
    {
        std::lock_guard<ChannelEngine> lock(*s);
        for (int i = 0; i < s->Events().GetEventCount(); ++i) events.push_back(*s->Events().GetEvent(i));
        for (int i = 0; i < s->Events().GetAnalEventCount(); ++i) analysis.push_back(*s->Events().GetAnalEvent(i));
    }
    std::lock_guard<ChannelEngine> lock(*t);
    const EngineCalibration& calibration = t->Calibration();
    const bool calibrated = calibration.IsUseCalibration();
    const double unitsPerPixel = calibration.GetCalibUnitsPerPixel();
    for (const HZN_TrackEvent& c : events) {
        auto e = t->Events().AddTrackEvent().Get();
        if (!e) continue;
        HZN_TrackEventMain& config = *e;
        // Assigns only the HZN_TrackEventMain part, leaving out what the derived class adds. It
        // brings the source's names along, so the new names have to be set after it, and the two
        // resets clear the progress of the copied event.
        config = static_cast<const HZN_TrackEventMain&>(c);
        e->ResetState();
        e->ResetSequenceProgress();
        const CopiedNames names = CopiedEventNames(target + 1, ShownNumber(c.number));
        e->name = names.name;
        e->shortName = names.shortName;
        if (!boxOpen) e->outputLine = kNoOutputLine;
        // A speed threshold in the target's own units.
        if (c.target == kTargetSpeed) e->calibratedValue = calibrated ? c.value * unitsPerPixel : c.value;
    }
    for (const HZN_TrackEventAnal& c : analysis) {
        auto e = t->Events().AddAnalysisEvent().Get();
        if (!e) continue;
        e->target = c.target;
        // For other kinds of target the new event keeps the zone index it was created with.
        if (c.target == kTargetZone || c.target == kTargetSequence) e->zoneIndex = c.zoneIndex;
        e->useAveragedCentroid = c.useAveragedCentroid;
        e->activeLed = c.activeLed;
        e->activeMarker = c.activeMarker;
    }
    // Called once, after all events have been added, instead of after each one.
    t->Events().Zones().ResizeEventZoneRecords();
}

// Works in two passes: the first adds the combinations and records their operands as type and
// index, the second turns these into pointers. An operand may itself be a combination that comes
// later in the list, so its pointer cannot be set while the list is still growing.
void DesignCopier::CopyComboEvents(int target, int source, bool boxOpen)
{
    ChannelEngine* s = engines_(source);
    ChannelEngine* t = engines_(target);
    if (!s || !t) return;
    std::vector<HZN_EventComb> combos;
    {
        std::lock_guard<ChannelEngine> lock(*s);
        for (int i = 0; i < s->Events().Combinations().GetCombEventCount(); ++i)
            combos.push_back(*s->Events().Combinations().GetCombEvent(i));
    }
    std::lock_guard<ChannelEngine> lock(*t);
    std::vector<HZN_EventComb*> made;
    for (const HZN_EventComb& c : combos) {
        auto e = t->Events().Combinations().AddComboEvent().Get();
        if (!e) continue;
        HZN_TrackEventBasic& config = *e;
        config = static_cast<const HZN_TrackEventBasic&>(c);
        e->ResetState();
        const CopiedNames names = CopiedComboNames(target + 1, ShownNumber(c.number));
        e->name = names.name;
        e->shortName = names.shortName;
        // Keeps the lower three bytes of the colour: 0xFF102030 becomes 0x102030.
        e->color = c.color & 0xFFFFFF;
        if (!boxOpen) e->outputLine = kNoOutputLine;
        e->operation = c.operation;
        e->operand1Index = c.operand1Index;
        e->operand1Type = c.operand1Type;
        // An operand with a source is redirected to the target, whichever source it named before;
        // a negative source stays -1. For target index 2, source 0 becomes 2.
        e->operand1Source = c.operand1Source < 0 ? -1 : target;
        e->operand2Index = c.operand2Index;
        e->operand2Type = c.operand2Type;
        e->operand2Source = c.operand2Source < 0 ? -1 : target;
        // The operands stay null until the second pass, so no pointer into the source's events is
        // carried over.
        e->operand1 = e->operand2 = nullptr;
        made.push_back(e);
    }
    // Only now are all the target's combinations there to be named.
    auto resolve = [&](int type, int index) -> HZN_TrackEventBasic* {
        // A negative index or any other kind of operand gives null. Otherwise the event at the
        // same index in the target is used, which is why its track events must already be there in
        // the source's order.
        if (index < 0) return nullptr;
        if (type == kEventKindSourceCombination) return t->Events().Combinations().GetCombEvent(index).Get();
        if (type == kEventKindTrack) return t->Events().GetEvent(index).Get();
        return nullptr;
    };
    // The target's lock is still held from the first pass, so the pointers collected in `made` are
    // used under the same lock they were obtained under.
    for (HZN_EventComb* e : made) {
        e->operand1 = resolve(e->operand1Type, e->operand1Index);
        e->operand2 = resolve(e->operand2Type, e->operand2Index);
    }
}

}  // namespace brennot::frame

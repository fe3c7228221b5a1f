// Applying a recording's settings record set to a source.

#include "settings/StructSetSettingsReader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <mutex>
#include <string>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "engine/video/StructSet.h"
#include "platform/CLocale.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsStaging.h"
#include "settings/SettingsTextReader.h"
#include "settings/StructSetSections.h"
#include "settings/TextLineSource.h"

namespace brennot::settings {

using platform::formatC;

namespace {

/// The record of `id` when the set holds exactly one.
const StructSetRecord* Single(const StructSet& set, std::int32_t id)
{
    // A duplicated record counts as missing: with two arena records in the set, neither is
    // applied.
    return set.GetRecordCount(id) == 1 ? set.GetRecord(id, 0) : nullptr;
}

constexpr std::int32_t kFrameSizeRecord = 1039;
constexpr std::int32_t kOldViewRecord = 1004;
constexpr std::int32_t kViewRecord = 1101;
constexpr std::int32_t kBackgroundRecord = 1036;
constexpr std::int32_t kArenaRecord = 1022;
// The shape and points ids must agree with those the settings builder writes.
constexpr std::int32_t kCircleRecord = 1025;
constexpr std::int32_t kEllipseRecord = 1026;
constexpr std::int32_t kRectangleRecord = 1027;
constexpr std::int32_t kFreehandRecord = 1028;
constexpr std::int32_t kPointsRecord = 1029;
constexpr std::int32_t kOldZoneRecord = 1023;
constexpr std::int32_t kOldDynamicZoneRecord = 1024;
constexpr std::int32_t kZoneRecord = 1076;
constexpr std::int32_t kDynamicZoneRecord = 1077;
constexpr std::size_t kNameWidth = 50;
// Upper limit on the zones made, whatever count the arena record announces.
constexpr int kMaxZones = 1000;
constexpr int kMaxElements = 1000;
// Fibre numbers from a recording index a list and decide its length, so this also limits how far
// the list can grow: 63 is the highest number accepted.
constexpr int kMaxFibres = 64;
constexpr std::int32_t kCommonRecord = 1000;
constexpr std::int32_t kFibreRecord = 1096;

/// Older record ids: their byte layouts come from the recordings of other
/// program versions, which this program never wrote, so a recording that
/// carries them would have guessed values applied. They are passed over.
bool IsOlderRecord(std::int32_t id)
{
    using namespace section;
    // An id in this list is noted and skipped by FirstPresent, so a section whose id is added here
    // is no longer applied through it. The two zone ids at the end are noted separately, when the
    // scene is applied.
    static constexpr std::int32_t kOlder[] = {
        kCommonOld,
        kConditionsOld,
        kDvrOldest,
        kDvrOld,
        kBodyOldest,
        kBodyOld,
        kLedGeneralOld,
        kMarkerGeneralOldest,
        kMarkerGeneralOld,
        kMarkerGeneralOld1074,
        kLedConnectionOldest,
        kMarkerConnectionOldest,
        kLedConnectionOld,
        kMarkerConnectionOld,
        kDrawingOldest,
        kDrawingOld1038,
        kDrawingOld1055,
        kDrawingOld1095,
        kTrackEventOldest,
        kTrackEventOld1054,
        kTrackEventOld1078,
        kTrackEventOld1083,
        kTrackEventOld1103,
        kSourceCombOld,
        kGlobalCombOld,
        kConnection3DOldest,
        kConnection3DOld,
        kReconstruct3DOld,
        kComputeEventsArmedOld,
        kOldZoneRecord,
        kOldDynamicZoneRecord,
    };
    return std::find(std::begin(kOlder), std::end(kOlder), id) != std::end(kOlder);
}

ZoneColor ColorAt(const StructSetRecord& r, std::size_t at)
{
    return ZoneColor::FromRgb(r.U8(at), r.U8(at + 1), r.U8(at + 2));
}

/// A zone colour: all-zero bytes are stored as red 1.
ZoneColor StoredColor(const StructSetRecord& r, std::size_t at)
{
    const ZoneColor c = ColorAt(r, at);
    // Black, (0, 0, 0), comes back as (1, 0, 0); a colour with any non-zero part, such as (0, 0,
    // 5), is unchanged.
    return c.red == 0 && c.green == 0 && c.blue == 0 ? ZoneColor::FromRgb(1, 0, 0) : c;
}

/// The shapes that follow an arena record (zone -1) or a zone record, as
/// many as it announces; stops early at a record that is no shape. Caller
/// holds the engine lock.
void ApplyShapes(ChannelEngine& e, const StructSet& set, const StructSetRecord* owner, int count, int zone)
{
    int applied = 0;
    // Starts at the record after the owner and ends when the announced number is reached, so a
    // count of zero or less applies nothing.
    for (const StructSetRecord* r = set.GetFollowingRecord(owner, 1); r && applied < count;
         r = set.GetFollowingRecord(r, 1)) {
        int op = r->I32(8);
        // A combine operation outside 0 to 3 is taken as 3, so both -1 and 7 become 3.
        if (op < 0 || op > 3) op = 3;
        // This is the layout of circles, ellipses and rectangles. In a freehand record offset 12
        // holds the angle, which is why that case reads it again and leaves these values unused.
        const float x = r->F32(12), y = r->F32(16), w = r->F32(20), h = r->F32(24), angle = r->F32(28);
        switch (r->Id()) {
        case kCircleRecord:
            zone < 0 ? e.Arena().AddArenaCircle(x, y, w, h, angle, op)
                     : e.Arena().AddZoneCircle(zone, x, y, w, h, angle, op);
            break;
        case kEllipseRecord:
            zone < 0 ? e.Arena().AddArenaEllipse(x, y, w, h, angle, op)
                     : e.Arena().AddZoneEllipse(zone, x, y, w, h, angle, op);
            break;
        case kRectangleRecord:
            zone < 0 ? e.Arena().AddArenaRectangle(x, y, w, h, angle, op)
                     : e.Arena().AddZoneRectangle(zone, x, y, w, h, angle, op);
            break;
        case kFreehandRecord: {
            HZN_Shape* made = zone < 0 ? e.Arena().AddArenaFreehand(r->F32(12), op)
                                       : e.Arena().AddZoneFreehand(zone, r->F32(12), op);
            // The cast keeps a null pointer null, and the test below then leaves the points alone.
            auto* f = static_cast<HZN_FreehandShape*>(made);
            const StructSetRecord* p = set.GetFollowingRecord(r, 1);
            if (f && p && p->Id() == kPointsRecord) {
                const std::span<const std::uint8_t> bytes = p->Piece(0);
                // Steps through whole points of 8 bytes, x then y: a piece of 20 bytes gives two
                // points and its last 4 bytes are ignored.
                for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
                    float px, py;
                    std::memcpy(&px, bytes.data() + i, 4);
                    std::memcpy(&py, bytes.data() + i + 4, 4);
                    f->AddPoint(px, py);
                }
                // Runs once all the points are in, because the set stores them in frame pixels and
                // not relative to the shape; the rebuild then works from the normalised points.
                f->NormalizePoints();
                f->Rebuild();
                // Steps over the points record, so that the loop goes on with the record after it.
                // Without this the next pass would see the points record, which is no shape, and
                // end the walk.
                r = p;
            }
            break;
        }
        // Leaves the whole method, not just the switch, so a count that is too high cannot reach
        // past the next zone record and take that zone's shapes.
        default: return;
        }
        // A freehand shape and its points record count as one, as they do in the announced number.
        ++applied;
    }
}

/// The arena record: the arena's name, drawing and shapes. Caller holds the
/// engine lock. Returns the number of zones made.
int ApplyArena(ChannelEngine& e, const StructSet& set)
{
    const StructSetRecord* r = Single(set, kArenaRecord);
    if (!r) return 0;
    auto a = e.Arena().Access();
    // Normally the caller has already created the arena; this covers the case where there is none
    // to access.
    if (!a) a = e.Arena().CreateArena();
    if (!a) return 0;
    a->number = r->I32(4);
    // An empty name in the record keeps the name the arena already has.
    if (std::string_view name = r->Text(8, kNameWidth); !name.empty()) a->name = std::string(name);
    a->outline = r->U8(58) != 0;
    a->fill = r->U8(59) != 0;
    a->outlineColor = StoredColor(*r, 60);
    a->fillColor = StoredColor(*r, 63);
    a->grouped = r->U8(66) != 0;
    // Zone -1 sends the shapes to the arena itself.
    ApplyShapes(e, set, r, r->I32(68), -1);
    // Waits for the last shape, and the bounds are then updated for the source's current frame
    // size.
    a->RebuildRegion();
    a->UpdateFrameBounds(e.GetFrameWidth(), e.GetFrameHeight());

    // The zones the arena announces, counted in file order over the zone
    // records (the older zone ids are passed over by the caller).
    std::vector<const StructSetRecord*> zones;
    // Going by position keeps fixed and dynamic zones in the mixed order they were written in;
    // fetching them id by id would group them by type and change their numbering.
    for (std::size_t i = 0; i < set.size(); ++i) {
        const std::int32_t id = set.At(i).Id();
        if (id == kZoneRecord || id == kDynamicZoneRecord) zones.push_back(&set.At(i));
    }
    // Five announced zones with three zone records give three. A negative count makes the loop
    // below run zero times.
    const int wanted = std::min({r->I32(72), static_cast<int>(zones.size()), kMaxZones});
    // Short names count sources from 1, while the channel index counts from 0.
    const int source = e.GetChannelIndex() + 1;
    int zonesMade = 0;
    for (int i = 0; i < wanted; ++i) {
        const StructSetRecord& z = *zones[static_cast<std::size_t>(i)];
        const bool dynamic = z.Id() == kDynamicZoneRecord;
        std::unique_ptr<HZN_BasicZOI> made;
        if (dynamic) {
            auto d = std::make_unique<HZN_DynamicZOI>(e.GetChannelIndex());
            // For a dynamic zone bytes 72 and 76 hold these indices; the layout of a fixed zone
            // has its shape count at 72.
            d->ledIndex = z.I32(72);
            d->markerIndex = z.I32(76);
            made = std::move(d);
        } else {
            made = std::make_unique<HZN_BasicZOI>(e.GetChannelIndex());
        }
        // Ownership passes to the arena here and `made` is empty afterwards, so the rest of the
        // loop works through this reference.
        HZN_BasicZOI& zone = *a->AddZone(std::move(made));
        zone.number = z.I32(4);
        zone.name = std::string(z.Text(8, kNameWidth));
        // The third zone on channel index 1 is "ZS2.3" when fixed and "ZD2.3" when dynamic.
        zone.shortName = formatC(dynamic ? "ZD%d.%d" : "ZS%d.%d", source, i + 1);
        // On a photometry source a fixed zone is named as a fibre, "F3" for the third; a dynamic
        // zone keeps its ZD name.
        if (!dynamic && e.Source().GetSourceRole() == kRolePhotometry) zone.shortName = formatC("F%d", i + 1);
        zone.outline = z.U8(58) != 0;
        zone.fill = z.U8(59) != 0;
        // No opacity is read from the zone record, so the zone takes over the arena's.
        zone.fillOpacity = a->fillOpacity;
        zone.outlineColor = StoredColor(z, 60);
        zone.fillColor = StoredColor(z, 63);
        if (!dynamic) {
            zone.grouped = z.U8(66) != 0;
            zone.hidden = z.U8(67) != 0;
        }
        zone.threshold = z.I32(68);
        // The zone just added is the last one, which makes ZoneCount() - 1 its index.
        ApplyShapes(e, set, &z, z.I32(dynamic ? 80 : 72), a->ZoneCount() - 1);
        zone.RebuildRegion();
        zone.UpdateFrameBounds(e.GetFrameWidth(), e.GetFrameHeight());
        ++zonesMade;
    }
    // Announced once, after all the zones are in place, not for each zone.
    e.Arena().ArenaChanged();
    return zonesMade;
}

// The values of the view record in one form, whichever of the two view records the set holds. The
// frame rate stays 0 when they come from the older one, from which no rate is read.
struct ViewValues {
    int viewNumber = -1;
    int frameRate = 0;
    bool arena = false;
    float transparency = 0.0f;
    int zoneSequences = 0;
    int trackingEvents = 0;
};

}  // namespace

std::string_view StructSetApplyMessage(StructSetApplyResult result)
{
    switch (result) {
    case StructSetApplyResult::kApplied: return {};
    case StructSetApplyResult::kWrongSource:
        return "This file has been recorded from the camera having different number than this source and cannot be "
               "opened here. \n Please load this AVI file to source with mathcing number to restore 3D calibration.";
    case StructSetApplyResult::kNoSourceInformation: return "This file doesn't have information on source number.";
    case StructSetApplyResult::kDamaged:
        return "The settings stored in this file are damaged and were not applied; the source keeps its settings.";
    }
    // Reached only for a value outside the enumeration, which like kApplied gives an empty
    // message.
    return {};
}

// Assigning a fresh object clears all that an earlier set left behind: notes, frame size and
// counts.
void StructSetSettingsReader::Reset() { *this = StructSetSettingsReader{}; }

namespace {

/// The common record as the head of a text settings file.
std::optional<std::string> CommonText(const StructSet& set)
{
    const StructSetRecord* r = Single(set, kCommonRecord);
    if (!r) return std::nullopt;
    // Writes the record as the opening lines of a settings file, so that ReadHeader can parse it
    // and the common values have one parser for both formats. The first five values are 4-byte
    // integers at 4 to 20, the sixth a single byte at 24.
    return formatC("%s\nHZN_%d\t\n%d\n%d\n%d\n%d\n%d\n%d\n", kTextFileHeader, kCommonRecord, r->I32(4), r->I32(8),
                   r->I32(12), r->I32(16), r->I32(20), r->U8(24));
}

}  // namespace

std::optional<TrackingType> StructSetSettingsReader::ApplyCommon(SettingsContext ctx, const StructSet& set)
{
    const std::optional<std::string> head = CommonText(set);
    // No value means there was no single common record; that differs from a record that was read
    // and gave TrackingType::kNone.
    if (!head) return std::nullopt;
    SettingsTextReader text(ctx);
    TextLineSource in(*head);
    int sources = 0;
    TrackingType trackingType = TrackingType::kNone;
    text.ReadHeader(in, sources, trackingType);
    // The text reader is local to this call, so its notes must be copied before it goes away.
    for (const std::string& n : text.Notes()) notes_.push_back(n);
    return trackingType;
}

std::int32_t StructSetSettingsReader::FirstPresent(const StructSet& set, std::initializer_list<std::int32_t> ids)
{
    // Ids are tried in the order given. An older id that is present is noted and the search goes
    // on: with both kDvrOld and kDvr in the set, the first gives a note and the second is
    // returned. The result is 0 when nothing usable is there.
    for (std::int32_t id : ids) {
        if (set.GetRecordCount(id) == 0) continue;
        if (IsOlderRecord(id)) {
            NoteOlderRecord(id);
            continue;
        }
        return id;
    }
    return 0;
}

void StructSetSettingsReader::NoteOlderRecord(std::int32_t id)
{
    const std::string note = formatC(
        "the recording's settings record %d is of an older form whose layout is not known; it was passed over",
        static_cast<int>(id));
    // The text contains the id, so comparing whole notes leaves one note per id however often the
    // record is met.
    if (std::find(notes_.begin(), notes_.end(), note) == notes_.end()) notes_.push_back(note);
}

void StructSetSettingsReader::ApplyRecords(SettingsTextReader& text, int source, const StructSet& set, std::int32_t id,
                                           bool every)
{
    const int n = set.GetRecordCount(id);
    // With `every` false a section must occur exactly once; two records of it are both left out
    // rather than one being chosen.
    if (n == 0 || (!every && n != 1)) return;
    // Stops at the first damage the text reader reports, and a reader already damaged by an
    // earlier section applies nothing more.
    for (int i = 0; i < n && !text.IsDamaged(); ++i) {
        const std::optional<std::string> fragment = RecordToText(*set.GetRecord(id, i));
        // A record without a text form gives no fragment and is skipped.
        if (fragment) text.ReadSectionsFor(source, *fragment);
    }
}

void StructSetSettingsReader::FinishText(const SettingsTextReader& text)
{
    // Copies all the notes of the reader, so call this once per text reader, after its last
    // section; a second call would repeat them.
    for (const std::string& n : text.Notes()) notes_.push_back(n);
    if (text.IsDamaged()) notes_.push_back("the recording's settings are damaged: " + text.Damage());
}

StructSetApplyResult StructSetSettingsReader::ApplyToSource(SettingsContext ctx, int source, const StructSet& set,
                                                            bool filesWithExperiment)
{
    ChannelEngine* engine = ctx.Engine(source);
    // The number is used below as an index into the source records, so it is checked together with
    // the engine.
    if (!engine || source < 0 || source >= kMaxSources) return StructSetApplyResult::kWrongSource;

    // The source check comes before anything of the source changes.
    ViewValues view;
    // When the set holds both view records, this one wins. It has no frame rate field here, so the
    // arena flag and the values after it lie 4 bytes earlier than in the other record: the flag at
    // 12 instead of 16.
    if (const StructSetRecord* r = Single(set, kOldViewRecord)) {
        view.viewNumber = r->I32(4);
        view.arena = r->I32(12) != 0;
        view.transparency = r->F32(16);
        view.zoneSequences = r->I32(20);
        view.trackingEvents = r->I32(24);
    } else if (const StructSetRecord* r = Single(set, kViewRecord)) {
        view.viewNumber = r->I32(4);
        view.frameRate = r->I32(12);
        view.arena = r->I32(16) != 0;
        view.transparency = r->F32(20);
        view.zoneSequences = r->I32(24);
        view.trackingEvents = r->I32(28);
    } else {
        return StructSetApplyResult::kNoSourceInformation;
    }
    // A recording of view 1 opened on source 0 is refused here, unless the files are opened with
    // their experiment. Nothing of the source has been changed up to this point.
    if (view.viewNumber != source && !filesWithExperiment) return StructSetApplyResult::kWrongSource;

    // The text reader's section parsers give every record its meaning; the
    // common record tells them how many sources the recording's values
    // reach (without applying its frame rate again).
    SettingsTextReader text(ctx);
    if (const std::optional<std::string> head = CommonText(set)) {
        TextLineSource in(*head);
        int sources = 0;
        TrackingType trackingType = TrackingType::kNone;
        text.SetCheckOnly(true);
        text.ReadHeader(in, sources, trackingType);
        text.SetCheckOnly(false);
    }
    // Where older ids stand for a section, the first present is used
    // (the older ones first).
    auto one = [&](std::initializer_list<std::int32_t> ids) {
        ApplyRecords(text, source, set, FirstPresent(set, ids), false);
    };
    // For sections that may occur many times, such as one record per connection: all records of
    // the chosen id are applied in the order of the set.
    auto every = [&](std::initializer_list<std::int32_t> ids) {
        ApplyRecords(text, source, set, FirstPresent(set, ids), true);
    };

    // 1. Values common to all sources.
    one({section::kCommonOld, section::kCompression});
    one({section::kConditionsOld, section::kConditions});
    every({section::kPhotoLed});
    one({section::kExperimentCommon});
    one({section::kSpeedWindow});
    // The real-time output's kind; a peer it names in place of another
    // waits for the user's confirmation, as from a settings file.
    one({section::kExtSender});
    if (const StructSetRecord* r = Single(set, kFrameSizeRecord)) {
        // Only remembered in this reader; the source's frame is not resized here.
        frameWidth_ = r->I32(4);
        frameHeight_ = r->I32(8);
    }
    // Counts come from outside: keep them within what a source can hold.
    zoneSequences_ = std::clamp(view.zoneSequences, 0, kMaxElements);
    // The lower limit matters as well: these counts are later converted to std::size_t, where a
    // negative number would become a huge one.
    trackingEvents_ = std::clamp(view.trackingEvents, 0, kMaxElements);

    // 2. The view: frame rate, an empty scene, the transparency. As from a
    // settings file: the source, the capture and the recording take the
    // rate (a camera's at most its own highest).
    if (SourceChannel* slot = ctx.Slot(source)) SetSettingFromFile(setting::kCameraFrameRate, *slot, view.frameRate);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        // The old scene goes first because the zones, sequences and events of the set are added to
        // whatever is there.
        engine->Events().Combinations().DeleteAllComboEvents();
        engine->Events().DeleteAllTrackEvents();
        engine->Events().DeleteAllZoneSequences();
        engine->Events().DeleteAllAnalysisEvents();  // each zone and sequence of the set brings its own
        // Deleted even when the view record announces no arena, so such a recording leaves the
        // source without one.
        engine->Arena().DeleteArena();
        if (view.arena) engine->Arena().CreateArena();
    }
    // The program's one value, and every source's (the view settings of the
    // channels no source uses take it as well).
    const auto transparency = static_cast<float>(
        SetDecimalSettingOnEverySource(setting::kSceneTransparency, ctx, view.transparency));
    // Uses the value returned by the setting call, not the one read from the record, so that the
    // channels agree with the setting.
    for (int i = 0; i < kVisualizChannels; ++i) VisualizSettings(i).transparency = transparency;
    SourceRecords& records = ctx.records.sources[static_cast<std::size_t>(source)];
    // The section parsers add to these lists, so entries left from before would be mixed with
    // those of the recording and would count towards its announced numbers.
    records.events.clear();
    records.sequences.clear();
    records.combinations.clear();
    records.ledConnections.clear();
    records.markerConnections.clear();
    if (source == 0) {
        // Every zone and sequence element needs the first source to hold its
        // zone or sequence: the first source's set makes them anew.
        auto& elements = ctx.records.analysisElements.elements;
        // Elements of type 0 stay; those of other types are removed here and come back with the
        // zones and sequences of the set.
        elements.erase(std::remove_if(elements.begin(), elements.end(), [](const auto& x) { return x.type != 0; }),
                       elements.end());
    }

    // 3. Camera; 4. file, output and calibration settings.
    one({section::kCameraFireflyColor});
    one({section::kCameraFireflyMono, section::kCameraGrasshopper});
    one({section::kFileSettings});
    one({section::kDvrOldest, section::kDvrOld, section::kDvr});
    // Each id gets a call of its own. In a single list they would be alternatives, and only the
    // first one present would be applied.
    for (std::int32_t id :
         {section::kSyncOutputs, section::kCalib, section::kCalibOneBar, section::kCalibTwoBars, section::kJitter})
        one({id});
    // 5.-7. Trackers and drawing; the values sent on for source 0 only.
    one({section::kBodyOldest, section::kBodyOld, section::kBody});
    // The set of another source does not reach the output settings, even if it carries these
    // records.
    if (source == 0) one({section::kBodyOutputs});
    one({section::kLedGeneralOld, section::kLedGeneral});
    every({section::kLedConnectionOldest, section::kLedConnectionOld, section::kLedConnection});
    if (source == 0) one({section::kLedOutputs});
    one({section::kLedSingle});
    one({section::kMarkerGeneralOldest, section::kMarkerGeneralOld, section::kMarkerGeneralOld1074,
         section::kMarkerGeneral});
    one({section::kMarkerSingle});
    every({section::kMarkerConnectionOldest, section::kMarkerConnectionOld, section::kMarkerConnection});
    if (source == 0) one({section::kMarkerOutputs});
    one({section::kDrawingOldest, section::kDrawingOld1038, section::kDrawingOld1055, section::kDrawingOld1095,
         section::kDrawing});
    // These are independent sections again, so they are applied one at a time.
    for (std::int32_t id : {section::kLedAvgCentGrav, section::kMarkerAvgCentGrav, section::kMarkerSensitivity,
                            section::kMarkerColorRanges, section::kMarkerSizes})
        one({id});

    // 8. The scene, zone by zone under the engine lock; the fibres.
    int zones = 0;
    // The view record decides: without its arena flag, arena and zone records in the set are
    // ignored.
    if (view.arena) {
        std::lock_guard<ChannelEngine> guard(*engine);
        for (std::int32_t id : {kOldZoneRecord, kOldDynamicZoneRecord})
            if (set.GetRecordCount(id) > 0) NoteOlderRecord(id);
        // Just the number of zones leaves the locked part; the loop after it addresses them by
        // index.
        zones = ApplyArena(*engine, set);
    }
    // Their analysis events and elements follow without the lock (they look
    // at the lower sources).
    for (int z = 0; z < zones; ++z) AddZoneAnalysis(ctx, source, z);
    ApplyFibres(records, set);
    // The first photometry view record is the source's own.
    if (set.GetRecordCount(section::kPhotoVisualiz) > 0)
        if (const std::optional<std::string> fragment = RecordToText(*set.GetRecord(section::kPhotoVisualiz, 0)))
            text.ReadSectionsFor(source, *fragment);

    // 9. Sequences, events and combinations of the source, as many as the
    // view record announced (a sequence past that count brings no analysis
    // element either).
    for (int i = 0; i < set.GetRecordCount(section::kZoneSequence) && !text.IsDamaged() &&
                    records.sequences.size() < static_cast<std::size_t>(zoneSequences_);
         ++i) {
        // The size of the sequence list is tested again before each record. If the view announced
        // two sequences and the set holds five, reading stops once two are in the list.
        const std::optional<std::string> fragment = RecordToText(*set.GetRecord(section::kZoneSequence, i));
        if (fragment) text.ReadSectionsFor(source, *fragment);
    }
    // Unlike the sequences, the events are all read first and trimmed afterwards.
    every({section::kTrackEventOldest, section::kTrackEventOld1054, section::kTrackEventOld1078,
           section::kTrackEventOld1083, section::kTrackEventOld1103, section::kTrackEvent});
    every({section::kSourceCombOld, section::kSourceComb});
    // Drops the surplus from the end: with five events read and three announced, the last two go.
    // A shorter list is left as it is.
    if (records.events.size() > static_cast<std::size_t>(trackingEvents_))
        records.events.resize(static_cast<std::size_t>(trackingEvents_));
    {
        // The records are complete by now, so the engine receives events, sequences and
        // combinations in one step under its lock.
        std::lock_guard<ChannelEngine> guard(*engine);
        ApplySourceElements(records, *engine);
    }
    engine->Arena().ArenaChanged();  // builds every region, once
    // One text reader served the whole method, so its notes and any damage are passed on once,
    // here at the end.
    FinishText(text);
    return StructSetApplyResult::kApplied;
}

void StructSetSettingsReader::ApplyFibres(SourceRecords& records, const StructSet& set)
{
    const int n = std::min(set.GetRecordCount(kFibreRecord), kMaxFibres);
    // A set without fibre records leaves the source's present fibres alone; otherwise the list is
    // emptied and built again.
    if (n == 0) return;
    records.fibres.clear();
    for (int i = 0; i < n; ++i) {
        const StructSetRecord& r = *set.GetRecord(kFibreRecord, i);
        const int fibre = r.I32(4);
        // A number outside 0 to 63 skips that record and the others still count.
        if (fibre < 0 || fibre >= kMaxFibres) continue;
        // The number decides the place, not the order of the records. Fibre 3 arriving in an empty
        // list makes four entries, with 0 to 2 at their defaults until their own records come. If
        // a number occurs twice, the later record wins.
        if (static_cast<int>(records.fibres.size()) <= fibre)
            records.fibres.resize(static_cast<std::size_t>(fibre) + 1);
        FibreRecord& f = records.fibres[static_cast<std::size_t>(fibre)];
        f.tau0 = r.F64(8);
        f.tau1 = r.F64(16);
        f.tau2 = r.F64(24);
    }
}

void StructSetSettingsReader::ApplyGlobalCombinations(SettingsContext ctx, const StructSet& set)
{
    const std::int32_t id = FirstPresent(set, {section::kGlobalCombOld, section::kGlobalComb});
    // Returning before the list is cleared keeps the present combinations when the set has none,
    // or only ones of the older form.
    if (id == 0) return;
    ctx.records.globalCombinations.clear();
    SettingsTextReader text(ctx);
    // The combinations belong to no single source, so source 0 is passed to the parser.
    ApplyRecords(text, 0, set, id, true);
    FinishText(text);
}

void StructSetSettingsReader::ApplyInputEvents(SettingsContext ctx, const StructSet& set)
{
    // As with the combinations, the list is replaced only if the set brings input events of its
    // own.
    if (set.GetRecordCount(section::kInputEvent) == 0) return;
    ctx.records.inputEvents.clear();
    SettingsTextReader text(ctx);
    ApplyRecords(text, 0, set, section::kInputEvent, true);
    FinishText(text);
}

void StructSetSettingsReader::ApplyEventOptions(SettingsContext ctx, const StructSet& set)
{
    SettingsTextReader text(ctx);
    // These are single values and not a list, so nothing is cleared first, and the section must
    // occur once to be applied.
    ApplyRecords(text, 0, set, FirstPresent(set, {section::kComputeEventsArmedOld, section::kCommonEvents}), false);
    FinishText(text);
}

bool StructSetSettingsReader::ApplyBackground(SettingsContext ctx, int source, const StructSet& set)
{
    ChannelEngine* engine = ctx.Engine(source);
    const StructSetRecord* r = Single(set, kBackgroundRecord);
    if (!engine || !r) return false;
    // Readiness and the use of the background are switched on only after the engine has accepted
    // the record. A missing, duplicated or rejected record returns false with both untouched.
    if (!engine->Background().SetBackgroundFromRecord(*r)) return false;
    engine->Background().SetBackgroundReady(true);
    SetSetting(setting::kUseBackground, *engine, 1);
    return true;
}

void StructSetSettingsReader::Apply3D(SettingsContext ctx, const StructSet& set)
{
    // Without a rig in the program there is nothing to receive the values, and the 3D records are
    // ignored.
    if (!ctx.records.threeD.rigExists) return;
    SettingsTextReader text(ctx);
    ApplyRecords(text, 0, set, FirstPresent(set, {section::kReconstruct3DOld, section::kReconstruct3D}), false);
    if (const std::int32_t id = FirstPresent(
            set, {section::kConnection3DOldest, section::kConnection3DOld, section::kConnection3D})) {
        // Cleared only once replacements are known to exist, so a set without usable 3D
        // connections leaves the present ones.
        ctx.records.threeD.connections.clear();
        ApplyRecords(text, 0, set, id, true);
    }
    FinishText(text);
    // The rig's own records (calibration settings, display, per-source
    // cameras, the calibration).
    for (const std::int32_t id : {1042, 1044, 1070, 1067, 1068, 1069, 1056})
        if (set.GetRecordCount(id) > 0) ctx.records.threeD.fromFile = true;
    // The notes returned here are coded and are collected apart from the plain text ones.
    for (CodedNote& n : ApplyRigRecords(set, ctx.SourceCount(), ctx.records.threeD.rig)) coded_.push_back(std::move(n));
}

std::string RecordSetDamage(const SettingsContext& ctx, const StructSet& set)
{
    // The trial run works on the context of this stage and in check-only mode, so the program's
    // own settings are not what the parsers are given.
    SettingsParseStage stage(ctx);
    SettingsTextReader text(stage.Context());
    text.Reset();
    text.SetCheckOnly(true);
    // The header is read first, wherever the common record stands in the set, because it tells the
    // section parsers how many sources the values reach.
    if (const std::optional<std::string> head = CommonText(set)) {
        TextLineSource in(*head);
        int sources = 0;
        TrackingType trackingType = TrackingType::kNone;
        text.ReadHeader(in, sources, trackingType);
    }
    for (std::size_t i = 0; i < set.size() && !text.IsDamaged(); ++i) {
        const StructSetRecord& r = set.At(i);
        // Already read as the header above.
        if (r.Id() == kCommonRecord) continue;
        // All sections are checked as if for source 0. Records that have no text form are passed
        // over, so damage inside them is not reported here.
        if (const std::optional<std::string> fragment = RecordToText(r)) text.ReadSectionsFor(0, *fragment);
    }
    // Empty when no damage was found, which is what the caller tests for; the loop ends at the
    // first damage, so later records are not examined.
    return text.Damage();
}

RecordingSettingsResult ApplyRecordingSettings(SettingsContext ctx, int source, std::span<const std::uint8_t> block,
                                               const RecordingSettingsOptions& options)
{
    RecordingSettingsResult out;
    StructSet set;
    set.ReadAll(block);
    // The whole block is parsed before anything is applied: a damaged one
    // is refused and changes nothing.
    std::string damage = set.StoppedEarly() ? std::string("a record is cut short or unknown")
                                            : RecordSetDamage(ctx, set);
    // Covers both kinds of damage: a block that could not be read to its end, and one whose
    // records do not parse.
    if (!damage.empty()) {
        out.result = StructSetApplyResult::kDamaged;
        out.message = std::string(StructSetApplyMessage(out.result));
        out.notes.push_back("the recording's settings are damaged (" + damage + ") and were not applied");
        return out;
    }
    StructSetSettingsReader reader;
    reader.Reset();
    // Comes before the source's own sections because it yields the tracking type that the callback
    // needs.
    out.trackingType = reader.ApplyCommon(ctx, set);
    // An optional hook that lets the caller set up the source for this tracking type before its
    // settings arrive.
    if (options.prepareSource) options.prepareSource(out.trackingType);
    out.result = reader.ApplyToSource(ctx, source, set, options.filesWithExperiment);
    if (out.result != StructSetApplyResult::kApplied) {
        out.message = std::string(StructSetApplyMessage(out.result));
        return out;
    }
    // Tried only after the source has accepted the set; the result tells the caller whether a
    // background was taken from it.
    out.background = reader.ApplyBackground(ctx, source, set);
    // Combinations and input events belong to the whole program, so they are taken from the set of
    // the first source only, and only with an experiment open.
    if (options.experimentOpen && source == 0) {
        // The program's lists are what the records stand for: a list the set
        // does not carry stays as the program has it.
        CaptureProgramElements(ctx);
        reader.ApplyGlobalCombinations(ctx, set);
        reader.ApplyInputEvents(ctx, set);
        // Hands the lists back to the program after both have been updated; it relies on the
        // capture above, which filled in whatever the set does not carry.
        ApplyProgramElements(ctx);
    }
    reader.ApplyEventOptions(ctx, set);
    reader.Apply3D(ctx, set);
    // Copied last, so that the notes of all the steps above are included.
    for (const std::string& n : reader.Notes()) out.notes.push_back(n);
    out.coded = reader.CodedNotes();
    return out;
}

}  // namespace brennot::settings

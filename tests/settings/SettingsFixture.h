/*
 * Builds sources with engines, fills them with known settings and leaves them ready for a test to
 * write out and compare. Settings travel two ways: tracking values, arenas and zones go straight
 * into an engine under its lock, while events, sequences, combinations and connections are first
 * put into the records. ApplyElementsToEngines then carries the records over, so it has to come
 * after the filling. Some fill functions call it themselves; after FillBehaviourSource,
 * FillPhotometrySource or FillProgram alone it is left to the caller.
 */
#pragma once
// A set-up of sources with real engines for the settings-file tests: file
// sources of 640 x 480, each with its role, and the settings records.

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/SimulatedTriggerBox.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsEngineElements.h"

namespace brennot::settings::test {

/// Resets the drawing settings that every view shares process-wide, so that
/// a round trip does not carry them over through memory.
inline void ResetSharedDrawingSettings()
{
    // Covers the view and the photometry settings of every channel, not only those of sources a
    // test creates.
    for (int i = 0; i < kVisualizChannels; ++i) {
        VisualizSettings(i).ResetVisualization();
        VisualizPhotoSettings(i).ResetPhotoVisualization();
    }
}

// Owns everything a settings test works on. The number of roles is the number of sources, so three
// zeros make three sources of role 0. The order of the members matters: channels is built from
// context, and as members are destroyed in reverse, it goes before the box and the context do.
class SettingsSetup {
public:
    explicit SettingsSetup(const std::vector<int>& roles) : channels(context)
    {
        ResetSharedDrawingSettings();
        // The context keeps working with this box, so the box is a member here and lives as long
        // as the sources do.
        context.SetTriggerBox(&box);
        channels.SetSourceCount(static_cast<int>(roles.size()));
        channels.SetVideoConfiguration(kVideoConfigFiles);
        for (std::size_t i = 0; i < roles.size(); ++i) {
            SourceChannel* s = channels.CreateSource(static_cast<int>(i), 640, 480);
            s->SetSourceKind(kInputFile);
            s->SetSourceRole(roles[i]);
        }
    }
    // Ends the sources while context, box and records are all still whole.
    ~SettingsSetup() { channels.DestroyAll(); }

    // Dereferences without a check, so i must be the index of a source the constructor made.
    ChannelEngine& engine(int i) { return *channels.Slot(i)->Engine(); }
    SettingsContext ctx() { return SettingsContext{channels, records}; }

    EngineContext context;
    SimulatedTriggerBox box;
    SourceChannels channels;
    ProgramRecords records;
};

// Makes an event record with nearly every field set, so that a lost field shows after a round
// trip. Numbers count from 0 in the record and from 1 in the short name: source 0, number 1 gives
// EV1.2.
inline TrackingEventRecord SpeedEvent(int source, int number)
{
    TrackingEventRecord ev;
    ev.number = number;
    ev.name = "Fast";
    ev.shortName = "EV" + std::to_string(source + 1) + "." + std::to_string(number + 1);
    ev.color = {200, 10, 30};
    ev.animate = true;
    ev.target = 2;
    ev.value = 12.5;
    ev.speedThreshold = 12.5;
    // One degree in radians, about 0.01745. The factor is pi rounded to a float and widened again,
    // not the nearest double.
    ev.tolerance = 1.0 * 3.1415927410125732 / 180.0;
    ev.timeThreshold = 15;
    ev.condition = 1;
    ev.activeLed = 1;
    ev.activeMarker = 2;
    ev.ledVectorStart = 0, ev.ledVectorEnd = 1;
    ev.markerVectorStart = 2, ev.markerVectorEnd = 3;
    ev.ledConnection1 = 1, ev.ledConnection2 = 2;
    ev.markerConnection1 = 3, ev.markerConnection2 = 4;
    ev.headMode = 1;
    ev.headZone = 1;
    ev.headCorrection = 12.5f;
    ev.ledHead = {0, 1, 2, -1};
    ev.markerHead = {3, 4, 5, 6};
    ev.outputLine = -1;
    ev.signalType = 1;
    ev.pulseDuration = 0.25;
    return ev;
}

/// The behaviour source: arena with a rectangle, a circle zone, a freehand
/// zone and a dynamic zone, a sequence, a speed and an angle event, a
/// combination, LED and marker connections and changed tracker values.
inline void FillBehaviourSource(SettingsSetup& s, int i)
{
    ChannelEngine& e = s.engine(i);
    // Held to the end of the function, for the records as well as the engine, so a caller applies
    // the elements only after it has returned.
    std::lock_guard<ChannelEngine> lock(e);
    e.Tracking().BodySettings().SetBodyThreshold(37);
    e.Tracking().BodySettings().SetBodyMinArea(120);
    e.Tracking().BodySettings().SetBodyMaxArea(9000);
    e.Tracking().BodySettings().SetMotionMeasure(true);
    e.Display().SetTrackColor(10, 20, 30);
    e.Tracking().LedSettings().SetLedSelected(1, true);
    e.Tracking().LedSettings().SetLedColor(1, 0, 200, 0);
    e.Tracking().MarkerSettings().SetMarkerSelected(4, true);
    e.Tracking().MarkerSettings().SetMarkerHue(4, 120);
    e.Tracking().MarkerSettings().SetMarkerMinObjectSize(4, 7);
    e.Tracking().LedSettings().SetLedUsedForAveragedCentGrav(2, true);
    e.Display().SetSyncPulseEveryNthFrame(4);
    e.Calibration().SetCalibBar(10, 20, 110, 20);
    e.Calibration().SetCalibBarLength(25.0);
    e.Files().SetFileBrightness(1.25f);
    e.Display().SetTimecodeColor(255, 255, 0);
    e.Display().SetCentGravSize(7);
    e.Tracking().LedSettings().SetLedPureColors(true);
    e.Tracking().LedSettings().SetLedFilterDetails(true);
    e.Tracking().MarkerSettings().SetMarkerDefaultColors(true);
    e.Tracking().MarkerSettings().SetMarkerFilterDetails(5);
    auto a = e.Arena().CreateArena();
    a->name = "Box";
    e.Arena().AddArenaRectangle(320, 240, 300, 220, 0, 3);
    // Hands a new zone to the arena, which owns it from then on, and returns a reference so that
    // the caller can still change it, as is done for the hidden one.
    auto zone = [&](const char* name, const char* shortName, int number) -> HZN_BasicZOI& {
        auto z = std::make_unique<HZN_BasicZOI>(i);
        z->name = name;
        z->shortName = shortName;
        z->number = number;
        z->threshold = 12;
        z->outlineColor = ZoneColor::FromRgb(0, 128, 255);
        return *a->AddZone(std::move(z));
    };
    const std::string s1 = "ZS" + std::to_string(i + 1) + ".";
    // The temporary string behind c_str() lives until the call is over, long enough for the name
    // to be assigned. For source 0 the names become ZS1.1 and ZS1.2.
    zone("Corner", (s1 + "1").c_str(), 0);
    // The first argument is the index of a zone already in the arena, so a zone is added before
    // its shape.
    e.Arena().AddZoneCircle(0, 100, 100, 40, 40, 0, 3);
    zone("Nest", (s1 + "2").c_str(), 1).hidden = true;
    auto* f = static_cast<HZN_FreehandShape*>(e.Arena().AddZoneFreehand(1, 0, 3));
    for (auto [x, y] : {std::pair{400.0f, 300.0f}, {480.0f, 310.0f}, {470.0f, 400.0f}, {405.0f, 390.0f}})
        f->AddPoint(x, y);
    // Done once, after all four points are in, since both calls work on the whole outline.
    f->NormalizePoints();
    f->Rebuild();
    auto d = std::make_unique<HZN_DynamicZOI>(i);
    d->name = "Near LED";
    d->shortName = "ZD" + std::to_string(i + 1) + ".3";
    d->number = 2;
    d->ledIndex = 1;
    // The pointer is empty after the move, so the fields of the dynamic zone are set before it;
    // the circle then reaches the zone by its index 2.
    a->AddZone(std::move(d));
    e.Arena().AddZoneCircle(2, 0, 0, 25, 25, 0, 3);
    // Told once at the end, when zones and shapes are complete.
    e.Arena().ArenaChanged();

    SourceRecords& r = s.records.sources[i];
    r.ledConnections.push_back(ConnectionRecord{0, "Head", 0, 1, {255, 0, 0}});
    r.markerConnections.push_back(ConnectionRecord{0, "Back", 2, 5, {0, 0, 255}});
    ZoneSequenceRecord q;
    q.number = 0;
    q.name = "Corner to nest";
    q.shortName = "SQ" + std::to_string(i + 1) + ".1";
    q.outlineColor = {10, 200, 10};
    q.fillColor = {100, 250, 100};
    // The steps are zone numbers: 0 is Corner and 1 is Nest.
    q.zones = {0, 1};
    r.sequences.push_back(q);
    r.events.push_back(SpeedEvent(i, 0));
    // Starts from the speed event and changes only what makes it an angle event. Value and
    // tolerance are in radians: 30 degrees is about 0.5236 and 5 degrees about 0.0873.
    TrackingEventRecord angle = SpeedEvent(i, 1);
    angle.name = "Turn";
    angle.shortName = "EV" + std::to_string(i + 1) + ".2";
    angle.target = 3;
    angle.value = 30.0 * 3.1415927410125732 / 180.0;
    angle.speedThreshold = 0;
    angle.tolerance = 5.0 * 3.1415927410125732 / 180.0;
    r.events.push_back(angle);
    CombinationRecord c;
    c.number = 0;
    c.name = "Fast and turning";
    c.shortName = "EC" + std::to_string(i + 1) + ".1";
    c.color = {1, 2, 3};
    c.operation = 1;
    // An operand is written as index, source and kind, so this pair names events 0 and 1 of source
    // i.
    c.first = {0, i, 0};
    c.second = {1, i, 0};
    c.pulseDuration = 0.5;
    r.combinations.push_back(c);
}

/// The photometry source: an arena with two fibres and their time constants.
inline void FillPhotometrySource(SettingsSetup& s, int i)
{
    ChannelEngine& e = s.engine(i);
    std::lock_guard<ChannelEngine> lock(e);
    auto a = e.Arena().CreateArena();
    for (int k = 0; k < 2; ++k) {
        auto z = std::make_unique<HZN_BasicZOI>(i);
        z->name = "Fibre";
        z->shortName = "F" + std::to_string(k + 1);
        z->number = k;
        a->AddZone(std::move(z));
        // The two circles lie side by side, at x = 200 and x = 400.
        e.Arena().AddZoneCircle(k, 200.0f + 200.0f * k, 240, 30, 30, 0, 3);
    }
    e.Arena().ArenaChanged();
    // One record for each of the two zones, in the same order.
    s.records.sources[i].fibres = {FibreRecord{0.5, 1.25, 2.0}, FibreRecord{0.75, 1.5, 3.0}};
}

// Sets only the records and the shared context and touches no engine, so it needs no engine lock
// and can run before the sources are filled.
inline void FillProgram(SettingsSetup& s)
{
    ProgramRecords& p = s.records;
    RecordingStartStop& conditions = s.context.events.schedule;
    conditions.startMinutes = 1;
    conditions.startInputEvent = 0;
    conditions.stopKind = RecordingStartStop::kAtInputEvent;
    conditions.stopMinutes = 0;
    conditions.stopInputEvent = 3;
    p.sender.exists = true;
    p.sender.kind = 0;
    p.sender.peer = "rtbox";
    HZN_EventGlobal& events = s.context.events.settings;
    events.computeWhenArmed = true;
    events.interruptWhenLost = false;
    events.interruptDelay = 5.0;
    p.groupBackgroundWhite = true;
    CombinationRecord g;
    g.number = 0;
    g.name = "Any";
    g.shortName = "EC1";
    g.operation = 3;
    g.color = {0, 90, 200};
    // The third value is the kind: this operand is of kind 3, the next one of kind 0.
    g.first = {0, 0, 3};
    g.second = {0, 1, 0};
    p.globalCombinations.push_back(g);
}

/// Two behaviour sources' zones and sequences: source 0 with one zone,
/// source 1 with two, each with one sequence through its first zone.
inline void FillZonesAndSequences(SettingsSetup& a)
{
    for (int i = 0; i < 2; ++i) {
        ChannelEngine& e = a.engine(i);
        std::lock_guard<ChannelEngine> lock(e);
        auto arena = e.Arena().CreateArena();
        e.Arena().AddArenaRectangle(320, 240, 300, 220, 0, 3);
        // Runs up to and including i, which gives one zone for source 0 and two for source 1, at x
        // = 100 and x = 200. The unequal numbers show when zones end up with the wrong source.
        for (int z = 0; z <= i; ++z) {
            auto zone = std::make_unique<HZN_BasicZOI>(i);
            zone->name = "Zone " + std::to_string(z + 1);
            zone->number = z;
            arena->AddZone(std::move(zone));
            e.Arena().AddZoneCircle(z, 100.0f + 100.0f * z, 100, 20, 20, 0, 3);
        }
        e.Arena().ArenaChanged();
        ZoneSequenceRecord q;
        q.name = "There and back";
        // Both steps name zone 0, so a sequence may hold the same zone twice and the repeat must
        // survive.
        q.zones = {0, 0};
        a.records.sources[i].sequences.push_back(q);
    }
    // Runs after the loop, when both sources are complete and neither engine lock is held here.
    ApplyElementsToEngines(a.ctx());
}

/// The fixture: source 0 behaviour, source 1 photometry.
inline void FillFixture(SettingsSetup& s)
{
    // Needs a set-up with at least two sources, as indices 0 and 1 are filled.
    FillProgram(s);
    FillBehaviourSource(s, 0);
    FillPhotometrySource(s, 1);
    for (int i = 0; i < 2; ++i) {
        // Taken anew for each source, as the fill functions have released theirs by now; it is
        // free again before the elements are applied.
        std::lock_guard<ChannelEngine> lock(s.engine(i));
        s.engine(i).Tracking().LedSettings().SetLedSingleAnimal(false);
        s.engine(i).Tracking().MarkerSettings().SetMarkerSingleAnimal(false);
    }
    // The engines own the events, sequences, combinations and connections.
    ApplyElementsToEngines(s.ctx());
}

}  // namespace brennot::settings::test

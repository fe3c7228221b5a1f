// Event sections of the text settings file: tracking events, combinations
// of events of one source or of all sources, zone sequences and input events.

#include <cmath>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/events/EventFactory.h"
#include "platform/CLocale.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsTextReader.h"

namespace brennot::settings {

using platform::formatC;

namespace {

constexpr double kPi = 3.1415927410125732;  // single-precision pi, as the files use
// Limits each list of events, combinations, sequences and input events; an element beyond it is
// still read, so the reader stays in step, but not stored.
constexpr int kMaxElements = 1000;
constexpr int kMaxSequenceZones = 1000;

int FramesFromSeconds(double seconds, int fps)
{
    // Rounds down: 1.5 s at 25 frames per second is 37.5 and gives 37, while 60 s would be 1500
    // and gives 999. The negated test also catches NaN, which must not reach the cast to int.
    const double frames = std::floor(seconds * fps);
    if (!(frames >= 0.0)) return 0;
    return frames >= 1000.0 ? 999 : static_cast<int>(frames);
}

}  // namespace

bool SettingsTextReader::ReadEventSection(int id)
{
    // True means that the section was recognised and read, not that it was undamaged or stored;
    // damage is kept in `damage_`.
    switch (id) {
    case section::kTrackEvent:
    case section::kTrackEventOld1103:
    case section::kTrackEventOld1083:
    case section::kTrackEventOld1078:
    case section::kTrackEventOld1054:
    case section::kTrackEventOldest: ReadTrackEvent(id); return true;
    case section::kGlobalComb:
    case section::kGlobalCombOld:
    case section::kSourceComb:
    case section::kSourceCombOld: ReadCombination(id); return true;
    case section::kZoneSequence: ReadZoneSequence(); return true;
    case section::kInputEvent: ReadInputEvent(); return true;
    default: return false;
    }
}

// The values have no names in the file, so the order of the reads is the format. Each form must
// read exactly its own lines, even for values that are then ignored, or everything after them
// shifts.
void SettingsTextReader::ReadTrackEvent(int id)
{
    TrackingEventRecord ev;
    ev.number = Int();
    ev.name = Name();
    ev.color = Colour();
    ev.animate = Flag();
    const int target = Int();
    // An unknown target is stored as 0, but the switch below goes by the number read: a target of
    // 9 takes no extra line, whereas a real 0 takes a zone.
    ev.target = target >= 0 && target <= 6 ? target : 0;
    double photoThreshold = 0.0;
    switch (target) {
    case 0:
    case 1: ev.zone = Int(); break;
    case 2: ev.value = Double(); break;
    case 3: ev.value = Double() * kPi / 180.0; break;
    case 4:
        // The oldest form has no value line for this target, so nothing may be read here.
        if (id != section::kTrackEventOldest) ev.value = Double() * kPi / 180.0;
        break;
    case 6:
        if (id == section::kTrackEvent) {
            ev.rawThreshold = Double();
            ev.dffThreshold = Double();
        } else if (id == section::kTrackEventOld1103 || id == section::kTrackEventOld1083) {
            // The single threshold of these two forms is held back, because in the 1103 form the
            // data source that decides its field comes only later.
            photoThreshold = Double();
        }
        break;
    default: break;
    }
    const double tolerance = Double();
    // A tolerance of 0 counts as 1 degree, about 0.01745 radians.
    ev.tolerance = (tolerance == 0.0 ? 1.0 : tolerance) * kPi / 180.0;
    const bool timeInSeconds = id == section::kTrackEventOld1054 || id == section::kTrackEventOldest;
    double thresholdSeconds = 0.0;
    if (timeInSeconds)
        thresholdSeconds = Double();
    else
        ev.timeThreshold = Int();
    const int condition = Int();
    if (condition >= 0 && condition <= 3) ev.condition = condition;
    ev.useAvgCentGrav = Flag();
    ev.activeLed = Int();
    ev.activeMarker = Int();
    int dataSource = -1;
    // Read for every target, since the line is there in any case; it is used only for target 6.
    if (id == section::kTrackEvent || id == section::kTrackEventOld1103) dataSource = Int();
    if (id == section::kTrackEvent && target == 6 && (dataSource == 0 || dataSource == 1)) ev.dataSource = dataSource;
    if (id == section::kTrackEventOld1103 && target == 6) {
        if (dataSource == 0) {
            ev.dataSource = 0;
            ev.rawThreshold = photoThreshold;
        } else if (dataSource == 1) {
            ev.dataSource = 1;
            ev.dffThreshold = photoThreshold;
        }
    }
    if (id == section::kTrackEventOld1083 && target == 6) ev.dffThreshold = photoThreshold;
    Pair(ev.ledVectorStart, ev.ledVectorEnd);
    Pair(ev.markerVectorStart, ev.markerVectorEnd);
    if (id != section::kTrackEventOldest) {
        // Each line holds the pair the writer put there: the LED connections,
        // then the marker connections.
        Pair(ev.ledConnection1, ev.ledConnection2);
        Pair(ev.markerConnection1, ev.markerConnection2);
    }
    if (id == section::kTrackEvent || id == section::kTrackEventOld1103 || id == section::kTrackEventOld1083) {
        ev.headMode = Int() != 0 ? 1 : 0;
        ev.headZone = Int();
        ev.headCorrection = Float();
        for (int& v : ev.ledHead) v = Int();
        for (int& v : ev.markerHead) v = Int();
    }
    ev.outputLine = Int();
    // Both 1 and 2 become type 1; any other number except 0 leaves the record's default.
    const int signal = Int();
    if (signal == 0) ev.signalType = 0;
    if (signal == 1 || signal == 2) ev.signalType = 1;
    ev.pulseDuration = Double();
    SourceRecords* r = TargetRecords();
    ChannelEngine* e = Target();
    // Tested only after the last value, so that a section that is not applied still uses up all
    // its lines.
    if (!r || !damage_.empty()) return;
    if (r->events.size() >= static_cast<std::size_t>(kMaxElements)) {
        Note("a tracking event beyond the event limit was passed over");
        return;
    }
    // Held from here to the end, so that the calibration and the frame rate are read and the event
    // is added under one lock.
    std::lock_guard<ChannelEngine> lock(*e);
    if (ev.target == 2) ev.speedThreshold = ev.value * CalibrationFactor(*e);
    if (timeInSeconds) ev.timeThreshold = FramesFromSeconds(thresholdSeconds, e->Source().GetFrameRate());
    ev.shortName = events::TrackEventShortName(currentSource_, ev.number);
    if (!ctx_.IsTriggerBoxOpen()) ev.outputLine = -1;
    r->events.push_back(ev);
}

void SettingsTextReader::ReadCombination(int id)
{
    const bool perSource = id == section::kSourceComb || id == section::kSourceCombOld;
    const bool withTypes = id == section::kSourceComb || id == section::kGlobalComb;
    // Only the per-source forms have this line; reading it for the global ones would take the
    // combination's number as the view.
    const int view = perSource ? Int() : -1;
    CombinationRecord c;
    c.number = Int();
    c.name = Name();
    c.color = Colour();
    c.animate = Flag();
    const int operation = Int();
    if (operation >= 0 && operation <= 3) c.operation = operation;
    auto operand = [&](CombinationOperand& o) {
        o.event = Int();
        o.view = Int();
        if (withTypes) {
            const int type = Int();
            if (type == -1 || type == 0 || type == 1 || type == 3) o.type = type;
        } else if (o.view < 0) {
            // The older forms have no type line, so the type is derived. With view -1 and event 2,
            // a per-source operand gets 3 and a global one 1; a negative event gives -1. A view of
            // 0 or more gives 0 if that source is in use, otherwise -1.
            o.type = o.event >= 0 ? (perSource ? 3 : 1) : -1;
        } else {
            o.type = ctx_.IsSourceInUse(o.view) && o.event >= 0 ? 0 : -1;
        }
    };
    operand(c.first);
    operand(c.second);
    c.outputLine = Int();
    const int signal = Int();
    if (signal == 0) c.signalType = 0;
    if (signal == 1 || signal == 2) c.signalType = 1;
    c.pulseDuration = Double();
    if (checkOnly_ || !damage_.empty()) return;
    if (!ctx_.IsTriggerBoxOpen()) c.outputLine = -1;
    if (perSource) {
        // The combination goes to the view named in the section, not to the current source, but
        // both must be in use.
        if (!ctx_.IsSourceInUse(currentSource_) || !ctx_.IsSourceInUse(view)) return;
        auto& list = ctx_.records.sources[view].combinations;
        if (list.size() >= static_cast<std::size_t>(kMaxElements)) return;
        c.shortName = events::CombinationShortName(view, c.number);
        std::lock_guard<ChannelEngine> lock(*ctx_.Engine(view));
        list.push_back(c);
    } else {
        auto& list = ctx_.records.globalCombinations;
        if (list.size() >= static_cast<std::size_t>(kMaxElements)) return;
        c.shortName = events::CombinationShortName(-1, c.number);
        list.push_back(c);
    }
}

void SettingsTextReader::ReadZoneSequence()
{
    // The count is bounded before it is used to reserve memory and to control the loop.
    const int n = Count("zone count of a sequence", kMaxSequenceZones);
    ZoneSequenceRecord q;
    q.number = Int();
    q.name = Name();
    q.outline = Flag();
    q.fill = Flag();
    q.outlineColor = Colour();
    q.fillColor = Colour();
    q.zones.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n && damage_.empty(); ++j) q.zones.push_back(Int());
    SourceRecords* r = TargetRecords();
    if (!r || !damage_.empty()) return;
    if (r->sequences.size() >= static_cast<std::size_t>(kMaxElements)) return;
    q.shortName = events::ZoneSequenceNames(currentSource_, ShownNumber(q.number)).shortName;
    {
        // The inner block releases the lock before the analysis element is added; the index passed
        // on is that of the sequence just stored.
        std::lock_guard<ChannelEngine> lock(*Target());
        r->sequences.push_back(q);
    }
    // Its analysis event comes when the sequences reach the engine.
    AddSequenceAnalysisElement(ctx_, currentSource_, static_cast<int>(r->sequences.size()) - 1);
}

void SettingsTextReader::ReadInputEvent()
{
    InputEventRecord ev;
    ev.number = Int();
    ev.name = Name();
    ev.color = Colour();
    ev.animate = Flag();
    ev.line = Int();
    // All five values have been read by now, so a check-only run covers the same lines as one that
    // stores the event.
    if (checkOnly_ || !damage_.empty()) return;
    if (!ctx_.IsTriggerBoxOpen()) ev.line = -1;
    if (ctx_.records.inputEvents.size() < static_cast<std::size_t>(kMaxElements))
        ctx_.records.inputEvents.push_back(ev);
}

}  // namespace brennot::settings

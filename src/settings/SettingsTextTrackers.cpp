// Tracker sections of the text settings file: the whole-body, LED and
// marker trackers, their outputs, the LED and marker connections and the
// drawing of the track.

#include <algorithm>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "platform/CLocale.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsTextReader.h"

namespace brennot::settings {

using platform::formatC;

namespace {
// Applies to each list separately: a source may hold this many LED connections and as many marker
// connections.
constexpr int kMaxConnections = 1000;
}

// Each case reads its lines whether or not there is a target engine; only the setting depends on
// `e`. Moving a read inside an `if (e)` would put check-only passes and unused sources out of step
// with the file.
bool SettingsTextReader::ReadTrackerSection(int id)
{
    ChannelEngine* e = Target();
    switch (id) {
    case section::kBody:
    case section::kBodyOld:
    case section::kBodyOldest: ReadBody(id); return true;
    case section::kBodyOutputs: {
        const bool cg = Flag();
        const bool motion = Flag();
        // The outputs are set from the first source's section alone; for other sources the two
        // flags are read and dropped.
        if (e && currentSource_ == 0) {
            SetSetting(setting::kSendBodyCentGrav, *e, cg ? 1 : 0);
            SetSetting(setting::kSendMotionMeasure, *e, motion ? 1 : 0);
        }
        return true;
    }
    case section::kLedGeneral:
    case section::kLedGeneralOld: {
        ledCount_ = Count(setting::kLedCount);
        const bool pure = Flag();
        const bool details = Flag();
        const int minArea = Int();
        // The old section has no maximum line. The 0 is only a filler and is not set below, so the
        // maximum in force stays.
        const int maxArea = id == section::kLedGeneral ? Int() : 0;
        const int threshold = Int();
        if (e) {
            SetSetting(setting::kLedPureColours, *e, pure ? 1 : 0);
            SetSetting(setting::kLedFilterDetails, *e, details ? 1 : 0);
            SetSetting(setting::kLedMinArea, *e, minArea);
            if (id == section::kLedGeneral) SetSetting(setting::kLedMaxArea, *e, maxArea);
            SetSetting(setting::kLedThreshold, *e, threshold);
        }
        return true;
    }
    case section::kLedSingle: ReadLedSingle(); return true;
    case section::kLedOutputs:
    case section::kMarkerOutputs: {
        const bool leds = id == section::kLedOutputs;
        // This count governs only the loop below; ledCount_ and markerCount_ keep the values from
        // the sections that describe the objects.
        const int n = ObjectCount(leds);
        for (int i = 0; i < n; ++i) {
            const bool on = Flag();
            if (e && currentSource_ == 0)
                SetSetting(leds ? setting::kSendLed : setting::kSendMarker, *e, i, on ? 1 : 0);
        }
        return true;
    }
    case section::kMarkerGeneralOld1074:
    case section::kMarkerGeneralOld:
    case section::kMarkerGeneralOldest:
    case section::kMarkerGeneral: {
        markerCount_ = Count("marker count", kMarkerCount);
        const bool defaults = Flag();
        const int filter = Int();
        // Three layouts follow: the current section has no sizes, kMarkerGeneralOld1074 has a
        // minimum and a maximum, and the two others have a minimum only.
        int minSize = 0, maxSize = 0;
        if (id != section::kMarkerGeneral) minSize = Int();
        if (id == section::kMarkerGeneralOld1074) maxSize = Int();
        if (e) {
            // In the oldest section the filter is a mere switch, so 5 becomes 1 and -1 becomes 0;
            // the other sections pass the number on as a level.
            SetSetting(setting::kMarkerDefaultColours, *e, defaults ? 1 : 0);
            SetSetting(setting::kMarkerFilterDetails, *e,
                       id == section::kMarkerGeneralOldest ? (filter > 0 ? 1 : 0) : filter);
            // The older sections give one size for all markers; the current format has a size
            // section with a pair for each marker.
            if (id != section::kMarkerGeneral) e->Tracking().MarkerSettings().SetAllMarkersMinObjectSize(minSize);
            if (id == section::kMarkerGeneralOld1074)
                e->Tracking().MarkerSettings().SetAllMarkersMaxObjectSize(maxSize);
        }
        return true;
    }
    case section::kMarkerSingle: ReadMarkerSingle(); return true;
    case section::kMarkerSensitivity: {
        markerCount_ = Count("marker count", kMarkerCount);
        for (int i = 0; i < markerCount_; ++i) {
            const int v = Int();
            if (e) SetSetting(setting::kMarkerSensitivity, *e, i, v);
        }
        // Called once, after the loop has given every listed marker its value, rather than once
        // for each marker.
        if (e) {
            e->Tracking().ApplyTrackingAreaToMarkers();
        }
        return true;
    }
    case section::kMarkerColorRanges: {
        markerCount_ = Count("marker count", kMarkerCount);
        for (int i = 0; i < markerCount_; ++i) {
            // The list's order is the order of the lines in the file, six for each marker, so a
            // count of 12 means 72 lines. Reordering it would put values under the wrong records.
            for (const SettingRecord* s :
                 {&setting::kMarkerHue, &setting::kMarkerHueTolerance, &setting::kMarkerSaturation,
                  &setting::kMarkerSaturationTolerance, &setting::kMarkerValue, &setting::kMarkerValueTolerance}) {
                const int v = Int();
                if (e) SetSetting(*s, *e, i, v);
            }
        }
        if (e) {
            e->Tracking().ApplyTrackingAreaToMarkers();
        }
        return true;
    }
    case section::kMarkerSizes: {
        markerCount_ = Count("marker count", kMarkerCount);
        for (int i = 0; i < markerCount_; ++i) {
            // The declarators run from left to right, so the minimum's line is read first. As
            // arguments of a single call the two reads would have no fixed order.
            const int minSize = Int(), maxSize = Int();
            if (e) {
                SetSetting(setting::kMarkerMinSize, *e, i, minSize);
                SetSetting(setting::kMarkerMaxSize, *e, i, maxSize);
            }
        }
        if (e) {
            e->Tracking().ApplyTrackingAreaToMarkers();
        }
        return true;
    }
    case section::kMarkerConnection:
    case section::kMarkerConnectionOld:
    case section::kMarkerConnectionOldest:
    case section::kLedConnection:
    case section::kLedConnectionOld:
    case section::kLedConnectionOldest: ReadConnection(id); return true;
    case section::kDrawing:
    case section::kDrawingOld1095:
    case section::kDrawingOld1091:
    case section::kDrawingOld1055:
    case section::kDrawingOldest:
    case section::kDrawingOld1038: ReadDrawing(id); return true;
    // Retired sections have no effect, but exactly their lines must be skipped for the next
    // section tag to be found.
    case section::kRetired1040:
    case section::kRetired1048: Skip(13); return true;
    case section::kRetired1094: Skip(6); return true;
    default: return false;
    }
}

// Reads 13 lines for the current section, 12 for kBodyOld, which lacks the maximum area, and 11
// for kBodyOldest, which also lacks the treatment.
void SettingsTextReader::ReadBody(int id)
{
    const int background = Int();
    const int threshold = Int();
    const int treatment = id == section::kBodyOldest ? -1 : Int();
    const int detail = Int();
    const int close = Int();
    const int minArea = Int();
    const int maxArea = id == section::kBody ? Int() : 0;
    const int motion = Int();
    const bool useBackground = Flag();
    const RgbValue track = Colour(), centre = Colour(), contour = Colour(), fill = Colour();
    ChannelEngine* e = Target();
    if (!e) return;
    // The older sections know only a dark object and no advanced filter (the
    // oldest no treatment: -1); a value a section does not know is passed over.
    const int maxBackground = id == section::kBody ? setting::kObjectVsBackground.maximum : 0;
    // For an older section the limit is 0, so a stored 1 fails the test and the setting in force
    // stays.
    if (background <= maxBackground) SetSettingFromFile(setting::kObjectVsBackground, *e, background);
    SetSetting(setting::kBodyThreshold, *e, threshold);
    // The older sections know treatments up to 2; a 3 found in one of them is not applied.
    const int maxTreatment = id == section::kBody ? setting::kContourTreatment.maximum : 2;
    if (treatment <= maxTreatment) SetSettingFromFile(setting::kContourTreatment, *e, treatment);
    SetSetting(setting::kBodyDetailFilter, *e, detail);
    SetSetting(setting::kBodyCloseContour, *e, close);
    SetSetting(setting::kBodyMinArea, *e, minArea);
    if (id == section::kBody) SetSetting(setting::kBodyMaxArea, *e, maxArea);
    // Any number but 0 switches this on, -1 included, whereas Flag() takes only numbers above 0.
    SetSetting(setting::kMotionMeasure, *e, motion != 0 ? 1 : 0);
    SetSetting(setting::kUseBackground, *e, useBackground ? 1 : 0);
    SetSettingColour(setting::kBodyTrackColour, *e, {track.red, track.green, track.blue});
    // This record and the two contour records below carry a colour here; their on/off values come
    // from the drawing section, in ReadDrawing.
    SetSettingColour(setting::kShowCentGrav, *e, {centre.red, centre.green, centre.blue});
    SetSettingColour(setting::kShowContour, *e, {contour.red, contour.green, contour.blue});
    SetSettingColour(setting::kFillContour, *e, {fill.red, fill.green, fill.blue});
}

// The file stores the LEDs in blocks, not one after the other: first all the flags, then all
// target colours, and so on. Three LEDs take 3 flag lines and 15 colour lines, so everything is
// collected before the first LED can be set.
void SettingsTextReader::ReadLedSingle()
{
    ledCount_ = Count(setting::kLedCount);
    const int n = ledCount_;
    std::vector<bool> active(n);
    std::vector<RgbValue> target(n), track(n), centre(n), contour(n), fill(n);
    for (int i = 0; i < n; ++i) active[i] = Flag();
    // The order of the blocks is the file's order and must not change.
    for (auto* block : {&target, &track, &centre, &contour, &fill})
        for (int i = 0; i < n; ++i) (*block)[i] = Colour();
    ChannelEngine* e = Target();
    // Damage anywhere in the section leaves all LEDs as they were, not just those after the bad
    // line.
    if (!e || !damage_.empty()) return;
    for (int i = 0; i < n; ++i) {
        // One record holds both the LED's switch and its target colour, hence the two calls with
        // kLedActive.
        SetSetting(setting::kLedActive, *e, i, active[i] ? 1 : 0);
        SetSettingColour(setting::kLedActive, *e, i, {target[i].red, target[i].green, target[i].blue});
        SetSettingColour(setting::kLedTrackColour, *e, i, {track[i].red, track[i].green, track[i].blue});
        SetSettingColour(setting::kLedCentGravColour, *e, i, {centre[i].red, centre[i].green, centre[i].blue});
        SetSettingColour(setting::kLedContourColour, *e, i, {contour[i].red, contour[i].green, contour[i].blue});
        SetSettingColour(setting::kLedFillColour, *e, i, {fill[i].red, fill[i].green, fill[i].blue});
    }
    // The tracker works from the colours' vectors and the selection's areas.
    e->Tracking().UpdateLedColorVectors();
    // Needs the active flags of all LEDs, so it has to follow the loop.
    e->Tracking().CountActiveLeds();
    e->Tracking().ApplyTrackingAreaToLeds();
}

// Stored in blocks like the LEDs, but with the thresholds between the target colours and the other
// four colour blocks. That is why the targets have a loop of their own. Twelve markers take 84
// lines after the count.
void SettingsTextReader::ReadMarkerSingle()
{
    markerCount_ = Count("marker count", kMarkerCount);
    const int n = markerCount_;
    std::vector<int> active(n), threshold(n);
    std::vector<RgbValue> target(n), track(n), centre(n), contour(n), fill(n);
    // Read as a number and later compared with 0, so a negative value also activates a marker; for
    // LEDs only values above 0 do.
    for (int i = 0; i < n; ++i) active[i] = Int();
    for (int i = 0; i < n; ++i) target[i] = Colour();
    for (int i = 0; i < n; ++i) threshold[i] = Int();
    for (auto* block : {&track, &centre, &contour, &fill})
        for (int i = 0; i < n; ++i) (*block)[i] = Colour();
    ChannelEngine* e = Target();
    if (!e || !damage_.empty()) return;
    for (int i = 0; i < n; ++i) {
        SetSetting(setting::kMarkerActive, *e, i, active[i] != 0 ? 1 : 0);
        SetSettingColour(setting::kMarkerActive, *e, i, {target[i].red, target[i].green, target[i].blue});
        SetSetting(setting::kMarkerThreshold, *e, i, threshold[i]);
        SetSettingColour(setting::kMarkerTrackColour, *e, i, {track[i].red, track[i].green, track[i].blue});
        SetSettingColour(setting::kMarkerCentGravColour, *e, i, {centre[i].red, centre[i].green, centre[i].blue});
        SetSettingColour(setting::kMarkerContourColour, *e, i, {contour[i].red, contour[i].green, contour[i].blue});
        SetSettingColour(setting::kMarkerFillColour, *e, i, {fill[i].red, fill[i].green, fill[i].blue});
    }
    // The tracker works from each marker's colour table and the selection's areas.
    for (int i = 0; i < n; ++i) e->Tracking().MarkerTables().UpdateMarkerColorTable(i);
    // Follows the loops above because it counts the active flags they have just set.
    e->Tracking().CountActiveMarkers();
    e->Tracking().ApplyTrackingAreaToMarkers();
}

// Handles LED and marker connections in three layouts each: the current one has a number and a
// name, the old one a number only, the oldest neither. What a layout lacks keeps the record's
// default.
void SettingsTextReader::ReadConnection(int id)
{
    const bool leds = id == section::kLedConnection || id == section::kLedConnectionOld ||
                      id == section::kLedConnectionOldest;
    const bool named = id == section::kLedConnection || id == section::kMarkerConnection;
    const bool numbered = named || id == section::kLedConnectionOld || id == section::kMarkerConnectionOld;
    ConnectionRecord c;
    if (numbered) c.id = Int();
    if (named) c.name = Name();
    // The file counts objects from 1 and the record from 0, so a stored 3 becomes 2.
    c.first = Member();
    c.second = Member();
    c.color = Colour();
    SourceRecords* r = TargetRecords();
    if (!r || !damage_.empty()) return;
    auto& list = leds ? r->ledConnections : r->markerConnections;
    // Too many connections do not damage the file: the lines are already read, so the pass stays
    // in step and goes on.
    if (list.size() >= static_cast<std::size_t>(kMaxConnections)) {
        Note("a connection beyond the connection limit was passed over");
        return;
    }
    // Entries are appended in file order; one with an id already in the list does not replace the
    // earlier entry.
    list.push_back(c);
}

// Reads six section versions through one sequence, in which the flags below switch single lines on
// or off. The current section has 19 lines, kDrawingOld1095 18, kDrawingOld1091 23,
// kDrawingOld1055 17 and the two others 16.
void SettingsTextReader::ReadDrawing(int id)
{
    const bool current = id == section::kDrawing;
    const bool old1091 = id == section::kDrawingOld1091;
    const bool hasPoints = id == section::kDrawing || id == section::kDrawingOld1095 || old1091;
    // Every version that has the track points line has the connections line too; kDrawingOld1055
    // has only the latter.
    const bool hasConnections = hasPoints || id == section::kDrawingOld1055;
    const bool track = Flag();
    const bool whole = Flag();
    const int points = Int();
    const bool trackPoints = hasPoints ? Flag() : false;
    const bool connections = hasConnections ? Flag() : false;
    const bool centre = Flag();
    const int shape = Int();
    const int size = Int();
    const bool avgCentre = Flag();
    const RgbValue avgColour = Colour();
    const bool window = Flag();
    const RgbValue windowColour = Colour();
    bool nose = false, tail = false;
    RgbValue noseColour, tailColour;
    int noseTailSize = 0;
    // Only this version stores the nose and tail, five lines in the middle of the section; the
    // later ones go straight on to the contour.
    if (old1091) {
        nose = Flag();
        noseColour = Colour();
        tail = Flag();
        tailColour = Colour();
        noseTailSize = Int();
    }
    const bool contour = Flag();
    const bool fillContour = Flag();
    const bool fillAll = Flag();
    const RgbValue fillAllColour = Colour();
    const bool byZone = current ? Flag() : false;
    const float contourTransparency = Float();
    const float trackTransparency = Float();
    ChannelEngine* e = Target();
    // All values wait in locals until here, so a section cut short changes nothing.
    if (!e || !damage_.empty()) return;
    SetSetting(setting::kConnectTrackPoints, *e, track ? 1 : 0);
    SetSetting(setting::kShowWholeTrack, *e, whole ? 1 : 0);
    SetSetting(setting::kTrackPointsToShow, *e, points);
    // A value the section does not hold is left alone; setting the filler `false` would switch the
    // display off when an older file is loaded.
    if (hasPoints) SetSetting(setting::kShowTrackPoints, *e, trackPoints ? 1 : 0);
    if (hasConnections) SetSetting(setting::kShowConnections, *e, connections ? 1 : 0);
    SetSetting(setting::kShowCentGrav, *e, centre ? 1 : 0);
    // A shape the program does not know keeps the one in force.
    if (shape >= setting::kCentGravShape.minimum && shape <= setting::kCentGravShape.maximum)
        SetSetting(setting::kCentGravShape, *e, shape);
    // Unlike the shape just above, the size is handed on without a range test here.
    SetSetting(setting::kCentGravSize, *e, size);
    SetSetting(setting::kShowAveragedCentGrav, *e, avgCentre ? 1 : 0);
    SetSettingColour(setting::kShowAveragedCentGrav, *e, {avgColour.red, avgColour.green, avgColour.blue});
    SetSetting(setting::kShowTrackingWindow, *e, window ? 1 : 0);
    SetSettingColour(setting::kShowTrackingWindow, *e, {windowColour.red, windowColour.green, windowColour.blue});
    // These values go straight to the display instead of through a setting record.
    if (old1091) {
        e->Display().SetShowNose(nose);
        e->Display().SetNosePointColor(noseColour.red, noseColour.green, noseColour.blue);
        e->Display().SetShowTail(tail);
        e->Display().SetTailPointColor(tailColour.red, tailColour.green, tailColour.blue);
        e->Display().SetNoseTailPointSize(noseTailSize);
    }
    SetSetting(setting::kShowContour, *e, contour ? 1 : 0);
    SetSetting(setting::kFillContour, *e, fillContour ? 1 : 0);
    SetSetting(setting::kFillAllObjects, *e, fillAll ? 1 : 0);
    SetSettingColour(setting::kFillAllObjects, *e, {fillAllColour.red, fillAllColour.green, fillAllColour.blue});
    // Only the current section has this line; for older ones the zone colouring in force stays.
    if (current) SetSetting(setting::kStaticZoneColor, *e, byZone ? 1 : 0);
    // Each source's drawing section stores both transparencies, yet they are set on all sources.
    // With several sections in a file, the last one applied decides.
    SetDecimalSettingOnEverySource(setting::kObjectTransparency, ctx_, contourTransparency);
    SetDecimalSettingOnEverySource(setting::kTrajectoryTransparency, ctx_, trackTransparency);
}

}  // namespace brennot::settings

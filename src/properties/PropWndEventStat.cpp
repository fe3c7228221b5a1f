/*
 * Fills the statistics table with one grid row per event and keeps it in step with the engines
 * while results arrive. rows_, flags_ and the grid's rows run in parallel, so code that inserts or
 * removes an entry in one has to do the same in the other two. ReadRows copies the events into
 * Shown values under their locks, and the cells are written from those copies once the locks are
 * left. RefreshDefinitions writes whole rows, while OnResultsReady updates the live cells and uses
 * the flags to repaint a highlight when it changes. The reset methods work on cells and flags and
 * leave the events' own counters alone.
 */
#include "properties/PropWndEventStat.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "platform/CLocale.h"

namespace brennot::properties {

using platform::formatC;
using zorvui::ColorRef;
using zorvui::GridCell;

namespace {

// Pi rounded to single precision, slightly above the double value, so an angle stored as float pi
// still passes the range tests against kPi below.
constexpr double kPi = 3.1415927410125732;
// The sign is two bytes long, so it enters the format strings through %s; a %c would take one byte
// of it.
constexpr const char* kDegree = "\xC2\xB0";
constexpr const char* kPlusMinus = "\xC2\xB1";

double Degrees(double radians) { return radians * 180.0 / kPi; }
// Rounds halves away from zero before "%.3f" formats the result: 0.0625 becomes 62.5, then 63,
// then 0.063, where printf's own rounding of that exact tie can give 0.062.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

bool ObjectModes(int mode) { return mode >= 2 && mode <= 4; }

// The photometry names are indexed by source, hence the 0 to 3 guard. Other sources are numbered
// from one even in photometry mode: source 4 gives "Src 5 Comb".
std::string SourceCombType(int source, bool photometry)
{
    if (photometry && source >= 0 && source <= 3) {
        static const char* const kTexts[] = {"Beh Comb", "465nm Comb", "560nm Comb", "410nm Comb"};
        return kTexts[source];
    }
    return formatC("Src %d Comb", source + 1);
}

std::string OperationText(int operation)
{
    switch (operation) {
    case kCombAnd: return "AND";
    case kCombOr: return "OR";
    case kCombNot: return "NOT";
    case kCombXor: return "XOR";
    default: return "-";
    }
}

}  // namespace

/// What a row shows of its event, copied under the event's lock.
struct EventStatView::Shown {
    // Stays false when the row's event, engine or context cannot be reached. OnResultsReady then
    // leaves the row's cells as they are, while FillRow writes the defaults below.
    bool exists = false;
    std::string name, shortName, type, object, condition, value, signal;
    // Set for tracking events only. A combination keeps -1, so the sequence handling in
    // OnResultsReady passes it by.
    int target = -1;
    // A row with `animate` off gets no new highlights but still has its statistics updated.
    // `lengths` is cleared for combinations and photometry events, whose two track length cells
    // then show "-".
    bool active = false, sequenceStarted = false, animate = false, lengths = true;
    int signalType = kSignalPulse;
    int outputLine = -1;
    /// A pulse line on at the box now.
    bool pulseOn = false;
    ColorRef colour = 0;
    int count = 0;
    double lastTime = 0, totalTime = 0, lastLength = 0, totalLength = 0;
};

// ---- The grid -------------------------------------------------------------------------------

void EventStatGrid::OnSetup()
{
    using namespace zorvui;
    model_.SetNumberCols(11);
    model_.SetNumberRows(0);
    model_.popupMenu = true;
    model_.trimBlanks = false;
    model_.SetSideHeadingCols(1);
    model_.SetTopHeadingRows(2);
    model_.SetTopHeadingHeight(20);
    model_.multipleSelection = false;
    // The empty texts at 8 and 10 belong to cells that are joined to their left neighbour further
    // down: "Time, s" spans columns 7 and 8, "Track Length, pix" spans 9 and 10.
    static const char* const kUpper[] = {"Event Name", "Type",    "Object", "Condition",         "Value", "Signal",
                                         "Count",      "Time, s", "",       "Track Length, pix", ""};
    for (int c = -1; c < 11; ++c) {
        for (int r : {-2, -1}) {
            GridCell& h = model_.Cell(c, r);
            h.alignment = kAlignCenter | kAlignVCenter;
            h.font = kGridHeadingFont;
        }
        model_.ColumnDefault(c).font = kGridColumnFont;
    }
    for (int c = 0; c < 11; ++c) model_.QuickSetText(c, -2, kUpper[c]);
    // Columns 0 to 6 have no second heading line, so their two heading rows become one cell. The
    // time and length columns keep row -1 for "Last" and "Cumulative".
    for (int c = 0; c <= 6; ++c) model_.JoinCells(c, -2, c, -1);
    model_.JoinCells(7, -2, 8, -2);
    model_.JoinCells(9, -2, 10, -2);
    model_.JoinCells(-1, -2, -1, -1);
    model_.QuickSetText(-1, -2, "No.");
    for (int c : {7, 9}) model_.QuickSetText(c, -1, "Last");
    for (int c : {8, 10}) model_.QuickSetText(c, -1, "Cumulative");
    const ColorRef heading = GetHeadingColour();
    model_.QuickSetBackColor(-1, -2, heading);
    for (int c = 0; c <= 7; ++c) model_.QuickSetBackColor(c, -2, heading);
    model_.QuickSetBackColor(9, -2, heading);
    for (int c = 7; c <= 10; ++c) model_.QuickSetBackColor(c, -1, heading);
    // Twelve widths for columns -1 to 10; the side heading takes the first one, which is why the
    // index is c + 1.
    static const int kWidths[] = {70, 160, 110, 70, 160, 100, 90, 60, 80, 80, 80, 80};
    for (int c = -1; c < 11; ++c) model_.SetColWidth(c, kWidths[c + 1]);
}

// Heading rows have negative numbers, so a double click on them chooses nothing.
void EventStatGrid::OnDoubleClick(int, int row)
{
    if (row < 0) return;
    statisticsRow_ = row;
    host_.PostRowMessage(kMsgStatRowChosen, row);
}

bool EventStatGrid::OnMenuStart(int, int, int section)
{
    if (section == 1) {
        // Emptied first, since the two entries would otherwise be appended again each time the
        // menu opens. For another section the list is left as it was.
        menu_.clear();
        menu_.emplace_back(kMenuResetSelected, "Reset Selected Event");
        menu_.emplace_back(kMenuResetAll, "Reset All Events");
    }
    return true;
}

// Resetting one event needs a real row and remembers it in statisticsRow_. Resetting all works
// from a heading too, and its message carries 0 merely as a filler.
void EventStatGrid::OnMenuCommand(int, int row, int, int item)
{
    if (item == kMenuResetSelected && row >= 0) {
        statisticsRow_ = row;
        host_.PostRowMessage(kMsgStatRowReset, row);
    } else if (item == kMenuResetAll) {
        host_.PostRowMessage(kMsgStatResetAll, 0);
    }
}

// Writes a zero with the given number of decimals over the cell's text: 3 gives "0.000" and 0
// gives "0". A count outside 0 to 3 leaves the cell unchanged.
void EventStatGrid::SetCellDecimals(int col, int row, int decimals)
{
    if (decimals >= 0 && decimals <= 3) model_.QuickSetText(col, row, formatC("%.*f", decimals, 0.0));
}

// ---- The view -------------------------------------------------------------------------------

EventStatView::EventStatView(EventStatHost& host) : host_(host), grid_(host) { grid_.Create(); }

// Global combinations are stored with source -1, so the caller's source is ignored for that kind.
// The result is -1 when no row matches, and callers take that as nothing to do.
int EventStatView::RowOf(int kind, int source, int index) const
{
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r] == EventStatRow{kind, kind == kEventKindGlobalCombination ? -1 : source, index})
            return static_cast<int>(r);
    return -1;
}

std::optional<EventStatRow> EventStatView::GetRowInfo(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size())) return std::nullopt;
    return rows_[static_cast<std::size_t>(row)];
}

// Returns one Shown per entry of rows_, in the same order. Consecutive rows of one source share a
// single lock: tracking rows of sources 0 and 1, their combinations and then the globals make five
// locked runs, taken one after the other and never nested. Callers that need a single row narrow
// rows_ to it for the call.
std::vector<EventStatView::Shown> EventStatView::ReadRows() const
{
    std::vector<Shown> out(rows_.size());
    const bool photometry = host_.PhotometryMode();
    const int mode = host_.TrackingMode();
    const auto basic = [&](Shown& s, const HZN_TrackEventBasic& e) {
        s.exists = true;
        s.name = e.name;
        s.shortName = e.shortName;
        s.active = e.computeBasic.active;
        s.animate = e.animate;
        s.colour = static_cast<ColorRef>(e.color);
        s.signalType = e.signalType;
        s.outputLine = e.outputLine;
        s.count = e.computeBasic.occurrences;
        s.lastTime = e.computeBasic.episodeTime;
        s.totalTime = e.computeBasic.totalTime;
        s.lastLength = e.computeBasic.episodeDistance;
        s.totalLength = e.computeBasic.totalDistance;
        s.signal = e.outputLine >= 0 ? TriggerBoxInterface::GetDigitalOutputName(e.outputLine) : "-";
    };
    // Adds the combination's texts to the common part. Operands may be different objects, so the
    // object is "Mult", and there is no live value or track length to show.
    const auto combination = [&](Shown& s, const HZN_EventComb& c, int source) {
        basic(s, c);
        s.type = source < 0 ? "Global Comb" : SourceCombType(source, photometry);
        s.object = "Mult";
        s.condition = OperationText(c.operation);
        s.value = "-";
        s.lengths = false;
    };
    EngineContext* context = host_.SharedContext();
    const bool boxOpen = context && context->TriggerBox().IsOpen();
    std::size_t r = 0;
    while (r < rows_.size()) {
        const EventStatRow& first = rows_[r];
        if (first.kind == kEventKindGlobalCombination) {
            // Global combinations are the last rows of the table, so leaving the loop here skips
            // no source's rows; the remaining entries keep `exists` false.
            if (!context) break;
            std::lock_guard<platform::RecursiveLock> lock(context->events.Lock());
            for (; r < rows_.size() && rows_[r].kind == kEventKindGlobalCombination; ++r)
                if (const HZN_EventComb* c = context->events.GlobalCombo(rows_[r].index)) {
                    combination(out[r], *c, -1);
                    if (out[r].shortName.empty()) out[r].shortName = formatC("EC%d", rows_[r].index + 1);
                }
            continue;
        }
        ChannelEngine* e = host_.Engine(first.source);
        // Without an engine the row is passed over alone, and the loop looks at the next one
        // afresh.
        if (!e) {
            ++r;
            continue;
        }
        // One lock for the consecutive rows of this source.
        std::lock_guard<ChannelEngine> guard(*e);
        EngineEvents& ev = e->Events();
        const auto arena = e->Arena().Access();
        const bool calibrated = e->Calibration().IsUseCalibration();
        // With no calibration the factor is 1.0 and the values stay in pixels. With 0.1 cm per
        // pixel a length of 250 pixels is shown as 25.000.
        const double upp = calibrated ? e->Calibration().GetCalibUnitsPerPixel() : 1.0;
        const char* unit = !calibrated ? "pixel" : e->Calibration().GetCalibUnits() != 0 ? "in." : "cm";
        const auto zoneName = [&](int z) -> std::optional<std::string> {
            // Covers a missing arena, an unset zone and an index past the last zone alike; the
            // texts built from the result fall back to "-" or to a form without the zone's name.
            if (!arena || z < 0 || z >= arena->ZoneCount()) return std::nullopt;
            return arena->Zone(z)->name;
        };
        for (; r < rows_.size() && rows_[r].source == first.source && rows_[r].kind != kEventKindGlobalCombination;
             ++r) {
            Shown& s = out[r];
            const EventStatRow& row = rows_[r];
            if (row.kind == kEventKindSourceCombination) {
                if (auto c = ev.Combinations().GetCombEvent(row.index).Get()) combination(s, *c, row.source);
                continue;
            }
            auto t = ev.GetEvent(row.index).Get();
            // A row whose event is gone stays blank in `out`, which keeps the entries aligned with
            // rows_.
            if (!t) continue;
            basic(s, *t);
            s.target = t->target;
            s.sequenceStarted = t->target == kTargetSequence && t->compute.inProgress;
            // Starts negative so that a position the call leaves unset reads as not found, and the
            // zone and sequence values then show "-".
            float x = -1, y = -1;
            double speed = -1;
            ev.Evaluation().GetEventObjectPosition(*t, x, y, speed);
            const bool found = x >= 0.0f;
            const double value = t->currentValue;
            switch (t->target) {
            case kTargetZone: {
                s.type = "Zone";
                const auto z = zoneName(t->zoneIndex);
                s.condition = z ? formatC("%s \"%s\"", t->condition == kConditionAbsent ? "Absent from" : "Present in",
                                          z->c_str())
                                : "-";
                // For an "Absent from" event being active means the object is outside, so the flag
                // is inverted: absent and active gives "Outside zone", absent and inactive gives
                // "Inside zone".
                const bool inside = t->condition == kConditionAbsent ? !s.active : s.active;
                s.value = !found ? "-" : inside ? "Inside zone" : "Outside zone";
                break;
            }
            case kTargetSequence: {
                s.type = "Sequence";
                auto q = ev.GetZoneSeq(t->zoneIndex).Get();
                s.condition = q ? formatC("Seq \"%s\" completed", q->name.c_str()) : "-";
                s.value = !found ? "-" : s.sequenceStarted ? "Started" : "Not started";
                break;
            }
            case kTargetSpeed:
                s.type = "Speed";
                // A negative threshold counts as unset. Otherwise it is converted like the
                // measured speed: 50 pixels/s at 0.1 cm per pixel reads "Speed >= 5.0 cm/s".
                s.condition = t->value < 0
                                  ? "-"
                                  : formatC("Speed %s %.1f %s/s",
                                            t->condition == kConditionBelow ? "<=" : ">=", t->value * upp, unit);
                s.value = value < 0 ? "-" : formatC("%.3f", Round3(value * upp));
                break;
            case kTargetHeadDirection: {
                s.type = "Head Dir Obj";
                // With a centroid, LED or marker chosen the direction is relative to that object,
                // so the condition shows the tolerance alone. Without one the fixed angle is shown
                // as well: a value of pi/2 with a tolerance of pi/18 reads as 90.0 plus or minus
                // 10.0 degrees.
                const bool objectChosen = t->useAveragedCentroid || (mode == 2 ? t->activeLed : t->activeMarker) >= 0;
                s.condition = !ObjectModes(mode) ? "-"
                              : objectChosen
                                  ? formatC("Head Dir Obj (%s %.1f%s)", kPlusMinus, Degrees(t->tolerance), kDegree)
                                  : formatC("Head Dir Obj (%.1f %s %.1f%s)", Degrees(t->value), kPlusMinus,
                                            Degrees(t->tolerance), kDegree);
                // A value outside -pi to pi is treated as no reading. The connection angle below
                // has no sign, so its range starts at 0.
                s.value = value >= -kPi && value <= kPi ? formatC("%.3f", Round3(Degrees(value))) : "-";
                break;
            }
            case kTargetConnectionAngle:
                s.type = "Connection Angle";
                s.condition = ObjectModes(mode) ? formatC("Connection Angle (%.1f%s)", Degrees(t->value), kDegree)
                                                : "-";
                s.value = value >= 0 && value <= kPi ? formatC("%.3f", Round3(Degrees(value))) : "-";
                break;
            case kTargetHeadToZone: {
                s.type = "Head Dir Zone";
                // LED tracking and marker tracking each keep their own head settings, and the mode
                // decides whose zone is named.
                const auto z = zoneName(mode == 2 ? t->ledHead.zone : t->markerHead.zone);
                s.condition = z ? formatC("Head Dir \"%s\"", z->c_str()) : "Head Dir Zone";
                s.value = "-";
                break;
            }
            case kTargetPhotometry: {
                s.type = "Photo";
                // Raw thresholds are printed with four decimals and the others with five; the
                // condition picks the comparison sign in either form.
                const bool raw = t->dataSource == 0;
                const double threshold = raw ? t->rawThreshold : t->dffThreshold;
                const char* form = t->condition == kConditionBelow ? (raw ? "F < %.4f" : "F < %.5f")
                                                                   : (raw ? ">= %.4f" : ">= %.5f");
                s.condition = formatC(form, threshold);
                s.value = value > -2 ? formatC("%.5f", std::round(value * 100000.0) / 100000.0) : "-";
                s.lengths = false;
                break;
            }
            default: s.type = s.condition = s.value = "-"; break;
            }
            // A photometry event names its zone in the object column. For the other targets the
            // tracking mode decides, and LED and marker numbers are shown from one: activeLed 0
            // reads "LED 1".
            if (t->target == kTargetPhotometry) {
                const auto z = zoneName(t->zoneIndex);
                s.object = z ? *z : "-";
            } else if (mode == 2) {
                s.object = t->useAveragedCentroid ? "ACG"
                           : t->activeLed >= 0    ? formatC("LED %d", t->activeLed + 1)
                                                  : "-";
            } else if (mode == 3 || mode == 4) {
                s.object = t->useAveragedCentroid ? "ACG"
                           : t->activeMarker >= 0 ? formatC("Mrk %d", t->activeMarker + 1)
                                                  : "-";
            } else if (mode == 1) {
                s.object = "CG";
            } else {
                s.object = "-";
            }
            // Reached by tracking events only, since combinations left the loop body earlier. The
            // copies are scaled, not the event's own distances, so repeated reads do not compound
            // the factor.
            s.lastLength *= upp;
            s.totalLength *= upp;
        }
    }
    // Output names are shown only with an open trigger box, so they are all replaced here whatever
    // was copied before.
    if (!boxOpen)
        for (Shown& s : out) s.signal = "-";
    return out;
}

void EventStatView::ReadPulseStates(std::vector<Shown>& shown) const
{
    const auto pulsing = [](const Shown& s) {
        return s.exists && s.animate && s.signalType == kSignalPulse && TriggerBoxInterface::IsOutputLine(s.outputLine);
    };
    EngineContext* context = host_.SharedContext();
    // Skips the box's lock and poll altogether when no row has an animated pulse on an output
    // line.
    if (!context || std::none_of(shown.begin(), shown.end(), pulsing)) return;
    // With no engine lock held. The box keeps a started pulse on until a
    // poll finds it ended, so it is polled first.
    TriggerBoxInterface& box = context->TriggerBox();
    // Held over the poll and all the reads, so every row shows the state found by the same poll.
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    if (!box.IsOpen()) return;
    box.UpdateWireOuts();
    for (Shown& s : shown)
        if (pulsing(s)) s.pulseOn = box.GetDigitalOutputState(s.outputLine);
}

std::string EventStatView::LengthText(double value) const { return formatC("%.3f", Round3(value)); }

void EventStatView::SetBack(int row, int col, std::optional<ColorRef> colour)
{
    zorvui::GridModel& m = grid_.Model();
    if (colour)
        m.QuickSetBackColor(col, row, *colour);
    else
        m.QuickClearBackColor(col, row);
}

void EventStatView::FillRow(int row, const Shown& s)
{
    zorvui::GridModel& m = grid_.Model();
    // Whole cells are replaced, which removes old colours along with old texts. The flags are
    // cleared further down for that reason; a flag left set would keep the next refresh from
    // colouring the cell again.
    GridCell blank;
    for (int c = -1; c < 11; ++c) m.Cell(c, row) = blank;
    m.QuickSetText(-1, row, s.shortName);
    m.QuickSetAlignment(-1, row, zorvui::kAlignCenter | zorvui::kAlignVCenter);
    m.QuickSetBackColor(-1, row, grid_.GetHeadingColour());
    m.QuickSetText(kStatName, row, s.name);
    m.QuickSetAlignment(kStatName, row, zorvui::kAlignLeft | zorvui::kAlignVCenter);
    m.QuickSetText(kStatType, row, s.type);
    m.QuickSetText(kStatObject, row, s.object);
    m.QuickSetText(kStatCondition, row, s.condition);
    // A tracking event starts with "-" even though a value was read; the live value is written by
    // OnResultsReady.
    m.QuickSetText(kStatValue, row, rows_[static_cast<std::size_t>(row)].kind == kEventKindTrack ? "-" : s.value);
    m.QuickSetText(kStatSignal, row, s.signal);
    for (int c : {kStatType, kStatObject, kStatCondition, kStatValue})
        m.QuickSetAlignment(c, row, zorvui::kAlignCenter | zorvui::kAlignVCenter);
    for (int c = kStatSignal; c <= kStatTotalLength; ++c)
        m.QuickSetAlignment(c, row, zorvui::kAlignCenter | zorvui::kAlignVCenter);
    flags_[static_cast<std::size_t>(row)] = {false, false, false};
    FillStatistics(row, s);
}

void EventStatView::FillStatistics(int row, const Shown& s)
{
    zorvui::GridModel& m = grid_.Model();
    m.QuickSetText(kStatCount, row, formatC("%d", s.count));
    m.QuickSetText(kStatLastTime, row, formatC("%.3f", Round3(s.lastTime)));
    m.QuickSetText(kStatTotalTime, row, formatC("%.3f", Round3(s.totalTime)));
    m.QuickSetText(kStatLastLength, row, s.lengths ? LengthText(s.lastLength) : "-");
    m.QuickSetText(kStatTotalLength, row, s.lengths ? LengthText(s.totalLength) : "-");
}

void EventStatView::ResetRowCells(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    zorvui::GridModel& m = grid_.Model();
    grid_.SetCellDecimals(kStatCount, row, 0);
    // Works from the grid alone, without reading the event, so a photometry row is recognised by
    // its type text. The text has to stay equal to the one ReadRows assigns.
    const bool lengths = !(rows_[static_cast<std::size_t>(row)].kind != kEventKindTrack ||
                           m.QuickGetText(kStatType, row) == "Photo");
    for (int c = kStatLastTime; c <= kStatTotalLength; ++c) {
        grid_.SetCellDecimals(c, row, 3);
        if (c >= kStatLastLength && !lengths) m.QuickSetText(c, row, "-");
    }
    if (rows_[static_cast<std::size_t>(row)].kind != kEventKindSourceCombination) m.QuickSetText(kStatValue, row, "-");
    // Colours and flags are cleared together, so that the next refresh colours the row again if
    // its event is still active. That refresh also writes the event's own counters back, so a
    // lasting reset needs those reset too.
    for (int c : {kStatCondition, kStatValue, kStatSignal, kStatLastTime, kStatLastLength})
        SetBack(row, c, std::nullopt);
    flags_[static_cast<std::size_t>(row)] = {false, false, false};
}

// Builds the expected order and compares it with rows_: all tracking events by source, then all
// source combinations by source, then the globals. Only kind, source and index are compared, so a
// renamed or edited event still matches and needs RefreshDefinitions to show its new texts.
bool EventStatView::RowsMatchLists() const
{
    std::vector<EventStatRow> want;
    const std::vector<int> sources = host_.SourcesInUse();
    std::vector<int> combs;
    for (int s : sources) {
        ChannelEngine* e = host_.Engine(s);
        const int events = e ? e->Events().GetEventCount() : 0;
        // A source without an engine still adds a 0, which keeps combs[i] lined up with sources[i]
        // in the second loop.
        combs.push_back(e ? e->Events().Combinations().GetCombEventCount() : 0);
        for (int k = 0; k < events; ++k) want.push_back({kEventKindTrack, s, k});
    }
    for (std::size_t i = 0; i < sources.size(); ++i)
        for (int k = 0; k < combs[i]; ++k) want.push_back({kEventKindSourceCombination, sources[i], k});
    if (EngineContext* c = host_.SharedContext()) {
        std::lock_guard<platform::RecursiveLock> lock(c->events.Lock());
        for (int k = 0; k < c->events.GlobalComboCount(); ++k) want.push_back({kEventKindGlobalCombination, -1, k});
    }
    return want == rows_;
}

// Has to produce the same order as RowsMatchLists. RefreshDefinitions calls back here while the
// two differ, so a lasting difference would make them call each other without end.
void EventStatView::RebuildTable()
{
    RemoveAllRows();
    const std::vector<int> sources = host_.SourcesInUse();
    for (int s : sources)
        if (ChannelEngine* e = host_.Engine(s))
            for (int k = 0; k < e->Events().GetEventCount(); ++k) rows_.push_back({kEventKindTrack, s, k});
    for (int s : sources)
        if (ChannelEngine* e = host_.Engine(s))
            for (int k = 0; k < e->Events().Combinations().GetCombEventCount(); ++k)
                rows_.push_back({kEventKindSourceCombination, s, k});
    if (EngineContext* c = host_.SharedContext()) {
        std::lock_guard<platform::RecursiveLock> lock(c->events.Lock());
        for (int k = 0; k < c->events.GlobalComboCount(); ++k) rows_.push_back({kEventKindGlobalCombination, -1, k});
    }
    RefreshDefinitions();
}

void EventStatView::RefreshDefinitions()
{
    // RebuildTable ends by calling this method again, and that inner call has already filled the
    // grid, hence the return.
    if (!RowsMatchLists()) {
        RebuildTable();
        return;
    }
    zorvui::GridModel& m = grid_.Model();
    m.SetRedraw(false);
    m.SetNumberRows(static_cast<int>(rows_.size()));
    flags_.assign(rows_.size(), {false, false, false});
    const std::vector<Shown> shown = ReadRows();
    for (std::size_t r = 0; r < rows_.size(); ++r) FillRow(static_cast<int>(r), shown[r]);
    UpdateTrackLengthHeading();
    m.SetRedraw(true);
}

// All rows share this heading, and its unit is taken from source 0. Without that engine, or
// without calibration, it stays in pixels.
void EventStatView::UpdateTrackLengthHeading()
{
    std::string text = "Track Length, pixel";
    if (ChannelEngine* e = host_.Engine(0)) {
        std::lock_guard<ChannelEngine> guard(*e);
        if (e->Calibration().IsUseCalibration())
            text = e->Calibration().GetCalibUnits() != 0 ? "Track Length, in." : "Track Length, cm";
    }
    grid_.Model().QuickSetText(kStatLastLength, -2, text);
}

void EventStatView::FitColumns(int clientWidth, const std::function<int(const std::string&)>& textWidth)
{
    zorvui::GridModel& m = grid_.Model();
    const int side = textWidth(host_.PhotometryMode() ? "Beh EV100" : "EV20.100") + 5;
    // One width for each column from kStatType to kStatCount in column order, as the loop below
    // indexes the list by c - kStatType.
    const int widths[] = {
        textWidth("Connect Angle") + 5,           // type
        textWidth("Fiber F10") + 10,              // object
        textWidth("Outside Zone \"1.100\"") + 5,  // condition
        textWidth("Angle (180.00)") + 5,          // value
        textWidth("Signal") + 10,
        textWidth("Count") + 10,
    };
    const int cumulative = textWidth("Cumulative") + 10;
    m.SetRedraw(false);
    m.SetColWidth(-1, side);
    int used = side;
    for (int c = kStatType; c <= kStatCount; ++c) {
        m.SetColWidth(c, widths[c - kStatType]);
        used += widths[c - kStatType];
    }
    for (int c = kStatLastTime; c <= kStatTotalLength; ++c) {
        m.SetColWidth(c, cumulative);
        used += cumulative;
    }
    const int heading = textWidth("Event Name");
    const int rest = clientWidth - used;
    // The name column takes what the others leave: 1000 wide with 700 used gives 300. If less than
    // its heading remains, say 50 against 70, it gets 80 and the table becomes wider than the
    // window.
    m.SetColWidth(kStatName, rest < heading ? heading + 10 : rest);
    m.SetRedraw(true);
}

// Expects the new event to be the last of its source's list, since it goes after that source's
// existing rows and no index is shifted. A row that is already present is left alone.
void EventStatView::AddEventRow(int source, int index, int kind)
{
    if (kind == kEventKindGlobalCombination) source = -1;
    if (RowOf(kind, source, index) >= 0) return;
    std::size_t at = rows_.size();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const EventStatRow& x = rows_[r];
        // True at the first row that must follow the new one. In a table of tracking 0, tracking
        // 0, tracking 1, combination 0, global, a new tracking event of source 0 goes to position
        // 2, a new combination of source 0 to position 4 and a new global to the end.
        const bool before = kind == kEventKindTrack ? x.kind != kEventKindTrack || x.source > source
                            : kind == kEventKindSourceCombination
                                ? x.kind == kEventKindGlobalCombination ||
                                      (x.kind == kEventKindSourceCombination && x.source > source)
                                : false;
        if (before) {
            at = r;
            break;
        }
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), EventStatRow{kind, source, index});
    zorvui::GridModel& m = grid_.Model();
    m.SetRedraw(false);
    const int n = static_cast<int>(rows_.size());
    m.SetNumberRows(n);
    // Inserted at the same place as the row, so the rows below keep the flags that match their
    // colours.
    flags_.insert(flags_.begin() + static_cast<std::ptrdiff_t>(at), {false, false, false});
    // Runs from the bottom up so that each cell is copied before the row above overwrites it; the
    // other direction would repeat one row down to the end.
    for (int r = n - 1; r > static_cast<int>(at); --r)
        for (int c = -1; c < 11; ++c) m.Cell(c, r) = m.Cell(c, r - 1);
    // Only the new row is read: the others keep their cells.
    const std::vector<EventStatRow> all = rows_;
    // ReadRows works on rows_, so the list is cut down to the new row for the call. It is restored
    // before FillRow, which looks up the row's kind by its table position.
    rows_ = {all[at]};
    const std::vector<Shown> one = ReadRows();
    rows_ = all;
    FillRow(static_cast<int>(at), one[0]);
    m.SetRedraw(true);
}

void EventStatView::RemoveEventRow(int source, int index, int kind)
{
    const int row = RowOf(kind, source, index);
    if (row < 0) return;
    const EventStatRow gone = rows_[static_cast<std::size_t>(row)];
    rows_.erase(rows_.begin() + row);
    flags_.erase(flags_.begin() + row);
    // Later events of the same list move down by one: with index 1 of 0, 1, 2 removed, the old 2
    // becomes 1. Other sources and kinds keep their indices.
    for (EventStatRow& x : rows_)
        if (x.kind == gone.kind && x.source == gone.source && x.index > gone.index) --x.index;
    zorvui::GridModel& m = grid_.Model();
    m.SetRedraw(false);
    const int n = static_cast<int>(rows_.size());
    // Copies upwards from the row below, and the last step still reads row n. The grid may
    // therefore shrink only after this loop.
    for (int r = row; r < n; ++r)
        for (int c = -1; c < 11; ++c) m.Cell(c, r) = m.Cell(c, r + 1);
    m.SetNumberRows(n);
    m.SetRedraw(true);
}

void EventStatView::RemoveAllRows()
{
    rows_.clear();
    flags_.clear();
    grid_.Model().SetNumberRows(0);
}

void EventStatView::OnResultsReady()
{
    ++refreshes_;
    // An event added or removed without a call to this view is caught here, before rows_ and
    // flags_ are used by index.
    if (!RowsMatchLists()) RebuildTable();
    std::vector<Shown> shown = ReadRows();
    // Runs after ReadRows has left the engine locks, as the box's lock is taken on its own.
    ReadPulseStates(shown);
    zorvui::GridModel& m = grid_.Model();
    m.SetRedraw(false);
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        const Shown& s = shown[k];
        if (!s.exists) continue;
        const int r = static_cast<int>(k);
        // Flag 0 means the condition is highlighted, flag 1 that a pulse's signal cell is
        // coloured, flag 2 that the started sequence's cells are coloured. They record what the
        // grid shows, so a cell is painted on a change and not at every refresh.
        auto& flags = flags_[k];
        const bool level = s.signalType == kSignalLevel;
        const bool sequence = s.target == kTargetSequence;
        // A completed sequence shows no value while its event is true.
        if (rows_[k].kind == kEventKindTrack)
            m.QuickSetText(kStatValue, r, sequence && s.active && s.animate ? "-" : s.value);
        // A pulse line's cell follows the box: coloured while the pulse runs.
        if (!level && s.animate) {
            if (s.pulseOn && !flags[1]) {
                SetBack(r, kStatSignal, s.colour);
                flags[1] = true;
            } else if (!s.pulseOn && flags[1]) {
                SetBack(r, kStatSignal, std::nullopt);
                flags[1] = false;
            }
        }
        if (s.active && s.animate && !flags[0]) {
            SetBack(r, kStatCondition, s.colour);
            // A level line follows its event, so its signal cell changes together with the
            // condition. A pulse's cell is left to the box state handled above.
            if (level) SetBack(r, kStatSignal, s.colour);
            if (sequence) SetBack(r, kStatValue, std::nullopt);
            flags[0] = true;
        } else if (!s.active && flags[0] && !sequence) {
            // A completed sequence keeps its colour until its row is reset.
            SetBack(r, kStatCondition, std::nullopt);
            if (level) SetBack(r, kStatSignal, std::nullopt);
            flags[0] = false;
        }
        if (sequence && !s.active && s.animate) {
            if (s.sequenceStarted) {
                // Replaces the "Started" text written earlier in the same pass; a row that is not
                // animated keeps "Started".
                m.QuickSetText(kStatValue, r, "Seq started");
                for (int c : {kStatValue, kStatLastTime, kStatLastLength}) SetBack(r, c, s.colour);
                flags[2] = true;
            } else if (flags[2]) {
                for (int c : {kStatValue, kStatLastTime, kStatLastLength}) SetBack(r, c, std::nullopt);
                flags[2] = false;
            }
        }
        FillStatistics(r, s);
    }
    m.SetRedraw(true);
}

void EventStatView::OnEventEnded(int source, int index)
{
    const int row = RowOf(kEventKindTrack, source, index);
    if (row < 0) return;
    const std::vector<EventStatRow> all = rows_;
    // The same narrowing as in AddEventRow: only the ended event's row is read, and the full list
    // is back before anything can return.
    rows_ = {all[static_cast<std::size_t>(row)]};
    const std::vector<Shown> one = ReadRows();
    rows_ = all;
    if (!one[0].exists || !one[0].animate) return;
    zorvui::GridModel& m = grid_.Model();
    m.SetRedraw(false);
    flags_[static_cast<std::size_t>(row)] = {false, false, false};
    m.QuickSetText(kStatValue, row, "-");
    for (int c : {kStatValue, kStatLastTime, kStatLastLength}) SetBack(row, c, std::nullopt);
    // Writes the final counts and times of the episode that has just ended.
    FillStatistics(row, one[0]);
    m.SetRedraw(true);
}

void EventStatView::ResetAllStatistics()
{
    zorvui::GridModel& m = grid_.Model();
    m.SetRedraw(false);
    for (std::size_t r = 0; r < rows_.size(); ++r) ResetRowCells(static_cast<int>(r));
    m.SetRedraw(true);
}

void EventStatView::ResetEventStatistics(int source, int index, int kind)
{
    const int row = RowOf(kind, source, index);
    if (row < 0) return;
    grid_.Model().SetRedraw(false);
    ResetRowCells(row);
    grid_.Model().SetRedraw(true);
}

// Removes colours but keeps the counts, times and lengths, unlike ResetEventStatistics. The value
// text is cleared for tracking events only, as combinations have no live value. With the flags
// cleared too, an event that is still active is highlighted again at the next refresh.
void EventStatView::ClearEventHighlights(int source, int index, int kind)
{
    const int row = RowOf(kind, source, index);
    if (row < 0) return;
    zorvui::GridModel& m = grid_.Model();
    m.SetRedraw(false);
    for (int c : {kStatCondition, kStatValue, kStatSignal}) SetBack(row, c, std::nullopt);
    if (kind == kEventKindTrack) m.QuickSetText(kStatValue, row, "-");
    flags_[static_cast<std::size_t>(row)] = {false, false, false};
    m.SetRedraw(true);
}

}  // namespace brennot::properties

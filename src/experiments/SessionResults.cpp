/*
 * Measures recorded sessions by replaying their track files and turns the measurements into group
 * statistics and CSV tables. The order of calls matters: the groups are built first, then
 * computed, and the table writers only format what the groups already hold. A session's replay
 * yields one result per analysis element, in pixels at first and then converted with that
 * session's calibration. Results are kept by element and then by group member, and the summaries
 * by element and then by parameter, so the element list must stay the same from computing to
 * writing.
 */
#include "experiments/SessionResults.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/events/AnalysisEvaluation.h"
#include "experiments/CsvText.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/SessionDataFiles.h"
#include "experiments/StoreLog.h"
#include "experiments/StoreNames.h"
#include "platform/NextNumber.h"
#include "platform/CLocale.h"

namespace brennot {

using platform::formatC;

// Maps a parameter number to its measure: 0 time or duration, 1 track length, 2 average speed, 3
// entries, 4 latency to the first entry. NameParameters and the switches use the same numbering,
// so the three must change together.
double SessionResult::Value(int parameter) const
{
    switch (parameter) {
    case 0: return value0;
    case 1: return value1;
    case 2: return value2;
    case 3: return value3;
    default: return value4;
    }
}

// Without calibration the pixels pass through unchanged. For metres the scale is in centimetres
// per pixel, hence the division: 250 pixels at 0.2 give 50 cm and so 0.5. Inches are returned as
// they are.
double SessionScale::Length(double pixels) const
{
    if (!calibrated) return pixels;
    const double units = pixels * unitsPerPixel;
    return unit == LengthUnit::kMetres ? units / 100.0 : units;
}

// Gives the sample deviation, dividing by n - 1. For 2, 4 and 6 the mean is 4, the squares add up
// to 8 and the deviation is 2. An empty list gives 0 for both, and a single value gives itself
// with a deviation of 0, which avoids dividing by zero.
void MeanAndDeviation(const std::vector<double>& values, double& mean, double& sd)
{
    mean = 0.0;
    sd = 0.0;
    if (values.empty()) return;
    double sum = 0.0;
    for (double v : values) sum += v;
    mean = sum / static_cast<double>(values.size());
    if (values.size() < 2) return;
    double squares = 0.0;
    for (double v : values) {
        // The deviation is narrowed to float and squared in single precision, so doing this in
        // double can change the last digits of a result.
        const float d = static_cast<float>(v - mean);
        squares += static_cast<double>(d * d);
    }
    sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
}

namespace {

double Round(double v, double scale) { return std::round(v * scale) / scale; }

// The tracked object's position in one record for an element: the body's
// point, the element's LED or marker, or the mean of every valid point.
bool Position(const RecordedObjects& objects, const std::vector<float>& values, const AnalysisElement& e,
              const HZN_Arena* arena, double& x, double& y)
{
    const int points = objects.activeCount;
    // A record stores x and y in turn for each active point, and a negative coordinate marks a
    // point that was not found in that frame.
    auto valid = [&](int k) { return values[2 * k] >= 0.0f && values[2 * k + 1] >= 0.0f; };
    // While pick stays -1, every valid point enters the mean; otherwise only the point at that
    // place in the record counts.
    int pick = -1;
    if (objects.kind == RecordedObjects::kBody) {
        pick = 0;
    } else if (!e.averaged) {
        const int wanted = objects.kind == RecordedObjects::kLeds ? e.led : e.marker;
        if (wanted < 0 || wanted >= static_cast<int>(objects.active.size()) || !objects.active[wanted]) return false;
        pick = 0;
        // The element names an LED or marker by its slot, but the record holds active ones only,
        // so the active slots before it are counted. With slots on, off, on, slot 2 is the second
        // point stored and pick becomes 1.
        for (int k = 0; k < wanted; ++k) pick += objects.active[k] ? 1 : 0;
    }
    double sx = 0.0, sy = 0.0;
    int n = 0;
    for (int k = 0; k < points; ++k) {
        if ((pick >= 0 && k != pick) || !valid(k)) continue;
        sx += values[2 * k];
        sy += values[2 * k + 1];
        ++n;
    }
    if (n == 0) return false;
    x = sx / n;
    y = sy / n;
    // The arena is tested at whole pixels, and a position outside it is treated like a lost
    // object. An arena without shapes sets no limit.
    if (arena && arena->ShapeCount() > 0 &&
        !arena->ContainsPoint(static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))))
        return false;
    return true;
}

}  // namespace

// The session's own calibration file comes first and the source's present calibration second. If
// neither can be had, or calibration is switched off in the one found, the returned scale is
// uncalibrated and lengths stay in pixels.
SessionScale SessionResults::ScaleOf(const HZN_Trial& s) const
{
    SessionCalibration cal;
    bool have = false;
    const std::filesystem::path folder = list_.SessionFileFolder();
    std::vector<std::uint8_t> bytes;
    if (const auto p = StorePath(folder, s.calibrationFile, kNameChars))
        have = ReadWholeFile(*p, bytes, nullptr) && SessionCalibration::Decode(bytes, cal);
    ExperimentSources* sources = list_.Sources();
    if (!have && sources) have = sources->GetCalibration(s.sourceIndex, cal);
    SessionScale scale;
    if (!have || !cal.useCalibration) return scale;
    scale.calibrated = true;
    scale.unit = cal.units == 0 ? LengthUnit::kMetres : LengthUnit::kInches;
    scale.unitsPerPixel = cal.UnitsPerPixel();
    // Written as a negated comparison so that NaN also falls back to the source's scale, as 0 and
    // negative values do.
    if (!(scale.unitsPerPixel > 0.0) && sources) scale.unitsPerPixel = sources->CalibUnitsPerPixel(s.sourceIndex);
    return scale;
}

// Groups the sessions by the value of one descriptor, or puts each in a group of its own when
// descriptor is negative. Groups store indexes into the session list and start without results, so
// they must be built again when that list changes and computed before anything is written.
void SessionResults::BuildGroups(int descriptor)
{
    groups_.clear();
    descriptor_ = descriptor;
    const HZN_Experiment* e = list_.CurrentExperiment();
    if (!e) return;
    const std::filesystem::path folder = list_.ExperimentFolder(list_.GetCurrentExperiment());
    for (std::size_t i = 0; i < e->sessions.size(); ++i) {
        const HZN_Trial& s = *e->sessions[i];
        // Sessions that are not included, or whose duration is not above zero, enter no group and
        // so appear in no table.
        if (!s.included || !(e->ReadSessionDuration(static_cast<int>(i), folder) > 0.0)) continue;
        std::string key;
        if (descriptor < 0) {
            key = formatC("Session%lld_Cam%d", ShownNumber(s.sessionNumber), s.sourceIndex + 1);
        } else {
            const auto values = s.variables.InFileOrder();
            if (descriptor < static_cast<int>(values.size())) {
                const HZN_BasicDescr& d = *values[static_cast<std::size_t>(descriptor)];
                if (d.GetType() == kDescrInt)
                    key = formatC("%d", d.GetIntValue());
                else if (d.GetType() == kDescrFloat)
                    key = formatC("%.2f", d.GetFloatValue());
                else
                    key = d.GetTextValue();
            }
        }
        auto g = std::find_if(groups_.begin(), groups_.end(), [&](const auto& x) { return x.name == key; });
        // Without a descriptor a new group is made even if the name exists already, so two
        // sessions with equal names are not merged.
        if (descriptor < 0 || g == groups_.end()) {
            groups_.push_back(AnalysisGroup{key, {}, {}, {}});
            // Adding to the vector may move its storage, so the iterator is taken again.
            g = groups_.end() - 1;
        }
        g->sessions.push_back(static_cast<int>(i));
    }
}

// Measures every element for one session from its track file. It returns false without usable
// records, and out then still has one unreplayed result per element. ComputeGroup holds the list
// lock during the call.
bool SessionResults::ReplaySession(const HZN_Trial& s, std::vector<SessionResult>& out) const
{
    out.assign(elements_.elements.size(), SessionResult{});
    const std::filesystem::path folder = list_.ExperimentFolder(list_.GetCurrentExperiment());
    const auto track = StorePath(folder, s.trackFile, kNameChars);
    if (!track || track->extension() != ".bntk") return false;
    DataFileReader reader;
    if (!OpenSessionDataFile(*track, reader) || reader.LayoutKind() != 0) return false;
    // The range is half open: end is the first record not used. A range of 10 to 20 replays ten
    // records.
    const auto [first, end] = list_.GetAnalysisFrameRange(static_cast<std::int32_t>(reader.RecordCount()));
    if (first >= end) return false;

    // The session's own scene gives its zones.
    std::unique_ptr<HZN_Arena> arena;
    std::vector<std::uint8_t> bytes;
    SceneData scene;
    if (const auto p = StorePath(list_.SessionFileFolder(), s.sceneFile, kNameChars))
        if (ReadWholeFile(*p, bytes, nullptr) && DecodeScene(bytes, scene))
            arena = BuildArenaFromScene(scene, s.sourceIndex);

    std::vector<DataFileRecord> records;
    records.reserve(static_cast<std::size_t>(end - first));
    // A record that cannot be read is dropped, and the rest are still replayed.
    for (std::int32_t i = first; i < end; ++i)
        if (auto r = reader.Record(static_cast<std::uint32_t>(i))) records.push_back(std::move(*r));
    if (records.empty()) return false;
    // Measured between the first and last records actually read, so it covers the analysed range
    // and not the whole recording.
    const double duration = records.back().seconds - records.front().seconds;
    const RecordedObjects& objects = reader.Objects();
    const SessionScale scale = ScaleOf(s);

    // Zones and sequences are measured by analysis events, as the live
    // engine's are: each zone's entry threshold comes from the source's zone
    // of the same position, the sequences from the source.
    AnalysisOptions options;
    std::vector<std::vector<std::int32_t>> sequences;
    if (ExperimentSources* sources = list_.Sources()) {
        options.frameRate = sources->FrameRate(s.sourceIndex);
        sources->InterruptSettings(options.interruptWhenLost, options.interruptDelay);
        sequences = sources->ZoneSequences(s.sourceIndex);
        if (arena)
            sources->WithArena(s.sourceIndex, [&](HZN_Arena* live, int, int) {
                // Zones are paired by position and the shorter list ends the loop; a zone of the
                // session without a live partner keeps the threshold it was built with.
                for (int z = 0; live && z < live->ZoneCount() && z < arena->ZoneCount(); ++z)
                    arena->Zone(z)->threshold = live->Zone(z)->threshold;
            });
    }

    for (std::size_t k = 0; k < elements_.elements.size(); ++k) {
        const AnalysisElement& el = elements_.elements[k];
        SessionResult& res = out[k];
        res.replayed = true;
        if (el.type == kElementGlobal) {
            double length = 0.0, px = -1.0, py = -1.0;
            bool havePrevious = false;
            for (const DataFileRecord& record : records) {
                double x = 0.0, y = 0.0;
                // A lost position does not reset the previous point, so the gap is bridged by a
                // straight line. Found at (0,0), lost, then found at (3,4) adds 5 pixels.
                if (!Position(objects, record.values, el, arena.get(), x, y)) continue;
                if (havePrevious) length += std::hypot(x - px, y - py);
                px = x;
                py = y;
                havePrevious = true;
            }
            // An element that neither averages nor names an LED or marker has no object to time,
            // so its duration is reported as 0.
            const bool noSingleObject = !el.averaged && ((objects.kind == RecordedObjects::kLeds && el.led < 0) ||
                                                         (objects.kind == RecordedObjects::kMarkers && el.marker < 0));
            res.value0 = noSingleObject ? 0.0 : duration;
            res.value1 = length;
        } else {
            HZN_TrackEventAnal event;
            event.target = el.type == kElementZone ? kTargetZone : kTargetSequence;
            event.zoneIndex = el.index;
            event.useAveragedCentroid = el.averaged;
            event.activeLed = el.led;
            event.activeMarker = el.marker;
            HZN_ZoneSeq sequence;
            const bool haveSequence = el.type == kElementSequence && el.index >= 0 &&
                                      el.index < static_cast<int>(sequences.size());
            // An index beyond the source's sequences leaves the sequence out, and the evaluation
            // is then given a null pointer for it.
            if (haveSequence) sequence.zones = sequences[static_cast<std::size_t>(el.index)];
            if (arena) {
                // The event carries its state from frame to frame: it is started once, fed the
                // records in time order, and finished before its totals are read.
                StartAnalysisSession(event, arena->ZoneCount());
                for (const DataFileRecord& record : records) {
                    AnalysisFrame frame;
                    frame.time = record.seconds;
                    double x = 0.0, y = 0.0;
                    // Frames without a position are passed on as well, marked as not found,
                    // because the interrupt settings deal with a lost object.
                    frame.found = Position(objects, record.values, el, arena.get(), x, y);
                    frame.x = static_cast<float>(x);
                    frame.y = static_cast<float>(y);
                    EvaluateAnalysisFrame(event, *arena, haveSequence ? &sequence : nullptr, frame, options);
                }
                FinishAnalysisSession(event);
            }
            const HZN_AnalysisTotals& t = event.totals;
            res.value0 = t.totalTime;
            res.value1 = t.totalLength;
            res.value3 = t.entries;
            // Never entered: the whole session passed without an entry.
            res.value4 = t.firstEntryPending ? duration : t.firstEntryTime - records.front().seconds;
        }
        // The length is converted before the speed is derived from it, so the speed comes out in
        // the same unit. A time of 0 gives a speed of 0 instead of a division by zero.
        res.value1 = scale.Length(res.value1);
        res.value2 = res.value0 > 0.0 ? res.value1 / res.value0 : 0.0;
    }
    return true;
}

// Replays the members of one group, then summarises each parameter. It returns false without an
// experiment or when the job is stopped; in the second case the results are partly filled and the
// summaries are not recomputed, so the group should not be written.
bool SessionResults::ComputeGroup(int gi, StoreJobControl& job)
{
    AnalysisGroup& g = groups_.at(static_cast<std::size_t>(gi));
    const HZN_Experiment* e = list_.CurrentExperiment();
    if (!e) return false;
    const std::size_t elements = elements_.elements.size();
    g.results.assign(elements, std::vector<SessionResult>(g.sessions.size()));
    bool first = true;
    for (std::size_t m = 0; m < g.sessions.size(); ++m) {
        // The stop request is looked at between sessions only, so a replay that has begun runs to
        // its end.
        if (!job.running) return false;
        const HZN_Trial& s = *e->sessions.at(static_cast<std::size_t>(g.sessions[m]));
        std::vector<SessionResult> row;
        bool replayed = false;
        {
            // The lock covers one replay at a time, which lets other threads use the list between
            // two sessions.
            std::lock_guard<platform::RecursiveLock> hold(const_cast<HZN_ExperimentList&>(list_).lock());
            replayed = ReplaySession(s, row);
        }
        if (!replayed)
            // A damaged or missing track: this session is left out, the others are analysed.
            BRENNOT_LOG_CODED(storelog::kDamagedFile,
                              "Session%lld_Cam%d left out of the analysis: its track cannot be read",
                              ShownNumber(s.sessionNumber), s.sourceIndex + 1);
        if (replayed) {
            for (std::size_t k = 0; k < elements; ++k) g.results[k][m] = row[k];
            // The first session replayed in the group sets the unit shown in its headings. Values
            // of later sessions keep their own scale and are not converted to this unit.
            if (first) unit_ = ScaleOf(s).calibrated ? ScaleOf(s).unit : LengthUnit::kPixels;
            first = false;
        }
        ++job.progress;
        job.Post(0);
    }
    g.summaries.assign(elements, {});
    for (std::size_t k = 0; k < elements; ++k) {
        const int parameters = elements_.elements[k].ParameterCount();
        g.summaries[k].resize(static_cast<std::size_t>(parameters));
        for (int p = 0; p < parameters; ++p) {
            // Sessions left out do not count as zeros: with five members and one unreadable track,
            // n is 4 and the mean is taken over four values.
            std::vector<double> values;
            for (const SessionResult& r : g.results[k])
                if (r.replayed) values.push_back(r.Value(p));
            ParameterSummary& sum = g.summaries[k][static_cast<std::size_t>(p)];
            MeanAndDeviation(values, sum.mean, sum.sd);
            sum.n = static_cast<std::int32_t>(values.size());
        }
    }
    // Must follow the sizing of the summaries, since the names are written into their entries.
    NameParameters(g, unit_);
    return true;
}

// Computes the groups in order, with the total set to the number of members in all of them.
// Listeners get 0 after each session, 1 when a group could not be completed and 2 at the end.
bool SessionResults::ComputeAll(StoreJobControl& job)
{
    std::int32_t sessions = 0;
    for (const AnalysisGroup& g : groups_) sessions += static_cast<std::int32_t>(g.sessions.size());
    job.progress = 0;
    job.total = sessions;
    for (std::size_t g = 0; g < groups_.size(); ++g)
        if (!ComputeGroup(static_cast<int>(g), job)) {
            job.Post(1);
            return false;
        }
    job.Post(2);
    return true;
}

// Fills in the headings and relies on the sizes set by ComputeGroup: entries 0 to 2 are written
// for a global element and 0 to 4 for a zone or sequence, so ParameterCount must not be lower than
// that.
void SessionResults::NameParameters(AnalysisGroup& g, LengthUnit unit) const
{
    const char* len = unit == LengthUnit::kMetres ? "(m)" : unit == LengthUnit::kInches ? "(in.)" : "(pix)";
    const char* speed = unit == LengthUnit::kMetres ? "(m/s)" : unit == LengthUnit::kInches ? "(in./s)" : "(pix/s)";
    for (std::size_t k = 0; k < g.summaries.size() && k < elements_.elements.size(); ++k) {
        const AnalysisElement& el = elements_.elements[k];
        const std::string suffix = list_.GetTrackPartLabel(el.averaged, el.led, el.marker);
        auto& s = g.summaries[k];
        if (el.type == kElementGlobal) {
            s[0].shortName = "Duration";
            s[0].name = "Duration (s)";
            s[1].shortName = formatC("Total Track Length %s", suffix.c_str());
            s[1].name = formatC("Total Track Length %s %s", len, suffix.c_str());
            s[2].shortName = formatC("Average Speed %s", suffix.c_str());
            s[2].name = formatC("Average Speed %s %s", speed, suffix.c_str());
            continue;
        }
        const char* n = el.name.c_str();
        const char* kind = el.type == kElementZone ? "Zone" : "Sequence";
        const char* sf = suffix.c_str();
        s[0].shortName = formatC("Time in '%s' %s %s", n, kind, sf);
        s[0].name = formatC("Time in '%s' %s (s) %s", n, kind, sf);
        s[1].shortName = formatC("Track Length for '%s' %s %s", n, kind, sf);
        s[1].name = formatC("Track Length for '%s' %s %s %s", n, kind, len, sf);
        s[2].shortName = formatC("Average Speed for '%s' %s %s", n, kind, sf);
        s[2].name = formatC("Average Speed for '%s' %s %s %s", n, kind, speed, sf);
        s[3].shortName = formatC("Number of Entries to '%s' %s %s", n, kind, sf);
        s[3].name = s[3].shortName;
        s[4].shortName = formatC("Latency to First Entry to '%s' %s %s", n, kind, sf);
        s[4].name = formatC("Latency to First Entry to '%s' %s (s) %s", n, kind, sf);
    }
}

// Builds the heading line: the given columns, the descriptors other than comments, then the
// parameters switched on. Row has to add its fields in the same order or the columns shift.
// Parameter names come from the first group, so the groups must be computed beforehand.
std::string SessionResults::Header(const char* first) const
{
    std::string h = first;
    if (const HZN_Experiment* e = list_.CurrentExperiment())
        for (const HZN_BasicDescr* t : e->templates.InFileOrder())
            if (t->GetType() != kDescrComment) h.append(",").append(CsvField(t->GetName()));
    if (!groups_.empty())
        for (std::size_t k = 0; k < elements_.elements.size() && k < groups_.front().summaries.size(); ++k)
            for (std::size_t p = 0; p < groups_.front().summaries[k].size(); ++p)
                if (elements_.elements[k].switches[p])
                    h.append(",").append(CsvField(groups_.front().summaries[k][p].name));
    return h + "\r\n";
}

// Returns the rest of a line, each field with a comma before it, so the caller writes the leading
// columns first. The member index is the session's place in the group, not in the experiment.
std::string SessionResults::Row(const HZN_Trial& s, const AnalysisGroup& g, std::size_t member) const
{
    std::string row;
    for (const HZN_BasicDescr* d : s.variables.InFileOrder()) {
        if (d->GetType() == kDescrInt)
            row += formatC(",%d", d->GetIntValue());
        else if (d->GetType() == kDescrFloat)
            row += formatC(",%.3f", d->GetFloatValue());
        else if (d->GetType() == kDescrText)
            row.append(",").append(CsvField(d->GetTextValue()));
    }
    for (std::size_t k = 0; k < elements_.elements.size() && k < g.results.size(); ++k) {
        const SessionResult& r = g.results[k][member];
        for (int p = 0; p < elements_.elements[k].ParameterCount(); ++p) {
            if (!elements_.elements[k].switches[static_cast<std::size_t>(p)]) continue;
            // A session that could not be replayed keeps its line, with -10000 in each measured
            // column, so the columns stay aligned. It cannot be mistaken for a measured 0.
            row += r.replayed ? formatC(",%.3f", Round(r.Value(p), 1000.0)) : std::string(",-10000");
        }
    }
    return row + "\r\n";
}

bool SessionResults::WriteGroupResultsTable(const std::filesystem::path& path) const
{
    const HZN_Experiment* e = list_.CurrentExperiment();
    if (!e) return false;
    std::string text = Header("Group,Session");
    for (const AnalysisGroup& g : groups_)
        for (std::size_t m = 0; m < g.sessions.size(); ++m) {
            const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(g.sessions[m])];
            text += CsvField(g.name) + formatC(",Session%lld_Cam%d", ShownNumber(s.sessionNumber), s.sourceIndex + 1) +
                    Row(s, g, m);
        }
    return SaveTextFile(path, text);
}

bool SessionResults::WriteSessionResultsTable(const std::filesystem::path& path) const
{
    const HZN_Experiment* e = list_.CurrentExperiment();
    if (!e) return false;
    std::string text = Header("Trials");
    for (const AnalysisGroup& g : groups_)
        for (std::size_t m = 0; m < g.sessions.size(); ++m) {
            const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(g.sessions[m])];
            text += formatC("Session%lld_Cam%d", ShownNumber(s.sessionNumber), s.sourceIndex + 1) + Row(s, g, m);
        }
    return SaveTextFile(path, text);
}

// Uses the grouping chosen in BuildGroups: with a descriptor the table has a leading group column,
// without one only the session names.
bool SessionResults::WriteResultsTable(const std::filesystem::path& path) const
{
    return descriptor_ >= 0 ? WriteGroupResultsTable(path) : WriteSessionResultsTable(path);
}

bool SessionResults::WriteGroupStatisticsFile(const std::filesystem::path& path) const
{
    std::string text = "Parameter,Group,Mean,SD, N\r\n";
    for (std::size_t k = 0; k < elements_.elements.size(); ++k) {
        for (int p = 0; p < elements_.elements[k].ParameterCount(); ++p) {
            if (!elements_.elements[k].switches[static_cast<std::size_t>(p)]) continue;
            for (const AnalysisGroup& g : groups_) {
                if (k >= g.summaries.size()) continue;
                const ParameterSummary& s = g.summaries[k][static_cast<std::size_t>(p)];
                // A group in which no session could be replayed gets no line, as its mean and
                // deviation of 0 would look like measurements.
                if (s.n == 0) continue;
                text.append(CsvField(s.name)).append(",").append(CsvField(g.name));
                text.append(formatC(",%.3f,%.3f,%d\r\n", Round(s.mean, 1000.0), Round(s.sd, 1000.0), s.n));
            }
        }
        // An empty line closes the block of each element, even one with all its parameters
        // switched off.
        text += "\r\n";
    }
    return SaveTextFile(path, text);
}

}  // namespace brennot

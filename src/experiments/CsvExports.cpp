/*
 * Writes a session's stored track and photometry records, and the speeds of the included sessions,
 * as CSV text. Each export opens the data files it needs, builds its text in memory row by row and
 * saves a file's text in one call. The job carries control both ways: its running flag is read
 * before each row, and progress is raised before a step is posted. A stopped export still saves
 * the rows it has but returns false, and every way out posts 1 last.
 */
#include "experiments/CsvExports.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "experiments/CsvText.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/SessionDataFiles.h"
#include "experiments/StoreNames.h"
#include "platform/NextNumber.h"
#include "platform/CLocale.h"

namespace brennot {

using platform::formatC;

namespace {

// The scale is the power of ten for the decimals kept: with 1000, 1.23456 becomes 1235 / 1000 =
// 1.235.
double Round(double v, double scale) { return std::round(v * scale) / scale; }

// What a session's rows need: its track, zones, frame height and scale.
struct SessionTrack {
    DataFileReader reader;
    std::unique_ptr<HZN_Arena> arena;
    SessionScale scale;
    int height = 480;

    // Takes pixels as stored, before X and Y convert them. Without an arena, or with one that has
    // no shapes, every point counts as inside.
    bool Inside(double x, double y) const
    {
        return !arena || arena->ShapeCount() == 0 ||
               arena->ContainsPoint(static_cast<std::int32_t>(std::lround(x)),
                                    static_cast<std::int32_t>(std::lround(y)));
    }
    // A negative coordinate fails before the arena is asked, so such a point is rejected even when
    // there is no arena.
    bool Valid(float x, float y) const { return x >= 0.0f && y >= 0.0f && Inside(x, y); }
    double X(double x) const { return scale.calibrated ? x * scale.unitsPerPixel : x; }
    // Stored y grows downwards, so it is taken from the frame height before scaling: y 100 in a
    // frame 480 high, at 0.5 units per pixel, gives 190.
    double Y(double y) const { return scale.calibrated ? (height - y) * scale.unitsPerPixel : height - y; }
};

// Only a track file that opens with layout 0 is required. A scene that is missing or cannot be
// decoded leaves the arena null, so no point is rejected for its place.
bool OpenTrack(const HZN_ExperimentList& list, const HZN_Trial& s, SessionTrack& t)
{
    const auto path = StorePath(list.ExperimentFolder(list.GetCurrentExperiment()), s.trackFile, kNameChars);
    if (!path || path->extension() != ".bntk" || !OpenSessionDataFile(*path, t.reader) || t.reader.LayoutKind() != 0)
        return false;
    std::vector<std::uint8_t> bytes;
    SceneData scene;
    if (const auto p = StorePath(list.SessionFileFolder(), s.sceneFile, kNameChars))
        if (ReadWholeFile(*p, bytes, nullptr) && DecodeScene(bytes, scene))
            t.arena = BuildArenaFromScene(scene, s.sourceIndex);
    SessionResults results(list, AnalysisElements{});
    t.scale = results.ScaleOf(s);
    if (list.Sources()) t.height = list.Sources()->FrameHeight(s.sourceIndex);
    return true;
}

/// The records of a photometry file row by row: the record of row i is the
/// next one in the file when its frame number is i, so that a file that
/// skips or repeats a frame keeps the rows after it. Rows run to the
/// largest frame number the file holds.
class PhotometryRows {
public:
    // The reader must outlive this object, which keeps its address. Records for frames 0, 1 and 3
    // give four rows: the record count is 3, but the last frame number plus one is 4.
    void Attach(const DataFileReader& reader)
    {
        reader_ = &reader;
        rows_ = reader.RecordCount();
        if (rows_ > 0)
            if (const auto last = reader.Record(rows_ - 1); last && last->frameIndex >= 0)
                rows_ = std::max(rows_, static_cast<std::uint32_t>(last->frameIndex) + 1);
    }
    std::uint32_t Rows() const { return rows_; }
    /// The record of row `row`, or null when the file has none for it.
    const DataFileRecord* Take(std::int32_t row)
    {
        // Rows must be asked for in ascending order, since records are read forwards once. With
        // frames 0, 1 and 3, row 2 finds frame 3 waiting and gives null; row 3 then takes it.
        if (!reader_) return nullptr;
        for (;;) {
            if (!ahead_) {
                if (next_ >= reader_->RecordCount()) return nullptr;
                ahead_ = reader_->Record(next_++);
                // An unreadable record is skipped; next_ has already moved on, so the loop still
                // ends.
                if (!ahead_) continue;
            }
            if (ahead_->frameIndex < row) {  // a frame again, or one out of order
                ahead_.reset();
                continue;
            }
            if (ahead_->frameIndex > row) return nullptr;
            // The next record handed out overwrites taken_, so a caller must be done with the
            // pointer before it asks again.
            taken_ = std::move(*ahead_);
            ahead_.reset();
            return &taken_;
        }
    }

private:
    const DataFileReader* reader_ = nullptr;
    std::uint32_t rows_ = 0;
    std::uint32_t next_ = 0;
    std::optional<DataFileRecord> ahead_;
    DataFileRecord taken_;
};

}  // namespace

// Null covers three cases for the exports: no current experiment, a position outside its sessions,
// and a source index past the list's sources.
const HZN_Trial* CsvExports::Session(int i) const
{
    const HZN_Experiment* e = list_.CurrentExperiment();
    if (!e || i < 0 || i >= static_cast<int>(e->sessions.size())) return nullptr;
    const HZN_Trial* s = e->sessions[static_cast<std::size_t>(i)].get();
    return s->sourceIndex < list_.SourceCount() ? s : nullptr;
}

bool CsvExports::ExportSessionTrackCsv(int session, const std::filesystem::path& path, StoreJobControl& job)
{
    const HZN_Trial* s = Session(session);
    SessionTrack t;
    if (!s || !OpenTrack(list_, *s, t)) {
        job.Post(1);
        return false;
    }
    const RecordedObjects& objects = t.reader.Objects();
    const bool body = objects.kind == RecordedObjects::kBody;
    const std::uint32_t rows = t.reader.RecordCount();
    job.progress = 0;
    job.total = static_cast<std::int32_t>(rows);
    std::string text;
    if (body) {
        text = objects.motionMeasure ? "Frame,Time,X,Y,MotionMeasure\r\n" : "Frame,Time,X,Y\r\n";
    } else {
        // The columns are the points the file holds, by their stored flags.
        text = "Frame,time";
        // Headings follow the stored slots, rows the packed values: with slots 0 and 2 active the
        // columns are X1,Y1,X3,Y3, and values 0 to 3 of a record fill them in turn.
        const int slots = objects.kind == RecordedObjects::kLeds ? 3 : 12;
        for (int k = 0; k < slots; ++k)
            if (objects.active[static_cast<std::size_t>(k)]) text += formatC(",X%d,Y%d", k + 1, k + 1);
        text += "\r\n";
    }
    bool complete = true;
    for (std::uint32_t i = 0; i < rows; ++i) {
        if (!job.running) {
            complete = false;
            break;
        }
        const auto r = t.reader.Record(i);
        if (!r) break;
        // The frame column is the record's position counted from 1, not its stored frame number.
        text += formatC("%u,%.5f", i + 1, r->seconds);
        for (int k = 0; k < objects.activeCount; ++k) {
            const float x = r->values[2 * k], y = r->values[2 * k + 1];
            // Tested on the stored pixels; X and Y convert only a point that passed. A rejected
            // point still fills all its columns, so that later points stay under their headings.
            if (!t.Valid(x, y)) {
                text += body && objects.motionMeasure ? ",-10000,-10000,-10000" : ",-10000,-10000";
                continue;
            }
            text += formatC(",%.3f,%.3f", Round(t.X(x), 1000.0), Round(t.Y(y), 1000.0));
            if (body && objects.motionMeasure) text += formatC(",%.3f", Round(r->values.back(), 1000.0));
        }
        text += "\r\n";
        ++job.progress;
        job.Post(3);
    }
    const bool saved = SaveTextFile(path, text);
    job.Post(1);
    return saved && complete;
}

bool CsvExports::ExportSpeedTableCsv(const std::filesystem::path& path, StoreJobControl& job, std::int32_t frames)
{
    const HZN_Experiment* e = list_.CurrentExperiment();
    if (!e) {
        job.Post(1);
        return false;
    }
    // Each session's track and scene are opened once for the whole table.
    std::vector<const HZN_Trial*> sessions;
    // Runs parallel to sessions. A null entry marks a session without a usable body track, whose
    // column stays and is filled with -10000.
    std::vector<std::unique_ptr<SessionTrack>> tracks;
    std::string text = "Frame,time";
    for (const auto& s : e->sessions) {
        if (!s->included) continue;
        sessions.push_back(s.get());
        auto t = std::make_unique<SessionTrack>();
        const bool usable = s->sourceIndex < list_.SourceCount() && OpenTrack(list_, *s, *t) &&
                            t->reader.Objects().kind == RecordedObjects::kBody;
        tracks.push_back(usable ? std::move(t) : nullptr);
        text += formatC(",Session%lld_Cam%d", ShownNumber(s->sessionNumber), s->sourceIndex + 1);
    }
    text += "\r\n";
    if (frames <= 0)
        frames = e->GetMinimumFrameCount(list_.ExperimentFolder(list_.GetCurrentExperiment()), list_.SourceCount());
    job.progress = 0;
    // Counts one step per cell, not per row: 5 frames and 2 sessions make 4 rows and 8 steps. The
    // max keeps the total at 0 when there are no frames.
    job.total = std::max(0, frames - 1) * static_cast<std::int32_t>(sessions.size());
    bool complete = true;
    for (std::int32_t j = 0; j + 1 < frames; ++j) {
        if (!job.running) {
            complete = false;
            break;
        }
        std::string lead, cells;
        for (std::size_t k = 0; k < sessions.size(); ++k) {
            const SessionTrack* t = tracks[k].get();
            const auto a = t ? t->reader.Record(static_cast<std::uint32_t>(j)) : std::nullopt;
            const auto b = t ? t->reader.Record(static_cast<std::uint32_t>(j + 1)) : std::nullopt;
            // The row takes its frame and time from the later record of the pair, in the first
            // session that has one. When none has, the row gets j + 1 and time 0.
            if (lead.empty() && b) lead = formatC("%d,%.5f", b->frameIndex, b->seconds);
            if (a && b && t->Valid(a->values[0], a->values[1]) && t->Valid(b->values[0], b->values[1]) &&
                b->seconds != a->seconds) {
                // The distance is measured in pixels and scaled afterwards: from (10, 10) to (13,
                // 14) is 5 pixels, and over 0.5 seconds the speed is twice the scaled length. The
                // test above has ruled out a time difference of zero.
                const double step = t->scale.Length(
                    std::hypot(b->values[0] - a->values[0], b->values[1] - a->values[1]));
                cells += formatC(",%.5f", step / (b->seconds - a->seconds));
            } else {
                cells += ",-10000";
            }
            ++job.progress;
            job.Post(0);
        }
        text += (lead.empty() ? formatC("%d,%.5f", j + 1, 0.0) : lead) + cells + "\r\n";
    }
    const bool saved = SaveTextFile(path, text);
    job.Post(1);
    return saved && complete;
}

bool CsvExports::ExportSessionPhotometryCsv(int session, bool separate, const std::filesystem::path& path,
                                            StoreJobControl& job)
{
    const HZN_Trial* s = Session(session);
    if (!s) {
        job.Post(1);
        return false;
    }
    const auto files = SessionPhotometryFiles(list_.ExperimentFolder(list_.GetCurrentExperiment()), *s);
    // An entry stays null when the wavelength has no source in the list, no file, or a file that
    // does not open with layout 1. The readers are held by pointer and declared before rowsOf,
    // which keeps their addresses.
    std::array<std::unique_ptr<DataFileReader>, kWavelengthCount> readers;
    for (int w = 0; w < kWavelengthCount; ++w) {
        const std::int32_t source = s->photometrySources[static_cast<std::size_t>(w)];
        if (source < 0 || source >= list_.SourceCount() || files[static_cast<std::size_t>(w)].empty()) continue;
        auto r = std::make_unique<DataFileReader>();
        if (OpenSessionDataFile(files[static_cast<std::size_t>(w)], *r) && r->LayoutKind() == 1)
            readers[static_cast<std::size_t>(w)] = std::move(r);
    }
    // Must be called only for a wavelength that has a reader, as the pointer is not tested here.
    auto fibreCount = [&](int w) { return static_cast<int>(readers[static_cast<std::size_t>(w)]->Fibers().size()); };
    auto values = [&](const DataFileRecord& rec, int fibres) {
        std::string out;
        for (int f = 0; f < fibres; ++f)
            out += formatC(",%.5f,%.5f,%.5f", Round(rec.values[3 * f], 1e5), Round(rec.values[3 * f + 1], 1e5),
                           Round(rec.values[3 * f + 2], 1e5));
        return out;
    };
    // Three commas per fibre stand for its three empty fields, the same number of columns as
    // values gives.
    auto empty = [](int fibres) { return std::string(static_cast<std::size_t>(3 * fibres), ','); };
    std::array<PhotometryRows, kWavelengthCount> rowsOf;
    for (int w = 0; w < kWavelengthCount; ++w)
        if (readers[static_cast<std::size_t>(w)])
            rowsOf[static_cast<std::size_t>(w)].Attach(*readers[static_cast<std::size_t>(w)]);
    bool ok = true;
    if (separate) {
        std::int32_t total = 0;
        for (const auto& r : rowsOf) total += static_cast<std::int32_t>(r.Rows());
        job.progress = 0;
        job.total = total;
        for (int w = 0; w < kWavelengthCount; ++w) {
            if (!readers[static_cast<std::size_t>(w)]) continue;
            PhotometryRows& r = rowsOf[static_cast<std::size_t>(w)];
            std::string text = "Frame,timestamp";
            for (int f = 1; f <= fibreCount(w); ++f) text += formatC(",RawF_F%d, F0_F%d, R_F%d", f, f, f);
            text += "\r\n";
            // After a stop the later files keep their header line only.
            for (std::uint32_t i = 0; i < r.Rows() && ok; ++i) {
                if (!job.running) {
                    ok = false;
                    break;
                }
                ++job.progress;
                // A missing frame gives empty fields throughout, the frame number included. With
                // one fibre, the first comma and the three from empty make up the header's five
                // columns.
                if (const DataFileRecord* rec = r.Take(static_cast<std::int32_t>(i)))
                    text += formatC("%u,%.5f", i + 1, rec->seconds) + values(*rec, fibreCount(w)) + "\r\n";
                else
                    text.append(",").append(empty(fibreCount(w))).append("\r\n");
                job.Post(3);
            }
            // The suffix goes after the whole name: the base run1 becomes run1_465nm.csv, and an
            // extension in the base would stay in the middle.
            std::filesystem::path out = path;
            out += formatC("_%snm.csv", WavelengthName(w));
            if (!SaveTextFile(out, text)) ok = false;
        }
        job.Post(1);
        return ok;
    }
    // The combined table needs all three readers, as its header asks each of them for its fibres.
    if (!readers[0] || !readers[1] || !readers[2]) {
        job.Post(1);
        return false;
    }
    std::string text = "Frame,timestamp";
    std::uint32_t rows = 0;
    for (int w = 0; w < kWavelengthCount; ++w) {
        const char* nm = WavelengthName(w);
        for (int f = 1; f <= fibreCount(w); ++f)
            text += formatC(",RawF_%s_F%d, F0_%s_F%d, R_%s_F%d", nm, f, nm, f, nm, f);
        // The longest file sets the number of rows; the shorter ones are filled up with empty
        // fields.
        rows = std::max(rows, rowsOf[static_cast<std::size_t>(w)].Rows());
    }
    text += "\r\n";
    job.progress = 0;
    job.total = static_cast<std::int32_t>(rows);
    for (std::uint32_t i = 0; i < rows; ++i) {
        if (!job.running) {
            ok = false;
            break;
        }
        std::string lead, cells;
        for (int w = 0; w < kWavelengthCount; ++w) {
            if (const DataFileRecord* rec = rowsOf[static_cast<std::size_t>(w)].Take(static_cast<std::int32_t>(i))) {
                if (lead.empty()) lead = formatC("%u,%.5f", i + 1, rec->seconds);
                cells += values(*rec, fibreCount(w));
            } else {
                cells += empty(fibreCount(w));
            }
        }
        // A frame no file holds keeps its row, without a time.
        if (lead.empty()) lead = formatC("%u,", i + 1);
        text += lead + cells + "\r\n";
        ++job.progress;
        job.Post(3);
    }
    // The save stands first in the condition, so that it also runs after a stop.
    ok = SaveTextFile(path, text) && ok;
    job.Post(1);
    return ok;
}

}  // namespace brennot

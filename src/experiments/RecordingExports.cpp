/*
 * Exports recorded frames as text: a track CSV, a DVT file, a per-frame event table and a list of
 * event intervals. RecordingFile opens a recording and loads one frame at a time into a values
 * object, which the row writers read. The Build functions turn the settings set into items, and
 * each item carries the ordinal that finds its value in every frame. Header and row writers walk
 * the same items, so their column counts have to match for every kind. The exports collect their
 * text in memory, report through a shared job while its running flag is set, and save once at the
 * end.
 */
#include "experiments/RecordingExports.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>

#include "engine/video/VideoFileReader.h"
#include "experiments/CsvText.h"
#include "platform/CLocale.h"
#include "platform/FileOps.h"
#include "platform/PostedMessages.h"

namespace brennot {

using platform::formatC;

namespace {

// Records of the settings set that the catalogues read.
constexpr std::int32_t kViewRecord = 1101;
constexpr std::int32_t kViewRecordOld = 1004;
constexpr std::int32_t kGlobalCombination = 1098;
constexpr std::int32_t kGlobalCombinationOld = 1035;
constexpr std::int32_t kInputEventRecord = 1086;
// The forms of the tracking-event list, newest first; the three newest carry
// the event's name in the lists' labels only through 1078.
constexpr std::array<std::int32_t, 6> kEventLists = {1107, 1103, 1083, 1078, 1054, 1031};
constexpr std::int32_t kNamedEventList = 1078;
// Field offsets: an event's number, name and target; a combination's and an
// input event's name.
constexpr std::size_t kEventName = 8;
constexpr std::size_t kEventTarget = 64;
constexpr std::size_t kNameWidth = 50;
constexpr const char* kLineEnd = "\r\n";
constexpr int kProgressRows = 100;

// Knows 3 and 5 decimals; any other count is treated as 2. For example, 1.237 with 2 decimals
// becomes 123.7, then 124, then 1.24.
double RoundTo(double v, int decimals)
{
    const double scale = decimals == 3 ? 1000.0 : decimals == 5 ? 1e5 : 100.0;
    return std::round(v * scale) / scale;
}

// Uncalibrated values stay in pixels whatever the units say. Every unit code other than 1 reads as
// centimetres.
const char* UnitName(const ExportScale& s)
{
    if (!s.calibrated) return "pix";
    return s.units == 1 ? "inches" : "cm";
}

/// The value id and counter an event target reads its values from (0 none).
std::int32_t ValueIdOfTarget(int target)
{
    switch (target) {
    case 0:
    case 1: return dynid::kEventZone;
    case 2: return dynid::kEventThreshold;
    case 3:
    case 4: return dynid::kEventAngle;
    case 5: return dynid::kEventKind5;
    case 6: return dynid::kPhotometryEvent;
    default: return 0;
    }
}

// Must agree with ValueIdOfTarget, which handed out the ordinals: a kind mapped to another id
// would read a different event's value. The track export passes its kExtract event kinds here too,
// so those need the same numbers as the kEvent ones.
std::int32_t ValueIdOfKind(int kind)
{
    switch (kind) {
    case kEventZone:
    case kEventSequence: return dynid::kEventZone;
    case kEventSpeed: return dynid::kEventThreshold;
    case kEventHeading:
    case kEventAngle: return dynid::kEventAngle;
    case kEventHeadingToZone: return dynid::kEventKind5;
    case kEventPhotometry: return dynid::kPhotometryEvent;
    case kEventGlobalCombination: return dynid::kGlobalCombination;
    case kEventInput: return dynid::kInputEvent;
    default: return 0;
    }
}

/// Running numbers of the items per value id.
struct Ordinals {
    std::array<int, 8> next{};
    // The id must be one of the eight starting at kFirstEvent. The 0 that stands for no value id
    // would index outside the array, so callers filter the target first.
    int Take(std::int32_t id) { return next[static_cast<std::size_t>(id - dynid::kFirstEvent)]++; }
};

std::string NameOf(const StructSetRecord& r) { return std::string(r.Text(kEventName, kNameWidth)); }

/// A field always in double quotes, with its own quotes doubled.
std::string Quoted(const std::string& text)
{
    std::string f = CsvField(text);
    return f.front() == '"' ? f : "\"" + f + "\"";
}

bool Save(const std::filesystem::path& path, const std::string& text, std::string* error)
{
    std::string why;
    if (platform::replaceFileContents(path, text, &why)) return true;
    if (error) *error = "Cannot write " + path.string() + ": " + why;
    return false;
}

/// Scaled lengths and speeds of an event value, or nothing when the
/// recording's version does not tell how it was stored.
struct EventNumbers {
    bool known = true;
    double length = 0.0;
    double speed = 0.0;
};

EventNumbers Calibrated(int kind, const ExportScale& scale, RecordingAge age, double length, double speed)
{
    EventNumbers n{true, length, speed};
    // Without a calibration the stored numbers go out unchanged, and the age of the recording does
    // not matter, not even an unknown one.
    if (!scale.calibrated) return n;
    const double u = scale.unitsPerPixel;
    // Negative speeds pass through unscaled. With 0.05 units per pixel, 100 becomes 5 while -1
    // stays -1.
    auto speedScaled = [&] { return speed >= 0.0 ? speed * u : speed; };
    switch (age) {
    case RecordingAge::kNew:
        n.length = length * u;
        if (kind == kEventSpeed) n.speed = speedScaled();
        break;
    // Here only the speed still needs scaling; the length is given as stored. For kOld neither
    // value is scaled.
    case RecordingAge::kOldSpeedInPixels:
        if (kind == kEventSpeed) n.speed = speedScaled();
        break;
    case RecordingAge::kOld: break;
    case RecordingAge::kUnknown: n.known = false; break;
    }
    return n;
}

/// The state and value fields of an event item (kinds 7 to 12), `decimals`
/// places each; empty fields where the value cannot be given.
void AppendEventValues(std::string& out, int kind, const std::optional<DynEventItem>& item, const ExportScale& scale,
                       RecordingAge age, int decimals)
{
    const bool three = kind == kEventSpeed || kind == kEventHeading || kind == kEventAngle;
    if (!item) {
        // The comma count equals the number of columns the header has for the kind: state, length
        // and measure for speed and angles, state and length for the rest. Fewer would shift the
        // later columns of the row.
        out += three ? ",,," : ",,";
        return;
    }
    out += formatC(",%d", item->state);
    // Zone-like events keep their value first; speed and angles their
    // measure first and the value second.
    const double length = three ? item->second : item->first;
    const double measure = three ? item->first : 0.0;
    const EventNumbers n = Calibrated(kind, scale, age, length, kind == kEventSpeed ? measure : 0.0);
    // The state needs no scale, so it is still written when the age is unknown; only the fields
    // after it stay empty.
    if (!n.known) {
        out += three ? ",," : ",";
        return;
    }
    const char* f = decimals == 3 ? ",%.3f" : ",%.2f";
    out += formatC(f, RoundTo(n.length, decimals));
    if (kind == kEventSpeed) out += formatC(f, RoundTo(n.speed, decimals));
    if (kind == kEventHeading || kind == kEventAngle) out += formatC(f, RoundTo(measure, decimals));
}

}  // namespace

// ---- job and file ----------------------------------------------------------------

void RecordingExportJob::Post(std::uint64_t wParam) const
{
    if (notify) notify->Post(kRecordingExportMessage, wParam, 0);
}

int RecordingExportJob::Percent() const
{
    // A total of 0 means the size is not known yet or there are no frames, and gives 0 instead of
    // a division by zero. With 50 done of 200 the result is 25.
    const std::int64_t t = total.load();
    return t <= 0 ? 0 : static_cast<int>(static_cast<double>(current.load()) * 100.0 / static_cast<double>(t));
}

// The thread works on job_, a member of this object, so it has to be joined before the members go.
// Destroying a std::thread that is still joinable would also end the program.
RecordingExportRunner::~RecordingExportRunner()
{
    Stop();
    Finish();
}

bool RecordingExportRunner::Start(std::function<void(RecordingExportJob&)> work, std::string* error)
{
    if (IsRunning()) {
        if (error) *error = "an export is running";
        return false;
    }
    // Set before the thread starts, because the export loops end as soon as they see running as
    // false.
    job_.running = true;
    job_.current = 0;
    job_.total = 0;
    try {
        thread_ = std::thread([this, work = std::move(work)] { work(job_); });
    } catch (const std::system_error& e) {
        // No thread exists after this exception, so the flag is taken back or the next Start would
        // be refused.
        job_.running = false;
        if (error) *error = e.what();
        return false;
    }
    return true;
}

// Waits for the work to return, so it blocks until the export has saved its file. Calling it with
// no thread, or twice, does no harm, since only a joinable thread is joined.
void RecordingExportRunner::Finish()
{
    if (thread_.joinable()) thread_.join();
    job_.running = false;
}

RecordingFile::RecordingFile() = default;
RecordingFile::~RecordingFile() = default;

// Either the file is fully ready or the reader is dropped again, so that after a failure
// FrameCount and Width give 0 and Load returns false.
bool RecordingFile::Open(const std::filesystem::path& path, std::string* error)
{
    reader_ = std::make_unique<video::VideoFileReader>(path, 0);
    auto fail = [&](const std::string& why) {
        if (error) *error = path.string() + ": " + why;
        reader_.reset();
        return false;
    };
    if (!reader_->IsOpened())
        return fail(reader_->GetError().empty() ? "the file cannot be read" : reader_->GetError());
    // The order of these tests matters: the header must be decoded before buffers for the values
    // it describes can be made.
    if (!reader_->HasRecordedData() || reader_->GetDataRecordSize() == 0 ||
        !values_.DecodeDynHeader(reader_->GetHeaderBlock()) || !values_.MakeBuffers4DynValues())
        return fail("the file holds no recorded data");
    // Settings of a file opened earlier are released before the new block is read.
    settings_.Release();
    settings_.ReadAll(reader_->GetSettingsBlock());
    // Sized for one whole data record, the buffer Load reads every frame into.
    record_.assign(reader_->GetDataRecordSize(), 0);
    const std::array<std::uint8_t, 16> words = reader_->GetReservedHeader();
    // The four version numbers are copied byte by byte from the 16 reserved bytes, which avoids
    // reading integers through a pointer of the wrong type. AgeOfRecording judges numbers of this
    // form.
    for (std::size_t i = 0; i < 4; ++i) std::memcpy(&version_[i], words.data() + 4 * i, 4);
    return true;
}

int RecordingFile::FrameCount() const { return reader_ ? reader_->GetFrameCount() : 0; }

int RecordingFile::Width() const { return reader_ ? reader_->GetWidth() : 0; }

bool RecordingFile::Load(int k)
{
    if (!reader_) return false;
    int length = -1;
    // The next frame in order is read without giving its index; any other goes through the indexed
    // read. The exports run through the frames in order and so take the first way.
    const video::VideoReadStatus status = reader_->NextFrame() == k ? reader_->ReadNextFrameData(record_, length)
                                                                    : reader_->ReadFrameData(record_, length, k);
    if (status != video::VideoReadStatus::kOk || length <= 0) {
        // Zeros are loaded in place of a frame that cannot be read, so that callers who ignore the
        // result do not write the previous frame's values a second time.
        std::fill(record_.begin(), record_.end(), 0);
        values_.LoadFrameValues(record_);
        return false;
    }
    values_.LoadFrameValues(std::span<const std::uint8_t>(record_.data(), static_cast<std::size_t>(length)));
    return true;
}

RecordingAge AgeOfRecording(const std::array<std::int32_t, 4>& v)
{
    if (v[0] > 3) return RecordingAge::kNew;
    if (v[0] != 3 || v[1] < 0 || v[2] < 0) return RecordingAge::kUnknown;
    if (v[3] >= 4) return RecordingAge::kNew;
    if (v[3] >= 2) return RecordingAge::kOldSpeedInPixels;
    return v[3] >= 0 ? RecordingAge::kOld : RecordingAge::kUnknown;
}

// ---- the Extractor ---------------------------------------------------------------

std::vector<ExtractItem> BuildExtractItems(const StructSet& set, const DynValuesHeader& values, TrackingType tracking,
                                           int source)
{
    std::vector<ExtractItem> items;
    // The ordinal stays 0 for items that are not events; their values are found by index or need
    // none.
    auto add = [&](int kind, int index, std::string label, std::string name = {}, int ordinal = 0) {
        ExtractItem it;
        it.kind = kind;
        it.source = source;
        it.index = index;
        it.ordinal = ordinal;
        it.name = std::move(name);
        it.label = std::move(label);
        items.push_back(std::move(it));
    };
    add(kExtractTime, 0, "Timestamp");
    add(kExtractFrameNumber, 0, "Frame Number");
    switch (tracking) {
    case TrackingType::kBody:
        if (values.PointCount() > 0) add(kExtractBody, 0, "Center of Gravity");
        if (values.MotionCount() > 0) add(kExtractMotion, 0, "Motion Measure");
        break;
    case TrackingType::kLed:
        for (int i = 0; i < values.PointCount(); ++i) add(kExtractLed, i, formatC("LED %d Coords", i + 1));
        break;
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers:
        for (int i = 0; i < values.PointCount(); ++i) add(kExtractMarker, i, formatC("Marker %d Coords", i + 1));
        break;
    case TrackingType::kNone: break;
    }

    // The tracking events the view record announces, each from the first
    // list form that holds it.
    int view = -1, events = 0;
    // Exactly one view record is expected. With none or several in either form, events stays 0 and
    // no tracking event is offered.
    if (set.GetRecordCount(kViewRecord) == 1) {
        view = set.GetRecord(kViewRecord, 0)->I32(4);
        events = set.GetRecord(kViewRecord, 0)->I32(28);
    } else if (set.GetRecordCount(kViewRecordOld) == 1) {
        view = set.GetRecord(kViewRecordOld, 0)->I32(8);
        events = set.GetRecord(kViewRecordOld, 0)->I32(28);
    }
    static constexpr const char* kTypeNames[] = {"Zone Event",  "Sequence Event",
                                                 "Speed Event", "Head Direction Event",
                                                 "Angle Event", "Head Direction to Zone Event"};
    Ordinals ordinals;
    for (int n = 0; n < events; ++n) {
        const StructSetRecord* r = nullptr;
        std::int32_t list = 0;
        // The lookup is made for each event, so different events may come from different list
        // forms. An event found in none is skipped, but the later ones keep their number n.
        for (std::int32_t id : kEventLists)
            if ((r = set.GetRecord(id, n)) != nullptr) {
                list = id;
                break;
            }
        if (!r) continue;
        const int target = r->I32(kEventTarget);
        const int last = list == 1054 || list == 1031 ? 4 : 5;
        // The upper bound also keeps the index into kTypeNames within its six entries. A skipped
        // event takes no ordinal.
        if (target < 0 || target > last) continue;
        const std::string name = NameOf(*r);
        // Numbers are shown from 1: the second event of view 0 reads "EV1.2, Zone Event", and only
        // list 1078 puts the quoted name between. The name is kept in the item either way.
        const std::string label = list == kNamedEventList
                                      ? formatC("EV%d.%d \"%s\", %s", view + 1, n + 1, name.c_str(), kTypeNames[target])
                                      : formatC("EV%d.%d, %s", view + 1, n + 1, kTypeNames[target]);
        // Adding the target to the first event kind relies on the kinds standing in the order of
        // the targets, the same order as kTypeNames.
        add(kExtractZoneEvent + target, n, label, name, ordinals.Take(ValueIdOfTarget(target)));
    }
    // The experiment-wide combinations (the per-frame values hold no state
    // of a source's own combinations, so those are not offered).
    const std::int32_t combos = set.GetRecordCount(kGlobalCombination) > 0 ? kGlobalCombination : kGlobalCombinationOld;
    for (int i = 0; i < set.GetRecordCount(combos); ++i) {
        const std::string name = NameOf(*set.GetRecord(combos, i));
        add(kExtractCombination, i, formatC("EC%d \"%s\", Event Comb", i + 1, name.c_str()), name, i);
        // A combination belongs to the whole experiment, so the source the helper filled in is
        // replaced by -1.
        items.back().source = -1;
    }
    return items;
}

// Each kind must add as many columns here as AppendTrackCsvRow adds fields for it.
std::string TrackCsvHeader(const std::vector<ExtractItem>& items, const ExportScale& scale)
{
    const char* u = UnitName(scale);
    std::string h = "#";
    for (const ExtractItem& it : items) {
        // Points are named point first, then source, and events source first. With source 0 and
        // index 1 in centimetres, a marker gives X2.1_cm and Y2.1_cm, but an event gives EV1.2.
        const int s = it.source + 1, n = it.index + 1;
        switch (it.kind) {
        case kExtractTime: h += ",Timestamp"; break;
        case kExtractFrameNumber: h += ",Frame_Number"; break;
        case kExtractLed:
        case kExtractMarker: h += formatC(",X%d.%d_%s,Y%d.%d_%s", n, s, u, n, s, u); break;
        case kExtractBody: h += formatC(",X_%s,Y_%s", u, u); break;
        case kExtractMotion: h += ",MM"; break;
        case kExtractZoneEvent:
        case kExtractSequenceEvent:
        case kExtractHeadingToZoneEvent: h += formatC(",EV%d.%d,EV%d.%d_Track_Length_%s", s, n, s, n, u); break;
        case kExtractSpeedEvent:
            h += formatC(",EV%d.%d,EV%d.%d_Track_Length_%s,EV%d.%d_Speed_%s/s", s, n, s, n, u, s, n, u);
            break;
        case kExtractHeadingEvent:
        case kExtractAngleEvent:
            h += formatC(",EV%d.%d,EV%d.%d_Track_Length_%s,EV%d.%d_Angle", s, n, s, n, u, s, n);
            break;
        case kExtractCombination: h += formatC(",EC%d", n); break;
        default: break;
        }
    }
    return h + kLineEnd;
}

// The first field is the row number counted from 1, whatever frame number the recording holds;
// that one has an item of its own.
void AppendTrackCsvRow(std::string& out, std::uint32_t k, const std::vector<ExtractItem>& items,
                       const DynValuesHeader& values, const ExportScale& scale, RecordingAge age, int precision)
{
    // Any precision other than 3 means 2 decimals, for coordinates and event values alike.
    const int decimals = precision == 3 ? 3 : 2;
    const char* f2 = decimals == 3 ? ",%.3f,%.3f" : ",%.2f,%.2f";
    const double u = scale.calibrated ? scale.unitsPerPixel : 1.0;
    out += formatC("%u", k + 1);
    for (const ExtractItem& it : items) {
        switch (it.kind) {
        case kExtractTime: out += formatC(",%f", values.GetTimestamp()); break;
        case kExtractFrameNumber: out += formatC(",%u", static_cast<std::uint32_t>(values.GetFrameNumber())); break;
        case kExtractLed:
        case kExtractMarker:
        case kExtractBody: {
            const int point = it.kind == kExtractBody ? 0 : it.index;
            // Items come from the settings while the points come from the frame data, so an index
            // the frame does not have leaves both fields empty.
            if (point >= values.PointCount()) {
                out += ",,";
                break;
            }
            const DynValuesHeader::Point p = values.GetPoint(point);
            out += formatC(f2, RoundTo(p.x * u, decimals), RoundTo(p.y * u, decimals));
            break;
        }
        case kExtractMotion:
            out += values.MotionCount() > 0 ? formatC(",%d", values.GetMotionMeasure()) : std::string(",");
            break;
        case kExtractZoneEvent:
        case kExtractSequenceEvent:
        case kExtractSpeedEvent:
        case kExtractHeadingEvent:
        case kExtractAngleEvent:
        case kExtractHeadingToZoneEvent:
            AppendEventValues(out, it.kind, values.GetEventItem(ValueIdOfKind(it.kind), it.ordinal), scale, age,
                              decimals);
            break;
        case kExtractCombination: {
            const auto c = values.GetEventItem(dynid::kGlobalCombination, it.ordinal);
            out += c ? formatC(",%d", c->state) : std::string(",");
            break;
        }
        default: break;
        }
    }
    out += kLineEnd;
}

// Coordinates are scaled so the frame width spans 0 to 1023, and y uses the same factor, which
// keeps the proportions. No calibration is applied.
void AppendDvtRow(std::string& out, std::uint32_t k, const DynValuesHeader& values, TrackingType tracking,
                  int frameWidth)
{
    // Single precision throughout: 639 x (1023 / 639) comes out just below 1023.
    const float c = 1023.0f / static_cast<float>(std::max(2, frameWidth) - 1);
    auto point = [&](int i) {
        const DynValuesHeader::Point p = values.GetPoint(i);
        const float x = p.x * c, y = p.y * c;
        // The cast cuts off the fraction and does not round: at width 640, x = 320 gives about
        // 512.3 and is written as 512.
        out += formatC(",%d,%d", static_cast<int>(x), static_cast<int>(y));
    };
    out += formatC("%u,%f", k + 1, values.GetTimestamp());
    switch (tracking) {
    case TrackingType::kBody:
        if (values.PointCount() > 0) point(0);
        if (values.MotionCount() > 0) out += formatC(",%d", values.GetMotionMeasure());
        break;
    case TrackingType::kLed:
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers:
        for (int i = 0; i < values.PointCount(); ++i) point(i);
        break;
    case TrackingType::kNone: break;
    }
    out += kLineEnd;
}

std::string DvtNameOf(const std::string& dataName)
{
    // Replaces the last three characters without looking for a dot, so "run.avi" becomes
    // "run.dvt". A name shorter than three characters gets the extension appended instead.
    if (dataName.size() < 3) return dataName + ".dvt";
    return dataName.substr(0, dataName.size() - 3) + "dvt";
}

namespace {

/// Frames of one recording, a row each, while the job runs.
template <typename Row>
bool ExportRows(RecordedFrames& frames, std::string text, const std::filesystem::path& path, RecordingExportJob& job,
                std::string* error, Row row)
{
    // The count is read once, so the total and the loop's end agree for the whole run.
    const int count = frames.FrameCount();
    job.total = count;
    for (int k = 0; k < count && job.running; ++k) {
        job.current = k;
        // The result is not tested: every frame gets its row, also one that could not be loaded,
        // so row numbers stay in step with the frames.
        frames.Load(k);
        row(text, static_cast<std::uint32_t>(k));
        if ((k + 1) % kProgressRows == 0) job.Post(kExtractProgress);
    }
    // Reached after a stop as well, so the rows finished by then are still saved. The end message
    // follows the save and is posted whether or not it succeeded.
    const bool saved = Save(path, text, error);
    job.Post(kExtractEnded);
    return saved;
}

}  // namespace

bool ExportTrackCsv(RecordedFrames& frames, const std::vector<ExtractItem>& items, const ExportScale& scale,
                    RecordingAge age, const std::atomic<int>& precision, const std::filesystem::path& path,
                    RecordingExportJob& job, std::string* error)
{
    std::string text = TrackCsvHeader(items, scale);
    text.reserve(static_cast<std::size_t>(frames.FrameCount()) * (8 + 16 * items.size()));
    return ExportRows(frames, std::move(text), path, job, error, [&](std::string& out, std::uint32_t k) {
        // The precision is read again for each row, so a change made while the export runs applies
        // from the next row on.
        AppendTrackCsvRow(out, k, items, frames.Values(), scale, age, precision.load());
    });
}

bool ExportDvt(RecordedFrames& frames, TrackingType tracking, int frameWidth, const std::filesystem::path& path,
               RecordingExportJob& job, std::string* error)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(frames.FrameCount()) * 40);
    return ExportRows(frames, std::move(text), path, job, error, [&](std::string& out, std::uint32_t k) {
        AppendDvtRow(out, k, frames.Values(), tracking, frameWidth);
    });
}

// ---- the event export -----------------------------------------------------------

int EventSources::FrameCount() const
{
    if (!frames[0]) return 0;
    int n = frames[0]->FrameCount();
    for (std::size_t s = 1; s < frames.size(); ++s)
        if (frames[s]) n = std::min(n, frames[s]->FrameCount());
    return n;
}

std::vector<ExtractItem> BuildEventItems(const EventSources& sources)
{
    std::vector<ExtractItem> items;
    if (!sources.frames[0] || !sources.settings[0]) return items;
    auto add = [&](int kind, int slot, int record, int ordinal, std::string name) {
        ExtractItem it;
        it.kind = kind;
        it.source = sources.source[static_cast<std::size_t>(slot)];
        it.index = record;
        it.ordinal = ordinal;
        it.name = std::move(name);
        items.push_back(std::move(it));
        // The label is made after the move, from the stored item, because the local one has given
        // its name away.
        items.back().label = EventItemText(items.back());
    };
    if (sources.frames[0]->Values().InputStateCount() > 0) add(kEventNthFrame, 0, 0, 0, "Nth Frame");
    auto trackingEvents = [&](int slot) {
        const StructSet& set = *sources.settings[static_cast<std::size_t>(slot)];
        // Counted afresh for each slot, since every recording holds its own values.
        Ordinals ordinals;
        // Only the newest list form with records is used, and the break ends the search.
        // BuildExtractItems, by contrast, looks for each event in all the forms.
        for (std::int32_t list : {1107, 1103, 1083}) {
            if (set.GetRecordCount(list) == 0) continue;
            for (int i = 0; i < set.GetRecordCount(list); ++i) {
                const StructSetRecord& r = *set.GetRecord(list, i);
                const int target = r.I32(kEventTarget);
                // Targets run to 6 here, one more than in the track export, which takes in the
                // photometry events.
                if (target < 0 || target > 6) continue;
                add(kEventZone + target, slot, i, ordinals.Take(ValueIdOfTarget(target)), NameOf(r));
            }
            break;
        }
    };
    trackingEvents(0);
    // The photometry sources in the order 465, 410, 560 nm.
    for (int slot : {1, 3, 2})
        if (sources.source[static_cast<std::size_t>(slot)] > 0 && sources.frames[static_cast<std::size_t>(slot)] &&
            sources.settings[static_cast<std::size_t>(slot)])
            trackingEvents(slot);
    const StructSet& set = *sources.settings[0];
    // The older record form is read only when the newer one is absent; the two are never mixed.
    // Combinations and input events come from slot 0 alone.
    const std::int32_t combos = set.GetRecordCount(kGlobalCombination) > 0 ? kGlobalCombination : kGlobalCombinationOld;
    for (int i = 0; i < set.GetRecordCount(combos); ++i)
        add(kEventGlobalCombination, 0, i, i, NameOf(*set.GetRecord(combos, i)));
    for (int i = 0; i < set.GetRecordCount(kInputEventRecord); ++i)
        add(kEventInput, 0, i, i, NameOf(*set.GetRecord(kInputEventRecord, i)));
    return items;
}

// Puts plain quotes around the name for the item's label and leaves quotes inside it as they are.
// CSV fields go through Quoted, which doubles them.
std::string EventItemText(const ExtractItem& item) { return "\"" + item.name + "\""; }

// Kinds without a case below have just their state column, as ExportEventData writes them.
std::string EventDataHeader(const std::vector<ExtractItem>& items, const ExportScale& scale)
{
    const std::string u = UnitName(scale);
    std::string h = "#,Timestamp";
    for (const ExtractItem& it : items) {
        h += "," + Quoted(it.name);
        switch (it.kind) {
        case kEventZone:
        case kEventSequence:
        case kEventHeadingToZone: h += "," + Quoted("Track Length (" + u + ") for " + it.name); break;
        case kEventSpeed:
            h += "," + Quoted("Track Length (" + u + ") for " + it.name);
            h += "," + Quoted("Speed (" + u + "/s) for " + it.name);
            break;
        case kEventHeading:
        case kEventAngle:
            h += "," + Quoted("Track Length (" + u + ") for " + it.name);
            h += "," + Quoted("Angle for " + it.name);
            break;
        default: break;
        }
    }
    return h + kLineEnd;
}

bool IntervalsApplicable(const std::vector<ExtractItem>& items)
{
    // False only when the frame signal is the single item, as the interval export passes over that
    // kind. An empty list counts as applicable.
    return !(items.size() == 1 && items.front().kind == kEventNthFrame);
}

namespace {

/// The slot of a source index (0 when none matches).
std::size_t SlotOf(const EventSources& sources, int source)
{
    for (std::size_t s = 0; s < sources.source.size(); ++s)
        if (sources.frames[s] && sources.source[s] == source) return s;
    // Falling back to slot 0 suits items whose source belongs to no slot, such as -1.
    return 0;
}

/// The item's state at the frame its slot holds.
std::optional<DynEventItem> StateOf(const ExtractItem& it, const DynValuesHeader& v)
{
    if (it.kind == kEventNthFrame) {
        DynEventItem e;
        // Any nonzero input state counts as 1, and a recording without input states gives 0
        // instead of an empty field.
        e.state = v.InputStateCount() > 0 && v.GetInputState() != 0 ? 1 : 0;
        return e;
    }
    return v.GetEventItem(ValueIdOfKind(it.kind), it.ordinal);
}

}  // namespace

bool ExportEventData(const EventSources& sources, const std::vector<ExtractItem>& items, const ExportScale& scale,
                     RecordingAge age, const std::filesystem::path& path, RecordingExportJob& job, std::string* error)
{
    const int count = sources.FrameCount();
    std::string text = EventDataHeader(items, scale);
    text.reserve(static_cast<std::size_t>(count) * (24 + 12 * items.size()));
    std::vector<std::size_t> slots;
    slots.reserve(items.size());
    // Looked up once per item before the loop, as the slots do not change from frame to frame.
    for (const ExtractItem& it : items) slots.push_back(SlotOf(sources, it.source));
    job.total = count;
    for (int f = 0; f < count && job.running; ++f) {
        job.current = f;
        // All slots move to the same frame before any value is read, so one row never mixes
        // frames. Slot 0 is present whenever the loop runs, because the count is 0 without it.
        for (RecordedFrames* r : sources.frames)
            if (r) r->Load(f);
        const DynValuesHeader& first = sources.frames[0]->Values();
        // The number column holds the recorded frame number of slot 0, not a row count as in the
        // track export. The time is slot 0's as well, also for items of other slots.
        text += formatC("%u,%f", static_cast<std::uint32_t>(first.GetFrameNumber()), first.GetTimestamp());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ExtractItem& it = items[i];
            const std::optional<DynEventItem> state = StateOf(it, sources.frames[slots[i]]->Values());
            // Compares by number, so the kinds that have value columns must not lie above
            // kEventHeadingToZone and the state-only kinds must, or the fields would not match the
            // header.
            if (it.kind <= kEventHeadingToZone) {
                AppendEventValues(text, it.kind, state, scale, age, 3);
            } else {
                text += state ? formatC(",%d", state->state) : std::string(",");
            }
        }
        text += kLineEnd;
        if ((f + 1) % kProgressRows == 0) job.Post(kEventDataProgress);
    }
    const bool saved = Save(path, text, error);
    job.Post(kEventExportEnded);
    return saved;
}

// Goes through all frames once per item, so the intervals are grouped by event and not ordered by
// time across events.
bool ExportEventIntervals(const EventSources& sources, const std::vector<ExtractItem>& items,
                          const std::filesystem::path& path, RecordingExportJob& job, std::string* error)
{
    const int count = sources.FrameCount();
    std::string text = std::string("Event,\"Start Time (s)\",\"End Time (s)\"") + kLineEnd;
    // Widened before multiplying: 1,000,000 frames and 3,000 items make 3,000,000,000, more than a
    // 32-bit int holds.
    job.total = static_cast<std::int64_t>(count) * static_cast<std::int64_t>(items.size());
    job.current = 0;
    for (const ExtractItem& it : items) {
        if (!job.running) break;
        if (it.kind == kEventNthFrame) {
            // The skipped item's frames still count as done, since the total includes them and the
            // percentage would otherwise stop short of 100.
            job.current += count;
            continue;
        }
        RecordedFrames& frames = *sources.frames[SlotOf(sources, it.source)];
        bool open = false;
        double lastActive = 0.0;
        for (int f = 0; f < count && job.running; ++f) {
            frames.Load(f);
            const std::optional<DynEventItem> state = StateOf(it, frames.Values());
            // An interval ends at its last active frame, not at the first inactive one. Frames at
            // 0.0, 0.1, 0.2 and 0.3 s with states 0, 1, 1, 0 give 0.1 to 0.2, and a single active
            // frame gives equal start and end. A missing state counts as inactive.
            if (state && state->state != 0) {
                lastActive = frames.Values().GetTimestamp();
                if (!open) text += Quoted(it.name) + formatC(",%f", lastActive);
                open = true;
                // An event still active in the last frame has no inactive frame to close it, so
                // its line is finished here.
                if (f == count - 1) {
                    text += formatC(",%f", lastActive) + kLineEnd;
                    open = false;
                }
            } else if (open) {
                text += formatC(",%f", lastActive) + kLineEnd;
                open = false;
            }
            // Counts frames over all items, so progress messages keep their spacing across the
            // change from one item to the next.
            if (++job.current % kProgressRows == 0) job.Post(kEventIntervalProgress);
        }
        // Stopped inside an interval: it ends at its last active frame.
        if (open) text += formatC(",%f", lastActive) + kLineEnd;
    }
    const bool saved = Save(path, text, error);
    job.Post(kEventExportEnded);
    return saved;
}

}  // namespace brennot

#pragma once
// Exports of a recorded video file: the items its per-frame values offer,
// the tracking-data CSV and the DVT 2.0 text of the Extractor, and the
// per-frame event data and event intervals of a session's recordings.
//
// The rows are read from the recording's own data records through a reader
// of the export's own (RecordingFile), never through the reader the source
// plays with, so that playback and an export never share a reader. Every
// line ends in CR LF, numbers use the C format, and a file is written whole
// (a temporary renamed into place): a stopped export keeps the rows written
// so far, a failed one leaves the file that was there before.
//
// Threading: the builders are plain functions; an export runs on one worker
// thread and talks to its dialog only through the job's posted messages.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/frames/TrackingType.h"
#include "engine/video/DynValuesHeader.h"
#include "engine/video/StructSet.h"

namespace brennot {

namespace platform {
class MessagePoster;
}
namespace video {
class VideoFileReader;
}

/// The message the recording exports post to their dialog.
inline constexpr std::uint32_t kRecordingExportMessage = 1037;
/// Its wParam from the Extractor's workers: progress, end.
inline constexpr std::uint64_t kExtractProgress = 1;
inline constexpr std::uint64_t kExtractEnded = 2;
/// Its wParam from the event export's workers: event data progress, interval
/// progress, end.
inline constexpr std::uint64_t kEventDataProgress = 1;
inline constexpr std::uint64_t kEventIntervalProgress = 2;
inline constexpr std::uint64_t kEventExportEnded = 3;

/// Progress and stop of one recording export.
struct RecordingExportJob {
    platform::MessagePoster* notify = nullptr;
    std::atomic<bool> running{true};
    std::atomic<std::int64_t> current{0};
    std::atomic<std::int64_t> total{0};
    void Post(std::uint64_t wParam) const;
    /// current x 100 / total, cut to an integer.
    int Percent() const;
};

/// One recording export at a time on a worker thread of its own.
class RecordingExportRunner {
public:
    RecordingExportRunner() = default;
    RecordingExportRunner(const RecordingExportRunner&) = delete;
    RecordingExportRunner& operator=(const RecordingExportRunner&) = delete;
    /// Stops a running export and waits for it.
    ~RecordingExportRunner();
    RecordingExportJob& Job() { return job_; }
    const RecordingExportJob& Job() const { return job_; }
    /// Runs `work` with the job raised; false (nothing runs) while another
    /// export runs or when no thread can be had (`error` says why).
    bool Start(std::function<void(RecordingExportJob&)> work, std::string* error = nullptr);
    bool IsRunning() const { return thread_.joinable(); }
    /// Asks the export to stop after the row it writes.
    void Stop() { job_.running = false; }
    /// After the end message: the worker is waited for and the job lowered.
    void Finish();

private:
    RecordingExportJob job_;
    std::thread thread_;
};

/// The frames of a recording, one data record at a time.
class RecordedFrames {
public:
    virtual ~RecordedFrames() = default;
    virtual int FrameCount() const = 0;
    /// Frame k's values into Values(); false when its record cannot be read
    /// (Values() then holds zeros).
    virtual bool Load(int k) = 0;
    virtual const DynValuesHeader& Values() const = 0;
};

/// A recording of this program opened for an export.
class RecordingFile : public RecordedFrames {
public:
    RecordingFile();
    ~RecordingFile() override;
    /// False with the reason when the file cannot be read or holds no
    /// recorded data.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    int FrameCount() const override;
    bool Load(int k) override;
    const DynValuesHeader& Values() const override { return values_; }
    const StructSet& Settings() const { return settings_; }
    int Width() const;
    /// The version of the program that made the recording (major, minor,
    /// build, revision), from the file's main header.
    std::array<std::int32_t, 4> Version() const { return version_; }

private:
    std::unique_ptr<video::VideoFileReader> reader_;
    DynValuesHeader values_;
    StructSet settings_;
    std::vector<std::uint8_t> record_;
    std::array<std::int32_t, 4> version_{};
};

/// Calibration of the exported values, taken from the source.
struct ExportScale {
    bool calibrated = false;
    int units = 0;  ///< 0 cm, 1 inches
    double unitsPerPixel = 1.0;
};

/// How a recording's event values are calibrated, by the version of the
/// program that made it: new ones hold lengths and speeds in pixels, old
/// ones (3.x.x.0 to 3.x.x.3) lengths already calibrated and, from revision 2,
/// speeds in pixels; of another version the values cannot be told.
enum class RecordingAge { kNew, kOldSpeedInPixels, kOld, kUnknown };
RecordingAge AgeOfRecording(const std::array<std::int32_t, 4>& version);

/// One item of the export lists.
struct ExtractItem {
    int kind = 0;
    int source = 0;     ///< -1 for an experiment-wide combination
    int index = 0;      ///< number of the point, event or combination in its list
    int ordinal = 0;    ///< its value record among the values of its id
    std::string name;   ///< the event's or combination's own name
    std::string label;  ///< its text in the lists
    bool taken = false;
};

// ---- the Extractor (tracking-data CSV and DVT 2.0) ----

/// Item kinds of the Extractor.
enum ExtractKind : int {
    kExtractTime = 1,
    kExtractFrameNumber = 2,
    kExtractLed = 3,
    kExtractMarker = 4,
    kExtractBody = 5,
    kExtractMotion = 6,
    kExtractZoneEvent = 7,
    kExtractSequenceEvent = 8,
    kExtractSpeedEvent = 9,
    kExtractHeadingEvent = 10,
    kExtractAngleEvent = 11,
    kExtractHeadingToZoneEvent = 12,
    kExtractCombination = 15,
};

/// What a recording offers, in the order "Available Data" lists it.
std::vector<ExtractItem> BuildExtractItems(const StructSet& set, const DynValuesHeader& values, TrackingType tracking,
                                           int source);
/// The header line of the tracking-data CSV (with its line end).
std::string TrackCsvHeader(const std::vector<ExtractItem>& items, const ExportScale& scale);
/// One row; `k` counts the frames of the export from 0, `precision` 2 or 3.
void AppendTrackCsvRow(std::string& out, std::uint32_t k, const std::vector<ExtractItem>& items,
                       const DynValuesHeader& values, const ExportScale& scale, RecordingAge age, int precision);
/// One DVT 2.0 row; coordinates scaled to 0-1023 by the frame width.
void AppendDvtRow(std::string& out, std::uint32_t k, const DynValuesHeader& values, TrackingType tracking,
                  int frameWidth);
/// The DVT name of a data file name: its last three characters replaced by
/// "dvt", or ".dvt" appended to a name shorter than that.
std::string DvtNameOf(const std::string& dataName);

/// The whole CSV, frame by frame while the job runs (`precision` is read at
/// every row); progress every 100 rows, the end posted. False when the file
/// cannot be written (`error` names it).
bool ExportTrackCsv(RecordedFrames& frames, const std::vector<ExtractItem>& items, const ExportScale& scale,
                    RecordingAge age, const std::atomic<int>& precision, const std::filesystem::path& path,
                    RecordingExportJob& job, std::string* error = nullptr);
bool ExportDvt(RecordedFrames& frames, TrackingType tracking, int frameWidth, const std::filesystem::path& path,
               RecordingExportJob& job, std::string* error = nullptr);

// ---- the event export (event data per frame, event intervals) ----

enum RecordedEventKind : int {
    kEventZone = 7,
    kEventSequence = 8,
    kEventSpeed = 9,
    kEventHeading = 10,
    kEventAngle = 11,
    kEventHeadingToZone = 12,
    kEventPhotometry = 13,
    kEventGlobalCombination = 15,
    kEventInput = 16,
    kEventNthFrame = 17,
};

/// The recordings of a session the event export reads: slot 0 the behaviour
/// source, slots 1 to 3 the 465, 560 and 410 nm sources. A slot without a
/// recording is null.
struct EventSources {
    std::array<int, 4> source{0, -1, -1, -1};
    std::array<RecordedFrames*, 4> frames{};
    std::array<const StructSet*, 4> settings{};
    /// Frames of the export: slot 0's, or the fewest of the slots in use.
    int FrameCount() const;
};

/// The events the recordings hold, in the order "Available Events" lists them.
std::vector<ExtractItem> BuildEventItems(const EventSources& sources);
/// The item's text in the lists: its name in double quotes.
std::string EventItemText(const ExtractItem& item);
std::string EventDataHeader(const std::vector<ExtractItem>& items, const ExportScale& scale);
/// Intervals cannot be exported for the Nth-frame event alone.
bool IntervalsApplicable(const std::vector<ExtractItem>& items);
bool ExportEventData(const EventSources& sources, const std::vector<ExtractItem>& items, const ExportScale& scale,
                     RecordingAge age, const std::filesystem::path& path, RecordingExportJob& job,
                     std::string* error = nullptr);
/// Every interval in which an item was active: its name, the time of its
/// first and of its last active frame. A stopped export closes the interval
/// it was in at its last active frame.
bool ExportEventIntervals(const EventSources& sources, const std::vector<ExtractItem>& items,
                          const std::filesystem::path& path, RecordingExportJob& job, std::string* error = nullptr);

}  // namespace brennot

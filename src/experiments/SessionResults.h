#pragma once
// Session results and group statistics: sessions grouped by a session
// variable, each session's stored track replayed against its stored scene
// (time, track length, speed, entries and latency per zone), the group mean
// and standard deviation of every result, their names, and the three
// result tables (group table, session table, statistics file).
//
// A replay never touches the live sources: each session's zones are built
// from its own scene file, and its calibration comes from its own
// calibration file (or, without one, from its source).
//
// Threading: a results job runs on a worker thread; it reads files and the
// job's cancel flag only, and reports through the job's poster.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "experiments/AnalysisFiles.h"
#include "experiments/HZN_ExperimentList.h"

namespace brennot {

/// Progress, total and cancellation of one export or results job.
struct StoreJobControl {
    platform::MessagePoster* notify = nullptr;
    std::atomic<bool> running{true};
    std::atomic<std::int32_t> progress{0};
    std::atomic<std::int32_t> total{0};
    /// Posts kExportJobMessage with `wParam` and the job's progress as
    /// done << 32 | total (what the status bar's percentage is made of).
    void Post(std::uint64_t wParam) const
    {
        if (notify)
            notify->Post(kExportJobMessage, wParam,
                         ProgressPayload(static_cast<std::uint32_t>(std::max(0, progress.load())),
                                         static_cast<std::uint32_t>(std::max(0, total.load()))));
    }
};

struct SessionResult {
    double value0 = 0.0, value1 = 0.0, value2 = 0.0;
    std::int32_t value3 = 0;
    double value4 = 0.0;
    bool replayed = false;
    double Value(int parameter) const;
};

struct ParameterSummary {
    double mean = 0.0;
    double sd = 0.0;
    std::int32_t n = 0;  ///< sessions that were replayed
    std::string shortName;
    std::string name;  ///< with units
};

struct AnalysisGroup {
    std::string name;
    std::vector<int> sessions;                             ///< positions in the experiment's session list
    std::vector<std::vector<SessionResult>> results;       ///< [element][session of the group]
    std::vector<std::vector<ParameterSummary>> summaries;  ///< [element][parameter]
};

/// How lengths are reported.
enum class LengthUnit { kPixels, kMetres, kInches };

/// The calibration a session's lengths are converted with.
struct SessionScale {
    bool calibrated = false;
    LengthUnit unit = LengthUnit::kPixels;
    double unitsPerPixel = 1.0;
    /// A length in pixels in the reported unit (metres for centimetres).
    double Length(double pixels) const;
};

class SessionResults {
public:
    SessionResults(const HZN_ExperimentList& list, const AnalysisElements& elements) : list_(list), elements_(elements)
    {
    }

    /// Groups the current experiment's included sessions that have a track
    /// of positive duration: one per session ("Session%d_Cam%d") for d < 0,
    /// else by session variable d formatted "%d", "%.2f" or "%s", in the
    /// order the keys first occur.
    void BuildGroups(int descriptor);
    /// Replays every group, posting 0 after each session and at the end 2
    /// (complete) or 1 (cancelled: false).
    bool ComputeAll(StoreJobControl& job);
    bool ComputeGroup(int g, StoreJobControl& job);
    /// Replays one session's track into its result records for every element.
    bool ReplaySession(const HZN_Trial& session, std::vector<SessionResult>& out) const;

    const std::vector<AnalysisGroup>& Groups() const { return groups_; }
    bool HasGroupedSessions() const { return !groups_.empty() && !groups_.front().sessions.empty(); }

    /// The tables; false when the file cannot be saved.
    bool WriteGroupResultsTable(const std::filesystem::path& path) const;
    bool WriteSessionResultsTable(const std::filesystem::path& path) const;
    bool WriteGroupStatisticsFile(const std::filesystem::path& path) const;
    /// The group table when the experiment groups by a variable, else the session table.
    bool WriteResultsTable(const std::filesystem::path& path) const;

    /// The scale of a session (its calibration file, else its source's).
    SessionScale ScaleOf(const HZN_Trial& session) const;

private:
    std::string Header(const char* first) const;
    std::string Row(const HZN_Trial& s, const AnalysisGroup& g, std::size_t member) const;
    void NameParameters(AnalysisGroup& g, LengthUnit unit) const;

    const HZN_ExperimentList& list_;
    const AnalysisElements& elements_;
    std::vector<AnalysisGroup> groups_;
    int descriptor_ = -1;
    LengthUnit unit_ = LengthUnit::kPixels;
};

/// Mean and sample standard deviation as the statistics tables give them:
/// each deviation rounded to single precision and squared in single
/// precision, the squares summed in double precision.
void MeanAndDeviation(const std::vector<double>& values, double& mean, double& sd);

}  // namespace brennot

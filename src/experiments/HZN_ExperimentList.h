#pragma once
// The experiment database of one root folder: the experiments sorted by
// number, the current experiment, session and overlay, the session mode,
// the guard flags that the settings code consults, the analysis interval,
// the per-source session counters and the list's lock.
//
// The list reaches the sources only through ExperimentSources, which the
// program fills with its channels; tests give it a plain stand-in.
//
// Threading: used on the user-interface thread. The jobs that rewrite
// session files run one at a time on a worker thread and hold lock() around
// each single-session file operation; a source's engine lock may be taken
// under it (never the other way round).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/design/HZN_Arena.h"
#include "engine/frames/TrackingType.h"
#include "experiments/HZN_Experiment.h"
#include "experiments/SceneFiles.h"
#include "experiments/SessionCalibration.h"
#include "platform/PostedMessages.h"
#include "platform/RecursiveLock.h"

namespace brennot {

/// What the experiment store asks of the program's sources.
class ExperimentSources {
public:
    virtual ~ExperimentSources() = default;
    virtual int SourceCount() const = 0;
    /// The frame rate of source i (frames per second).
    virtual double FrameRate(int source) const = 0;
    /// The tracking type of source i.
    virtual brennot::TrackingType TrackingType(int source) const = 0;
    /// Sets source i's skip-event-evaluation flag under its engine lock.
    virtual void SetSkipEventEvaluation(int source, bool skip) = 0;
    /// Whether source i has its source window and video view open.
    virtual bool HasSourceViews(int source) const = 0;

    /// Runs `f` on source i's arena (null when it has none) under the
    /// source's engine lock; false when the source cannot be reached.
    virtual bool WithArena(int source, const std::function<void(HZN_Arena* arena, int width, int height)>& f)
    {
        (void)source;
        (void)f;
        return false;
    }
    /// Source i's calibration; false when it has none to give.
    virtual bool GetCalibration(int source, SessionCalibration& out) const
    {
        (void)source;
        (void)out;
        return false;
    }
    virtual void SetCalibration(int source, const SessionCalibration& c)
    {
        (void)source;
        (void)c;
    }
    /// Calibration units per pixel of source i.
    virtual double CalibUnitsPerPixel(int source) const
    {
        (void)source;
        return 1.0;
    }
    virtual int FrameHeight(int source) const
    {
        (void)source;
        return 480;
    }
    /// Saves source i's background image when it has a ready one (body
    /// tracking); false when there is none.
    virtual bool SaveBackground(int source, const std::filesystem::path& path)
    {
        (void)source;
        (void)path;
        return false;
    }
    virtual bool IsPhotometryRole(int source) const
    {
        (void)source;
        return false;
    }
    /// Replaces source i's arena by a photometry file's fibre zones and sets
    /// each fibre's signal windows (under the source's engine lock).
    virtual void ApplyFiberLayout(int source, std::unique_ptr<HZN_Arena> arena,
                                  const std::vector<std::array<double, 3>>& windows)
    {
        (void)source;
        (void)arena;
        (void)windows;
    }

    /// Source i's zone sequences, each as its steps (arena zone positions).
    virtual std::vector<std::vector<std::int32_t>> ZoneSequences(int source) const
    {
        (void)source;
        return {};
    }
    /// Whether an object lost for `delay` seconds ends a zone visit or a
    /// sequence attempt (the program's event settings).
    virtual void InterruptSettings(bool& on, double& delay) const
    {
        on = true;
        delay = 5.0;
    }

    /// Source i's scene as a scene file holds it (taken under its engine lock).
    SceneData SceneOf(int source);
};

/// Progress of the experiment-list jobs (wParam 0 one session done, 1 the
/// end; lParam the sessions done << 32 | the job's total).
inline constexpr std::uint32_t kSceneJobMessage = 1042;
/// The lParam of the progress messages: done << 32 | total.
inline std::int64_t ProgressPayload(std::uint32_t done, std::uint32_t total)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(done) << 32) | total);
}
/// Progress of the export and results jobs (wParam 0 step, 1 end or
/// cancelled, 2 results ready, 3 one row written).
inline constexpr std::uint32_t kExportJobMessage = 1041;

/// Jobs of the experiment-list worker, by their job codes.
enum SceneJob : int {
    kSaveAllScenes = 0,
    kAddArenaShape = 1,
    kAddZone = 2,
    kAddZoneShape = 3,
    kRemoveArenaShape = 4,
    kRemoveAllArenaShapes = 5,
    kRemoveZone = 6,
    kRemoveZoneShape = 7,
    kRemoveAllZoneShapes = 8,
    kSaveAllCalibrations = 9,
    kUpdateCalibrationHeads = 10,
};

enum SessionMode : std::int32_t {
    kViewSessionsAsRecorded = 0,
    kAnalyzeSessionData = 1,
    kAddNewSessions = 2,
};

/// hours, minutes, seconds and the same as seconds.
struct AnalysisTime {
    std::int32_t hours = 0, minutes = 0, seconds = 0;
    double totalSeconds = 0.0;
    static AnalysisTime FromSeconds(double s);
};

/// Job families that have their own running flag and progress.
enum class StoreJob : int { kSessionExport = 0, kGroupExport = 1, kFrameExport = 2, kSceneUpdate = 3 };

class HZN_ExperimentList {
public:
    explicit HZN_ExperimentList(ExperimentSources* sources = nullptr);
    virtual ~HZN_ExperimentList();
    HZN_ExperimentList(const HZN_ExperimentList&) = delete;
    HZN_ExperimentList& operator=(const HZN_ExperimentList&) = delete;

    void SetSources(ExperimentSources* sources) { sources_ = sources; }
    ExperimentSources* Sources() const { return sources_; }
    /// The number of sources of the running configuration (8 without sources).
    int SourceCount() const;

    // ---- Loading (ExperimentListFolder.cpp) -----------------------------
    /// Fills the list from a database root folder: every sub-folder whose
    /// own-named files are present, in the earlier layout (.bnst beside the
    /// experiment files, no overlays) or the later one (.bnov), sorted by
    /// experiment number (equal numbers in folder-name order). Damaged
    /// experiments are logged and left out.
    void LoadFromFolder(const std::filesystem::path& root);
    /// Reads one experiment and appends it. An empty overlay path reads no
    /// overlays. False (nothing appended) when a file is damaged.
    bool ReadExperiment(const std::filesystem::path& folder, const std::string& name,
                        const std::filesystem::path& experimentFile, const std::filesystem::path& indexFile,
                        const std::filesystem::path& overlayFile, std::string* error = nullptr);
    /// Reads experiment i again from its folder (after a conversion).
    bool ReloadExperiment(int i, std::string* error = nullptr);
    const std::filesystem::path& Root() const { return root_; }
    void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
    /// Runs before the scan when the renamed-folder check is on (the repair
    /// itself lives with its dialog).
    void SetRenamedFolderCheck(std::function<void(const std::filesystem::path& root)> check)
    {
        renamedFolderCheck_ = std::move(check);
    }

    // ---- Experiments and current selection ------------------------------
    int ExperimentCount() const { return static_cast<int>(experiments.size()); }
    HZN_Experiment* Experiment(int i) const;
    HZN_Experiment* CurrentExperiment() const { return Experiment(currentExperiment_); }
    std::filesystem::path ExperimentFolder(int i) const;
    /// Appends an experiment (the list owns it) and keeps the order by number.
    HZN_Experiment* AddExperiment(std::unique_ptr<HZN_Experiment> e);
    void ClearExperiments();
    void SortByNumber();
    /// The number a new experiment gets: the last experiment's + 1, 0 for the first.
    std::int32_t NextExperimentNumber() const;

    void SetCurrentExperiment(int i) { currentExperiment_ = i; }
    int GetCurrentExperiment() const { return currentExperiment_; }
    void SetCurrentSession(int i) { currentSession_ = i; }
    int GetCurrentSession() const { return currentSession_; }
    void SetCurrentOverlay(int i) { currentOverlay_ = i; }
    int GetCurrentOverlay() const { return currentOverlay_; }
    /// Makes experiment i current, marks it opened and enters the default
    /// session mode. False (nothing changed) for an index out of range or an
    /// experiment with obsolete one-wavelength photometry (message in `refusal`).
    bool SelectExperiment(int i, std::string* refusal = nullptr);

    void ClearOpenedMarks();
    void MarkExperimentOpened(int n);
    bool CurrentExperimentHasSessions() const;
    bool CurrentExperimentIsEmpty() const { return !CurrentExperimentHasSessions(); }
    int CountIncludedSessions() const;

    // ---- Session modes --------------------------------------------------
    std::int32_t GetSessionMode() const { return sessionMode_; }
    void SetSessionMode(std::int32_t m) { sessionMode_ = m; }
    bool IsViewSessionsMode() const { return sessionMode_ == kViewSessionsAsRecorded; }
    bool IsAnalyzeSessionDataMode() const { return sessionMode_ == kAnalyzeSessionData; }
    bool IsAddNewSessionsMode() const { return sessionMode_ == kAddNewSessions; }
    bool IsReviewMode() const { return IsViewSessionsMode() || IsAnalyzeSessionDataMode(); }
    std::int32_t GetDefaultSessionMode() const { return defaultSessionMode_; }
    void SetDefaultSessionMode(std::int32_t m) { defaultSessionMode_ = m; }

    // ---- Guard flags ----------------------------------------------------
    bool IsSceneCopy() const { return sceneCopy_; }
    void SetSceneCopyFlag(bool on) { sceneCopy_ = on; }
    bool IsLoadingSettings() const { return loadingSettings_; }
    void SetLoadingSettings(bool on) { loadingSettings_ = on; }
    bool IsLoadingOverlay() const { return loadingOverlay_; }
    void SetLoadingOverlay(bool on) { loadingOverlay_ = on; }
    bool IsApplyingOwnOverlay() const { return applyingOwnOverlay_; }
    void SetApplyingOwnOverlay(bool on) { applyingOwnOverlay_ = on; }
    bool IsSwitchingTrackingMode() const { return switchingTrackingMode_; }
    void SetSwitchingTrackingMode(bool on) { switchingTrackingMode_ = on; }
    /// Raised while property windows are refilled (nothing they set is
    /// written back). Held only through a PropertiesUpdate scope; scopes
    /// nest, and the flag falls when the outermost one ends.
    bool IsUpdatingProperties() const { return propertiesUpdates_ > 0; }
    /// Raises the updating-properties flag for its lifetime, on every path
    /// out (an early return or an exception included). An inner scope
    /// leaves the flag raised for the outer one.
    class [[nodiscard]] PropertiesUpdate {
    public:
        explicit PropertiesUpdate(HZN_ExperimentList& list) : list_(list) { ++list_.propertiesUpdates_; }
        ~PropertiesUpdate() { --list_.propertiesUpdates_; }
        PropertiesUpdate(const PropertiesUpdate&) = delete;
        PropertiesUpdate& operator=(const PropertiesUpdate&) = delete;

    private:
        HZN_ExperimentList& list_;
    };
    /// Set while the list's files are being worked on (a job, or the
    /// event values read back from the current overlay's settings file).
    bool IsBusy() const { return busy_; }
    void SetBusy(bool on) { busy_ = on; }
    /// True while any of the activities above forbids rewriting single settings records.
    bool IsSettingsUpdateBlocked() const
    {
        return loadingSettings_ || switchingTrackingMode_ || IsUpdatingProperties() || sceneCopy_;
    }

    // ---- Cameras --------------------------------------------------------
    std::int32_t GetCameraCount() const { return cameraCount_; }
    /// Stores the count, clears the counters and sets the first `count` to 1.
    void SetCameraCount(std::int32_t count);
    /// From the current experiment's sessions: each adds 1 to its source's
    /// counter (and, with `withPhotometry`, to its photometry sources' above
    /// 0); the count becomes the highest source index + 1, at most the
    /// number of sources.
    void CountCamerasOfCurrentExperiment(bool withPhotometry = false);
    const std::array<std::int32_t, kStoreSources>& CameraCounters() const { return cameraCounters_; }
    bool SourceViewsDifferFromCameras() const;

    // ---- Analysis interval ----------------------------------------------
    bool IsWholeSession() const { return wholeSession_; }
    void SetWholeSession(bool on) { wholeSession_ = on; }
    const AnalysisTime& AnalysisStart() const { return analysisStart_; }
    const AnalysisTime& AnalysisEnd() const { return analysisEnd_; }
    void SetAnalysisInterval(double startSeconds, double endSeconds);
    /// 0:00:00 to the first included session's duration (0:01:00 without sessions).
    void ResetAnalysisInterval();
    /// First and one-past-last frame the analysis evaluates.
    std::pair<std::int32_t, std::int32_t> GetAnalysisFrameRange(std::int32_t totalFrames) const;

    /// The suffix naming the tracked part in result columns.
    std::string GetTrackPartLabel(bool wholeAnimal, int ledIndex, int markerIndex) const;

    // ---- Jobs -----------------------------------------------------------
    /// Stores the job's total, zeroes its progress, raises its running flag
    /// and lets the sources skip event evaluation while the job replays
    /// sessions. SceneUpdate runs only for database 4.1.1 and 4.1.2 or later;
    /// false when nothing was prepared.
    bool PrepareJob(StoreJob job);
    /// Lowers the running flag and lets the sources evaluate events again.
    void FinishJob(StoreJob job);
    bool IsJobRunning(StoreJob job) const { return jobRunning_[static_cast<int>(job)]; }
    std::int32_t JobProgress() const { return jobProgress_; }
    std::int32_t JobTotal() const { return jobTotal_; }
    void AdvanceJob() { ++jobProgress_; }

    // ---- Session files (SessionFileJobs.cpp) -----------------------------
    void SetNotificationWindow(platform::MessagePoster* poster) { notify_ = poster; }
    /// The folder of the current experiment's session scene and calibration
    /// files: the experiment folder for 4.1.1, the current overlay's folder
    /// from 4.1.2 on; empty for other versions or without a current experiment.
    std::filesystem::path SessionFileFolder() const;
    /// Runs one experiment-list job on the current experiment, one session
    /// at a time under lock(), posting kSceneJobMessage after each session
    /// and at the end. `zone` and `shape` are the edit's indices (job 3:
    /// the zone; jobs 4, 6, 8: the item; job 7: zone and shape). Each
    /// session's file is checked against its own counts before it is
    /// changed; a session whose file does not hold the item keeps its file.
    /// Returns the number of files changed.
    int RunSceneJob(int job, int zone = -1, int shape = -1);
    /// Appends the session just recorded by `source` to the current
    /// experiment and writes its scene, calibration and background into
    /// every overlay folder that exists (4.1.1: its scene into the
    /// experiment folder). The session is copied into the experiment, in
    /// the record layout of the experiment's own version; without an
    /// identifier it gets the next one.
    bool AddRecordedSession(const HZN_Trial& session, std::string* error = nullptr);
    /// Writes one session's scene or calibration from its source.
    bool SaveSessionScene(int session);
    bool SaveSessionCalibration(int session);
    /// Lays each session's stored scene against its source's scene and sets
    /// the scene marks (4.1.2 and later).
    void CheckSessionScenes(bool compareZones);
    /// Lays a stored scene onto the session's source (marks on failure).
    bool ReadSessionScene(const std::filesystem::path& path, HZN_Trial& session);
    bool ReadSessionCalibration(const std::filesystem::path& path, const HZN_Trial& session);
    bool WriteSessionScene(const std::filesystem::path& path, HZN_Trial& session);
    bool WriteSessionCalibration(const std::filesystem::path& path, const HZN_Trial& session);
    /// Restores the fibre layout of each photometry file of the session
    /// (465, 410, 560 nm) into the source that recorded it. Returns how many
    /// layouts were applied.
    int LoadSessionPhotometryLayout(int session);
    /// Loads a session's scene and calibration from the current overlay's folder.
    void LoadSessionSceneAndCalibration(int session);
    bool CurrentExperimentHasSceneMismatch() const;
    bool CurrentExperimentHasMissingScene() const;
    bool HasExperimentNamed(const std::string& name) const;

    /// Guards the single-session file rewrites of the jobs.
    platform::RecursiveLock& lock() { return lock_; }

    std::vector<std::unique_ptr<HZN_Experiment>> experiments;

private:
    void Post(std::uint32_t message, std::uint64_t wParam);

    ExperimentSources* sources_ = nullptr;
    platform::MessagePoster* notify_ = nullptr;
    std::filesystem::path root_;
    std::function<void(const std::filesystem::path&)> renamedFolderCheck_;
    int currentExperiment_ = -1;
    int currentSession_ = -1;
    int currentOverlay_ = -1;
    bool sceneCopy_ = false;
    bool loadingSettings_ = false;
    bool loadingOverlay_ = false;
    bool applyingOwnOverlay_ = false;
    bool switchingTrackingMode_ = false;
    int propertiesUpdates_ = 0;  ///< live PropertiesUpdate scopes
    bool busy_ = false;
    std::int32_t jobProgress_ = 0;
    std::int32_t jobTotal_ = 0;
    std::array<bool, 4> jobRunning_{};
    std::int32_t cameraCount_ = 1;
    std::int32_t sessionMode_ = kAnalyzeSessionData;
    std::int32_t defaultSessionMode_ = kAnalyzeSessionData;
    bool wholeSession_ = true;
    AnalysisTime analysisStart_;
    AnalysisTime analysisEnd_;
    std::array<std::int32_t, kStoreSources> cameraCounters_{1, 0, 0, 0, 0, 0, 0, 0};
    platform::RecursiveLock lock_{platform::LockRank::kExperimentList, "experiment list"};
};

}  // namespace brennot

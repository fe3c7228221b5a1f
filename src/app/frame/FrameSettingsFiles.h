#pragma once
// The main frame's settings and overlays: Save and Load Settings, the
// checks of a settings file before it is read, the factory defaults, the
// current experiment's settings files and the records written into its
// overlay's file after each change, the background images beside a file,
// and the settings windows refilled afterwards.
//
// Threading: user-interface thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsFileCheck.h"

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

class FrameSettingsFiles {
public:
    FrameSettingsFiles(FrameCore& core, AppContext& app, FramePorts& ports);

    /// Save Settings As: with a current experiment its settings file (binary
    /// from database 4.1.3 on, else text) under the chosen name, proposed in
    /// the current overlay's folder; without one the text settings of every
    /// source. An existing file is overwritten only when the user agrees;
    /// the experiment's own file is refused while it holds sessions.
    void SaveSettingsAs();
    /// Save Settings: into the current experiment's own settings file, or
    /// through the save dialog when no experiment is current.
    void SaveSettings();
    /// Load Settings: a settings file (binary or text, told by its first
    /// bytes) applied to every source with the frames held back; a file the
    /// readers refuse changes nothing and says why.
    void LoadSettings();
    /// A settings file (binary or text, told by its first bytes) applied to
    /// every source with the frames held back; refused files and a failure
    /// while applying change nothing. Afterwards the settings are scaled to
    /// open video files of another size (C112), the background images
    /// beside the file are loaded, and the file becomes the current
    /// settings path (C114). A missing file gives the factory defaults
    /// (an overlay: nothing). `startup`: the settings the program starts
    /// with, said in the start-up words (C113, C961, C963); an empty path
    /// at start-up is said too (C965) and loads nothing.
    bool LoadSettingsAndRefresh(const std::filesystem::path& path, bool startup = false);
    /// How a settings file is only checked. `kCheckOnly` (the overlay picker
    /// of a new experiment): its head, the whole file and, with live
    /// cameras, its frame size. `kCompatibility` (an overlay taken into the
    /// current experiment): the same, and whether the experiment's recorded
    /// sessions can be read with it.
    enum class SettingsCheck { kCheckOnly, kCompatibility };
    /// A check in the loader's words that changes nothing: not the set-up,
    /// the record index nor the current settings path. False (said) when
    /// the file cannot be used.
    bool CheckSettingsFile(const std::filesystem::path& path, SettingsCheck check);
    /// After new settings or the factory defaults: the settings windows
    /// that exist show them (Global Config; each source's Source, Scene,
    /// Tracking Events, Zone Sequences and Combination Events windows and a
    /// photometry source's visualisation window; Global Combo, Input Events
    /// and the event statistics).
    void RefreshSettingsWindows();
    /// Before new settings or the factory defaults: the first `count`
    /// sources' connections, events, combinations, sequences and arena (a
    /// photometry source keeps an empty one), the global combinations, the
    /// records of them, the edit selections, the statistics and the views'
    /// drawing; the reconstruction takes its selections again when asked.
    void ClearAllSourceDefinitions(int count, bool resetReconstruction);
    /// A new overlay made from another overlay's file: its tracking mode,
    /// tracking and behavioural records only, after the same checks of the
    /// file as any binary settings file; a refused file is said ("Problem
    /// loading selected overlay...") and changes nothing.
    bool LoadOverlayTrackingSettings(const std::filesystem::path& path);
    /// The background images beside a settings file, for its first
    /// `sources` sources (C115 for each with `logEach`); a source without
    /// one stops using a background. Returns how many were loaded.
    int LoadBackgroundImages(const std::filesystem::path& settingsFile, int sources, bool logEach);
    /// Every source's ready background beside the settings file.
    void StoreBackgroundImages(const std::filesystem::path& settingsFile);
    /// The loaded settings were made for another frame size: a whole file
    /// or overlay brings its size to file sources without a video, else each
    /// source's arena, zones and calibration are scaled to its frame, said
    /// once (C112). True when something was scaled.
    bool RescaleLoadedSettings(int storedWidth, int storedHeight);
    /// Whether the file may be loaded into the set-up as it stands (an
    /// experiment with recorded sessions, live cameras); see SettingsFileCheck.
    settings::SettingsFileFit CheckSettingsFileFits(const std::filesystem::path& path);
    /// Restore Factory Settings: factory defaults with the experiment
    /// forgotten, the windows refilled without writing anything back. The
    /// experiment's settings file keeps what it holds.
    bool RestoreFactorySettings();
    /// Every source, the program's records and the shared tracking mode
    /// back to the defaults (C107), with each source's frames held back
    /// meanwhile; with files the file data mode follows the open files and
    /// the files close; the views lose what they showed of the old design;
    /// live cameras then track as at start-up. `forgetExperiment`: no
    /// experiment is current afterwards. False (said) when the defaults
    /// could not be applied.
    bool ApplyFactoryDefaults(bool forgetExperiment);
    /// The same for one source (its design and its view; no C107).
    bool ApplySourceFactoryDefaults(int source);
    /// The settings file of the last full load; empty after factory defaults.
    const std::filesystem::path& CurrentSettingsPath() const { return settingsPath_; }
    /// The settings file of experiment `index` in overlay `overlay`.
    std::filesystem::path ExperimentSettingsFileOf(int index, int overlay) const;
    /// The settings file of the current experiment: its master overlay's
    /// (overlay 0's folder from database 4.1.2 on); empty with no experiment.
    std::filesystem::path ExperimentSettingsFile() const;
    /// The settings file of the overlay in use, which Save Settings writes
    /// and the overlay's records go into; empty with no experiment.
    std::filesystem::path OverlaySettingsFile() const;
    /// Where the settings dialogs start without an experiment: the file last
    /// loaded, else the data folder.
    std::filesystem::path SettingsDialogStart() const;

    /// Told when one settings record of the current experiment changed
    /// (10000: the experiment's global record); the record saver listens.
    std::function<void(int recordType)> settingsRecordChanged;

    // ---- The current experiment's settings file (FrameOverlaySettings.cpp)
    /// What the experiment list says about writing a changed setting there.
    settings::OverlaySettingsTarget OverlayTarget() const;
    /// After one setting changed: rewrites its record (type and keys as the
    /// record index has them) in the current experiment's settings file, or
    /// the whole file for a database before 4.1.3. Nothing is written while
    /// the list loads settings, switches the tracking mode or refreshes the
    /// property views. A failed write is logged.
    settings::RecordSaveResult SaveSettingsRecord(std::uint16_t type, int view = -1, int sub = -1, int third = -1);
    /// The same for the video-compression record (an older file keeps its older form).
    settings::RecordSaveResult SaveMpegQualityRecord();
    /// One settings record named by its type and keys.
    struct OverlayRecordKey {
        std::uint16_t type;
        int view;
        int first;
        int second;
    };
    /// Writes the records into the current overlay's settings file (from
    /// database 4.1.3 on one by one in place, before it the whole file
    /// once). Nothing while the writers are held back. False when nothing
    /// or not everything was written.
    bool SaveOverlayRecords(const std::vector<OverlayRecordKey>& records);
    /// After an arena was added or changed: each behaviour source's arena
    /// and source records.
    bool SaveArenaRecords();
    /// After a shape of the arena was added (-1: the last one) or changed:
    /// that shape of each behaviour source's arena, and the arena.
    bool SaveArenaShapeRecord(int shape = -1);
    /// After a shape of a zone changed: that shape and its zone, in each
    /// behaviour source (`behavioural`) or each other source that has the zone.
    bool SaveZoneShapeRecord(int zone, int shape, bool behavioural);
    /// After a zone was added: the newest zone of each such source with its
    /// shapes (a fibre with its windows), then the arena.
    bool SaveZoneRecords(bool dynamicZone, bool behavioural);
    /// The analysis parameters and the excluded sessions of the current
    /// overlay (before database 4.1.3 the whole settings file).
    bool SaveAnalysisParameters();
    /// An overlay made current: its excluded sessions (".bnes") and its
    /// analysis parameters (".bnap", beside `settingsFile`) over the
    /// analysis elements its settings made.
    void ReadOverlayAnalysisFiles(const std::filesystem::path& settingsFile);
    bool SaveExcludedSessions();
    /// The writers of the current overlay write nothing: no experiment, or
    /// the windows are being refilled (the list's flags, a layout rebuild).
    bool OverlayWritesBlocked() const;
    /// Set by the window while it rebuilds its docking layout.
    bool rebuildingLayout = false;
    /// Saves every setting into the current experiment's settings file
    /// (binary from database 4.1.3 on, the record index then describing it;
    /// text before); the file stays read-only between saves. False (logged)
    /// when it could not be written, or without a current experiment.
    bool SaveExperimentSettings();
    /// After the settings were saved with an overlay current: the status
    /// bar names it ("Current Overlay: ...") and C116 says it was saved.
    void ReportOverlaySaved();
    /// Loads the current experiment's settings (from 4.1.2 on those of its
    /// master overlay, which becomes current) with the loading flag raised;
    /// from 4.1.3 on the record index then describes that file. A missing or
    /// refused file is shown and changes nothing; false then.
    bool LoadExperimentSettings(bool startup = false);
    /// Gives the photometry events of `source` the fibre their records in
    /// the current overlay's settings file hold, with the experiment list
    /// busy meanwhile. Returns how many events changed.
    int LoadOverlayEventValues(int source);
    /// A session's photometry events: their fibres from the overlay's file,
    /// the session's fibre layouts, and no event left on a fibre the layout
    /// lacks (zone -1).
    void LoadPhotometrySessionEvents(int session, int source);

private:
    /// What every read of a settings file checks first: the file there, of
    /// a kind and version this program reads, whole. A refusal is said in
    /// the words of the loader that reads it (an experiment's overlay from
    /// database 4.1.3 on speaks of overlays); a missing file given to `load`
    /// gives the factory defaults (an overlay: nothing). `bytes` gets the file.
    bool SettingsFileReadable(const std::filesystem::path& path, bool startup, bool load,
                              std::vector<std::uint8_t>& bytes);

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    /// The settings file of the last full load.
    std::filesystem::path settingsPath_;
};

}  // namespace brennot::frame

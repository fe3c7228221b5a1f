#pragma once
// The "Global Config" window without Qt: its rows on a PropGridModel, the
// refill from the current settings, the one handler that applies a change to
// every source and saves its settings record, the rows shown by tracking mode
// and the rows locked while recording. Everything outside the engines and
// the settings records is reached through GlobalConfigPorts.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "properties/PropGridModel.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsContext.h"

namespace brennot::properties {

/// The settings-window services the frame gives the property windows.
class WindowPorts {
public:
    virtual ~WindowPorts() = default;
    virtual settings::SettingsContext Settings() = 0;
    /// The sources exist and the main frame is not closing.
    virtual bool Ready() const = 0;
    virtual bool PhotometryMode() const = 0;
    /// The live-camera configuration.
    virtual bool CameraConfiguration() const = 0;
    /// Rewrites one record of the current overlay's settings file.
    virtual void SaveRecord(std::uint16_t type, int view = -1, int sub = -1) = 0;
    virtual void SaveMpegQualityRecord() = 0;
    /// A line in the program's log and the capture log, and in the messages pane.
    virtual void LogBoth(const char* code, const std::string& text) = 0;
    virtual void Beep() = 0;
    virtual void Warn(const std::string& text) = 0;
};

class GlobalConfigPorts : public WindowPorts {
public:
    /// The recording connection is the older acquisition system.
    virtual bool OlderRecordingSystem() const = 0;
    virtual bool HasExperimentStore() const { return true; }
    /// The current experiment holds recorded sessions: what they were
    /// recorded with (frame rate, frame size, animals) must stay.
    virtual bool ExperimentHasSessions() const = 0;
    /// A folder picker; empty when cancelled.
    virtual std::string ChooseFolder(const std::string& title, const std::string& start) = 0;
    virtual std::string RecordingFolder() const = 0;
    /// Stores the folder, gives it to every engine and reloads the experiment list.
    virtual void SetRecordingFolder(const std::string& folder) = 0;
    virtual std::vector<int> CameraFrameRates() = 0;
    /// The sources took a new frame rate: the camera sources' Source windows
    /// read their cameras' limits again.
    virtual void CameraFrameRateApplied() = 0;
    virtual std::vector<std::pair<int, int>> FrameSizes() = 0;
    virtual void ApplyFrameResolution(int width, int height) = 0;
    /// The drawn layers' transparency: 0 arenas and zones, 1 trajectories, 2 objects.
    virtual void SetLayerTransparency(int layer, float transparency) = 0;
    virtual void RefreshRecordingControls() = 0;
    /// The thread counts the image loops may be given, and the count they
    /// take at the next start of the program (read once, as it starts).
    virtual std::vector<int> ProcessingThreadOptions() const = 0;
    virtual int ProcessingThreadsAtNextStart() const = 0;
    virtual void SetProcessingThreadsAtNextStart(int threads) = 0;
    /// The external equipment's sender: a connection attempt returns
    /// 0 connected, 1 no socket, 2 no network, 3 node not reached.
    virtual bool SenderConnected() = 0;
    virtual int ConnectSender(const std::string& node) = 0;
    virtual void DisconnectSender() = 0;
};

/// Row ids of the window.
enum GlobalRow : PropItemId {
    kGlobalFile = 750,
    // The camera frame rate row (751) is declared as settings::setting::kCameraFrameRate.
    kGlobalResolution = 752,
    kGlobalRecFolder = 753,
    kGlobalFileRate = 754,
    kGlobalFileResolution = 755,
    kGlobalRecordingRate = 758,
    kGlobalRestartOption = 759,
    kGlobalCompression = 760,
    // The MPEG-4 quality row (763) is declared as settings::setting::kMpeg4Quality.
    kGlobalLayers = 764,
    // The layer rows (765-767) are declared as settings::setting::kSceneTransparency,
    // kTrajectoryTransparency and kObjectTransparency.
    kGlobalExperiment = 768,
    // The speed averaging row (769) is declared as settings::setting::kSpeedAveraging.
    // The animals row (770) is declared as settings::setting::kSingleAnimal.
    kGlobalEvents = 771,
    // The event option rows (772-774) are declared as settings::setting::kComputeEventsWhenArmed,
    // kInterruptEventsWhenLost and kInterruptWait.
    kGlobalEquipmentCat = 775,
    kGlobalEquipment = 776,
    kGlobalNetBiosName = 777,
    kGlobalCoordinates = 778,
    kGlobalSendArmed = 779,
};

/// Recording-rate option (1-6) to frames per second, and back.
int RecordingRateOfOption(int option);
int OptionOfRecordingRate(int fps);
/// The recording-rate row's option of a rate in force that is none of the
/// six (a source's own 25 or 60 fps): the first source's frame rate.
constexpr int kRecordingRateOfSource = 0;

class GlobalConfigWindow {
public:
    explicit GlobalConfigWindow(GlobalConfigPorts& ports);
    GlobalConfigWindow(const GlobalConfigWindow&) = delete;
    GlobalConfigWindow& operator=(const GlobalConfigWindow&) = delete;

    PropGridModel& Grid() { return grid_; }
    /// The rows, then (when the sources exist) the refill and the rows of
    /// tracking mode `trackingMode`.
    void Create(int trackingMode);
    /// Every row from the current settings (the handler applies nothing meanwhile).
    void Update();
    void UpdateItemsForTrackingMode(int mode);
    void DisableForRecording() { SetRecordingLock(true); }
    /// Editable again, but for the experiment-bound rows.
    void EnableAfterRecording() { SetRecordingLock(false); }
    /// The frame rate, frame size and animals rows are read-only while the
    /// current experiment holds sessions, else as the recording leaves them.
    void LockExperimentBoundItems();
    void ClearGridSelection() { grid_.ClearSelection(); }
    void RedrawGrid() { grid_.RedrawGrid(); }
    void OnGridNotify(int code, PropItemId id);
    bool Updating() const { return updating_; }

private:
    /// The recording-rate row shows `fps`, the first source's recording rate.
    void ShowRecordingRate(int fps);
    void Build();
    void SetRecordingLock(bool locked);
    void ChooseRecordingFolder();
    void ReportConnection(int status, const std::string& node);
    void DisconnectEquipment();
    void ChangeEquipmentNode(const std::string& node);
    void SaveForEverySource(std::uint16_t type);
    /// The records that keep a whole-number setting: its own, and each
    /// source's that repeats it.
    void SaveSettingRecords(const settings::SettingRecord& s);
    /// A declared setting's row changed: its value through the set path to
    /// the program or to every source, and its record saved.
    void ApplySetting(const settings::SettingRecord& s, PropItem& item);
    /// A decimal setting's change: the one set path, the layer drawn with it, its records saved.
    void ApplyDecimalSetting(const settings::SettingRecord& s, PropItem& item);
    /// The speed averaging interval the engines use, into its item.
    void ShowSpeedAveraging();
    /// The frame rate row's change, applied: the speed window, the log line
    /// and the rates in force shown.
    void FrameRateApplied(PropItem& item);

    GlobalConfigPorts& ports_;
    PropGridModel grid_;
    bool updating_ = false;
    bool recordingLocked_ = false;
    std::vector<std::pair<int, int>> sizes_;
};

}  // namespace brennot::properties

#pragma once
// The "Source n" window without Qt: the settings of one source on a
// PropGridModel (its camera or photometry device, its video file, what its
// recordings hold and draw, its sync outputs and its calibration), the
// refill from the source, the handler of every row, the rows locked while
// the source records, and Copy Settings to All Sources. The frame, the
// trigger box and the dialogs are reached through SourceWindowPorts.

#include <array>
#include <cstdint>
#include <string>

#include "properties/GlobalConfigWindow.h"
#include "properties/PropGridModel.h"

namespace brennot {
class CameraDevice;
class ChannelEngine;
class SourceChannel;
}  // namespace brennot

namespace brennot::settings {
struct SettingRecord;
}

namespace brennot::properties {

class SourceWindowPorts : public WindowPorts {
public:
    // The trigger and photometry box (LEDs 0 465 nm, 1 410 nm, 2 560 nm).
    // (Each LED's current is the settings record kPhotoLedCurrent, which
    // the window reaches through Settings().)
    virtual bool BoxOpen() const = 0;
    virtual bool IsLedOn(int led) const = 0;
    virtual void SetLedOn(int led, bool on) = 0;
    /// The box's sync output: off for 0, else on with pulse divider n.
    virtual void SetBoxSyncOutput(int n) = 0;

    // Video files.
    virtual bool ExperimentSelected() const = 0;
    /// Sessions are viewed or analysed (not added).
    virtual bool ReviewMode() const = 0;
    /// The current experiment is too old for photometry files.
    virtual bool OldFormatExperiment() const = 0;
    /// File configuration (not live cameras).
    virtual bool FileConfiguration() const { return !CameraConfiguration(); }
    /// The file dialog; empty when cancelled.
    virtual std::string ChooseVideoFile(const std::string& startFolder) = 0;
    /// Opens the file on the source with the experiment's checks, their
    /// messages and log lines; false when the source keeps no file.
    virtual bool OpenFile(int source, const std::string& path) = 0;
    virtual void CloseFile(int source) = 0;

    /// A colour dialog starting at `rgb`; false when cancelled.
    virtual bool ChooseColor(std::array<std::uint8_t, 3>& rgb) = 0;
    /// The source may not be edited now, or another source records.
    virtual bool IsSourceEditLocked(int source) const = 0;
    /// The camera of the source captures again after a change.
    virtual void RestartCameraCapture(int source) = 0;
    /// The cameras are armed, started or record.
    virtual bool CamerasStartedOrRecording() const { return false; }
    /// Another source's window, when open, shows its settings again.
    virtual void RefreshSourceWindow(int source) = 0;
    /// The bar adjustment on the source's video: `bar` 0 single, 1
    /// horizontal, 2 vertical; false when the video view is not open.
    virtual bool StartBarAdjustment(int source, int bar) = 0;
    virtual void StopBarAdjustment(int source) = 0;
    /// The calibration file of the session loaded for analysis, when the
    /// source recorded it, is rewritten (file configuration).
    virtual void SaveSessionCalibration(int source) { (void)source; }
    /// The calibration files of every session of the experiment are
    /// rewritten from their sources (on the frame's background job).
    virtual void SaveSessionCalibrations() {}
    /// The heads of the sessions' calibration files take their sources'
    /// calibration (units); the rest of each file stays.
    virtual void UpdateSessionCalibrationHeads() {}
    /// A background job rewrites the sessions' files now: a calibration
    /// change is refused (and said) before anything of it is made.
    virtual bool RefuseWhileSessionsUpdate() { return false; }
    /// The source's two photometry graphs, when open: a file is about to
    /// open (axes reset, zone traces hidden, no new data) or its LED was
    /// switched.
    virtual void ResetPhotometryGraphsForFile(int source) { (void)source; }
    /// A calibration was changed: the tracking events' speed items follow
    /// their source's units.
    virtual void CalibrationChanged() {}
    virtual void OnStimulationSwitched(int source) { (void)source; }
};

/// Row ids of the source window.
enum SourceRow : PropItemId {
    kSrcCamera = 512,
    // The camera's shutter, gain, auto brightness, brightness and white
    // balance rows (513-518) are declared as settings::setting::kCameraShutter,
    // kCameraGain, kCameraAutoBrightness, kCameraBrightness, kCameraWhiteRed
    // and kCameraWhiteBlue.
    // The LED current row (519, and 535 of a video file's category) is
    // declared as settings::setting::kPhotoLedCurrent.
    kSrcStimulation = 520,
    // The 560 nm device's shutter (521) is declared as settings::setting::kDeviceShutter.
    kSrcDeviceShutterView = 522,
    kSrcFile = 530,
    kSrcFileName = 531,
    // The file's brightness and contrast (533, 534) are declared as
    // settings::setting::kFileBrightness and kFileContrast.
    kSrcFileStimulation = 536,
    kSrcDvr = 600,
    kSrcOutput = 601,
    // The AVI and DVT file rows (602, 603), the tracking coordinates row (604)
    // and its file type (605) are declared as settings::setting::kRecordAviFile,
    // kRecordDvtFile, kRecordTrackingCoords and kCoordsFileType.
    kSrcFileNameGroup = 606,
    // The file name shown in its colour (607) is declared as settings::setting::kFileNameShown.
    // The file name's corner (608) is declared as settings::setting::kFileNameCorner.
    kSrcTimecodeGroup = 609,
    // The time code shown in its colour (610) is declared as settings::setting::kTimecodeShown.
    // The time code's corner and format (611, 612) are declared as
    // settings::setting::kTimecodeCorner and kTimecodeFormat.
    // The frame number row (613) is declared as settings::setting::kShowFrameNumber.
    kSrcResultsInImage = 614,
    kSrcSync = 650,
    // The sync pulse interval row (the first of the category) is declared as
    // settings::setting::kSyncPulseInterval.
    // The Nth-frame tag shown in its colour (652) is declared as settings::setting::kSyncTagShown.
    // The Nth-frame tag's corner (653) is declared as settings::setting::kSyncTagCorner.
    kSrcCalibration = 700,
    // The use, units and type rows (701-703) are declared as
    // settings::setting::kUseCalibration, kCalibUnits and kCalibType.
    // The bars' colour (704) is declared as settings::setting::kCalibBarColour.
    kSrcGlobalFactor = 705,
    kSrcBarSize = 706,
    kSrcBarPixels = 707,
    // The bars' actual lengths (708, 712, 716) are declared as settings::setting::kCalibBarLength,
    // kCalibHorzBarLength and kCalibVertBarLength.
    kSrcHorzFactor = 709,
    kSrcHorzSize = 710,
    kSrcHorzPixels = 711,
    kSrcVertFactor = 713,
    kSrcVertSize = 714,
    kSrcVertPixels = 715,
};

/// The LED of a photometry source: source 1 LED 0 (465 nm), source 3 LED 1
/// (410 nm), source 2 LED 2 (560 nm); -1 for any other source.
int LedOfPhotometrySource(int source);
/// The wavelength of the photometry source (465, 560, 410; 0 for others).
int WavelengthOfPhotometrySource(int source);

/// The settings record that keeps a camera of this model: 10079 the colour
/// Firefly MV (with white balance), 10108 the photometry camera (a
/// Grasshopper3, real or virtual), 10081 any other.
std::uint16_t CameraRecordOfModel(const std::string& model, bool virtualCamera);
/// The LED number record 10106 takes as its second value for a source:
/// its LED, or 255 for a source without one.
int LedRecordNumber(int source);

/// The title of the source's pane: "Source n", and in photometry mode the
/// behaviour source and the three photometry sources by what they see.
std::string SourcePaneTitle(int source, bool photometryMode);

/// The calibration factor as the window shows it.
std::string FormatCalibrationFactor(double factor, int units, bool twoDecimalsInCm = false);

class SourceWindow {
public:
    SourceWindow(SourceWindowPorts& ports, int source);
    SourceWindow(const SourceWindow&) = delete;
    SourceWindow& operator=(const SourceWindow&) = delete;

    int Source() const { return source_; }
    PropGridModel& Grid() { return grid_; }
    /// The categories for the source's role and input (when its slot exists).
    void BuildCategories();
    /// Every row from the source's current settings.
    void UpdateSourceProperties();
    void UpdateCameraItems();
    void UpdateShutterLimits();
    void UpdateFileProperties();
    void EnableAllItems() { SetItemsLocked(false); }
    void DisableAllItems() { SetItemsLocked(true); }
    void EnableCloseButton(bool enabled);
    void ClearGridSelection() { grid_.ClearSelection(); }
    void OnGridNotify(int code, PropItemId id);
    /// Copy Settings to All Sources: this camera's settings the records mark
    /// (its gain and shutter) to every other camera in use, each in that
    /// camera's range; nothing while it may not run (C199).
    void CopySettingsToAllSources();
    /// The context menu offers it with two cameras or more in use, and it
    /// may run while the cameras are neither armed, started nor recording.
    bool OffersCopySettingsToAllSources() const;
    bool CanCopySettingsToAllSources() const;
    /// The bar adjustment ended: the bar's pixel length and factor shown
    /// again, the settings saved.
    void OnBarAdjusted();
    void OnBarAdjustmentEnded();

private:
    SourceChannel* Slot() const;
    ChannelEngine* Engine() const;
    CameraDevice* Camera() const;
    bool IsPhotometrySource() const;
    bool IsBehaviourSource() const;
    void BuildCameraCategory();
    void BuildDeviceCategory();
    void BuildFileCategory();
    void BuildSyncCategory();
    void BuildOutputCategory();
    void BuildCalibrationCategory();
    void UpdatePhotometryDeviceItems();
    void UpdateOutputItems();
    void UpdateCalibrationItems();
    void SetItemsLocked(bool locked);
    void OnCameraItem(PropItem& item);
    void OnDeviceItem(PropItem& item);
    void OnFileItem(PropItem& item);
    void OnOutputItem(PropItem& item);
    void OnSyncItem(PropItem& item);
    void OnCalibrationItem(PropItem& item);
    void OpenFile();
    /// A declared row's change through its record's set path (a swatch
    /// click asks for the colour first); whether the other tracking sources
    /// take it.
    bool ApplySetting(PropItem& item, const settings::SettingRecord& setting);
    void CopyOutputToTrackingSources(const settings::SettingRecord& setting);
    void ApplyCalibrationSetting(PropItem& item, const settings::SettingRecord& setting);
    /// The source's LED current row `id` (the device's or the video file's),
    /// in the LED's range; the description gives the LED's maximum, whole
    /// (`wholeMaximum`, cut to a whole number) or rounded.
    void AddLedCurrentItem(PropItem& category, PropItemId id, bool wholeMaximum);
    /// A change of the LED current row through its record's set path; a
    /// current the record's range does not take is shown back as the LED's.
    void ApplyLedCurrent(PropItem& item);
    void ShowStimulation(bool on);
    void SetVisible(PropItemId id, bool shown);
    void SetEnabled(PropItemId id, bool enabled);
    void SetReadOnly(PropItemId id, bool readOnly);

    SourceWindowPorts& ports_;
    const int source_;
    PropGridModel grid_;
    bool updating_ = false;
    std::string lastFolder_;
};

}  // namespace brennot::properties

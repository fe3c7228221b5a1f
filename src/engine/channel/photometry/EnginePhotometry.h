#pragma once
// Fibre photometry in a channel engine: the fibre chains kept in step with
// the arena's zones, their filter windows, the per-frame measure of the
// fibres, and a recording's photometry data file shown "as recorded".

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/channel/EngineConcern.h"
#include "platform/ScopedAccess.h"

namespace cv {
class Mat;
}

namespace brennot {

class DataFileReader;
class HZN_TrackingFunctionPhoto;
class HZN_VisualizPhotoStruct;
struct DataFileRecord;
struct PhotometryFibreRegion;

/// The photometry concern of a ChannelEngine (`engine.Photometry()`).
///
/// Each zone of a photometry source's arena outlines one fibre; fibre n has
/// the filter chain n.
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it.
class EnginePhotometry : public EngineConcern {
public:
    EnginePhotometry(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);
    ~EnginePhotometry();

    /// A chain for fibre n inserted at position n (the zone added as zone n).
    void AddPhotometryFiber(int n);
    int GetFiberChainCount() const;
    float GetFiberTau0(int n) const;  ///< averaging window of the baseline, seconds
    float GetFiberTau1(int n) const;  ///< minimum window of the baseline, seconds
    float GetFiberTau2(int n) const;  ///< denoising time constant, seconds
    /// False (the window kept) for a window that is not positive.
    bool SetFiberF0AveragingWindow(float seconds, int n);
    bool SetFiberF0MinimumWindow(float seconds, int n);
    bool SetFiberDenoisingWindow(float seconds, int n);
    void ResetPhotometryFilters();
    /// Chains rebuilt from the arena's zones, ranges and filters reset.
    void ResetPhotometry();
    void ResetPhotometryRange();
    void ResetPhotometryNormalizedRange();
    void ResetPhotometryRawRange();
    void RemovePhotometryChain(int n);
    /// One value of the channel's photometry view settings (the heat maps,
    /// the baselines, the graphs' y scaling: its HZN_VisualizPhotoStruct),
    /// read or written under the engine lock.
    bool GetPhotoView(bool HZN_VisualizPhotoStruct::*field) const;
    int GetPhotoView(int HZN_VisualizPhotoStruct::*field) const;
    float GetPhotoView(float HZN_VisualizPhotoStruct::*field) const;
    void SetPhotoView(bool HZN_VisualizPhotoStruct::*field, bool value);
    void SetPhotoView(int HZN_VisualizPhotoStruct::*field, int value);
    void SetPhotoView(float HZN_VisualizPhotoStruct::*field, float value);
    /// The chain starts again; the photometry events on fibre n have no
    /// value until it is ready again.
    void RestartPhotometryChain(int n);
    /// The chains follow the arena's zones when their counts differ.
    void RefreshPhotometryZones();
    void ReinitPhotometry();
    /// The fibres' tracker, with the engine lock held while the access lives.
    platform::ScopedAccess<const HZN_TrackingFunctionPhoto> GetPhotometryTracker() const
    {
        return platform::ScopedAccess<const HZN_TrackingFunctionPhoto>(lock_, [this] { return tracker_.get(); });
    }

    // The photometry data file of a recording, for showing its values "as
    // recorded" and for the photometry graph. False with a message when the
    // file is missing, damaged or not a photometry data file.
    // Opening a recording of this program on a photometry source opens its
    // data file beside it (the video's name with ".bnpt"); closing the video
    // closes it. A session whose data file is named otherwise opens it here
    // after the video. The file is read before the engine lock is taken.
    bool OpenRecordedPhotometryData(const std::filesystem::path& path, std::string* error = nullptr);
    void CloseRecordedPhotometryData();
    bool HasRecordedPhotometryData() const;
    /// Why the last data file beside an opened video was not taken (empty
    /// when it was, or when the video needs none).
    std::string RecordedPhotometryDataError() const;
    /// The stored F, F0 and (F - F0) / F0 of recorded frame `frame` (0-based)
    /// become the fibres' values, the k-th stored fibre the k-th fibre zone.
    /// False when no record holds that frame.
    bool ReadRecordedPhotometryFrame(int frame);
    /// One stored value of a frame: `kind` 0 F, 1 F0, 2 (F - F0) / F0 of the
    /// k-th stored fibre.
    bool ReadRecordedPhotometryValue(int frame, int fibre, int kind, float& value) const;
    /// ReadRecordedPhotometryFrame, then the frame's stored time in seconds
    /// (0 when no record holds that frame).
    double LoadPhotometryFrame(int frame);
    /// The stored time of the data file's last record (0 without one).
    double RecordedPhotometryEndTime() const;

    // Steps of the frame path (they take the engine lock too).
    platform::ScopedAccess<HZN_TrackingFunctionPhoto> Tracker();
    /// The brightness or the contrast of the channel's photometry view over
    /// the working frame, for display only (the fibres are measured before);
    /// a setting of 1.0 leaves the frame as it is.
    void ApplyPhotometryBrightness();
    void ApplyPhotometryContrast();
    /// Whether a zone of the arena outlines a fibre.
    bool HasFibreZone() const;
    /// The grey image the fibres are measured on: the camera's grey
    /// (ExtractGrey), or a file frame's colours averaged (ColorToGray),
    /// before any display tone.
    void ExtractGrey();
    void ColorToGray();
    /// The frame's fibres: measured on the grey image (or, shown as
    /// recorded, read from the data file), drawn, and handed to the
    /// recording's values and to the photometry events.
    void MeasureFibres();
    /// The data file beside the video just opened, when it has one; and
    /// the data file gone with its video.
    void OpenRecordedOfFile();
    void DropRecorded();

private:
    double TrackingRate() const;
    std::vector<PhotometryFibreRegion> FibreRegions() const;
    std::optional<DataFileRecord> RecordedRecord(int frame) const;
    bool ReadRecordedFrame(int frame);
    void ApplyTone(float setting, bool brightness);

    std::unique_ptr<HZN_TrackingFunctionPhoto> tracker_;
    std::unique_ptr<cv::Mat> grey_;
    std::unique_ptr<DataFileReader> recorded_;
    std::string recordedError_;
};

}  // namespace brennot

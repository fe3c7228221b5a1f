#pragma once
// The main frame's side of the 3D reconstruction: the one CMetr3D of the
// program, the LED and marker colours and selections the frame hands it
// (ReconstructionPort), the live solve of each synchronised frame of the
// cameras (recording::LiveReconstruction, on the synchronised-data thread),
// the recording's 3D data file and the offline reconstruction of the open
// files.
//
// Threading: user-interface thread, except SolveFrame and WantsFrames,
// which the synchronised-data thread calls under the UDP lock; they take
// the reconstruction's own lock (a leaf) and read atomics of the state the
// user-interface thread sets.

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "app/frame/CameraRig.h"
#include "engine/frames/TrackingType.h"
#include "recording/udp/RealTimeSender.h"
#include "settings/SettingsRecords.h"
#include "threed/Reconstruction.h"

namespace brennot {
class ChannelEngine;
}  // namespace brennot

namespace brennot::frame {

class AppContext;
class FramePorts;

class FrameReconstruction final : public ReconstructionPort, public recording::LiveReconstruction {
public:
    /// Registers itself with the program's real-time sender.
    explicit FrameReconstruction(AppContext& app);
    ~FrameReconstruction() override;
    FrameReconstruction(const FrameReconstruction&) = delete;
    FrameReconstruction& operator=(const FrameReconstruction&) = delete;

    threed::CMetr3D& Metr() { return metr_; }
    const threed::CMetr3D& Metr() const { return metr_; }

    // ReconstructionPort
    void SetItemColours(bool leds, int item, std::uint32_t centreColour, std::uint32_t trackColour) override;
    void SetItemSelected(bool leds, int source, int item, bool selected) override;
    void RefreshSelections() override;

    // recording::LiveReconstruction
    bool WantsFrames() const override;
    std::vector<float> SolveFrame(const std::vector<int>& sources, const std::vector<FrameResult>& results) override;

    /// The rig's calibration: the transforms of the cameras taking part
    /// (single reference) or of the chain; `calibrated` switches the live
    /// solve on.
    void ApplyCalibration(const threed::RigModel& rig, const std::array<bool, threed::kMaxCameras>& takingPart);
    void SetCalibrated(bool calibrated) { calibrated_.store(calibrated); }
    bool IsCalibrated() const { return calibrated_.load(); }

    /// The recording's 3D data file: named, opened when a recording starts
    /// or is armed, closed when it stops, deleted when the armed state is
    /// left without a recording.
    bool DataFileWanted(int camerasConfigured) const;
    void SetDataFileName(const std::string& path);
    void SetServerFileName(const std::string& path);
    bool OpenDataFile();
    void CloseDataFile();
    void DeleteDataFile();

    /// "Load from DV3 File": the open 3D view leaves its frames, the file's
    /// frames replace them (a damaged file is refused with its message and
    /// the frames stay) and the view is rebuilt over what is stored.
    bool LoadDv3File(const std::string& path, FramePorts& ports, std::string* error);

    /// "Start" of the offline reconstruction: refused with the first failing
    /// check (every enabled file source open, the rig calibrated, every
    /// source's tracking data there); then the open files' 2D data into the
    /// 3D data file the user names and into the stored frames the open 3D
    /// view shows. The message told, empty when it ran or was cancelled.
    std::string StartOffline(FramePorts& ports);
    /// The usable file sources of the offline reconstruction (enabled, a
    /// file of this program's recorded data open, LEDs or markers tracked)
    /// with their 2D data, or nothing when one is missing.
    bool CanReconstructOffline() const;

    /// The 3D settings (the settings files' 3D sections): from the
    /// reconstruction and the 3D drawing settings into `record` (true when
    /// that changed it), and back from a loaded record (a value out of its
    /// range keeps the one in force).
    bool StoreSettings(settings::Reconstruction3DRecord& record) const;
    void TakeSettings(const settings::Reconstruction3DRecord& record);

    /// Posted to the main window at most once per 50 ms of live frames.
    static constexpr std::chrono::milliseconds kRedrawPacing{50};

private:
    /// The usable sources' 2D frames (from their DVT files); false when a
    /// source is not usable or its data cannot be read.
    bool ReadOfflineFrames(std::vector<threed::OfflineCamera>& cameras, int& frameCount, int& pointCount,
                           std::string* error) const;
    /// A source's 2D frames from its recording's per-frame values (the
    /// points of the objects the recording tracked, (0, 0) for the others
    /// and for a point not found); false when a frame has none.
    static bool ReadRecordedFrames(ChannelEngine& engine, TrackingType type, int frameCount,
                                   std::vector<threed::Frame2D>& out);

    AppContext& app_;
    threed::CMetr3D metr_;
    std::atomic<bool> calibrated_{false};
    std::atomic<bool> dataFileOpen_{false};
    std::chrono::steady_clock::time_point lastRedraw_{};  // synchronised-data thread only
};

}  // namespace brennot::frame

#include "app/frame/FrameReconstruction.h"

#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameMessages.h"
#include "app/frame/FramePorts.h"
#include "engine/channel/ChannelEngine.h"
#include "settings/SettingsRecords.h"

namespace brennot::frame {

FrameReconstruction::FrameReconstruction(AppContext& app) : app_(app) { app_.realTime.SetLiveReconstruction(this); }

FrameReconstruction::~FrameReconstruction() { app_.realTime.SetLiveReconstruction(nullptr); }

void FrameReconstruction::SetItemColours(bool, int item, std::uint32_t centreColour, std::uint32_t trackColour)
{
    auto r = [](std::uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); };
    auto g = [](std::uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); };
    auto b = [](std::uint32_t c) { return static_cast<int>(c & 0xFF); };
    metr_.SetPointColor(item, r(centreColour), g(centreColour), b(centreColour));
    metr_.SetMarkerColor(item, r(trackColour), g(trackColour), b(trackColour));
}

void FrameReconstruction::SetItemSelected(bool, int source, int item, bool selected)
{
    metr_.SetCameraPointEnabled(source, item, selected);
}

void FrameReconstruction::RefreshSelections()
{
    const TrackingType mode = app_.control.GetTrackingMode();
    const bool leds = mode == TrackingType::kLed;
    for (int s = 0; s < threed::kMaxCameras; ++s) {
        SourceChannel* slot = app_.channels.Slot(s);
        std::array<bool, threed::kMaxPoints3D> selected{};
        if (slot && slot->Engine() && (leds || IsMarkerTracking(mode))) {
            ChannelEngine& e = *slot->Engine();
            std::lock_guard<ChannelEngine> guard(e);
            for (int i = 0; i < (leds ? 3 : 12); ++i)
                selected[static_cast<std::size_t>(i)] = leds ? e.Tracking().IsLedSelected(i)
                                                             : e.Tracking().IsMarkerSelected(i);
        }
        for (int i = 0; i < threed::kMaxPoints3D; ++i)
            metr_.SetCameraPointEnabled(s, i, selected[static_cast<std::size_t>(i)]);
    }
}

bool FrameReconstruction::WantsFrames() const
{
    return calibrated_.load() && metr_.reconstruct && metr_.record && dataFileOpen_.load();
}

std::vector<float> FrameReconstruction::SolveFrame(const std::vector<int>& sources,
                                                   const std::vector<FrameResult>& results)
{
    if (!calibrated_.load() || !metr_.reconstruct || sources.empty() || results.size() != sources.size()) return {};
    const TrackingType type = results.front().trackingType;
    const int points = type == TrackingType::kLed ? 3 : (IsMarkerTracking(type) ? 12 : 0);
    if (points == 0) return {};
    std::vector<float> block;
    {
        std::lock_guard<platform::RecursiveLock> l(metr_.Lock());
        std::array<bool, threed::kMaxCameras> enabled{};
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const int c = sources[i];
            if (c < 0 || c >= threed::kMaxCameras) continue;
            enabled[static_cast<std::size_t>(c)] = true;
            // The ring holds the coordinates of the tracked objects only, in order.
            std::vector<threed::PointInput> in(threed::kMaxPoints3D);
            std::size_t next = 0;
            for (int p = 0; p < points; ++p) {
                auto& slot = in[static_cast<std::size_t>(p)];
                slot.inUse = metr_.CameraPointEnabled(c, p);
                if (!slot.inUse || next >= results[i].points.size()) continue;
                const FrameResult::Point& xy = results[i].points[next++];
                if (xy.x >= 0 && xy.y >= 0) slot.x = xy.x, slot.y = xy.y;
            }
            metr_.SetCameraPoints(c, in);
        }
        metr_.SetEnabledCameras(enabled);
        metr_.UpdatePointsInUse();
        metr_.TakeFrameStamp(results.front().frameNumber, results.front().frameTime);
        metr_.SetWriting(metr_.record);
        metr_.ReconstructFrame(points);
        if (sources.size() > 1)
            for (int p = 0; p < points; ++p) {
                if (!metr_.In3D()[static_cast<std::size_t>(p)]) continue;
                const threed::Point3D& r = metr_.Results()[static_cast<std::size_t>(p)];
                if (r.valid)
                    block.insert(block.end(), {r.a, r.b, r.c});
                else
                    block.insert(block.end(), {threed::kNotSeen, threed::kNotSeen, threed::kNotSeen});
            }
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRedraw_ >= kRedrawPacing) {
        lastRedraw_ = now;
        app_.messages.Post(kMsgRedraw3D, 0, 0);
    }
    return block;
}

bool FrameReconstruction::LoadDv3File(const std::string& path, FramePorts& ports, std::string* error)
{
    ports.Leave3DFrames();
    const bool ok = metr_.LoadDv3File(path, error);
    ports.Rebuild3DScene();
    return ok;
}

void FrameReconstruction::ApplyCalibration(const threed::RigModel& rig,
                                           const std::array<bool, threed::kMaxCameras>& takingPart)
{
    const threed::RigCalibration calibration = threed::FromRigModel(rig);
    if (calibration.multiReference)
        metr_.SetupMultiReference(calibration);
    else
        metr_.SetupSingleReference(calibration, takingPart);
    calibrated_.store(rig.calibrated);
}

bool FrameReconstruction::DataFileWanted(int camerasConfigured) const
{
    return calibrated_.load() && metr_.reconstruct && metr_.record && camerasConfigured > 1;
}

void FrameReconstruction::SetDataFileName(const std::string& path)
{
    std::lock_guard<platform::RecursiveLock> l(metr_.Lock());
    metr_.SetDataFileName(path);
}

void FrameReconstruction::SetServerFileName(const std::string& path)
{
    std::lock_guard<platform::RecursiveLock> l(metr_.Lock());
    metr_.SetServerFileName(path);
}

bool FrameReconstruction::OpenDataFile()
{
    const bool ok = metr_.OpenDataFile();
    dataFileOpen_.store(ok);
    return ok;
}

void FrameReconstruction::CloseDataFile()
{
    dataFileOpen_.store(false);
    metr_.CloseDataFile();
}

void FrameReconstruction::DeleteDataFile()
{
    dataFileOpen_.store(false);
    metr_.DeleteDataFile();
}

void FrameReconstruction::ApplySettings(const settings::Reconstruction3DRecord& record)
{
    metr_.pairwise = record.useAdvancedCalibration;
    metr_.record = record.recordOnline;
    metr_.fromDvt = record.dataSource2D != 0;
    if (record.threshold > 0) metr_.tolerance = record.threshold;
    if (record.preciseThreshold > 0) metr_.pairwiseTolerance = record.preciseThreshold;
    HZN_VisualizStruct3D& drawing = VisualizSettings3D();
    drawing.connectMarkers = record.connectPoints;
    drawing.trajectory = record.showTrajectory;
    drawing.SetPointSizeLevel(record.pointSizeLevel);
    drawing.connectionWidth = static_cast<float>(record.connectionWidth);
    CMrkConnect& c = metr_.Connections();
    c.RemoveAll();
    for (const settings::Connection3DRecord& r : record.connections) {
        c.AddConnection();
        const int n = c.GetCount() - 1;
        c.SetId(n, r.index);
        c.SetName(n, r.name);
        c.SetFirstMarker(n, r.first);
        c.SetSecondMarker(n, r.second);
        c.SetColor(n, r.color.red, r.color.green, r.color.blue);
    }
}

void FrameReconstruction::StoreSettings(settings::Reconstruction3DRecord& record) const
{
    record.useAdvancedCalibration = metr_.pairwise;
    record.recordOnline = metr_.record;
    record.dataSource2D = metr_.fromDvt ? 1 : 0;
    record.threshold = metr_.tolerance;
    record.preciseThreshold = metr_.pairwiseTolerance;
    const HZN_VisualizStruct3D& drawing = VisualizSettings3D();
    record.connectPoints = drawing.connectMarkers;
    record.showTrajectory = drawing.trajectory;
    record.pointSizeLevel = drawing.GetPointSizeLevel();
    record.connectionWidth = drawing.connectionWidth;
    record.connections.clear();
    const CMrkConnect& c = metr_.Connections();
    for (int n = 0; n < c.GetCount(); ++n) {
        settings::Connection3DRecord r;
        r.index = c.GetId(n);
        r.name = c.GetName(n);
        r.first = c.GetFirstMarker(n);
        r.second = c.GetSecondMarker(n);
        std::uint8_t red = 0, green = 0, blue = 0;
        c.GetColor(n, red, green, blue);
        r.color = {red, green, blue};
        record.connections.push_back(r);
    }
}

}  // namespace brennot::frame

/*
 * Feeds the 3D reconstruction with the 2D points of several cameras, live or from recorded files,
 * and keeps its settings and data file in step with the frame. Live frames enter through
 * SolveFrame, which solves one set of results and returns the coordinates as a flat block;
 * StartOffline gathers whole recordings through ReadOfflineFrames and solves them in one run. Both
 * need a calibration, which ApplyCalibration installs. The calibrated and file-open flags are
 * loaded and stored without the reconstruction's lock, while that lock guards a live frame's
 * solving, the connection list and the file names.
 */
#include "app/frame/FrameReconstruction.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameMessages.h"
#include "app/frame/FramePorts.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "threed/Settings3DRules.h"

namespace brennot::frame {

// The real-time output keeps this object's address until the destructor withdraws it, so the
// AppContext must outlive this object.
FrameReconstruction::FrameReconstruction(AppContext& app) : app_(app) { app_.realTime.SetLiveReconstruction(this); }

FrameReconstruction::~FrameReconstruction() { app_.realTime.SetLiveReconstruction(nullptr); }

// Colours arrive with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 becomes
// 255, 128, 0. Bits above 23 are ignored, and so is the unnamed first argument.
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

// Copies the LEDs or markers chosen in each source's tracking settings into the reconstruction,
// replacing what was selected there.
void FrameReconstruction::RefreshSelections()
{
    const TrackingType mode = app_.control.GetTrackingMode();
    const bool leds = mode == TrackingType::kLed;
    for (int s = 0; s < threed::kMaxCameras; ++s) {
        SourceChannel* slot = app_.channels.Slot(s);
        // Starts all false, so a camera without an engine, or a tracking mode that is neither LED
        // nor marker, ends with no point selected.
        std::array<bool, threed::kMaxPoints3D> selected{};
        if (slot && slot->Engine() && (leds || IsMarkerTracking(mode))) {
            ChannelEngine& e = *slot->Engine();
            // The engine's lock covers the copying alone; it is released before the reconstruction
            // is written to.
            std::lock_guard<ChannelEngine> guard(e);
            for (int i = 0; i < (leds ? 3 : 12); ++i)
                selected[static_cast<std::size_t>(i)] = leds ? e.Tracking().LedSettings().IsLedSelected(i)
                                                             : e.Tracking().MarkerSettings().IsMarkerSelected(i);
        }
        // Runs over all points, not just the 3 LEDs or 12 markers. After a switch from markers to
        // LEDs, points 3 to 11 are cleared this way instead of keeping their old selection.
        for (int i = 0; i < threed::kMaxPoints3D; ++i)
            metr_.SetCameraPointEnabled(s, i, selected[static_cast<std::size_t>(i)]);
    }
}

// The data file must really be open here, whereas DataFileWanted asks the question before there is
// one.
bool FrameReconstruction::WantsFrames() const
{
    return calibrated_.load() && metr_.reconstruct && metr_.record && dataFileOpen_.load();
}

// Result i belongs to source i, hence the check of the two sizes. An empty block means that
// nothing was solved, that a single camera took part, or that no point is in 3D.
std::vector<float> FrameReconstruction::SolveFrame(const std::vector<int>& sources,
                                                   const std::vector<FrameResult>& results)
{
    if (!calibrated_.load() || !metr_.reconstruct || sources.empty() || results.size() != sources.size()) return {};
    // The first result decides the tracking type, and with it the point count, for the whole set.
    const TrackingType type = results.front().trackingType;
    const int points = type == TrackingType::kLed ? 3 : (IsMarkerTracking(type) ? 12 : 0);
    if (points == 0) return {};
    std::vector<float> block;
    {
        // Held from the first input to the last result read, so no other holder of the lock can
        // change points or results in the middle of a frame.
        std::lock_guard<platform::RecursiveLock> l(metr_.Lock());
        std::array<bool, threed::kMaxCameras> enabled{};
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const int c = sources[i];
            if (c < 0 || c >= threed::kMaxCameras) continue;
            enabled[static_cast<std::size_t>(c)] = true;
            // The ring holds the coordinates of the tracked objects only, in order.
            std::vector<threed::PointInput> in(threed::kMaxPoints3D);
            // Counts the coordinates used up, while p counts objects. With markers 0, 2 and 5
            // enabled, coordinates 0, 1 and 2 go to points 0, 2 and 5.
            std::size_t next = 0;
            for (int p = 0; p < points; ++p) {
                auto& slot = in[static_cast<std::size_t>(p)];
                slot.inUse = metr_.CameraPointEnabled(c, p);
                // An enabled point for which the result has no coordinates left stays in use with
                // the default position.
                if (!slot.inUse || next >= results[i].points.size()) continue;
                const FrameResult::Point& xy = results[i].points[next++];
                // A negative x or y leaves the default position in place. The counter has moved on
                // already, so the objects after it still get their own coordinates.
                if (xy.x >= 0 && xy.y >= 0) slot.x = xy.x, slot.y = xy.y;
            }
            metr_.SetCameraPoints(c, in);
        }
        metr_.SetEnabledCameras(enabled);
        // Comes after the cameras and their points are set and before the solving, since the
        // points in use follow from both.
        metr_.UpdatePointsInUse();
        // The first source's number and time stand for the whole set.
        metr_.TakeFrameStamp(results.front().frameNumber, results.front().frameTime);
        metr_.SetWriting(metr_.record);
        metr_.ReconstructFrame(points);
        if (sources.size() > 1)
            for (int p = 0; p < points; ++p) {
                // Points that are not in 3D are left out, but one that could not be solved still
                // takes three kNotSeen values. Four points in 3D therefore give 12 floats whether
                // they were seen or not, and a reader can go by position while the selection stays
                // the same.
                if (!metr_.In3D()[static_cast<std::size_t>(p)]) continue;
                const threed::Point3D& r = metr_.Results()[static_cast<std::size_t>(p)];
                if (r.valid)
                    block.insert(block.end(), {r.a, r.b, r.c});
                else
                    block.insert(block.end(), {threed::kNotSeen, threed::kNotSeen, threed::kNotSeen});
            }
    }
    const auto now = std::chrono::steady_clock::now();
    // Redraws are held to one per kRedrawPacing, however fast frames come. The request is posted
    // as a message, so no window port is called from here. A redraw left out is not made up for; a
    // later frame brings the next one.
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
    // Also after a failed load, because the view has left its stored frames and has to take up
    // what is there now.
    ports.Rebuild3DScene();
    return ok;
}

// Has two uses. With a null error it merely checks that the sources could be reconstructed and
// leaves the cameras' frames empty; with an error string it reads the data too. After false the
// output arguments may be partly filled.
bool FrameReconstruction::ReadOfflineFrames(std::vector<threed::OfflineCamera>& cameras, int& frameCount,
                                            int& pointCount, std::string* error) const
{
    cameras.clear();
    // -1 stands for "no camera yet". After that the shortest recording sets the length: 1000 and
    // 950 frames give 950.
    frameCount = -1;
    pointCount = 0;
    int configured = 0;
    for (int s = 0; s < threed::kMaxCameras; ++s) {
        SourceChannel* slot = app_.channels.Slot(s);
        // Sources that are switched off or have no engine are passed over and do not count towards
        // the two cameras needed.
        if (!slot || !slot->Engine() || !app_.channels.IsSourceEnabled(s)) continue;
        ++configured;
        ChannelEngine& e = *slot->Engine();
        std::string video;
        TrackingType type = TrackingType::kNone;
        int frames = 0, width = 0;
        bool usable = false;
        {
            // The lock is held just to copy the file's state. The slow reading below runs without
            // this guard, and ReadRecordedFrames takes the lock itself when it needs it.
            std::lock_guard<ChannelEngine> guard(e);
            type = e.Source().GetTrackingType();
            usable = e.Files().IsFileOpen() && e.Files().HasRecordedFileData() &&
                     (type == TrackingType::kLed || IsMarkerTracking(type));
            video = e.Files().GetVideoFileName();
            frames = e.Files().GetFileFrameCount();
            width = e.GetFrameWidth();
        }
        // One enabled source without usable data refuses the whole reconstruction; it is not left
        // out in favour of the others.
        if (!usable) return false;
        // The 2D data come from the recordings' DVT files or from the
        // recordings' own per-frame values.
        const std::filesystem::path dvt = metr_.fromDvt ? threed::FindDvtFile(video) : std::filesystem::path();
        if (metr_.fromDvt && dvt.empty()) return false;
        pointCount = type == TrackingType::kLed ? 3 : 12;
        frameCount = frameCount < 0 ? frames : std::min(frameCount, frames);
        cameras.push_back({s, {}});
        if (!error) continue;  // the check only
        if (!metr_.fromDvt) {
            if (!ReadRecordedFrames(e, type, frames, cameras.back().frames)) {
                *error = "The tracking data recorded in " + video + " cannot be read.";
                return false;
            }
            continue;
        }
        std::array<bool, threed::kMaxPoints3D> inUse{};
        for (int p = 0; p < threed::kMaxPoints3D; ++p)
            inUse[static_cast<std::size_t>(p)] = metr_.CameraPointEnabled(s, p);
        // Here the selection comes from the reconstruction's camera points, while the recorded
        // values are matched with the engine's own tracking settings.
        threed::DvtLoad load = threed::LoadDvt(dvt, pointCount, inUse, frames, threed::DvtScale(width));
        if (!load.ok) {
            *error = dvt.string() + ": " + load.error;
            return false;
        }
        cameras.back().frames = std::move(load.frames);
    }
    // A position in space needs at least two views.
    return configured >= 2;
}

bool FrameReconstruction::ReadRecordedFrames(ChannelEngine& e, TrackingType type, int frameCount,
                                             std::vector<threed::Frame2D>& out)
{
    // The recording kept one point per object it tracked, in object order:
    // the objects chosen now are those of the recording (its settings come
    // with the file).
    const bool leds = type == TrackingType::kLed;
    const int objects = leds ? 3 : 12;
    std::array<bool, threed::kMaxPoints3D> recorded{};
    {
        std::lock_guard<ChannelEngine> guard(e);
        for (int p = 0; p < objects; ++p)
            recorded[static_cast<std::size_t>(p)] = leds ? e.Tracking().LedSettings().IsLedSelected(p)
                                                         : e.Tracking().MarkerSettings().IsMarkerSelected(p);
    }
    out.clear();
    // A negative count would turn into a huge size in the cast. The loop below does nothing for
    // it, and the result is an empty list and true.
    out.reserve(static_cast<std::size_t>(std::max(frameCount, 0)));
    for (int f = 0; f < frameCount; ++f) {
        std::optional<RecordedFrameValues> values;
        {
            // The engine lock for one frame at a time: playback goes on.
            auto reader = e.Files().Reader();
            // The reader is asked for anew for each frame, so the file may have gone since the
            // last one; the reading then fails as a whole.
            if (!reader) return false;
            values = reader->RecordedValues(f);
        }
        if (!values) return false;
        threed::Frame2D frame;
        // Recorded numbers start at 1, the reconstruction's at 0: recorded frame 1 becomes frame
        // 0.
        frame.frame = values->frameNumber - 1;
        frame.time = values->frameTime;
        // There is an entry for every object, chosen or not, and 0, 0 remains where no position is
        // known.
        frame.points.assign(static_cast<std::size_t>(objects), {0.0f, 0.0f});
        // Index into the stored points, while p is the object. With objects 1 and 4 recorded,
        // stored point 0 goes to object 1 and stored point 1 to object 4.
        std::size_t k = 0;
        for (int p = 0; p < objects; ++p) {
            if (!recorded[static_cast<std::size_t>(p)]) continue;
            if (k < values->points.size()) {
                const RecordedFrameValues::Point& point = values->points[k];
                if (point.x != RecordedFrameValues::kUnknown && point.y != RecordedFrameValues::kUnknown)
                    frame.points[static_cast<std::size_t>(p)] = {point.x, point.y};
            }
            // Advances for an unknown position too, since that point still has its place in the
            // recording; otherwise the later objects would take their neighbour's coordinates.
            ++k;
        }
        out.push_back(std::move(frame));
    }
    return true;
}

// Does not read the frames themselves, so a later StartOffline can still fail on data that cannot
// be read.
bool FrameReconstruction::CanReconstructOffline() const
{
    std::vector<threed::OfflineCamera> cameras;
    int frames = 0, points = 0;
    return ReadOfflineFrames(cameras, frames, points, nullptr);
}

// Returns the error text, which has already been shown to the user. An empty string means success
// or a cancelled file dialog.
std::string FrameReconstruction::StartOffline(FramePorts& ports)
{
    // Checked before the file dialog, so the user is not asked for a name that could not be used.
    const threed::OfflineRefusal refusal = threed::CheckOfflineStart(app_.channels.AllFileSourcesOpen(),
                                                                     calibrated_.load(), CanReconstructOffline());
    if (refusal != threed::OfflineRefusal::kNone) {
        std::string text = threed::OfflineRefusalText(refusal);
        ports.ShowMessage(text);
        return text;
    }
    const std::string path = ports.ChooseFile(true, "3D Reconstruction Data Files (*.dv3)", "");
    if (path.empty()) return {};
    std::vector<threed::OfflineCamera> cameras;
    int frames = 0, points = 0;
    std::string error;
    // The view lets go of its stored frames before the run replaces them. From here on each path
    // must reach Rebuild3DScene, so there is no early return below.
    ports.Leave3DFrames();
    bool ok = ReadOfflineFrames(cameras, frames, points, &error);
    if (ok) {
        std::array<bool, threed::kMaxCameras> enabled{};
        // Exactly the cameras that delivered data are enabled, and this precedes UpdatePointsInUse
        // just as in the live case.
        for (const threed::OfflineCamera& c : cameras) enabled[static_cast<std::size_t>(c.camera)] = true;
        metr_.SetEnabledCameras(enabled);
        metr_.UpdatePointsInUse();
        ok = metr_.ReconstructOffline(cameras, frames, points, path, &error);
    }
    ports.Rebuild3DScene();
    if (!ok) ports.ShowMessage(error);
    return ok ? std::string() : error;
}

// The list of cameras taking part matters for a single reference only; the multi-reference setup
// does without it.
void FrameReconstruction::ApplyCalibration(const threed::RigModel& rig,
                                           const std::array<bool, threed::kMaxCameras>& takingPart)
{
    const threed::RigCalibration calibration = threed::FromRigModel(rig);
    if (calibration.multiReference)
        metr_.SetupMultiReference(calibration);
    else
        metr_.SetupSingleReference(calibration, takingPart);
    // Stored after the setup, so a first calibration is not announced before its model is in
    // place. A rig that is not calibrated clears the flag, and SolveFrame then returns empty
    // blocks.
    calibrated_.store(rig.calibrated);
}

// Returns whether the record now differs from what it held on entry, so the caller can tell if
// there is something to save.
bool FrameReconstruction::StoreSettings(settings::Reconstruction3DRecord& record) const
{
    const settings::Reconstruction3DRecord before = record;
    const HZN_VisualizStruct3D& drawing = VisualizSettings3D();
    record.useAdvancedCalibration = metr_.pairwise;
    record.recordOnline = metr_.record;
    record.dataSource2D = metr_.fromDvt ? 1 : 0;
    record.threshold = metr_.tolerance;
    record.preciseThreshold = metr_.pairwiseTolerance;
    record.connectPoints = drawing.connectMarkers;
    record.showTrajectory = drawing.trajectory;
    record.pointSizeLevel = drawing.GetPointSizeLevel();
    // Whole widths only, as TakeSettings reads them: a width of 2.7 is stored as 2 and is no
    // change against a record that already holds 2.
    record.connectionWidth = std::floor(drawing.connectionWidth);
    record.connections.clear();
    std::lock_guard<platform::RecursiveLock> l(metr_.Lock());
    const CMrkConnect& list = metr_.Connections();
    for (int k = 0; k < list.GetCount(); ++k) {
        settings::Connection3DRecord c;
        c.index = list.GetId(k);
        c.name = list.GetName(k);
        c.first = list.GetFirstMarker(k);
        c.second = list.GetSecondMarker(k);
        list.GetColor(k, c.color.red, c.color.green, c.color.blue);
        record.connections.push_back(c);
    }
    return !(record == before);
}

// Values outside their range are skipped one by one, so a damaged record leaves those settings as
// they are and still delivers the rest.
void FrameReconstruction::TakeSettings(const settings::Reconstruction3DRecord& record)
{
    HZN_VisualizStruct3D& drawing = VisualizSettings3D();
    metr_.pairwise = record.useAdvancedCalibration;
    metr_.record = record.recordOnline;
    if (record.dataSource2D == 0 || record.dataSource2D == 1) metr_.fromDvt = record.dataSource2D == 1;
    // The comparison with 0 already turns away NaN; the finite test is there for infinity.
    if (std::isfinite(record.threshold) && record.threshold > 0.0) metr_.tolerance = record.threshold;
    if (std::isfinite(record.preciseThreshold) && record.preciseThreshold > 0.0)
        metr_.pairwiseTolerance = record.preciseThreshold;
    drawing.connectMarkers = record.connectPoints;
    drawing.trajectory = record.showTrajectory;
    if (record.pointSizeLevel >= 1 && record.pointSizeLevel <= 20) drawing.SetPointSizeLevel(record.pointSizeLevel);
    // From 1 to 5 inclusive and rounded down, so 4.6 becomes 4.
    if (record.connectionWidth >= 1.0 && record.connectionWidth <= 5.0)
        drawing.connectionWidth = static_cast<float>(std::floor(record.connectionWidth));
    // A marker number outside the point range becomes -1. The connection itself is kept with its
    // name and colour.
    auto marker = [](int m) { return m >= 0 && m < threed::kMaxPoints3D ? m : -1; };
    std::lock_guard<platform::RecursiveLock> l(metr_.Lock());
    CMrkConnect& list = metr_.Connections();
    // The record's list replaces the present one; a record without connections leaves none.
    list.RemoveAll();
    for (const settings::Connection3DRecord& c : record.connections) {
        list.AddConnection();
        // The connection just added is addressed as the last in the list.
        const int k = list.GetCount() - 1;
        list.SetId(k, c.index);
        list.SetName(k, c.name);
        list.SetFirstMarker(k, marker(c.first));
        list.SetSecondMarker(k, marker(c.second));
        list.SetColor(k, c.color.red, c.color.green, c.color.blue);
    }
}

bool FrameReconstruction::DataFileWanted(int camerasConfigured) const
{
    // More than one camera, the same minimum as for an offline reconstruction.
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
    // The flag follows the result, so after a failed opening WantsFrames goes on answering no.
    dataFileOpen_.store(ok);
    return ok;
}

void FrameReconstruction::CloseDataFile()
{
    // Cleared before the file is closed, so WantsFrames already answers no while the closing is
    // under way.
    dataFileOpen_.store(false);
    metr_.CloseDataFile();
}

void FrameReconstruction::DeleteDataFile()
{
    // Same order as in CloseDataFile: frames are turned away first, then the file goes.
    dataFileOpen_.store(false);
    metr_.DeleteDataFile();
}

}  // namespace brennot::frame

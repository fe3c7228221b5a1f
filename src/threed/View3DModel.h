#pragma once
// What the 3D view draws, worked out without OpenGL: the axis length and
// the zoom it gives, the axes with their ticks, arrows and letters, the
// labels, the trajectory runs and the spheres and connections of the
// shown frame (stored frames of an offline reconstruction or a loaded file,
// or the live results). The OpenGL view (threed/ui/GLView) replays it.
//
// Positions are metres (the reconstruction's millimetres / 1000).
// Threading: user-interface thread.

#include <optional>
#include <string>
#include <vector>

#include "engine/tracking/HZN_VisualizStruct.h"
#include "threed/Arcball.h"
#include "threed/Reconstruction.h"

namespace brennot::threed {

struct Segment3D {
    Vector3 from;
    Vector3 to;
    Colour3 colour;
};

struct Label3D {
    Vector3 at;
    std::string text;
    Colour3 colour;
};

struct Sphere3D {
    Vector3 at;
    Colour3 colour;
    int point = 0;
};

/// A trajectory: the runs of consecutive frames in which the point is
/// valid, each drawn as an open strip.
struct Trajectory3D {
    Colour3 colour;
    std::vector<std::vector<Vector3>> runs;
};

/// The zoom the view starts with for axis length `length` (metres): a power
/// law through 0.03 m -> 30 and 2.5 m -> 0.6.
float ZoomFromAxisLength(float length);
/// One wheel notch: the zoom times 1.1 up, divided by 1.1 down; it stays
/// above 0, so the scene is never mirrored.
float WheelZoom(float zoom, int delta);

std::vector<Segment3D> AxisSegments(float length);
std::vector<Label3D> AxisLabels(float length);
std::vector<Trajectory3D> BuildTrajectories(const CMetr3D& metr);

class View3DModel {
public:
    /// The video configuration the view follows.
    enum class Mode { kCameras, kFiles, kOther };

    explicit View3DModel(HZN_VisualizStruct3D& drawing) : drawing_(drawing) {}

    /// Axis length, zoom and (files with stored frames) point radius and
    /// connection width from the reconstruction; true when the axes change.
    bool UpdateAxisLength(Mode mode, const CMetr3D* metr);
    /// Moves to stored frame `index` when it is one; true when it moved.
    bool ShowFrame(const CMetr3D* metr, int index);
    /// Both scenes off (after a calibration, a settings load, a source change).
    void SetTrajectoryShown(bool on) { trajectoryListsShown_ = livePointsShown_ = on; }
    void SetTrajectoryListsShown(bool on) { trajectoryListsShown_ = on; }
    void SetLivePointsShown(bool on) { livePointsShown_ = on; }
    bool TrajectoryListsShown() const { return trajectoryListsShown_; }
    bool LivePointsShown() const { return livePointsShown_; }
    void SetPointRadius(float r) { pointRadius_ = r; }
    void SetConnectionWidth(float w) { connectionWidth_ = w; }
    float PointRadius() const { return pointRadius_; }
    float ConnectionWidth() const { return connectionWidth_; }

    void Wheel(int delta) { zoom_ = WheelZoom(zoom_, delta); }
    float Zoom() const { return zoom_; }
    float BaseZoom() const { return baseZoom_; }
    /// Empty until first computed (files without stored frames draw no axes).
    std::optional<float> AxisLength() const { return axisLength_; }
    int CurrentFrame() const { return currentFrame_; }

    /// The spheres and connections of what is shown now.
    std::vector<Sphere3D> Spheres(const CMetr3D& metr) const;
    std::vector<Segment3D> Connections(const CMetr3D& metr) const;
    /// The trajectory lists are drawn (stored frames, trajectory flag on).
    bool DrawsTrajectories() const { return trajectoryListsShown_ && drawing_.trajectory; }
    /// Turns the scene with the ball and scales it by the zoom.
    BallController& Ball() { return ball_; }

private:
    const Point3D* ShownPoint(const CMetr3D& metr, int point) const;

    HZN_VisualizStruct3D& drawing_;
    BallController ball_;
    int currentFrame_ = 0;
    float pointRadius_ = 0.02f;
    float connectionWidth_ = 5.0f;
    bool trajectoryListsShown_ = false;
    bool livePointsShown_ = false;
    std::optional<float> axisLength_;
    float baseZoom_ = 1.0f;
    float zoom_ = 1.0f;
};

}  // namespace brennot::threed

#pragma once
// The "3D View": the reconstructed LEDs or markers as coloured spheres with
// their connections, the trajectories of stored frames, the axes with
// their labels; turned with the left button (Ctrl holds the turn to the
// camera's axes, Shift to the scene's), zoomed with the wheel. What it
// draws comes from View3DModel; this class replays it in OpenGL.
//
// Threading: user-interface thread. It reads the reconstruction's results
// and stored frames without its lock (a live frame written during a paint
// may show partly old values).

#include <GL/glu.h>

#include <functional>
#include <vector>

#include "threed/View3DModel.h"
#include "threed/ui/GLEnableView.h"

namespace brennot::threed {

class GLView : public GLEnableView {
    Q_OBJECT
public:
    /// `mode` tells the video configuration at each rebuild.
    GLView(CMetr3D* metr, HZN_VisualizStruct3D& drawing, std::function<View3DModel::Mode()> mode,
           QWidget* parent = nullptr);
    ~GLView() override;

    /// Moves to stored frame `index` and redraws, when it is one.
    void ShowFrame(int index);
    void SetTrajectoryShown(bool on);
    void SetTrajectoryListsShown(bool on);
    void SetLivePointsShown(bool on);
    void SetPointRadius(float r);
    void SetConnectionWidth(float w);
    /// Axis length, trajectories and a redraw.
    void RebuildScene();

    /// Where the last paint drew each sphere's centre, in window pixels
    /// (y down), with its point.
    struct DrawnSphere {
        int point;
        double x, y;
    };
    const std::vector<DrawnSphere>& DrawnSpheres() const { return drawn_; }
    /// Scene rebuilds so far (each 1045 of the live solve makes one).
    int Rebuilds() const { return rebuilds_; }

    const View3DModel& Model() const { return model_; }
    View3DModel& Model() { return model_; }

protected:
    void InitScene() override;
    void ResizeScene(int width, int height) override;
    void DrawScene() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void BuildAxes();
    void BuildTrajectoryLists();
    void DrawSphere(const Sphere3D& s);
    void DrawLabels();
    void DrawGuides();

    CMetr3D* metr_;
    View3DModel model_;
    std::function<View3DModel::Mode()> mode_;
    std::vector<GLListObject> trajectories_;
    GLUquadric* quadric_ = nullptr;
    bool axesBuilt_ = false;
    unsigned guideList_ = 0;
    std::vector<DrawnSphere> drawn_;
    int rebuilds_ = 0;
};

}  // namespace brennot::threed

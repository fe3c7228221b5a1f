#pragma once
// The "3D View" pane (33244) hosting the one 3D view while it is open.

#include <functional>

#include "threed/ui/GLView.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::threed {

class GLPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    static constexpr int kPaneId = 33244;

    GLPane(CMetr3D* metr, HZN_VisualizStruct3D& drawing, std::function<View3DModel::Mode()> mode);
    QString GetPaneTitle() const override { return QStringLiteral("3D View"); }
    QSize GetDefaultSize() const override { return {500, 420}; }
    /// A scene a few pixels high shows nothing: with OpenGL the pane keeps
    /// some room; the notice shown without it needs none.
    QSize GetMinSize() const override;
    QWidget* CreateClientWindow(QWidget* parent) override;

    /// Null until the pane's window is made.
    GLView* View() const { return view_; }

private:
    CMetr3D* metr_;
    HZN_VisualizStruct3D& drawing_;
    std::function<View3DModel::Mode()> mode_;
    GLView* view_ = nullptr;
};

}  // namespace brennot::threed

#include "threed/ui/GLPane.h"

#include <QGuiApplication>
#include <QLabel>

namespace brennot::threed {

GLPane::GLPane(CMetr3D* metr, HZN_VisualizStruct3D& drawing, std::function<View3DModel::Mode()> mode)
    : zorvui::ZorvPane(kPaneId), metr_(metr), drawing_(drawing), mode_(std::move(mode))
{
}

namespace {

// A display without OpenGL (the offscreen and minimal platforms) cannot
// present a QOpenGLWidget.
bool DisplayHasOpenGL()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

QSize GLPane::GetMinSize() const { return DisplayHasOpenGL() ? QSize(160, 160) : zorvui::ZorvPane::GetMinSize(); }

QWidget* GLPane::CreateClientWindow(QWidget* parent)
{
    // Without OpenGL the pane says so in place of the view.
    if (!DisplayHasOpenGL()) {
        auto* notice = new QLabel(tr("The 3D view needs a display with OpenGL."), parent);
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        notice->setMinimumSize(1, 1);
        return notice;
    }
    view_ = new GLView(metr_, drawing_, mode_, parent);
    return view_;
}

}  // namespace brennot::threed

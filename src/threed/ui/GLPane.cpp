#include "threed/ui/GLPane.h"

namespace brennot::threed {

GLPane::GLPane(CMetr3D* metr, HZN_VisualizStruct3D& drawing, std::function<View3DModel::Mode()> mode)
    : zorvui::ZorvPane(kPaneId), metr_(metr), drawing_(drawing), mode_(std::move(mode))
{
}

QWidget* GLPane::CreateClientWindow(QWidget* parent)
{
    view_ = new GLView(metr_, drawing_, mode_, parent);
    return view_;
}

}  // namespace brennot::threed

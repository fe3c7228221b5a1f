/*
 * Docks the 3D property window and publishes it through a pointer slot that the caller owns. The
 * slot is filled when the client is made and emptied on destruction.
 */
#include "properties/ui/PropPaneRig.h"

namespace brennot::properties {

PropPaneRig::PropPaneRig(int paneId, RigWindowHost& host, PropWndRig*& window)
    : ZorvPane(paneId), host_(host), slot_(window)
{
}

PropPaneRig::~PropPaneRig()
{
    // Emptied only if it still holds this pane's window, so a window entered since by another pane
    // stays.
    if (slot_ == window_.get()) slot_ = nullptr;
    delete widget_.data();  // before the grid it shows
}

void PropPaneRig::OnPaneEvent(zorvui::ZorvPane* sender, int code, int value)
{
    ZorvPane::OnPaneEvent(sender, code, value);
    if (sender == this || !widget_) return;
    if (code == zorvui::kPaneEventShownAgain) widget_->setFocus(Qt::OtherFocusReason);
    if (code == zorvui::kPaneEventThemeChanged) widget_->update();
}

QWidget* PropPaneRig::CreateClientWindow(QWidget* parent)
{
    window_ = std::make_unique<PropWndRig>(host_);
    slot_ = window_.get();
    widget_ = new PropGridWidget(window_->Grid(), parent);
    window_->Create();
    return widget_;
}

}  // namespace brennot::properties

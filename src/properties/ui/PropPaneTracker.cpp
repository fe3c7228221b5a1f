/*
 * Builds the tracker window and its grid widget for one source and keeps the table of open windows
 * in step with them. The pane owns the window; the widget also has a Qt parent that may delete it
 * first, so it is watched through a QPointer and can be null.
 */
#include "properties/ui/PropPaneTracker.h"

#include "properties/ui/PropGridWidget.h"

namespace brennot::properties {

PropPaneTracker::PropPaneTracker(int paneId, int source, TrackerHost& host, TrackerWindowTable& windows,
                                 bool photometryMode)
    : ZorvPane(paneId), source_(source), host_(host), windows_(windows), photometryMode_(photometryMode)
{
}

PropPaneTracker::~PropPaneTracker()
{
    if (window_) windows_.Clear(source_, window_.get());
    delete widget_.data();  // before the grid it shows
}

QString PropPaneTracker::GetPaneTitle() const
{
    return QString::fromStdString(TrackerPaneTitle(source_, photometryMode_));
}

void PropPaneTracker::OnPaneEvent(zorvui::ZorvPane* sender, int code, int value)
{
    ZorvPane::OnPaneEvent(sender, code, value);
    // The base class sees every event; below this test only other panes' events count, and only
    // while the widget exists.
    if (sender == this || !widget_) return;
    if (code == zorvui::kPaneEventShownAgain) widget_->setFocus(Qt::OtherFocusReason);
    if (code == zorvui::kPaneEventThemeChanged) widget_->update();
}

QWidget* PropPaneTracker::CreateClientWindow(QWidget* parent)
{
    window_ = std::make_unique<PropWndTracker>(source_, host_);
    windows_.Set(source_, window_.get());
    widget_ = new PropGridWidget(window_->Grid(), parent);
    window_->Create();
    return widget_;
}

}  // namespace brennot::properties

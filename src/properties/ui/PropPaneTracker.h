#pragma once
// The docking pane of a source's tracker window: the window's property grid
// in its widget. The pane makes the window when its client is made (the
// categories are built and shown for the current tracking mode; no camera's
// capture is touched) and enters it in the table of open tracker windows;
// the pane's destruction takes it out again.

#include <QPointer>

#include <memory>

#include "properties/PropWndTracker.h"
#include "properties/ui/PropGridWidget.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::properties {

class PropPaneTracker : public zorvui::ZorvPane {
    Q_OBJECT
public:
    /// `source` 0-7, from the pane id (TrackerPaneSource).
    PropPaneTracker(int paneId, int source, TrackerHost& host, TrackerWindowTable& windows, bool photometryMode);
    ~PropPaneTracker() override;

    QString GetPaneTitle() const override;
    QSize GetDefaultSize() const override { return {300, 500}; }
    void OnPaneEvent(zorvui::ZorvPane* sender, int code, int value) override;
    QWidget* CreateClientWindow(QWidget* parent) override;

    int Source() const { return source_; }
    /// Null before the client window is made.
    PropWndTracker* Window() const { return window_.get(); }
    PropGridWidget* Widget() const { return widget_; }

private:
    int source_;
    TrackerHost& host_;
    TrackerWindowTable& windows_;
    bool photometryMode_;
    std::unique_ptr<PropWndTracker> window_;
    QPointer<PropGridWidget> widget_;
};

}  // namespace brennot::properties

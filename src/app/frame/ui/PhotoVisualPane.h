#pragma once
// The photometry visualisation pane of a source (ids 1050-1057): the window
// over its visualisation settings and the grid widget that shows it,
// linked to the source's engine, its graphs and the overlay's settings file.

#include <memory>

#include "properties/PhotoVisualWindow.h"
#include "properties/ui/PropGridWidget.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::frame {

class MainWindow;

class PhotoVisualPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    PhotoVisualPane(MainWindow& main, int paneId);
    ~PhotoVisualPane() override;
    QString GetPaneTitle() const override;
    QSize GetDefaultSize() const override { return {350, 300}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    void OnPaneEvent(zorvui::ZorvPane* sender, int code, int value) override;

    int Source() const { return source_; }
    /// Null until the pane's window is made.
    properties::PhotoVisualWindow* Window() const { return window_.get(); }
    properties::PropGridWidget* Widget() const { return widget_; }

private:
    properties::PhotoVisualPorts Ports();

    MainWindow& main_;
    const int source_;
    std::unique_ptr<properties::PhotoVisualWindow> window_;
    properties::PropGridWidget* widget_ = nullptr;
};

}  // namespace brennot::frame

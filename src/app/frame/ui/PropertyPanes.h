#pragma once
// The docking panes of the property windows: each owns its window's logic
// (a plain class over a PropGridModel) and the grid widget that shows it.

#include <memory>

#include "app/frame/FramePropertyWindows.h"
#include "properties/GlobalConfigWindow.h"
#include "properties/SourceWindow.h"
#include "properties/ui/PropGridWidget.h"
#include "views/CalibrationBarAdjust.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::frame {

class MainWindow;

/// Pane notification codes of the main frame.
constexpr int kPaneNotifyRefresh = 10;
constexpr int kPaneNotifyFocus = 19;

class GlobalConfigPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    explicit GlobalConfigPane(MainWindow& main);
    ~GlobalConfigPane() override;
    QString GetPaneTitle() const override { return QStringLiteral("Global Config"); }
    QSize GetDefaultSize() const override { return {350, 450}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    void OnPaneEvent(zorvui::ZorvPane* sender, int code, int value) override;

    /// Null until the pane's window is made.
    properties::GlobalConfigWindow* Window() const { return window_.get(); }
    properties::PropGridWidget* Widget() const { return widget_; }
    FrameWindowPorts& Ports() { return ports_; }

private:
    MainWindow& main_;
    FrameWindowPorts ports_;
    std::unique_ptr<properties::GlobalConfigWindow> window_;
    properties::PropGridWidget* widget_ = nullptr;
};

/// "Source n": the settings window of one source.
class SourcePane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    SourcePane(MainWindow& main, int paneId, int source);
    ~SourcePane() override;
    /// "Source n"; in photometry mode the sources by what they see.
    QString GetPaneTitle() const override;
    QSize GetDefaultSize() const override;
    QWidget* CreateClientWindow(QWidget* parent) override;
    void OnPaneEvent(zorvui::ZorvPane* sender, int code, int value) override;

    int Source() const { return source_; }
    properties::SourceWindow* Window() const { return window_.get(); }
    properties::PropGridWidget* Widget() const { return widget_; }
    FrameSourcePorts& Ports() { return ports_; }
    /// The window shows the source's settings again (nothing before it is made).
    void Refresh();
    /// The bar adjustment on the source's video view, while it lasts.
    views::CalibrationBarAdjust* BarAdjustment() const { return adjust_.get(); }

private:
    bool StartBarAdjustment(int bar);
    void EndBarAdjustment();

    MainWindow& main_;
    const int source_;
    FrameSourcePorts ports_;
    std::unique_ptr<views::CalibrationBarAdjust> adjust_;
    /// An ended adjustment, deleted once its own call has returned.
    std::unique_ptr<views::CalibrationBarAdjust> retired_;
    std::unique_ptr<properties::SourceWindow> window_;
    properties::PropGridWidget* widget_ = nullptr;
};

}  // namespace brennot::frame

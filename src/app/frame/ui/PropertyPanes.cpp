#include "app/frame/ui/PropertyPanes.h"

#include <QApplication>
#include <QFileDialog>

#include "app/frame/ui/MainWindow.h"

namespace brennot::frame {

GlobalConfigPane::GlobalConfigPane(MainWindow& main) : ZorvPane(914), main_(main), ports_(main.Core())
{
    ports_.beep = [] { QApplication::beep(); };
    ports_.warn = [this](const std::string& text) { main_.ShowMessage(text); };
    ports_.chooseFolder = [this](const std::string& title, const std::string& start) {
        return QFileDialog::getExistingDirectory(this, QString::fromStdString(title), QString::fromStdString(start))
            .toStdString();
    };
}

GlobalConfigPane::~GlobalConfigPane()
{
    // The widget observes the window's grid: it goes first.
    delete widget_;
    widget_ = nullptr;
}

QWidget* GlobalConfigPane::CreateClientWindow(QWidget* parent)
{
    window_ = std::make_unique<properties::GlobalConfigWindow>(ports_);
    window_->Create(main_.Core().App().control.GetTrackingMode());
    widget_ = new properties::PropGridWidget(window_->Grid(), parent);
    return widget_;
}

void GlobalConfigPane::OnPaneEvent(zorvui::ZorvPane* sender, int code, int value)
{
    ZorvPane::OnPaneEvent(sender, code, value);
    if (!window_) return;
    if (code == kPaneNotifyRefresh) {
        window_->Update();
        window_->UpdateItemsForTrackingMode(main_.Core().App().control.GetTrackingMode());
    } else if (code == kPaneNotifyFocus && widget_) {
        widget_->setFocus();
    }
}

}  // namespace brennot::frame

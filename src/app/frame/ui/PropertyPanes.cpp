#include "app/frame/ui/PropertyPanes.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QTreeView>

#include "app/frame/PaneIds.h"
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

SourcePane::SourcePane(MainWindow& main, int paneId, int source)
    : ZorvPane(paneId), main_(main), source_(source), ports_(main.Core())
{
    ports_.Common().beep = [] { QApplication::beep(); };
    ports_.Common().warn = [this](const std::string& text) { main_.ShowMessage(text); };
    ports_.chooseFile = [this](const std::string& filter, const std::string& start) {
        return QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(start),
                                            QString::fromStdString(filter))
            .toStdString();
    };
    ports_.chooseColor = [this](std::array<std::uint8_t, 3>& rgb) {
        const QColor c = QColorDialog::getColor(QColor(rgb[0], rgb[1], rgb[2]), this);
        if (!c.isValid()) return false;
        rgb = {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue())};
        return true;
    };
    ports_.refreshWindow = [this](int s) {
        if (s >= 0 && s < 8) main_.RefreshPane(kSourcePanes[static_cast<std::size_t>(s)]);
    };
    ports_.showFirstFrame = [this] { main_.RefreshPane(kPaneVideoEdit); };
}

SourcePane::~SourcePane()
{
    delete widget_;
    widget_ = nullptr;
}

QSize SourcePane::GetDefaultSize() const { return main_.Core().photometryMode ? QSize(350, 250) : QSize(350, 300); }

QWidget* SourcePane::CreateClientWindow(QWidget* parent)
{
    window_ = std::make_unique<properties::SourceWindow>(ports_, source_);
    window_->BuildCategories();
    window_->UpdateSourceProperties();
    widget_ = new properties::PropGridWidget(window_->Grid(), parent);
    widget_->Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget_->Tree(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!window_ || !window_->CanCopySettingsToAllSources()) return;
        QMenu menu;
        QAction* copy = menu.addAction(QStringLiteral("Copy Settings to All Sources"));
        if (menu.exec(widget_->Tree()->viewport()->mapToGlobal(at)) == copy && window_)
            window_->CopySettingsToAllSources();
    });
    return widget_;
}

void SourcePane::Refresh()
{
    if (window_) window_->UpdateSourceProperties();
}

void SourcePane::OnPaneEvent(zorvui::ZorvPane* sender, int code, int value)
{
    ZorvPane::OnPaneEvent(sender, code, value);
    if (code == kPaneNotifyRefresh)
        Refresh();
    else if (code == kPaneNotifyFocus && widget_)
        widget_->setFocus();
}

}  // namespace brennot::frame

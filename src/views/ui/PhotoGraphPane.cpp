#include "views/ui/PhotoGraphPane.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolBar>

#include "views/ui/PlotWidget.h"

namespace brennot::views {

PhotoGraphPane::PhotoGraphPane(int paneId, PhotoGraphLinks links, std::shared_ptr<PhotoGraphTable> table)
    : ZorvPane(paneId),
      info_(FindPhotoGraphPane(paneId) ? *FindPhotoGraphPane(paneId) : kPhotoGraphPanes[0]),
      graph_(std::make_unique<PhotoGraph>(info_.kind, info_.source, std::move(links))),
      table_(std::move(table))
{
    SetToolbar(kPhotoToolbar, QStringLiteral("PhotoTools"));
}

PhotoGraphPane::~PhotoGraphPane()
{
    table_->Unregister(graph_.get());
    // The widget refers to the graph's plot: it goes first.
    delete plot_.data();
}

QString PhotoGraphPane::GetPaneTitle() const { return QString::fromUtf8(info_.title); }

QWidget* PhotoGraphPane::CreateClientWindow(QWidget* parent)
{
    if (QToolBar* bar = Toolbar()) {
        bar->setIconSize(QSize(24, 24));
        AddToolbarCommand(kCmdIncreaseXRange, tr("Increase X Range"));
        AddToolbarCommand(kCmdDecreaseXRange, tr("Decrease X Range"));
        AddToolbarCommand(kCmdResetYRange, tr("Reset Y Range when Auto Y Scale is ON"));
        for (QAction* a : bar->actions()) {
            const int id = a->data().toInt();
            a->setToolTip(a->text());
            if (id == kCmdIncreaseXRange) increase_ = a;
            if (id == kCmdDecreaseXRange) decrease_ = a;
            if (id == kCmdResetYRange) resetY_ = a;
        }
        bar->addWidget(new QLabel(tr("Auto Y Scale:"), bar));
        autoY_ = new QCheckBox(bar);
        autoY_->setObjectName(QStringLiteral("AutoYScale_%1").arg(kAutoYCheckBox));
        bar->addWidget(autoY_);
        connect(autoY_, &QCheckBox::toggled, this, [this](bool on) {
            graph_->OnAutoYCheck(on);
            RefreshToolbar();
        });
    }
    plot_ = new PlotWidget(graph_->Plot(), parent);
    table_->Register(graph_.get());
    graph_->ClearGraph();
    graph_->CreateGraph();
    if (autoY_) {
        const QSignalBlocker quiet(autoY_);
        autoY_->setChecked(graph_->IsAutoYScale());
    }
    RefreshToolbar();
    return plot_;
}

void PhotoGraphPane::SetAutoYScaleCheck(bool on)
{
    if (!autoY_ || autoY_->isChecked() == on) return;
    const QSignalBlocker quiet(autoY_);
    autoY_->setChecked(on);
    RefreshToolbar();
}

bool PhotoGraphPane::HandleCommand(int id)
{
    switch (id) {
    case kCmdIncreaseXRange: graph_->IncreaseXRange(); break;
    case kCmdDecreaseXRange: graph_->DecreaseXRange(); break;
    case kCmdResetYRange:
        graph_->ResetYRangeCommand();
        SetAutoYScaleCheck(true);
        break;
    default: return false;
    }
    RefreshToolbar();
    return true;
}

bool PhotoGraphPane::UpdateCommand(int id, CommandState& state)
{
    switch (id) {
    case kCmdIncreaseXRange: state.visible = graph_->IsXRangeCommandShown(); return true;
    case kCmdDecreaseXRange:
        state.visible = graph_->IsXRangeCommandShown();
        state.enabled = graph_->IsDecreaseEnabled();
        return true;
    case kCmdResetYRange: state.enabled = graph_->IsResetYEnabled(); return true;
    default: return false;
    }
}

void PhotoGraphPane::RefreshToolbar()
{
    for (QAction* a : {increase_.data(), decrease_.data(), resetY_.data()}) {
        if (!a) continue;
        CommandState state;
        UpdateCommand(a->data().toInt(), state);
        a->setVisible(state.visible);
        a->setEnabled(state.enabled);
    }
}

}  // namespace brennot::views

/*
 * Ties one PhotoGraph to its plot widget and toolbar. HandleCommand passes a command to the graph,
 * then RefreshToolbar asks UpdateCommand for the state of each action, so visibility and enabling
 * follow the graph and are not tracked here. CreateClientWindow builds the toolbar and plot and
 * registers the graph in the shared table, and the destructor takes both apart in a fixed order.
 * The helpers at the top paint the command icons.
 */
#include "views/ui/PhotoGraphPane.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolBar>

#include "views/ui/PlotWidget.h"

namespace brennot::views {
namespace {

// The pictures of the graph's commands on a 24 x 24 grid: a time axis with
// arrows that widen or narrow its range, and an upright range arrow turning
// back for the reset of the Y range.
void Arrowhead(QPainter& p, QPointF tip, QPointF direction)
{
    // n is the direction turned by a quarter, so the head is 4 long and 6 wide for a direction of
    // length 1. Tip (22, 11) with direction (1, 0) gives the base corners (18, 14) and (18, 8).
    const QPointF n(-direction.y(), direction.x());
    QPainterPath head(tip);
    head.lineTo(tip - direction * 4 + n * 3);
    head.lineTo(tip - direction * 4 - n * 3);
    head.closeSubpath();
    // The painter is left without a pen, so a caller that draws more lines afterwards must set one
    // again. The fill is the caller's current brush.
    p.setPen(Qt::NoPen);
    p.drawPath(head);
}

QIcon GraphCommandIcon(int id)
{
    const QColor ink(0x37, 0x47, 0x4f), arrow(0x15, 0x65, 0xc0);
    QIcon icon;
    // Each size is painted on its own from the same coordinates instead of being resampled from
    // one bitmap. At 16 pixels the scale is 2/3, which thins the pens too.
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        QPen pen(ink, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(arrow);
        if (id == kCmdIncreaseXRange || id == kCmdDecreaseXRange) {
            p.drawLine(QPointF(2, 19), QPointF(22, 19));  // the time axis
            p.setPen(QPen(arrow, 2));
            const bool wider = id == kCmdIncreaseXRange;
            if (wider) {
                p.drawLine(QPointF(5, 11), QPointF(19, 11));
                p.setBrush(arrow);
                Arrowhead(p, QPointF(2, 11), QPointF(-1, 0));
                Arrowhead(p, QPointF(22, 11), QPointF(1, 0));
            } else {
                p.drawLine(QPointF(2, 11), QPointF(8, 11));
                p.drawLine(QPointF(16, 11), QPointF(22, 11));
                p.setPen(QPen(ink, 1.6));
                p.drawLine(QPointF(12, 6), QPointF(12, 16));
                Arrowhead(p, QPointF(11, 11), QPointF(1, 0));
                Arrowhead(p, QPointF(13, 11), QPointF(-1, 0));
            }
        } else {
            p.drawLine(QPointF(5, 2), QPointF(5, 22));  // the Y axis
            p.setPen(QPen(arrow, 2));
            p.drawLine(QPointF(11, 6), QPointF(11, 18));
            Arrowhead(p, QPointF(11, 3), QPointF(0, -1));
            Arrowhead(p, QPointF(11, 21), QPointF(0, 1));
            p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from the right.
            // This one starts at the top and runs over the left and the bottom to the right side,
            // and the arrowhead sits at its top end.
            p.drawArc(QRectF(14, 8, 8, 8), 90 * 16, 270 * 16);
            p.setBrush(QColor(0x2e, 0x7d, 0x32));
            Arrowhead(p, QPointF(19.5, 8), QPointF(1, 0));
        }
        // Painting has to be finished before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

// An unknown paneId falls back to the first entry of kPhotoGraphPanes. info_ must stay declared
// before graph_, because the graph is built from its kind and source.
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
    // The table is shared and may outlive this pane, and it was given a raw pointer, so the graph
    // is taken out before it is destroyed. This also runs for a pane whose window was never
    // created.
    table_->Unregister(graph_.get());
    // The widget refers to the graph's plot: it goes first.
    delete plot_.data();
}

QString PhotoGraphPane::GetPaneTitle() const { return QString::fromUtf8(info_.title); }

QWidget* PhotoGraphPane::CreateClientWindow(QWidget* parent)
{
    // Without a toolbar autoY_ and the three actions stay null, which the code further down checks
    // for.
    if (QToolBar* bar = Toolbar()) {
        bar->setIconSize(QSize(24, 24));
        AddToolbarCommand(kCmdIncreaseXRange, tr("Increase X Range"));
        AddToolbarCommand(kCmdDecreaseXRange, tr("Decrease X Range"));
        AddToolbarCommand(kCmdResetYRange, tr("Reset Y Range when Auto Y Scale is ON"));
        // Runs before the label and the check box are added. Their actions would be listed here
        // too, and GraphCommandIcon paints the reset picture for any id other than the two x-range
        // ones.
        for (QAction* a : bar->actions()) {
            const int id = a->data().toInt();
            a->setToolTip(a->text());
            a->setIcon(GraphCommandIcon(id));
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
        // The box takes its first state from the graph. Unblocked, the change would go straight
        // back to the graph through OnAutoYCheck.
        const QSignalBlocker quiet(autoY_);
        autoY_->setChecked(graph_->IsAutoYScale());
    }
    RefreshToolbar();
    return plot_;
}

void PhotoGraphPane::SetAutoYScaleCheck(bool on)
{
    if (!autoY_ || autoY_->isChecked() == on) return;
    // Only the box changes here. The toggled handler is silenced, so OnAutoYCheck does not run and
    // the toolbar has to be refreshed by hand.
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
    // Each case sets only the fields it governs and leaves the others at the CommandState
    // defaults.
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
        // A fresh state for each action matters: Reset Y sets only enabled, and with a shared one
        // it would inherit the visibility of the x-range commands.
        CommandState state;
        UpdateCommand(a->data().toInt(), state);
        a->setVisible(state.visible);
        a->setEnabled(state.enabled);
    }
}

}  // namespace brennot::views

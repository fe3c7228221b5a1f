#pragma once
// The "Event Statistics" docking pane (913): the statistics table's grid in
// a table view, its double click and its pop-up menu ("Reset Selected
// Event", "Reset All Events"). The pane owns the view; `opened` and
// `closed` tell the frame when the view comes and goes. The columns fit the
// table's width whenever it is resized.

#include <QPointer>

#include <functional>
#include <memory>

#include "properties/PropWndEventStat.h"
#include "zorvui/ui/GridView.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::properties {

class PropPaneEventStat : public zorvui::ZorvPane {
    Q_OBJECT
public:
    PropPaneEventStat(EventStatHost& host, std::function<void(EventStatView*)> opened);
    ~PropPaneEventStat() override;

    QString GetPaneTitle() const override { return QStringLiteral("Event Statistics"); }
    QSize GetDefaultSize() const override { return {500, 200}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    /// Null before the client window is made.
    EventStatView* View() const { return view_.get(); }
    zorvui::GridView* GridWidget() const { return gridView_; }

protected:
    /// A resized table fits its columns to its new width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitColumns();

    EventStatHost& host_;
    std::function<void(EventStatView*)> opened_;
    std::unique_ptr<EventStatView> view_;
    QPointer<zorvui::GridView> gridView_;
    /// The table whose resizes fit the columns (compared, never used).
    const QObject* fitted_ = nullptr;
};

}  // namespace brennot::properties

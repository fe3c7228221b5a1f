#pragma once
// The docking pane "3D Properties": the 3D property window's grid in its
// widget. The pane makes the window when its client is made and enters it
// in its slot (`window`, which the frame reads); the pane's destruction
// clears the slot.

#include <QPointer>
#include <memory>

#include "properties/PropWndRig.h"
#include "properties/ui/PropGridWidget.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::properties {

class PropPaneRig : public zorvui::ZorvPane {
    Q_OBJECT
public:
    PropPaneRig(int paneId, RigWindowHost& host, PropWndRig*& window);
    ~PropPaneRig() override;
    QString GetPaneTitle() const override { return QStringLiteral("3D Properties"); }
    QSize GetDefaultSize() const override { return {400, 400}; }
    void OnPaneEvent(zorvui::ZorvPane* sender, int code, int value) override;
    QWidget* CreateClientWindow(QWidget* parent) override;
    PropWndRig* Window() const { return window_.get(); }
    PropGridWidget* Widget() const { return widget_; }

private:
    RigWindowHost& host_;
    PropWndRig*& slot_;
    std::unique_ptr<PropWndRig> window_;
    QPointer<PropGridWidget> widget_;
};

}  // namespace brennot::properties

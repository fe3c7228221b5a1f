#pragma once
// The widget of a property grid: a two-column tree (caption | value) over a
// PropGridModel with a description pane under it. The value cells are painted
// by the grid's delegate (check boxes, swatches, buttons, slider texts); text
// and number edits and enumerations edit in place; a slider item gets an
// in-place slider while it is selected and editable.
//
// The widget keeps only item ids: every mouse, key and editor event looks the
// item up again, and a rebuild of the grid from inside the owner's handler is
// carried out once the event that caused it has returned.

#include <QIcon>
#include <QPointer>
#include <QSlider>
#include <QWidget>

#include "properties/PropGridModel.h"

class QLabel;
class QTreeView;

namespace brennot::properties {

/// The picture of a grid button's icon name: a resource or file path
/// (":/..." or "/..."), else the icon theme's, with the style's own open
/// and save pictures for "document-open" and "document-save" when the
/// theme has none.
QIcon PropGridIcon(const std::string& name);

class PropGridItemModel;
class PropGridDelegate;

// The in-place slider: the up and down keys are swapped, so that up moves
// the value the way the thumb looks to go.
class PropInplaceSlider : public QSlider {
    Q_OBJECT
public:
    using QSlider::QSlider;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class PropGridWidget : public QWidget, public PropGridObserver {
    Q_OBJECT
public:
    explicit PropGridWidget(PropGridModel& grid, QWidget* parent = nullptr);
    ~PropGridWidget() override;

    PropGridModel& Grid() const { return grid_; }
    QTreeView* Tree() const { return tree_; }
    // The value cell of an item in viewport coordinates (empty when not shown).
    QRect ValueRect(PropItemId id) const;
    QRect CaptionRect(PropItemId id) const;
    // The in-place slider of the selected item, or nullptr.
    PropInplaceSlider* InplaceSlider() const { return slider_; }
    QString DescriptionText() const;
    // Carries out a rebuild that waits for the end of an event (tests).
    void Flush();

    void GridStructureChanged() override;
    void GridItemChanged(PropItemId id) override;

    // Held while the grid is called from one of the tree's own events.
    class EventScope;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PropGridDelegate;
    void Rebuild();
    void SyncSelectionFromGrid();
    void SyncSlider();
    void DestroySlider();
    void UpdateDescription();
    void OnCurrentChanged();
    void OnSliderMoved(int position);
    bool HandleMouse(QEvent* event);
    bool HandleKey(QEvent* event);

    PropGridModel& grid_;
    QTreeView* tree_ = nullptr;
    QLabel* description_ = nullptr;
    PropGridItemModel* model_ = nullptr;
    PropGridDelegate* delegate_ = nullptr;
    QPointer<PropInplaceSlider> slider_;
    PropItemId sliderId_ = 0;
    int sliderLastPos_ = 0;
    int eventDepth_ = 0;
    bool rebuildPending_ = false;
    bool syncing_ = false;
    bool dying_ = false;
};

}  // namespace brennot::properties

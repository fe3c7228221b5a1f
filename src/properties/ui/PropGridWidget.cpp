/*
 * Shows a PropGridModel in a two-column tree and sends the user's input back to it.
 * PropGridItemModel holds a snapshot of the shown items for the view, PropGridDelegate paints the
 * values and makes the editors, and the widget filters mouse and key events and keeps one slider
 * over the selected row. Input goes to the grid's User... methods, and the grid answers through
 * GridItemChanged or GridStructureChanged. Two shared states keep this from looping: syncing_
 * marks changes the widget makes to the tree itself, and eventDepth_ postpones a rebuild while a
 * handler is still running.
 */
#include "properties/ui/PropGridWidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace brennot::properties {

namespace {

constexpr int kValueColumn = 1;
constexpr QRgb kSwatchDark = 0x6C6C6C;
constexpr QRgb kSwatchLight = 0xACACAC;
constexpr QRgb kSwatchInactive = 0xCAC8BB;
constexpr QRgb kGreyText = 0x808080;
constexpr QRgb kButtonHighlight = 0xFFB35E;

QColor Rgb(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// The right and bottom edges are passed as one past the last pixel, unlike QRect::right(): a cell
// at 10 with width 20 gives 30 here, where QRect::right() gives 29.
PropRect ToPropRect(const QRect& r) { return PropRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect ToQRect(const PropRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

QString Text(const std::string& s) { return QString::fromStdString(s); }

// These kinds are toggled by the space bar and passed on at a double click; their value text is
// drawn by the delegate, as the model reports none for them.
bool IsCheckKind(PropKind k)
{
    return k == PropKind::kCheckBox || k == PropKind::kColorCheckBox || k == PropKind::kColorCheckButton;
}
bool IsEditable(const PropItem& item) { return item.Kind() == PropKind::kEnum || item.IsTextEditable(); }

// The width of a slider item's text at the left of its value cell; the
// in-place slider takes the rest.
int SliderTextWidth(const QFont& font) { return QFontMetrics(font).horizontalAdvance(QStringLiteral("XXXXXXX")) + 2; }

// The characters that start typing a number over a selected slider item.
bool StartsNumber(const QString& text)
{
    // The size test comes first because keys such as the arrows carry an empty text, where text[0]
    // would be out of range.
    return text.size() == 1 && (text[0].isDigit() || text[0] == '.' || text[0] == '-');
}

}  // namespace

// A name starting with ':' is a Qt resource and one with '/' a file path; anything else is looked
// up in the icon theme. The result can be a null icon, so a button may have to do with its text.
QIcon PropGridIcon(const std::string& name)
{
    if (name.empty()) {
        return {};
    }
    const QString n = QString::fromStdString(name);
    if (n.startsWith(':') || n.startsWith('/')) return QIcon(n);
    // A desktop without an icon theme still shows the file buttons' open
    // and save roles, from the style's own pictures.
    QIcon themed = QIcon::fromTheme(n);
    // The style belongs to the application object, so without one the null theme icon is returned
    // as it is.
    if (!themed.isNull() || !QApplication::instance()) return themed;
    if (n == QStringLiteral("document-open")) return QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton);
    if (n == QStringLiteral("document-save")) return QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton);
    return themed;
}

// ---------------------------------------------------------------------------
// The Qt model: a snapshot of the shown tree (ids only), taken at each
// rebuild; the item behind a row is looked up by id whenever it is needed.

class PropGridItemModel : public QAbstractItemModel {
public:
    explicit PropGridItemModel(PropGridModel& grid, QObject* parent) : QAbstractItemModel(parent), grid_(grid) {}

    void Reset()
    {
        // Nodes are addressed by their position in nodes_, which changes here. Clearing and
        // refilling must stay between beginResetModel and endResetModel, so that the view drops
        // its old indexes and does not use them on the new vector.
        beginResetModel();
        nodes_.clear();
        rows_.clear();
        top_.clear();
        for (const auto& item : grid_.TopItems()) {
            AddNode(*item, -1, top_);
        }
        endResetModel();
    }

    QModelIndex IndexOf(PropItemId id, int column) const
    {
        // Hidden items are not in the snapshot, so a valid item of the grid can still have no
        // index here. Callers have to expect an invalid one.
        auto it = rows_.find(id);
        if (it == rows_.end()) {
            return {};
        }
        return createIndex(nodes_[it->second].row, column, static_cast<quintptr>(it->second));
    }
    // Id 0 stands for "no item".
    PropItemId IdOf(const QModelIndex& index) const { return index.isValid() ? nodes_[index.internalId()].id : 0; }
    // The lookup goes to the live grid, not to the snapshot. Between a structure change and the
    // postponed rebuild, a valid index can therefore lead to null, which is why callers test the
    // item and not just the index.
    PropItem* ItemOf(const QModelIndex& index) const { return index.isValid() ? grid_.Find(IdOf(index)) : nullptr; }
    // AddNode stores a parent before its children, so the ids come out from the top down.
    std::vector<PropItemId> ParentIds() const
    {
        std::vector<PropItemId> ids;
        for (const Node& n : nodes_) {
            if (!n.children.empty()) {
                ids.push_back(n.id);
            }
        }
        return ids;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        const std::vector<int>& list = parent.isValid() ? nodes_[parent.internalId()].children : top_;
        if (row < 0 || row >= static_cast<int>(list.size()) || column < 0 || column > 1) {
            return {};
        }
        // The internal id carries the node's position in nodes_; the other methods get back to the
        // node through it alone, without walking down from the root.
        return createIndex(row, column, static_cast<quintptr>(list[static_cast<std::size_t>(row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid()) {
            return {};
        }
        // Qt expects a parent index in column 0, whichever column the child is in.
        const int p = nodes_[child.internalId()].parent;
        return p < 0 ? QModelIndex()
                     : createIndex(nodes_[static_cast<std::size_t>(p)].row, 0, static_cast<quintptr>(p));
    }
    int rowCount(const QModelIndex& parent) const override
    {
        // Children hang on the first column alone, so a value cell reports none.
        if (parent.isValid() && parent.column() != 0) {
            return 0;
        }
        return static_cast<int>((parent.isValid() ? nodes_[parent.internalId()].children : top_).size());
    }
    int columnCount(const QModelIndex&) const override { return 2; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        PropItem* item = ItemOf(index);
        if (item == nullptr) {
            return Qt::NoItemFlags;
        }
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Being read-only is tested apart from the kind: an enum or text item loses its editor
        // while it is read-only but can still be selected.
        if (index.column() == kValueColumn && IsEditable(*item) && !item->IsReadOnly()) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        PropItem* item = ItemOf(index);
        if (item == nullptr) {
            return {};
        }
        const bool value = index.column() == kValueColumn;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (!value) {
                // A caption's tab (the contour treatment's slider) takes no tab stop: in the
                // narrow name column it would push the text out to "...".
                return Text(item->Caption()).remove(QLatin1Char('\t'));
            }
            // An empty text here keeps the default handling from showing a value beside a check
            // box or swatch; paint() fetches ValueText() itself where there is one.
            return IsCheckKind(item->Kind()) ? QString() : Text(item->ValueText());
        case Qt::ToolTipRole: return Text(item->Description());
        case Qt::BackgroundRole: {
            const auto bg = value ? item->ValueBackground() : item->CaptionBackground();
            // The highlight wins over the item's own value background, and the caption cell keeps
            // its colour. SyncSlider picks the slider's background in the same order; keep the two
            // alike.
            if (value && item->IsHighlighted()) {
                return QBrush(Rgb(kHighlightRgb));
            }
            return bg ? QVariant(QBrush(Rgb(*bg))) : QVariant();
        }
        case Qt::ForegroundRole:
            if (item->TextColor()) {
                return QBrush(Rgb(*item->TextColor()));
            }
            return {};
        case Qt::FontRole:
            if (item->Kind() == PropKind::kCategory) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::SizeHintRole: return QSize(-1, 20);
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return section == 0 ? QStringLiteral("Property") : QStringLiteral("Value");
        }
        return {};
    }
    void ItemChanged(PropItemId id)
    {
        // An item that is not shown has no index, so its change is dropped here; the next Reset
        // reads it afresh if it has become visible.
        const QModelIndex a = IndexOf(id, 0);
        if (a.isValid()) {
            emit dataChanged(a, IndexOf(id, 1));
        }
    }

private:
    struct Node {
        // The id is the link to the grid; no item pointer is kept, because the grid can change
        // between two rebuilds.
        PropItemId id;
        // Position of the parent in nodes_, or -1 for a top item.
        int parent;
        // Position among the shown siblings. Of three children with the second hidden, the first
        // gets row 0 and the third row 1.
        int row;
        std::vector<int> children;
    };
    void AddNode(const PropItem& item, int parent, std::vector<int>& list)
    {
        // Returning here leaves out the item's whole subtree too, whatever its children say of
        // themselves.
        if (item.IsHidden()) {
            return;
        }
        const int self = static_cast<int>(nodes_.size());
        nodes_.push_back(Node{item.Id(), parent, static_cast<int>(list.size()), {}});
        list.push_back(self);
        rows_[item.Id()] = static_cast<std::size_t>(self);
        std::vector<int> children;  // nodes_ grows below: no reference into it
        for (const auto& child : item.Children()) {
            AddNode(*child, self, children);
        }
        // Stored after the loop, by position, since the recursion may have moved nodes_ to new
        // memory.
        nodes_[static_cast<std::size_t>(self)].children = std::move(children);
    }

    PropGridModel& grid_;
    std::vector<Node> nodes_;
    std::vector<int> top_;
    std::unordered_map<PropItemId, std::size_t> rows_;
};

// ---------------------------------------------------------------------------

class PropGridWidget::EventScope {
public:
    // Held around calls into the grid whose handlers may change its structure. While one lives,
    // GridStructureChanged queues the rebuild and the tree is not reset beneath the running event.
    // It is a count and not a flag, so that an inner scope does not end the outer one.
    explicit EventScope(PropGridWidget& w) : w_(w) { ++w_.eventDepth_; }
    ~EventScope() { --w_.eventDepth_; }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    PropGridWidget& w_;
};

// Draws check boxes, swatches and buttons as pictures in the value cell; they are not widgets.
// Clicks on them are worked out by HandleMouse from the same SwatchRect, SendButtonRect and
// ButtonRects geometry, so drawing and hit testing must take their rectangles from the same calls.
class PropGridDelegate : public QStyledItemDelegate {
public:
    PropGridDelegate(PropGridWidget& widget) : QStyledItemDelegate(&widget), w_(widget) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        PropItem* item = w_.model_->ItemOf(index);
        if (item == nullptr || index.column() != kValueColumn || item->Kind() == PropKind::kCategory) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        const QRect cell = option.rect;
        const QVariant bg = index.data(Qt::BackgroundRole);
        painter->fillRect(cell, bg.isValid() ? bg.value<QBrush>() : option.palette.base());
        const bool editable = !item->IsReadOnly();
        QColor textColor = item->TextColor() ? Rgb(*item->TextColor()) : option.palette.color(QPalette::Text);
        // Disabled grey replaces the item's own text colour, so a read-only item looks read-only
        // even if it has one.
        if (!editable) {
            textColor = option.palette.color(QPalette::Disabled, QPalette::Text);
        }
        QStyle* style = w_.tree_->style();
        if (item->HasCheckBox()) {
            QStyleOptionButton box;
            const int centre = cell.top() + cell.height() / 2;
            // In a 20 pixel high cell starting at 0 the centre is 10, and the 13 pixel box covers
            // rows 4 to 16.
            box.rect = QRect(cell.left() + 1, centre - 6, 13, 13);
            box.state = item->GetCheck() ? QStyle::State_On : QStyle::State_Off;
            if (editable && item->IsCheckBoxActive()) {
                box.state |= QStyle::State_Enabled;
            }
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w_.tree_);
        }
        if (item->IsSwatchShown()) {
            PaintSwatch(painter, *item, ToQRect(item->SwatchRect(ToPropRect(cell))), editable);
        }
        if (item->Kind() == PropKind::kColorCheckButton && item->IsButtonPresent() && item->IsButtonVisible()) {
            QStyleOptionButton b;
            b.rect = ToQRect(item->SendButtonRect(ToPropRect(cell)));
            b.icon = PropGridIcon(item->ButtonIcon());
            b.iconSize = QSize(12, 12);
            b.state = item->IsSendButtonEnabled() ? QStyle::State_Enabled : QStyle::State_None;
            // Painting changes the item here, although paint() is const: the item is told that its
            // button has been drawn.
            item->MarkButtonCreated();
            if (item->IsButtonPushed()) {
                b.state |= QStyle::State_On | QStyle::State_Sunken;
                painter->fillRect(b.rect, Rgb(kButtonHighlight));
            }
            style->drawControl(QStyle::CE_PushButton, &b, painter, w_.tree_);
        }
        QRect textRect = cell.adjusted(3, 0, -2, 0);
        if (item->Kind() == PropKind::kThreeButton) {
            const auto rects = item->ButtonRects(ToPropRect(cell));
            // ButtonText, ButtonIconName and IsButtonEnabled count from 1, the rectangles from 0.
            // HandleMouse makes the same shift.
            for (int i = 1; i <= static_cast<int>(rects.size()); ++i) {
                QStyleOptionButton b;
                b.rect = ToQRect(rects[static_cast<std::size_t>(i - 1)]);
                b.text = Text(item->ButtonText(i));
                b.icon = PropGridIcon(item->ButtonIconName(i));
                b.iconSize = QSize(14, 14);
                b.state = item->IsButtonEnabled(i) && editable ? QStyle::State_Enabled : QStyle::State_None;
                style->drawControl(QStyle::CE_PushButton, &b, painter, w_.tree_);
            }
            if (!rects.empty()) {
                textRect.setRight(rects.front().left - 3);
            }
        }
        if (IsCheckKind(item->Kind()) && !item->ValueText().empty()) {
            // A colour row with a value (a bar's pixel length) shows it after its swatch and button.
            int left = cell.left() + (item->HasCheckBox() ? 17 : 2);
            if (item->IsSwatchShown()) left = item->SwatchRect(ToPropRect(cell)).right + 4;
            if (item->Kind() == PropKind::kColorCheckButton && item->IsButtonPresent() && item->IsButtonVisible())
                left = item->SendButtonRect(ToPropRect(cell)).right + 4;
            textRect.setLeft(left);
            painter->setPen(textColor);
            painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, Text(item->ValueText()));
        }
        if (!IsCheckKind(item->Kind())) {
            painter->setPen(textColor);
            painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                              option.fontMetrics.elidedText(Text(item->ValueText()), Qt::ElideRight, textRect.width()));
        }
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        PropItem* item = w_.model_->ItemOf(index);
        // With no editor returned, tree_->edit() opens nothing, which backs up the flag already
        // left out in flags().
        if (item == nullptr || item->IsReadOnly()) {
            return nullptr;
        }
        // The lambda below keeps the id, not the item pointer: the item can be gone by the time
        // the user types.
        const PropItemId id = item->Id();
        if (item->Kind() == PropKind::kEnum) {
            auto* combo = new QComboBox(parent);
            for (const auto& [text, value] : item->Options()) {
                combo->addItem(Text(text), value);
            }
            // Choosing an entry commits and closes at once; otherwise the combo box would hold the
            // choice until it lost the focus. activated comes from the user's choice and not from
            // setCurrentIndex, so setEditorData does not trigger a commit.
            QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [this, combo](int) {
                auto* self = const_cast<PropGridDelegate*>(this);
                emit self->commitData(combo);
                emit self->closeEditor(combo);
            });
            return combo;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        PropGridWidget* w = &w_;
        // Each edit by the user goes to the grid at once. If the grid keeps a text other than the
        // typed one, the field is put back to the grid's. setText does not emit textEdited, so
        // this does not call itself again.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [w, id, edit](const QString& text) {
            PropGridWidget::EventScope scope(*w);
            const std::string typed = text.toStdString();
            w->grid_.UserTypeText(id, typed);
            // Looked up again because the grid's handler may have removed the item while taking
            // the text.
            PropItem* again = w->grid_.Find(id);
            if (again != nullptr && again->EditText() != typed) {
                edit->setText(Text(again->EditText()));
            }
        });
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        PropItem* item = w_.model_->ItemOf(index);
        if (item == nullptr) {
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A value that is not among the options gives index -1, an empty choice. setModelData
            // then commits nothing, so closing the untouched box does not alter the value.
            combo->setCurrentIndex(combo->findData(item->GetEnum()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(Text(item->ValueText()));
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // Set in the destructor, before the tree and its open editor are deleted.
        if (w_.dying_) {
            return;
        }
        const PropItemId id = w_.model_->IdOf(index);
        PropGridWidget::EventScope scope(w_);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() >= 0) {
                w_.grid_.UserChooseEnum(id, combo->currentData().toInt());
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // Refused text leaves the old value in place.
            w_.grid_.UserCommitText(id, edit->text().toStdString());
        }
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        QRect r = option.rect;
        // A number is typed over a slider's text; its slider stays in view.
        if (PropItem* item = w_.model_->ItemOf(index); item != nullptr && item->IsSlider() && w_.slider_ != nullptr) {
            // The limit is the text width SyncSlider also leaves free. In a cell narrower than
            // that, the editor takes the cell's width.
            r.setWidth(std::min(r.width(), SliderTextWidth(w_.tree_->font())));
        }
        editor->setGeometry(r);
    }

private:
    static void PaintSwatch(QPainter* p, const PropItem& item, const QRect& r, bool editable)
    {
        if (r.width() <= 0 || r.height() <= 0) {
            return;
        }
        p->fillRect(r, Qt::white);
        const bool active = editable && item.IsSwatchActive();
        // For a swatch 20 pixels wide from 0, the border lies on 0 and 19 and the colour fills 2
        // to 18, leaving one white line at the left and the top.
        const QRect inner(r.left() + 2, r.top() + 2, r.width() - 3, r.height() - 3);
        if (active) {
            p->setPen(QColor::fromRgb(kSwatchDark));
            p->drawLine(r.topLeft(), r.topRight());
            p->drawLine(r.topLeft(), r.bottomLeft());
            p->setPen(QColor::fromRgb(kSwatchLight));
            p->drawLine(r.bottomLeft(), r.bottomRight());
            p->drawLine(r.topRight(), r.bottomRight());
            p->fillRect(inner, QColor(item.GetRed(), item.GetGreen(), item.GetBlue()));
            // The text contrasts with the fill by its weighted grey. Yellow (255, 255, 0) comes to
            // 215 and gets black text, pure blue comes to 39 and gets white.
            p->setPen(qGray(item.GetRed(), item.GetGreen(), item.GetBlue()) < 128 ? Qt::white : Qt::black);
        } else {
            p->setPen(QColor::fromRgb(kSwatchInactive));
            // drawRect with a one pixel pen reaches a pixel beyond the given width and height,
            // hence the adjustment to stay within r.
            p->drawRect(r.adjusted(0, 0, -1, -1));
            p->fillRect(inner, QColor::fromRgb(kSwatchInactive));
            p->setPen(QColor::fromRgb(kGreyText));
        }
        if (!item.SwatchText().empty()) {
            const QString t = p->fontMetrics().elidedText(Text(item.SwatchText()), Qt::ElideRight, inner.width());
            p->drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, t);
        }
    }

    PropGridWidget& w_;
};

// ---------------------------------------------------------------------------

void PropInplaceSlider::keyPressEvent(QKeyEvent* event)
{
    // Qt raises a slider's value on Up; here Up lowers the position and Down raises it. The
    // exchange is made on a copy of the event, as the key of the original is fixed.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        QKeyEvent swapped(event->type(), event->key() == Qt::Key_Up ? Qt::Key_Down : Qt::Key_Up, event->modifiers(),
                          event->text(), event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QSlider::keyPressEvent(&swapped);
        // The base class marked the copy, so the result is carried back; Qt reads the original to
        // decide whether the key goes on to the parent widget.
        event->setAccepted(swapped.isAccepted());
        return;
    }
    QSlider::keyPressEvent(event);
}

PropGridWidget::PropGridWidget(PropGridModel& grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    tree_ = new QTreeView(split);
    description_ = new QLabel(split);
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    description_->setMargin(4);
    description_->setMinimumHeight(48);
    split->addWidget(tree_);
    split->addWidget(description_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    layout->addWidget(split);

    model_ = new PropGridItemModel(grid_, this);
    delegate_ = new PropGridDelegate(*this);
    // Must come before the connection to selectionModel() below, because setModel gives the view a
    // new selection model.
    tree_->setModel(model_);
    tree_->setItemDelegate(delegate_);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed);
    tree_->header()->setStretchLastSection(true);
    tree_->header()->resizeSection(0, 150);
    // Mouse events reach the viewport and key events the tree itself, so both need the filter.
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnCurrentChanged(); });
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        // Stores what the user opened or closed in the item, from where Rebuild restores it. While
        // syncing_ is set, the widget is doing the expanding and nothing is written back.
        if (PropItem* item = model_->ItemOf(i); item != nullptr && !syncing_) {
            item->SetExpanded(true);
        }
    });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (PropItem* item = model_->ItemOf(i); item != nullptr && !syncing_) {
            item->SetExpanded(false);
        }
    });
    // The in-place slider follows its row when the tree scrolls or resizes.
    connect(tree_->header(), &QHeaderView::sectionResized, this, [this] { SyncSlider(); });
    connect(tree_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SyncSlider(); });

    // Comes last: a notification uses the tree, the model and the description, which must exist by
    // then.
    grid_.SetObserver(this);
    Rebuild();
}

PropGridWidget::~PropGridWidget()
{
    // An open editor commits when it is destroyed: not into a grid whose
    // widget is going.
    dying_ = true;
    grid_.SetObserver(nullptr);
    DestroySlider();
    tree_->viewport()->removeEventFilter(this);
    tree_->removeEventFilter(this);
    // Deleted here and not left to QWidget's destructor, which runs after this class's members are
    // gone. Open editors and the delegate still reach dying_ and grid_ while the tree goes down.
    delete tree_;
    tree_ = nullptr;
}

// Coordinates are the viewport's, as in mouse events and for the slider, which is its child. An
// item that is not shown gives an invalid rectangle.
QRect PropGridWidget::ValueRect(PropItemId id) const { return tree_->visualRect(model_->IndexOf(id, kValueColumn)); }
QRect PropGridWidget::CaptionRect(PropItemId id) const { return tree_->visualRect(model_->IndexOf(id, 0)); }

QString PropGridWidget::DescriptionText() const
{
    PropItem* item = grid_.Find(grid_.SelectedId());
    return item != nullptr ? Text(item->Description()) : QString();
}

void PropGridWidget::Flush()
{
    // Can be called ahead of the queued call to have the tree up to date at once; the queued one
    // then finds the flag cleared and does nothing.
    if (rebuildPending_) {
        rebuildPending_ = false;
        Rebuild();
    }
}

void PropGridWidget::GridStructureChanged()
{
    if (eventDepth_ > 0) {
        // The tree is inside one of its own events: rebuild once it returns.
        DestroySlider();
        // Several structure changes within one event lead to one rebuild. The queued call runs
        // from the event loop, when the handlers above have returned.
        if (!rebuildPending_) {
            rebuildPending_ = true;
            QMetaObject::invokeMethod(
                this, [this] { Flush(); }, Qt::QueuedConnection);
        }
        return;
    }
    // A rebuild queued earlier is covered by this one, so its flag is cleared.
    rebuildPending_ = false;
    Rebuild();
}

void PropGridWidget::GridItemChanged(PropItemId id)
{
    // Id 0 names no single item: the whole view is repainted.
    if (id == 0) {
        tree_->viewport()->update();
    } else {
        model_->ItemChanged(id);
        if (PropItem* item = grid_.Find(id); item != nullptr && !item->Children().empty()) {
            const QModelIndex i = model_->IndexOf(id, 0);
            if (i.isValid() && tree_->isExpanded(i) != item->IsExpanded()) {
                // The former value is restored rather than false, as this can run inside another
                // section that has set syncing_.
                const bool was = syncing_;
                syncing_ = true;
                tree_->setExpanded(i, item->IsExpanded());
                syncing_ = was;
            }
        }
    }
    // Inside Rebuild or OnCurrentChanged this is skipped: both bring slider and description up to
    // date themselves once they have cleared the flag.
    if (!syncing_) {
        SyncSelectionFromGrid();
        SyncSlider();
        UpdateDescription();
    }
}

void PropGridWidget::Rebuild()
{
    const bool was = syncing_;
    syncing_ = true;
    // The slider belongs to a row of the old snapshot, so it goes before the reset; SyncSlider
    // below makes a new one if the selected item still needs it.
    DestroySlider();
    model_->Reset();
    // A model reset makes the view forget spanned rows and open branches, so both are applied
    // again from the grid. Categories are looked for among the top items alone.
    for (const auto& item : grid_.TopItems()) {
        if (item->Kind() == PropKind::kCategory) {
            const QModelIndex i = model_->IndexOf(item->Id(), 0);
            if (i.isValid()) {
                tree_->setFirstColumnSpanned(i.row(), QModelIndex(), true);
            }
        }
    }
    for (PropItemId id : model_->ParentIds()) {
        if (PropItem* item = grid_.Find(id)) {
            tree_->setExpanded(model_->IndexOf(id, 0), item->IsExpanded());
        }
    }
    syncing_ = was;
    SyncSelectionFromGrid();
    SyncSlider();
    UpdateDescription();
}

void PropGridWidget::SyncSelectionFromGrid()
{
    const QModelIndex want = model_->IndexOf(grid_.SelectedId(), 0);
    // Compared in the first column, since a click on a value makes that cell current. Without
    // this, the same row would look like another one.
    const QModelIndex have = tree_->currentIndex().siblingAtColumn(0);
    if (want == have) {
        return;
    }
    const bool was = syncing_;
    syncing_ = true;
    // A selected item that is hidden, or no selection at all, has no index, and the tree's
    // selection is cleared to match.
    if (want.isValid()) {
        tree_->selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        tree_->selectionModel()->clear();
    }
    syncing_ = was;
}

void PropGridWidget::OnCurrentChanged()
{
    if (syncing_) {
        return;
    }
    // The window's handler of the selection may change the grid's structure, and the view is still
    // inside its own signal here.
    EventScope scope(*this);
    const bool was = syncing_;
    // Select may notify this widget in turn; the flag keeps GridItemChanged from moving the tree's
    // selection meanwhile. With nothing current, id 0 is selected.
    syncing_ = true;
    grid_.Select(model_->IdOf(tree_->currentIndex()));
    syncing_ = was;
    SyncSlider();
    UpdateDescription();
}

// Brings the slider into line with the selected item and can be called at any time. It exists just
// for a selected slider item that is writable and has a cell; otherwise it is removed.
void PropGridWidget::SyncSlider()
{
    PropItem* item = grid_.Find(grid_.SelectedId());
    const QRect cell = item != nullptr ? ValueRect(item->Id()) : QRect();
    if (item == nullptr || !item->IsSlider() || item->IsReadOnly() || !cell.isValid()) {
        DestroySlider();
        return;
    }
    // The slider stays with its item, so a drag in progress survives repeated calls; another
    // selected item gets a new one.
    if (slider_ != nullptr && sliderId_ != item->Id()) {
        DestroySlider();
    }
    if (slider_ == nullptr) {
        slider_ = new PropInplaceSlider(Qt::Horizontal, tree_->viewport());
        sliderId_ = item->Id();
        connect(slider_, &QSlider::valueChanged, this, [this](int pos) { OnSliderMoved(pos); });
    }
    // setRange can shift the value to fit and setValue reports it; unblocked, both would reach the
    // grid as moves by the user.
    QSignalBlocker block(slider_);
    slider_->setRange(item->SliderMin(), item->SliderMax());
    // The other slider kinds keep the slider's own page step.
    if (item->Kind() == PropKind::kSlider || item->Kind() == PropKind::kDecimalSlider) {
        slider_->setPageStep(item->PageSize());
        slider_->setTickInterval(item->PageSize());
    }
    sliderLastPos_ = item->Position();
    slider_->setValue(sliderLastPos_);
    const int textWidth = SliderTextWidth(tree_->font());
    // With a cell from 150, 200 wide, and a text width of 60, the slider starts at 210 and is 140
    // wide.
    const QRect r(cell.left() + textWidth, cell.top(), cell.width() - textWidth, cell.height());
    QPalette pal = slider_->palette();
    QColor bg = tree_->palette().color(QPalette::Base);
    if (item->IsHighlighted()) {
        bg = Rgb(kHighlightRgb);
    } else if (item->ValueBackground()) {
        bg = Rgb(*item->ValueBackground());
    }
    pal.setColor(QPalette::Window, bg);
    slider_->setPalette(pal);
    slider_->setAutoFillBackground(true);
    // Too narrow for any slider: it is hidden but kept, and a wider column shows it again through
    // sectionResized.
    if (r.width() <= 0) {
        slider_->hide();
        return;
    }
    slider_->setGeometry(r);
    slider_->show();
}

void PropGridWidget::DestroySlider()
{
    if (slider_ != nullptr) {
        slider_->disconnect(this);
        slider_->hide();
        // Deleted later, not at once, because this may run inside the slider's own valueChanged
        // signal: a move can make the grid change its structure, which ends up here.
        slider_->deleteLater();
        slider_ = nullptr;
    }
    sliderId_ = 0;
}

void PropGridWidget::OnSliderMoved(int position)
{
    if (position == sliderLastPos_) {
        return;
    }
    // Stored before the grid is told. The grid's answer may run SyncSlider, which sets
    // sliderLastPos_ to the position the item really took, and that must not be overwritten.
    sliderLastPos_ = position;
    EventScope scope(*this);
    grid_.UserMoveSlider(sliderId_, position);
    tree_->viewport()->update();
}

void PropGridWidget::UpdateDescription()
{
    PropItem* item = grid_.Find(grid_.SelectedId());
    if (item == nullptr) {
        description_->clear();
        return;
    }
    // Both texts are escaped, so a '<' in a caption shows as typed. They go in through one arg()
    // call, so a "%2" inside the caption is not taken for the second place.
    description_->setText(QStringLiteral("<b>%1</b><br>%2")
                              .arg(Text(item->Caption()).toHtmlEscaped(), Text(item->Description()).toHtmlEscaped()));
}

bool PropGridWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (dying_) {
        return false;
    }
    if (watched == tree_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
         event->type() == QEvent::MouseButtonRelease)) {
        // True means the event ends here and the tree does not see it; false lets the tree handle
        // it as usual.
        return HandleMouse(event);
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        return HandleKey(event);
    }
    return QWidget::eventFilter(watched, event);
}

bool PropGridWidget::HandleMouse(QEvent* event)
{
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint pos = me->position().toPoint();
    const QModelIndex index = tree_->indexAt(pos);
    PropItem* item = model_->ItemOf(index);
    // Clicks on captions and on empty space stay with the view, which selects rows and opens
    // branches.
    if (item == nullptr || index.column() != kValueColumn) {
        return false;
    }
    // Id, kind and cell are copied now because Select below may replace the item.
    const PropItemId id = item->Id();
    const PropKind kind = item->Kind();
    const PropRect cell = ToPropRect(ValueRect(id));
    if (item->IsSlider()) {
        // A press on a slider's text selects the row (its slider appears
        // beside the text); a double click opens the number editor over the
        // text. The view's own click handling would open it a moment after
        // every press instead.
        EventScope scope(*this);
        if (event->type() == QEvent::MouseButtonPress) {
            grid_.Select(id);
        } else if (event->type() == QEvent::MouseButtonDblClick && !item->IsReadOnly()) {
            tree_->edit(model_->IndexOf(id, kValueColumn));
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        return false;
    }
    EventScope scope(*this);
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Other kinds leave the double click to the view and its edit triggers.
        if (IsCheckKind(kind)) {
            grid_.UserDoubleClick(id, pos.x(), pos.y(), cell);
            return true;
        }
        return false;
    }
    grid_.Select(id);
    // The window's handler of the selection may have rebuilt the grid.
    item = grid_.Find(id);
    // The press has done its work by selecting, so it still counts as handled.
    if (item == nullptr) {
        return true;
    }
    switch (kind) {
    case PropKind::kCheckBox:
    case PropKind::kColorCheckBox: grid_.UserPress(id, pos.x(), pos.y(), cell); return true;
    case PropKind::kColorCheckButton:
        // The button is tested first; a press elsewhere in the cell goes to the grid with its
        // position and the cell, to find what was hit.
        if (item->IsButtonPresent() && item->IsButtonVisible() &&
            item->SendButtonRect(cell).Contains(pos.x(), pos.y())) {
            grid_.UserClickSendButton(id);
        } else {
            grid_.UserPress(id, pos.x(), pos.y(), cell);
        }
        return true;
    case PropKind::kThreeButton: {
        const auto rects = item->ButtonRects(cell);
        for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
            if (rects[static_cast<std::size_t>(i)].Contains(pos.x(), pos.y())) {
                grid_.UserClickButton(id, i + 1);
                break;
            }
        }
        return true;
    }
    case PropKind::kEditText:
    case PropKind::kEditFloat:
    case PropKind::kEnum:
        // The editor opens at the first press. Returning true keeps the view from handling that
        // press a second time.
        if (!item->IsReadOnly()) {
            tree_->edit(model_->IndexOf(id, kValueColumn));
        }
        return true;
    default: return false;
    }
}

bool PropGridWidget::HandleKey(QEvent* event)
{
    auto* ke = static_cast<QKeyEvent*>(event);
    PropItem* item = grid_.Find(grid_.SelectedId());
    if (item != nullptr && item->IsSlider() && !item->IsReadOnly() && StartsNumber(ke->text())) {
        // A digit on a selected slider item starts typing its number, as a
        // double click on its text does.
        const QModelIndex value = model_->IndexOf(item->Id(), kValueColumn);
        // Opening the editor loads the current value, which the typed character then replaces: '7'
        // over "12.5" leaves "7".
        tree_->edit(value);
        // Null if no editor opened; the key is swallowed all the same.
        if (auto* edit = qobject_cast<QLineEdit*>(tree_->indexWidget(value))) {
            edit->setFocus();
            edit->setText(ke->text());
            // setText does not report an edit, so the signal is sent by hand; the grid thus hears
            // of the first character like the ones typed after it.
            emit edit->textEdited(edit->text());
        }
        return true;
    }
    if (ke->key() != Qt::Key_Space) {
        return false;
    }
    // On other kinds the space goes on to the tree.
    if (item == nullptr || !IsCheckKind(item->Kind())) {
        return false;
    }
    EventScope scope(*this);
    grid_.UserSpace(item->Id());
    return true;
}

}  // namespace brennot::properties

/*
 * Shows a GridCtrl in a QTableView and sends mouse, keyboard and editing events back to it. The
 * table model adds the grid's heading rows and columns in front of the data, so view indexes start
 * at 0 while headings have negative grid coordinates. The delegate paints each cell from what the
 * grid returns and asks the grid about typed characters and finished edits. When the grid reports
 * a change, the view refreshes the model first and then applies widths, heights and joined cells;
 * while an editor is open this waits until it has closed.
 */
#include "zorvui/ui/GridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace brennot::zorvui {

QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

namespace {

QFont ToQFont(const GridFont& f)
{
    // The grids' face maps to the system's sans face; a very light weight
    // (below 100) is drawn as the thinnest the face has.
    QFont font(QString::fromStdString(f.face));
    font.setStyleHint(QFont::SansSerif);
    // A positive height is the cell's (the character about four fifths of
    // it), a negative one the character's own.
    font.setPixelSize(std::max(1, f.height < 0 ? -f.height : (f.height * 4 + 2) / 5));
    font.setWeight(f.weight < 100 ? QFont::Thin : static_cast<QFont::Weight>(std::clamp(f.weight, 100, 900)));
    return font;
}

// If several bits are set, right wins over centre and top wins over bottom. With none set, the
// text is at the left and vertically centred.
Qt::Alignment ToQAlignment(int a)
{
    Qt::Alignment q;
    q |= (a & kAlignRight) ? Qt::AlignRight : (a & kAlignCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    q |= (a & kAlignTop) ? Qt::AlignTop : (a & kAlignBottom) ? Qt::AlignBottom : Qt::AlignVCenter;
    return q;
}

enum Role : int { kCellRole = Qt::UserRole + 1 };

// Paints and edits cells straight from the grid rather than through the model's data roles. The
// model is used to reach the grid and to convert view indexes to grid coordinates.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridTableModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = model_.GridCol(index.column()), row = model_.GridRow(index.row());
        const GridCell c = model_.Grid().Fetch(col, row);
        const QRect r = option.rect;
        p->save();
        // A cell without a colour of its own is painted white.
        p->fillRect(r, ToQColor(c.back.value_or(0xFFFFFF)));
        p->setPen(QColor(208, 208, 208));
        // The view's own grid is switched off, so each cell draws its bottom and right lines. They
        // come before the cell borders, which may then cover them.
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
        const int type = c.Type();
        if (type == kCellArrow) {
            // The current-row marker.
            const int h = std::min(r.height(), r.width()) / 2;
            const QPoint m = r.center();
            const QPolygon arrow({QPoint(m.x() - h / 2, m.y() - h / 2), QPoint(m.x() + h / 2, m.y()),
                                  QPoint(m.x() - h / 2, m.y() + h / 2)});
            p->setBrush(Qt::black);
            p->setPen(Qt::NoPen);
            p->drawPolygon(arrow);
        } else if (type == kCellCheckBox) {
            QStyleOptionButton box;
            // A box of 13 pixels, 2 from the left and centred vertically: in a row 21 high it
            // starts (21 - 13) / 2 = 4 pixels down.
            box.rect = QRect(r.left() + 2, r.top() + (r.height() - 13) / 2, 13, 13);
            // The text "1" means checked; any other text, also an empty one, means unchecked.
            box.state = c.Text() == "1" ? QStyle::State_On : QStyle::State_Off;
            if (!(c.style.value_or(0) & kStyleCheckDisabled)) box.state |= QStyle::State_Enabled;
            // The box in the view's palette, greyed when disabled.
            box.palette = option.palette;
            if (!(box.state & QStyle::State_Enabled)) box.palette.setCurrentColorGroup(QPalette::Disabled);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, option.widget);
        } else {
            // The font is set before the text is measured, since the elision below uses the
            // painter's current font metrics.
            p->setFont(ToQFont(c.font.value_or(GridFont{})));
            p->setPen(ToQColor(c.textColor.value_or(0)));
            const QRect text = r.adjusted(3, 1, -3, -1);
            int flags = static_cast<int>(ToQAlignment(c.alignment.value_or(kAlignLeft)));
            QString s = QString::fromStdString(c.Text());
            if (c.style.value_or(0) & kStyleWrap)
                flags |= Qt::TextWordWrap;
            else
                s = p->fontMetrics().elidedText(s, Qt::ElideRight, text.width());
            p->drawText(text, flags, s);
        }
        const int border = c.border.value_or(0);
        // Draws one side if its thin or thick bit is set. When both are, thick wins and the line
        // is 3 pixels wide instead of 1.
        auto line = [&](int thin, int thick, QLine l) {
            if (!(border & (thin | thick))) return;
            p->setPen(QPen(Qt::black, (border & thick) ? 3 : 1));
            p->drawLine(l);
        };
        line(kBorderLeft, kBorderThickLeft, QLine(r.topLeft(), r.bottomLeft()));
        line(kBorderTop, kBorderThickTop, QLine(r.topLeft(), r.topRight()));
        line(kBorderRight, kBorderThickRight, QLine(r.topRight(), r.bottomRight()));
        line(kBorderBottom, kBorderThickBottom, QLine(r.bottomLeft(), r.bottomRight()));
        p->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        // The event filter receives the editor but no index, so the editor carries its grid
        // coordinates as properties.
        edit->setProperty("gridCol", model_.GridCol(index.column()));
        edit->setProperty("gridRow", model_.GridRow(index.row()));
        // The view makes the delegate the editor's event filter itself.
        return edit;
    }
    // Reads the stored text from the grid's model, not the cell that Fetch returns for painting.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = static_cast<QLineEdit*>(editor);
        edit->setText(QString::fromStdString(
            model_.Grid().Model().QuickGetText(model_.GridCol(index.column()), model_.GridRow(index.row()))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The whole text, typed or pasted, goes to the edit-finish reaction.
        auto* edit = static_cast<QLineEdit*>(editor);
        // A refused text is not taken: the cell keeps what it held.
        model_.Grid().EndEdit(model_.GridCol(index.column()), model_.GridRow(index.row()), edit->text().toStdString(),
                              false);
    }

protected:
    // Offers each key to the grid before the editor handles it. Keys that give no character code,
    // such as the arrows, Enter or Tab, go straight to the base class, which also commits and
    // closes the editor.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (edit && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                // The last argument marks the edit as cancelled; setModelData passes false there.
                // The base class then closes the editor without committing its text.
                model_.Grid().EndEdit(edit->property("gridCol").toInt(), edit->property("gridRow").toInt(),
                                      edit->text().toStdString(), true);
                return QStyledItemDelegate::eventFilter(object, event);
            }
            // The character code for the grid: 8 for Backspace, 127 for Delete, or the code of a
            // printable character, such as 65 for "A". Zero means that there is nothing to ask.
            int ch = 0;
            if (key->key() == Qt::Key_Backspace)
                ch = 8;
            else if (key->key() == Qt::Key_Delete)
                ch = 127;
            else if (!key->text().isEmpty() && key->text().at(0).isPrint())
                ch = key->text().at(0).unicode();
            if (ch != 0 && !model_.Grid().EditKey(edit->property("gridCol").toInt(), edit->property("gridRow").toInt(),
                                                  edit->text().toStdString(), ch))
                return true;  // a refused character is not inserted
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    GridTableModel& model_;
};

}  // namespace

// ---- Model ---------------------------------------------------------------------------

GridTableModel::GridTableModel(GridCtrl& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), shownRows_(rowCount()), shownCols_(columnCount())
{
}

// Heading rows count as rows of the table: 10 data rows under 1 heading row give 11. A valid
// parent gives 0, because cells of a table have no children.
int GridTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.Model().GetNumberRows() + grid_.Model().TopHeadingRows();
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.Model().GetNumberCols() + grid_.Model().SideHeadingCols();
}

// Serves text, cell type and background to callers that ask the model; the delegate's painting
// goes to the grid directly.
QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(grid_.Fetch(GridCol(index.column()), GridRow(index.row())).Text());
    if (role == kCellRole) return grid_.Fetch(GridCol(index.column()), GridRow(index.row())).Type();
    if (role == Qt::BackgroundRole) {
        // The colour the delegate paints (none: the view's own background).
        const GridCell cell = grid_.Fetch(GridCol(index.column()), GridRow(index.row()));
        return cell.back ? QVariant(ToQColor(*cell.back)) : QVariant();
    }
    return {};
}

// Headings have a negative column or row in the grid and are enabled but neither editable nor
// selectable.
Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (GridCol(index.column()) >= 0 && GridRow(index.row()) >= 0) f |= Qt::ItemIsEditable | Qt::ItemIsSelectable;
    return f;
}

// Turns grid coordinates into a view index by adding the headings: with 2 heading rows and 1
// heading column, cell (0, 0) is at view row 2, column 1. Coordinates outside the table give an
// invalid index, which EditCurrentCell tests for.
QModelIndex GridTableModel::IndexOf(int col, int row) const
{
    return index(row + grid_.Model().TopHeadingRows(), col + grid_.Model().SideHeadingCols());
}

void GridTableModel::Reset()
{
    // Cells changed in a table of the same size are only shown again: a
    // reset would also put the view back to its first column and row.
    const int rows = rowCount(), cols = columnCount();
    // The counts are read live from the grid, which has already changed by now, so the size last
    // shown to the view has to be remembered separately.
    if (rows == shownRows_ && cols == shownCols_) {
        // An empty table has no last cell to name, so no signal is sent.
        if (rows > 0 && cols > 0) emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
        return;
    }
    beginResetModel();
    shownRows_ = rows;
    shownCols_ = cols;
    endResetModel();
}

// ---- View ----------------------------------------------------------------------------

GridView::GridView(GridCtrl& grid, QWidget* parent) : QTableView(parent), grid_(grid)
{
    // Comes first because the table model counts the grid's rows and columns as it is constructed.
    grid_.Create();
    model_ = new GridTableModel(grid_, this);
    setModel(model_);
    setItemDelegate(new GridDelegate(*model_, this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Qt must not open editors by itself; EditCurrentCell does so after asking the grid.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    // The callbacks below hold a guarded pointer, which becomes null when the view is destroyed,
    // so a late call ends quietly.
    QPointer<GridView> self(this);
    // What changed while an editor was open is shown once it has closed.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [self] {
        // Queued so that the view can finish closing the editor first. If another editor is open
        // by then, the refresh is skipped and happens when that one closes.
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (!self || self->state() == QAbstractItemView::EditingState) return;
                self->model_->Reset();
                self->ApplyShape();
            },
            Qt::QueuedConnection);
    });
    grid_.Model().changed = [self] {
        if (!self) return;
        // A model reset would remove the open editor along with the text being typed, so for now
        // the cells are just repainted.
        if (self->state() == QAbstractItemView::EditingState) {
            self->viewport()->update();
            return;
        }
        self->model_->Reset();
        self->ApplyShape();
    };
    grid_.Model().editRequested = [self] {
        if (self) self->EditCurrentCell();
    };
    ApplyShape();
}

GridView::~GridView()
{
    // An editor closed by the destruction reaches nothing of this view.
    if (QAbstractItemDelegate* d = itemDelegate()) QObject::disconnect(d, nullptr, this, nullptr);
    // The grid is held by reference and can outlive this view, so it must not keep callbacks made
    // for it.
    grid_.Model().changed = nullptr;
    grid_.Model().editRequested = nullptr;
}

// Brings the view's layout in line with the grid. It runs after the model's Reset, because sizes
// and spans are set by view row and column, and these must already exist.
void GridView::ApplyShape()
{
    const GridModel& g = grid_.Model();
    QPalette pal = viewport()->palette();
    // The base colour fills the part of the view that no cell covers.
    pal.setColor(QPalette::Base, ToQColor(grid_.OnDefaultBackColor(0)));
    viewport()->setPalette(pal);
    // Spans stay until they are cleared, so joins that the grid no longer has would otherwise
    // remain.
    clearSpans();
    // Starts at the headings: with 1 heading column, c = -1 is view column 0. A width of 0 hides
    // the column, and a later width above 0 shows it again.
    for (int c = -g.SideHeadingCols(); c < g.GetNumberCols(); ++c) {
        const int column = c + g.SideHeadingCols(), width = g.GetColWidth(c);
        setColumnHidden(column, width == 0);
        if (width > 0) setColumnWidth(column, width);
    }
    for (int r = 0; r < g.TopHeadingRows(); ++r) {
        setRowHidden(r, g.TopHeadingHeight() == 0);
        if (g.TopHeadingHeight() > 0) setRowHeight(r, g.TopHeadingHeight());
    }
    for (int r = 0; r < g.GetNumberRows(); ++r) setRowHeight(r + g.TopHeadingRows(), g.DefaultRowHeight());
    for (const GridJoin& j : g.Joins()) {
        const QModelIndex at = model_->IndexOf(j.col0, j.row0);
        // The ends of a join are inclusive: rows 2 to 4 span 4 - 2 + 1 = 3 rows.
        setSpan(at.row(), at.column(), j.row1 - j.row0 + 1, j.col1 - j.col0 + 1);
    }
}

// The grid is asked through BeginEdit and can refuse; nothing is opened then, nor for a current
// cell outside the table.
void GridView::EditCurrentCell()
{
    const GridModel& g = grid_.Model();
    const QModelIndex index = model_->IndexOf(g.GetCurrentCol(), g.GetCurrentRow());
    if (!index.isValid() || !grid_.BeginEdit(g.GetCurrentCol(), g.GetCurrentRow())) return;
    setCurrentIndex(index);
    // AllEditTriggers makes Qt open the editor even though the view's own edit triggers are
    // switched off.
    QTableView::edit(index, AllEditTriggers, nullptr);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only the grid's reactions start an edit (EditCurrentCell).
    if (trigger != AllEditTriggers) return false;
    return QTableView::edit(index, trigger, event);
}

// The base class sees the press only while an editor is open; otherwise the grid alone decides
// what a click does. Presses outside the cells or with another button do not reach the grid.
void GridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (state() == QAbstractItemView::EditingState) QTableView::mousePressEvent(event);
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    // Taking the focus makes an open editor commit its text, so the grid receives the finished
    // edit before it reacts to the press.
    setFocus(Qt::MouseFocusReason);
    grid_.Press(model_->GridCol(index.column()), model_->GridRow(index.row()));
}

void GridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    grid_.Release(model_->GridCol(index.column()), model_->GridRow(index.row()));
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    grid_.DoubleClick(model_->GridCol(index.column()), model_->GridRow(index.row()));
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // The grid sees the key first. If key is 0 afterwards, the key is used up and the view's own
    // handling, such as moving the current cell, does not run.
    grid_.OnKeyDown(key);
    if (key == 0) return;
    QTableView::keyPressEvent(event);
}

}  // namespace brennot::zorvui

/*
 * Stores a grid's cells, sizes, joins and selection, and turns pointer and edit events into
 * reactions. Headings share the cell co-ordinates: negative rows lie above the data and negative
 * columns to its left. Changes of shape go through Reshape, and the model reports changes through
 * Changed, which calls the callback or holds the news back while redrawing is off. GridCtrl
 * updates the model around its On... reactions, and Fetch lets one of them adjust a resolved copy
 * of a cell before it is shown.
 */
#include "zorvui/GridModel.h"

#include <algorithm>

namespace brennot::zorvui {

// Only fields that are set in `over` replace ours, so layers can be applied from the most general
// to the most specific.
void GridCell::Overlay(const GridCell& over)
{
    if (over.text) text = over.text;
    if (over.back) back = over.back;
    if (over.textColor) textColor = over.textColor;
    if (over.alignment) alignment = over.alignment;
    if (over.border) border = over.border;
    if (over.type) type = over.type;
    if (over.style) style = over.style;
    if (over.font) font = over.font;
    if (over.param) param = over.param;
}

// ---- Shape -----------------------------------------------------------------------------

void GridModel::Reshape()
{
    const auto width = static_cast<std::size_t>(cols_) + static_cast<std::size_t>(sideCols_);
    widths_.resize(width, 100);
    columnDefaults_.resize(static_cast<std::size_t>(cols_));
    heading_.resize(static_cast<std::size_t>(topRows_));
    data_.resize(static_cast<std::size_t>(rows_));
    for (auto* rows : {&heading_, &data_})
        for (Row& r : *rows) r.cells.resize(width);
    if (currentRow_ >= rows_) currentRow_ = rows_ - 1;
    Changed();
}

void GridModel::SetNumberCols(int cols)
{
    cols_ = std::max(0, cols);
    Reshape();
}

void GridModel::SetNumberRows(int rows)
{
    rows_ = std::max(0, rows);
    Reshape();
}

int GridModel::AppendRow()
{
    SetNumberRows(rows_ + 1);
    return rows_ - 1;
}

void GridModel::SetSideHeadingCols(int count)
{
    const int before = sideCols_;
    sideCols_ = std::max(0, count);
    // The data columns keep their widths and cells.
    auto shift = [&](auto& v, auto fill) {
        if (sideCols_ > before)
            v.insert(v.begin(), static_cast<std::size_t>(sideCols_ - before), fill);
        else
            v.erase(v.begin(), v.begin() + (before - sideCols_));
    };
    shift(widths_, 10);
    for (auto* rows : {&heading_, &data_})
        for (Row& r : *rows) shift(r.cells, GridCell{});
    // The widths and cells already fit by now; this leaves the remaining checks and the change
    // report.
    Reshape();
}

void GridModel::SetTopHeadingRows(int count)
{
    topRows_ = std::max(0, count);
    Reshape();
}

void GridModel::SetColWidth(int col, int pixels)
{
    if (col < -sideCols_ || col >= cols_) return;
    widths_[ColIndex(col)] = std::max(0, pixels);
    Changed();
}

int GridModel::GetColWidth(int col) const
{
    if (col < -sideCols_ || col >= cols_) return 0;
    return widths_[ColIndex(col)];
}

// ---- Cells -----------------------------------------------------------------------------

bool GridModel::IsCell(int col, int row) const
{
    return col >= -sideCols_ && col < cols_ && row >= -topRows_ && row < rows_;
}

GridCell* GridModel::OwnCell(int col, int row)
{
    if (!IsCell(col, row)) return nullptr;
    // Heading rows count upwards from the data: row -1 is heading_[0], row -2 is heading_[1].
    const std::size_t r = row < 0 ? static_cast<std::size_t>(-row - 1) : static_cast<std::size_t>(row);
    return &RowsOf(row)[r].cells[ColIndex(col)];
}

// Outside the grid the caller gets a scratch cell, wiped on each such call, so writes to it are
// lost. Inside, the reference points into the row vectors and must not be kept across a change of
// shape.
GridCell& GridModel::Cell(int col, int row)
{
    GridCell* own = OwnCell(col, row);
    if (!own) {
        scratch_ = GridCell{};
        return scratch_;
    }
    Changed();
    return *own;
}

template <class T>
void GridModel::SetOwn(int col, int row, std::optional<T> GridCell::*field, const T& value)
{
    GridCell* own = OwnCell(col, row);
    // An unset field never equals a value, so setting a cell to what its default already shows is
    // still stored. Storing the same value twice reports no change.
    if (!own || own->*field == value) return;
    own->*field = value;
    Changed();
}

const GridCell* GridModel::FindCell(int col, int row) const
{
    if (!IsCell(col, row)) return nullptr;
    const std::size_t r = row < 0 ? static_cast<std::size_t>(-row - 1) : static_cast<std::size_t>(row);
    return &(row < 0 ? heading_ : data_)[r].cells[ColIndex(col)];
}

// Handing out a default reports no change by itself, unlike Cell.
GridCell& GridModel::ColumnDefault(int col)
{
    if (col < 0 || col >= cols_) {
        scratch_ = GridCell{};
        return scratch_;
    }
    return columnDefaults_[static_cast<std::size_t>(col)];
}

// Layers fixed base values, then the heading or column default, then the cell's own fields. The
// base sets each field listed here, so they have a value even for a cell outside the grid. Heading
// cells do not take their column's default.
GridCell GridModel::Resolved(int col, int row) const
{
    GridCell c;
    c.text = std::string();
    c.back = Rgb(255, 255, 255);
    c.textColor = 0;
    c.alignment = kAlignLeft | kAlignVCenter;
    c.border = 0;
    c.type = kCellNormal;
    c.style = 0;
    c.font = GridFont{};
    c.param = 0;
    if (row < 0 || col < 0)
        c.Overlay(headingDefault_);
    else if (col < cols_)
        c.Overlay(columnDefaults_[static_cast<std::size_t>(col)]);
    if (const GridCell* own = FindCell(col, row)) c.Overlay(*own);
    return c;
}

void GridModel::QuickSetText(int col, int row, const std::string& text) { SetOwn(col, row, &GridCell::text, text); }

std::string GridModel::QuickGetText(int col, int row) const
{
    const GridCell* c = FindCell(col, row);
    return c ? c->Text() : std::string();
}

void GridModel::QuickSetBackColor(int col, int row, ColorRef c) { SetOwn(col, row, &GridCell::back, c); }

void GridModel::QuickClearBackColor(int col, int row)
{
    GridCell* own = OwnCell(col, row);
    if (!own || !own->back) return;
    own->back.reset();
    Changed();
}

void GridModel::QuickSetTextColor(int col, int row, ColorRef c) { SetOwn(col, row, &GridCell::textColor, c); }
void GridModel::QuickSetAlignment(int col, int row, int alignment)
{
    SetOwn(col, row, &GridCell::alignment, alignment);
}
void GridModel::QuickSetBorder(int col, int row, int border) { SetOwn(col, row, &GridCell::border, border); }
void GridModel::QuickSetCellType(int col, int row, int type) { SetOwn(col, row, &GridCell::type, type); }
void GridModel::QuickSetParam(int col, int row, std::uint32_t param) { SetOwn(col, row, &GridCell::param, param); }
void GridModel::QuickSetFont(int col, int row, const GridFont& font) { SetOwn(col, row, &GridCell::font, font); }

// ---- Joins, current cell ------------------------------------------------------------

void GridModel::JoinCells(int col0, int row0, int col1, int row1)
{
    // Replaces a join that starts at the same cell; joins that merely overlap are left in place.
    UnjoinCells(col0, row0);
    joins_.push_back({col0, row0, col1, row1});
    Changed();
}

void GridModel::UnjoinCells(int col, int row)
{
    std::erase_if(joins_, [&](const GridJoin& j) { return j.col0 == col && j.row0 == row; });
    Changed();
}

void GridModel::SetCurrentCell(int col, int row)
{
    currentCol_ = col;
    currentRow_ = row;
    Changed();
}

void GridModel::SelectRange(int col0, int row0, int col1, int row1)
{
    selection_ = GridJoin{col0, row0, col1, row1};
    Changed();
}

// ---- Redrawing -----------------------------------------------------------------------

void GridModel::SetRedraw(bool on)
{
    // A plain flag, not a counter: one call with true ends any number of calls with false. However
    // many changes were held back, a single report follows.
    redraw_ = on;
    if (on && pending_) Changed();
}

void GridModel::Changed()
{
    if (!redraw_) {
        pending_ = true;
        return;
    }
    // Cleared before the callback runs, so a change the callback makes with redrawing off stays
    // pending.
    pending_ = false;
    if (changed) changed();
}

// ---- GridCtrl -----------------------------------------------------------------------

void GridCtrl::Create()
{
    if (created_) return;
    // Set before OnSetup, so a nested Create from there returns at once.
    created_ = true;
    OnSetup();
}

void GridCtrl::GoTo(int col, int row)
{
    const int old = model_.GetCurrentRow();
    // The model moves first, so OnRowChange already sees the new current row. Moving within a row
    // does not call it.
    model_.SetCurrentCell(col, row);
    if (old != row) OnRowChange(old, row);
}

void GridCtrl::Press(int col, int row)
{
    // A press on a side heading leaves the current cell alone. Top headings and the corner go to
    // OnClick, also without moving it.
    if (col < 0 && row >= 0) {
        OnSideHeadingClick(col, row, true);
        return;
    }
    if (row >= 0 && col >= 0) GoTo(col, row);
    OnClick(col, row, true);
}

void GridCtrl::Release(int col, int row)
{
    if (col < 0 && row >= 0)
        OnSideHeadingClick(col, row, false);
    else
        OnClick(col, row, false);
}

void GridCtrl::DoubleClick(int col, int row)
{
    // The press before it has made the cell current.
    if (col >= 0 && row >= 0 && (model_.GetCurrentCol() != col || model_.GetCurrentRow() != row)) GoTo(col, row);
    OnDoubleClick(col, row);
}

// Works on a copy, so what OnCellFetch changes is not stored in the model.
GridCell GridCtrl::Fetch(int col, int row)
{
    GridCell c = model_.Resolved(col, row);
    OnCellFetch(col, row, c);
    return c;
}

bool GridCtrl::BeginEdit(int col, int row) { return model_.IsCell(col, row) && OnEditStart(col, row); }

bool GridCtrl::EditKey(int col, int row, const std::string& text, int ch)
{
    return OnEditKeystroke(col, row, text, ch);
}

bool GridCtrl::EndEdit(int col, int row, std::string text, bool cancelled)
{
    // A cancelled edit changes nothing: the reaction sees the stored text.
    if (cancelled) text = model_.QuickGetText(col, row);
    // Trimming comes before the reaction, so the reaction judges the text in the form in which it
    // would be stored.
    if (model_.trimBlanks) text = TrimBlanks(text);
    if (!OnEditFinish(col, row, text, cancelled)) return false;
    if (!cancelled) model_.QuickSetText(col, row, text);
    return true;
}

bool GridCtrl::LengthFilter(const std::string& text, int ch, std::size_t limit)
{
    // Counts bytes. At the limit only backspace (8) and delete (127) pass: with limit 3, "abc"
    // refuses "d" but can still be shortened.
    return text.size() < limit || ch == 8 || ch == 127;
}

std::string GridCtrl::TrimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    // Blanks inside the text stay. For " a b " first is 1 and the last is 3, so 3 - 1 + 1 = 3
    // characters, "a b", are kept.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void GridCtrl::MarkCurrentRow(int col, int row, GridCell& cell) const
{
    // Only the side heading next to the data carries the arrow; other cells are left as they came.
    if (col != -1 || row < 0) return;
    cell.type = row == model_.GetCurrentRow() ? kCellArrow : kCellNormal;
}

void GridCtrl::SelectRowFromSideHeading(int row)
{
    if (row < 0 || row >= model_.GetNumberRows()) return;
    // The row change is reported before the range is selected, so OnRowChange still sees the
    // previous selection.
    GoTo(0, row);
    model_.SelectRange(0, row, model_.GetNumberCols() - 1, row);
}

void GridCtrl::SetUpColumns(const std::vector<std::string>& headings, const std::vector<int>& widths,
                            ColorRef headingColor, int rows)
{
    const int cols = static_cast<int>(headings.size());
    model_.SetNumberCols(cols);
    model_.SetNumberRows(rows);
    model_.popupMenu = false;
    model_.trimBlanks = true;
    // The heading row must exist before the loop below, or Cell(c, -1) would hand out the scratch
    // cell and the headings would be lost.
    model_.SetTopHeadingRows(1);
    model_.SetTopHeadingHeight(20);
    model_.SetSideHeadingCols(1);
    model_.multipleSelection = false;
    for (int c = 0; c < cols; ++c) {
        GridCell& h = model_.Cell(c, -1);
        h.alignment = kAlignCenter;
        h.style = kStyleWrap;
        h.text = headings[static_cast<std::size_t>(c)];
        h.font = kGridHeadingFont;
        h.back = headingColor;
        model_.ColumnDefault(c).font = kGridColumnFont;
    }
    model_.Cell(-1, -1).back = headingColor;
    model_.Cell(-1, -1).text = std::string();
    // The first width belongs to the side heading, column -1. Widths {20, 80, 60} give 20 to the
    // side heading, 80 to column 0 and 60 to column 1; surplus widths are ignored and columns
    // without one keep theirs.
    for (std::size_t i = 0; i < widths.size(); ++i) model_.SetColWidth(static_cast<int>(i) - 1, widths[i]);
}

}  // namespace brennot::zorvui

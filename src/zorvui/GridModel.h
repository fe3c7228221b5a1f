#pragma once
// The program's grid control without its window: cells with their text,
// colours, alignment, borders, cell type and style, font and a 32-bit tag,
// per-column and heading defaults, side-heading columns (-1, -2, ...) and
// top-heading rows (-1, -2, ...), joined cells, the current cell and the
// selected range, and redrawing batched while it is switched off.
//
// A grid class derives from GridCtrl and overrides the reactions it needs
// (GridReactions, in the order of the control's notification slots). The
// window (zorvui/ui/GridView) and the tests reach a grid through the same
// entry points (Press, DoubleClick, BeginEdit, EditKey, EndEdit, Fetch ...),
// so every reaction is tested without a display.
//
// Colours are COLORREF values (0x00BBGGRR).
//
// Threading: user-interface thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brennot::zorvui {

using ColorRef = std::uint32_t;

/// The parts of a COLORREF.
constexpr int RedOf(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr ColorRef Rgb(int r, int g, int b)
{
    return static_cast<ColorRef>(r & 0xFF) | (static_cast<ColorRef>(g & 0xFF) << 8) |
           (static_cast<ColorRef>(b & 0xFF) << 16);
}

/// Alignment bits: horizontal 1 left, 2 right, 4 centre; vertical 8 top,
/// 16 bottom, 32 centre.
enum GridAlign : int {
    kAlignLeft = 1,
    kAlignRight = 2,
    kAlignCenter = 4,
    kAlignTop = 8,
    kAlignBottom = 16,
    kAlignVCenter = 32,
};
/// Border bits: thin lines 1 left, 2 top, 4 right, 8 bottom; thick (3 px)
/// lines 0x100 left, 0x200 top, 0x400 right, 0x800 bottom.
enum GridBorder : int {
    kBorderLeft = 1,
    kBorderTop = 2,
    kBorderRight = 4,
    kBorderBottom = 8,
    kBorderThickLeft = 0x100,
    kBorderThickTop = 0x200,
    kBorderThickRight = 0x400,
    kBorderThickBottom = 0x800,
};
enum GridCellType : int { kCellNormal = 0, kCellDropList = 1, kCellCheckBox = 2, kCellArrow = 3, kCellButton = 4 };
/// Normal-type styles: 2 multi-line with word wrap, 4 one line ending in an
/// ellipsis; check-box style 0x10: drawn disabled (greyed).
enum GridCellStyle : int { kStyleWrap = 2, kStyleEllipsis = 4, kStyleCheckDisabled = 0x10 };

struct GridFont {
    std::string face = "Tahoma";
    int height = 13;  ///< pixels; negative: the character height
    int weight = 400;
    bool operator==(const GridFont&) const = default;
};

/// One cell's properties; an unset property comes from the column default
/// (data rows) or the heading default (heading cells).
struct GridCell {
    std::optional<std::string> text;
    std::optional<ColorRef> back;
    std::optional<ColorRef> textColor;
    std::optional<int> alignment;
    std::optional<int> border;
    std::optional<int> type;
    std::optional<int> style;
    std::optional<GridFont> font;
    std::optional<std::uint32_t> param;

    /// Every property of `over` that is set replaces this one's.
    void Overlay(const GridCell& over);
    std::string Text() const { return text.value_or(std::string()); }
    std::uint32_t Param() const { return param.value_or(0); }
    int Type() const { return type.value_or(kCellNormal); }
};

/// A joined block of cells, shown as its first cell.
struct GridJoin {
    int col0, row0, col1, row1;
    bool Contains(int c, int r) const { return c >= col0 && c <= col1 && r >= row0 && r <= row1; }
    bool operator==(const GridJoin&) const = default;
};

class GridModel {
public:
    // ---- Shape
    void SetNumberCols(int cols);
    void SetNumberRows(int rows);
    int GetNumberCols() const { return cols_; }
    int GetNumberRows() const { return rows_; }
    /// Appends a data row (its cells unset); its index.
    int AppendRow();
    /// Side-heading columns -1 .. -count and top-heading rows -1 .. -count.
    void SetSideHeadingCols(int count);
    void SetTopHeadingRows(int count);
    int SideHeadingCols() const { return sideCols_; }
    int TopHeadingRows() const { return topRows_; }
    /// Heights in pixels of each top-heading row and of the data rows.
    void SetTopHeadingHeight(int pixels) { topHeight_ = pixels; }
    int TopHeadingHeight() const { return topHeight_; }
    void SetDefaultRowHeight(int pixels) { rowHeight_ = pixels; }
    int DefaultRowHeight() const { return rowHeight_; }
    /// Column widths in pixels (side-heading columns negative); 0 hides a column.
    void SetColWidth(int col, int pixels);
    int GetColWidth(int col) const;

    // ---- Cells
    bool IsCell(int col, int row) const;
    /// The cell's own properties (a cell outside the grid: a scratch cell).
    /// Marks the grid changed, as the caller may write anything through it;
    /// the Quick setters below mark it only when the property differs, so a
    /// refresh that writes what the cells hold already redraws nothing.
    GridCell& Cell(int col, int row);
    const GridCell* FindCell(int col, int row) const;
    /// The column default of the data rows, and the heading default.
    GridCell& ColumnDefault(int col);
    GridCell& HeadingDefault() { return headingDefault_; }
    /// The cell as drawn before the fetch reaction: defaults, then its own.
    GridCell Resolved(int col, int row) const;
    void QuickSetText(int col, int row, const std::string& text);
    std::string QuickGetText(int col, int row) const;
    void QuickSetBackColor(int col, int row, ColorRef c);
    /// The cell's background back to its column's or the heading default.
    void QuickClearBackColor(int col, int row);
    void QuickSetTextColor(int col, int row, ColorRef c);
    void QuickSetAlignment(int col, int row, int alignment);
    void QuickSetBorder(int col, int row, int border);
    void QuickSetCellType(int col, int row, int type);
    void QuickSetParam(int col, int row, std::uint32_t param);
    void QuickSetFont(int col, int row, const GridFont& font);

    // ---- Joins
    void JoinCells(int col0, int row0, int col1, int row1);
    /// Removes the join that starts at the cell.
    void UnjoinCells(int col, int row);
    const std::vector<GridJoin>& Joins() const { return joins_; }

    // ---- Current cell and selection
    void SetCurrentCell(int col, int row);
    int GetCurrentCol() const { return currentCol_; }
    int GetCurrentRow() const { return currentRow_; }
    /// The selected block (-1 row: none).
    void SelectRange(int col0, int row0, int col1, int row1);
    void ClearSelection() { selection_ = GridJoin{0, -1, 0, -1}; }
    const GridJoin& Selection() const { return selection_; }
    bool multipleSelection = false;
    /// Leading and trailing blanks are cut from an edit's text before the
    /// edit-finish reaction sees it.
    bool trimBlanks = true;
    bool popupMenu = false;

    // ---- Redrawing
    /// Off: changes are gathered; on: one change notice for all of them.
    void SetRedraw(bool on);
    bool IsRedrawOn() const { return redraw_; }
    /// Tells the window to show the grid again (deferred while redrawing is off).
    void RedrawAll() { Changed(); }
    /// The window's listener: told when the grid's shape or cells changed.
    std::function<void()> changed;
    /// The window's listener: an in-place edit of the current cell is to start.
    std::function<void()> editRequested;
    /// Asks the window to start editing the current cell.
    void StartEdit()
    {
        if (editRequested) editRequested();
    }

private:
    struct Row {
        std::vector<GridCell> cells;  ///< side-heading columns first
    };
    std::size_t ColIndex(int col) const { return static_cast<std::size_t>(col) + static_cast<std::size_t>(sideCols_); }
    Row MakeRow() const
    {
        return Row{std::vector<GridCell>(static_cast<std::size_t>(cols_) + static_cast<std::size_t>(sideCols_))};
    }
    std::vector<Row>& RowsOf(int row) { return row < 0 ? heading_ : data_; }
    void Reshape();
    void Changed();
    /// The cell's own properties without marking anything; null outside the grid.
    GridCell* OwnCell(int col, int row);
    /// Sets one property, marking the grid changed when it differed.
    template <class T>
    void SetOwn(int col, int row, std::optional<T> GridCell::*field, const T& value);

    int cols_ = 0, rows_ = 0, sideCols_ = 1, topRows_ = 1;
    int topHeight_ = 20, rowHeight_ = 20;
    std::vector<int> widths_;   ///< side-heading columns first
    std::vector<Row> heading_;  ///< row -1 at index 0, -2 at 1 ...
    std::vector<Row> data_;
    std::vector<GridCell> columnDefaults_;
    GridCell headingDefault_;
    GridCell scratch_;
    std::vector<GridJoin> joins_;
    int currentCol_ = 0, currentRow_ = -1;
    GridJoin selection_{0, -1, 0, -1};
    bool redraw_ = true;
    bool pending_ = false;
};

/// The reactions a grid class overrides (the control's notifications, in
/// slot order); each default does what the control does unaided.
class GridReactions {
public:
    virtual ~GridReactions() = default;
    /// 1. Once, when the grid's window is made.
    virtual void OnSetup() {}
    /// 2, 3.
    virtual bool OnCanSizeCol(int /*col*/) { return true; }
    virtual bool OnCanSizeRow(int /*row*/) { return false; }
    /// 4.
    virtual void OnRowChange(int /*oldRow*/, int /*newRow*/) {}
    /// 5. `pressed` true on the button press, false on its release.
    virtual void OnClick(int /*col*/, int /*row*/, bool /*pressed*/) {}
    /// 6.
    virtual void OnDoubleClick(int /*col*/, int /*row*/) {}
    /// 7.
    virtual void OnSideHeadingClick(int /*col*/, int /*row*/, bool /*pressed*/) {}
    /// 8. The virtual-key code may be changed (0: swallowed).
    virtual void OnKeyDown(int& /*key*/) {}
    /// 9. Before a cell is drawn or read; may change the copy drawn.
    virtual void OnCellFetch(int /*col*/, int /*row*/, GridCell& /*cell*/) {}
    /// 10. Whether editing may start.
    virtual bool OnEditStart(int /*col*/, int /*row*/) { return true; }
    /// 11. Whether the character `ch` may go into the edit holding `text`.
    virtual bool OnEditKeystroke(int /*col*/, int /*row*/, const std::string& /*text*/, int /*ch*/) { return true; }
    /// 12. Whether the final text is taken (it may be changed).
    virtual bool OnEditFinish(int /*col*/, int /*row*/, std::string& /*text*/, bool /*cancelled*/) { return true; }
    /// 13, 14.
    virtual void OnMenuCommand(int /*col*/, int /*row*/, int /*section*/, int /*item*/) {}
    virtual bool OnMenuStart(int /*col*/, int /*row*/, int /*section*/) { return false; }
    /// 15. The colour of the area without cells.
    virtual ColorRef OnDefaultBackColor(int /*section*/) { return Rgb(255, 255, 255); }
};

/// A grid: its model and its reactions, with the entry points the window
/// and the tests call.
class GridCtrl : public GridReactions {
public:
    GridModel& Model() { return model_; }
    const GridModel& Model() const { return model_; }

    /// Runs the set-up once.
    void Create();
    bool IsCreated() const { return created_; }

    /// A button press or release over a cell; a cell of a side-heading
    /// column goes to the side-heading reaction. A press also moves the
    /// current cell (reporting a row change).
    void Press(int col, int row);
    void Release(int col, int row);
    void DoubleClick(int col, int row);
    /// Moves the current cell, reporting a change of row.
    void GoTo(int col, int row);
    /// The cell as drawn: resolved, then the fetch reaction.
    GridCell Fetch(int col, int row);
    /// An edit of (col, row) may start.
    bool BeginEdit(int col, int row);
    /// A typed character: whether it goes in (backspace 8 and delete 127
    /// are asked too).
    bool EditKey(int col, int row, const std::string& text, int ch);
    /// The edit ends with `text` (the whole typed or pasted text): blanks
    /// trimmed when the grid trims them, the edit-finish reaction asked,
    /// and an accepted text stored in the cell. Whether it was taken. A
    /// cancelled edit gives the reaction the cell's stored text.
    bool EndEdit(int col, int row, std::string text, bool cancelled);

    /// The shared edit filter: under `limit` characters anything, from it
    /// only backspace (8) and delete (127).
    static bool LengthFilter(const std::string& text, int ch, std::size_t limit);
    /// Leading and trailing blanks cut.
    static std::string TrimBlanks(const std::string& text);

    /// The shared current-row marker: a side-heading cell is an arrow on
    /// the grid's current row, normal elsewhere.
    void MarkCurrentRow(int col, int row, GridCell& cell) const;
    /// The shared side-heading row selection: the clicked cell current and
    /// the row selected from column 0 to the last.
    void SelectRowFromSideHeading(int row);

protected:
    /// The common set-up steps: columns, rows, headings 20 px, one side
    /// column, texts centred and wrapped in the heading font, column fonts
    /// and the heading colour on the heading cells of the columns and the
    /// side heading, widths (side heading first).
    void SetUpColumns(const std::vector<std::string>& headings, const std::vector<int>& widths, ColorRef headingColor,
                      int rows = 0);

    GridModel model_;

private:
    bool created_ = false;
};

/// The shared look: the heading colour (red 182, green 207, blue 242), the
/// heading font and the light column font.
inline constexpr ColorRef kGridHeadingColor = 0xF2CFB6;
inline const GridFont kGridHeadingFont{"Tahoma", 13, 700};
inline const GridFont kGridColumnFont{"Tahoma", 13, 2};

}  // namespace brennot::zorvui

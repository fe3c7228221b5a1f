/*
 * Fills the overlay grids and turns clicks and edits in them into calls on their hosts. The tag
 * stored in a cell's param links a row to its overlay: the fill methods write it, and the lookups
 * read it back before a row is marked or an overlay reported. In the single-experiment grid the
 * tag is the overlay's index; in the grouped grids it packs group, experiment and overlay. Marking
 * changes only text colours, so a refill has to mark the current overlay again.
 */
#include "experviews/OverlayGrids.h"

#include <system_error>

#include "zorvui/PropItemId.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_Descriptors.h"
#include "experviews/ExperGrids.h"

namespace brennot::experviews {

using zorvui::GridCell;
using zorvui::kGridHeadingColor;

// ---- The current experiment's overlays -------------------------------------------

void UGOverlaysGrid::OnSetup()
{
    SetUpColumns({"Overlay Name", "Overlay Comment"}, {10, 200, 500}, kGridHeadingColor);
    for (int c = 0; c < 2; ++c) model_.Cell(c, -1).alignment = zorvui::kAlignLeft;
}

// Gives -1 for heading rows, rows without a cell and cells without a tag. Only column 0 is read,
// although FillOverlays tags both columns.
int UGOverlaysGrid::OverlayOfRow(int row) const
{
    const GridCell* c = model_.FindCell(0, row);
    return c && row >= 0 && c->param ? static_cast<int>(*c->param) : -1;
}

int UGOverlaysGrid::RowOfOverlay(int overlay) const
{
    for (int r = 0; r < model_.GetNumberRows(); ++r)
        if (OverlayOfRow(r) == overlay) return r;
    return -1;
}

// Rebuilds the grid from nothing. A null experiment leaves it empty with no current overlay. With
// overlays 0, 1 and 2 and no folder for 1, rows 0 and 1 carry the tags 0 and 2.
void UGOverlaysGrid::FillOverlays(const HZN_Experiment* e, const std::filesystem::path& root, int current)
{
    model_.SetRedraw(false);
    model_.SetNumberRows(0);
    // Becomes true again only if the current overlay got a row. When its folder is missing, the
    // flag stays false and OnCellFetch draws no current row.
    hasCurrent_ = false;
    if (e) {
        const ExperimentPaths paths(root, e->name);
        for (std::size_t i = 0; i < e->overlays.size(); ++i) {
            std::error_code ec;
            // The error_code form does not throw; a folder that cannot be queried counts as
            // missing and its overlay is skipped.
            if (!std::filesystem::exists(paths.OverlayFolder(e->overlays[i]->GetNumber()), ec)) continue;
            const int row = model_.AppendRow();
            model_.QuickSetBackColor(-1, row, kGridHeadingColor);
            for (int c = 0; c < 2; ++c) {
                model_.QuickSetTextColor(c, row, kTextBlack);
                model_.QuickSetBackColor(c, row, kOverlayDataColor);
                model_.QuickSetAlignment(c, row, zorvui::kAlignLeft);
                model_.QuickSetParam(c, row, static_cast<std::uint32_t>(i));
            }
            model_.QuickSetText(0, row, e->overlays[i]->GetName());
            model_.QuickSetText(1, row, e->overlays[i]->GetDescription());
        }
        // `current` is an overlay index, not a row, so it is looked up through the tags once the
        // rows are in place.
        if (const int row = RowOfOverlay(current); row >= 0) {
            MarkOverlayRow(row);
            hasCurrent_ = true;
        }
    }
    model_.SetRedraw(true);
    model_.RedrawAll();
}

void UGOverlaysGrid::MarkOverlayRow(int row)
{
    for (int c = 0; c < 2; ++c) model_.QuickSetTextColor(c, row, kOverlayMarkColor);
}

void UGOverlaysGrid::UnmarkOverlayRow(int row)
{
    for (int c = 0; c < 2; ++c) model_.QuickSetTextColor(c, row, kTextBlack);
}

// The comment column takes what the side heading, the name column and the scroll bar leave. A
// width of 600 with columns of 10 and 200 and a bar of 16 gives 374; the result stops at 0 in a
// narrow window.
void UGOverlaysGrid::FitCommentColumn(int width, int scrollBar)
{
    model_.SetColWidth(1, std::max(0, width - model_.GetColWidth(-1) - model_.GetColWidth(0) - scrollBar));
}

// The host is told the overlay index behind the row, since the two differ once an overlay has been
// skipped. A negative row means no data row and is not reported.
void UGOverlaysGrid::OnRowChange(int, int newRow)
{
    if (newRow >= 0) host_.OnOverlaySelected(OverlayOfRow(newRow));
}

void UGOverlaysGrid::OnClick(int, int row, bool)
{
    if (row >= 0 && row < model_.GetNumberRows()) host_.OnOverlaySelected(OverlayOfRow(row));
}

void UGOverlaysGrid::OnDoubleClick(int col, int row)
{
    // The test for 1 or more shuts out both overlay 0 and the -1 of a row without a tag.
    // OnEditStart makes the same test, so the two conditions have to change together.
    if ((col == 0 || col == 1) && OverlayOfRow(row) >= 1) model_.StartEdit();
}

void UGOverlaysGrid::OnCellFetch(int col, int row, GridCell& cell)
{
    // Without a current overlay the cell type is set to normal explicitly, and the current-row
    // marking is left out.
    if (!hasCurrent_) {
        cell.type = zorvui::kCellNormal;
        return;
    }
    MarkCurrentRow(col, row, cell);
}

bool UGOverlaysGrid::OnEditStart(int col, int row)
{
    // The first overlay keeps its name and comment.
    return (col == 0 || col == 1) && OverlayOfRow(row) >= 1;
}

bool UGOverlaysGrid::OnEditKeystroke(int col, int, const std::string& text, int ch)
{
    return LengthFilter(text, ch, col == 0 ? 40 : 200);
}

// `text` is shortened in place, so the host and the caller work with the same string. The host's
// answer is passed on as the result of the edit.
bool UGOverlaysGrid::OnEditFinish(int col, int row, std::string& text, bool)
{
    // A pasted text is cut as the overlay keeps it; a refusal (a taken name,
    // a list file that cannot be written) gives the cell its old text back.
    const int overlay = OverlayOfRow(row);
    if (col == 0) {
        text = LimitText(text, kNameChars);
        return host_.RenameOverlay(overlay, text);
    }
    if (col == 1) {
        text = LimitText(text, kCommentChars);
        return host_.SetOverlayComment(overlay, text);
    }
    return true;
}

// ---- The grouped grids ----------------------------------------------------------------

void GroupedOverlaysGrid::OnSetup()
{
    model_.SetNumberCols(2);
    model_.SetNumberRows(0);
    model_.popupMenu = false;
    model_.trimBlanks = true;
    model_.SetTopHeadingRows(2);
    model_.SetTopHeadingHeight(20);
    model_.SetSideHeadingCols(0);
    model_.multipleSelection = false;
    // The two heading rows are -1, with the column titles, and -2 above it, whose two cells are
    // joined into one title.
    for (int r : {-1, -2})
        for (int c = 0; c < 2; ++c) {
            GridCell& h = model_.Cell(c, r);
            h.alignment = zorvui::kAlignCenter;
            h.style = zorvui::kStyleWrap;
            h.font = kOverlayHeadingFont;
            h.back = kGridHeadingColor;
        }
    model_.QuickSetText(0, -1, "Overlay Name");
    model_.QuickSetText(1, -1, "Overlay Comment");
    model_.QuickSetText(0, -2, "Experiments");
    model_.JoinCells(0, -2, 1, -2);
    model_.ColumnDefault(1).font = kOverlayCommentFont;
    model_.SetColWidth(0, 200);
    model_.SetColWidth(1, 500);
}

// Replaces the whole content. Each browser row becomes one grid row in the same order: group 0
// gives a joined heading, any other group goes to FillOverlayRow.
void GroupedOverlaysGrid::FillAllOverlays(const std::vector<OverlayBrowserRow>& rows)
{
    model_.SetRedraw(false);
    // Joins left by an earlier fill are undone while those rows still exist; after
    // SetNumberRows(0) this loop would find no rows to visit.
    for (int r = 0; r < model_.GetNumberRows(); ++r) model_.UnjoinCells(0, r);
    model_.SetNumberRows(0);
    // Finds the last overlay row of the whole list, not of each experiment, because its border
    // differs. Groups 0, 1, 1, 0 give index 2; a list without overlays keeps -1, which matches no
    // row.
    int lastOverlay = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].group == 1) lastOverlay = static_cast<int>(i);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OverlayBrowserRow& r = rows[i];
        const int row = model_.AppendRow();
        // Every cell of a reused row starts afresh.
        for (int c = 0; c < 2; ++c) model_.Cell(c, row) = GridCell{};
        if (r.group == 0) {
            for (int c = 0; c < 2; ++c) {
                // Both cells of a heading carry group 0 with the experiment's index, which tells
                // them apart from the overlay rows' group 1.
                model_.QuickSetParam(c, row, zorvui::GroupRowColumn(0, static_cast<std::uint32_t>(r.experiment), 0));
                model_.QuickSetFont(c, row, kOverlayCommentFont);
                model_.QuickSetBackColor(c, row, kGridHeadingColor);
                model_.QuickSetAlignment(c, row, zorvui::kAlignCenter);
                model_.QuickSetBorder(c, row, 1792);
            }
            model_.QuickSetText(0, row, r.name);
            model_.QuickSetTextColor(0, row, kTextBlack);
            model_.JoinCells(0, row, 1, row);
        } else {
            FillOverlayRow(row, r, static_cast<int>(i) == lastOverlay);
        }
    }
    model_.SetRedraw(true);
    model_.RedrawAll();
}

void GroupedOverlaysGrid::FillOverlayRow(int row, const OverlayBrowserRow& r, bool last)
{
    // RowOf builds its search tag with the same three arguments. Changing the packing in one place
    // alone would leave MarkOverlayRow and UnmarkOverlayRow without a match.
    const std::uint32_t tag = zorvui::GroupRowColumn(1, static_cast<std::uint32_t>(r.experiment),
                                                     static_cast<std::uint32_t>(r.overlay));
    for (int c = 0; c < 2; ++c) {
        model_.QuickSetBackColor(c, row, kOverlayDataColor);
        model_.QuickSetAlignment(c, row, zorvui::kAlignLeft);
        model_.QuickSetTextColor(c, row, kOverlayTextColor);
        model_.QuickSetParam(c, row, tag);
    }
    model_.QuickSetText(0, row, r.name);
    model_.QuickSetText(1, row, r.comment);
    model_.QuickSetFont(0, row, kOverlayHeadingFont);
    model_.QuickSetFont(1, row, kOverlayCommentFont);
    model_.QuickSetBorder(0, row, last ? 2304 : 256);
    model_.QuickSetBorder(1, row, last ? 3072 : 1024);
}

// Comparing the optional param with a plain value is false when the param is empty, so untagged
// cells are passed over.
int GroupedOverlaysGrid::RowOf(int experiment, int overlay) const
{
    const std::uint32_t tag = zorvui::GroupRowColumn(1, static_cast<std::uint32_t>(experiment),
                                                     static_cast<std::uint32_t>(overlay));
    for (int r = 0; r < model_.GetNumberRows(); ++r)
        if (const GridCell* c = model_.FindCell(0, r); c && c->param == tag) return r;
    return -1;
}

void GroupedOverlaysGrid::Colour(int row, zorvui::ColorRef c)
{
    // RowOf gives -1 for an overlay that is not shown, so marking or unmarking it does nothing.
    if (row < 0) return;
    for (int col = 0; col < 2; ++col) model_.QuickSetTextColor(col, row, c);
}

void GroupedOverlaysGrid::MarkOverlayRow(int experiment, int overlay)
{
    Colour(RowOf(experiment, overlay), kOverlayMarkColor);
}

void GroupedOverlaysGrid::UnmarkOverlayRow(int experiment, int overlay)
{
    Colour(RowOf(experiment, overlay), kTextBlack);
}

// `scrollBars` is a factor on the bar's width and may be fractional; the product is cut to whole
// pixels. A width of 600, a name column of 200 and 1.5 bars of 16 leave 376.
void GroupedOverlaysGrid::FitCommentColumn(int width, double scrollBars, int scrollBar)
{
    model_.SetColWidth(1, std::max(0, width - model_.GetColWidth(0) - static_cast<int>(scrollBars * scrollBar)));
}

// Whichever column was entered, the current cell is set to column 0 of the new row.
void UGExperOverlaysGrid::OnRowChange(int, int newRow)
{
    if (newRow >= 0) model_.SetCurrentCell(0, newRow);
}

void UGExperOverlaysGrid::OnClick(int, int row, bool pressed)
{
    if (pressed && row >= 0 && row < model_.GetNumberRows()) host_.OnExperimentOverlayClicked(row);
}

}  // namespace brennot::experviews

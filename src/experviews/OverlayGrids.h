#pragma once
// The overlay grids of the overlay dialogs, without their windows: the
// current experiment's overlays (UGOverlaysGrid: name and comment, edited
// in place), and the overlays of every experiment of a browsed folder
// grouped under a heading row per experiment (UGExperOverlaysGrid for the
// overlay manager, UGOverlaysForSettingsGrid read-only for the overlay
// picker). Rows carry the overlay they show in their cells' tags, so a row
// skipped for a missing folder never shifts which overlay a row means; the
// grouped grids show the browser's rows (OverlayBrowser), tagged
// group 0 (experiment heading) or 1 (overlay) with the experiment's and the
// overlay's index.
//
// Threading: user-interface thread.

#include <filesystem>
#include <string>
#include <vector>

#include "experiments/OverlayBrowser.h"
#include "zorvui/GridModel.h"

namespace brennot {

class HZN_Experiment;

namespace experviews {

inline constexpr zorvui::ColorRef kOverlayDataColor = 0xFFE6E6;
inline constexpr zorvui::ColorRef kOverlayTextColor = 0xA8581E;
inline constexpr zorvui::ColorRef kOverlayMarkColor = 0x0000FF;

/// What the current experiment's overlay grid asks of its dialog; overlays
/// by their index in the experiment.
class OverlaysGridHost {
public:
    virtual ~OverlaysGridHost() = default;
    virtual void OnOverlaySelected(int overlay) = 0;
    /// False refuses the name (the cell keeps the old one).
    virtual bool RenameOverlay(int overlay, const std::string& name) = 0;
    virtual bool SetOverlayComment(int overlay, const std::string& comment) = 0;
};

class UGOverlaysGrid : public zorvui::GridCtrl {
public:
    explicit UGOverlaysGrid(OverlaysGridHost& host) : host_(host) {}
    void OnSetup() override;
    void OnRowChange(int oldRow, int newRow) override;
    void OnClick(int col, int row, bool pressed) override;
    void OnDoubleClick(int col, int row) override;
    void OnCellFetch(int col, int row, zorvui::GridCell& cell) override;
    bool OnEditStart(int col, int row) override;
    bool OnEditKeystroke(int col, int row, const std::string& text, int ch) override;
    bool OnEditFinish(int col, int row, std::string& text, bool cancelled) override;
    zorvui::ColorRef OnDefaultBackColor(int) override { return kOverlayDataColor; }

    /// One row per overlay of `e` whose folder under `root` exists, in order;
    /// the current one (`current`, an overlay index) in red.
    void FillOverlays(const HZN_Experiment* e, const std::filesystem::path& root, int current);
    void MarkOverlayRow(int row);
    void UnmarkOverlayRow(int row);
    void SelectOverlayRow(int row) { model_.SetCurrentCell(0, row); }
    void FitCommentColumn(int width, int scrollBar = 16);
    /// The overlay a row shows (-1 none), and the row of an overlay (-1 none).
    int OverlayOfRow(int row) const;
    int RowOfOverlay(int overlay) const;

private:
    OverlaysGridHost& host_;
    bool hasCurrent_ = false;
};

/// What the overlay manager's grouped grid reports: a click on an
/// experiment's row (its tag read back).
class ExperOverlaysGridHost {
public:
    virtual ~ExperOverlaysGridHost() = default;
    virtual void OnExperimentOverlayClicked(int row) = 0;
};

/// The grouped grids' shared look and fill.
class GroupedOverlaysGrid : public zorvui::GridCtrl {
public:
    void OnSetup() override;
    zorvui::ColorRef OnDefaultBackColor(int) override { return kOverlayDataColor; }
    /// The browser's rows: a heading row per experiment (its quoted name,
    /// joined over both columns, framed), then its overlays' rows.
    void FillAllOverlays(const std::vector<OverlayBrowserRow>& rows);
    /// The row tagged with that experiment and overlay (-1 none).
    int RowOf(int experiment, int overlay) const;
    void MarkOverlayRow(int experiment, int overlay);
    void UnmarkOverlayRow(int experiment, int overlay);
    void FitCommentColumn(int width, double scrollBars, int scrollBar = 16);

protected:
    void FillOverlayRow(int row, const OverlayBrowserRow& r, bool last);
    void Colour(int row, zorvui::ColorRef c);
};

class UGExperOverlaysGrid : public GroupedOverlaysGrid {
public:
    explicit UGExperOverlaysGrid(ExperOverlaysGridHost& host) : host_(host) {}
    void OnRowChange(int oldRow, int newRow) override;
    /// A press or release on a row reports it (a heading row stands for the
    /// experiment's master overlay).
    void OnClick(int col, int row, bool pressed) override;

private:
    ExperOverlaysGridHost& host_;
};

class UGOverlaysForSettingsGrid : public GroupedOverlaysGrid {};

/// The heading and comment fonts of the grouped grids.
inline const zorvui::GridFont kOverlayHeadingFont{"Tahoma", -11, 700};
inline const zorvui::GridFont kOverlayCommentFont{"Tahoma", 13, 7};

}  // namespace experviews
}  // namespace brennot

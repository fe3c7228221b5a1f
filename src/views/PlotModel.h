#pragma once
// The photometry plot without its window: per fibre a signal trace (raw
// intensity or (F - F0)/F0) and, in raw graphs, a baseline trace; one on/off
// trace per input event; a level line per threshold event; a cursor at the
// newest sample. Every series is a bounded ring of points. The model keeps
// the axes, pages forward by one window width when live samples pass the
// right edge, scales its y axis itself or from preset limits, and turns all
// of it into integer pixels for the painter (PlotWidget). Time on the x axis
// is in milliseconds. Colours are COLORREF values (red in the low byte).
//
// Threading: user-interface thread. The series lock is held while the
// series are read for drawing, while the x range pages forward and while
// ResetXRange changes it; the graph view holds it around its multi-step
// updates, always after the engine lock of its source.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RecursiveLock.h"

namespace brennot::views {

inline constexpr int kPlotSeriesCapacity = 10000;
inline constexpr int kPlotCursorCapacity = 3;
inline constexpr int kPlotLevelCapacity = 3;
/// Pen styles as the settings keep them (solid, dash, dot, dash-dot, dash-dot-dot).
inline constexpr int kPlotPenSolid = 0;
/// The video configurations the plot tells apart (as the source table numbers them).
inline constexpr int kPlotVideoCameras = 1;
inline constexpr int kPlotVideoFiles = 2;
inline constexpr std::uint32_t kPlotCursorColour = 0x0000FF;  // red
inline constexpr std::uint32_t kPlotGridColour = 0x7F7F7F;
inline constexpr std::uint32_t kPlotMinorGridColour = 0xC0C0C0;

struct PlotPoint {
    double y = 0.0;
    double x = 0.0;  ///< ms
};

/// One trace: a ring of `capacity` points. The first point leaves the write
/// position at 1; the push that fills the ring moves the start to 1 and the
/// write position to 0; afterwards both advance together. A full ring
/// therefore holds its newest capacity - 1 points (the cursor, of capacity
/// 3, its newest two: one vertical segment).
class PlotSeries {
public:
    explicit PlotSeries(int capacity);

    void Push(double x, double y);
    /// Forgets every point (the ring starts again).
    void Clear();
    /// Points ever pushed (only grows until Clear).
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    /// The points the ring shows, oldest first.
    int ValidCount() const;
    const PlotPoint& Valid(int i) const { return buffer_[BufferIndex(i)]; }
    PlotPoint& Valid(int i) { return buffer_[BufferIndex(i)]; }

    bool visible = true;
    std::uint32_t colour = 0;
    int penStyle = kPlotPenSolid;
    int yAxis = 0;  ///< 0 the first axis, 1 the second
    int penWidth = 2;
    int kind = 0;  ///< 0 line, 1 on/off state

private:
    std::size_t BufferIndex(int i) const;

    std::vector<PlotPoint> buffer_;
    int count_ = 0;
    int write_ = 0;
    int start_ = 0;
    int capacity_;
};

struct PlotLegendEntry {
    bool visible = true;
    std::uint32_t colour = 0;
    int penStyle = kPlotPenSolid;
    std::string name;
};

struct PlotYAxis {
    std::string title = "Title";
    double minimum = 0.0;
    double maximum = 1.0;
    double presetMinimum = 0.0;
    double presetMaximum = 1.0;
    double dataMinimum = 0.0;
    double dataMaximum = 1.0;
    bool dataValid = false;
    double unitsPerPixel = 1.0;
};

struct PlotXAxis {
    std::string title = "Time";
    double minimum = 0.0;
    double maximum = 4000.0;
    double unitsPerPixel = 1.0;  ///< ms per pixel
};

struct PlotLevelLine {
    PlotSeries series{kPlotLevelCapacity};
    double level = 0.0;
};

struct PlotRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct PlotPixel {
    int x = 0;
    int y = 0;
    bool operator==(const PlotPixel&) const = default;
};

/// A series as it is drawn: its pen and its polyline.
struct PlotPolyline {
    std::uint32_t colour = 0;
    int penStyle = kPlotPenSolid;
    int penWidth = 1;
    std::vector<PlotPixel> points;
};

struct PlotTick {
    double value = 0.0;
    int pixel = 0;  ///< y of the grid line
    std::string label;
};

struct PlotGridLine {
    int pixel = 0;  ///< x of the line
    bool major = false;
};

class PlotModel {
public:
    /// `normalised`: an (F - F0)/F0 graph (default y range -0.01 to 0.01),
    /// else a raw graph (0 to 1).
    explicit PlotModel(bool normalised = false);

    platform::RecursiveLock& SeriesLock() const { return seriesLock_; }

    // ---- Window and layout -------------------------------------------------
    /// The window's client size; `border`: the window draws a sunken edge
    /// and its inner rectangle is 2 pixels smaller on each side. Lays out
    /// with fresh margins.
    void SetWindow(int width, int height, bool border);
    /// The text line height of the plot font, and how wide a text is in it
    /// (the painter's font metrics; until told, 7 pixels per character).
    void SetTextMetrics(int lineHeight, std::function<int(const std::string&)> textWidth);
    int LineHeight() const { return lineHeight_; }
    /// Inner rectangle, margins (when `resetMargins`), plot area, legend,
    /// units per pixel. A plot area narrower or lower than one pixel counts
    /// as one pixel for the scales and draws nothing.
    void RecalcLayout(bool resetMargins);
    const PlotRect& WindowRect() const { return window_; }
    const PlotRect& InnerRect() const { return inner_; }
    const PlotRect& PlotArea() const { return plot_; }
    const PlotRect& LegendRect() const { return legend_; }
    bool HasBorder() const { return border_; }
    bool IsPlotAreaEmpty() const { return plot_.Width() <= 0 || plot_.Height() <= 0; }

    // ---- Series ------------------------------------------------------------
    /// Inserts at `index` (clamped to the list); the cursor comes with the
    /// first signal series. The names are for the caller's legend only.
    void AddSignalSeries(int penStyle, std::uint32_t colour, int index, int yAxis);
    void AddBaselineSeries(int penStyle, std::uint32_t colour, int index, int yAxis);
    void AddInputSeries(int penStyle, std::uint32_t colour);
    /// A horizontal line at `level` over the x range; with auto-y the range
    /// grows to show it.
    void AddLevelLine(int penStyle, std::uint32_t colour, double level, int yAxis);
    void AddLegendEntry(int penStyle, std::uint32_t colour, const std::string& name);
    void RemoveAllLegendEntries() { legend_entries_.clear(); }

    int SignalCount() const { return static_cast<int>(signals_.size()); }
    int BaselineCount() const { return static_cast<int>(baselines_.size()); }
    int InputCount() const { return static_cast<int>(inputs_.size()); }
    int LevelCount() const { return static_cast<int>(levels_.size()); }
    /// Null for an index out of range.
    const PlotSeries* Signal(int i) const;
    const PlotSeries* Baseline(int i) const;
    const PlotSeries* Input(int i) const;
    const PlotLevelLine* Level(int i) const;
    const PlotSeries* Cursor() const { return cursor_.get(); }
    std::vector<PlotLegendEntry>& LegendEntries() { return legend_entries_; }
    const std::vector<PlotLegendEntry>& LegendEntries() const { return legend_entries_; }

    void SetSignalVisible(int i, bool on);
    void SetSignalColour(int i, std::uint32_t colour);
    void SetBaselineVisible(int i, bool on);
    void SetInputVisible(int i, bool on);
    bool IsInputVisible(int i) const;
    void SetInputColour(int i, std::uint32_t colour);
    void SetLevelColour(int i, std::uint32_t colour);
    void SetLevelVisible(int i, bool on);
    bool IsLevelVisible(int i) const;
    /// The removals close the gap; the cursor goes with the last signal series.
    void RemoveSignalSeries(int i);
    void RemoveBaselineSeries(int i);
    void RemoveInputSeries(int i);
    void RemoveLevelLine(int i);
    void RemoveAllSeries();

    // ---- Points (out-of-range indices are ignored; x in ms) ----------------
    /// The live path: the cursor moves with the last series, the last
    /// 2000 ms before the right edge give the data range, a point past the
    /// right edge pages forward by one width, and with auto-y the range
    /// grows to include the point.
    void AddSignalPoint(int i, double x, double y);
    /// The file path: the range fits the points as they come.
    void AddSignalPointFit(int i, double x, double y);
    void AddBaselinePoint(int i, double x, double y);
    void AddBaselinePointFit(int i, double x, double y);
    void AddInputPoint(int i, double x, int state);
    /// A vertical segment at x over the first axis's range.
    void AddCursorPoint(double x);

    // ---- Level lines -------------------------------------------------------
    void SetLevel(int i, double level);
    /// Every visible level line drawn again over the x range at its own level.
    void RefreshLevelLines();
    /// With auto-y the y range grows to show `level` with a 5 % margin; with
    /// files the cursor then spans the range again.
    void EnsureLevelVisible(double level);
    /// The cursor spans the first axis's range.
    void FitCursorToRange();

    // ---- Ranges ------------------------------------------------------------
    /// Four seconds rounded down to whole frames.
    void SetXRangeForFrameRate(double fps);
    void SetXRange(double minimum, double maximum, bool keepScale);
    void IncreaseXRange();
    /// Only while the width exceeds 1000 ms.
    void DecreaseXRange();
    bool IsAtMinimumXRange() const { return !(xWidth_ > 1000.0); }
    void ResetXRange();
    void RestartXAxis();
    /// Empties the signal, baseline, input and cursor series (level lines keep theirs).
    void ClearPoints();
    void ClearAll();
    void ResetYRange();
    void ResetYRangeKeepPoints();
    void SetPresetYMin(double v);
    void SetPresetYMax(double v);
    void ApplyPresetYRange();

    // ---- State -------------------------------------------------------------
    const PlotXAxis& XAxis() const { return x_; }
    const PlotYAxis& YAxis(int i = 0) const { return y_[i == 1 ? 1 : 0]; }
    double XWidth() const { return xWidth_; }
    double XLabelEnd() const { return xLabelEnd_; }
    bool IsNormalised() const { return normalised_; }
    void SetNormalised(bool on) { normalised_ = on; }
    bool IsAutoY() const { return autoY_; }
    void SetAutoY(bool on) { autoY_ = on; }
    bool IsDataReady() const { return dataReady_; }
    void SetDataReady(bool on) { dataReady_ = on; }
    bool ShowsZones() const { return showZones_; }
    void SetShowZones(bool on) { showZones_ = on; }
    bool pageForward = true;
    bool legendBox = true;
    /// The program's video configuration (1 cameras, 2 files): with cameras
    /// repeated pixels are skipped; with neither nothing is drawn.
    int videoConfig = kPlotVideoCameras;
    /// Told when the picture changed and should be painted again.
    std::function<void()> repaint;

    // ---- The picture -------------------------------------------------------
    /// The series in drawing order (signals, baselines, inputs, cursor,
    /// level lines; only visible ones), each reduced to at most four points
    /// per pixel column (entry, lowest, highest, exit) so every sample in
    /// the window shows, the newest included. Takes the series lock.
    std::vector<PlotPolyline> Polylines() const;
    /// One series' pixels (`index` its place in its list: the input traces
    /// sit 2 pixels apart by it).
    std::vector<PlotPixel> MapSeries(const PlotSeries& s, int index) const;
    /// The y grid: none for a range of zero height or an empty plot area.
    std::vector<PlotTick> YTicks() const;
    /// The step between y ticks for a tick spacing s (2, 4, 8 or 10 x 10^e).
    static double TickStep(double s);
    std::vector<PlotGridLine> XGridLines() const;
    std::string XStartLabel() const;
    std::string XEndLabel() const;
    std::string Title() const;

private:
    void DefaultYRange(double& minimum, double& maximum) const;
    bool HasDefaultYRange() const;
    void ResetAxesByKind();
    void RecomputeYScale();
    void RecomputeLegend();
    void BothAxesTake(double minimum, double maximum);
    void Repaint() const;
    int PlotWidthForScale() const;
    int PlotHeightForScale() const;

    mutable platform::RecursiveLock seriesLock_{platform::LockRank::kLeaf, "plot series"};
    PlotRect window_, inner_, plot_, legend_;
    int marginLeft_ = 0, marginRight_ = 0, marginTop_ = 0, marginBottom_ = 0;
    bool border_ = false;
    int lineHeight_ = 13;
    std::function<int(const std::string&)> textWidth_;

    std::vector<PlotLegendEntry> legend_entries_;
    std::vector<std::unique_ptr<PlotSeries>> signals_;
    std::vector<std::unique_ptr<PlotSeries>> baselines_;
    std::vector<std::unique_ptr<PlotLevelLine>> levels_;
    std::vector<std::unique_ptr<PlotSeries>> inputs_;
    std::unique_ptr<PlotSeries> cursor_;

    PlotYAxis y_[2];
    PlotXAxis x_;
    double xLabelStart_ = 0.0;
    double xLabelEnd_ = 4000.0;

    bool dataReady_ = false;
    bool showZones_ = false;
    bool autoY_ = true;
    double xWidth_ = 4000.0;
    bool normalised_ = false;
};

}  // namespace brennot::views

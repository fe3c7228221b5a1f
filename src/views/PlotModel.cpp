/*
 * Stores plot points in rings, keeps the axis ranges that go with them, and maps both to pixels,
 * ticks, grid lines and labels. Points enter through the Add...Point methods, which may page the x
 * range or widen the y range; Polylines later reads the same rings and ranges through MapSeries.
 * Pixel mapping relies on each axis's unitsPerPixel, derived from its range and the plot area, so
 * the layout has to be set before the scales mean anything. Both y axes normally take the same
 * range, and the first one is the reference for the cursor, level lines and ticks. Methods that
 * take the series lock themselves release their own hold before calling repaint.
 */
#include "views/PlotModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "platform/CLocale.h"

namespace brennot::views {

// ---- PlotSeries ---------------------------------------------------------------

PlotSeries::PlotSeries(int capacity) : capacity_(std::max(capacity, 2))
{
    // buffer_ is declared before capacity_ and so is initialised first; sizing it here, in the
    // body, uses a capacity_ that already has its value. The minimum of 2 matters because a full
    // ring shows one point fewer than it holds, so a capacity of 1 would never show anything once
    // filled.
    buffer_.resize(static_cast<std::size_t>(capacity_));
}

void PlotSeries::Push(double x, double y)
{
    // PlotPoint declares y before x, hence the swapped order in the braces.
    buffer_[static_cast<std::size_t>(write_)] = PlotPoint{y, x};
    if (count_ < capacity_) {
        ++count_;
        if (count_ == capacity_) {
            // Slot 0 drops out of view although nothing has overwritten it yet. With capacity 3
            // the third push leaves slots 1 and 2 showing; the fourth writes slot 0 and the view
            // becomes slots 2 and 0.
            start_ = 1;
            write_ = 0;
        } else {
            ++write_;
        }
        return;
    }
    // The count stops at the largest int, since overflowing a signed int is undefined; callers
    // mostly need to know whether it is 1 or past the capacity.
    if (count_ < std::numeric_limits<int>::max()) ++count_;
    start_ = (start_ + 1) % capacity_;
    write_ = (write_ + 1) % capacity_;
}

void PlotSeries::Clear()
{
    // The old points stay in the buffer but can no longer be reached, as ValidCount is 0 until the
    // next push.
    count_ = 0;
    write_ = 0;
    start_ = 0;
}

int PlotSeries::ValidCount() const
{
    if (count_ == 0) return 0;
    // The shown points lie in one run here, either because the ring is not yet full or because the
    // write position has wrapped past the start. Otherwise the run goes to the end of the buffer
    // and on from slot 0: capacity 3, start 2, write 1 gives 3 - 2 + 1 = 2.
    if (count_ < capacity_ || start_ < write_) return write_ - start_;
    if (start_ > write_) return capacity_ - start_ + write_;
    return 0;
}

// There is no range check: i must be from 0 to ValidCount() - 1, or the modulo quietly returns a
// slot that is not part of the view.
std::size_t PlotSeries::BufferIndex(int i) const { return static_cast<std::size_t>((start_ + i) % capacity_); }

// ---- PlotModel: layout ----------------------------------------------------------

PlotModel::PlotModel(bool normalised) : normalised_(normalised) { ResetAxesByKind(); }

void PlotModel::Repaint() const
{
    if (repaint) repaint();
}

void PlotModel::SetWindow(int width, int height, bool border)
{
    // Negative sizes become 0, which leaves the plot area empty and stops all drawing.
    window_ = PlotRect{0, 0, std::max(width, 0), std::max(height, 0)};
    border_ = border;
    RecalcLayout(true);
}

void PlotModel::SetTextMetrics(int lineHeight, std::function<int(const std::string&)> textWidth)
{
    // The legend keeps its old size until the next AddLegendEntry or RecalcLayout(true) measures
    // with the new metrics.
    lineHeight_ = std::max(lineHeight, 1);
    textWidth_ = std::move(textWidth);
}

// The lower bound of 1 keeps the scale divisions away from zero before the window has a size.
int PlotModel::PlotWidthForScale() const { return std::max(plot_.Width(), 1); }
int PlotModel::PlotHeightForScale() const { return std::max(plot_.Height(), 1); }

void PlotModel::RecalcLayout(bool resetMargins)
{
    inner_ = window_;
    if (border_) inner_ = PlotRect{window_.left + 2, window_.top + 2, window_.right - 2, window_.bottom - 2};
    if (resetMargins) {
        // The border can make the inner rectangle's width negative in a tiny window, so it is
        // raised to 0 before the tenth is taken. A width of 1000 without border gives margins of
        // 100 and a plot from 100 to 900.
        marginLeft_ = marginRight_ = std::max(inner_.Width(), 0) / 10;
        marginTop_ = marginBottom_ = std::max(inner_.Height(), 0) / 10;
    }
    plot_ = PlotRect{inner_.left + marginLeft_, inner_.top + marginTop_, inner_.right - marginRight_,
                     inner_.bottom - marginBottom_};
    if (resetMargins) {
        legend_.left = plot_.left + marginLeft_ / 5;
        legend_.top = plot_.top - marginTop_ / 2;
        int widest = 0, shown = 0;
        for (const PlotLegendEntry& e : legend_entries_) {
            if (!e.visible) continue;
            ++shown;
            widest = std::max(widest, textWidth_ ? textWidth_(e.name) : 7 * static_cast<int>(e.name.size()));
        }
        legend_.right = legend_.left + 40 + widest;
        legend_.bottom = legend_.top + 10 + lineHeight_ * shown;
    }
    // Scales come last because they divide by the size of the plot area set above.
    x_.unitsPerPixel = (x_.maximum - x_.minimum) / PlotWidthForScale();
    RecomputeYScale();
}

void PlotModel::RecomputeYScale()
{
    // Has to run after any change to a y range or to the plot height, otherwise MapSeries and
    // YTicks work with a stale scale.
    for (PlotYAxis& a : y_) a.unitsPerPixel = (a.maximum - a.minimum) / PlotHeightForScale();
}

void PlotModel::RecomputeLegend()
{
    int widest = 0, shown = 0;
    for (const PlotLegendEntry& e : legend_entries_) {
        if (!e.visible) continue;
        ++shown;
        widest = std::max(widest, textWidth_ ? textWidth_(e.name) : 7 * static_cast<int>(e.name.size()));
    }
    legend_.right = legend_.left + 2 * lineHeight_ + widest + 10;
    legend_.bottom = legend_.top + shown * lineHeight_ + 10;
}

// ---- Axes by graph kind ------------------------------------------------------

void PlotModel::DefaultYRange(double& minimum, double& maximum) const
{
    minimum = normalised_ ? -0.01 : 0.0;
    maximum = normalised_ ? 0.01 : 1.0;
}

bool PlotModel::HasDefaultYRange() const
{
    double lo = 0, hi = 0;
    DefaultYRange(lo, hi);
    // Exact comparison works because a reset assigns these same constants; any fitted range that
    // differs at all counts as not default.
    return y_[0].minimum == lo && y_[0].maximum == hi;
}

void PlotModel::ResetAxesByKind()
{
    double lo = 0, hi = 0;
    DefaultYRange(lo, hi);
    for (PlotYAxis& a : y_) {
        // The data range falls back to the defaults too, so paging forward without a visible
        // sample in the window still has a usable range to take. The preset limits are left alone.
        a.minimum = a.dataMinimum = lo;
        a.maximum = a.dataMaximum = hi;
        a.dataValid = false;
    }
    RecomputeYScale();
}

void PlotModel::BothAxesTake(double minimum, double maximum)
{
    // Gives both axes one range and rescales them; the data range and preset limits stay as they
    // were.
    for (PlotYAxis& a : y_) {
        a.minimum = minimum;
        a.maximum = maximum;
    }
    RecomputeYScale();
}

// ---- Series -------------------------------------------------------------------

namespace {

template <class T>
T* At(const std::vector<std::unique_ptr<T>>& list, int i)
{
    // A unique_ptr does not pass constness on to what it owns, so this one helper serves the const
    // getters and the setters alike. The sign is tested before the cast, which would turn -1 into
    // a huge index.
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

template <class T>
void InsertAt(std::vector<std::unique_ptr<T>>& list, int index, std::unique_ptr<T> item)
{
    // An index of -1 inserts at the front and 99 in a list of two appends. Items behind the
    // insertion move up by one, so indices held by callers shift.
    const int at = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, std::move(item));
}

template <class T>
void EraseAt(std::vector<std::unique_ptr<T>>& list, int i)
{
    if (i >= 0 && i < static_cast<int>(list.size())) list.erase(list.begin() + i);
}

std::unique_ptr<PlotSeries> MakeSeries(int capacity, int penStyle, std::uint32_t colour, int yAxis, int penWidth,
                                       int kind)
{
    auto s = std::make_unique<PlotSeries>(capacity);
    s->penStyle = penStyle;
    s->colour = colour;
    // Every value other than 1 selects the first axis, so yAxis is a valid index into y_.
    s->yAxis = yAxis == 1 ? 1 : 0;
    s->penWidth = penWidth;
    s->kind = kind;
    return s;
}

}  // namespace

const PlotSeries* PlotModel::Signal(int i) const { return At(signals_, i); }
const PlotSeries* PlotModel::Baseline(int i) const { return At(baselines_, i); }
const PlotSeries* PlotModel::Input(int i) const { return At(inputs_, i); }
const PlotLevelLine* PlotModel::Level(int i) const { return At(levels_, i); }

void PlotModel::AddSignalSeries(int penStyle, std::uint32_t colour, int index, int yAxis)
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    // The cursor is created only once, with the first signal; capacity 3 makes its ring show just
    // the two newest points, the ends of one segment.
    if (signals_.empty() && !cursor_)
        cursor_ = MakeSeries(kPlotCursorCapacity, kPlotPenSolid, kPlotCursorColour, 0, 2, 0);
    InsertAt(signals_, index, MakeSeries(kPlotSeriesCapacity, penStyle, colour, yAxis, 2, 0));
}

void PlotModel::AddBaselineSeries(int penStyle, std::uint32_t colour, int index, int yAxis)
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    InsertAt(baselines_, index, MakeSeries(kPlotSeriesCapacity, penStyle, colour, yAxis, 1, 0));
}

void PlotModel::AddInputSeries(int penStyle, std::uint32_t colour)
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    // Kind 1 makes MapSeries draw two fixed heights instead of scaling y by the axis.
    inputs_.push_back(MakeSeries(kPlotSeriesCapacity, penStyle, colour, 0, 2, 1));
}

void PlotModel::AddLevelLine(int penStyle, std::uint32_t colour, double level, int yAxis)
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    auto line = std::make_unique<PlotLevelLine>();
    line->series.penStyle = penStyle;
    line->series.colour = colour;
    line->series.yAxis = yAxis == 1 ? 1 : 0;
    line->level = level;
    // Two points span the current x range. They are pushed before the range is widened, because
    // EnsureLevelVisible may go over the points of every visible line.
    line->series.Push(x_.minimum, level);
    line->series.Push(x_.maximum, level);
    levels_.push_back(std::move(line));
    if (autoY_) EnsureLevelVisible(level);
}

void PlotModel::AddLegendEntry(int penStyle, std::uint32_t colour, const std::string& name)
{
    legend_entries_.push_back(PlotLegendEntry{true, colour, penStyle, name});
    RecomputeLegend();
}

void PlotModel::SetSignalVisible(int i, bool on)
{
    if (PlotSeries* s = At(signals_, i)) s->visible = on;
}

void PlotModel::SetSignalColour(int i, std::uint32_t colour)
{
    if (PlotSeries* s = At(signals_, i)) s->colour = colour;
    // Legend entry i is taken to belong to signal i, so entries must be added in signal order. The
    // entry is recoloured even when no such signal exists.
    if (i >= 0 && i < static_cast<int>(legend_entries_.size()))
        legend_entries_[static_cast<std::size_t>(i)].colour = colour;
}

void PlotModel::SetBaselineVisible(int i, bool on)
{
    if (PlotSeries* s = At(baselines_, i)) s->visible = on;
}

void PlotModel::SetInputVisible(int i, bool on)
{
    if (PlotSeries* s = At(inputs_, i)) s->visible = on;
}

bool PlotModel::IsInputVisible(int i) const
{
    const PlotSeries* s = At(inputs_, i);
    return s && s->visible;
}

void PlotModel::SetInputColour(int i, std::uint32_t colour)
{
    if (PlotSeries* s = At(inputs_, i)) s->colour = colour;
}

void PlotModel::SetLevelColour(int i, std::uint32_t colour)
{
    if (PlotLevelLine* l = At(levels_, i)) l->series.colour = colour;
}

void PlotModel::SetLevelVisible(int i, bool on)
{
    if (PlotLevelLine* l = At(levels_, i)) l->series.visible = on;
}

bool PlotModel::IsLevelVisible(int i) const
{
    const PlotLevelLine* l = At(levels_, i);
    return l && l->series.visible;
}

void PlotModel::RemoveSignalSeries(int i)
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    EraseAt(signals_, i);
    // Without signals nothing moves the cursor any more; a later AddSignalSeries makes a fresh
    // one. Legend entries are not touched.
    if (signals_.empty()) cursor_.reset();
}

void PlotModel::RemoveBaselineSeries(int i)
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    EraseAt(baselines_, i);
}

void PlotModel::RemoveInputSeries(int i)
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    EraseAt(inputs_, i);
}

void PlotModel::RemoveLevelLine(int i)
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    EraseAt(levels_, i);
}

void PlotModel::RemoveAllSeries()
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    signals_.clear();
    baselines_.clear();
    inputs_.clear();
    levels_.clear();
    cursor_.reset();
}

// ---- Points -------------------------------------------------------------------

void PlotModel::AddCursorPoint(double x)
{
    if (!cursor_) return;
    // Bottom first, then top: FitCursorToRange relies on this order when it rewrites the two ends.
    // The pair pushes the previous segment out of view.
    cursor_->Push(x, y_[0].minimum);
    cursor_->Push(x, y_[0].maximum);
}

void PlotModel::AddSignalPoint(int i, double x, double y)
{
    PlotSeries* s = At(signals_, i);
    if (!s) return;
    // Only the last signal moves the cursor, so feeding all signals for one sample moves it once
    // instead of once per signal.
    if (i == static_cast<int>(signals_.size()) - 1) AddCursorPoint(x);
    s->Push(x, y);
    PlotYAxis& first = y_[0];
    // Collects the y range of the second part of the page, to be used when the page turns. In a
    // window from 0 to 4000 that is 2000 < x < 4000, both ends excluded.
    if (s->visible && x > x_.maximum - 2000.0 && x < x_.maximum) {
        if (!first.dataValid) {
            first.dataMinimum = first.dataMaximum = y;
            first.dataValid = true;
        } else {
            first.dataMinimum = std::min(first.dataMinimum, y);
            first.dataMaximum = std::max(first.dataMaximum, y);
        }
    }
    // A sample at 4010 turns a window of 0 to 4000 into 4000 to 8000. One call moves by one width
    // only, so after a longer gap the following samples turn further pages. The x scale needs no
    // update as the width is unchanged.
    if (pageForward && x > x_.maximum) {
        std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
        const double oldMaximum = x_.maximum;
        x_.minimum = oldMaximum;
        x_.maximum = oldMaximum + xWidth_;
        // The new page starts with the range seen at the end of the old one, which also lets the
        // range shrink again; within a page, samples only widen it after the first point.
        if (autoY_) BothAxesTake(first.dataMinimum, first.dataMaximum);
        double lo = 0, hi = 0;
        DefaultYRange(lo, hi);
        for (PlotYAxis& a : y_) {
            a.dataMinimum = lo;
            a.dataMaximum = hi;
            a.dataValid = false;
        }
        // Level lines still end at the old right edge and have to be pushed again, after both axes
        // have their new ranges.
        RefreshLevelLines();
    }
    if (s->visible && autoY_) {
        double lo = first.minimum, hi = first.maximum;
        // In a raw graph a series' first point sets both limits to its value, so the default 0 to
        // 1 does not squash the trace: 512 then 520 gives 512 to 520. A normalised graph widens
        // from its default range instead.
        if (!normalised_ && s->Count() == 1) {
            lo = hi = y;
        } else if (y < lo) {
            lo = y;
        } else if (y > hi) {
            hi = y;
        }
        BothAxesTake(lo, hi);
    }
}

void PlotModel::AddSignalPointFit(int i, double x, double y)
{
    PlotSeries* s = At(signals_, i);
    if (!s) return;
    s->Push(x, y);
    if (!s->visible || !autoY_) return;
    // Leaves the default range out of the fit: the limits start at this y and later points widen
    // them through BothAxesTake.
    if (HasDefaultYRange() || s->Count() == 1) {
        y_[0].minimum = y_[0].maximum = y;
        return;
    }
    BothAxesTake(std::min(y_[0].minimum, y), std::max(y_[0].maximum, y));
}

void PlotModel::AddBaselinePoint(int i, double x, double y)
{
    if (PlotSeries* s = At(baselines_, i)) s->Push(x, y);
}

void PlotModel::AddBaselinePointFit(int i, double x, double y)
{
    PlotSeries* s = At(baselines_, i);
    if (!s) return;
    s->Push(x, y);
    // Baseline points only ever widen the range; starting it anew is left to the signal points.
    if (s->visible && autoY_) BothAxesTake(std::min(y_[0].minimum, y), std::max(y_[0].maximum, y));
}

void PlotModel::AddInputPoint(int i, double x, int state)
{
    if (PlotSeries* s = At(inputs_, i)) s->Push(x, state ? 1.0 : 0.0);
}

// ---- Level lines ----------------------------------------------------------------

void PlotModel::SetLevel(int i, double level)
{
    PlotLevelLine* l = At(levels_, i);
    if (!l) return;
    l->level = level;
    // The ring shows the two newest points, so this pair replaces the previous line without a
    // Clear.
    l->series.Push(x_.minimum, level);
    l->series.Push(x_.maximum, level);
    if (autoY_) EnsureLevelVisible(level);
}

void PlotModel::RefreshLevelLines()
{
    for (int i = 0; i < static_cast<int>(levels_.size()); ++i)
        if (levels_[static_cast<std::size_t>(i)]->series.visible)
            SetLevel(i, levels_[static_cast<std::size_t>(i)]->level);
}

void PlotModel::EnsureLevelVisible(double level)
{
    double lo = y_[0].minimum, hi = y_[0].maximum;
    const double margin = (hi - lo) * 0.05;
    // Solves for the limit that puts the level exactly 5 % inside the new range. For 0 to 100 and
    // level 100, hi becomes 100 / 0.95 = 105.26, and 5 % of that is the 5.26 above the level. The
    // other branch mirrors this, giving lo = -5.26 for level 0.
    if (level > hi - margin)
        hi = (level - lo * 0.05) / 0.95;
    else if (level < lo + margin)
        lo = (level - hi * 0.05) / 0.95;
    BothAxesTake(lo, hi);
    if (videoConfig != kPlotVideoFiles) return;
    // The range may have just changed, so the cursor ends set for the old range are moved to the
    // new limits.
    FitCursorToRange();
    // Each visible line stays at its own level.
    for (const std::unique_ptr<PlotLevelLine>& l : levels_) {
        if (!l->series.visible) continue;
        for (int k = 0; k < l->series.ValidCount(); ++k) l->series.Valid(k).y = l->level;
    }
}

void PlotModel::FitCursorToRange()
{
    if (!cursor_) return;
    const int n = cursor_->ValidCount();
    if (n == 0) return;
    cursor_->Valid(0).y = y_[0].minimum;
    cursor_->Valid(n - 1).y = y_[0].maximum;
}

// ---- Ranges -------------------------------------------------------------------

void PlotModel::SetXRangeForFrameRate(double fps)
{
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(fps > 0)) return;
    x_.minimum = 0.0;
    // At 29.97 frames per second, 119.88 is cut to 119 frames, which is about 3970.6 ms.
    x_.maximum = static_cast<int>(fps * 4.0) * (1.0 / fps) * 1000.0;
    xWidth_ = x_.maximum;
    // The extra millisecond keeps the right limit just inside the plot: at 4000 ms over 800 pixels
    // it lands at offset 799.8.
    x_.unitsPerPixel = (xWidth_ + 1) / PlotWidthForScale();
}

void PlotModel::SetXRange(double minimum, double maximum, bool keepScale)
{
    x_.minimum = minimum;
    x_.maximum = maximum;
    xWidth_ = maximum - minimum;
    // With keepScale the caller keeps the old milliseconds per pixel, so a different width no
    // longer fills the plot exactly.
    if (!keepScale) x_.unitsPerPixel = (maximum - minimum + 1) / PlotWidthForScale();
}

void PlotModel::IncreaseXRange()
{
    x_.maximum += 1000.0;
    xWidth_ = x_.maximum - x_.minimum;
    x_.unitsPerPixel = (xWidth_ + 1) / PlotWidthForScale();
    xLabelEnd_ += 1000.0;
}

void PlotModel::DecreaseXRange()
{
    // Keeps the width above zero: 3970 goes to 2970, 1970 and 970, then stays.
    if (!(xWidth_ > 1000.0)) return;
    x_.maximum -= 1000.0;
    xWidth_ = x_.maximum - x_.minimum;
    x_.unitsPerPixel = (xWidth_ + 1) / PlotWidthForScale();
    xLabelEnd_ -= 1000.0;
}

void PlotModel::ResetXRange()
{
    // Runs before the block below because it takes the lock for itself and calls repaint after
    // releasing it.
    ClearPoints();
    {
        std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
        x_.minimum = 0.0;
        x_.maximum = 4000.0;
        xWidth_ = 4000.0;
        xLabelStart_ = 0.0;
        xLabelEnd_ = 4000.0;
        if (autoY_) ResetAxesByKind();
    }
    Repaint();
}

void PlotModel::RestartXAxis()
{
    x_.minimum = 0.0;
    // Keeps the chosen width, unlike ResetXRange, which goes back to 4000 ms.
    x_.maximum = xWidth_;
    ClearPoints();
    if (autoY_) ResetAxesByKind();
    // Must follow the resets: it pushes the lines over the restarted x range and widens the fresh
    // y range to show them.
    RefreshLevelLines();
}

void PlotModel::ClearPoints()
{
    {
        std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
        for (auto& s : signals_) s->Clear();
        for (auto& s : baselines_) s->Clear();
        for (auto& s : inputs_) s->Clear();
        if (cursor_) cursor_->Clear();
    }
    Repaint();
}

void PlotModel::ClearAll()
{
    // Drops the series themselves, level lines included, where ClearPoints only empties them. No
    // repaint is requested here, and auto-y and the preset limits survive.
    RemoveAllSeries();
    legend_entries_.clear();
    x_.minimum = 0.0;
    x_.maximum = 4000.0;
    xWidth_ = 4000.0;
    xLabelStart_ = 0.0;
    xLabelEnd_ = 4000.0;
    x_.unitsPerPixel = 4001.0 / PlotWidthForScale();
    ResetAxesByKind();
    dataReady_ = false;
    showZones_ = false;
}

void PlotModel::ResetYRange()
{
    ResetAxesByKind();
    {
        std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
        // The cursor and level lines keep their points; the x range stays too.
        for (auto& s : signals_) s->Clear();
        for (auto& s : baselines_) s->Clear();
        for (auto& s : inputs_) s->Clear();
    }
    Repaint();
}

void PlotModel::ResetYRangeKeepPoints()
{
    ResetAxesByKind();
    Repaint();
}

void PlotModel::SetPresetYMin(double v)
{
    for (PlotYAxis& a : y_) a.presetMinimum = v;
    // Takes effect at once, even with auto-y on, where later samples can widen the range again.
    ApplyPresetYRange();
}

void PlotModel::SetPresetYMax(double v)
{
    for (PlotYAxis& a : y_) a.presetMaximum = v;
    ApplyPresetYRange();
}

void PlotModel::ApplyPresetYRange()
{
    for (PlotYAxis& a : y_) {
        a.minimum = a.presetMinimum;
        a.maximum = a.presetMaximum;
    }
    RecomputeYScale();
    Repaint();
}

// ---- The picture ------------------------------------------------------------------

std::vector<PlotPixel> PlotModel::MapSeries(const PlotSeries& s, int index) const
{
    std::vector<PlotPixel> out;
    // The lock is not taken here: Polylines holds it, and a direct caller must hold SeriesLock()
    // while the series can change.
    if (IsPlotAreaEmpty()) return out;
    if (videoConfig != kPlotVideoCameras && videoConfig != kPlotVideoFiles) return out;
    const PlotYAxis& axis = y_[s.yAxis == 1 ? 1 : 0];
    const double bottom = plot_.bottom, top = plot_.top;
    // Per pixel column the first, lowest, highest and last y in the order
    // they came, so the polyline looks as the full one would.
    struct Column {
        // low and high are pixel rows, which grow downwards, so low is the topmost point on
        // screen. lowAt and highAt hold the order of arrival.
        int x = 0;
        int first = 0, last = 0;
        int low = 0, high = 0;
        int lowAt = 0, highAt = 0;
        bool open = false;
    } column;
    int n = 0;
    auto flush = [&out, &column] {
        if (!column.open) return;
        auto emit = [&out, &column](int y) {
            const PlotPixel p{column.x, y};
            if (out.empty() || !(out.back() == p)) out.push_back(p);
        };
        emit(column.first);
        // Emits the extremes in the order they came. Rows 50, 80, 20, 60 in one column give
        // exactly that sequence; emitting 20 before 80 would draw a different shape. Equal
        // neighbours are merged, so a flat column yields a single point.
        if (column.lowAt <= column.highAt) {
            emit(column.low);
            emit(column.high);
        } else {
            emit(column.high);
            emit(column.low);
        }
        emit(column.last);
        column.open = false;
    };
    const int count = s.ValidCount();
    for (int k = 0; k < count; ++k) {
        const PlotPoint& p = s.Valid(k);
        // Points of earlier pages are still in the ring and are left out here.
        if (p.x < x_.minimum) continue;
        const double fx = (p.x - x_.minimum) / x_.unitsPerPixel + plot_.left;
        // Checked before the cast, because converting NaN, infinity or an out-of-range double to
        // int is undefined. A zero x scale is caught here as well.
        if (!std::isfinite(fx) || fx < plot_.left || fx >= plot_.right + 1.0) continue;
        const int px = static_cast<int>(fx);
        double fy = 0.0;
        if (s.kind == 1) {
            // With bottom 450, top 50 and index 1, on is drawn at 250 - 2 = 248 and off at 450 - 2
            // = 448.
            fy = p.y > 0 ? static_cast<int>(bottom - std::abs(bottom - top) * 0.5) - 2.0 * index : bottom - 2.0 * index;
        } else {
            const double span = p.y - axis.minimum;
            double d = 0.0;
            // A range of zero height has scale 0. Values above it then go past the top and values
            // below past the bottom, to be clamped onto the edges, while an equal value sits on
            // the bottom line.
            if (axis.unitsPerPixel > 0 && std::isfinite(axis.unitsPerPixel))
                d = span / axis.unitsPerPixel;
            else if (span != 0)
                d = span > 0 ? bottom - top + 1 : -(bottom - top + 1);
            fy = bottom - d;
        }
        if (!std::isfinite(fy)) continue;
        // Values outside the range run along the plot edge instead of vanishing. The clamp needs
        // top <= bottom, which the empty-area test above ensures.
        const int py = static_cast<int>(std::clamp(fy, top, bottom));
        if (px < plot_.left || px > plot_.right) continue;
        if (!column.open || column.x != px) {
            flush();
            column = Column{px, py, py, py, py, n, n, true};
        } else {
            column.last = py;
            if (py < column.low) {
                column.low = py;
                column.lowAt = n;
            }
            if (py > column.high) {
                column.high = py;
                column.highAt = n;
            }
        }
        ++n;
    }
    // No later point closes the last column, so without this the newest sample would be missing.
    flush();
    return out;
}

std::vector<PlotPolyline> PlotModel::Polylines() const
{
    std::lock_guard<platform::RecursiveLock> guard(seriesLock_);
    std::vector<PlotPolyline> out;
    auto add = [this, &out](const PlotSeries& s, int index) {
        PlotPolyline line{s.colour, s.penStyle, s.penWidth, MapSeries(s, index)};
        // Lines with nothing in the window are dropped, so a position in the result does not tell
        // which series it came from.
        if (!line.points.empty()) out.push_back(std::move(line));
    };
    for (std::size_t i = 0; i < signals_.size(); ++i)
        if (signals_[i]->visible) add(*signals_[i], static_cast<int>(i));
    for (std::size_t i = 0; i < baselines_.size(); ++i)
        if (baselines_[i]->visible) add(*baselines_[i], static_cast<int>(i));
    for (std::size_t i = 0; i < inputs_.size(); ++i)
        if (inputs_[i]->visible) add(*inputs_[i], static_cast<int>(i));
    if (cursor_) add(*cursor_, 0);
    for (std::size_t i = 0; i < levels_.size(); ++i)
        if (levels_[i]->series.visible) add(levels_[i]->series, static_cast<int>(i));
    return out;
}

double PlotModel::TickStep(double s)
{
    // s must be positive. For 0.03, p is 0.01 and m is 3, giving 0.04; for 1.6 the step is 2. The
    // result exceeds s, so a range of 5 s holds few ticks.
    const double p = std::pow(10.0, std::floor(std::log10(s)));
    const double m = s / p;
    return m < 2 ? 2 * p : m < 4 ? 4 * p : m < 8 ? 8 * p : 10 * p;
}

std::vector<PlotTick> PlotModel::YTicks() const
{
    std::vector<PlotTick> out;
    const PlotYAxis& axis = y_[0];
    const double minimum = axis.minimum, maximum = axis.maximum;
    const double s = (maximum - minimum) / 5;
    if (!(s > 0) || !std::isfinite(s) || IsPlotAreaEmpty()) return out;
    const double step = TickStep(s);
    // The ticks lie on a lattice through the minimum rounded down to the
    // coarsest decimal place that still differs from it by less than s.
    long long u = 1000000000LL;
    double a = std::floor(minimum * 1e9) / 1e9;
    // u ends at 10 at the lowest, so the base is never coarser than tenths. A range of 512.34 to
    // 520 gets base 512.3 and step 2, and so ticks at 514.3, 516.3 and 518.3.
    while (s > minimum - a && u > 10) {
        u /= 10;
        a = std::floor(static_cast<double>(u) * minimum) / static_cast<double>(u);
    }
    // The first lattice value at or above the minimum, computed at once
    // (stepping there takes ~10^9 steps for a nearly flat signal), then one
    // step back.
    double k = std::ceil((minimum - a) / step);
    if (k < 0) k = 0;
    // Rounding in the division can leave k one too low, putting the value just under the minimum.
    if (a + k * step < minimum) k += 1;
    const double first = a + (k - 1) * step;
    const char* format = s < 0.01 ? "%.3f" : s < 0.1 ? "%.2f" : "%.1f";
    // The fixed bound ends the loop even where the step is too small, next to a huge minimum, to
    // change v.
    for (int i = 0; i < 64; ++i) {
        const double v = first + i * step;
        if (v > maximum) break;
        // Ticks on the limits themselves are left out: 0 to 8 with step 2 gives 2, 4 and 6.
        if (!(v > minimum && v < maximum)) continue;
        const int py = static_cast<int>(plot_.bottom - (v - minimum) / axis.unitsPerPixel);
        out.push_back(PlotTick{v, py, platform::formatC(format, v)});
    }
    return out;
}

std::vector<PlotGridLine> PlotModel::XGridLines() const
{
    std::vector<PlotGridLine> out;
    if (IsPlotAreaEmpty() || !std::isfinite(x_.unitsPerPixel) || !(x_.maximum > x_.minimum)) return out;
    // The scale is cut to whole milliseconds first: 5.001 ms per pixel gives 5 * 50 + 50 = 300 ms.
    // The added 50 keeps major lines over 50 pixels apart and the divisor below from being zero.
    const long long major = static_cast<long long>(static_cast<long long>(x_.unitsPerPixel) * 50 + 50.0);
    const long long minor = std::max<long long>(static_cast<long long>(static_cast<double>(major) / 5.0), 1);
    const long long xmin = static_cast<long long>(x_.minimum);
    // Lines sit on multiples of the major step, not at offsets from the window: a window starting
    // at 4000 with step 300 begins at 3900, and lines at or before the minimum are skipped.
    const long long first = xmin - xmin % major;
    auto pixel = [this](double v) { return static_cast<int>((v - x_.minimum) / x_.unitsPerPixel + plot_.left); };
    // The minor pass also covers the major positions; the major lines follow it in the list.
    for (long long v = first; static_cast<double>(v) < x_.maximum; v += minor)
        if (static_cast<double>(v) > x_.minimum) out.push_back(PlotGridLine{pixel(static_cast<double>(v)), false});
    for (long long v = first; static_cast<double>(v) <= x_.maximum; v += major)
        if (static_cast<double>(v) > x_.minimum && static_cast<double>(v) < x_.maximum)
            out.push_back(PlotGridLine{pixel(static_cast<double>(v)), true});
    return out;
}

std::string PlotModel::XStartLabel() const { return platform::formatC("%.0f s", xLabelStart_); }
// Held in milliseconds, so 4000 reads "4 s". Paging does not change it; only the width steps,
// ResetXRange and ClearAll do.
std::string PlotModel::XEndLabel() const { return platform::formatC("%.0f s", xLabelEnd_ / 1000.0); }

std::string PlotModel::Title() const
{
    static const char* const kWait = "Computing, please wait ...";
    if (normalised_) return dataReady_ ? "(F - F0)/F0" : kWait;
    // Only the first baseline decides, so hiding it gives "Raw Data" even if others are visible.
    const bool baseline = !baselines_.empty() && baselines_.front()->visible;
    if (!baseline) return "Raw Data";
    // With files the baseline is named at once; otherwise the title waits for dataReady_.
    if (videoConfig == kPlotVideoFiles) return "Raw Data and Baseline";
    return dataReady_ ? "Raw Data and Baseline" : kWait;
}

}  // namespace brennot::views

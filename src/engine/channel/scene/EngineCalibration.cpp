// The direct-view calibration of a channel engine.

#include "engine/channel/scene/EngineCalibration.h"

#include <cmath>

#include "engine/channel/ChannelEngine.h"
#include "engine/events/HZN_TrackEvent.h"

namespace brennot {

namespace {

std::array<int, 4> Ends(const CalibrationBar& b) { return {b.x1, b.y1, b.x2, b.y2}; }

}  // namespace

// ---- Editing ------------------------------------------------------------------

void EngineCalibration::LoadCalibrationForEditing()
{
    auto guard = Guard();
    HZN_CalibrDirectView& copy = editing_;
    // Comes first because it may reset the copy to the defaults of the frame, which would wipe out
    // the values copied below.
    copy.Prepare(engine_.GetFrameWidth(), engine_.GetFrameHeight());
    copy.useCalibration = live_.useCalibration;
    copy.units = live_.units;
    copy.type = live_.type;
    copy.barColourBgr = live_.barColourBgr;
    copy.singleBar = live_.singleBar;
    copy.horizontalBar = live_.horizontalBar;
    copy.verticalBar = live_.verticalBar;
    copy.lengthSingle = live_.lengthSingle;
    copy.lengthHorizontal = live_.lengthHorizontal;
    copy.lengthVertical = live_.lengthVertical;
    // The factors are not copied but derived again from the copied bars. With a bar under one
    // pixel they stay as Prepare left them. The copy also keeps its own `initialised` flag.
    copy.Recompute();
}

void EngineCalibration::ApplyEditedCalibration()
{
    auto guard = Guard();
    HZN_CalibrDirectView& live = live_;
    const HZN_CalibrDirectView& copy = editing_;
    live.Prepare(engine_.GetFrameWidth(), engine_.GetFrameHeight());
    live.useCalibration = copy.useCalibration;
    // Stays false unless the type turns out to be one bar or two bars at the end; with any other
    // type the next Prepare resets the live calibration to its defaults.
    live.initialised = false;
    live.units = copy.units;
    live.type = copy.type;
    live.barColourBgr = copy.barColourBgr;
    live.Recompute();
    // Each bar is set together with its length before Recompute runs, so no factor is computed
    // from a new bar and an old length.
    live.singleBar = copy.singleBar;
    live.lengthSingle = copy.lengthSingle;
    live.Recompute();
    live.horizontalBar = copy.horizontalBar;
    live.lengthHorizontal = copy.lengthHorizontal;
    live.Recompute();
    live.verticalBar = copy.verticalBar;
    live.lengthVertical = copy.lengthVertical;
    live.Recompute();
    editing_.Recompute();
    if (live.type == HZN_CalibrDirectView::kOneBar || live.type == HZN_CalibrDirectView::kTwoBars) {
        // One factor serves speeds in any direction, so the x and y factors are averaged: 0.5 and
        // 0.25 give 0.375, and a threshold of 40 becomes 15. With calibration off, the factor 1.0
        // makes `calibratedValue` equal to `value`. The setters below do not update the events;
        // that happens only here.
        const double factor = live.useCalibration ? (live.unitsPerPixelX + live.unitsPerPixelY) / 2.0 : 1.0;
        for (auto& e : *engine_.Events().TrackEventList())
            if (e->target == kTargetSpeed) e->calibratedValue = e->value * factor;
        live.initialised = true;
    }
}

// ---- Steps --------------------------------------------------------------------

void EngineCalibration::Prepare(int width, int height)
{
    auto guard = Guard();
    live_.Prepare(width, height);
}

void EngineCalibration::Scale(float sx, float sy)
{
    auto guard = Guard();
    live_.Scale(sx, sy);
}

// ---- The live calibration -----------------------------------------------------

void EngineCalibration::ResetCalibration()
{
    auto guard = Guard();
    // Leaves `initialised` as it was, so a calibration marked as done still counts as done, now
    // with default bars.
    live_.Reset(engine_.GetFrameWidth(), engine_.GetFrameHeight());
}

void EngineCalibration::RecomputeCalibration()
{
    auto guard = Guard();
    live_.Recompute();
}

bool EngineCalibration::IsUseCalibration() const
{
    auto guard = Guard();
    return live_.useCalibration;
}

void EngineCalibration::SetUseCalibration(bool on)
{
    auto guard = Guard();
    // No Recompute is needed, since the factors do not depend on this flag.
    live_.useCalibration = on;
}

// The flag decides what the next Prepare does: when true the bars are kept and only the factors
// are recomputed, when false everything goes back to the defaults.
void EngineCalibration::SetCalibrated(bool on)
{
    auto guard = Guard();
    live_.initialised = on;
}

int EngineCalibration::GetCalibType() const
{
    auto guard = Guard();
    return live_.type;
}

void EngineCalibration::SetCalibType(int type)
{
    auto guard = Guard();
    // The type selects which bars the factors come from, so they are derived again at once. The
    // bars themselves are kept, and switching back finds them unchanged.
    live_.type = type;
    live_.Recompute();
}

int EngineCalibration::GetCalibUnits() const
{
    auto guard = Guard();
    return live_.units;
}

void EngineCalibration::SetCalibUnits(int units)
{
    auto guard = Guard();
    HZN_CalibrDirectView& c = live_;
    // Unit 1 is inches and 0 is centimetres: a bar of 10 inches becomes 25.4, and over 100 pixels
    // the factor goes from 0.1 to 0.254. Setting the present unit again converts nothing, so
    // repeated calls do not accumulate.
    if (c.units == 1 && units == 0) {
        c.lengthSingle *= 2.54;
        c.lengthHorizontal *= 2.54;
        c.lengthVertical *= 2.54;
    } else if (c.units == 0 && units == 1) {
        c.lengthSingle /= 2.54;
        c.lengthHorizontal /= 2.54;
        c.lengthVertical /= 2.54;
    }
    c.units = units;
    c.Recompute();
}

double EngineCalibration::GetCalibUnitsPerPixelX() const
{
    auto guard = Guard();
    return live_.unitsPerPixelX;
}

double EngineCalibration::GetCalibUnitsPerPixelY() const
{
    auto guard = Guard();
    return live_.unitsPerPixelY;
}

double EngineCalibration::GetCalibUnitsPerPixel() const
{
    auto guard = Guard();
    return (live_.unitsPerPixelX + live_.unitsPerPixelY) * 0.5;
}

double EngineCalibration::GetCalibNumUnits() const
{
    auto guard = Guard();
    return live_.lengthSingle;
}

double EngineCalibration::GetCalibNumHorizUnits() const
{
    auto guard = Guard();
    return live_.lengthHorizontal;
}

double EngineCalibration::GetCalibNumVertUnits() const
{
    auto guard = Guard();
    return live_.lengthVertical;
}

// The length is the bar's real size in the current units, not its pixels. It affects the factors
// only while the type is one bar; the other two lengths count in the other types.
void EngineCalibration::SetCalibBarLength(double units)
{
    auto guard = Guard();
    live_.lengthSingle = units;
    live_.Recompute();
}

void EngineCalibration::SetCalibHorzBarLength(double units)
{
    auto guard = Guard();
    live_.lengthHorizontal = units;
    live_.Recompute();
}

void EngineCalibration::SetCalibVertBarLength(double units)
{
    auto guard = Guard();
    live_.lengthVertical = units;
    live_.Recompute();
}

std::array<int, 4> EngineCalibration::GetCalibBarEnds() const
{
    auto guard = Guard();
    return Ends(live_.singleBar);
}

std::array<int, 4> EngineCalibration::GetCalibHorizBarEnds() const
{
    auto guard = Guard();
    return Ends(live_.horizontalBar);
}

std::array<int, 4> EngineCalibration::GetCalibVertBarEnds() const
{
    auto guard = Guard();
    return Ends(live_.verticalBar);
}

std::array<int, 2> EngineCalibration::GetCalibHorizBarEnd1() const
{
    auto guard = Guard();
    return {live_.horizontalBar.x1, live_.horizontalBar.y1};
}

std::array<int, 2> EngineCalibration::GetCalibHorizBarEnd2() const
{
    auto guard = Guard();
    return {live_.horizontalBar.x2, live_.horizontalBar.y2};
}

std::array<int, 2> EngineCalibration::GetCalibVertBarEnd1() const
{
    auto guard = Guard();
    return {live_.verticalBar.x1, live_.verticalBar.y1};
}

void EngineCalibration::SetCalibBar(int x1, int y1, int x2, int y2)
{
    auto guard = Guard();
    // Written directly rather than through HZN_CalibrDirectView::SetSingleBar, which would refuse
    // a bar shorter than one pixel.
    live_.singleBar = {x1, y1, x2, y2};
    live_.Recompute();
}

void EngineCalibration::SetCalibHorzBar(int x1, int y1, int x2, int y2)
{
    auto guard = Guard();
    live_.horizontalBar = {x1, y1, x2, y2};
    live_.Recompute();
}

void EngineCalibration::SetCalibVertBar(int x1, int y1, int x2, int y2)
{
    auto guard = Guard();
    live_.verticalBar = {x1, y1, x2, y2};
    live_.Recompute();
}

// Moving one end recomputes at once with the other end as it stands. A caller that moves both ends
// passes through a mixed bar, which SetCalibBar avoids.
void EngineCalibration::SetCalibBarEnd1(int x, int y)
{
    auto guard = Guard();
    live_.singleBar.x1 = x;
    live_.singleBar.y1 = y;
    live_.Recompute();
}

void EngineCalibration::SetCalibBarEnd2(int x, int y)
{
    auto guard = Guard();
    live_.singleBar.x2 = x;
    live_.singleBar.y2 = y;
    live_.Recompute();
}

void EngineCalibration::SetCalibHorzBarEnd1(int x, int y)
{
    auto guard = Guard();
    // Both coordinates are stored, but only x enters the horizontal factor; for the vertical bar
    // only y does.
    live_.horizontalBar.x1 = x;
    live_.horizontalBar.y1 = y;
    live_.Recompute();
}

void EngineCalibration::SetCalibHorzBarEnd2(int x, int y)
{
    auto guard = Guard();
    live_.horizontalBar.x2 = x;
    live_.horizontalBar.y2 = y;
    live_.Recompute();
}

void EngineCalibration::SetCalibVertBarEnd1(int x, int y)
{
    auto guard = Guard();
    live_.verticalBar.x1 = x;
    live_.verticalBar.y1 = y;
    live_.Recompute();
}

void EngineCalibration::SetCalibVertBarEnd2(int x, int y)
{
    auto guard = Guard();
    live_.verticalBar.x2 = x;
    live_.verticalBar.y2 = y;
    live_.Recompute();
}

float EngineCalibration::GetCalibBarPixelLength() const
{
    auto guard = Guard();
    const CalibrationBar& b = live_.singleBar;
    // Subtracting as double avoids integer overflow for ends that are far apart. The result keeps
    // its fraction, while the factor uses whole pixels: a bar from 0,0 to 10,10 is about 14.14
    // here and 14 in Recompute.
    const float dx = static_cast<float>(static_cast<double>(b.x1) - b.x2);
    const float dy = static_cast<float>(static_cast<double>(b.y1) - b.y2);
    return std::sqrt(dx * dx + dy * dy);
}

int EngineCalibration::GetCalibHorizBarPixelLength() const
{
    auto guard = Guard();
    // Only the horizontal extent counts, as in Recompute: a slanted bar from 10,50 to 110,80
    // measures 100.
    return HZN_CalibrDirectView::AxisSpan(live_.horizontalBar.x1, live_.horizontalBar.x2);
}

int EngineCalibration::GetCalibVertBarPixelLength() const
{
    auto guard = Guard();
    return HZN_CalibrDirectView::AxisSpan(live_.verticalBar.y1, live_.verticalBar.y2);
}

std::array<std::uint8_t, 3> EngineCalibration::GetCalibBarsColor() const
{
    auto guard = Guard();
    const auto& c = live_.barColourBgr;
    // The colour is stored as blue, green, red, so the order is reversed here and again in
    // SetCalibBarColor.
    return {c[2], c[1], c[0]};
}

void EngineCalibration::SetCalibBarColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto guard = Guard();
    live_.barColourBgr = {b, g, r};
}

}  // namespace brennot

// The colour pick from the video: the point the user points at while the
// mode is on, and the colour of a pixel of the current frame.

#include "engine/channel/tracking/EngineColourPick.h"

#include "engine/channel/ChannelEngine.h"

namespace brennot {

EngineColourPick::EngineColourPick(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

void EngineColourPick::SetColorPickMode(bool on)
{
    auto guard = Guard();
    mode_ = on;
    // Leaving the mode drops the point, so that an old one is not reported when the mode is next
    // turned on.
    if (!on) x_ = y_ = -1;
}

bool EngineColourPick::IsColorPickMode() const
{
    auto guard = Guard();
    return mode_;
}

void EngineColourPick::SetColorPickPoint(int x, int y)
{
    auto guard = Guard();
    // A point outside clears both coordinates, so a half-valid pair is never stored. In a frame
    // 640 wide, x = 639 is the last one inside.
    const bool inside = x >= 0 && y >= 0 && x < engine_.GetFrameWidth() && y < engine_.GetFrameHeight();
    x_ = inside ? x : -1;
    y_ = inside ? y : -1;
}

void EngineColourPick::GetColorPickPoint(int& x, int& y) const
{
    auto guard = Guard();
    x = x_;
    y = y_;
}

bool EngineColourPick::GetPixelColor(int row, int column, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    auto guard = Guard();
    // The signs are tested before the casts below, where a negative index would turn into a huge
    // offset.
    if (row < 0 || column < 0 || row >= engine_.GetFrameHeight() || column >= engine_.GetFrameWidth() ||
        engine_.WorkingBuffer()->empty())
        return false;
    // With a step of 2560 and 4 bytes per pixel, row 2, column 3 lies at 2 * 2560 + 3 * 4 = 5132.
    const std::size_t at = static_cast<std::size_t>(row) *
                               static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep) +
                           static_cast<std::size_t>(column) *
                               static_cast<std::size_t>(engine_.GetFrameGeometry()->workingBytesPerPixel);
    // The last byte read is at + 2. On false the three outputs keep their values.
    if (at + 2 >= engine_.WorkingBuffer()->size()) return false;
    const std::uint8_t* p = engine_.WorkingBuffer()->data() + at;
    b = p[0];
    g = p[1];
    r = p[2];
    return true;
}

}  // namespace brennot

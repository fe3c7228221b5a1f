/*
 * Holds the rules that label colours and 1-based arguments pass through before they are stored,
 * and the default settings. The two smaller resets repeat values from ResetDefaults(), so a new
 * default must be entered in each.
 */
#include "engine/channel/display/DisplayParams.h"

#include <algorithm>

namespace brennot {

namespace {
std::uint8_t atLeastOne(std::uint8_t v) { return v == 0 ? 1 : v; }
}  // namespace

BgraColor NoZeroComponentColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // Blue comes first in BgraColor; pure green (0, 255, 0) is stored as 1, 255, 1, 255.
    return {atLeastOne(blue), atLeastOne(green), atLeastOne(red), 255};
}

BgraColor NotBlackColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // Single zeros stay here: pure green keeps blue and red at 0.
    if (red == 0 && green == 0 && blue == 0) return {0, 0, 1, 255};
    return {blue, green, red, 255};
}

// Corner 4 is stored as 3; 0 and 1 both give 0.
int DisplayParams::StoredCorner(int corner1Based) { return std::clamp(corner1Based - 1, 0, 3); }

void DisplayParams::SetTimecodeFormat(int format1Based) { timecodeFormat_ = std::clamp(format1Based - 1, 0, 1); }

void DisplayParams::ResetDefaults()
{
    timecode_ = {false, kCornerUpperLeft, NoZeroComponentColor(0, 255, 0)};
    timecodeFormat_ = kTimecodeSeconds;
    frameNumberShown_ = false;
    fileName_ = {false, kCornerUpperLeft, NoZeroComponentColor(0, 255, 0)};
    nthFrameTag_ = {false, kCornerUpperLeft, NoZeroComponentColor(255, 0, 0)};
    pulseEveryNthFrame_ = 0;
    countdownActive_ = false;
    countdownSeconds_ = 0;
    countdownColor_ = NoZeroComponentColor(255, 255, 0);
}

void DisplayParams::ResetNthFrameTag()
{
    nthFrameTag_ = {false, kCornerUpperLeft, NoZeroComponentColor(255, 0, 0)};
    pulseEveryNthFrame_ = 0;
}

void DisplayParams::ResetLabelColors()
{
    // Only colours change; what is shown and where stays as set.
    timecode_.color = NoZeroComponentColor(0, 255, 0);
    fileName_.color = NoZeroComponentColor(0, 255, 0);
    nthFrameTag_.color = NoZeroComponentColor(255, 0, 0);
    countdownColor_ = NoZeroComponentColor(255, 255, 0);
}

}  // namespace brennot

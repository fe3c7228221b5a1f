#pragma once
// The colour pick from the video in a channel engine's tracking concern.

#include <cstdint>

#include "engine/channel/EngineConcern.h"

namespace brennot {

/// The colour pick from the video (`engine.Tracking().ColourPick()`).
///
/// Threading: every operation takes the engine lock.
class EngineColourPick : public EngineConcern {
public:
    EngineColourPick(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);

    /// The colour pick from the video: while the mode is on the pick point
    /// (frame pixels; -1, -1 none) is the one the user points at.
    void SetColorPickMode(bool on);
    bool IsColorPickMode() const;
    void SetColorPickPoint(int x, int y);
    void GetColorPickPoint(int& x, int& y) const;
    /// Red, green and blue of pixel (row, column) of the current frame (the
    /// working frame, top row first, stored blue, green, red); false and
    /// nothing read outside the frame.
    bool GetPixelColor(int row, int column, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;

private:
    bool mode_ = false;
    int x_ = -1;
    int y_ = -1;
};

}  // namespace brennot

#pragma once
// The adjustment of a calibration bar with the mouse on a source's video: a
// mode of the view (it takes the view's mouse while it lasts, no loop of
// its own) whose state lives here. An end is grabbed within 4 pixels of it,
// the whole bar within 4 pixels of the segment between its ends; a move
// keeps both ends in the frame, and a bar shorter than one pixel is refused
// (the bar keeps its last length). The right button ends the mode.

#include <array>
#include <functional>
#include <vector>

namespace brennot::views {

/// A mode that takes a video view's mouse for itself; points in frame pixels.
class ViewMouseMode {
public:
    virtual ~ViewMouseMode() = default;
    virtual void Press(int x, int y) = 0;
    virtual void Move(int x, int y) = 0;
    virtual void Release() = 0;
    /// The right button was released: the mode ends.
    virtual void End() = 0;
    /// Segments (x1, y1, x2, y2 in frame pixels) the view draws over its picture.
    virtual std::vector<std::array<int, 4>> Overlay() const { return {}; }
};

class CalibrationBarAdjust : public ViewMouseMode {
public:
    enum Bar { kSingleBar = 0, kHorizontalBar = 1, kVerticalBar = 2 };
    enum Grab { kNone, kEnd1, kEnd2, kWhole };
    /// The bar as x1, y1, x2, y2.
    using Ends = std::array<int, 4>;

    /// How the controller reads and writes the bar, and what it tells.
    struct Hooks {
        std::function<Ends()> get;
        std::function<void(const Ends&)> set;
        /// After every change of the bar.
        std::function<void()> changed;
        /// A move that would leave the bar shorter than one pixel was refused
        /// (told once per grab, at its release).
        std::function<void()> refused;
        /// The right button ended the mode.
        std::function<void()> ended;
    };

    CalibrationBarAdjust(Bar bar, int frameWidth, int frameHeight, Hooks hooks);

    Bar Which() const { return bar_; }
    Grab Grabbed() const { return grab_; }
    /// The bar's pixel length as the factor uses it: the single bar's length
    /// truncated, the horizontal bar's |x1 - x2|, the vertical bar's |y1 - y2|.
    static int PixelLength(Bar bar, const Ends& e);

    void Press(int x, int y) override;
    void Move(int x, int y) override;
    void Release() override;
    void End() override;
    std::vector<std::array<int, 4>> Overlay() const override;

private:
    Bar bar_;
    int width_, height_;
    Hooks hooks_;
    Grab grab_ = kNone;
    int lastX_ = 0, lastY_ = 0;
    bool refusedInGrab_ = false;
};

}  // namespace brennot::views

// What the tracker window asks of the engine before it changes the object
// selection (which tracking events use an object), the recount of the values
// sent after a send flag changed, and the colour pick from the video.

#include <mutex>

#include "engine/channel/ChannelEngine.h"

namespace brennot {

namespace {

/// The objects a connection of `list` at `position` joins include n.
bool ConnectionJoins(const CMrkConnect& list, int position, int n)
{
    // A position outside the list joins no objects, so the two lookups below only get positions
    // the list holds.
    if (position < 0 || position >= list.GetCount()) return false;
    return list.GetFirstMarker(position) == n || list.GetSecondMarker(position) == n;
}

/// Event e uses object n of one kind (LEDs or markers) for its target.
bool EventUsesObject(const HZN_TrackEvent& e, int n, bool leds, const CMrkConnect& connections)
{
    // The kind picks the head set here and the matching fields in each case; the caller has to
    // pass the connection list of the same kind.
    const EventHeadSet& head = leds ? e.ledHead : e.markerHead;
    switch (e.target) {
    case kTargetZone:
    case kTargetSequence:
    // With the averaged centroid on, the event follows no single object, so the answer is false
    // for every n.
    case kTargetSpeed: return !e.useAveragedCentroid && (leds ? e.activeLed : e.activeMarker) == n;
    case kTargetHeadDirection:
        return leds ? (e.ledVectorStart == n || e.ledVectorEnd == n)
                    : (e.markerVectorStart == n || e.markerVectorEnd == n);
    case kTargetConnectionAngle:
        return leds ? (ConnectionJoins(connections, e.ledConnection1, n) ||
                       ConnectionJoins(connections, e.ledConnection2, n))
                    : (ConnectionJoins(connections, e.markerConnection1, n) ||
                       ConnectionJoins(connections, e.markerConnection2, n));
    case kTargetHeadToZone:
        // Mode 0 builds the head from left and right, other modes from neck and nose, and the idle
        // pair does not count: in mode 0 with left 1, right 2 and neck 3, object 3 is not in use.
        return head.mode == 0 ? (head.left == n || head.right == n) : (head.neck == n || head.nose == n);
    default: return false;
    }
}

}  // namespace

// Stops at the first event that uses LED n. The LED connections go along because an angle event
// holds positions in that list, not LED numbers.
bool ChannelEngine::IsLedUsedByEvent(int n) const
{
    if (n < 0 || n >= HZN_OneRat::kLedCount) return false;
    // The engine is its own lock, and locking changes it, so a const method has to cast the const
    // away.
    std::lock_guard<ChannelEngine> guard(const_cast<ChannelEngine&>(*this));
    for (const auto& e : events_.TrackEventList())
        if (EventUsesObject(*e, n, true, ledConnections_)) return true;
    return false;
}

bool ChannelEngine::IsMarkerUsedByEvent(int n) const
{
    if (n < 0 || n >= HZN_OneRat::kMarkerCount) return false;
    std::lock_guard<ChannelEngine> guard(const_cast<ChannelEngine&>(*this));
    for (const auto& e : events_.TrackEventList())
        if (EventUsesObject(*e, n, false, markerConnections_)) return true;
    return false;
}

void ChannelEngine::RecountSentValues()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (channelIndex_ != 0) return;
    // Values and words are counted apart and both depend on the send flags: a body's coordinates
    // are one value but two words.
    outputs_.CountSentValues();
    outputs_.UpdateEventWordCount();
}

void ChannelEngine::SetColorPickMode(bool on)
{
    std::lock_guard<ChannelEngine> guard(*this);
    colorPickMode_ = on;
    // Leaving the mode forgets the point, with -1, -1 standing for none; entering it keeps the
    // point as it is.
    if (!on) colorPickX_ = colorPickY_ = -1;
}

bool ChannelEngine::IsColorPickMode() const
{
    std::lock_guard<ChannelEngine> guard(const_cast<ChannelEngine&>(*this));
    return colorPickMode_;
}

void ChannelEngine::SetColorPickPoint(int x, int y)
{
    std::lock_guard<ChannelEngine> guard(*this);
    // One coordinate outside clears both, so the stored point is either wholly inside the frame or
    // -1, -1. At width 640, x = 640 is already outside.
    const bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
    colorPickX_ = inside ? x : -1;
    colorPickY_ = inside ? y : -1;
}

void ChannelEngine::GetColorPickPoint(int& x, int& y) const
{
    std::lock_guard<ChannelEngine> guard(const_cast<ChannelEngine&>(*this));
    x = colorPickX_;
    y = colorPickY_;
}

// Takes the row first, unlike the pick point's x, y order. On false, r, g and b keep what the
// caller had in them.
bool ChannelEngine::GetPixelColor(int row, int column, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    std::lock_guard<ChannelEngine> guard(const_cast<ChannelEngine&>(*this));
    if (row < 0 || column < 0 || row >= height_ || column >= width_ || workingFrame_.empty()) return false;
    // The byte offset of the pixel: with a step of 2560 and 4 bytes per pixel, row 2, column 3
    // lies at 5120 + 12 = 5132.
    const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(frame_.workingStep) +
                           static_cast<std::size_t>(column) * static_cast<std::size_t>(frame_.workingBytesPerPixel);
    // The furthest byte read is at + 2. The check against the buffer itself holds even if its size
    // and the frame's width and height disagree.
    if (at + 2 >= workingFrame_.size()) return false;
    const std::uint8_t* p = workingFrame_.data() + at;
    b = p[0];
    g = p[1];
    r = p[2];
    return true;
}

}  // namespace brennot

#pragma once
// The channel's arena (HZN_Arena of the experiment design) seen through the
// questions the trackers and the overlay ask of it.
//
// Threading: a short-lived view, used under the owning engine's lock.

#include "engine/tracking/ArenaView.h"

namespace brennot {

class HZN_Arena;

class HZN_ArenaView : public ArenaView {
public:
    explicit HZN_ArenaView(const HZN_Arena* arena) : arena_(arena) {}
    /// A view through which the trackers also move the dynamic zones.
    static HZN_ArenaView Editable(HZN_Arena* arena)
    {
        HZN_ArenaView v(arena);
        v.editable_ = arena;
        return v;
    }

    bool HasShapes() const override;
    bool ContainsPoint(int x, int y) const override;
    bool SegmentCrossesRegion(int x1, int y1, int x2, int y2) const override;
    int ZoneCount() const override;
    int ZoneKind(int zone) const override;
    bool ZoneContainsPoint(int zone, int x, int y) const override;
    void ZoneColor(int zone, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) const override;
    int FollowObject(FollowedKind kind, int index, float x, float y, cv::Mat* target, int px, int py) override;
    bool IsObjectFollowed(FollowedKind kind, int index) const override;

private:
    const HZN_Arena* arena_;
    HZN_Arena* editable_ = nullptr;
};

}  // namespace brennot

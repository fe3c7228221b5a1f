/*
 * Answers questions about the arena and its zones, and moves the zones that follow a tracked
 * object. Queries read `arena_` and give a neutral answer when it is null: no shapes, no zones, no
 * point inside. FollowObject works through `editable_` instead and moves nothing when that is
 * null.
 */
#include "engine/tracking/HZN_ArenaView.h"

#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"

#include <opencv2/core.hpp>

namespace brennot {

bool HZN_ArenaView::HasShapes() const { return arena_ != nullptr && arena_->ShapeCount() > 0; }

// False without an arena too, so callers test HasShapes first; otherwise every position would
// count as outside.
bool HZN_ArenaView::ContainsPoint(int x, int y) const { return arena_ != nullptr && arena_->ContainsPoint(x, y); }

bool HZN_ArenaView::SegmentCrossesRegion(int x1, int y1, int x2, int y2) const
{
    return arena_ != nullptr && arena_->SegmentCrossesRegion(static_cast<float>(x1), static_cast<float>(y1),
                                                             static_cast<float>(x2), static_cast<float>(y2));
}

int HZN_ArenaView::ZoneCount() const { return arena_ != nullptr ? arena_->ZoneCount() : 0; }

int HZN_ArenaView::ZoneKind(int zone) const
{
    const HZN_BasicZOI* z = arena_ != nullptr ? arena_->Zone(zone) : nullptr;
    return z != nullptr ? z->kind : -1;
}

bool HZN_ArenaView::ZoneContainsPoint(int zone, int x, int y) const
{
    const HZN_BasicZOI* z = arena_ != nullptr ? arena_->Zone(zone) : nullptr;
    return z != nullptr && z->ContainsPoint(x, y);
}

void HZN_ArenaView::ZoneColor(int zone, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) const
{
    const HZN_BasicZOI* z = arena_ != nullptr ? arena_->Zone(zone) : nullptr;
    if (z == nullptr) {
        b = g = r = 0;
        return;
    }
    b = z->outlineColor.blue;
    g = z->outlineColor.green;
    r = z->outlineColor.red;
}

namespace {

const HZN_DynamicZOI* Following(const HZN_BasicZOI* zone, FollowedKind kind, int index)
{
    const auto* d = dynamic_cast<const HZN_DynamicZOI*>(zone);
    if (d == nullptr) return nullptr;
    // `kind` picks the field compared: kLed with index 2 matches a zone whose ledIndex is 2,
    // whatever its markerIndex.
    return (kind == FollowedKind::kLed ? d->ledIndex : d->markerIndex) == index ? d : nullptr;
}

}  // namespace

int HZN_ArenaView::FollowObject(FollowedKind kind, int index, float x, float y, cv::Mat* target, int px, int py)
{
    // A negative index would otherwise match zones whose own index field holds that same negative
    // value.
    if (editable_ == nullptr || index < 0) return 0;
    int moved = 0;
    for (const auto& zone : editable_->zones) {
        auto* d = const_cast<HZN_DynamicZOI*>(Following(zone.get(), kind, index));
        // FollowTo comes last, so zones without shapes are never moved; a zone it returns false
        // for is neither counted nor drawn.
        if (d == nullptr || d->ShapeCount() == 0 || !d->FollowTo(x, y)) continue;
        ++moved;
        if (target != nullptr && !target->empty()) d->DrawFollowCircle(*target, px, py);
    }
    return moved;
}

bool HZN_ArenaView::IsObjectFollowed(FollowedKind kind, int index) const
{
    if (arena_ == nullptr || index < 0) return false;
    for (const auto& zone : arena_->zones)
        if (Following(zone.get(), kind, index) != nullptr) return true;
    return false;
}

}  // namespace brennot

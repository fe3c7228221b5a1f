/*
 * Scores colours by how near their direction from black lies to that of a target colour, one
 * colour at a time or for every 24-bit colour. MakeTarget reduces the target to a unit vector and
 * a scale, and Score turns the distance between two unit vectors into a byte. The single score and
 * the table share these two functions, so a change to either function reaches both.
 */
#include "engine/tracking/MarkerColorTable.h"
#include "platform/ParallelRegionOrder.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace brennot {

namespace {

struct Target {
    float mr = 0.0f, mg = 0.0f, mb = 0.0f;
    float k = 0.0f;
};

Target MakeTarget(std::uint8_t tr, std::uint8_t tg, std::uint8_t tb)
{
    Target t;
    const float r = tr, g = tg, b = tb;
    const float len = std::sqrt(r * r + g * g + b * b);
    if (len > 0.0f) {
        t.mr = r / len;
        t.mg = g / len;
        t.mb = b / len;
    } else {
        // Black has no direction: it is taken as grey.
        t.mr = t.mg = t.mb = 1.0f / std::sqrt(3.0f);
    }
    auto dist = [&](float pr, float pg, float pb) {
        const float dr = t.mr - pr, dg = t.mg - pg, db = t.mb - pb;
        return std::sqrt(dr * dr + dg * dg + db * db);
    };
    const float d = std::max({dist(1, 0, 0), dist(0, 1, 0), dist(0, 0, 1)});
    // The farthest primary maps to about 0. For a pure red target green and blue both lie sqrt(2)
    // away, so k is about 180.3.
    t.k = d > 0.0f ? 255.0f / d : 255.0f;
    return t;
}

// Dividing by the length removes brightness: (10, 0, 0) and (200, 0, 0) have the same direction.
inline std::uint8_t Score(const Target& t, float r, float g, float b)
{
    float ur, ug, ub;
    const float len2 = r * r + g * g + b * b;
    if (len2 > 0.0f) {
        const float inv = 1.0f / std::sqrt(len2);
        ur = r * inv;
        ug = g * inv;
        ub = b * inv;
    } else {
        ur = ug = ub = 1.0f / std::sqrt(3.0f);
    }
    const float dr = ur - t.mr, dg = ug - t.mg, db = ub - t.mb;
    const float v = 255.0f - t.k * std::sqrt(dr * dr + dg * dg + db * db);
    // The cast drops the fraction, so 254.9 becomes 254; the clamp catches a slightly negative v
    // left by rounding.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

// One red plane of 256 x 256 entries per iteration.
BRENNOT_PARALLEL_REGION void FillTable(const Target& t, std::uint8_t* out)
{
    auto plane = [&](int r) {
        // Each r writes its own 65536 bytes, so the threads need no locking.
        std::uint8_t* p = out + static_cast<std::size_t>(r) * 65536u;
        for (int g = 0; g < 256; ++g) {
            std::uint8_t* row = p + static_cast<std::size_t>(g) * 256u;
            for (int b = 0; b < 256; ++b)
                row[b] = Score(t, static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
        }
    };
    platform::ParallelRegionOrder order;
#pragma omp parallel for schedule(static)
    for (int r = 0; r < 256; ++r) {
        const platform::ParallelRegionOrder::Iteration iteration(order);
        plane(r);
    }
    order.Joined();
}

}  // namespace

std::uint8_t MarkerColorScore(std::uint8_t tr, std::uint8_t tg, std::uint8_t tb, std::uint8_t r, std::uint8_t g,
                              std::uint8_t b)
{
    return Score(MakeTarget(tr, tg, tb), r, g, b);
}

MarkerColorTablePtr BuildMarkerColorTable(std::uint8_t tr, std::uint8_t tg, std::uint8_t tb)
{
    std::shared_ptr<std::vector<std::uint8_t>> table;
    try {
        table = std::make_shared<std::vector<std::uint8_t>>(kMarkerColorTableSize);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    FillTable(MakeTarget(tr, tg, tb), table->data());
    return table;
}

}  // namespace brennot

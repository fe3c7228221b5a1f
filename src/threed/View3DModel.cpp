/*
 * Works out the geometry, colours and zoom of the 3D scene from the reconstruction's stored frames
 * or live results. UpdateAxisLength derives the scale, and its length is the input for
 * AxisSegments and AxisLabels. ShowFrame selects the stored frame; ShownPoint then decides for
 * both Spheres and Connections whether a point is visible, so the two agree. Stored millimetres
 * become metres in Metres, on the way into the drawn shapes.
 */
#include "threed/View3DModel.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace brennot::threed {

float ZoomFromAxisLength(float length)
{
    // The exponent of the power law, about -0.88: longer axes give a smaller zoom, for example
    // about 1.35 at 1 m. The length must be above 0 because its logarithm is taken.
    const double f = (std::log(30.0) - std::log(0.6)) / (std::log(0.03) - std::log(2.5));
    return static_cast<float>(std::exp(f * std::log(length) + std::log(30.0) - f * std::log(0.03)));
}

float WheelZoom(float zoom, int delta)
{
    constexpr float kStep = 1.1f;
    const float z = delta > 0 ? zoom * kStep : zoom / kStep;
    // Without a floor, repeated division could underflow to 0, and no multiplication would bring
    // the zoom back.
    return z > 1e-6f ? z : 1e-6f;
}

std::vector<Segment3D> AxisSegments(float length)
{
    const float l = length;
    // From 0.2 m the ticks are 0.2 m apart with a longer one at 1 m; below that all these sizes
    // are a tenth. UpdateAxisLength and AxisLabels switch at the same length.
    const bool large = l >= 0.2f;
    const float s = large ? 0.2f : 0.02f;
    const float u = large ? 1.0f : 0.1f;
    const float v = large ? 0.1f : 0.01f;
    const Colour3 cx{1, 0.5f, 0.5f}, cy{0.5f, 1, 0.5f}, cz{0.5f, 0.5f, 1};
    std::vector<Segment3D> out;
    auto add = [&out](Vector3 a, Vector3 b, Colour3 c) { out.push_back({a, b, c}); };
    add({-l, 0, 0}, {l, 0, 0}, cx);
    add({0, -l, 0}, {0, l, 0}, cy);
    add({0, 0, -l}, {0, 0, l}, cz);
    // Ticks strictly inside +-L, longer at +-u.
    for (int i = 1; i * s < l - 1e-6f; ++i) {
        for (float t : {i * s, -i * s}) {
            // Tick positions are float products, so the match with `u` needs a margin. For a 1 m
            // axis the ticks lie at 0.2 to 0.8; the margin in the loop condition keeps one off the
            // end itself.
            const float h = std::fabs(std::fabs(t) - u) < 1e-6f ? s / 2 : s / 4;
            add({t, -h, 0}, {t, h, 0}, cx);
            add({-h, t, 0}, {h, t, 0}, cy);
            add({-h, 0, t}, {h, 0, t}, cz);
        }
    }
    // Extensions with arrow heads, then the letters.
    add({l, 0, 0}, {1.2f * l, 0, 0}, cx);
    add({1.2f * l, 0, 0}, {1.1f * l, v, 0}, cx);
    add({1.2f * l, 0, 0}, {1.1f * l, -v, 0}, cx);
    add({0, l, 0}, {0, 1.2f * l, 0}, cy);
    add({0, 1.2f * l, 0}, {v, 1.1f * l, 0}, cy);
    add({0, 1.2f * l, 0}, {-v, 1.1f * l, 0}, cy);
    add({0, 0, l}, {0, 0, 1.2f * l}, cz);
    add({0, 0, 1.2f * l}, {v, 0, 1.1f * l}, cz);
    add({0, 0, 1.2f * l}, {-v, 0, 1.1f * l}, cz);
    // The letters X, Y and Z occupy 1.3 to 1.5 times the length, clear of the arrow tips at 1.2.
    add({1.3f * l, v, 0}, {1.5f * l, -v, 0}, cx);
    add({1.5f * l, v, 0}, {1.3f * l, -v, 0}, cx);
    add({-v, 1.5f * l, 0}, {0, 1.4f * l, 0}, cy);
    add({v, 1.5f * l, 0}, {0, 1.4f * l, 0}, cy);
    add({0, 1.4f * l, 0}, {0, 1.3f * l, 0}, cy);
    add({0, -v, 1.5f * l}, {0, v, 1.5f * l}, cz);
    add({0, v, 1.5f * l}, {0, -v, 1.3f * l}, cz);
    add({0, -v, 1.3f * l}, {0, v, 1.3f * l}, cz);
    return out;
}

std::vector<Label3D> AxisLabels(float length)
{
    const float l = length;
    const bool large = l >= 0.2f;
    const float d = large ? 0.1f : 0.01f;
    auto number = [large](float x) {
        char buf[32];
        // Short axes need the second decimal: 0.12 m would otherwise read "0.1".
        std::snprintf(buf, sizeof buf, large ? "%.1f" : "%.2f", static_cast<double>(x));
        return std::string(buf);
    };
    const Colour3 cx{1, 0.5f, 0.5f}, cy{0.5f, 1, 0.5f}, cz{0.5f, 0.5f, 1};
    return {{{d, d, 0}, "0", {1, 1, 1}},         {{0.9f * l, d, 0}, number(l), cx},
            {{-1.1f * l, d, 0}, number(-l), cx}, {{d, 0.9f * l, 0}, number(l), cy},
            {{d, -1.1f * l, 0}, number(-l), cy}, {{d, 0, l}, number(l), cz},
            {{d, 0, -1.1f * l}, number(-l), cz}};
}

namespace {

Vector3 Metres(const Point3D& p) { return {p.a / 1000.0f, p.b / 1000.0f, p.c / 1000.0f}; }

}  // namespace

std::vector<Trajectory3D> BuildTrajectories(const CMetr3D& metr)
{
    std::vector<Trajectory3D> out;
    const auto& frames = metr.Frames();
    // The first frame sets the number of trajectories, so without frames or points there is
    // nothing to build.
    if (frames.empty() || frames.front().points.empty()) return out;
    const std::size_t points = frames.front().points.size();
    out.resize(points);
    for (std::size_t i = 0; i < points; ++i) {
        out[i].colour = metr.MarkerColours()[i % kMaxPoints3D];
        bool inRun = false;
        for (const Frame3D& f : frames) {
            // A frame holding fewer points counts as a gap for the missing ones. Valid, valid,
            // invalid, valid gives two runs, of two points and one, so no line bridges the gap. A
            // point that is never valid keeps its entry with no runs, so indices still match point
            // numbers.
            const bool valid = i < f.points.size() && f.points[i].valid;
            if (!valid) {
                inRun = false;
                continue;
            }
            if (!inRun) out[i].runs.emplace_back();
            inRun = true;
            out[i].runs.back().push_back(Metres(f.points[i]));
        }
    }
    return out;
}

bool View3DModel::UpdateAxisLength(Mode mode, const CMetr3D* metr)
{
    // With cameras only the axis length is set; zoom, radius and width keep their values.
    if (mode == Mode::kCameras) {
        axisLength_ = 1.0f;
        return true;
    }
    if (mode != Mode::kFiles || !metr || metr->Frames().empty()) return false;
    // The axes reach half as far again as the farthest coordinate: 800 mm gives 1.2 m.
    const float l = 1.5f * metr->Bounds().LargestMagnitude() / 1000.0f;
    // If all valid points lie at the origin the length would be 0, for which ZoomFromAxisLength
    // has no finite result.
    axisLength_ = l > 0.0f ? l : 1.0f;
    // Replaces any zoom made with the wheel.
    baseZoom_ = zoom_ = ZoomFromAxisLength(*axisLength_);
    if (*axisLength_ < 0.2f) {
        pointRadius_ = 0.002f;
        connectionWidth_ = 0.5f;
    } else {
        pointRadius_ = 0.02f;
        connectionWidth_ = 5.0f;
    }
    return true;
}

bool View3DModel::ShowFrame(const CMetr3D* metr, int index)
{
    // A loaded file is browsed over its own frames, whatever the open files.
    if (!metr || !metr->HasData() || index < 0 || static_cast<std::size_t>(index) >= metr->Frames().size())
        return false;
    // Reached only for a valid index; a refused one leaves the shown frame as it was.
    currentFrame_ = index;
    return true;
}

const Point3D* View3DModel::ShownPoint(const CMetr3D& metr, int point) const
{
    // Stored frames take precedence when both scenes are on.
    if (trajectoryListsShown_) {
        const auto& frames = metr.Frames();
        // The frame index may date from a longer set of frames, so it is checked again here.
        if (frames.empty() || static_cast<std::size_t>(currentFrame_) >= frames.size()) return nullptr;
        const auto& pts = frames[static_cast<std::size_t>(currentFrame_)].points;
        if (static_cast<std::size_t>(point) >= pts.size() || point >= static_cast<int>(frames.front().points.size()))
            return nullptr;
        return pts[static_cast<std::size_t>(point)].valid ? &pts[static_cast<std::size_t>(point)] : nullptr;
    }
    if (livePointsShown_) {
        if (point < 0 || point >= kMaxPoints3D) return nullptr;
        const Point3D& p = metr.Results()[static_cast<std::size_t>(point)];
        return p.valid ? &p : nullptr;
    }
    return nullptr;
}

// Hidden points are left out, so a sphere's place in the list is not its point number; `point`
// carries that.
std::vector<Sphere3D> View3DModel::Spheres(const CMetr3D& metr) const
{
    std::vector<Sphere3D> out;
    for (int i = 0; i < kMaxPoints3D; ++i)
        if (const Point3D* p = ShownPoint(metr, i))
            out.push_back({Metres(*p), metr.PointColours()[static_cast<std::size_t>(i)], i});
    return out;
}

std::vector<Segment3D> View3DModel::Connections(const CMetr3D& metr) const
{
    std::vector<Segment3D> out;
    if (!drawing_.connectMarkers) return out;
    const CMrkConnect& c = metr.Connections();
    for (int n = 0; n < c.GetCount(); ++n) {
        const int a = c.GetFirstMarker(n), b = c.GetSecondMarker(n);
        // A negative marker means none is chosen; such a connection stays in the list but is not
        // drawn.
        if (a < 0 || b < 0 || a >= kMaxPoints3D || b >= kMaxPoints3D) continue;
        if (!metr.In3D()[static_cast<std::size_t>(a)] || !metr.In3D()[static_cast<std::size_t>(b)]) continue;
        const Point3D* pa = ShownPoint(metr, a);
        const Point3D* pb = ShownPoint(metr, b);
        // Both ends must be visible, so a connection disappears for as long as either marker is
        // lost.
        if (!pa || !pb) continue;
        std::uint8_t r = 0, g = 0, bl = 0;
        c.GetColor(n, r, g, bl);
        out.push_back({Metres(*pa), Metres(*pb), {r / 255.0f, g / 255.0f, bl / 255.0f}});
    }
    return out;
}

}  // namespace brennot::threed

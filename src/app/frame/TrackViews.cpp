/*
 * Renders recorded sessions into an in-memory bitmap: outlines and tracks pass through a
 * TrackMapping to the line drawing, and every pixel of a line ends in TrackBitmap::Put, which
 * applies the bounds and the clip box. Session files are loaded into a SessionPicture first, and
 * missing or unusable files leave parts of it empty instead of failing. DrawGroups ties this
 * together tile by tile, narrowing the clip box for each tile and lifting it afterwards. The
 * bitmap is bottom-up, so tile rows are turned for drawing and the whole picture is flipped while
 * OpenCV writes the names.
 */
#include "app/frame/TrackViews.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_Experiment.h"
#include "experiments/SceneFiles.h"
#include "experiments/SessionDataFiles.h"
#include "experiments/StoreNames.h"

namespace brennot::frame {

// ---- Bitmap and lines ------------------------------------------------------------------------

void TrackBitmap::Reset(int w, int h, std::uint8_t fill)
{
    // Negative sizes become 0 and leave `pixels` empty, which DrawGroups tests for. The fill value
    // goes into all four bytes of a pixel, so 255 gives white and 0 black.
    width = std::max(0, w);
    height = std::max(0, h);
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, fill);
    clipX0 = clipY0 = 0;
    clipX1 = clipY1 = 1 << 30;
}

void TrackBitmap::Put(int x, int y, std::uint32_t rgb)
{
    // This test must precede the index computation, since lines may run far outside the bitmap.
    // Column 0 and row 0 are never written.
    if (x <= 0 || y <= 0 || x >= width || y >= height) return;
    // The lower clip edges are exclusive too: with clipX0 = 400 the first column drawn is 401.
    if (x <= clipX0 || y <= clipY0 || x >= clipX1 || y >= clipY1) return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
    p[0] = static_cast<std::uint8_t>(rgb & 0xFF);
    p[1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
    p[2] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
}

std::uint32_t TrackBitmap::At(int x, int y) const
{
    // Unlike Put, reading accepts column 0 and row 0; a point outside reads as black.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

namespace {

void Bresenham(TrackBitmap& b, int x1, int y1, int x2, int y2, std::uint32_t rgb)
{
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // `err` holds the balance between the two axes, and one pass may step along both, giving a
    // diagonal move. From (0,0) to (3,1) it starts at 2 and the points are (0,0), (1,0), (2,1) and
    // (3,1). The end test comes after Put, so equal endpoints still draw one pixel.
    int err = dx + dy;
    for (;;) {
        b.Put(x1, y1, rgb);
        if (x1 == x2 && y1 == y2) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

}  // namespace

void DrawThickLine(TrackBitmap& b, int x1, int y1, int x2, int y2, int width, std::uint32_t rgb)
{
    // The shift's sign follows the direction of travel, so in bottom-up coordinates the extra
    // lines lie to the left of the way from the first point to the second. An outline drawn vertex
    // by vertex therefore thickens towards the same hand all the way round. Lines at exactly 45
    // degrees count as steep and shift sideways.
    const bool flat = std::abs(y2 - y1) < std::abs(x2 - x1);
    // A width of 0 or less still draws one line.
    for (int i = 0; i < std::max(1, width); ++i) {
        if (flat) {
            const int d = x2 >= x1 ? i : -i;
            Bresenham(b, x1, y1 + d, x2, y2 + d, rgb);
        } else {
            const int d = y2 < y1 ? i : -i;
            Bresenham(b, x1 + d, y1, x2 + d, y2, rgb);
        }
    }
}

TileGrid TileGridOf(int n)
{
    if (n <= 0) return {};
    // The grid is square or one column wider than high. Four groups give 2 x 2; five give c = 2
    // and fit in 3 x 2; seven exceed 2 x 3 = 6 and take 3 x 3.
    const int c = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
    if (c * c == n) return {c, c};
    return {c + 1, n > c * (c + 1) ? c + 1 : c};
}

// ---- Mapping and drawing ---------------------------------------------------------------------

TrackMapping::TrackMapping(int left, int top, int tileWidth, int tileHeight, int frameWidth, int rows)
    : x0(left),
      y0(top),
      sx(static_cast<float>(static_cast<double>(tileWidth - 6) / std::max(1, frameWidth))),
      sy(static_cast<float>(static_cast<double>(tileHeight - 6) / std::max(1, rows))),
      frameHeight(rows)
{
}

int TrackMapping::Column(double x) const
{
    // Truncation happens twice, before scaling and after it: with sx = 0.5, x = 101.7 becomes 101,
    // then 50.5, then 50, before the margin and the tile's left edge are added.
    return static_cast<int>(static_cast<float>(static_cast<std::int32_t>(x)) * sx) + margin + x0;
}

// With 480 frame rows and sy = 0.5, y = 0 lands on row 243 and y = 480 on row 3, counted from the
// tile's bottom.
int TrackMapping::Row(double y) const
{
    // Frame rows run down, the bitmap's rows up: one turn for zones and tracks alike.
    return static_cast<int>(static_cast<float>(static_cast<std::int32_t>(frameHeight - y)) * sy) + margin + y0;
}

namespace {

std::uint32_t ColourOf(const ZoneColor& c)
{
    return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

void DrawOutline(TrackBitmap& b, const HZN_BasicZOI& zone, const TrackMapping& m)
{
    const std::uint32_t rgb = ColourOf(zone.outlineColor);
    // The modulo joins the last vertex to the first. An empty list draws nothing, and a single
    // vertex draws a short mark 3 pixels thick.
    auto closed = [&](const std::vector<std::pair<double, double>>& v) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            const auto& a = v[i];
            const auto& c = v[(i + 1) % v.size()];
            DrawThickLine(b, m.Column(a.first), m.Row(a.second), m.Column(c.first), m.Row(c.second), 3, rgb);
        }
    };
    // A computed region takes precedence: its contours are drawn and the shapes are ignored. Only
    // a zone with an empty region is drawn shape by shape.
    if (!zone.region.empty()) {
        for (const RegionContour& contour : zone.region.contours) {
            std::vector<std::pair<double, double>> v;
            for (const PointD& p : contour.vertices) v.emplace_back(p.x, p.y);
            closed(v);
        }
        return;
    }
    for (const auto& shape : zone.shapes) {
        std::vector<std::pair<double, double>> v;
        for (int i = 0; i < shape->OutlineSize(); ++i) {
            float x = 0.0f, y = 0.0f;
            shape->GetOutlinePoint(i, x, y);
            v.emplace_back(x, y);
        }
        closed(v);
    }
}

}  // namespace

void DrawArenaAndZones(TrackBitmap& b, const HZN_Arena& arena, const TrackMapping& m)
{
    // The arena goes first, so zone outlines stay on top where they meet it.
    DrawOutline(b, arena, m);
    for (int z = 0; z < arena.ZoneCount(); ++z)
        if (const HZN_BasicZOI* zone = arena.Zone(z); zone && zone->kind == kZoneBasic) DrawOutline(b, *zone, m);
}

void DrawTracks(TrackBitmap& b, const std::vector<DataFileRecord>& records, int objects,
                const std::vector<std::uint32_t>& colours, const TrackMapping& m)
{
    if (objects < 1 || objects > 12) return;
    // Writing the test as k + 1 < size matters because the size is unsigned: size - 1 would wrap
    // round for an empty list.
    for (std::size_t k = 0; k + 1 < records.size(); ++k) {
        const std::vector<float>& a = records[k].values;
        const std::vector<float>& c = records[k + 1].values;
        for (int j = 0; j < objects; ++j) {
            // The values are x, y pairs, one pair per object, so object 2 has elements 4 and 5. A
            // record too short for one object is too short for those after it, hence the break.
            const std::size_t i = 2 * static_cast<std::size_t>(j);
            if (i + 1 >= a.size() || i + 1 >= c.size()) break;
            // A negative coordinate marks a point that was not found. Both segments touching it
            // are dropped, so no line bridges the gap.
            if (a[i] < 0.0f || a[i + 1] < 0.0f || c[i] < 0.0f || c[i + 1] < 0.0f) continue;
            // Truncating before the comparison means movement within one pixel draws nothing: 10.2
            // and 10.9 are both 10.
            const auto x1 = static_cast<std::int16_t>(a[i]), y1 = static_cast<std::int16_t>(a[i + 1]);
            const auto x2 = static_cast<std::int16_t>(c[i]), y2 = static_cast<std::int16_t>(c[i + 1]);
            // Only a repeated point draws nothing: a step along one axis is a step.
            if (x1 == x2 && y1 == y2) continue;
            // Colours repeat when there are fewer of them than objects; an empty list means green.
            const std::uint32_t rgb = colours.empty() ? 0x00FF00u
                                                      : colours[static_cast<std::size_t>(j) % colours.size()];
            DrawThickLine(b, m.Column(x1), m.Row(y1), m.Column(x2), m.Row(y2), 1, rgb);
        }
    }
}

// ---- Sessions and groups ---------------------------------------------------------------------

SessionPicture LoadSessionPicture(const HZN_ExperimentList& list, int session)
{
    // Each early return hands back what was gathered so far, so callers must test the members one
    // by one: `trackFound` may be true with `objects` 0, and an arena may come without any track.
    SessionPicture pic;
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return pic;
    const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    const auto track = StorePath(list.ExperimentFolder(list.GetCurrentExperiment()), s.trackFile, kNameChars);
    std::error_code ec;
    if (!track || !std::filesystem::is_regular_file(*track, ec)) return pic;
    pic.trackFound = true;
    std::vector<std::uint8_t> bytes;
    SceneData scene;
    // The scene is read before the track is opened, so the zones survive a track file that turns
    // out unusable. A scene that cannot be read or decoded leaves the arena null.
    if (const auto p = StorePath(list.SessionFileFolder(), s.sceneFile, kNameChars))
        if (ReadWholeFile(*p, bytes, nullptr) && DecodeScene(bytes, scene))
            pic.arena = BuildArenaFromScene(scene, s.sourceIndex);
    DataFileReader reader;
    if (!OpenSessionDataFile(*track, reader) || reader.LayoutKind() != 0 || s.sourceIndex >= list.SourceCount())
        return pic;
    const RecordedObjects& objects = reader.Objects();
    if (objects.kind == RecordedObjects::kNone || objects.activeCount < 1) return pic;
    pic.objects = objects.activeCount;
    pic.source = s.sourceIndex;
    pic.recorded = objects;
    // The range is half-open: `end` itself is not read. A record that cannot be read is left out,
    // which makes its neighbours consecutive for DrawTracks.
    const auto [first, end] = list.GetAnalysisFrameRange(static_cast<std::int32_t>(reader.RecordCount()));
    for (std::int32_t i = first; i < end; ++i)
        if (auto r = reader.Record(static_cast<std::uint32_t>(i))) pic.records.push_back(std::move(*r));
    return pic;
}

std::vector<AnalysisGroup> CurrentGroups(const HZN_ExperimentList& list)
{
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e) return {};
    // Only the grouping is wanted here, so the results object gets a default-constructed set of
    // elements.
    const AnalysisElements none;
    SessionResults grouping(list, none);
    grouping.BuildGroups(e->groupingVariable);
    return grouping.Groups();
}

GroupPicture DrawGroups(const HZN_ExperimentList& list, const std::vector<AnalysisGroup>& groups, int tileWidth,
                        int tileHeight, int frameWidth, int frameHeight, const GroupOptions& options,
                        const TrackColourSource& colours, int onlySession)
{
    GroupPicture pic;
    pic.grid = TileGridOf(static_cast<int>(groups.size()));
    const std::uint8_t background = options.whiteBackground ? 255 : 0;
    const std::uint32_t ink = options.whiteBackground ? 0x000000u : 0xFFFFFFu;
    pic.bitmap.Reset(pic.grid.columns * tileWidth, pic.grid.rows * tileHeight, background);
    // No groups give a 0 x 0 grid and an empty bitmap; returning here also keeps the names' part
    // below from handing OpenCV an empty image.
    if (pic.bitmap.pixels.empty()) return pic;
    TrackBitmap& b = pic.bitmap;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const int column = static_cast<int>(i) % pic.grid.columns, row = static_cast<int>(i) / pic.grid.columns;
        // Groups fill the grid from the top left, but y0 counts from the bottom. With five groups
        // in 3 x 2 tiles of 400 x 300, group 0 starts at (0, 300) and group 4 at (400, 0).
        const int x0 = column * tileWidth, y0 = (pic.grid.rows - 1 - row) * tileHeight;
        // The tile frame, then nothing outside the tile.
        b.clipX0 = b.clipY0 = 0;
        b.clipX1 = b.clipY1 = 1 << 30;
        const int fx[5] = {x0 + 1, x0 + tileWidth - 1, x0 + tileWidth - 1, x0 + 1, x0 + 1};
        const int fy[5] = {y0 + 1, y0 + 1, y0 + tileHeight - 1, y0 + tileHeight - 1, y0 + 1};
        for (int k = 0; k < 4; ++k) DrawThickLine(b, fx[k], fy[k], fx[k + 1], fy[k + 1], 1, ink);
        b.clipX0 = x0;
        b.clipY0 = y0;
        b.clipX1 = x0 + tileWidth;
        b.clipY1 = y0 + tileHeight;
        const TrackMapping m(x0, y0, tileWidth, tileHeight, frameWidth, frameHeight);
        const std::vector<int>& members = groups[i].sessions;
        // With `onlySession` set, the other groups keep their frame, zones and name and lose only
        // their tracks; the group that holds it shows the tracks of all its members.
        const bool tracks = onlySession < 0 || std::find(members.begin(), members.end(), onlySession) != members.end();
        bool first = true;
        for (int session : members) {
            SessionPicture s = LoadSessionPicture(list, session);
            // The zones of a tile come from the group's first session alone. If that one has no
            // arena the tile shows none, even when a later member has one.
            if (first && s.arena) DrawArenaAndZones(b, *s.arena, m);
            first = false;
            // This counts track files for every group, including those whose tracks are not drawn.
            pic.tracksFound = pic.tracksFound || s.trackFound;
            if (tracks && s.objects > 0) DrawTracks(b, s.records, s.objects, colours(s.source, s.recorded), m);
        }
    }
    b.clipX0 = b.clipY0 = 0;
    b.clipX1 = b.clipY1 = 1 << 30;
    // The names in Hershey's duplex face, on the picture seen top-down.
    const std::size_t rowBytes = static_cast<std::size_t>(b.width) * 4;
    // Swaps whole rows from the outside in; with an odd height the middle row stays. Running it
    // twice restores the order, so the second call below must remain paired with the first.
    auto flip = [&] {
        for (int k = 0; k < b.height / 2; ++k)
            std::swap_ranges(b.pixels.begin() + static_cast<std::ptrdiff_t>(k * rowBytes),
                             b.pixels.begin() + static_cast<std::ptrdiff_t>((k + 1) * rowBytes),
                             b.pixels.begin() + static_cast<std::ptrdiff_t>((b.height - 1 - k) * rowBytes));
    };
    flip();
    // The matrix wraps the bitmap's own memory without copying, so the text lands directly in
    // `pixels`, which must not be resized while `image` is in use.
    cv::Mat image(b.height, b.width, CV_8UC4, b.pixels.data());
    const cv::Scalar colour = options.whiteBackground ? cv::Scalar(0, 0, 0) : cv::Scalar(255, 255, 255);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        int baseline = 0;
        const int h = cv::getTextSize(groups[i].name, cv::FONT_HERSHEY_DUPLEX, 1.0, 1, &baseline).height;
        const int column = static_cast<int>(i) % pic.grid.columns, row = static_cast<int>(i) / pic.grid.columns;
        // Rows count from the top here because the picture is flipped, and y is the text's
        // baseline. In a tile 300 high with h = 22, the first row's name sits at y = 32, or at 278
        // for the bottom corner.
        const int y = options.nameBottomLeft ? row * tileHeight + tileHeight - h : row * tileHeight + h + 10;
        cv::putText(image, groups[i].name, cv::Point(column * tileWidth + 2, y), cv::FONT_HERSHEY_DUPLEX, 1.0, colour,
                    1, cv::LINE_8);
    }
    flip();
    return pic;
}

}  // namespace brennot::frame

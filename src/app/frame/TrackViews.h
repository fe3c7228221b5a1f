#pragma once
// The pictures of the track views without their widgets: a bottom-up BGRX
// bitmap (row 0 the bottom line, 4 bytes a pixel: blue, green, red, unused)
// into which thick Bresenham lines draw the arena, the zones and the tracks
// of recorded sessions; the single-session picture and the group picture
// (one tile per group, the group's name in a corner).
//
// Tracks and zones share one mapping: a frame point (x, y down) goes to
// column trunc(x) x sx + 3 and row trunc(frame height - y) x sy + 3 of its
// tile, sx and sy scaling the frame to the tile less a margin of 3 on each
// side. Each session's zones come from its own scene file, read into an
// arena of the picture's own: the live sources are never touched.
//
// Threading: user-interface thread; plain values and files.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/design/HZN_Arena.h"
#include "engine/recorder/DataFileReader.h"
#include "experiments/SessionResults.h"

namespace brennot::frame {

struct TrackBitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  ///< width x height x 4, bottom-up
    void Reset(int w, int h, std::uint8_t fill = 0);
    /// Sets the colour bytes (0xRRGGBB) of (x, y) when 0 < x < width and
    /// 0 < y < height and the point lies strictly inside `clip`; the fourth byte stays.
    void Put(int x, int y, std::uint32_t rgb);
    std::uint32_t At(int x, int y) const;  ///< 0xRRGGBB
    /// Pixels are written only strictly inside this box (all of it by default).
    int clipX0 = 0, clipY0 = 0, clipX1 = 1 << 30, clipY1 = 1 << 30;
};

/// `width` parallel Bresenham lines from (x1, y1) to (x2, y2), endpoints
/// included, each shifted by one pixel across the line's main direction.
void DrawThickLine(TrackBitmap& b, int x1, int y1, int x2, int y2, int width, std::uint32_t rgb);

/// The tile grid of n groups: columns and rows.
struct TileGrid {
    int columns = 0, rows = 0;
};
TileGrid TileGridOf(int n);

/// Where frame points of a frameWidth x frameHeight source land in a tile.
struct TrackMapping {
    int x0 = 0, y0 = 0;  ///< the tile's first column and (bottom-up) row
    float sx = 1.0f, sy = 1.0f;
    int frameHeight = 480;
    int margin = 3;
    TrackMapping() = default;
    TrackMapping(int left, int top, int tileWidth, int tileHeight, int frameWidth, int rows);
    int Column(double x) const;
    int Row(double y) const;
};

/// The arena's outline, then every static zone's (3 pixels, the zone's colour).
void DrawArenaAndZones(TrackBitmap& b, const HZN_Arena& arena, const TrackMapping& m);
/// Each object's track: a 1-pixel segment between consecutive points that
/// are both found and differ.
void DrawTracks(TrackBitmap& b, const std::vector<DataFileRecord>& records, int objects,
                const std::vector<std::uint32_t>& colours, const TrackMapping& m);

/// What a session's picture needs from its files.
struct SessionPicture {
    bool trackFound = false;              ///< the session has a track file
    int objects = 0;                      ///< tracked objects of a usable file, 0 otherwise
    int source = 0;                       ///< the source that recorded the session
    RecordedObjects recorded;             ///< what the track file holds
    std::vector<DataFileRecord> records;  ///< the analysis interval's records
    std::unique_ptr<HZN_Arena> arena;     ///< from the session's own scene; null without one
};
/// Reads session `session` of the current experiment (track in the analysis
/// interval, zones from its scene file).
SessionPicture LoadSessionPicture(const HZN_ExperimentList& list, int session);

struct GroupOptions {
    bool nameBottomLeft = false;
    bool whiteBackground = false;
};

/// One colour (0xRRGGBB) per recorded object of a source's track: its LEDs' or
/// markers' (in the order of their flags) or body track colour.
using TrackColourSource = std::function<std::vector<std::uint32_t>(int source, const RecordedObjects& recorded)>;

/// The group picture: one tile of tileWidth x tileHeight per group.
struct GroupPicture {
    TrackBitmap bitmap;
    TileGrid grid;
    bool tracksFound = false;
};
/// `onlySession` >= 0 (sessions viewed as recorded): the tracks of the group
/// holding that session alone.
GroupPicture DrawGroups(const HZN_ExperimentList& list, const std::vector<AnalysisGroup>& groups, int tileWidth,
                        int tileHeight, int frameWidth, int frameHeight, const GroupOptions& options,
                        const TrackColourSource& colours, int onlySession = -1);

/// The groups of the current experiment by its grouping variable (the
/// sessions in the analysis, one group a session without grouping).
std::vector<AnalysisGroup> CurrentGroups(const HZN_ExperimentList& list);

}  // namespace brennot::frame

/*
 * Draws an arena and its zones into one view's cell of the compositor, then has the views
 * rendered; a null arena clears the cell instead. The cell is locked only while its pixels are
 * written. A false return means that the device or the cell was unavailable or the cell was too
 * wide, and that no render was asked for.
 */
#include "views/ArenaDrawing.h"

#include <cstring>

#include "engine/design/HZN_Arena.h"
#include "engine/design/IntMask.h"
#include "engine/design/ZoneColor.h"

namespace brennot::views {

namespace {

void DrawZones(const HZN_Arena& arena, IntMask mask, int width, int height)
{
    const DrawPalette palette;
    if ((arena.outline || arena.fill) && !arena.shapes.empty()) arena.Draw(mask, width, height, false, false, palette);
    for (const auto& zone : arena.zones) {
        if (!zone || zone->kind != kZoneBasic || zone->shapes.empty() || !(zone->outline || zone->fill)) continue;
        zone->Draw(mask, width, height, false, false, palette);
    }
}

}  // namespace

bool DrawArena(LayerCompositor& compositor, int view, const HZN_Arena* arena, int frameWidth, int frameHeight)
{
    if (!compositor.IsDeviceReady()) return false;
    if (!arena) {
        compositor.ClearViewArena(view);
        compositor.RenderViews(true);
        return true;
    }
    {
        ArenaCellLock cell = compositor.LockArenaCell(view);
        if (!cell) return false;
        if (cell.Width() == frameWidth && cell.Height() == frameHeight) {
            DrawZones(*arena, IntMask{cell.Pixels(), cell.Pitch()}, frameWidth, frameHeight);
        } else {
            // Drawn at frame size, then reduced like the video.
            IntMaskBuffer full(frameWidth, frameHeight);
            DrawZones(*arena, full.Mask(), frameWidth, frameHeight);
            // Takes every f-th pixel: a frame 1280 wide and a cell 640 wide give f = 2, so cell
            // pixel (3, 5) reads frame pixel (6, 10). A cell wider than the frame gives 0 and is
            // refused.
            const int f = frameWidth / cell.Width();
            if (f < 1) return false;
            for (int y = 0; y < cell.Height() && y * f < frameHeight; ++y) {
                // The pitch is in bytes and the pointer steps in 4-byte pixels, so a pitch of 2560
                // moves 640 pixels a row.
                std::uint32_t* row = cell.Pixels() + static_cast<std::ptrdiff_t>(y) * cell.Pitch() / 4;
                for (int x = 0; x < cell.Width() && x * f < frameWidth; ++x) row[x] = full.At(x * f, y * f);
            }
        }
    }  // the arena layer's lock is released before the composition takes it
    compositor.RenderViews(true);
    return true;
}

}  // namespace brennot::views

#pragma once
// Draws a source's arena and static zones into its cell of the arena layer.

#include "views/LayerCompositor.h"

namespace brennot {
class HZN_Arena;
}

namespace brennot::views {

/// Draws `arena` (null clears the cell) of a frame of frameWidth x
/// frameHeight into view `view`'s arena cell, reduced to the cell when the
/// cell is smaller, then composes with the arena taken over. The caller holds
/// the source's engine lock (engine before the compositor's locks). Returns
/// false when nothing could be drawn.
bool DrawArena(LayerCompositor& compositor, int view, const HZN_Arena* arena, int frameWidth, int frameHeight);

}  // namespace brennot::views

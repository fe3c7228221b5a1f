#pragma once
// The creators of a source's new zones, dynamic zones and photometry fibres:
// their numbers, names, colours and first shapes, and the analysis event a
// zone gets. Each takes the engine lock itself.

#include "engine/design/ZoneColor.h"
#include "properties/TrackerRules.h"

namespace brennot {
class ChannelEngine;
}

namespace brennot::properties {

/// A static zone appended to the arena: number last + 1 (0 for the first),
/// "Zone s.n", "ZS s.n", new distinct colours, the arena's transparency and
/// handle size, with its analysis event. Its position; -1 without an arena.
int AddStaticZoneTo(ChannelEngine& engine, int source);
/// The same with a dynamic zone ("ZD s.n") and its first circle (centre 1,
/// 1, radius 100, line width 3).
int AddDynamicZoneTo(ChannelEngine& engine, int source);
/// The zone's analysis event (target zone, averaged centre of gravity).
void AddZoneAnalysisEvent(ChannelEngine& engine, int zone);

/// A colour as an arena or a zone stores it (opaque; black as red 1).
ZoneColor ToZoneColor(Rgb c);

struct FiberColors {
    Rgb outline;
    Rgb fill;
};
/// A fibre with the first free number ("Fiber n", "Fn") at its place in the
/// list, new bright colours or the given ones, and its photometry chain.
/// Its position; -1 without an arena (one is made for it).
int AddFiberTo(ChannelEngine& engine, int source, const FiberColors* colors);
/// The circle of radius 45 of fibre k (0-3) about the frame's centre clear
/// of the reserved bands; the fibre's chain restarts.
void AddFiberDefaultCircle(ChannelEngine& engine, int fiber);
/// The height of the top and bottom bands of a photometry frame that
/// fibres keep out of: the lines the time code and the file name take.
int ReservedBandHeight(int frameHeight);
/// The centre of fibre k's default circle in a frame of w x h with bands of
/// `band` pixels at the top and bottom.
void DefaultFiberCentre(int fiber, int w, int h, int band, int& x, int& y);

}  // namespace brennot::properties

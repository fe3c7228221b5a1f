#pragma once
// The zone and zone-sequence statistics of a session replay, kept in the
// analysis events (one per zone, one per sequence): time and track length
// inside, confirmed entries or completed sequences, and when the first one
// was confirmed.
//
// A zone entry is confirmed once the object has stayed inside for the
// zone's threshold (in frames at the source's rate); the time and length
// walked before the confirmation count into the zone. A sequence counts
// when its zones are entered one after the other, each confirmed by its
// threshold; the time and length of an attempt count once the first zone is
// confirmed, and are taken back when the attempt fails (the object dwells
// long enough in a zone outside the sequence, leaves the expected zone too
// early, is lost for longer than the interrupt delay or the session ends
// mid-attempt).
//
// Threading: plain functions on the caller's objects (a replay works on its
// own arena and events, never on a live engine's).

#include "engine/design/HZN_Arena.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/HZN_ZoneSeq.h"

namespace brennot {

/// One frame of the replayed track: the measured object's position, or none.
struct AnalysisFrame {
    double time = 0.0;  ///< seconds, as recorded
    bool found = false;
    float x = -1.0f;
    float y = -1.0f;
};

struct AnalysisOptions {
    double frameRate = 30.0;  ///< converts dwell times to threshold frames
    bool interruptWhenLost = true;
    double interruptDelay = 5.0;  ///< seconds
};

/// Clears what a session accumulated (the configuration stays) and sizes
/// the per-zone progress for `zoneCount` zones.
void StartAnalysisSession(HZN_TrackEventAnal& e, int zoneCount);
/// Advances the event by one frame: a zone event against zone
/// `e.zoneIndex` of the arena, a sequence event against `sequence`.
/// Events whose zone or sequence does not exist stay as they are.
void EvaluateAnalysisFrame(HZN_TrackEventAnal& e, const HZN_Arena& arena, const HZN_ZoneSeq* sequence,
                           const AnalysisFrame& frame, const AnalysisOptions& options);
/// After the last frame: a sequence attempt under way is taken back.
void FinishAnalysisSession(HZN_TrackEventAnal& e);

}  // namespace brennot

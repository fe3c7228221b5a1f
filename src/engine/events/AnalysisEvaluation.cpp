#include "engine/events/AnalysisEvaluation.h"

#include <algorithm>
#include <cmath>

namespace brennot {

namespace {

// Frames a dwell time stands for (half away from zero).
long Frames(double seconds, const AnalysisOptions& o) { return std::lround(seconds * o.frameRate); }

bool Inside(const HZN_BasicZOI& zone, const AnalysisFrame& f)
{
    return zone.ContainsPoint(static_cast<std::int32_t>(f.x), static_cast<std::int32_t>(f.y));
}

// The sequence's progress back to "nothing entered yet".
void ResetSequence(HZN_TrackEventAnal& e)
{
    e.compute.Reset();
    e.totals.inZone = false;
    e.totals.candidateLength = 0.0;
}

// The current attempt's time and length are taken back out of the totals.
void TakeBackAttempt(HZN_AnalysisTotals& t)
{
    t.totalTime -= t.attemptTime;
    t.totalLength -= t.attemptLength;
    t.attemptTime = 0.0;
    t.attemptLength = 0.0;
}

void TakeFirstEntry(HZN_AnalysisTotals& t, double time)
{
    if (!t.firstEntryPending) return;
    t.firstEntryPending = false;
    t.firstEntryTime = time;
}

void EvaluateZone(HZN_TrackEventAnal& e, const HZN_BasicZOI& zone, const AnalysisFrame& f, double dt, double step,
                  const AnalysisOptions& o)
{
    HZN_AnalysisTotals& t = e.totals;
    if (!f.found) {
        if (t.inZone && o.interruptWhenLost) {
            t.lostTime += dt;
            if (t.lostTime >= o.interruptDelay) {
                t.inZone = false;
                t.candidateTime = t.candidateLength = 0.0;
                t.lostTime = 0.0;
            }
        }
        return;
    }
    t.lostTime = 0.0;
    if (!Inside(zone, f)) {
        // The visit ends; an unconfirmed one leaves nothing behind.
        t.inZone = false;
        t.candidateTime = t.candidateLength = 0.0;
        return;
    }
    if (t.inZone) {
        t.totalTime += dt;
        t.totalLength += step;
    } else if (Frames(t.candidateTime, o) >= zone.threshold) {
        t.inZone = true;
        TakeFirstEntry(t, f.time);
        ++t.entries;
        t.totalTime += t.candidateTime + dt;
        t.totalLength += t.candidateLength + step;
    } else {
        t.candidateTime += dt;
        t.candidateLength += step;
    }
}

void EvaluateSequence(HZN_TrackEventAnal& e, const HZN_Arena& arena, const HZN_ZoneSeq& seq, const AnalysisFrame& f,
                      double dt, double step, const AnalysisOptions& o)
{
    HZN_AnalysisTotals& t = e.totals;
    HZN_TrackEventCompute& p = e.compute;
    const int steps = seq.StepCount();
    const int j = std::max(p.step, 0);
    if (j >= steps) return;
    const int pe = seq.StepZone(j);
    const HZN_BasicZOI* expected = arena.Zone(pe);
    if (expected == nullptr || pe >= p.SlotCount()) return;
    const auto slot = static_cast<std::size_t>(pe);
    const bool expectedIsLast = (p.step > 0 && p.step == steps - 1) || (p.step == -1 && steps == 1);

    if (!f.found) {
        if (p.inProgress && o.interruptWhenLost) {
            t.lostTime += dt;
            if (t.lostTime >= o.interruptDelay) {
                // A completed sequence keeps its totals; an attempt is taken back.
                if (!t.inZone) {
                    TakeBackAttempt(t);
                    t.candidateTime = 0.0;
                }
                ResetSequence(e);
                t.lostTime = 0.0;
            }
        }
        return;
    }
    t.lostTime = 0.0;

    if (Inside(*expected, f)) {
        if (p.confirmed[slot]) {
            t.attemptTime += dt;
            t.totalTime += dt;
            t.attemptLength += step;
            t.totalLength += step;
        } else if (Frames(p.dwell[slot], o) >= expected->threshold) {
            p.confirmed[slot] = 1;
            if (p.step == -1) {
                t.attemptTime = t.attemptLength = 0.0;
                p.inProgress = true;
            }
            if (expectedIsLast) {
                t.inZone = true;
                TakeFirstEntry(t, f.time);
                ++t.entries;
            }
            t.attemptTime += p.dwell[slot] + dt;
            t.totalTime += p.dwell[slot] + dt;
            t.attemptLength += t.candidateLength + step;
            t.totalLength += t.candidateLength + step;
            t.candidateLength = 0.0;  // counted once: the next zone's walk starts afresh
        } else {
            p.dwell[slot] += dt;
            t.candidateLength += step;
        }
        return;
    }
    if (!p.inProgress) {
        // A visit of the first zone too short to start a run is forgotten.
        p.dwell[slot] = 0.0;
        t.candidateLength = 0.0;
        return;
    }

    // Outside the expected zone during an attempt.
    if (p.confirmed[slot]) {
        // The object has just left the expected zone: the next one is due.
        p.confirmed[slot] = 0;
        p.step = p.step == -1 ? 1 : p.step + 1;
        if (p.step >= steps) {
            // That was the last zone: the completed sequence is over.
            ResetSequence(e);
            t.attemptTime = t.attemptLength = 0.0;
            return;
        }
        p.dwell[slot] = 0.0;
    } else if (p.dwell[slot] > 0.0) {
        // It had been in the expected zone without staying long enough
        // (in whole frames, as every threshold test counts them).
        if (Frames(p.dwell[slot], o) < expected->threshold) {
            TakeBackAttempt(t);
            ResetSequence(e);
            return;
        }
        if (Frames(p.dwell[slot], o) >= expected->threshold) {
            // It left exactly as the threshold was reached: the zone counts.
            if (expectedIsLast) {
                t.totalTime += p.dwell[slot];
                t.totalLength += t.candidateLength;
                ++t.entries;
                TakeFirstEntry(t, f.time);
                ResetSequence(e);
                t.attemptTime = t.attemptLength = 0.0;
                return;
            }
            t.attemptTime += p.dwell[slot];
            t.totalTime += p.dwell[slot];
            t.attemptLength += t.candidateLength;
            t.totalLength += t.candidateLength;
            t.candidateLength = 0.0;
            p.dwell[slot] = 0.0;
            p.step = p.step == -1 ? 1 : p.step + 1;
        }
    }

    // A zone outside the sequence visited long enough ends the attempt;
    // short visits are forgotten.
    const int next = seq.StepZone(std::max(p.step, 0));
    for (int z = 0; z < arena.ZoneCount() && z < p.SlotCount(); ++z) {
        if (z == pe || z == next) continue;
        const HZN_BasicZOI* other = arena.Zone(z);
        const auto zs = static_cast<std::size_t>(z);
        if (Inside(*other, f)) {
            if (!p.confirmed[zs] && Frames(p.dwell[zs], o) >= other->threshold) {
                TakeBackAttempt(t);
                ResetSequence(e);
                return;
            }
            p.dwell[zs] += dt;  // its length counts into the attempt below
        } else if (p.dwell[zs] > 0.0 && Frames(p.dwell[zs], o) < other->threshold) {
            p.dwell[zs] = 0.0;
        }
    }
    t.attemptTime += dt;
    t.totalTime += dt;
    t.attemptLength += step;
    t.totalLength += step;
}

}  // namespace

void StartAnalysisSession(HZN_TrackEventAnal& e, int zoneCount)
{
    e.totals = HZN_AnalysisTotals{};
    e.compute.SetZoneCount(zoneCount);
    e.compute.Reset();
}

void EvaluateAnalysisFrame(HZN_TrackEventAnal& e, const HZN_Arena& arena, const HZN_ZoneSeq* sequence,
                           const AnalysisFrame& frame, const AnalysisOptions& options)
{
    HZN_AnalysisTotals& t = e.totals;
    const bool zoneEvent = e.target == kTargetZone && arena.Zone(e.zoneIndex) != nullptr;
    const bool sequenceEvent = e.target == kTargetSequence && sequence != nullptr && sequence->StepCount() > 0;
    if (!zoneEvent && !sequenceEvent) return;
    // A position on the frame's edge (0) counts as missing.
    AnalysisFrame f = frame;
    f.found = f.found && f.x > 0.0f && f.y > 0.0f;
    const double dt = t.havePrevious ? std::fabs(f.time - t.previousTime) : 0.0;
    double step = 0.0;
    if (f.found && t.previousX >= 0.0f && t.previousY >= 0.0f) {
        const float dx = f.x - t.previousX, dy = f.y - t.previousY;
        step = static_cast<double>(std::sqrt(dx * dx + dy * dy));
    }
    if (zoneEvent)
        EvaluateZone(e, *arena.Zone(e.zoneIndex), f, dt, step, options);
    else
        EvaluateSequence(e, arena, *sequence, f, dt, step, options);
    t.havePrevious = true;
    t.previousTime = f.time;
    t.previousX = f.found ? f.x : -1.0f;
    t.previousY = f.found ? f.y : -1.0f;
}

void FinishAnalysisSession(HZN_TrackEventAnal& e)
{
    HZN_AnalysisTotals& t = e.totals;
    if (e.target != kTargetSequence || !e.compute.inProgress || t.inZone) return;
    TakeBackAttempt(t);
    t.candidateTime = t.candidateLength = 0.0;
    t.lostTime = 0.0;
    ResetSequence(e);
}

}  // namespace brennot

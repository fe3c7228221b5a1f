/*
 * Carries a scene edit made in one source's view to what depends on it: the engine's arena, the
 * other tracking sources, the editor, the settings files and the overlay jobs that rewrite stored
 * sessions. Finished edits arrive in OnEdit as a list of effects, while deletions and copies
 * arrive through OnViewCommand. Those change the engines under their locks first, then tell the
 * editor and the ports, then save, and start a job last where the change has one. Shapes and zones
 * are addressed by index, so a change is repeated in another source just where its lists match
 * closely enough for the index to mean the same thing.
 */
#include "app/frame/FrameSceneDesign.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameRecordingControl.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/design/ArenaEditing.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/sources/SourceChannel.h"
#include "platform/NextNumber.h"
#include "properties/SceneZones.h"

namespace brennot::frame {

namespace {

template <typename... Args>
std::string Printf(const char* format, Args... args)
{
    // A longer result is cut to 511 characters and still ends with its zero.
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A negative zone stands for the arena itself, which is a zone by inheritance, so callers treat
// arena shapes and zone shapes with the same code. The result is null without an arena; callers
// use the pointer under the engine's lock.
HZN_BasicZOI* OwnerOf(HZN_Arena* arena, int zone)
{
    if (!arena) return nullptr;
    return zone < 0 ? arena : arena->Zone(zone);
}

/// A copy of an owner's shapes (geometry only), to compare scenes with.
std::unique_ptr<HZN_BasicZOI> ShapesOf(ChannelEngine* e, int zone)
{
    if (!e) return nullptr;
    std::lock_guard<ChannelEngine> lock(*e);
    HZN_BasicZOI* owner = OwnerOf(e->Arena().Access().Get(), zone);
    if (!owner) return nullptr;
    // The copy outlives the lock, so the shapes of two sources can be compared without holding
    // both engines' locks at once.
    auto copy = std::make_unique<HZN_BasicZOI>(owner->channel);
    for (const auto& s : owner->shapes) copy->AddShape(design::CopyShapeGeometry(*s, owner->channel, 0, 1));
    return copy;
}

}  // namespace

// The copier gets a lookup instead of engine pointers, so it resolves a source's engine when it
// asks. The lookup captures this object's address, so the object must stay where it is.
FrameSceneDesign::FrameSceneDesign(FrameCore& core, AppContext& app, FramePorts& ports)
    : core_(core), app_(app), ports_(ports), copier_([this](int s) { return Engine(s); })
{
}

ChannelEngine* FrameSceneDesign::Engine(int source) const
{
    SourceChannel* slot = core_.App().channels.Slot(source);
    return slot ? slot->Engine() : nullptr;
}

int FrameSceneDesign::ReservedBandHeight(int frameHeight) { return properties::ReservedBandHeight(frameHeight); }

// Gives the partners that an edit is repeated in. A source that does not support tracking has
// none, so its edits stay in its own view. Each partner listed has an engine, and callers rely on
// that when they use Engine(t) without a test.
std::vector<int> FrameSceneDesign::OtherTrackingSources(int source) const
{
    std::vector<int> others;
    const SourceChannels& channels = core_.App().channels;
    if (!channels.SourceSupportsTracking(source)) return others;
    for (int t = 0; t < FrameCore::kSourceCount; ++t)
        if (t != source && Engine(t) && channels.SourceSupportsTracking(t) && channels.IsSourceEnabled(t))
            others.push_back(t);
    return others;
}

void FrameSceneDesign::Log(const char* code, const std::string& text) { core_.LogBoth(code, "%s", text.c_str()); }

// Collects what the view needs to decide whether an edit may start and where shapes may go.
// Without an engine the frame size and the retrack flag keep the context's defaults.
views::EditContext FrameSceneDesign::EditContextOf(int source)
{
    AppContext& app = core_.App();
    views::EditContext c;
    c.source = source;
    const HZN_ExperimentList& list = app.experiments;
    c.blocked = core_.Jobs().IsJobRunning() || list.IsJobRunning(StoreJob::kSceneUpdate) || app.control.IsArmed() ||
                app.control.IsAnyCameraStarted() || app.control.IsAnySourceRecording();
    c.photometry = app.channels.IsPhotometrySourceAt(source);
    c.photometryMode = core_.photometryMode;
    SourceChannel* slot = app.channels.Slot(source);
    const bool fileConfig = core_.SourceModes().VideoConfiguration() == 2;
    if (ChannelEngine* e = Engine(source)) {
        std::lock_guard<ChannelEngine> lock(*e);
        // An engine that has no frame size yet is given the views' size.
        c.frameWidth = e->GetFrameWidth() > 0 ? e->GetFrameWidth() : core_.Views().FrameWidth();
        c.frameHeight = e->GetFrameHeight() > 0 ? e->GetFrameHeight() : core_.Views().FrameHeight();
        c.fileWithoutRetrack = slot && slot->GetInputKind() == kInputFile && !e->Files().IsRetrackMode();
    }
    // Must follow the frame height set above, as the band is derived from it.
    c.bandHeight = c.photometry ? ReservedBandHeight(c.frameHeight) : 0;
    // With video files, zones are locked for every source while sessions are shown as recorded; a
    // photometry source's zones are locked during analysis as well.
    c.zonesLocked = fileConfig && (list.GetSessionMode() == kViewSessionsAsRecorded ||
                                   (c.photometry && list.IsAnalyzeSessionDataMode()));
    return c;
}

properties::SceneEditInputs FrameSceneDesign::EditInputsOf(int source) const
{
    properties::SceneEditInputs in;
    const HZN_ExperimentList& list = app_.experiments;
    const bool files = core_.SourceModes().VideoConfiguration() == kVideoConfigFiles;
    in.armed = app_.control.IsArmed();
    in.allRecording = app_.control.AreAllSourcesRecording();
    // The settings windows locked for a recording (all sources, or this
    // one writing its file) lock the scene too.
    const bool recordingLocked = core_.Recording().SourceSettingsLocked(source);
    // Scene edits need all of these conditions at once. Another source's recording is enough to
    // refuse them, and so is viewing sessions from files, whether or not the experiment has any.
    in.sceneEditAllowed = core_.Experiments().HasCurrentExperiment() && app_.control.IsNoOtherSourceRecording(source) &&
                          !recordingLocked && !(files && list.IsViewSessionsMode()) && !core_.Jobs().IsJobRunning() &&
                          !list.IsJobRunning(StoreJob::kSceneUpdate);
    // The wider lock for the source's own settings. Here viewing sessions counts only if the
    // experiment has sessions, unlike in the scene condition above.
    in.sourceEditLocked = !core_.Experiments().HasCurrentExperiment() || in.allRecording || in.armed ||
                          recordingLocked ||
                          (files && list.IsViewSessionsMode() && list.CurrentExperimentHasSessions());
    in.filesInReviewMode = files && list.IsReviewMode();
    // The first source's engine alone answers this one; the loop below asks the others too.
    if (ChannelEngine* e = Engine(0)) in.recorderPrepared = e->Recording().IsRecorderPrepared();
    // The loop ends at the first busy recorder, so an idle source after it cannot overwrite the
    // true result.
    for (int s = 0; s < FrameCore::kSourceCount && !in.anyRecorderBusy; ++s)
        if (ChannelEngine* e = Engine(s))
            in.anyRecorderBusy = e->Recording().IsRecorderPreparedOrWriting() || e->Recording().IsRecordingInProgress();
    return in;
}

// Holds can be nested: for on, on, off, off the hold is created by the first call and released by
// the last. An off without a matching on is ignored, so the count never goes below zero.
void FrameSceneDesign::HoldSaves(bool on)
{
    if (on) {
        if (holds_++ == 0) hold_.emplace(app_.experiments);
    } else if (holds_ > 0 && --holds_ == 0) {
        hold_.reset();
    }
}

void FrameSceneDesign::SaveShapeRecords(const std::vector<views::ShapeRecord>& shapes)
{
    // Each changed shape once: the record helpers write it for every source
    // of its kind that has it, with the record of its owner.
    std::vector<views::ShapeRecord> done;
    for (const views::ShapeRecord& r : shapes) {
        const bool behavioural = core_.App().channels.SourceSupportsTracking(r.source);
        // Two records are the same when zone, shape and kind of source agree. With tracking
        // sources 0 and 1 both listing zone 2, shape 0, one write is made; a source that does not
        // support tracking, listing the same pair, gets its own.
        const bool seen = std::any_of(done.begin(), done.end(), [&](const views::ShapeRecord& d) {
            return d.zone == r.zone && d.shape == r.shape &&
                   core_.App().channels.SourceSupportsTracking(d.source) == behavioural;
        });
        if (seen) continue;
        done.push_back(r);
        if (r.zone < 0)
            core_.SettingsFiles().SaveArenaShapeRecord(r.shape);
        else
            core_.SettingsFiles().SaveZoneShapeRecord(r.zone, r.shape, behavioural);
    }
}

// The conditions are tested from left to right, so the save is tried only for files under analysis
// with a current session. True means that the scene was really saved.
bool FrameSceneDesign::SaveSessionSceneIfAnalysing()
{
    HZN_ExperimentList& list = core_.App().experiments;
    return core_.SourceModes().VideoConfiguration() == 2 && list.IsAnalyzeSessionDataMode() &&
           list.GetCurrentSession() >= 0 && list.SaveSessionScene(list.GetCurrentSession());
}

// Applies the effects in a fixed order: logs and messages, the mirrored move, the new shape's
// copies in the partners, the records, the readout and finally the job. The records wait until the
// mirror and the copies are done, because both add entries to the list that is saved.
void FrameSceneDesign::OnEdit(int source, const views::EditEffects& fx)
{
    if (fx.ignored) return;
    for (const views::EditLogLine& line : fx.logs) Log(line.code.c_str(), line.text);
    for (const std::string& m : fx.messages) ports_.ShowMessage(m);
    if (fx.mirror) {
        if (ChannelEngine* e = Engine(fx.mirror->source)) {
            std::lock_guard<ChannelEngine> lock(*e);
            // The zone or shape may be missing in the partner; then nothing moves there, though
            // its arena is still redrawn.
            HZN_Shape* s = [&]() -> HZN_Shape* {
                HZN_BasicZOI* z = OwnerOf(e->Arena().Access().Get(), fx.mirror->zone);
                return z ? z->Shape(fx.mirror->shape) : nullptr;
            }();
            if (s) {
                s->centerX = fx.mirror->centerX;
                s->centerY = fx.mirror->centerY;
                // The centre was written directly, so the shape's derived geometry has to be
                // rebuilt before the arena is reported as changed.
                s->Rebuild();
                e->Arena().ArenaChanged();
                // The move ended: the partner's trackers take the new area
                // and its fibre's chain starts again, as this source's do.
                if (fx.fibreChanged >= 0) {
                    e->Tracking().ApplyArenaToTracker();
                    e->Tracking().ResetTracking();
                    e->Photometry().RestartPhotometryChain(fx.mirror->zone);
                }
            }
        }
        ports_.RedrawArena(fx.mirror->source);
    }
    std::vector<views::ShapeRecord> changed = fx.records;
    // The partner's shape is saved just when the edit has records of its own, so a mirrored step
    // without any writes nothing.
    if (fx.mirror && !fx.records.empty()) changed.push_back({0, fx.mirror->source, fx.mirror->zone, fx.mirror->shape});
    // A new shape reaches every session's scene through its job, the
    // current session's too: saved here first, that scene would get it twice.
    if (!fx.records.empty() && !fx.sceneJob) SaveSessionSceneIfAnalysing();
    if (fx.propagate) {
        const int zone = fx.propagate->zone;
        int count = 0;
        if (ChannelEngine* e = Engine(source)) {
            // The source's count is read and its lock released before a partner is locked, so the
            // two locks are not nested here.
            std::lock_guard<ChannelEngine> lock(*e);
            const HZN_BasicZOI* owner = OwnerOf(e->Arena().Access().Get(), zone);
            count = owner ? owner->ShapeCount() : 0;
        }
        for (int t : OtherTrackingSources(source)) {
            ChannelEngine* e = Engine(t);
            int theirs = -1;
            {
                std::lock_guard<ChannelEngine> lock(*e);
                const HZN_BasicZOI* owner = OwnerOf(e->Arena().Access().Get(), zone);
                theirs = owner ? owner->ShapeCount() : -1;
            }
            // A partner takes the shape only while it has fewer than the source. If the source
            // went from 2 shapes to 3, a partner with 2 gets the copy and one with 3 is passed
            // over; -1 means it has no such owner.
            if (theirs < 0 || theirs >= count) continue;
            const int added = zone < 0 ? copier_.CopyArenaShape(t, source, fx.propagate->shape)
                                       : copier_.CopyZoneShape(t, source, zone, fx.propagate->shape);
            // The copier returns the new shape's index in the partner, which goes into the record
            // below. A negative index means that nothing was added.
            if (added < 0) continue;
            e->Tracking().ApplyArenaToTracker();
            ports_.RedrawArena(t);
            editor_->Rebuild(t);
            changed.push_back({0, t, zone, added});
        }
    }
    SaveShapeRecords(changed);
    for (const views::ShapeRecord& r : changed)
        if (r.zone >= 0) ports_.ZoneShapeEdited(r.source, r.zone);
    // The first shape of an arena may have made the arena (here or in the
    // sources it went to): the sources' records say whether they have one.
    if (fx.propagate && fx.propagate->zone < 0) core_.SettingsFiles().SaveArenaRecords();
    if (fx.readout) {
        const std::string text = ReadoutOf(source, fx.readoutZone, fx.readoutShape);
        if (!text.empty()) editor_->Readout(source, text);
    }
    // The early save was left out because the job would write the session's scene. If the job does
    // not start, the scene is saved here instead.
    if (fx.sceneJob && !core_.Jobs().StartOverlayJob(fx.sceneJob, fx.jobZone, fx.jobShape))
        SaveSessionSceneIfAnalysing();
}

// Reads the shape and the calibration under one lock, so the size and its units belong together.
// An empty text tells OnEdit to leave the editor's readout alone.
std::string FrameSceneDesign::ReadoutOf(int source, int zone, int shape)
{
    ChannelEngine* e = Engine(source);
    if (!e) return {};
    std::lock_guard<ChannelEngine> lock(*e);
    const HZN_BasicZOI* owner = OwnerOf(e->Arena().Access().Get(), zone);
    const HZN_Shape* s = owner ? owner->Shape(shape) : nullptr;
    if (!s) return {};
    views::Calibration c;
    const EngineCalibration& cal = e->Calibration();
    c.on = cal.IsUseCalibration();
    c.inches = cal.GetCalibUnits() == 1;
    c.unitsPerPixelX = cal.GetCalibUnitsPerPixelX();
    c.unitsPerPixelY = cal.GetCalibUnitsPerPixelY();
    if (s->kind == kShapePolygon) {
        // A polygon shows its integer box (while it is drawn, the box of its points).
        const auto& p = static_cast<const HZN_FreehandShape&>(*s);
        return views::ShapeReadout(kShapePolygon, false, p.maxX - p.minX, p.maxY - p.minY, c);
    }
    // Other shapes store half sizes, so a half width of 12.5 is passed on as a width of 25.
    return views::ShapeReadout(s->kind, zone >= 0, 2.0 * s->halfWidth, 2.0 * s->halfHeight, c);
}

// Returns whether the command did its work. A refused command and an unknown one both give false;
// where there is a reason for the user, the called method has already shown it.
bool FrameSceneDesign::OnViewCommand(int source, int command, int zone, int shape)
{
    switch (command) {
    case 32906: return DeleteArenaShape(source, shape);
    case 32908: return DeleteZoneShape(source, zone, shape);
    case 33284: return CopyZoneInView(source, zone);
    case 33395: return CopyFiberInView(source, zone);
    case 32883:
        if (ChannelEngine* e = Engine(source)) {
            e->Tracking().ResetTracking();  // the view that asks is open
            return true;
        }
        return false;
    default: return false;
    }
}

// ---- Deletions ------------------------------------------------------------------------

bool FrameSceneDesign::RefusedWhileJobRuns(int kind, int zone, int shape)
{
    if (!core_.Jobs().IsJobRunning()) return false;
    // The running job rewrites the session files that this change's job
    // would rewrite too: the change is refused before anything of it is
    // made, as its job would be (said once).
    core_.Jobs().StartOverlayJob(kind, zone, shape);
    return true;
}

// Chooses the sources a deletion applies to: the asking source first, then each partner whose
// shapes equal the copy taken before the deletion. Equal shapes are required because the deletion
// goes by index, and shape 2 must be the same shape in both. It has to run before the first
// removal, or the comparison would use a changed scene.
std::vector<int> FrameSceneDesign::DeletionTargets(int source, int zone, const HZN_BasicZOI& before, bool all) const
{
    std::vector<int> targets{source};
    for (int t : OtherTrackingSources(source)) {
        const std::unique_ptr<HZN_BasicZOI> theirs = ShapesOf(Engine(t), zone);
        if (!theirs || !views::SameShapes(before, *theirs)) continue;
        // A zone the events still need keeps its last shape there too.
        if (zone >= 0 && (all || theirs->ShapeCount() == 1) && Engine(t)->Events().Zones().IsZoneUsedInEvents(zone))
            continue;
        targets.push_back(t);
    }
    return targets;
}

// Removes one arena shape from the source and its matching partners, then saves once and starts
// one job for all of them.
bool FrameSceneDesign::DeleteArenaShape(int source, int shape)
{
    if (RefusedWhileJobRuns(kRemoveArenaShape, shape)) return false;
    ChannelEngine* e = Engine(source);
    // A missing engine or arena gives no copy, so the test below covers those cases together with
    // an unknown shape.
    const std::unique_ptr<HZN_BasicZOI> before = ShapesOf(e, -1);
    if (!before || !before->Shape(shape)) return false;
    const std::vector<int> targets = DeletionTargets(source, -1, *before, false);
    for (int t : targets) {
        ChannelEngine* te = Engine(t);
        int remaining = 0;
        {
            // Removal, change notice and tracker update share one lock, so no other holder of the
            // lock sees the new arena with the old tracker area. The remaining count is kept for
            // the calls after the lock is released.
            std::lock_guard<ChannelEngine> lock(*te);
            auto arena = te->Arena().Access();
            arena->RemoveShape(shape);
            remaining = arena->ShapeCount();
            te->Arena().ArenaChanged();
            te->Tracking().ApplyArenaToTracker();
        }
        editor_->ShapeRemoved(t, -1, shape);
        ports_.ArenaShapeDeleted(t, -1, remaining);
        // Logged numbers start at one: shape 0 of source 1 reads as "Shape #1" in "View 2".
        Log("C174", Printf("Shape #%d deleted from Arena of View %d", shape + 1, t + 1));
        ports_.RedrawArena(t);
    }
    core_.SettingsFiles().SaveExperimentSettings();
    // An arena shape has no zone, so its index takes the first place after the kind, here as in
    // the check at the top.
    core_.Jobs().StartOverlayJob(kRemoveArenaShape, shape);
    return true;
}

// Works like the arena deletion, but first protects zones that events depend on, and restarts the
// photometry chain of a photometry source.
bool FrameSceneDesign::DeleteZoneShape(int source, int zone, int shape)
{
    if (RefusedWhileJobRuns(kRemoveZoneShape, zone, shape)) return false;
    ChannelEngine* e = Engine(source);
    if (!e) return false;
    const bool photometry = core_.App().channels.IsPhotometrySourceAt(source);
    {
        std::lock_guard<ChannelEngine> lock(*e);
        HZN_BasicZOI* owner = OwnerOf(e->Arena().Access().Get(), zone);
        if (!owner || !owner->Shape(shape)) return false;
        // Events need a zone with a boundary, so its last shape stays while they use it. Earlier
        // shapes can go: with two shapes the first deletion passes and the second is refused.
        if (owner->ShapeCount() == 1 && e->Events().Zones().IsZoneUsedInEvents(zone)) {
            ports_.ShowMessage(photometry
                                   ? "C924 Can't delete the circle shape from selected fiber, since this fiber is "
                                     "used for generation of photometry event(s). Modify the event(s) first."
                                   : "C924 Can't delete the last remaining shape from selected zone, since this "
                                     "zone is used for generation of tracking event(s). Modify the event(s) "
                                     "first.");
            return false;
        }
    }
    const std::unique_ptr<HZN_BasicZOI> before = ShapesOf(e, zone);
    if (!before) return false;
    const std::vector<int> targets = DeletionTargets(source, zone, *before, false);
    for (int t : targets) {
        ChannelEngine* te = Engine(t);
        int remaining = 0;
        {
            std::lock_guard<ChannelEngine> lock(*te);
            HZN_BasicZOI* owner = OwnerOf(te->Arena().Access().Get(), zone);
            // The owner needs no test of its own: the source's was found above, and a partner
            // became a target because it has this zone with equal shapes.
            owner->RemoveShape(shape);
            remaining = owner->ShapeCount();
            te->Arena().ArenaChanged();
            te->Tracking().ApplyArenaToTracker();
            // The fibre's area has changed, so its signal chain starts again, under the same lock
            // as the change.
            if (core_.App().channels.IsPhotometrySourceAt(t)) te->Photometry().RestartPhotometryChain(zone);
        }
        editor_->ShapeRemoved(t, zone, shape);
        ports_.ArenaShapeDeleted(t, zone, remaining);
        Log("C175", Printf("Shape #%d deleted from Zone #%d of Arena in View %d", shape + 1, zone + 1, t + 1));
        ports_.RedrawArena(t);
    }
    core_.SettingsFiles().SaveExperimentSettings();
    core_.Jobs().StartOverlayJob(kRemoveZoneShape, zone, shape);
    return true;
}

bool FrameSceneDesign::DeleteAllArenaShapes(int source)
{
    if (RefusedWhileJobRuns(kRemoveAllArenaShapes)) return false;
    ChannelEngine* e = Engine(source);
    const std::unique_ptr<HZN_BasicZOI> before = ShapesOf(e, -1);
    // An arena that is already empty ends here, so no log line, save or job results from it.
    if (!before || before->ShapeCount() == 0) return false;
    const std::vector<int> targets = DeletionTargets(source, -1, *before, true);
    for (int t : targets) {
        ChannelEngine* te = Engine(t);
        {
            std::lock_guard<ChannelEngine> lock(*te);
            te->Arena().Access()->RemoveAllShapes();
            te->Arena().ArenaChanged();
            te->Tracking().ApplyArenaToTracker();
        }
        // The whole list is gone, so the editor rebuilds its view of the source instead of
        // dropping one shape by index.
        editor_->Rebuild(t);
        ports_.ArenaShapeDeleted(t, -1, 0);
        Log("C179", Printf("All shapes deleted from Arena in View %d", t + 1));
        ports_.RedrawArena(t);
    }
    core_.SettingsFiles().SaveExperimentSettings();
    core_.Jobs().StartOverlayJob(kRemoveAllArenaShapes);
    return true;
}

bool FrameSceneDesign::DeleteAllZoneShapes(int source, int zone)
{
    if (RefusedWhileJobRuns(kRemoveAllZoneShapes, zone)) return false;
    ChannelEngine* e = Engine(source);
    if (!e) return false;
    {
        std::lock_guard<ChannelEngine> lock(*e);
        HZN_BasicZOI* owner = OwnerOf(e->Arena().Access().Get(), zone);
        if (!owner || owner->ShapeCount() == 0) return false;
        // Refused whatever the number of shapes, since none would remain. A used zone with three
        // shapes can lose one through DeleteZoneShape, but not all three here.
        if (e->Events().Zones().IsZoneUsedInEvents(zone)) {
            ports_.ShowMessage(
                "C922 Can't delete all shapes from the selected zone since it is used for generation "
                "of tracking event(s). Modify the event(s) first.");
            return false;
        }
    }
    const std::unique_ptr<HZN_BasicZOI> before = ShapesOf(e, zone);
    if (!before) return false;
    const std::vector<int> targets = DeletionTargets(source, zone, *before, true);
    for (int t : targets) {
        ChannelEngine* te = Engine(t);
        {
            std::lock_guard<ChannelEngine> lock(*te);
            // As in the single deletion, a target is known to have this zone, so the owner is used
            // directly.
            OwnerOf(te->Arena().Access().Get(), zone)->RemoveAllShapes();
            te->Arena().ArenaChanged();
            te->Tracking().ApplyArenaToTracker();
        }
        editor_->Rebuild(t);
        ports_.ArenaShapeDeleted(t, zone, 0);
        Log("C180", Printf("All shapes deleted from Zone #%d of Arena in View #%d", zone + 1, t + 1));
        ports_.RedrawArena(t);
    }
    core_.SettingsFiles().SaveExperimentSettings();
    core_.Jobs().StartOverlayJob(kRemoveAllZoneShapes, zone);
    return true;
}

// ---- Copy Zone and Copy Fiber ---------------------------------------------------------

bool FrameSceneDesign::CopyZoneInView(int source, int zone)
{
    if (RefusedWhileJobRuns(kAddZone)) return false;
    ChannelEngine* e = Engine(source);
    if (!e) return false;
    int w = 0, h = 0;  // the copy is centred in this source's own frame
    {
        std::lock_guard<ChannelEngine> lock(*e);
        w = e->GetFrameWidth() > 0 ? e->GetFrameWidth() : core_.Views().FrameWidth();
        h = e->GetFrameHeight() > 0 ? e->GetFrameHeight() : core_.Views().FrameHeight();
        auto arena = e->Arena().Access();
        HZN_BasicZOI* z = arena ? arena->Zone(zone) : nullptr;
        if (!z) return false;
        if (z->ShapeCount() == 0) {
            ports_.ShowMessage(Printf("C231 Cannot copy zone %s, since its boundary is not defined in View %d.",
                                      z->name.c_str(), source + 1));
            return false;
        }
        // With 99 zones one more can be added; with 100 the copy is refused.
        if (arena->ZoneCount() >= 100) {
            ports_.ShowMessage(
                Printf("C916 Can not add new zone: number of zones of interest can not exceed %d.", 100));
            return false;
        }
    }
    for (int t : OtherTrackingSources(source)) {
        std::lock_guard<ChannelEngine> lock(*Engine(t));
        const auto a = Engine(t)->Arena().Access();
        // A last zone without shapes is still waiting for its boundary. Looking at the last zone
        // needs the count test before it, as an empty list has none.
        if (a && a->ZoneCount() > 0 && a->Zone(a->ZoneCount() - 1)->ShapeCount() == 0) {
            ports_.ShowMessage(Printf(
                "C917 Can not copy zone, since the boundary of the last added zone in view %d is not defined.", t + 1));
            return false;
        }
    }
    int added = -1;
    {
        std::lock_guard<ChannelEngine> lock(*e);
        auto arena = e->Arena().Access();
        // The arena's list holds pointers to its zones, so this reference stays valid when the
        // list grows below.
        const HZN_BasicZOI& from = *arena->Zone(zone);
        // Taken before the new zone joins the list, so that the zone's own unset number plays no
        // part in it.
        const std::int32_t number = NextNumber(arena->zones, [](const HZN_BasicZOI& zoi) { return zoi.number; });
        auto fresh = std::make_unique<HZN_BasicZOI>(e->GetChannelIndex());
        HZN_BasicZOI* z = arena->AddZone(std::move(fresh));
        const HZN_BasicZOI& src = *arena->Zone(zone);
        z->number = number;
        z->name = Printf("Zone %d.%lld", source + 1, ShownNumber(z->number));
        z->shortName = Printf("ZS%d.%lld", source + 1, ShownNumber(z->number));
        z->outline = src.outline;
        z->fill = src.fill;
        z->outlineColor = CopiedColor(src.outlineColor);
        z->fillColor = CopiedColor(src.fillColor);
        z->fillOpacity = src.fillOpacity;
        z->threshold = src.threshold;
        // The line width has to be set before the shapes are copied, because each copy is made
        // with the new zone's width.
        z->SetLineWidth(src.lineWidth);
        z->SetHandleSize(src.handleSize);
        for (const auto& s : from.shapes)
            z->AddShape(design::CopyShapeGeometry(*s, e->GetChannelIndex(), z->number, z->lineWidth));
        // Region and bounds are derived from the shapes, so they follow the copying, and the
        // centring below reads the bounds.
        z->RebuildRegion();
        z->UpdateFrameBounds(w, h);
        // Placed at the frame's centre when it fits there.
        if (z->boundsRight > 0) {
            // NOLINTBEGIN(bugprone-integer-division): the centres in whole pixels, as the bounds are
            const float dx = static_cast<float>(w / 2 - (z->boundsLeft + z->boundsRight) / 2);
            const float dy = static_cast<float>(h / 2 - (z->boundsTop + z->boundsBottom) / 2);
            const float cx = static_cast<float>(w / 2), cy = static_cast<float>(h / 2);
            // NOLINTEND(bugprone-integer-division)
            if (z->MovedBoundsFitFrame(cx, cy, cx - dx, cy - dy, w, h)) {
                // Every shape moves by the same offset, which keeps the layout of a zone with
                // several shapes. If the moved bounds do not fit the frame, the copy stays on top
                // of its original.
                for (auto& s : z->shapes) {
                    s->centerX += dx;
                    s->centerY += dy;
                    s->Rebuild();
                }
            }
        }
        z->grouped = z->ShapeCount() >= 2;
        // The new zone went to the end of the list, so its index is the count less one. The
        // analysis event, the editor and the partners all use this index.
        added = arena->ZoneCount() - 1;
        e->Arena().ArenaChanged();
        if (auto a = e->Events().AddAnalysisEvent().Get()) {
            a->target = kTargetZone;
            a->zoneIndex = added;
            a->useAveragedCentroid = true;
        }
        // Follows the added zone and its event, so that the events' per-zone records match the new
        // number of zones.
        e->Events().Zones().ResizeEventZoneRecords();
    }
    editor_->ZoneAdded(source, added);
    Log("C225", Printf("Zone #%d copied for View #%d", zone + 1, source + 1));
    ports_.RedrawArena(source);
    for (int t : OtherTrackingSources(source)) {
        int zones = 0;
        {
            std::lock_guard<ChannelEngine> lock(*Engine(t));
            zones = Engine(t)->Arena().Access() ? Engine(t)->Arena().Access()->ZoneCount() : -1;
        }
        // If the new index is 3, a partner with 3 zones takes the copy and one with 4 already has
        // a zone there; -1 means it has no arena.
        if (zones < 0 || zones > added) continue;
        if (!copier_.CopyZone(t, source, added)) continue;
        {
            std::lock_guard<ChannelEngine> lock(*Engine(t));
            if (auto a = Engine(t)->Events().AddAnalysisEvent().Get()) {
                a->target = kTargetZone;
                // The partner's count from before the copy is the index of the zone appended to
                // it, which can be lower than the index in the source.
                a->zoneIndex = zones;
                a->useAveragedCentroid = true;
            }
            Engine(t)->Events().Zones().ResizeEventZoneRecords();
        }
        editor_->Rebuild(t);
        ports_.RedrawArena(t);
    }
    core_.SettingsFiles().SaveExperimentSettings();
    core_.Jobs().StartOverlayJob(kAddZone);
    return true;
}

// Adds a copy of a fibre to this source alone; no partner is changed and no overlay job is
// started. The copy can land in the middle of the list, so whatever refers to fibres by index is
// adjusted under the same lock.
bool FrameSceneDesign::CopyFiberInView(int source, int zone)
{
    ChannelEngine* e = Engine(source);
    if (!e) return false;
    int position = -1;
    {
        std::lock_guard<ChannelEngine> lock(*e);
        auto arena = e->Arena().Access();
        HZN_BasicZOI* z = arena ? arena->Zone(zone) : nullptr;
        if (!z) return false;
        if (z->ShapeCount() == 0) {
            ports_.ShowMessage(Printf("C231 Cannot copy fiber %s, since its boundary is not defined in View %d.",
                                      z->name.c_str(), source + 1));
            return false;
        }
        // The list cannot be empty here, since the fibre to copy was found in it, so the last
        // index exists.
        if (arena->Zone(arena->ZoneCount() - 1)->ShapeCount() == 0) {
            ports_.ShowMessage("C917 Can not copy fiber, since the boundary of the last added fiber is not defined.");
            return false;
        }
        if (arena->ZoneCount() >= 4) {
            ports_.ShowMessage(Printf("C916 Can not add new fiber: number of fibers can not exceed %d.", 4));
            return false;
        }
        std::vector<int> numbers;
        for (const auto& f : arena->zones) numbers.push_back(f->number);
        // The numbers are sorted before the free slot is looked up, because the list's order need
        // not be the order of the numbers.
        std::sort(numbers.begin(), numbers.end());
        const views::FibreSlot slot = views::LowestFreeFibre(numbers);
        position = slot.position;
        const HZN_BasicZOI& src = *z;
        auto fibre = std::make_unique<HZN_BasicZOI>(e->GetChannelIndex());
        fibre->number = slot.number;
        // Numbers count from zero but are shown from one: number 2 becomes "Fiber 3", in short
        // "F3".
        fibre->name = Printf("Fiber %d", slot.number + 1);
        fibre->shortName = Printf("F%d", slot.number + 1);
        fibre->outline = src.outline;
        fibre->fill = src.fill;
        fibre->fillOpacity = src.fillOpacity;
        fibre->threshold = src.threshold;
        fibre->SetLineWidth(src.lineWidth);
        fibre->SetHandleSize(src.handleSize);
        const int w = e->GetFrameWidth(), h = e->GetFrameHeight();
        const int band = ReservedBandHeight(h);
        for (const auto& s : src.shapes) {
            auto copy = design::CopyShapeGeometry(*s, e->GetChannelIndex(), slot.number, fibre->lineWidth);
            float x = 0, y = 0;
            // The centre is worked out from the new position, the copy's size, the frame and the
            // reserved band. It replaces the centre copied from the original, so the shape needs a
            // rebuild afterwards.
            views::CopiedFibreCentre(position, copy->halfWidth, copy->halfHeight, w, h, band, x, y);
            copy->centerX = x;
            copy->centerY = y;
            copy->Rebuild();
            fibre->AddShape(std::move(copy));
        }
        // Inserting at position 1 moves the old fibres 1 and 2 to 2 and 3. Photometry events that
        // name them go up by one below, while an event on fibre 0 keeps its index.
        arena->zones.insert(arena->zones.begin() + position, std::move(fibre));
        arena->AssignNewZoneColors(position, true);
        // The photometry events name fibres by their place in the list.
        for (auto& ev : *e->Events().TrackEventList())
            if (ev->target == kTargetPhotometry && ev->zoneIndex >= position) ++ev->zoneIndex;
        // Photometry gets its fibre at the same position as the arena's list, so that one index
        // serves both.
        e->Photometry().AddPhotometryFiber(position);
        e->Photometry().ResetPhotometryRange();
        e->Arena().ArenaChanged();
    }
    // The editor is told after the lock is released, and is given the insert position, not the end
    // of the list.
    editor_->ZoneAdded(source, position);
    // The capture log has its own capital.
    AppContext& app = core_.App();
    app.log.SetLocation("hznvideoview", __LINE__, 0);
    app.log.WriteCoded("C225", "Fiber #%d copied for Photometry view", zone + 1);
    app.captureLog.LogCoded("C225", "Fiber #%d copied for Photometry View", zone + 1);
    ports_.RedrawArena(source);
    core_.SettingsFiles().SaveExperimentSettings();
    return true;
}

}  // namespace brennot::frame

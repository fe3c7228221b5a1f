// Keeping every session's scene and calibration files in step with the
// sources: the experiment-list jobs, the recorded-session save and the
// single-session reads and writes.
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/FileHelpers.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/SessionDataFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/StoreLog.h"
#include "experiments/StoreNames.h"

namespace brennot {

// Copies the scene out while WithArena lends the arena, so no arena pointer is used after the
// callback ends. If the callback does not run, the result is a default SceneData.
SceneData ExperimentSources::SceneOf(int source)
{
    SceneData scene;
    WithArena(source, [&](HZN_Arena* arena, int, int) { scene = SceneFromArena(arena); });
    return scene;
}

namespace {

// A save that fails is tried again a few times (another program may hold
// the file for a moment), then given up with a message; the old file stays.
bool SaveWithRetries(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::string error;
    // Three attempts with a 50 ms pause before the second and the third, so a file that stays
    // blocked costs about 100 ms of waiting plus the attempts themselves. RunSceneJob calls this
    // with the list lock held, so a longer wait here also blocks whoever wants that lock.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (SaveStoreFile(path, bytes, &error)) return true;
    }
    return false;
}

// The edit of one scene-removal or scene-append job on the file's own
// scene; false when the file does not hold what the edit names.
bool EditScene(SceneData& file, int job, int zone, int shape, const SceneData& source)
{
    // Returns null for an index outside the file's zones. The file may hold fewer zones than the
    // source, so each zone edit goes through this check before it touches a zone.
    auto zoneAt = [&](int k) -> SceneZone* {
        return k >= 0 && k < static_cast<int>(file.zones.size()) ? &file.zones[static_cast<std::size_t>(k)] : nullptr;
    };
    switch (job) {
    case kAddArenaShape:
        if (!file.arenaPresent || source.arenaShapes.empty()) return false;
        // An add job copies the last shape of the source's scene, so it has to run after the new
        // shape was added to the source and before another one follows it.
        file.arenaShapes.push_back(source.arenaShapes.back());
        return true;
    case kAddZone:
        if (!file.arenaPresent || source.zones.empty()) return false;
        file.zones.push_back(source.zones.back());
        return true;
    case kAddZoneShape: {
        SceneZone* z = zoneAt(zone);
        // The zone index must exist on both sides: in the file, which receives the shape, and in
        // the source, which supplies it. The zones are matched by position alone, not by name.
        if (!z || zone >= static_cast<int>(source.zones.size())) return false;
        const auto& shapes = source.zones[static_cast<std::size_t>(zone)].shapes;
        if (shapes.empty()) return false;
        // Works on a copy, because the geometry may be changed below while the source's scene is
        // shared by the other sessions of the job.
        SceneShape added = shapes.back();
        // A circle of a dynamic zone is placed on its object every frame.
        if (z->kind == kZoneDynamic && added.kind == kShapeCircle)
            added.geometry = {0.0f, 0.0f, added.geometry[2], added.geometry[3], 0.0f};
        z->shapes.push_back(added);
        return true;
    }
    case kRemoveArenaShape:
        // For this job the zone argument carries the index of the arena shape. With three shapes,
        // zone 1 erases the middle one and the former shape 2 becomes shape 1.
        if (!file.arenaPresent || zone < 0 || zone >= static_cast<int>(file.arenaShapes.size())) return false;
        file.arenaShapes.erase(file.arenaShapes.begin() + zone);
        return true;
    case kRemoveAllArenaShapes:
        if (!file.arenaPresent) return false;
        file.arenaShapes.clear();
        return true;
    case kRemoveZone:
        if (!zoneAt(zone)) return false;
        // Later zones move down by one, so a zone index taken before this edit no longer names the
        // same zone.
        file.zones.erase(file.zones.begin() + zone);
        return true;
    case kRemoveZoneShape: {
        SceneZone* z = zoneAt(zone);
        if (!z || shape < 0 || shape >= static_cast<int>(z->shapes.size())) return false;
        z->shapes.erase(z->shapes.begin() + shape);
        return true;
    }
    case kRemoveAllZoneShapes: {
        SceneZone* z = zoneAt(zone);
        if (!z) return false;
        z->shapes.clear();
        return true;
    }
    default: return false;
    }
}

// Swaps the last four characters for the suffix and keeps the dot before them: "run1.abcd" with
// "bnbg" gives "run1.bnbg". A name shorter than four characters gives an empty string.
std::string WithSuffix(const std::string& name, const char* suffix)
{
    if (name.size() < 4) return std::string();
    return name.substr(0, name.size() - 4) + suffix;
}

}  // namespace

void HZN_ExperimentList::Post(std::uint32_t message, std::uint64_t wParam)
{
    // The sessions done so far and the job's total, for the progress pane.
    const auto done = static_cast<std::uint32_t>(std::max<std::int32_t>(jobProgress_, 0));
    // Negative counts are raised to 0 before the cast; otherwise -1 would turn into 4294967295 in
    // the progress payload.
    const auto total = static_cast<std::uint32_t>(std::max<std::int32_t>(jobTotal_, 0));
    if (notify_) notify_->Post(message, wParam, ProgressPayload(done, total));
}

// Gives the folder by database version. Version 4.1.1 keeps the files in the experiment folder
// itself; from 4.1.2 on they lie in "Overlays" under the number of the current overlay, so overlay
// number 3 gives "Overlays/3". The result is empty for older versions, without an experiment, or
// when the current overlay index is out of range, and callers take empty as nowhere to read or
// write.
std::filesystem::path HZN_ExperimentList::SessionFileFolder() const
{
    const HZN_Experiment* e = CurrentExperiment();
    if (!e) return {};
    std::filesystem::path folder = ExperimentFolder(currentExperiment_);
    if (e->IsVersion4_1_1()) return folder;
    if (!e->IsVersionAtLeast4_1_2()) return {};
    const HZN_Overlay* o = currentOverlay_ >= 0 && currentOverlay_ < static_cast<int>(e->overlays.size())
                               ? e->overlays[static_cast<std::size_t>(currentOverlay_)].get()
                               : nullptr;
    return o ? folder / "Overlays" / std::to_string(o->GetNumber()) : std::filesystem::path();
}

// Applies one job to the file of each session in the current experiment and returns how many files
// were written. A session that cannot be handled is skipped and does not stop the others. For
// kRemoveArenaShape, zone is the index of the arena shape.
int HZN_ExperimentList::RunSceneJob(int job, int zone, int shape)
{
    HZN_Experiment* e = CurrentExperiment();
    const std::filesystem::path folder = SessionFileFolder();
    int changed = 0;
    // Both range tests depend on the order in which the job constants are declared, so a new job
    // placed between them changes which jobs count as scene edits.
    const bool sceneEdit = job >= kAddArenaShape && job <= kRemoveAllZoneShapes;
    // Removing one item needs an index, and a negative one skips the whole loop. Removing all
    // arena shapes names no item, so it is exempt.
    const bool needsIndex = job >= kRemoveArenaShape && job <= kRemoveAllZoneShapes && job != kRemoveAllArenaShapes;
    if (e && !folder.empty() && !(needsIndex && zone < 0)) {
        std::map<int, SceneData> sourceScenes;  // taken under each source's engine lock, before the list lock
        const int sourceCount = SourceCount();
        for (auto& s : e->sessions) {
            const bool calibration = job == kSaveAllCalibrations || job == kUpdateCalibrationHeads;
            // A scene edit is applied only where the stored scene is known to match its source,
            // since its indexes would mean something else in a differing file. The save jobs
            // replace the whole scene or calibration and the head update touches no scene, so they
            // ignore both flags.
            const bool usable = s->sourceIndex < sourceCount &&
                                (job == kUpdateCalibrationHeads || job == kSaveAllCalibrations ||
                                 job == kSaveAllScenes || (!s->sceneMismatch && !s->sceneMissing));
            const auto path = StorePath(folder, calibration ? s->calibrationFile : s->sceneFile, kNameChars);
            if (usable && path) {
                // Each source's scene is taken once and reused. With sessions on sources 0, 0 and
                // 1, two scenes are taken, and both sessions of source 0 get the same edit even if
                // the live arena changes meanwhile.
                if (sceneEdit && !sourceScenes.count(s->sourceIndex) && sources_)
                    sourceScenes[s->sourceIndex] = sources_->SceneOf(s->sourceIndex);
                SessionCalibration cal;
                const bool haveCal = sources_ && sources_->GetCalibration(s->sourceIndex, cal);
                // The lock is taken anew for each session, so other threads can reach the list
                // between two files of a long job.
                std::lock_guard<platform::RecursiveLock> hold(lock_);
                if (job == kSaveAllScenes) {
                    changed += WriteSessionScene(*path, *s) ? 1 : 0;
                } else if (job == kSaveAllCalibrations) {
                    changed += WriteSessionCalibration(*path, *s) ? 1 : 0;
                } else if (job == kUpdateCalibrationHeads) {
                    std::vector<std::uint8_t> bytes;
                    // A file shorter than a full calibration is left alone, because the head is
                    // copied over its first bytes in place.
                    if (haveCal && ReadWholeFile(*path, bytes, nullptr) && bytes.size() >= SessionCalibration::kBytes) {
                        const auto head = cal.Encode();
                        // Only the first kHeadBytes bytes are replaced; what follows them in the
                        // session's file stays as it was recorded.
                        std::copy(head.begin(), head.begin() + SessionCalibration::kHeadBytes, bytes.begin());
                        changed += SaveWithRetries(*path, bytes) ? 1 : 0;
                    }
                } else if (sceneEdit) {
                    std::vector<std::uint8_t> bytes;
                    SceneData scene;
                    std::string error;
                    if (!ReadWholeFile(*path, bytes, &error) || !DecodeScene(bytes, scene, &error)) {
                        BRENNOT_LOG_CODED(storelog::kDamagedFile, "The scene of session %d is not updated: %s",
                                          s->sessionNumber, error.c_str());
                    } else if (EditScene(scene, job, zone, shape, sourceScenes[s->sourceIndex])) {
                        changed += SaveWithRetries(*path, EncodeScene(scene)) ? 1 : 0;
                    }
                }
            }
            // Skipped sessions count too, so the progress grows by one for each session whatever
            // happened to its file.
            ++jobProgress_;
            Post(kSceneJobMessage, 0);
        }
    }
    if (sceneEdit || job == kUpdateCalibrationHeads) FinishJob(StoreJob::kSceneUpdate);
    // A wParam of 1 marks the end of the job, 0 a step within it. It is posted even when the loop
    // was skipped, so a listener is not left waiting.
    Post(kSceneJobMessage, 1);
    return changed;
}

// Saves the source's present scene as the session's and keeps the flags in step. After a
// successful write the file equals the source, so both flags are cleared; after a failed one the
// session counts as having no scene. Callers hold the list lock.
bool HZN_ExperimentList::WriteSessionScene(const std::filesystem::path& path, HZN_Trial& session)
{
    const SceneData scene = sources_ ? sources_->SceneOf(session.sourceIndex) : SceneData{};
    if (!SaveWithRetries(path, EncodeScene(scene))) {
        session.sceneMissing = true;
        return false;
    }
    session.sceneMissing = false;
    session.sceneMismatch = false;
    return true;
}

bool HZN_ExperimentList::WriteSessionCalibration(const std::filesystem::path& path, const HZN_Trial& session)
{
    SessionCalibration cal;
    if (sources_) sources_->GetCalibration(session.sourceIndex, cal);
    return SaveWithRetries(path, cal.Encode());
}

// Reads the file and puts its scene into the source's arena. An unreadable file sets sceneMissing;
// a damaged one, or one the arena does not accept, sets sceneMismatch. Without sources, or with a
// source index beyond their count, a file that decodes returns true although nothing was applied.
bool HZN_ExperimentList::ReadSessionScene(const std::filesystem::path& path, HZN_Trial& session)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, nullptr)) {
        session.sceneMissing = true;
        return false;
    }
    SceneData scene;
    std::string damage;
    bool fits = DecodeScene(bytes, scene, &damage);
    if (!fits)
        BRENNOT_LOG_CODED(storelog::kDamagedFile,
                          "The scene file \"%s\" of session %d is damaged (%s) and was not used.",
                          path.string().c_str(), session.sessionNumber, damage.c_str());
    // ApplySceneToArena runs inside the callback, where the arena and its frame size are
    // available, and its answer replaces the decoding result.
    if (fits && sources_ && session.sourceIndex < SourceCount())
        sources_->WithArena(session.sourceIndex,
                            [&](HZN_Arena* arena, int w, int h) { fits = ApplySceneToArena(scene, arena, w, h); });
    if (!fits) session.sceneMismatch = true;
    return fits;
}

bool HZN_ExperimentList::ReadSessionCalibration(const std::filesystem::path& path, const HZN_Trial& session)
{
    std::vector<std::uint8_t> bytes;
    SessionCalibration cal;
    if (!sources_ || !ReadWholeFile(path, bytes, nullptr)) return false;
    // Decode starts from the source's current calibration instead of a default one. The source
    // itself is changed only after decoding has succeeded.
    sources_->GetCalibration(session.sourceIndex, cal);
    if (!SessionCalibration::Decode(bytes, cal)) {
        BRENNOT_LOG_CODED(storelog::kDamagedFile,
                          "The calibration file \"%s\" of session %d is damaged and was not used.",
                          path.string().c_str(), session.sessionNumber);
        return false;
    }
    sources_->SetCalibration(session.sourceIndex, cal);
    return true;
}

bool HZN_ExperimentList::SaveSessionScene(int session)
{
    HZN_Experiment* e = CurrentExperiment();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return false;
    HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    const auto path = StorePath(SessionFileFolder(), s.sceneFile, kNameChars);
    if (!path || s.sourceIndex >= SourceCount()) return false;
    std::lock_guard<platform::RecursiveLock> hold(lock_);
    return WriteSessionScene(*path, s);
}

bool HZN_ExperimentList::SaveSessionCalibration(int session)
{
    HZN_Experiment* e = CurrentExperiment();
    if (!e || !e->IsVersionAtLeast4_1_2() || session < 0 || session >= static_cast<int>(e->sessions.size()))
        return false;
    const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    const auto path = StorePath(SessionFileFolder(), s.calibrationFile, kNameChars);
    if (!path || s.sourceIndex >= SourceCount()) return false;
    std::lock_guard<platform::RecursiveLock> hold(lock_);
    return WriteSessionCalibration(*path, s);
}

// The scene and the calibration are loaded independently: a missing or damaged scene does not keep
// the calibration from being applied. Failures show in the session's flags and the log, as nothing
// is returned.
void HZN_ExperimentList::LoadSessionSceneAndCalibration(int session)
{
    HZN_Experiment* e = CurrentExperiment();
    if (!e || !e->IsVersionAtLeast4_1_2() || session < 0 || session >= static_cast<int>(e->sessions.size())) return;
    HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    const std::filesystem::path folder = SessionFileFolder();
    std::lock_guard<platform::RecursiveLock> hold(lock_);
    if (const auto p = StorePath(folder, s.sceneFile, kNameChars)) ReadSessionScene(*p, s);
    if (const auto p = StorePath(folder, s.calibrationFile, kNameChars)) ReadSessionCalibration(*p, s);
}

// Works out both flags again for each session by comparing its file with the source's present
// scene. Only counts are compared, so a shape that was moved or resized still matches. With
// compareZones false the arena shapes alone decide.
void HZN_ExperimentList::CheckSessionScenes(bool compareZones)
{
    HZN_Experiment* e = CurrentExperiment();
    if (!e || !e->IsVersionAtLeast4_1_2()) return;
    const std::filesystem::path folder = SessionFileFolder();
    for (auto& s : e->sessions) {
        s->sceneMismatch = false;
        s->sceneMissing = false;
        // Both flags were cleared just above, so a session whose source is not available now shows
        // neither a mismatch nor a missing scene.
        if (s->sourceIndex >= SourceCount()) continue;
        const SceneData current = sources_ ? sources_->SceneOf(s->sourceIndex) : SceneData{};
        std::lock_guard<platform::RecursiveLock> hold(lock_);
        std::vector<std::uint8_t> bytes;
        const auto path = StorePath(folder, s->sceneFile, kNameChars);
        if (!path || !ReadWholeFile(*path, bytes, nullptr)) {
            s->sceneMissing = true;
            continue;
        }
        SceneData stored;
        if (!DecodeScene(bytes, stored)) {
            s->sceneMismatch = true;
            continue;
        }
        if (!stored.arenaPresent) continue;
        bool same = stored.arenaShapes.size() == current.arenaShapes.size();
        if (same && compareZones) {
            same = stored.zones.size() == current.zones.size();
            // The equal zone counts checked above make current.zones[z] valid here. Stored zones
            // with 1 and 3 shapes against 1 and 2 stop the loop at the second zone with a
            // mismatch.
            for (std::size_t z = 0; same && z < stored.zones.size(); ++z)
                same = stored.zones[z].shapes.size() == current.zones[z].shapes.size();
        }
        s->sceneMismatch = !same;
    }
}

// Adds the session to the index file first and to the list after, so a failed append leaves the
// list unchanged. When only a scene or calibration file fails, false is returned although the
// session has been added; a caller that simply repeats the call would add it twice.
bool HZN_ExperimentList::AddRecordedSession(const HZN_Trial& session, std::string* error)
{
    HZN_Experiment* e = CurrentExperiment();
    if (!e) {
        if (error) *error = "no experiment is selected";
        return false;
    }
    const ExperimentPaths paths(root_, e->name);
    auto s = std::make_unique<HZN_Trial>();
    s->CopyFrom(session);
    if (s->identifier < 0) {
        // A new session gets the next identifier of the index.
        s->identifier = 0;
        // One above the highest identifier in use: with 3 and 7 present the new session gets 8,
        // and in an empty experiment 0. Gaps are not filled.
        for (const auto& other : e->sessions) s->identifier = std::max(s->identifier, other->identifier + 1);
    }
    if (!AppendSessionRecord(paths, *e, *s, error)) return false;
    e->lastSessionNumber = s->sessionNumber;
    // The reference stays valid after the move below, because moving the unique_ptr hands over the
    // pointer and leaves the session where it is.
    HZN_Trial& added = *s;
    e->sessions.push_back(std::move(s));
    bool ok = true;
    if (e->IsVersion4_1_1()) {
        if (const auto p = StorePath(paths.folder, added.sceneFile, kNameChars)) ok = WriteSessionScene(*p, added);
    } else if (e->IsVersionAtLeast4_1_2()) {
        // Each overlay keeps its own copy of the files, so the new session is written to every
        // overlay folder that exists, not only the current one.
        for (const auto& o : e->overlays) {
            const std::filesystem::path folder = paths.OverlayFolder(o->GetNumber());
            if (!platform::DirectoryExists(folder)) continue;
            std::lock_guard<platform::RecursiveLock> hold(lock_);
            // The write stands before "&& ok" on purpose: with the operands swapped, one failure
            // would skip the remaining writes through short-circuiting.
            if (const auto p = StorePath(folder, added.sceneFile, kNameChars)) ok = WriteSessionScene(*p, added) && ok;
            if (const auto p = StorePath(folder, added.calibrationFile, kNameChars))
                ok = WriteSessionCalibration(*p, added) && ok;
            if (const auto p = StorePath(folder, WithSuffix(added.sceneFile, "bnbg"), kNameChars))
                if (sources_) sources_->SaveBackground(added.sourceIndex, *p);
        }
    }
    if (!ok && error) *error = "a scene or calibration file of the new session could not be written";
    return ok;
}

// Returns the number of wavelengths whose source received a layout, from 0 to kWavelengthCount. A
// wavelength without a file or a valid source is passed over, and an unreadable file is logged
// without stopping the others.
int HZN_ExperimentList::LoadSessionPhotometryLayout(int session)
{
    HZN_Experiment* e = CurrentExperiment();
    if (!e || !sources_ || session < 0 || session >= static_cast<int>(e->sessions.size())) return 0;
    const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    const auto files = SessionPhotometryFiles(ExperimentFolder(currentExperiment_), s);
    int applied = 0;
    for (int w = 0; w < kWavelengthCount; ++w) {
        const std::int32_t source = s.photometrySources[static_cast<std::size_t>(w)];
        if (files[static_cast<std::size_t>(w)].empty() || source < 0 || source >= SourceCount()) continue;
        DataFileReader reader;
        std::string error;
        if (!OpenSessionDataFile(files[static_cast<std::size_t>(w)], reader, &error)) {
            BRENNOT_LOG_CODED(storelog::kDamagedFile, "The photometry file of session %d cannot be read: %s",
                              s.sessionNumber, error.c_str());
            continue;
        }
        // A file of another layout leaves the source without fibre zones.
        FiberLayout layout;
        if (reader.LayoutKind() == 1) {
            // 640 is used only if the callback does not run; otherwise the source's own frame
            // width replaces it.
            int width = 640;
            sources_->WithArena(source, [&](HZN_Arena*, int w2, int) { width = w2; });
            layout = BuildFiberLayout(source, sources_->IsPhotometryRole(source), reader.Fibers(), width,
                                      sources_->FrameHeight(source));
        }
        // Called for other layouts too, with a null arena and no windows, which is how the old
        // fibre zones go away. The arena's ownership passes to the callee.
        sources_->ApplyFiberLayout(source, std::move(layout.arena), layout.windows);
        ++applied;
    }
    return applied;
}

// Reports the flags as they were last set and reads no file, so the answer is as fresh as the last
// check, load or save of the scenes.
bool HZN_ExperimentList::CurrentExperimentHasSceneMismatch() const
{
    const HZN_Experiment* e = CurrentExperiment();
    if (!e || e->version < DatabaseVersion{4, 1, 1}) return false;
    for (const auto& s : e->sessions)
        if (s->sceneMismatch) return true;
    return false;
}

bool HZN_ExperimentList::CurrentExperimentHasMissingScene() const
{
    const HZN_Experiment* e = CurrentExperiment();
    if (!e || e->version < DatabaseVersion{4, 1, 1}) return false;
    for (const auto& s : e->sessions)
        if (s->sceneMissing) return true;
    return false;
}

// The comparison is exact, so names that differ only in case count as different.
bool HZN_ExperimentList::HasExperimentNamed(const std::string& name) const
{
    for (const auto& e : experiments)
        if (e->name == name) return true;
    return false;
}

}  // namespace brennot

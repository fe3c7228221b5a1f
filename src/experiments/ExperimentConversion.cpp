/*
 * Brings a stored experiment up to version 4.1.3 in steps. The two version steps run only when the
 * experiment is below their version, while the search for text settings runs each time. The new
 * files of a version are written before the experiment file is marked with it. The experiment file
 * and its index are replaced through temporary siblings, and what is left of these after an
 * interruption tells the recovery how far the replacement came. During the work the list's current
 * experiment and overlay are switched, and they are put back at the end.
 */
#include "experiments/ExperimentConversion.h"

#include <cstring>
#include <system_error>

#include "platform/FileHelpers.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/SceneFiles.h"
#include "experiments/StoreLog.h"
#include "experiments/StoreNames.h"
#include "platform/FileOps.h"

namespace brennot {

namespace fs = std::filesystem;

namespace {

fs::path Sibling(const fs::path& p, const char* extension)
{
    // Only the extension changes, so the sibling lies in the same folder and the later rename
    // stays within it.
    fs::path q = p;
    q.replace_extension(extension);
    return q;
}

bool Fail(std::string* error, std::string message)
{
    // Logged first, because the move below may leave the message without its text.
    BRENNOT_LOG_CODED(storelog::kSaveFailed, "Conversion: %s", message.c_str());
    if (error) *error = std::move(message);
    return false;
}

// The video name up to its first "." with another extension.
std::string NameAfterVideo(const std::string& video, const char* extension)
{
    // With .bnsc, run1.cam.avi gives run1.bnsc; a name without a dot is kept whole. An empty stem
    // or an unusable name gives an empty string.
    const std::string stem = video.substr(0, video.find('.'));
    const std::string name = stem + extension;
    return stem.empty() || !IsSafePathComponent(name, kNameChars) ? std::string() : name;
}

bool CopyStoreFile(const fs::path& from, const fs::path& to, std::string* error)
{
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(from, bytes, error) && SaveStoreFile(to, bytes, error);
}

void RemoveIfPresent(const fs::path& p)
{
    // The error code is dropped: a file that is not there is fine, and one that cannot be removed
    // does not stop the conversion.
    std::error_code ec;
    fs::remove(p, ec);
}

// Steps 4.1.0 to 4.1.2 in one pass: the new files are written beside the
// old ones, the experiment file and index are replaced as a pair, and only
// then are the files of the earlier layout removed.
bool ConvertToOverlayLayout(HZN_ExperimentList& list, HZN_Experiment& e, const ExperimentPaths& paths,
                            std::string* error)
{
    const DatabaseVersion from = e.version;
    if (from < DatabaseVersion{4, 1, 0}) {
        // Only empty lists are filled, so a second attempt after a failure does not add the
        // comments twice.
        if (e.descriptors.comments.empty()) {
            auto c = std::make_unique<HZN_CommentDescr>();
            c->SetName("Experiment Comment 1");
            e.descriptors.Add(std::move(c));
        }
        if (e.templates.comments.empty()) {
            auto t = std::make_unique<HZN_CommentDescr>();
            t->SetName("Comment 1");
            e.templates.Add(std::move(t));
            for (auto& s : e.sessions) s->AddCommentVariable();
        }
    }
    const fs::path master = paths.OverlayFolder(0);
    std::error_code ec;
    fs::create_directories(master, ec);
    if (ec) return Fail(error, "cannot create " + master.string() + ": " + ec.message());
    for (auto& s : e.sessions) {
        // From 4.1.1 on the session already names its scene file, and that name finds the old file
        // below.
        if (from < DatabaseVersion{4, 1, 1}) s->sceneFile = NameAfterVideo(s->videoFile, ".bnsc");
        s->calibrationFile = NameAfterVideo(s->videoFile, ".bncb");
        const auto scene = StorePath(master, s->sceneFile, kNameChars);
        const auto calibration = StorePath(master, s->calibrationFile, kNameChars);
        // A session whose names give no path gets no files here, but does not fail the conversion.
        if (!scene || !calibration) continue;
        const auto oldScene = StorePath(paths.folder, s->sceneFile, kNameChars);
        // Version 4.1.1 kept the scene beside the experiment file, so it is copied; for older
        // versions, or when that file is gone, the list writes the scene anew.
        if (from == DatabaseVersion{4, 1, 1} && oldScene && platform::FileExists(*oldScene)) {
            if (!CopyStoreFile(*oldScene, *scene, error)) return false;
        } else if (!list.WriteSessionScene(*scene, *s)) {
            return Fail(error, "cannot write " + scene->string());
        }
        if (!list.WriteSessionCalibration(*calibration, *s))
            return Fail(error, "cannot write " + calibration->string());
    }
    for (const char* ext : {".bnst", ".bnbg"}) {
        const fs::path old = paths.folder / (e.name + ext);
        if (platform::FileExists(old) && !CopyStoreFile(old, master / (e.name + ext), error)) return false;
    }
    if (e.overlays.empty()) {
        auto o = std::make_unique<HZN_Overlay>();
        o->SetNumber(0);
        o->SetName("Master");
        o->SetDescription("Overlay for recording");
        e.overlays.push_back(std::move(o));
    }
    if (!SaveStoreFile(paths.overlays, EncodeOverlayList(e), error)) return false;

    // Set before encoding, so that the new file carries it, and put back if the pair cannot be
    // replaced.
    e.version = {4, 1, 2};
    std::vector<SessionIndexEntry> index;
    const auto xf = EncodeExperimentFile(e, &index);
    if (!ReplaceExperimentPair(paths, xf, EncodeSessionIndex(index), error)) {
        e.version = from;
        return false;
    }
    // The positions are taken over only once the new file is in place; entry i of the index
    // belongs to session i.
    for (std::size_t i = 0; i < index.size(); ++i) e.sessions[i]->recordPosition = index[i].position;
    e.storedSessionCount = static_cast<std::int32_t>(e.sessions.size());
    // The earlier layout's files go last: while the settings file lies beside
    // the experiment files the scan reads the experiment without overlays.
    if (from == DatabaseVersion{4, 1, 1})
        for (const auto& s : e.sessions)
            if (const auto old = StorePath(paths.folder, s->sceneFile, kNameChars)) RemoveIfPresent(*old);
    RemoveIfPresent(paths.folder / (e.name + ".bnbg"));
    RemoveIfPresent(paths.settings);
    return true;
}

bool ConvertOverlaySettings(HZN_Experiment& e, const ExperimentPaths& paths, const ConversionHooks& hooks,
                            bool* changed, std::string* error)
{
    std::int32_t previous = -1;
    for (std::size_t i = 0; i < e.overlays.size(); ++i) {
        const std::int32_t number = e.overlays[i]->GetNumber();
        if (i > 0 && number == previous) break;
        previous = number;
        const fs::path settings = paths.OverlayFolder(number) / (e.name + ".bnst");
        // Binary, missing and unknown files are passed over, so a second run leaves converted
        // files alone and a converter is needed only when a text file turns up.
        if (DetectSettingsFile(settings) != SettingsFileKind::kText) continue;
        if (!hooks.convertSettings) return Fail(error, "no converter for the text settings of " + settings.string());
        const fs::path text = paths.OverlayFolder(number) / (e.name + ".bnst.txt");
        // The text form is kept first; the binary file then replaces the text one.
        if (!CopyStoreFile(settings, text, error)) return false;
        if (!hooks.convertSettings(text, settings)) return Fail(error, "cannot convert " + settings.string());
        platform::markReadOnly(settings);
        *changed = true;
    }
    return true;
}

}  // namespace

// Tells the kinds apart by their first bytes. A file that exists but cannot be read counts as
// missing, and an empty one as unknown.
SettingsFileKind DetectSettingsFile(const fs::path& path)
{
    std::vector<std::uint8_t> bytes;
    if (!platform::FileExists(path) || !ReadWholeFile(path, bytes, nullptr, 64u << 20))
        return SettingsFileKind::kMissing;
    auto startsWith = [&](const char* text) {
        const std::size_t n = std::strlen(text);
        return bytes.size() >= n && std::memcmp(bytes.data(), text, n) == 0;
    };
    if (startsWith("Brennox Application Settings")) return SettingsFileKind::kBinary;
    if (startsWith("//Dorvena Application Settings")) return SettingsFileKind::kText;
    return SettingsFileKind::kUnknown;
}

// The experiment file is renamed first and the index second, and RecoverExperimentPair relies on
// that order. If writing or the first rename fails, both siblings are removed and the old pair
// stands. If the second rename fails, the index sibling is left for the recovery to finish.
bool ReplaceExperimentPair(const ExperimentPaths& paths, std::span<const std::uint8_t> experimentFile,
                           std::span<const std::uint8_t> indexFile, std::string* error)
{
    const fs::path tx = Sibling(paths.experiment, ".tnxf");
    const fs::path ti = Sibling(paths.index, ".tnif");
    // Both copies complete on disk before either replaces its file.
    if (!platform::replaceFileContents(tx, experimentFile, error) ||
        !platform::replaceFileContents(ti, indexFile, error)) {
        RemoveIfPresent(tx);
        RemoveIfPresent(ti);
        return false;
    }
    if (!platform::renameFile(tx, paths.experiment, error, true)) {
        RemoveIfPresent(tx);
        RemoveIfPresent(ti);
        return false;
    }
    // From here the new experiment file is in place; a crash before the
    // second rename is finished by RecoverExperimentPair.
    if (!platform::renameFile(ti, paths.index, error, true)) return false;
    platform::markReadOnly(paths.experiment);
    platform::markReadOnly(paths.index);
    return true;
}

// Judges by what is left over: a lone .tnif means that the first rename was done and the second
// was not, while a .tnxf, with or without its partner, means that nothing was replaced. False
// means there was nothing to recover.
bool RecoverExperimentPair(const ExperimentPaths& paths)
{
    const fs::path tx = Sibling(paths.experiment, ".tnxf");
    const fs::path ti = Sibling(paths.index, ".tnif");
    const bool haveX = platform::FileExists(tx);
    const bool haveI = platform::FileExists(ti);
    if (!haveX && !haveI) return false;
    if (haveI && !haveX) {
        // The experiment file was replaced; its index was not yet.
        platform::renameFile(ti, paths.index, nullptr, true);
        platform::markReadOnly(paths.index);
        BRENNOT_LOG_CODED(storelog::kCountRecovered, "%s: an interrupted conversion was completed.",
                          paths.folder.c_str());
    } else {
        // Neither file was replaced: the old pair stands.
        RemoveIfPresent(tx);
        RemoveIfPresent(ti);
        BRENNOT_LOG_CODED(storelog::kCountRecovered, "%s: an interrupted conversion was undone.", paths.folder.c_str());
    }
    return true;
}

bool ConvertExperiment(HZN_ExperimentList& list, int index, const ConversionHooks& hooks, bool* changed,
                       std::string* error)
{
    // Stands in when the caller passes no flag, so that the code below can write to it without a
    // null test.
    bool dummy = false;
    if (!changed) changed = &dummy;
    *changed = false;
    HZN_Experiment* e = list.Experiment(index);
    if (!e) return Fail(error, "no experiment to convert");
    const ExperimentPaths paths(list.Root(), e->name);
    // Session files are written for the master overlay.
    const int overlay = list.GetCurrentOverlay();
    const int current = list.GetCurrentExperiment();
    // From here failures are collected in ok instead of returned at once, so that control reaches
    // the lines that put the selection back.
    list.SetCurrentExperiment(index);
    list.SetCurrentOverlay(0);
    bool ok = true;
    if (e->version < DatabaseVersion{4, 1, 2}) {
        ok = ConvertToOverlayLayout(list, *e, paths, error);
        *changed = ok;
    }
    // Not tied to a version: an experiment already at 4.1.3 still has its text settings converted.
    if (ok) ok = ConvertOverlaySettings(*e, paths, hooks, changed, error);
    if (ok && e->version < DatabaseVersion{4, 1, 3}) {
        // Without a hook the file is four zero bytes, an element count of 0, which
        // ApplyAnalysisParameters refuses without changing its list.
        const std::vector<std::uint8_t> bnap = hooks.analysisParameters ? hooks.analysisParameters()
                                                                        : std::vector<std::uint8_t>(4, 0);
        for (const auto& o : e->overlays) {
            const fs::path folder = paths.OverlayFolder(o->GetNumber());
            if (!platform::DirectoryExists(folder)) continue;
            ok = ok && SaveStoreFile(folder / (e->name + ".bnap"), bnap, error) &&
                 SaveStoreFile(folder / (e->name + ".bnes"), EncodeExcludedSessions(*e), error);
        }
        // The version is raised last, once every file of the step is there.
        std::vector<std::uint8_t> xf;
        // The first four bytes are overwritten in place with 4, 1, 3, 0. Nothing after them moves,
        // so the record positions in the index stay right. The size check keeps the writes inside
        // the buffer.
        if (ok && (ok = ReadWholeFile(paths.experiment, xf, error) && xf.size() >= 4)) {
            xf[0] = 4;
            xf[1] = 1;
            xf[2] = 3;
            xf[3] = 0;
            ok = SaveStoreFile(paths.experiment, xf, error);
            if (ok) e->version = {4, 1, 3};
        }
        *changed = *changed || ok;
    }
    list.SetCurrentExperiment(current);
    list.SetCurrentOverlay(overlay);
    // A run that failed later on may still have converted settings, so the reload depends on the
    // flag and not on ok.
    if (*changed) list.ReloadExperiment(index);
    return ok;
}

}  // namespace brennot

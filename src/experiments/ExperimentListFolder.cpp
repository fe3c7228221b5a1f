// Filling an experiment list from a database root folder.
#include <algorithm>
#include <system_error>

#include "platform/FileHelpers.h"
#include "experiments/ExperimentConversion.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/StoreLog.h"
#include "experiments/StoreNames.h"

namespace brennot {

using platform::ByteReader;

namespace {

// Longest experiment folder name the scan takes: name + ".bnxf" must still
// be a file name.
constexpr std::size_t kMaxFolderName = 250;

// An empty name has to be refused first, because folder / "" names the folder itself rather than a
// file in it.
bool ExistsIn(const std::filesystem::path& folder, const std::string& name)
{
    return !name.empty() && platform::FileExists(folder / name);
}

/// An experiment whose folder links outside the database is not taken:
/// saving its sessions' files would write where the link leads.
bool FolderStaysInside(const std::filesystem::path& root, const std::filesystem::path& folder, const std::string& name)
{
    std::filesystem::path link;
    if (StaysInsideRoot(root, folder, &link)) return true;
    BRENNOT_LOG_CODED(storelog::kOutsideRoot,
                      "Experiment \"%s\" is not used: \"%s\" leads outside the experiments folder \"%s\".",
                      name.c_str(), link.string().c_str(), root.string().c_str());
    return false;
}

}  // namespace

// Starts from an empty list each time. A missing root leaves the list empty but is still
// remembered in root_, which ReloadExperiment builds its paths from.
void HZN_ExperimentList::LoadFromFolder(const std::filesystem::path& root)
{
    ClearExperiments();
    root_ = root;
    if (!platform::DirectoryExists(root)) return;
    if (renamedFolderCheck_) renamedFolderCheck_(root);

    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read counts as no directory and is passed over. Symbolic
        // links are followed here, so a linked folder gets this far and is left to
        // FolderStaysInside.
        if (!entry.is_directory(typeError)) continue;
        names.push_back(entry.path().filename().string());
    }
    // The folder order of the file system is arbitrary; experiments with the
    // same number are listed by name.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // 250 characters plus the 5 of ".bnxf" make 255, the usual limit for one file name.
        if (!IsSafePathComponent(name, kMaxFolderName)) continue;
        if (std::any_of(experiments.begin(), experiments.end(), [&](const auto& e) { return e->name == name; }))
            continue;
        const ExperimentPaths p(root, name);
        if (!FolderStaysInside(root, p.folder, name)) continue;
        // Must come before the existence checks, so that they and the read see the pair as
        // recovery leaves it.
        RecoverExperimentPair(p);
        if (!platform::FileExists(p.experiment) || !platform::FileExists(p.index)) continue;
        std::string error;
        bool read = true;
        // The settings file decides first: where it exists, an empty overlay path is passed and
        // the overlay list is not read, even if present. A folder with neither file is skipped
        // without a log entry.
        if (platform::FileExists(p.settings))
            read = ReadExperiment(p.folder, name, p.experiment, p.index, {}, &error);
        else if (platform::FileExists(p.overlays))
            read = ReadExperiment(p.folder, name, p.experiment, p.index, p.overlays, &error);
        else
            continue;
        // One unreadable experiment is logged and the scan goes on; ReadExperiment has added
        // nothing to the list in that case.
        if (!read)
            BRENNOT_LOG_CODED(storelog::kDamagedFile, "Experiment \"%s\" cannot be read: %s", name.c_str(),
                              error.c_str());
    }
    SortByNumber();
}

bool HZN_ExperimentList::ReloadExperiment(int i, std::string* error)
{
    HZN_Experiment* old = Experiment(i);
    if (!old) return false;
    const std::string name = old->name;
    const ExperimentPaths p(root_, name);
    if (!FolderStaysInside(root_, p.folder, name)) {
        if (error) *error = "its folder leads outside the experiments folder";
        return false;
    }
    const bool earlier = platform::FileExists(p.settings);
    // A failed read leaves the old experiment in place. A successful one appends the new
    // experiment behind all others, so it is at the back for the swap below.
    if (!ReadExperiment(p.folder, name, p.experiment, p.index, earlier ? std::filesystem::path() : p.overlays, error))
        return false;
    // Taken before the move into slot i, which destroys the old experiment. The new one keeps its
    // slot and this flag, and the list is not sorted again.
    const bool opened = old->opened;
    experiments[static_cast<std::size_t>(i)] = std::move(experiments.back());
    experiments.pop_back();
    experiments[static_cast<std::size_t>(i)]->opened = opened;
    return true;
}

bool HZN_ExperimentList::ReadExperiment(const std::filesystem::path& folder, const std::string& name,
                                        const std::filesystem::path& experimentFile,
                                        const std::filesystem::path& indexFile,
                                        const std::filesystem::path& overlayFile, std::string* error)
{
    std::vector<std::uint8_t> xf, ix;
    if (!ReadWholeFile(experimentFile, xf, error) || !ReadWholeFile(indexFile, ix, error)) return false;
    auto e = std::make_unique<HZN_Experiment>();
    e->name = name;
    ByteReader r(xf);
    // The header comes first because the layout of each record depends on the version and
    // templates it puts into the experiment.
    if (!DecodeExperimentHeader(r, *e, error)) return false;
    std::vector<SessionIndexEntry> index;
    if (!DecodeSessionIndex(ix, index, error)) return false;

    const int sourceCount = SourceCount();
    const std::filesystem::path overlay0 = folder / "Overlays" / "0";
    for (const SessionIndexEntry& entry : index) {
        // The position must lie in 0 to size - 1: in a 300-byte file 299 passes and 300 fails. One
        // bad entry rejects the whole experiment.
        if (entry.position < 0 || static_cast<std::uint64_t>(entry.position) >= xf.size()) {
            if (error) *error = "session " + std::to_string(entry.identifier) + " lies outside the experiment file";
            return false;
        }
        ByteReader rec(xf);
        rec.Seek(static_cast<std::size_t>(entry.position));
        auto s = std::make_unique<HZN_Trial>();
        const RecordStatus status = DecodeSessionRecord(rec, *e, *s);
        // Skipped before anything is taken over, so a deleted session neither joins the list nor
        // changes lastSessionNumber.
        if (status == RecordStatus::kDeleted) continue;
        if (status == RecordStatus::kDamaged) {
            if (error) *error = "the record of session " + std::to_string(entry.identifier) + " is damaged";
            return false;
        }
        s->identifier = entry.identifier;
        s->recordPosition = entry.position;
        // Ends up as the number of the last live session in index order, not the highest: 3, 7, 5
        // leaves 5.
        e->lastSessionNumber = s->sessionNumber;
        // Source indexes count from 0 and the log counts from 1: with two sources, index 2 is out
        // of range and reported as source 3.
        if (s->sourceIndex >= sourceCount) {
            BRENNOT_LOG_CODED(storelog::kSourceRange,
                              "Session %d of \"%s\" was recorded by source %d, which is "
                              "not configured; it is left out of the analysis.",
                              s->sessionNumber, name.c_str(), s->sourceIndex + 1);
            s->included = false;
        }
        // A photometry source that does not exist (the count itself included) is none.
        for (std::int32_t& p : s->photometrySources)
            if (p >= sourceCount || p < -1) p = -1;
        // Must run before the names are joined to folders below. A name it clears then fails
        // ExistsIn as empty.
        RefuseUnsafeFileNames(*s);
        // From 4.1.2 on, scene and calibration are looked up in Overlays/0; in 4.1.1 the scene
        // lies in the experiment folder. Older versions have neither checked.
        if (e->IsVersionAtLeast4_1_2()) {
            if (!ExistsIn(overlay0, s->sceneFile) || !ExistsIn(overlay0, s->calibrationFile)) s->included = false;
        } else if (e->IsVersion4_1_1()) {
            if (!ExistsIn(folder, s->sceneFile)) s->included = false;
        }
        if (!ExistsIn(folder, s->trackFile)) s->included = false;
        // Sessions that are not included are still kept in the list; only the flag tells them
        // apart.
        e->sessions.push_back(std::move(s));
    }
    if (!overlayFile.empty() && e->IsVersionAtLeast4_1_2()) {
        std::vector<std::uint8_t> ov;
        // An overlay file that cannot be read is tolerated, but one that reads and does not decode
        // fails the experiment.
        if (ReadWholeFile(overlayFile, ov, nullptr) && !DecodeOverlayList(ov, *e, error)) return false;
    }
    // Appending is the last step, so no failure above leaves a partly read experiment in the list.
    experiments.push_back(std::move(e));
    return true;
}

}  // namespace brennot

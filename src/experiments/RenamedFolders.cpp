/*
 * Finds experiment folders whose name no longer matches the files inside and repairs them, either
 * by renaming the files after the folder or by renaming the folder back.
 * CheckRenamedExperimentFolders drives it: it takes the list of mismatches, has the caller's
 * callback ask the user about each one, then runs the chosen repair and reports a failure. The
 * file repair goes through several renames and keeps a list of those made, so that a failure part
 * way can be undone. The folder repair is a single rename and needs no such list.
 */
#include "experiments/RenamedFolders.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/FileHelpers.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/StoreLog.h"
#include "experiments/StoreNames.h"
#include "platform/FileOps.h"

namespace brennot {

namespace fs = std::filesystem;

// Settles the preselected option. Leaving stays as it is, and the folder option survives only
// while the original name is free; any other value becomes the file option. `originalUsable` must
// therefore be set before this call.
void RenameExperimentChoice::Init()
{
    if (choice == kLeave) return;
    if (choice != kRenameFolder || !originalUsable) choice = kRenameFiles;
}

std::string RenameExperimentChoice::IntroText() const
{
    return "It looks like experiment \"" + currentName +
           "\" has been renamed outside of the software. Because of that, it will be unusable.";
}

std::string RenameExperimentChoice::FilesOptionText() const
{
    return "Rename properly using current folder name (\"" + currentName + "\")";
}

std::string RenameExperimentChoice::FolderOptionText() const
{
    if (originalUsable) return "Rename using original name (\"" + originalName + "\")";
    return "Rename using original name (\"" + originalName +
           "\") - not posible, since Experiment with such name already exists.";
}

// A control that is none of the three options changes nothing, and neither does the folder option
// while the original name is taken, so `choice` cannot become a repair that is bound to be
// refused.
void RenameExperimentChoice::Choose(int control)
{
    if (control == kFilesOption) choice = kRenameFiles;
    if (control == kFolderOption && originalUsable) choice = kRenameFolder;
    if (control == kLeaveOption) choice = kLeave;
}

// Pairs each mismatched folder with the name its files still carry: folder "B" holding only
// "A.bnxf" gives {"B", "A"}. A root that cannot be opened gives an empty list.
std::vector<RenamedFolder> FindRenamedExperimentFolders(const fs::path& root)
{
    std::vector<RenamedFolder> out;
    std::error_code ec;
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.is_directory(ec)) folders.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting makes the questions come in the same order
    // on each run.
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : folders) {
        if (!IsSafePathComponent(name, 250)) continue;
        const ExperimentPaths own(root, name);
        // Both files must carry the folder's name for it to count as intact; with one of them
        // missing the folder is still examined.
        if (platform::FileExists(own.experiment) && platform::FileExists(own.index)) continue;
        std::vector<std::string> found;
        for (const auto& f : fs::directory_iterator(own.folder, ec)) {
            if (!f.is_regular_file(ec) || f.path().extension() != ".bnxf") continue;
            const std::string stem = f.path().stem().string();
            // The name comes from the folder's contents: a plain name only.
            if (stem != name && IsSafePathComponent(stem, kNameChars)) found.push_back(stem);
        }
        // With two or more candidate names the original cannot be told, and with none there is
        // nothing to go by, so such folders are left out.
        if (found.size() == 1) out.push_back({name, found.front()});
    }
    return out;
}

namespace {

const char* kCannotRename = "Cannot rename experiment.";
const char* kCannotRenameEsc = "Cannot rename experiment. Please press ESC to cancel.";

/// The renames a repair has made, undone in reverse when a later one fails,
/// so that a failed repair leaves the experiment as it found it.
using Renames = std::vector<std::pair<fs::path, fs::path>>;

// Renames one file and records it in `done` only once that succeeded, so Undo never touches a file
// that was not moved. An absent file is a failure only when `needed`; a file that is present but
// cannot be renamed fails either way.
bool Move(const fs::path& folder, const std::string& from, const std::string& to, const std::string& suffix,
          bool needed, const char* failure, std::string* message, Renames& done)
{
    // The suffix is joined as text, so a name with a dot keeps its tail: "Run.1" gives
    // "Run.1.bnxf".
    const fs::path source = folder / (from + suffix);
    if (!platform::FileExists(source)) {
        if (!needed) return true;
        if (message) *message = failure;
        return false;
    }
    std::string error;
    const fs::path target = folder / (to + suffix);
    if (platform::renameFile(source, target, &error, false)) {
        done.emplace_back(source, target);
        return true;
    }
    BRENNOT_LOG_CODED(storelog::kSaveFailed, "Cannot rename %s: %s", source.c_str(), error.c_str());
    if (message) *message = failure;
    return false;
}

void Undo(const Renames& done)
{
    // A rename that cannot be reverted is logged and the loop goes on, to restore as many files as
    // possible.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        std::string error;
        if (!platform::renameFile(it->second, it->first, &error, false))
            BRENNOT_LOG_CODED(storelog::kSaveFailed, "Cannot rename %s back: %s", it->second.c_str(), error.c_str());
    }
}

bool MoveAll(const fs::path& dir, const std::string& original, const std::string& folder, int sourceCount,
             std::string* message, Renames& done)
{
    auto move = [&](const fs::path& in, const std::string& suffix, bool needed, const char* failure) {
        return Move(in, original, folder, suffix, needed, failure, message, done);
    };
    // The two required files go first, so a folder lacking the first fails before anything has
    // moved.
    if (!move(dir, ".bnxf", true, kCannotRename) || !move(dir, ".bnif", true, kCannotRename) ||
        !move(dir, ".bnst", false, kCannotRename) || !move(dir, ".bnst.txt", false, kCannotRename) ||
        !move(dir, ".bnap", false, kCannotRename) || !move(dir, ".bnes", false, kCannotRename))
        return false;
    // Numbers start at 1 and sit between name and suffix: with two sources, "A1.bnbg" and
    // "A2.bnbg" become "B1.bnbg" and "B2.bnbg".
    for (int i = 1; i <= sourceCount; ++i)
        if (!move(dir, std::to_string(i) + ".bnbg", false, kCannotRename)) return false;
    if (!move(dir, ".bnbg", false, kCannotRename) || !move(dir, ".bnov", false, kCannotRename)) return false;
    std::error_code ec;
    // Without an "Overlays" folder the iterator starts at its end, so the loop is skipped and the
    // repair still succeeds.
    for (const auto& entry : fs::directory_iterator(dir / "Overlays", ec)) {
        if (!entry.is_directory(ec)) continue;
        const fs::path& o = entry.path();
        if (!move(o, ".bnst", false, kCannotRename)) return false;
        for (const char* suffix : {".bnst.txt", ".bnes", ".bnap", ".bnbg"})
            if (!move(o, suffix, false, kCannotRenameEsc)) return false;
        for (int h = 0; h < sourceCount; ++h)
            if (!move(o, std::to_string(h + 1) + ".bnbg", false, kCannotRenameEsc)) return false;
    }
    return true;
}

}  // namespace

bool RenameExperimentFiles(const fs::path& root, const std::string& original, const std::string& folder,
                           int sourceCount, std::string* message)
{
    if (!IsSafePathComponent(original, kNameChars) || !IsSafePathComponent(folder, 250)) {
        if (message) *message = kCannotRename;
        return false;
    }
    Renames done;
    if (MoveAll(root / folder, original, folder, sourceCount, message, done)) return true;
    Undo(done);
    return false;
}

bool RenameExperimentFolder(const fs::path& root, const std::string& original, const std::string& folder,
                            std::string* message)
{
    std::error_code ec;
    // Tested again here although the dialog was already told whether the name is free, since the
    // folder may have appeared while the user was deciding.
    const fs::path target = root / original;
    // rename() would replace an empty folder of that name.
    if (!IsSafePathComponent(original, kNameChars) || fs::exists(target, ec)) {
        if (message) *message = kCannotRenameEsc;
        return false;
    }
    fs::rename(root / folder, target, ec);
    if (ec) {
        if (message) *message = kCannotRenameEsc;
        return false;
    }
    return true;
}

void CheckRenamedExperimentFolders(const fs::path& root, int sourceCount, bool& offer,
                                   const std::function<bool(RenameExperimentChoice&)>& ask,
                                   const std::function<void(const std::string&)>& tell)
{
    for (const RenamedFolder& r : FindRenamedExperimentFolders(root)) {
        if (!offer) return;
        RenameExperimentChoice dialog;
        dialog.currentName = r.folder;
        dialog.originalName = r.original;
        std::error_code ec;
        // Tested inside the loop because an earlier repair can take the name: if "B" and "C" both
        // hold "A.bnxf" and "B" was renamed to "A", the folder option is closed for "C".
        dialog.originalUsable = !fs::exists(root / r.original, ec);
        dialog.Init();
        // A dismissed dialog skips this folder only; its "do not offer again" setting is not taken
        // over.
        if (!ask(dialog)) continue;
        // Takes effect from the next folder on; the repair chosen in this dialog is still carried
        // out.
        offer = !dialog.doNotOfferAgain;
        std::string message;
        bool ok = true;
        if (dialog.choice == RenameExperimentChoice::kRenameFiles)
            ok = RenameExperimentFiles(root, r.original, r.folder, sourceCount, &message);
        else if (dialog.choice == RenameExperimentChoice::kRenameFolder)
            ok = RenameExperimentFolder(root, r.original, r.folder, &message);
        if (!ok && tell) tell(message);
    }
}

}  // namespace brennot

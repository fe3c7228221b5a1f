#pragma once
// Experiment folders renamed outside the program: the folder's own-named
// experiment files are missing, and the files inside carry the old name.
// The repair either renames the files after the folder or gives the folder
// its old name back. The dialog's logic lives in RenameExperimentChoice;
// its window only shows it.
//
// Threading: user-interface thread, during the root-folder scan.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brennot {

/// The state and texts of the renamed-experiment dialog.
class RenameExperimentChoice {
public:
    enum Choice : int { kRenameFiles = 0, kRenameFolder = 1, kLeave = 2 };
    enum Control : int { kFilesOption = 1169, kFolderOption = 1170, kLeaveOption = 1171 };

    std::string currentName;     ///< the folder's present name
    std::string originalName;    ///< the name the files inside carry
    bool originalUsable = true;  ///< no folder of the original name exists
    int choice = kRenameFiles;
    bool doNotOfferAgain = false;

    /// Set-up: a choice the dialog cannot offer becomes kRenameFiles.
    void Init();
    std::string IntroText() const;
    std::string FilesOptionText() const;
    std::string FolderOptionText() const;
    bool FolderOptionEnabled() const { return originalUsable; }
    /// A radio button clicked.
    void Choose(int control);
};

struct RenamedFolder {
    std::string folder;    ///< the folder's present name
    std::string original;  ///< the experiment name its files carry
};

/// Folders of the root whose own-named experiment files are incomplete but
/// that hold one experiment file of another (plain) name.
std::vector<RenamedFolder> FindRenamedExperimentFolders(const std::filesystem::path& root);

/// Renames every experiment file inside root/folder from `original` to
/// `folder` (experiment file, index, settings and its text form, the
/// background images, the overlay list, and the files of every overlay
/// folder). Existing files are never overwritten. False with the message
/// shown to the user; files renamed before a failure keep their new names.
bool RenameExperimentFiles(const std::filesystem::path& root, const std::string& original, const std::string& folder,
                           int sourceCount, std::string* message);
/// Moves root/folder to root/original; refused when that exists.
bool RenameExperimentFolder(const std::filesystem::path& root, const std::string& original, const std::string& folder,
                            std::string* message);

/// The scan's check: for every renamed folder while `offer` is on, `ask`
/// shows the dialog (false: cancelled) and the chosen repair is applied; a
/// failed repair's message goes to `tell`.
void CheckRenamedExperimentFolders(const std::filesystem::path& root, int sourceCount, bool& offer,
                                   const std::function<bool(RenameExperimentChoice&)>& ask,
                                   const std::function<void(const std::string&)>& tell = {});

}  // namespace brennot

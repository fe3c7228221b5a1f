#pragma once
// What the experiments view does to an experiment's folder and files: the
// rename of an experiment in the layout of its database version (every move
// checked before the first is made, the moves made undone when one fails),
// the delete of its folder (links are removed, never followed), and the
// in-place writes of one descriptor name, value or the comment into the
// experiment file (checked against the experiment in memory first).
//
// Threading: user-interface thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "experiments/HZN_Experiment.h"

namespace brennot {

/// The two refusals of a rename.
inline constexpr const char* kRenameFailedA = "Cannot rename experiment. Please press ESC to cancel.";
inline constexpr const char* kRenameFailedB = "Cannot rename experiment.Please press ESC to cancel.";

/// Renames experiment `e` (folder root/e.name) to `newName`: the files and
/// folder its version keeps (backgrounds of `sourceCount` sources, the
/// experiment, index and overlay files, each overlay's settings, excluded
/// sessions and analysis parameters). A name that is not one plain path
/// component, a target that exists, or a move that fails leaves everything
/// as it was; `message` then gets the refusal to show. On success e.name is
/// the new name. The same name is no rename (true, nothing moved).
/// `move` makes each move (a rename that never replaces; unset: the file
/// system's rename).
using PathMove = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;
bool RenameStoredExperiment(const std::filesystem::path& root, HZN_Experiment& e, const std::string& newName,
                            int sourceCount, std::string* message, const PathMove& move = {});

/// Deletes root/name with everything in it. A link inside is removed as a
/// link: what it leads to is never entered, changed or deleted. Refused
/// (false, nothing deleted) for a name that is not one plain path component
/// or a folder that is itself a link. Files are made writable first.
bool DeleteExperimentFolder(const std::filesystem::path& root, const std::string& name, std::string* error);

/// Deletes a folder tree below `folder` without following links (the
/// folder itself stays when `keepTop`).
void DeleteFolderTree(const std::filesystem::path& folder, bool keepTop);

/// Where the fields of an experiment file lie, by the kinds of its records
/// in file order (integer 4, float 4, text 30, comment 200 bytes after the
/// 44 of name and kind). -1 when there is no such field.
struct DescriptorOffsets {
    /// The name of descriptor k (the k-th record that is not a comment).
    static std::int64_t Name(const HZN_Experiment& e, int k);
    static std::int64_t Value(const HZN_Experiment& e, int k);
    /// The text of the first comment record.
    static std::int64_t Comment(const HZN_Experiment& e);
};

/// The in-place writers: the file's header must hold the experiment's
/// version and record kinds and be long enough, then the one field is
/// written and flushed (the file read-only again afterwards). False with
/// the reason in `error`; the file is not changed then.
bool WriteDescriptorNameInPlace(const std::filesystem::path& root, const HZN_Experiment& e, int k, std::string* error);
bool WriteDescriptorValueInPlace(const std::filesystem::path& root, const HZN_Experiment& e, int k, std::string* error);
bool WriteExperimentCommentInPlace(const std::filesystem::path& root, const HZN_Experiment& e, std::string* error);

/// Where a session record's variable `t` (in template order) lies from the
/// record's start, in the layout the store writes and reads for the
/// experiment's version (the fixed fields, then every template's value:
/// integer and float 4 bytes, text 30, comment 200). -1 for no such template.
std::int64_t SessionVariableOffset(const HZN_Experiment& e, int t);
/// Writes session `k`'s value of variable `t` into its record in the
/// experiment file, in place. The session index must still name the
/// session at its position, and the record there must be its live record
/// (number and status 1); otherwise, or when the file cannot be opened for
/// update or the write falls short, nothing is taken as written: false with
/// the reason. The file is read-only again afterwards.
bool WriteSessionVariableInPlace(const std::filesystem::path& root, const HZN_Experiment& e, int k, int t,
                                 std::string* error);
/// The template index of the first comment variable (-1 for none).
int SessionCommentTemplate(const HZN_Experiment& e);
/// The session variable `t` of the experiment (its name and kind; null for none).
const HZN_BasicDescr* SessionTemplate(const HZN_Experiment& e, int t);
/// Session `s`'s variable of template `t` (null when it has none).
HZN_BasicDescr* SessionVariable(const HZN_Experiment& e, HZN_Trial& s, int t);
const HZN_BasicDescr* SessionVariable(const HZN_Experiment& e, const HZN_Trial& s, int t);

}  // namespace brennot

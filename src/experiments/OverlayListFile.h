#pragma once
// The overlay list of an experiment (<experiment>.bnov: i32 count, then per
// overlay i32 folder number, 40-byte name, 200-byte comment) and the
// overlay manager's work on the current experiment: add an overlay copied
// from any overlay of any experiment, rename, comment, make current and
// delete (the master overlay, number 0 at row 0, is kept).
//
// Every change of the list file is a safe replacement of the whole file
// (a crash leaves the old list or the new one, never half of either),
// written only after the overlay folder it names exists with its copies;
// files are kept read-only, folders never (a user must be able to add and
// delete files in them).
//
// Threading: user-interface thread.

#include <filesystem>
#include <string>
#include <vector>

#include "experiments/HZN_Experiment.h"

namespace brennot {

class HZN_ExperimentList;

class OverlayListFile {
public:
    explicit OverlayListFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& Path() const { return path_; }

    /// The experiment's overlays from the file. False with a message.
    bool Read(HZN_Experiment& e, std::string* error = nullptr) const;
    /// The whole list of the experiment, by safe replacement, read-only.
    bool Rewrite(const HZN_Experiment& e, std::string* error = nullptr) const;
    /// The name or comment of the overlay with folder number `number`
    /// changed in the file (the other records as they are on disk). False
    /// when the file has no such overlay or cannot be written.
    bool PatchName(std::int32_t number, const std::string& name, std::string* error = nullptr) const;
    bool PatchComment(std::int32_t number, const std::string& comment, std::string* error = nullptr) const;

private:
    bool Patch(std::int32_t number, std::size_t offset, std::size_t width, const std::string& text,
               std::string* error) const;
    std::filesystem::path path_;
};

/// What the overlay manager asks of the main frame's settings loaders.
class OverlaySettingsPort {
public:
    virtual ~OverlaySettingsPort() = default;
    /// Whether the settings file of another overlay can be taken (loaded
    /// with the list's loading-overlay flag raised; refusals are shown by
    /// the loader). Its analysis parameters are applied on success.
    virtual bool CheckOverlaySettings(const std::filesystem::path& settings, const std::filesystem::path& analysis) = 0;
    /// Makes the live settings those of the file (the current overlay's).
    virtual bool ApplyOverlaySettings(const std::filesystem::path& settings) = 0;
    /// The current session, when there is one, is loaded again.
    virtual void ReloadCurrentSession() {}
};

/// A row of the existing-overlays table.
struct OverlayRow {
    std::int32_t number = -1;
    std::string name;
    std::string comment;
    bool current = false;
};

class OverlayManager {
public:
    /// `list` is the experiment list with the current experiment; `browsing`
    /// the second list the manager adds from, filled from `browsedRoot`.
    OverlayManager(HZN_ExperimentList& list, HZN_ExperimentList& browsing, OverlaySettingsPort& port);

    std::vector<OverlayRow> Rows() const;
    /// The current experiment (null: none) and the folder it lies in.
    const HZN_Experiment* CurrentExperiment() const { return Current(); }
    std::filesystem::path Root() const;
    int Selected() const { return selected_; }
    /// A row of the table chosen (-1 none).
    void SelectRow(int row) { selected_ = row; }
    bool CanDelete() const { return selected_ > 0 && selected_ < RowCount(); }
    bool CanSetCurrent() const;
    int RowCount() const;

    /// False with the refusal in `message` ("Overlay name cannot be blank",
    /// the duplicate text, or the master overlay's).
    bool Rename(int row, const std::string& name, std::string* message = nullptr);
    bool SetComment(int row, const std::string& comment, std::string* message = nullptr);
    /// The selected overlay's settings become the live ones and it is current.
    bool SetCurrent(std::string* message = nullptr);
    /// The selected overlay goes (not the master): its files and folder, its
    /// entry; a current one leaves the master current with its settings.
    bool Delete(std::string* message = nullptr);
    /// A new overlay "Overlay <n>" from overlay `overlay` of experiment
    /// `experiment` of the browsing list (database 4.1.3 or later), its
    /// files copied under the current experiment's name. False (nothing
    /// added, nothing left on disk) when its settings are refused or a copy fails.
    bool Add(int experiment, int overlay, const std::filesystem::path& browsedRoot, std::string* message = nullptr);

private:
    HZN_Experiment* Current() const;
    std::filesystem::path Folder() const;
    OverlayListFile ListFile() const;

    HZN_ExperimentList& list_;
    HZN_ExperimentList& browsing_;
    OverlaySettingsPort& port_;
    int selected_ = -1;
};

inline constexpr const char* kOverlayNameBlank = "Overlay name cannot be blank";
inline constexpr const char* kOverlayNameTaken =
    "Overlay with such name already exists. Please select a different name.";

}  // namespace brennot

#pragma once
// The overlays of the experiments of a chosen folder, as the overlay
// dialogs list them: per experiment of database 4.1.3 or later a heading
// row (it stands for the experiment's master overlay), then one row per
// overlay whose folder exists. The browsing experiment list holds what the
// rows show; a chosen row makes its experiment and overlay current there.
//
// Threading: user-interface thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "experiments/NewExperimentForm.h"

namespace brennot {

struct OverlayBrowserRow {
    int group = 0;        // 0 an experiment's heading, 1 an overlay
    int experiment = -1;  // index in the browsing list
    int overlay = -1;     // index in the experiment's overlays (heading: 0)
    std::string name;     // the quoted experiment name, or the overlay's name
    std::string comment;
};

class OverlayBrowser : public OverlayChoice {
public:
    explicit OverlayBrowser(HZN_ExperimentList& list) : OverlayChoice(list), list_(list) {}

    /// Fills the browsing list from `folder` and keeps it as the browsed folder.
    void Browse(const std::filesystem::path& folder);
    const std::filesystem::path& Folder() const { return folder_; }
    /// "Current Folder: <folder>".
    std::string FolderText() const;
    const std::vector<OverlayBrowserRow>& Rows() const { return rows_; }
    /// Browse, the experiment and overlay current before (by name and
    /// folder number) current again when the folder still holds them.
    void BrowseKeepingChoice(const std::filesystem::path& folder);
    /// The row of the browsing list's current experiment and overlay (-1 none).
    int ChosenRow() const;
    /// What the current choice gives, as Pick would, when its experiment is
    /// of 4.1.3 or later and its settings file exists; nothing otherwise.
    std::optional<ChosenOverlay> CurrentChoice() const;
    /// The rows again from the browsing list (after an overlay was added or deleted).
    void Refresh() { Fill(); }

    /// The overlay a row stands for becomes current in the browsing list
    /// (a heading row: the master overlay). False for a row of nothing.
    bool ChooseRow(int row);
    /// The settings file, analysis parameters and browsed folder of an
    /// overlay row (heading rows choose nothing) of an experiment of 4.1.3
    /// or later, once `compatible` accepted the settings file; nothing
    /// otherwise, and the previous choice stays current.
    std::optional<ChosenOverlay> Pick(int row, const std::function<bool(const std::filesystem::path&)>& compatible);

private:
    void Fill();

    HZN_ExperimentList& list_;
    std::filesystem::path folder_;
    std::vector<OverlayBrowserRow> rows_;
};

}  // namespace brennot

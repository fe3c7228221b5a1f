#pragma once
// What the new-experiment dialog collects and checks, without its window:
// the name, the descriptors with their values, the comment, the session
// variables, the default number of sources in file mode and what the
// settings are based on. Accept() runs the checks in the dialog's order and
// returns the refusal to show, or nothing when the experiment can be made.
// OverlayChoice is the overlay chooser's logic over the browsing list (the
// second experiment list, which only the overlay dialogs fill), and
// CreateNewExperiment makes the accepted form's experiment on disk.
//
// Threading: user-interface thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "experiments/HZN_Experiment.h"

namespace brennot {

class HZN_ExperimentList;

/// The overlay the overlay chooser returned.
struct ChosenOverlay {
    std::string name, description;
    std::filesystem::path folder;
    std::string experiment;  ///< empty when the chooser left none current
    /// The overlay's settings file and analysis parameters, and the folder
    /// of experiments it was chosen in.
    std::filesystem::path settings, analysis, browsedFolder;
};

class NewExperimentForm {
public:
    enum BasedOn : int { kFactoryDefaults = 0, kOverlay = 1, kSettingsFile = 2 };

    NewExperimentForm(std::filesystem::path root, const HZN_ExperimentList* list, int sourceCount, bool fileSources,
                      int defaultSources);

    // ---- Descriptors and variables (the two grids) ----------------------
    /// Appends an empty text or numeric descriptor; the refusal otherwise.
    std::string AddDescriptor(bool text);
    std::string AddVariable(bool text);
    void DeleteDescriptor(int row);
    void DeleteVariable(int row);
    /// False with the duplicate-name message; the old name stays.
    bool SetDescriptorName(int row, const std::string& name, std::string* refusal = nullptr);
    bool SetVariableName(int row, const std::string& name, std::string* refusal = nullptr);
    /// Text kept as typed, numbers converted (C locale).
    void SetDescriptorValue(int row, const std::string& text);
    int DescriptorCount() const { return static_cast<int>(descriptors_.size()); }
    int VariableCount() const { return static_cast<int>(variables_.size()); }
    const HZN_BasicDescr& Descriptor(int row) const { return *descriptors_.at(static_cast<std::size_t>(row)); }
    const HZN_BasicDescr& Variable(int row) const { return *variables_.at(static_cast<std::size_t>(row)); }

    // ---- Based on -------------------------------------------------------
    /// The list the overlay chooser browses; a change of what the
    /// experiment is based on leaves no experiment or overlay current there.
    void SetBrowsingList(HZN_ExperimentList* list) { browsing_ = list; }
    /// Also forgets the chosen overlay.
    void SetBasedOn(int kind);
    int GetBasedOn() const { return basedOn_; }
    /// The overlay chosen in the overlay chooser (empty experiment: none).
    void ChooseOverlay(std::string name, std::string description, std::filesystem::path folder, std::string experiment);
    const std::string& OverlayExperiment() const { return overlayExperiment_; }
    const std::filesystem::path& OverlayFolder() const { return overlayFolder_; }
    /// The settings file chosen for base 2 (empty: none).
    void ChooseSettingsFile(std::filesystem::path file) { settingsFile_ = std::move(file); }
    const std::filesystem::path& SettingsFile() const { return settingsFile_; }
    std::string BasedOnText() const;
    bool SourcesListEnabled() const { return fileSources_; }
    /// The entries of the default-sources list: 1 to this.
    int SourceCount() const { return sourceCount_; }
    /// Whether descriptor `row` has been given a value (text typed, or a
    /// number that converted).
    bool IsDescriptorValueSet(int row) const
    {
        return row >= 0 && row < DescriptorCount() && valueSet_[static_cast<std::size_t>(row)];
    }

    // ---- OK -------------------------------------------------------------
    /// The checks of OK; empty when all pass (the comment entries are then
    /// added once).
    std::string Accept();
    /// The experiment to create (after Accept), numbered `number`.
    std::unique_ptr<HZN_Experiment> MakeExperiment(std::int32_t number) const;

    std::string name;
    std::string comment;
    int defaultSources;  ///< 1 to the number of sources

private:
    std::filesystem::path root_;
    const HZN_ExperimentList* list_;
    HZN_ExperimentList* browsing_ = nullptr;
    int sourceCount_;
    bool fileSources_;
    DescriptorList descriptors_;
    std::vector<bool> valueSet_;
    DescriptorList variables_;
    DescriptorList experimentComments_;
    DescriptorList sessionComments_;
    int basedOn_ = kFactoryDefaults;
    std::string overlayName_, overlayDescription_, overlayExperiment_;
    std::filesystem::path overlayFolder_;
    std::filesystem::path settingsFile_;
};

/// The overlay chooser over the browsing list: the experiments of a database
/// root and the overlays of the one selected; the selection is left current
/// in the list, where the chooser's caller takes it.
class OverlayChoice {
public:
    explicit OverlayChoice(HZN_ExperimentList& list) : list_(list) {}

    /// Fills the list from the root folder; nothing is current.
    void Load(const std::filesystem::path& root);
    int ExperimentCount() const;
    const HZN_Experiment* Experiment(int i) const;
    /// The overlays of the current experiment.
    int OverlayCount() const;
    const HZN_Overlay* Overlay(int j) const;
    /// Makes experiment i current (-1: none) with no overlay current.
    void SelectExperiment(int i);
    void SelectOverlay(int j);
    /// The current overlay of the current experiment; the experiment name
    /// stays empty when either is missing.
    ChosenOverlay Chosen() const;

private:
    HZN_ExperimentList& list_;
};

inline constexpr const char* kOverlayFilesMissing =
    "Cannot find all required files in the selected overlay to create a new experiment - the new experiment will be "
    "based on factory defaults.";

struct NewExperimentResult {
    HZN_Experiment* experiment = nullptr;  ///< in the list; null when nothing was made
    std::string notice;                    ///< to show, also when the experiment was made
    std::string error;                     ///< why nothing (or not everything) was made
};

/// The bytes of a settings file of the factory defaults for the running
/// sources (empty: none can be made).
using FactorySettings = std::function<std::vector<std::uint8_t>()>;

/// Makes the accepted form's experiment: its folder and files under the
/// list's root, added to the list. Based on an overlay, the master overlay
/// takes over the chosen overlay's settings, analysis parameters, excluded
/// sessions and the backgrounds it holds (the sources' own, and the single
/// background of the earlier layout) under the new name; when one of the
/// first three is missing nothing is copied and the notice says so and
/// names the files missing. Otherwise the master overlay starts from the factory
/// defaults: the settings `factory` gives, the whole-arena analysis element
/// alone and no excluded session. Based on a settings file, the master
/// overlay's settings are a copy of it with no excluded session (and no
/// analysis parameters); a file that cannot be read gives the notice and
/// the factory defaults.
NewExperimentResult CreateNewExperiment(HZN_ExperimentList& list, const NewExperimentForm& form,
                                        const FactorySettings& factory = {});

}  // namespace brennot

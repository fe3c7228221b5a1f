#pragma once
// What the new-experiment dialog collects and checks, without its window:
// the name, the descriptors with their values, the comment, the session
// variables, the default number of sources in file mode and what the
// settings are based on. Accept() runs the checks in the dialog's order and
// returns the refusal to show, or nothing when the experiment can be made.
//
// Threading: user-interface thread.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "experiments/HZN_Experiment.h"

namespace brennot {

class HZN_ExperimentList;

class NewExperimentForm {
public:
    enum BasedOn : int { kFactoryDefaults = 0, kOverlay = 1 };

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
    void SetBasedOn(int kind);
    int GetBasedOn() const { return basedOn_; }
    /// The overlay chosen in the overlay chooser (empty experiment: none).
    void ChooseOverlay(std::string name, std::string description, std::filesystem::path folder, std::string experiment);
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
};

}  // namespace brennot

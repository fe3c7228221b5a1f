/*
 * Lists a folder's experiments and overlays as table rows and turns a chosen row into the file
 * paths of an overlay. Browse loads the folder into the browsing list and Fill rebuilds the rows
 * from it. Rows hold indexes into that list, not pointers, so they are meaningful only until the
 * list changes and Fill runs again. ChooseRow and Pick go from a row to the list's current choice,
 * while ChosenRow and CurrentChoice start from that choice.
 */
#include "experiments/OverlayBrowser.h"

#include <system_error>

#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"

namespace brennot {

void OverlayBrowser::Browse(const std::filesystem::path& folder)
{
    folder_ = folder;
    Load(folder);
    Fill();
}

std::string OverlayBrowser::FolderText() const { return "Current Folder: " + folder_.string(); }

// Needs folder_ to be set, because the overlay folders are looked up on disk beneath it; Browse
// therefore stores the folder before calling this.
void OverlayBrowser::Fill()
{
    rows_.clear();
    for (int i = 0; i < list_.ExperimentCount(); ++i) {
        const HZN_Experiment* e = list_.Experiment(i);
        if (!e || !e->IsVersionAtLeast4_1_3()) continue;
        rows_.push_back({0, i, 0, "\"" + e->name + "\"", {}});
        const ExperimentPaths paths(folder_, e->name);
        for (std::size_t j = 0; j < e->overlays.size(); ++j) {
            const HZN_Overlay& o = *e->overlays[j];
            std::error_code ec;
            // The error_code form makes a folder that cannot be examined count as absent instead
            // of throwing. The row keeps j, the index in the overlays: with overlays 0, 1 and 2
            // and the folder of 1 gone, the rows hold 0 and 2.
            if (!std::filesystem::is_directory(paths.OverlayFolder(o.GetNumber()), ec)) continue;
            rows_.push_back({1, i, static_cast<int>(j), o.GetName(), o.GetDescription()});
        }
    }
}

void OverlayBrowser::BrowseKeepingChoice(const std::filesystem::path& folder)
{
    const HZN_Experiment* e = list_.CurrentExperiment();
    const HZN_Overlay* o = Overlay(list_.GetCurrentOverlay());
    // Name and number are copied out before Browse, since loading refills the list that e and o
    // point into.
    const std::string experiment = e ? e->name : std::string();
    const std::int32_t number = o ? o->GetNumber() : -1;
    Browse(folder);
    if (experiment.empty()) return;
    for (int i = 0; i < list_.ExperimentCount(); ++i) {
        const HZN_Experiment* x = list_.Experiment(i);
        if (!x || x->name != experiment) continue;
        SelectExperiment(i);
        for (std::size_t j = 0; j < x->overlays.size(); ++j)
            if (x->overlays[j]->GetNumber() == number) SelectOverlay(static_cast<int>(j));
        return;
    }
}

// Heading rows are never returned, even for the master overlay, and a current overlay whose folder
// had no row gives -1.
int OverlayBrowser::ChosenRow() const
{
    const int experiment = list_.GetCurrentExperiment(), overlay = list_.GetCurrentOverlay();
    if (experiment < 0 || overlay < 0) return -1;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].group == 1 && rows_[r].experiment == experiment && rows_[r].overlay == overlay)
            return static_cast<int>(r);
    return -1;
}

std::optional<ChosenOverlay> OverlayBrowser::CurrentChoice() const
{
    const HZN_Experiment* e = list_.CurrentExperiment();
    const HZN_Overlay* o = Overlay(list_.GetCurrentOverlay());
    if (!e || !o || !e->IsVersionAtLeast4_1_3()) return std::nullopt;
    const std::filesystem::path folder = ExperimentPaths(folder_, e->name).OverlayFolder(o->GetNumber());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(folder / (e->name + ".bnst"), ec)) return std::nullopt;
    ChosenOverlay c = Chosen();
    c.settings = folder / (e->name + ".bnst");
    c.analysis = folder / (e->name + ".bnap");
    c.browsedFolder = folder_;
    return c;
}

bool OverlayBrowser::ChooseRow(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    const OverlayBrowserRow& r = rows_[static_cast<std::size_t>(row)];
    SelectExperiment(r.experiment);
    SelectOverlay(r.overlay);
    return true;
}

std::optional<ChosenOverlay> OverlayBrowser::Pick(int row,
                                                  const std::function<bool(const std::filesystem::path&)>& compatible)
{
    if (row < 0 || row >= static_cast<int>(rows_.size())) return std::nullopt;
    const OverlayBrowserRow& r = rows_[static_cast<std::size_t>(row)];
    const HZN_Experiment* e = list_.Experiment(r.experiment);
    // A heading also carries overlay index 0, so the group has to be tested to keep it from being
    // picked as the master.
    if (r.group != 1 || !e || !e->IsVersionAtLeast4_1_3()) return std::nullopt;
    const HZN_Overlay& o = *e->overlays[static_cast<std::size_t>(r.overlay)];
    const std::filesystem::path folder = ExperimentPaths(folder_, e->name).OverlayFolder(o.GetNumber());
    const std::filesystem::path settings = folder / (e->name + ".bnst");
    // The flag is up just while the caller's check reads the settings file. An empty function
    // accepts every file.
    list_.SetLoadingOverlay(true);
    const bool ok = !compatible || compatible(settings);
    list_.SetLoadingOverlay(false);
    if (!ok) return std::nullopt;
    // The choice moves only after acceptance, which is what leaves the previous one current on a
    // refusal.
    ChooseRow(row);
    ChosenOverlay c = Chosen();
    c.settings = settings;
    c.analysis = folder / (e->name + ".bnap");
    c.browsedFolder = folder_;
    return c;
}

}  // namespace brennot

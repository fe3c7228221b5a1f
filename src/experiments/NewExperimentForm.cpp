/*
 * Collects a new experiment's settings and turns them into an experiment on disk. The form gathers
 * names, values and a base for the settings, and refuses bad input with message strings, an empty
 * string meaning success. Accept has to succeed before MakeExperiment, because it trims the name
 * and builds the comment entries that MakeExperiment clones. The overlay chooser keeps its
 * selection in the browsing list, which the form resets whenever the base changes.
 * CreateNewExperiment reads its source files first, then makes the folder, fills the master
 * overlay and hands the experiment to the list, turning to factory defaults when the chosen base
 * cannot be used.
 */
#include "experiments/NewExperimentForm.h"

#include <system_error>

#include "experiments/AnalysisFiles.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/SceneFiles.h"
#include "experiments/StoreNames.h"
#include "platform/CLocale.h"

namespace brennot {

namespace {

std::unique_ptr<HZN_BasicDescr> Make(bool text) { return HZN_BasicDescr::Create(text ? kDescrText : kDescrFloat); }

std::string Trim(const std::string& s)
{
    // Strips spaces only; tabs and other blanks stay. For " ab " the first kept index is 1 and the
    // last is 2, so the length is 2 - 1 + 1 = 2. A string of nothing but spaces gives an empty
    // result, which Accept relies on for its second blank test.
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// `except` is the row being renamed; skipping it lets a row be given the name it already has.
bool NameTaken(const DescriptorList& list, int except, const std::string& name)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (static_cast<int>(i) != except && list[i]->GetName() == name) return true;
    return false;
}

}  // namespace

// `list` is kept as a plain pointer and read again in Accept, so it must outlive the form unless
// it is null. `sources` is stored unchecked; Accept brings it into range.
NewExperimentForm::NewExperimentForm(std::filesystem::path root, const HZN_ExperimentList* list, int sourceCount,
                                     bool fileSources, int sources)
    : defaultSources(sources), root_(std::move(root)), list_(list), sourceCount_(sourceCount), fileSources_(fileSources)
{
}

std::string NewExperimentForm::AddDescriptor(bool text)
{
    if (descriptors_.size() >= static_cast<std::size_t>(kMaxDescriptors))
        return "Experiment cannot have more than 20 descriptors.";
    // Only the last row is tested here, which keeps unfinished rows from piling up. An earlier row
    // can still be renamed to blank or lose its value afterwards, so Accept goes through all of
    // them again.
    if (!descriptors_.empty()) {
        if (descriptors_.back()->GetName().empty())
            return "Cannot add new experiment descriptor since the last added one doesn't have name.";
        if (!valueSet_.back())
            return "Cannot add new experiment descriptor since the last added one doesn't have value.";
    }
    descriptors_.push_back(Make(text));
    // valueSet_ runs parallel to descriptors_: entry i tells whether descriptor i has a value.
    // Each add or delete must change both, or the flags would describe the wrong rows.
    valueSet_.push_back(false);
    return std::string();
}

std::string NewExperimentForm::AddVariable(bool text)
{
    if (variables_.size() >= static_cast<std::size_t>(kMaxSessionVariables))
        return "Sessions cannot have more than 20 variables.";
    if (!variables_.empty() && variables_.back()->GetName().empty())
        return "Cannot add new session variable since the last added one doesn't have name.";
    variables_.push_back(Make(text));
    return std::string();
}

void NewExperimentForm::DeleteDescriptor(int row)
{
    if (row < 0 || row >= DescriptorCount()) return;
    descriptors_.erase(descriptors_.begin() + row);
    valueSet_.erase(valueSet_.begin() + row);
}

void NewExperimentForm::DeleteVariable(int row)
{
    if (row >= 0 && row < VariableCount()) variables_.erase(variables_.begin() + row);
}

bool NewExperimentForm::SetDescriptorName(int row, const std::string& n, std::string* refusal)
{
    // A row out of range returns false and leaves `refusal` untouched, so a caller can get false
    // without a message. Only a duplicate name fills it.
    if (row < 0 || row >= DescriptorCount()) return false;
    if (NameTaken(descriptors_, row, n)) {
        if (refusal) *refusal = "Descriptor with such name already exists. Please pick up a different name";
        return false;
    }
    descriptors_[static_cast<std::size_t>(row)]->SetName(n);
    return true;
}

bool NewExperimentForm::SetVariableName(int row, const std::string& n, std::string* refusal)
{
    if (row < 0 || row >= VariableCount()) return false;
    if (NameTaken(variables_, row, n)) {
        if (refusal) *refusal = "Variable with such name already exists. Please pick up a different name";
        return false;
    }
    variables_[static_cast<std::size_t>(row)]->SetName(n);
    return true;
}

void NewExperimentForm::SetDescriptorValue(int row, const std::string& text)
{
    if (row < 0 || row >= DescriptorCount()) return;
    // The casts below rest on GetType() matching the object's real class, so a type must be tested
    // before its cast.
    HZN_BasicDescr& d = *descriptors_[static_cast<std::size_t>(row)];
    if (d.GetType() == kDescrText) {
        static_cast<HZN_StringDescr&>(d).SetValue(text);
        // Clearing the text counts as taking the value away, so Accept will refuse the row until
        // something is typed.
        valueSet_[static_cast<std::size_t>(row)] = !text.empty();
        return;
    }
    double v = 0.0;
    // v stays 0.0 when nothing converts, so "abc" stores 0 but leaves the row marked as having no
    // value. An integer descriptor drops the fraction: "3.7" is stored as 3.
    const bool number = platform::sscanfC(text.c_str(), "%lf", &v) == 1;
    if (d.GetType() == kDescrInt) static_cast<HZN_IntDescr&>(d).SetValue(static_cast<std::int32_t>(v));
    if (d.GetType() == kDescrFloat) static_cast<HZN_FloatDescr&>(d).SetValue(static_cast<float>(v));
    valueSet_[static_cast<std::size_t>(row)] = number;
}

void NewExperimentForm::SetBasedOn(int kind)
{
    // The condition covers both comparisons, so an unknown kind such as 7 becomes
    // kFactoryDefaults.
    basedOn_ = kind == kOverlay || kind == kSettingsFile ? kind : kFactoryDefaults;
    // The choices are cleared even when the kind stays the same. The kind therefore has to be set
    // before ChooseSettingsFile or ChooseOverlay, or the choice just made is lost.
    settingsFile_.clear();
    if (browsing_) {
        browsing_->SetCurrentExperiment(-1);
        browsing_->SetCurrentOverlay(-1);
    }
    overlayName_.clear();
    overlayDescription_.clear();
    overlayExperiment_.clear();
    overlayFolder_.clear();
}

void NewExperimentForm::ChooseOverlay(std::string n, std::string description, std::filesystem::path folder,
                                      std::string experiment)
{
    overlayName_ = std::move(n);
    overlayDescription_ = std::move(description);
    overlayFolder_ = std::move(folder);
    overlayExperiment_ = std::move(experiment);
}

std::string NewExperimentForm::BasedOnText() const
{
    if (basedOn_ == kFactoryDefaults) return "New Experiment based on: Factory Defaults";
    if (basedOn_ == kSettingsFile)
        return settingsFile_.empty() ? "New Experiment based on: Settings File (N/A)"
                                     : "New Experiment based on: Settings File " + settingsFile_.string();
    // The experiment name, not the overlay name, tells whether an overlay was chosen; Accept uses
    // the same test.
    if (overlayExperiment_.empty()) return "New Experiment based on: Overlay (N/A)";
    return "New Experiment based on: Overlay \"" + overlayName_ + "\" from experiment \"" + overlayExperiment_ +
           "\" (folder " + overlayFolder_.string() + ")";
}

std::string NewExperimentForm::Accept()
{
    if (name.empty()) return "Experiment name cannot be blank";
    // The trimmed name is written back to the public field, so the later checks, the folder and
    // the experiment all use the same text. It stays trimmed even if a later check refuses.
    name = Trim(name);
    if (name.empty()) return "Experiment name cannot be blank";
    if (name.back() == '.') return "Experiment name cannot end with dot symbol";
    // The name becomes a folder: one plain folder name only.
    if (!IsSafePathComponent(name, kNameChars))
        return "Experiment name cannot contain \"/\", \"\\\" or control characters";
    std::error_code ec;
    // Both places are checked because a name may be in use in the list without a folder of that
    // name under the root, or the other way round. A null list skips the second check.
    if (std::filesystem::exists(root_ / name, ec) || (list_ && list_->HasExperimentNamed(name)))
        return "Folder with such name already exists in the current recording folder. Please pick up a different "
               "experiment name.";
    if (basedOn_ == kOverlay && overlayExperiment_.empty())
        return "The new experiment was defined to be based on an existing overlay, but the overlay has not been "
               "selected. Please select an overlay.";
    if (basedOn_ == kSettingsFile && settingsFile_.empty())
        return "The new experiment was defined to be based on a settings file, but the file has not been selected. "
               "Please select a settings file.";
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
        if (descriptors_[i]->GetName().empty())
            return "Cannot add new experiment, since one of its descriptors has blank name";
        if (!valueSet_[i]) return "Cannot add new experiment, since one of its descriptors has undefined value";
    }
    for (const auto& v : variables_)
        if (v->GetName().empty())
            return "Cannot add new experiment, since one of the session descriptors has blank name";
    // Accept can run more than once on the same form. Starting from empty lists keeps one
    // experiment comment and one session comment instead of adding a pair each time.
    experimentComments_.clear();
    sessionComments_.clear();
    auto c = std::make_unique<HZN_CommentDescr>();
    c->SetName("Experiment Comment 1");
    c->SetValue(comment);
    experimentComments_.push_back(std::move(c));
    auto sc = std::make_unique<HZN_CommentDescr>();
    sc->SetName("Session Comment 1");
    sessionComments_.push_back(std::move(sc));
    // A source count out of range is corrected, not refused: with 4 sources, 0 or 5 becomes 1.
    if (defaultSources < 1 || defaultSources > sourceCount_) defaultSources = 1;
    return std::string();
}

std::unique_ptr<HZN_Experiment> NewExperimentForm::MakeExperiment(std::int32_t number) const
{
    auto e = std::make_unique<HZN_Experiment>();
    e->name = name;
    e->number = number;
    e->creationTime = SessionTime::Now();
    // The experiment gets clones, so the form keeps its own descriptors and can make another one.
    // Session variables and the session comment go into the templates, apart from the experiment's
    // own descriptors.
    for (const auto& d : descriptors_) e->descriptors.Add(d->Clone());
    for (const auto& d : experimentComments_) e->descriptors.Add(d->Clone());
    for (const auto& v : variables_) e->templates.Add(v->Clone());
    for (const auto& v : sessionComments_) e->templates.Add(v->Clone());
    return e;
}

// ---- Overlay chooser ------------------------------------------------------

void OverlayChoice::Load(const std::filesystem::path& root)
{
    list_.LoadFromFolder(root);
    // Drops any selection left from an earlier root, so an old index cannot point into the newly
    // loaded experiments.
    SelectExperiment(-1);
}

int OverlayChoice::ExperimentCount() const { return list_.ExperimentCount(); }

const HZN_Experiment* OverlayChoice::Experiment(int i) const { return list_.Experiment(i); }

int OverlayChoice::OverlayCount() const
{
    // Overlays are looked up through the list's current experiment, so the same index j means
    // another overlay once SelectExperiment has run.
    const HZN_Experiment* e = list_.CurrentExperiment();
    return e ? static_cast<int>(e->overlays.size()) : 0;
}

const HZN_Overlay* OverlayChoice::Overlay(int j) const
{
    const HZN_Experiment* e = list_.CurrentExperiment();
    if (!e || j < 0 || j >= static_cast<int>(e->overlays.size())) return nullptr;
    return e->overlays[static_cast<std::size_t>(j)].get();
}

void OverlayChoice::SelectExperiment(int i)
{
    // An index with no experiment behind it is turned into -1. The overlay is reset as well, since
    // its index belonged to the previous experiment; select the experiment first, then the
    // overlay.
    list_.SetCurrentExperiment(list_.Experiment(i) ? i : -1);
    list_.SetCurrentOverlay(-1);
}

void OverlayChoice::SelectOverlay(int j) { list_.SetCurrentOverlay(Overlay(j) ? j : -1); }

ChosenOverlay OverlayChoice::Chosen() const
{
    ChosenOverlay c;
    const HZN_Experiment* e = list_.CurrentExperiment();
    const HZN_Overlay* o = Overlay(list_.GetCurrentOverlay());
    // Both must be current. Otherwise the result is returned untouched, and its empty experiment
    // name is what marks that nothing was chosen.
    if (!e || !o) return c;
    c.name = o->GetName();
    c.description = o->GetDescription();
    c.folder = ExperimentPaths(list_.Root(), e->name).OverlayFolder(o->GetNumber());
    c.experiment = e->name;
    return c;
}

// ---- Creating the experiment ----------------------------------------------

namespace {

/// The files of an overlay folder a new experiment takes over, each named
/// after its experiment: required, then the backgrounds when there (the
/// sources' own, and the one background of the earlier layout).
constexpr const char* kRequiredOverlayFiles[] = {".bnst", ".bnap", ".bnes"};

// At most one of the two lists has entries: a single missing required file empties `present`, so a
// caller never copies a partial set.
struct OverlayFiles {
    std::vector<std::string> present;  ///< suffixes to copy; empty when a required one is missing
    std::vector<std::string> missing;  ///< file names of the required ones missing
};

OverlayFiles OverlaySuffixesPresent(const std::filesystem::path& folder, const std::string& experiment)
{
    OverlayFiles files;
    // The name becomes part of file paths, so one that is not a plain file name is never looked
    // up. Reporting a file as missing sends the caller down the same factory-defaults path as an
    // incomplete overlay.
    if (!IsSafePathComponent(experiment, kNameChars)) {
        files.missing.push_back(experiment + kRequiredOverlayFiles[0]);
        return files;
    }
    std::error_code ec;
    for (const char* suffix : kRequiredOverlayFiles) {
        if (std::filesystem::is_regular_file(folder / (experiment + suffix), ec))
            files.present.emplace_back(suffix);
        else
            files.missing.push_back(experiment + suffix);
    }
    if (!files.missing.empty()) {
        files.present.clear();
        return files;
    }
    // Backgrounds are optional, so absent ones are simply left out. For experiment "A" the names
    // tried are "A.bnbg", then "A1.bnbg", "A2.bnbg" and so on up to kStoreSources.
    std::vector<std::string> backgrounds{".bnbg"};
    for (int i = 1; i <= kStoreSources; ++i) backgrounds.push_back(std::to_string(i) + ".bnbg");
    for (const std::string& suffix : backgrounds)
        if (std::filesystem::is_regular_file(folder / (experiment + suffix), ec)) files.present.push_back(suffix);
    return files;
}

}  // namespace

NewExperimentResult CreateNewExperiment(HZN_ExperimentList& list, const NewExperimentForm& form,
                                        const FactorySettings& factory)
{
    NewExperimentResult result;
    std::vector<std::string> copied;
    if (form.GetBasedOn() == NewExperimentForm::kOverlay) {
        const OverlayFiles files = OverlaySuffixesPresent(form.OverlayFolder(), form.OverlayExperiment());
        copied = files.present;
        if (!files.missing.empty()) {
            result.notice = kOverlayFilesMissing;
            result.notice += " Missing:";
            for (const std::string& name : files.missing) result.notice += " " + name;
        }
    }
    // Based on a settings file: the file itself, read before anything is made.
    std::vector<std::uint8_t> settingsCopy;
    if (form.GetBasedOn() == NewExperimentForm::kSettingsFile) {
        std::string why;
        std::error_code ec;
        // An empty file is treated like an unreadable one. settingsCopy then stays empty, which is
        // how the code further down knows to use the factory defaults.
        if (!std::filesystem::is_regular_file(form.SettingsFile(), ec) ||
            !ReadWholeFile(form.SettingsFile(), settingsCopy, &why) || settingsCopy.empty()) {
            settingsCopy.clear();
            result.notice = kOverlayFilesMissing;
            result.notice += " Missing: " + form.SettingsFile().string();
        }
    }
    // Everything is read before anything is made.
    std::vector<std::vector<std::uint8_t>> contents(copied.size());
    for (std::size_t k = 0; k < copied.size(); ++k) {
        const std::filesystem::path from = form.OverlayFolder() / (form.OverlayExperiment() + copied[k]);
        // A file that was found but cannot be read ends the call with an error and a null
        // experiment; no folder exists yet, so nothing has to be undone.
        if (!ReadWholeFile(from, contents[k], &result.error)) return result;
    }
    std::unique_ptr<HZN_Experiment> e = form.MakeExperiment(list.NextExperimentNumber());
    if (!CreateExperimentFolder(list.Root(), *e, &result.error)) return result;
    const std::filesystem::path master = ExperimentPaths(list.Root(), e->name).OverlayFolder(0);
    // False also when the base is a settings file or an overlay with missing files, so those cases
    // reach the factory defaults below unless the settings copy succeeds and returns first.
    bool fromOverlay = !copied.empty();
    for (std::size_t k = 0; k < copied.size(); ++k) {
        // The suffix is kept while the experiment name changes: "Old1.bnbg" is saved as
        // "New1.bnbg".
        if (!SaveStoreFile(master / (e->name + copied[k]), contents[k], &result.error)) {
            // An overlay with only some of the files would load half its settings.
            std::error_code ec;
            // Runs up to and including k, because the failed save may have left a file behind. If
            // the third file fails (k = 2), files 0, 1 and 2 are removed, and the error code
            // overload keeps an absent one from throwing.
            for (std::size_t j = 0; j <= k; ++j) std::filesystem::remove(master / (e->name + copied[j]), ec);
            result.error = "the settings of the chosen overlay could not be copied (" + result.error +
                           "); the new experiment is based on factory defaults";
            fromOverlay = false;
            break;
        }
    }
    if (!settingsCopy.empty()) {
        // Success returns here, before the factory block, which would otherwise overwrite the
        // copied settings. If either save fails, control goes on to the factory defaults with the
        // error kept.
        if (SaveStoreFile(master / (e->name + ".bnst"), settingsCopy, &result.error) &&
            SaveStoreFile(master / (e->name + ".bnes"), EncodeExcludedSessions(*e), &result.error)) {
            result.experiment = list.AddExperiment(std::move(e));
            return result;
        }
        result.error = "the chosen settings file could not be copied (" + result.error +
                       "); the new experiment is based on factory defaults";
    }
    if (!fromOverlay) {
        std::string why;
        // An empty std::function throws when called, so it is tested first. With no settings bytes
        // the .bnst file is skipped, while the analysis parameters and excluded sessions are still
        // written.
        const std::vector<std::uint8_t> settings = factory ? factory() : std::vector<std::uint8_t>();
        const bool written = (settings.empty() || SaveStoreFile(master / (e->name + ".bnst"), settings, &why)) &&
                             SaveStoreFile(master / (e->name + ".bnap"), EncodeAnalysisParameters(AnalysisElements{}),
                                           &why) &&
                             SaveStoreFile(master / (e->name + ".bnes"), EncodeExcludedSessions(*e), &why);
        // An earlier copy error is kept, since it tells why the chosen base was not used; the
        // factory failure is reported only when there is none.
        if (!written && result.error.empty()) result.error = "the factory defaults could not be written: " + why;
    }
    // The folder exists by now, so the experiment is listed even when some files could not be
    // written. A caller can therefore get both an experiment and an error. The list takes
    // ownership, and the result holds only a plain pointer.
    result.experiment = list.AddExperiment(std::move(e));
    return result;
}

}  // namespace brennot

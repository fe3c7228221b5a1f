/*
 * Drives the logic behind the experiment dialogs directly, on real folders in temporary
 * directories. The new-experiment form is filled in step by step and asked to accept after each
 * change, then turned into an experiment whose files are read back from disk. The overlay chooser
 * and the form share one experiment list, so a selection made through one can be cleared through
 * the other. The last tests rename experiment folders, so that the files inside keep the old name,
 * and let the scan find the mismatch and repair it by renaming either the files or the folder.
 */
#include <gtest/gtest.h>

#include "experiments/AnalysisFiles.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/NewExperimentForm.h"
#include "experiments/RenamedFolders.h"
#include "experiments/StoreFixtures.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;

// One form goes through the whole test. Where Accept refuses, the fault it names is put right
// before the next call, so each new message also shows that the checks before it now pass.
TEST(NewExperimentForm, ChecksRunInTheDialogsOrder)
{
    test::TempDir root;
    // The refusal of "Taken" needs a real folder of that name under the root the form was given.
    fs::create_directories(root / "Taken");
    NewExperimentForm form(root.path(), nullptr, 4, true, 2);
    // "x. " ends in a space yet gets the dot message, so the name is trimmed before its last
    // character is looked at.
    const std::pair<std::string, std::string> names[] = {
        {"", "Experiment name cannot be blank"},
        {"x.", "Experiment name cannot end with dot symbol"},
        {"x. ", "Experiment name cannot end with dot symbol"},
        {"../x", "Experiment name cannot contain \"/\", \"\\\" or control characters"},
        {"a\tb", "Experiment name cannot contain \"/\", \"\\\" or control characters"},
        {"Taken",
         "Folder with such name already exists in the current recording folder. Please pick up a different "
         "experiment name."},
    };
    for (const auto& [name, refusal] : names) {
        form.name = name;
        EXPECT_EQ(form.Accept(), refusal) << name;
    }
    form.name = "  Open field  ";
    form.SetBasedOn(NewExperimentForm::kOverlay);
    EXPECT_EQ(form.BasedOnText(), "New Experiment based on: Overlay (N/A)");
    EXPECT_NE(form.Accept().find("overlay has not been selected"), std::string::npos);
    // This Accept was refused over the overlay, yet the trimmed name is already written back to
    // the form.
    EXPECT_EQ(form.name, "Open field");
    // Without this the missing overlay would go on refusing and hide the descriptor checks below.
    form.SetBasedOn(NewExperimentForm::kFactoryDefaults);

    ASSERT_EQ(form.AddDescriptor(true), "");
    // An unfinished last descriptor blocks the next one: first for its blank name, then, once it
    // is called "Strain", for its missing value.
    EXPECT_EQ(form.AddDescriptor(false),
              "Cannot add new experiment descriptor since the last added one doesn't have name.");
    EXPECT_EQ(form.Accept(), "Cannot add new experiment, since one of its descriptors has blank name");
    ASSERT_TRUE(form.SetDescriptorName(0, "Strain"));
    EXPECT_EQ(form.AddDescriptor(false),
              "Cannot add new experiment descriptor since the last added one doesn't have value.");
    form.SetDescriptorValue(0, "C57BL/6");
    ASSERT_EQ(form.AddDescriptor(false), "");
    std::string refusal;
    // A duplicate name is refused as it is entered, with the reason in the last argument, and is
    // not left for Accept to find.
    EXPECT_FALSE(form.SetDescriptorName(1, "Strain", &refusal));
    EXPECT_EQ(refusal, "Descriptor with such name already exists. Please pick up a different name");
    ASSERT_TRUE(form.SetDescriptorName(1, "Age"));
    EXPECT_EQ(form.Accept(), "Cannot add new experiment, since one of its descriptors has undefined value");
    form.SetDescriptorValue(1, "12.5");
    // The descriptors are complete by now, so Accept gets as far as the session variables. These
    // need a name only: Accept passes below though "Animal" was given no value.
    ASSERT_EQ(form.AddVariable(true), "");
    EXPECT_EQ(form.Accept(), "Cannot add new experiment, since one of the session descriptors has blank name");
    ASSERT_TRUE(form.SetVariableName(0, "Animal"));

    form.comment = "first try";
    EXPECT_EQ(form.Accept(), "");
    EXPECT_EQ(form.Accept(), "");  // a second OK adds the comments once
    const auto e = form.MakeExperiment(3);
    EXPECT_EQ(e->name, "Open field");
    ASSERT_EQ(e->descriptors.comments.size(), 1u);
    EXPECT_EQ(e->descriptors.comments[0]->GetTextValue(), "first try");
    // The value was entered as the text "12.5" on the descriptor added with false, and comes back
    // as a number. 12.5 has an exact float form, so comparing for equality is sound.
    EXPECT_EQ(e->descriptors.values[1]->GetFloatValue(), 12.5f);
    ASSERT_EQ(e->templates.comments.size(), 1u);
    EXPECT_EQ(e->templates.comments[0]->GetName(), "Session Comment 1");
}

// Indexes 0 to 19 are accepted and the twenty-first of either kind is refused.
TEST(NewExperimentForm, TwentyDescriptorsAndVariablesAtMost)
{
    test::TempDir root;
    NewExperimentForm form(root.path(), nullptr, 4, false, 1);
    EXPECT_FALSE(form.SourcesListEnabled());
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(form.AddDescriptor(true), "") << i;
        // The name and value must be set before the next round, or AddDescriptor would refuse
        // because the last descriptor is unfinished, not because of the limit.
        form.SetDescriptorName(i, "d" + std::to_string(i));
        form.SetDescriptorValue(i, "v");
        ASSERT_EQ(form.AddVariable(false), "") << i;
        form.SetVariableName(i, "v" + std::to_string(i));
    }
    EXPECT_EQ(form.AddDescriptor(true), "Experiment cannot have more than 20 descriptors.");
    EXPECT_EQ(form.AddVariable(true), "Sessions cannot have more than 20 variables.");
}

/// A database root with experiment "Old" (overlays "Master" and "Dim",
/// the second holding its files) and "Empty" (only its master overlay).
struct OverlayRoot {
    OverlayRoot()
    {
        auto old = test::TypicalExperiment("Old", DatabaseVersion::Newest());
        auto master = std::make_unique<HZN_Overlay>();
        master->SetNumber(0);
        master->SetName("Master");
        master->SetDescription("Overlay for recording");
        old->overlays.push_back(std::move(master));
        auto second = std::make_unique<HZN_Overlay>();
        // Number 3 sits at position 1 of the overlay list, so code that took the position for the
        // number would look in Overlays/1 and miss the files.
        second->SetNumber(3);
        second->SetName("Dim");
        second->SetDescription("dim light");
        old->overlays.push_back(std::move(second));
        EXPECT_TRUE(CreateExperimentFolder(root.path(), *old, nullptr));
        auto empty = test::TypicalExperiment("Empty", DatabaseVersion::Newest());
        empty->number = 8;
        EXPECT_TRUE(CreateExperimentFolder(root.path(), *empty, nullptr));
        // The content of a file names its own suffix, so a copy that ends up under the wrong
        // suffix shows when it is read back.
        for (const char* suffix : {".bnst", ".bnap", ".bnes", ".bnbg", "2.bnbg"})
            test::writeFileText(dim3 / (std::string("Old") + suffix), std::string("bytes of ") + suffix);
    }
    // Must stay declared before dim3: members are initialised in order of declaration, and dim3 is
    // built from root.
    test::TempDir root;
    fs::path dim3 = root / "Old" / "Overlays" / "3";
};

// The chooser leaves its selection current in the browsing list; a change
// of what the experiment is based on clears it there and in the form.
TEST(NewExperimentForm, OverlayChoiceAndTheBrowsingList)
{
    OverlayRoot db;
    HZN_ExperimentList browsing;
    // The chooser works on the browsing list itself, which is why its selection can be read from
    // browsing further down.
    OverlayChoice choice(browsing);
    choice.Load(db.root.path());
    ASSERT_EQ(choice.ExperimentCount(), 2);
    EXPECT_EQ(choice.Experiment(0)->name, "Old");
    EXPECT_EQ(choice.OverlayCount(), 0);  // no experiment selected yet
    EXPECT_EQ(choice.Chosen().experiment, "");
    choice.SelectExperiment(0);
    ASSERT_EQ(choice.OverlayCount(), 2);
    EXPECT_EQ(choice.Chosen().experiment, "");  // no overlay yet
    choice.SelectOverlay(1);
    const ChosenOverlay c = choice.Chosen();
    EXPECT_EQ(c.name, "Dim");
    EXPECT_EQ(c.description, "dim light");
    EXPECT_EQ(c.folder, db.dim3);  // by the overlay's number, not its position
    EXPECT_EQ(c.experiment, "Old");
    choice.SelectOverlay(5);  // out of range: none
    EXPECT_EQ(browsing.GetCurrentOverlay(), -1);
    choice.SelectOverlay(1);

    NewExperimentForm form(db.root.path(), nullptr, 4, true, 1);
    form.SetBrowsingList(&browsing);
    form.SetBasedOn(NewExperimentForm::kOverlay);
    // The selection is made again after SetBasedOn, which clears the list's current experiment and
    // overlay.
    choice.SelectExperiment(0);
    choice.SelectOverlay(1);
    form.ChooseOverlay(c.name, c.description, c.folder, c.experiment);
    EXPECT_EQ(form.BasedOnText(),
              "New Experiment based on: Overlay \"Dim\" from experiment \"Old\" (folder " + db.dim3.string() + ")");
    // The first round goes from overlay to factory defaults, the second back again. Both start
    // from a fresh selection, so the -1 values can only come from the SetBasedOn call of that
    // round.
    for (int kind : {NewExperimentForm::kFactoryDefaults, NewExperimentForm::kOverlay}) {
        choice.SelectExperiment(0);
        choice.SelectOverlay(1);
        form.SetBasedOn(kind);
        EXPECT_EQ(browsing.GetCurrentExperiment(), -1) << kind;
        EXPECT_EQ(browsing.GetCurrentOverlay(), -1) << kind;
        EXPECT_EQ(form.OverlayExperiment(), "") << kind;
    }
    // Being based on an overlay again does not bring the earlier choice back: "Dim" has to be
    // chosen anew.
    EXPECT_EQ(form.BasedOnText(), "New Experiment based on: Overlay (N/A)");
}

// Based on an overlay, the new master overlay holds the chosen overlay's
// files under the new name; an overlay missing one of them gives the notice
// and, as when based on factory defaults, the defaults' files instead.
TEST(NewExperimentForm, NewExperimentTakesOverTheChosenOverlaysFiles)
{
    OverlayRoot db;
    HZN_ExperimentList list;
    list.LoadFromFolder(db.root.path());
    // A row says what the form is based on, which file to take away first, and whether the new
    // overlay should hold the chosen overlay's files or the defaults.
    struct Case {
        const char* name;
        int basedOn;
        const char* missing;  // removed from the chosen overlay first
        bool copied;
    };
    // (The cases run in order on the one overlay: each removal stays.)
    const Case cases[] = {
        {"From Dim", NewExperimentForm::kOverlay, nullptr, true},
        // The program keeps backgrounds per source only.
        {"No older background", NewExperimentForm::kOverlay, ".bnbg", true},
        {"No excluded list", NewExperimentForm::kOverlay, ".bnes", false},
        {"Defaults", NewExperimentForm::kFactoryDefaults, nullptr, false},
    };
    for (const Case& c : cases) {
        if (c.missing) fs::remove(db.dim3 / (std::string("Old") + c.missing));
        NewExperimentForm form(db.root.path(), &list, 4, true, 1);
        form.name = c.name;
        form.SetBasedOn(c.basedOn);
        // The choice has to follow SetBasedOn, which would otherwise wipe it.
        if (c.basedOn == NewExperimentForm::kOverlay) form.ChooseOverlay("Dim", "dim light", db.dim3, "Old");
        ASSERT_EQ(form.Accept(), "") << c.name;
        // The callback supplies the factory settings bytes. Its text differs from "bytes of
        // .bnst", so the .bnst file shows which source was used.
        const NewExperimentResult made = CreateNewExperiment(list, form, [] {
            const std::string f = "factory settings";
            return std::vector<std::uint8_t>(f.begin(), f.end());
        });
        ASSERT_NE(made.experiment, nullptr) << c.name << ": " << made.error;
        EXPECT_EQ(made.error, "") << c.name;
        // Only the third case gives a notice. Old.bnbg is gone by then too, but the notice names
        // Old.bnes alone, as a missing .bnbg does not count.
        EXPECT_EQ(made.notice, c.basedOn == NewExperimentForm::kOverlay && !c.copied
                                   ? std::string(kOverlayFilesMissing) + " Missing: Old.bnes"
                                   : "")
            << c.name;
        EXPECT_TRUE(list.HasExperimentNamed(c.name));
        const fs::path master = db.root / c.name / "Overlays" / "0";
        const std::string base = (master / c.name).string();
        if (c.copied) {
            for (const char* suffix : {".bnst", ".bnap", ".bnes", "2.bnbg"})
                EXPECT_EQ(test::readFileText(base + suffix), std::string("bytes of ") + suffix) << c.name;
            // The .bnbg file is copied when there is one: present on both sides in the first case,
            // absent on both in the second.
            EXPECT_EQ(fs::exists(base + ".bnbg"), fs::exists(db.dim3 / "Old.bnbg")) << c.name;
        } else {
            // It is all or nothing: in the third case Old.bnst, Old.bnap and Old2.bnbg still
            // exist, yet the new overlay gets the default files and no background.
            EXPECT_EQ(test::readFileText(base + ".bnst"), "factory settings") << c.name;
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(ReadWholeFile(base + ".bnap", bytes, nullptr));
            EXPECT_EQ(bytes, EncodeAnalysisParameters(AnalysisElements{})) << c.name;
            ASSERT_TRUE(ReadWholeFile(base + ".bnes", bytes, nullptr));
            EXPECT_EQ(bytes, std::vector<std::uint8_t>(4, 0)) << c.name;  // no session excluded
            EXPECT_FALSE(fs::exists(base + ".bnbg")) << c.name;
            EXPECT_FALSE(fs::exists(base + "2.bnbg")) << c.name;
        }
        EXPECT_FALSE(fs::exists(master / (std::string(c.name) + "1.bnbg")));  // the chosen overlay has none
    }
}

TEST(RenamedFolders, DialogOffersOnlyWhatCanBeDone)
{
    RenameExperimentChoice d;
    d.currentName = "New name";
    d.originalName = "Old name";
    d.originalUsable = false;
    // The dialog starts on an option it cannot offer, so Init has to move the choice to renaming
    // the files.
    d.choice = RenameExperimentChoice::kRenameFolder;
    d.Init();
    EXPECT_EQ(d.choice, RenameExperimentChoice::kRenameFiles);
    EXPECT_FALSE(d.FolderOptionEnabled());
    EXPECT_EQ(
        d.FolderOptionText(),
        "Rename using original name (\"Old name\") - not posible, since Experiment with such name already exists.");
    // Choosing the disabled option is ignored and the previous choice stands.
    d.Choose(RenameExperimentChoice::kFolderOption);
    EXPECT_EQ(d.choice, RenameExperimentChoice::kRenameFiles);
    d.Choose(RenameExperimentChoice::kLeaveOption);
    EXPECT_EQ(d.choice, RenameExperimentChoice::kLeave);
}

TEST(RenamedFolders, FilesFollowTheFolderAndTheScanStopsAskingWhenTold)
{
    test::TempDir root;
    test::FakeSources sources(2);
    for (const char* name : {"Alpha", "Beta"}) {
        auto e = test::TypicalExperiment(name, DatabaseVersion::Newest());
        ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
        test::writeFileText(root / name / "Overlays" / "0" / (std::string(name) + ".bnst"), "settings");
        // A name with two extensions: taking off only the last one leaves "Alpha.bnst", which is
        // not the experiment's name, so the repair has to match the name as a prefix.
        test::writeFileText(root / name / "Overlays" / "0" / (std::string(name) + ".bnst.txt"), "text");
    }
    fs::rename(root / "Alpha", root / "Alpha renamed");
    fs::rename(root / "Beta", root / "Beta renamed");
    const auto found = FindRenamedExperimentFolders(root.path());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].folder, "Alpha renamed");
    EXPECT_EQ(found[0].original, "Alpha");

    bool offer = true;
    int asked = 0;
    // The answer for the first folder is still carried out, but doNotOfferAgain ends the scan
    // before "Beta renamed" is asked about and turns offer off for the caller.
    CheckRenamedExperimentFolders(root.path(), 2, offer, [&](RenameExperimentChoice& d) {
        ++asked;
        EXPECT_TRUE(d.originalUsable);
        d.choice = RenameExperimentChoice::kRenameFiles;
        d.doNotOfferAgain = true;
        return true;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(offer);
    const fs::path a = root / "Alpha renamed";
    for (const char* f : {"Alpha renamed.bnxf", "Alpha renamed.bnif", "Alpha renamed.bnov",
                          "Overlays/0/Alpha renamed.bnst", "Overlays/0/Alpha renamed.bnst.txt"})
        EXPECT_TRUE(fs::exists(a / f)) << f;
    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    // "Beta renamed" still holds files called Beta, so the list does not load it.
    ASSERT_EQ(list.ExperimentCount(), 1);
    EXPECT_EQ(list.Experiment(0)->name, "Alpha renamed");

    // The other one gets its old folder name back; a taken name is refused.
    fs::create_directories(root / "Taken");
    std::string message;
    EXPECT_FALSE(RenameExperimentFolder(root.path(), "Taken", "Beta renamed", &message));
    EXPECT_EQ(message, "Cannot rename experiment. Please press ESC to cancel.");
    // Through the scan: a folder of the old name made while the question
    // was open makes the repair fail, and the user is told.
    offer = true;
    std::vector<std::string> told;
    // Only the Beta folder is left to ask about, so exactly one failure is reported.
    CheckRenamedExperimentFolders(
        root.path(), 2, offer,
        [&](RenameExperimentChoice& d) {
            fs::create_directories(root / "Beta");
            d.choice = RenameExperimentChoice::kRenameFolder;
            return true;
        },
        [&](const std::string& m) { told.push_back(m); });
    EXPECT_EQ(told, std::vector<std::string>{"Cannot rename experiment. Please press ESC to cancel."});
    // fs::remove deletes a directory only when it is empty, so this also shows that the failed
    // repair moved nothing into it.
    fs::remove(root / "Beta");
    ASSERT_TRUE(RenameExperimentFolder(root.path(), "Beta", "Beta renamed", &message));
    list.LoadFromFolder(root.path());
    EXPECT_EQ(list.ExperimentCount(), 2);
}

// A repair that cannot finish (here an overlay file of the new name is in
// the way) puts back every file it had renamed, so the experiment is as it
// was and the repair is offered again.
TEST(RenamedFolders, AFailedRepairPutsBackWhatItRenamed)
{
    test::TempDir root;
    auto e = test::TypicalExperiment("Alpha", DatabaseVersion::Newest());
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    const fs::path overlay = root / "Alpha" / "Overlays" / "0";
    test::writeFileText(overlay / "Alpha.bnst", "settings");
    test::writeFileText(overlay / "Alpha.bnes", "events");
    // The obstacle below can be written only after this rename, as its folder does not exist under
    // the new name before. From here on the overlay path is stale and dir is used.
    fs::rename(root / "Alpha", root / "Alpha renamed");
    const fs::path dir = root / "Alpha renamed";
    test::writeFileText(dir / "Overlays" / "0" / "Alpha renamed.bnes", "in the way");

    std::string message;
    EXPECT_FALSE(RenameExperimentFiles(root.path(), "Alpha", "Alpha renamed", 2, &message));
    EXPECT_EQ(message, "Cannot rename experiment. Please press ESC to cancel.");
    for (const char* f : {"Alpha.bnxf", "Alpha.bnif", "Alpha.bnov", "Overlays/0/Alpha.bnst", "Overlays/0/Alpha.bnes"})
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    // Alpha renamed.bnes is left out of this list because it is the obstacle itself, which must
    // survive with its own content.
    for (const char* f : {"Alpha renamed.bnxf", "Alpha renamed.bnif", "Overlays/0/Alpha renamed.bnst"})
        EXPECT_FALSE(fs::exists(dir / f)) << f;
    EXPECT_EQ(test::readFileText(dir / "Overlays" / "0" / "Alpha renamed.bnes"), "in the way");
    // The scan goes by the names of the files, so finding "Alpha" again confirms that the old
    // names are back.
    const auto found = FindRenamedExperimentFolders(root.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].original, "Alpha");
}

}  // namespace
}  // namespace brennot

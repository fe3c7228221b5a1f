// The two experiment-store dialogs driven offscreen: what they show, what a
// click changes in their logic, and that a refusal keeps them open.

#include <gtest/gtest.h>

#include <fstream>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/StoreFixtures.h"
#include "experiments/ui/CommentDialog.h"
#include "experiments/ui/NewExperimentDialog.h"
#include "experiments/ui/OverlayChooserDialog.h"
#include "experiments/ui/RenameExperimentDialog.h"
#include "support/GridEditing.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

// Looks a control up by its object name and its class together, so a control of another class
// under the same name counts as missing. The check is an EXPECT because GoogleTest's ASSERT macros
// work only in functions returning void; the id is streamed so that a failure tells which control
// was not found.
template <class W>
W* Find(QWidget& dialog, const char* id)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

TEST(RenameExperimentDialog, UnusableOriginalNameIsOfferedDisabledAndTheChoiceFollowsClicks)
{
    // The dialog works on this object in place: the test reads `c` after the constructor and after
    // the clicks without ever accepting the dialog. It is declared first so that it outlives the
    // dialog.
    RenameExperimentChoice c;
    c.currentName = "Mice B";
    c.originalName = "Mice A";
    c.originalUsable = false;
    c.choice = RenameExperimentChoice::kRenameFolder;  // not possible: becomes 0
    RenameExperimentDialog d(c, QStringLiteral("Brennot"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Brennot"));
    // The impossible choice is already corrected in the constructor, before the dialog is shown,
    // and the checked button agrees with the corrected value.
    EXPECT_EQ(c.choice, RenameExperimentChoice::kRenameFiles);
    EXPECT_TRUE(d.Option(1169)->isChecked());
    EXPECT_FALSE(d.Option(1170)->isEnabled());
    EXPECT_EQ(d.Option(1170)->text().toStdString(), c.FolderOptionText());
    // indexOf gives -1 when the text is absent. The match is letter for letter, so the spelling
    // here and in FolderOptionText() can only change together.
    EXPECT_NE(d.Option(1170)->text().indexOf(QStringLiteral("not posible")), -1);
    EXPECT_EQ(Find<QLabel>(d, "c1167")->text().toStdString(), c.IntroText());

    d.show();
    // Button 1169 stands for kRenameFiles, 1170 for kRenameFolder and 1171 for kLeave. Checking
    // one has to uncheck the others, which the next lines look at through 1169.
    d.Option(1171)->click();
    EXPECT_EQ(c.choice, RenameExperimentChoice::kLeave);
    EXPECT_FALSE(d.Option(1169)->isChecked());
    d.DoNotOfferBox()->click();
    EXPECT_TRUE(c.doNotOfferAgain);
    d.Option(1169)->click();
    EXPECT_EQ(c.choice, RenameExperimentChoice::kRenameFiles);
    EXPECT_TRUE(d.grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/rename_experiment.png")));
}

// The counterpart of the test above with the same choice. originalUsable is not set here, so the
// test also relies on its default letting the folder option through.
TEST(RenameExperimentDialog, UsableOriginalKeepsTheFolderChoice)
{
    RenameExperimentChoice c;
    c.currentName = "x";
    c.originalName = "y";
    c.choice = RenameExperimentChoice::kRenameFolder;
    RenameExperimentDialog d(c, QStringLiteral("Brennot"));
    EXPECT_TRUE(d.Option(1170)->isEnabled());
    EXPECT_TRUE(d.Option(1170)->isChecked());
}

// A new-experiment dialog on its own temporary folder. Members are built in the order they are
// declared, whatever the initializer list says: the form needs the folder's path and the dialog
// needs the form, so `dir`, `form` and `dialog` must keep this order.
struct NewDialog {
    explicit NewDialog(bool fileSources = true) : form(dir.path(), nullptr, 4, fileSources, 2), dialog(form)
    {
        // Refusals are collected as text for the tests to compare. The lambda holds `this`, so the
        // object has to stay where it was built.
        dialog.SetMessageSink([this](const QString& m) { messages.push_back(m.toStdString()); });
        dialog.show();
    }
    void Click(const char* id) { Find<QPushButton>(dialog, id)->click(); }
    // For the variable grid, a QTableWidget: changing an item's text makes the widget signal the
    // change at once, so the result can be checked on the next line. The cell must exist, as
    // item() gives null otherwise. The row comes before the column here, unlike in the calls on
    // the descriptor grid.
    void Edit(QTableWidget* grid, int row, int column, const QString& text) { grid->item(row, column)->setText(text); }
    // With no message yet this gives an empty string, since back() on an empty vector is
    // undefined; a comparison with an expected refusal then simply fails.
    std::string Last() const { return messages.empty() ? std::string() : messages.back(); }

    test::TempDir dir{"brennot-newexp"};
    NewExperimentForm form;
    NewExperimentDialog dialog;
    std::vector<std::string> messages;
};

TEST(NewExperimentDialog, StartsWithTheFormsStateAndItsTexts)
{
    // The form was made with 4 and 2 as its numbers: the first shows up as the four entries of the
    // source list, the second as the entry selected at the start.
    NewDialog d;
    auto* sources = Find<QComboBox>(d.dialog, "c1112");
    EXPECT_EQ(sources->count(), 4);
    EXPECT_EQ(sources->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(sources->isEnabled());
    EXPECT_EQ(Find<QLabel>(d.dialog, "c1156")->text(), QStringLiteral("New Experiment based on: Factory Defaults"));
    // Both buttons wait for something to act on: c1108 browses for an overlay and needs the
    // experiment to be based on one, c1115 deletes a descriptor and needs a selected row.
    EXPECT_FALSE(Find<QPushButton>(d.dialog, "c1108")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(d.dialog, "c1115")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(d.dialog, "c1106")->maxLength(), 40);
    EXPECT_EQ(Find<QPushButton>(d.dialog, "c1109")->toolTip(),
              QStringLiteral("Add numeric descriptor for the experiment"));

    // With fileSources false the number of sources cannot be picked, and its label is greyed along
    // with the list.
    NewDialog cameras(false);
    EXPECT_FALSE(Find<QComboBox>(cameras.dialog, "c1112")->isEnabled());
    EXPECT_FALSE(Find<QLabel>(cameras.dialog, "c1150")->isEnabled());
}

TEST(NewExperimentDialog, GridsEditTheFormAndShowItsRefusals)
{
    NewDialog d;
    zorvui::GridView& view = *d.dialog.DescriptorGridView();
    zorvui::GridModel& grid = d.dialog.DescriptorGrid().Model();
    // Adds a text descriptor; c1109 adds a numeric one. Grid positions are given as column, then
    // row: column 0 is the name, 1 the value and 2 the type, so (2, 0) is the type of the first
    // row.
    d.Click("c1107");
    ASSERT_EQ(grid.GetNumberRows(), 1);
    EXPECT_EQ(grid.QuickGetText(2, 0), "Text");
    d.Click("c1109");  // the first row has no name yet
    EXPECT_EQ(d.Last(), "Cannot add new experiment descriptor since the last added one doesn't have name.");
    EXPECT_EQ(grid.GetNumberRows(), 1);
    // The name is asked for before the value. With the name filled in, the same click is refused
    // for the missing value, and once both are there it adds the second row.
    ASSERT_TRUE(test::EditGridCell(view, 0, 0, QStringLiteral("Strain")));
    d.Click("c1109");
    EXPECT_EQ(d.Last(), "Cannot add new experiment descriptor since the last added one doesn't have value.");
    ASSERT_TRUE(test::EditGridCell(view, 1, 0, QStringLiteral("C57BL/6")));
    EXPECT_FALSE(test::EditGridCell(view, 2, 0, QStringLiteral("Numeric")));  // the type is not edited
    d.Click("c1109");
    ASSERT_EQ(grid.GetNumberRows(), 2);
    // EditGridCell returning true means that the edit was carried out, not that the form took the
    // text. The refusal shows in the message and in the name, which stays empty in the grid and in
    // the form alike.
    ASSERT_TRUE(test::EditGridCell(view, 0, 1, QStringLiteral("Strain")));  // duplicate: the old (empty) name stays
    EXPECT_EQ(d.Last(), "Descriptor with such name already exists. Please pick up a different name");
    EXPECT_EQ(grid.QuickGetText(0, 1), "");
    EXPECT_EQ(d.form.Descriptor(1).GetName(), "");
    ASSERT_TRUE(test::EditGridCell(view, 0, 1, QStringLiteral("Dose")));
    // The text is parsed into the descriptor's float: "2.50" becomes 2.5.
    ASSERT_TRUE(test::EditGridCell(view, 1, 1, QStringLiteral("2.50")));
    EXPECT_FLOAT_EQ(d.form.Descriptor(1).GetFloatValue(), 2.5f);
    EXPECT_EQ(d.form.Descriptor(0).GetTextValue(), "C57BL/6");

    // Delete needs a selected row and takes exactly that one.
    if (QLineEdit* open = test::OpenGridEditor(view)) QTest::keyClick(open, Qt::Key_Escape);
    d.dialog.DescriptorGrid().Press(-1, 0);  // the side heading selects the row
    auto* del = Find<QPushButton>(d.dialog, "c1115");
    EXPECT_TRUE(del->isEnabled());
    d.Click("c1115");
    ASSERT_EQ(d.form.DescriptorCount(), 1);
    // Row 0 held "Strain" and row 1 "Dose". Finding "Dose" at index 0 proves that the selected row
    // went and the later one moved up.
    EXPECT_EQ(d.form.Descriptor(0).GetName(), "Dose");
    EXPECT_EQ(grid.GetNumberRows(), 1);
    // The deletion also drops the selection, so a second click cannot take the row that moved into
    // the place.
    EXPECT_FALSE(del->isEnabled());

    QTableWidget* vars = d.dialog.VariableGrid();
    // Session variables are templates without a value: a name alone is enough before the next one
    // can be added. The first c1111 click is refused, the one after naming row 0 "Animal" creates
    // row 1.
    d.Click("c1113");
    d.Click("c1111");
    EXPECT_EQ(d.Last(), "Cannot add new session variable since the last added one doesn't have name.");
    d.Edit(vars, 0, 0, QStringLiteral("Animal"));
    d.Click("c1111");
    d.Edit(vars, 1, 0, QStringLiteral("Animal"));
    EXPECT_EQ(d.Last(), "Variable with such name already exists. Please pick up a different name");
    EXPECT_TRUE(d.dialog.grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/new_experiment.png")));
}

TEST(NewExperimentDialog, OkStaysOpenUntilTheFormAccepts)
{
    NewDialog d;
    auto* name = Find<QLineEdit>(d.dialog, "c1106");
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"", "Experiment name cannot be blank"},
        {"   ", "Experiment name cannot be blank"},
        {"Mice.", "Experiment name cannot end with dot symbol"},
    };
    // accept() is what the OK button leads to, so a refusal must show in three ways: the message,
    // the dialog still visible, and result() still at 0, the value it has before a dialog is
    // finished.
    for (const auto& c : cases) {
        name->setText(QString::fromLatin1(c.name));
        d.dialog.accept();
        EXPECT_EQ(d.Last(), c.refusal) << c.name;
        EXPECT_TRUE(d.dialog.isVisible());
        EXPECT_EQ(d.dialog.result(), 0);
    }
    // A separator never reaches the form: the edit drops it.
    name->setText(QStringLiteral("a/b"));
    EXPECT_EQ(name->text(), QStringLiteral("ab"));

    // Based on an overlay: Browse is enabled, and without a choice OK refuses.
    auto* based = Find<QComboBox>(d.dialog, "c1114");
    // Index 0 of this list is the factory defaults, index 1 an existing overlay.
    based->setCurrentIndex(1);
    EXPECT_TRUE(Find<QPushButton>(d.dialog, "c1108")->isEnabled());
    EXPECT_EQ(Find<QLabel>(d.dialog, "c1156")->text(), QStringLiteral("New Experiment based on: Overlay (N/A)"));
    // The name is valid once its outer blanks are trimmed, so the missing overlay is the one thing
    // left to refuse. The trimmed "Mice" is checked on the form and on the experiment at the end.
    name->setText(QStringLiteral("  Mice  "));
    d.dialog.accept();
    EXPECT_EQ(d.Last(),
              "The new experiment was defined to be based on an existing overlay, but the overlay has not been "
              "selected. Please select an overlay.");
    // Takes the place of the chooser dialog and returns a fixed pick. The label is put together
    // from its overlay name, experiment name and folder; the fields left empty play no part in
    // this test.
    d.dialog.SetOverlayChooser(
        [] { return ChosenOverlay{"Master", "Overlay for recording", "/db/Old/Overlays/0", "Old", {}, {}, {}}; });
    d.Click("c1108");
    EXPECT_EQ(Find<QLabel>(d.dialog, "c1156")->text(),
              QStringLiteral(
                  "New Experiment based on: Overlay \"Master\" from experiment \"Old\" (folder /db/Old/Overlays/0)"));

    // The entries count from 1, so index 3 is the entry "4" and the form ends up with
    // defaultSources 4.
    Find<QComboBox>(d.dialog, "c1112")->setCurrentIndex(3);
    Find<QPlainTextEdit>(d.dialog, "c1092")->setPlainText(QString(250, QLatin1Char('c')));
    // Last() would still give the earlier refusal after a successful OK, so success is shown by
    // the number of messages not growing.
    const std::size_t before = d.messages.size();
    d.dialog.accept();
    EXPECT_EQ(d.messages.size(), before);
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.form.name, "Mice");
    EXPECT_EQ(d.form.defaultSources, 4);
    EXPECT_EQ(d.form.comment, std::string(200, 'c'));  // the comment field holds 200 characters
    auto e = d.form.MakeExperiment(3);
    EXPECT_EQ(e->name, "Mice");
}

// The chooser shows the overlays of the experiment picked and leaves the
// pick current in the browsing list; the new-experiment dialog takes it, and
// changing what the experiment is based on clears it in the list again.
TEST(OverlayChooserDialog, PickIsLeftInTheBrowsingListUntilTheBasedOnChoiceChanges)
{
    test::TempDir root{"brennot-chooser"};
    auto old = test::TypicalExperiment("Old", DatabaseVersion::Newest());
    for (auto [number, name] : {std::pair{0, "Master"}, std::pair{3, "Dim"}}) {
        auto o = std::make_unique<HZN_Overlay>();
        o->SetNumber(number);
        o->SetName(name);
        old->overlays.push_back(std::move(o));
    }
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *old, nullptr));
    // This list is shared: the browser fills it and the form is given it through SetBrowsingList.
    // The pick made in the chooser is marked here, and the form clears it here.
    HZN_ExperimentList browsing;
    OverlayBrowser browser(browsing);
    browser.Browse(root.path());

    NewExperimentForm form(root.path(), nullptr, 4, true, 1);
    form.SetBrowsingList(&browsing);
    NewExperimentDialog dialog(form);
    dialog.show();
    auto* based = Find<QComboBox>(dialog, "c1114");
    auto* text = Find<QLabel>(dialog, "c1156");
    // Has to come before the click on c1108, which is disabled for factory defaults and would
    // ignore the click.
    based->setCurrentIndex(1);
    // Runs inside the click on c1108 further down, so its local references are still valid and the
    // checks in it are done before that click returns.
    dialog.SetOverlayChooser([&]() -> std::optional<ChosenOverlay> {
        std::vector<std::filesystem::path> checked;
        OverlayChooserDialog chooser(browser, [&](const std::filesystem::path& p) {
            checked.push_back(p);
            return true;
        });
        chooser.show();
        // A heading and the experiment's two overlays.
        EXPECT_EQ(chooser.Grid().Model().GetNumberRows(), 3);
        // The rows are 0 the heading of "Old", 1 "Master" and 2 "Dim". Pressing row 0 selects no
        // overlay, so the chooser must stay open.
        chooser.Grid().Press(0, 0);
        chooser.UseSelected();  // a heading row chooses nothing
        EXPECT_TRUE(chooser.isVisible());
        chooser.Grid().Press(0, 2);
        chooser.UseSelected();
        EXPECT_FALSE(chooser.isVisible());
        // One entry proves that the heading led to no check at all. The path is built from the
        // overlay's number, 3, while the settings file is named after the experiment.
        EXPECT_EQ(checked, (std::vector<std::filesystem::path>{root / "Old" / "Overlays" / "3" / "Old.bnst"}));
        return chooser.Picked();
    });
    Find<QPushButton>(dialog, "c1108")->click();
    // These are positions in the list, not numbers: "Dim" has number 3 but is the second overlay,
    // hence 1. The fixture uses 0 and 3 so that mixing the two up would show.
    EXPECT_EQ(browsing.GetCurrentExperiment(), 0);
    EXPECT_EQ(browsing.GetCurrentOverlay(), 1);
    const std::string folder = (root / "Old" / "Overlays" / "3").string();
    EXPECT_EQ(text->text().toStdString(),
              "New Experiment based on: Overlay \"Dim\" from experiment \"Old\" (folder " + folder + ")");

    // Opened again on the folder read afresh: the pick is marked, selected
    // and stands as the settings path while its settings file is there.
    for (bool settingsThere : {true, false}) {
        const std::filesystem::path settings = root / "Old" / "Overlays" / "3" / "Old.bnst";
        // The first pass writes the settings file and the second removes it. The unnamed stream is
        // closed at the end of its statement, so the file is complete before the folder is read.
        if (settingsThere)
            std::ofstream(settings) << "settings";
        else
            std::filesystem::remove(settings);
        // A new browser on the same list rereads the folder but keeps the choice stored there. The
        // current row is then 2: overlay index 1 plus the heading row.
        OverlayBrowser again(browsing);
        again.BrowseKeepingChoice(root.path());
        OverlayChooserDialog chooser(again, nullptr);
        EXPECT_EQ(chooser.Grid().Model().GetCurrentRow(), 2);
        EXPECT_EQ(chooser.Grid().Fetch(0, 2).textColor, experviews::kOverlayMarkColor);
        EXPECT_NE(chooser.Grid().Fetch(0, 1).textColor, experviews::kOverlayMarkColor);
        // Picked() is checked without a press or UseSelected(), so it comes from the kept choice
        // alone. It is an ASSERT because the lines below dereference the optional.
        ASSERT_EQ(chooser.Picked().has_value(), settingsThere);
        if (settingsThere) {
            EXPECT_EQ(chooser.Picked()->settings, settings);
            EXPECT_EQ(chooser.Picked()->analysis, root / "Old" / "Overlays" / "3" / "Old.bnap");
        }
    }

    based->setCurrentIndex(0);
    // -1 means that nothing is chosen. Going back to the overlay entry afterwards shows "N/A", so
    // the old pick is forgotten rather than brought back.
    EXPECT_EQ(browsing.GetCurrentExperiment(), -1);
    EXPECT_EQ(browsing.GetCurrentOverlay(), -1);
    EXPECT_EQ(text->text(), QStringLiteral("New Experiment based on: Factory Defaults"));
    based->setCurrentIndex(1);
    EXPECT_EQ(text->text(), QStringLiteral("New Experiment based on: Overlay (N/A)"));
}

}  // namespace
}  // namespace brennot

namespace brennot {
namespace {

TEST(CommentDialog, KeepsAtMostTwoHundredCharactersTypedOrPasted)
{
    // The first argument selects the kind: false for an experiment comment, true for a session
    // comment, which changes the title.
    CommentDialog experiment(false, "open field", nullptr);
    EXPECT_EQ(experiment.windowTitle(), QStringLiteral("Experiment Comment"));
    EXPECT_EQ(experiment.Text(), "open field");
    experiment.Edit()->setPlainText(QString(250, QLatin1Char('c')));  // a paste
    EXPECT_EQ(experiment.Text(), std::string(200, 'c'));
    // With the cursor at the end the typed "d" would be character 201. Unchanged text shows that
    // the limit holds for keys as well as for text set in one go.
    experiment.Edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(experiment.Edit(), QStringLiteral("d"));  // the 201st
    EXPECT_EQ(experiment.Text(), std::string(200, 'c'));

    CommentDialog session(true, "", nullptr);
    EXPECT_EQ(session.windowTitle(), QStringLiteral("Session Comment"));
    EXPECT_EQ(session.Edit()->palette().color(QPalette::Base), QColor(238, 255, 238));
}

}  // namespace
}  // namespace brennot

// The overlay manager dialog offscreen on a temporary database root.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <fstream>

#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/OverlayListFile.h"
#include "experiments/StoreNames.h"
#include "experiments/ui/OverlayManagerDialog.h"
#include "support/GridEditing.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;

// Settings port that agrees to every check and notes which settings files were to be applied. The
// path is recorded before the file is looked for, so failed attempts are in `applied` too;
// applying succeeds only when the file exists.
struct AcceptingPort : OverlaySettingsPort {
    bool CheckOverlaySettings(const fs::path&, const fs::path&) override { return true; }
    bool ApplyOverlaySettings(const fs::path& s) override
    {
        applied.push_back(s);
        return fs::exists(s);
    }
    std::vector<fs::path> applied;
};

TEST(OverlayManagerDialog, AddsRenamesSetsCurrentAndDeletesThroughItsTables)
{
    test::TempDir dir{"brennot-overlay-dialog"};
    for (const char* name : {"Maze", "Open Field"}) {
        HZN_Experiment e;
        e.name = name;
        e.number = name[0] == 'M' ? 0 : 1;
        ASSERT_TRUE(CreateExperimentFolder(dir.path(), e, nullptr));
        // The folder has to be created first, as a stream makes no directories. The file is needed
        // because AcceptingPort fails to apply settings that are not on disk.
        std::ofstream(dir / name / "Overlays" / "0" / (std::string(name) + ".bnst")) << "settings";
    }
    // `list` holds the experiment whose overlays are managed, `browsingList` the experiments that
    // overlays can be added from. The manager works on both.
    HZN_ExperimentList list, browsingList;
    list.LoadFromFolder(dir.path());
    ASSERT_TRUE(list.SelectExperiment(0));
    list.SetCurrentOverlay(0);
    AcceptingPort port;
    OverlayManager manager(list, browsingList, port);
    OverlayBrowser browser(browsingList);
    browser.Browse(dir.path());
    OverlayManagerDialog dialog(manager, browser, "Maze");
    std::vector<QString> boxes;
    dialog.showMessage = [&](const QString& t) { boxes.push_back(t); };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Overlays for Experiment \"Maze\""));
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());  // the master is selected
    // Nothing is picked in the browsing table yet, so there is no overlay to add from.
    EXPECT_FALSE(dialog.AddButton()->isEnabled());

    // The heading of "Open Field" stands for its master overlay.
    zorvui::GridModel& browsing = dialog.BrowsingGrid().Model();
    zorvui::GridModel& existing = dialog.ExistingGrid().Model();
    // Two experiments with a heading and a master overlay each: rows 0 and 1 are "Maze", rows 2
    // and 3 "Open Field".
    ASSERT_EQ(browsing.GetNumberRows(), 4);
    EXPECT_EQ(browsing.QuickGetText(0, 2), "\"Open Field\"");
    dialog.BrowsingGrid().Press(0, 2);
    ASSERT_TRUE(dialog.AddButton()->isEnabled());
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    // Row 0 is the master and row 1 the new overlay, which gets a name of its own instead of that
    // of its source.
    ASSERT_EQ(existing.GetNumberRows(), 2);
    EXPECT_EQ(existing.QuickGetText(0, 1), "Overlay 1");
    EXPECT_EQ(dialog.ExistingGrid().Fetch(0, 0).textColor, experviews::kOverlayMarkColor);  // current
    EXPECT_FALSE(dialog.ExistingGrid().BeginEdit(0, 0));                                    // the master keeps its name
    EXPECT_EQ(browsing.GetNumberRows(), 5);  // the new overlay is one to add from too

    // Renames by editing the name cell: a blank name is refused and given back.
    ASSERT_TRUE(test::EditGridCell(*static_cast<zorvui::GridView*>(dialog.Existing()), 0, 1, QString()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QString::fromLatin1(kOverlayNameBlank));
    EXPECT_EQ(existing.QuickGetText(0, 1), "Overlay 1");
    ASSERT_TRUE(
        test::EditGridCell(*static_cast<zorvui::GridView*>(dialog.Existing()), 0, 1, QStringLiteral("Dim light")));
    EXPECT_EQ(list.CurrentExperiment()->overlays[1]->GetName(), "Dim light");
    EXPECT_EQ(browsing.QuickGetText(0, 2), "Dim light");  // under "Maze", after its master

    // Row 1 is an added overlay, so unlike the master it may be deleted.
    dialog.SelectExisting(1);
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
    QTest::mouseClick(dialog.CurrentButton(), Qt::LeftButton);
    EXPECT_EQ(list.GetCurrentOverlay(), 1);
    EXPECT_EQ(dialog.ExistingGrid().Fetch(0, 1).textColor, experviews::kOverlayMarkColor);

    // Saving a picture does not create missing folders, so the path is made first.
    QDir().mkpath(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots"));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots/overlay_manager.png")));

    // The overlay deleted is the current one: the master, index 0, becomes current in its place,
    // and the folder of the deleted overlay goes from the disk.
    QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(existing.GetNumberRows(), 1);
    EXPECT_EQ(list.GetCurrentOverlay(), 0);
    EXPECT_FALSE(fs::exists(dir / "Maze" / "Overlays" / "1"));

    // Another folder of experiments.
    test::TempDir other{"brennot-overlay-dialog-other"};
    // Replaces the folder question with a fixed answer. The new folder holds no experiments, so
    // the browsing table ends up empty.
    dialog.chooseFolder = [&] { return QString::fromStdString(other.path().string()); };
    QTest::mouseClick(dialog.FolderButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.FolderLabel()->text().toStdString(), other.path().string());
    EXPECT_EQ(browsing.GetNumberRows(), 0);
}

/// "Maze" current with its master and two added overlays, in the dialog.
struct ThreeOverlays {
    // The checks are EXPECTs since GoogleTest's ASSERT macros cannot be used in a constructor. The
    // dialog is made last, once the list holds the master and both added overlays.
    ThreeOverlays()
    {
        HZN_Experiment e;
        e.name = "Maze";
        e.number = 0;
        EXPECT_TRUE(CreateExperimentFolder(dir.path(), e, nullptr));
        std::ofstream(dir / "Maze" / "Overlays" / "0" / "Maze.bnst") << "settings";
        list.LoadFromFolder(dir.path());
        EXPECT_TRUE(list.SelectExperiment(0));
        list.SetCurrentOverlay(0);
        browser.Browse(dir.path());
        // Both calls copy from the first overlay of the first experiment, which gives "Overlay 1"
        // and "Overlay 2" at indexes 1 and 2.
        EXPECT_TRUE(manager.Add(0, 0, dir.path()));
        EXPECT_TRUE(manager.Add(0, 0, dir.path()));
        dialog = std::make_unique<OverlayManagerDialog>(manager, browser, "Maze");
        dialog->showMessage = [&](const QString& t) { boxes.push_back(t); };
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    zorvui::GridView& View() { return *static_cast<zorvui::GridView*>(dialog->Existing()); }
    zorvui::GridModel& Existing() { return dialog->ExistingGrid().Model(); }
    // The index is also the row in the dialog's table of existing overlays, so memory and table
    // can be compared by the same number.
    const HZN_Overlay& Overlay(int i) { return *list.CurrentExperiment()->overlays[static_cast<std::size_t>(i)]; }
    std::vector<std::uint8_t> ListBytes()
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(dir / "Maze" / "Maze.bnov", bytes, nullptr));
        return bytes;
    }
    /// The list file replaced by a folder: no write reaches it.
    void BlockListFile()
    {
        // The real file is kept under another name for a later comparison. A folder that is not
        // empty then takes its name, so it can be neither opened for writing nor replaced by a
        // plain file.
        const fs::path file = dir / "Maze" / "Maze.bnov";
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        fs::rename(file, dir / "Maze" / "kept.bnov");
        fs::create_directories(file / "blocked");
    }

    // The order of the members matters: manager and browser are built on the lists and the port
    // above them, and the dialog, declared after them, is destroyed before them.
    test::TempDir dir{"brennot-overlay-names"};
    HZN_ExperimentList list, browsingList;
    AcceptingPort port;
    OverlayManager manager{list, browsingList, port};
    OverlayBrowser browser{browsingList};
    std::unique_ptr<OverlayManagerDialog> dialog;
    std::vector<QString> boxes;
};

// Names are compared as they are kept (40 characters): a longer paste whose
// first 40 characters name another overlay is refused, and a longer new name
// is kept, shown and written cut. Typing stops at 40 and 200 characters.
TEST(OverlayManagerDialog, NamesAreCheckedAndShownAsTheyAreKept)
{
    ThreeOverlays t;
    const std::string forty(40, 'n');
    // Overlay 2 gets the 40-character name directly through the manager; the 41-character text for
    // overlay 1 differs from it only in the part that is cut off.
    ASSERT_TRUE(t.manager.Rename(2, forty));
    ASSERT_TRUE(test::EditGridCell(t.View(), 0, 1, QString::fromStdString(forty + "x")));
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0], QString::fromLatin1(kOverlayNameTaken));
    EXPECT_EQ(t.Overlay(1).GetName(), "Overlay 1");
    EXPECT_EQ(t.Existing().QuickGetText(0, 1), "Overlay 1");

    // 44 characters, of which the first 40 are free to use: the name is accepted without "tail".
    const std::string longer = std::string(40, 'm') + "tail";
    ASSERT_TRUE(test::EditGridCell(t.View(), 0, 1, QString::fromStdString(longer)));
    EXPECT_EQ(t.Overlay(1).GetName(), std::string(40, 'm'));
    EXPECT_EQ(t.Existing().QuickGetText(0, 1), std::string(40, 'm'));
    ASSERT_TRUE(test::EditGridCell(t.View(), 1, 1, QString(250, QLatin1Char('c'))));
    EXPECT_EQ(t.Overlay(1).GetDescription(), std::string(200, 'c'));
    EXPECT_EQ(t.Existing().QuickGetText(1, 1), std::string(200, 'c'));
    // Reads the list file back into a fresh experiment, so the cut texts are proved on disk and
    // not just in memory.
    HZN_Experiment reread;
    ASSERT_TRUE(OverlayListFile(t.dir / "Maze" / "Maze.bnov").Read(reread));
    EXPECT_EQ(reread.overlays[1]->GetName(), std::string(40, 'm'));
    EXPECT_EQ(reread.overlays[1]->GetDescription(), std::string(200, 'c'));

    // Typed into the cell's editor, the 41st character does not arrive.
    for (auto [col, limit] : {std::pair{0, 40}, std::pair{1, 200}}) {
        // Column 0 is the name, limited to 40, and column 1 the description, limited to 200; five
        // keys more than the limit are sent, 45 and 205.
        t.dialog->ExistingGrid().GoTo(col, 2);
        t.View().EditCurrentCell();
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(test::WaitUntil([&] { return (editor = test::OpenGridEditor(t.View())) != nullptr; }, 2000));
        // Overlay 2 already has a name of 40 characters, so the editor is emptied for the count to
        // start from nothing.
        editor->clear();
        QTest::keyClicks(editor, QString(limit + 5, QLatin1Char('k')));
        EXPECT_EQ(editor->text().size(), limit) << "column " << col;
        // Escape drops the typed text, and the pending events are handled before the next pass
        // opens an editor.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
}

// A rename, a comment or a delete that the list file does not take changes
// neither memory nor the table (nor, for a delete, the current overlay).
TEST(OverlayManagerDialog, AListFileThatCannotBeWrittenChangesNothing)
{
    ThreeOverlays t;
    t.list.SetCurrentOverlay(1);
    // Must be read before the file is blocked, since afterwards a folder stands under its name.
    const std::vector<std::uint8_t> before = t.ListBytes();
    t.BlockListFile();

    ASSERT_TRUE(test::EditGridCell(t.View(), 0, 2, QStringLiteral("Dim light")));
    EXPECT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.Overlay(2).GetName(), "Overlay 2");
    EXPECT_EQ(t.Existing().QuickGetText(0, 2), "Overlay 2");
    ASSERT_TRUE(test::EditGridCell(t.View(), 1, 2, QStringLiteral("bright")));
    EXPECT_EQ(t.boxes.size(), 2u);
    // The description from before the edit is not spelled out here, so the test asks that the new
    // text is absent and that table and memory agree.
    EXPECT_NE(t.Overlay(2).GetDescription(), "bright");
    EXPECT_EQ(t.Existing().QuickGetText(1, 2), t.Overlay(2).GetDescription());

    // Adding the overlays may have left entries here; emptied, the list shows just what the delete
    // does. Deleting the current overlay would normally load the master's settings.
    t.port.applied.clear();
    t.dialog->SelectExisting(1);  // the current overlay
    QTest::mouseClick(t.dialog->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(t.boxes.size(), 3u);
    EXPECT_EQ(t.list.CurrentExperiment()->overlays.size(), 3u);
    EXPECT_EQ(t.list.GetCurrentOverlay(), 1);
    EXPECT_TRUE(t.port.applied.empty());  // the master's settings were not loaded
    EXPECT_EQ(t.Existing().GetNumberRows(), 3);
    // The overlay's folder must survive as well, or the kept list entry would point to nothing.
    EXPECT_TRUE(fs::exists(t.dir / "Maze" / "Overlays" / "1"));

    std::vector<std::uint8_t> kept;
    ASSERT_TRUE(ReadWholeFile(t.dir / "Maze" / "kept.bnov", kept, nullptr));
    // The file moved aside still has its first bytes: none of the three refused changes reached
    // it.
    EXPECT_EQ(kept, before);
}

}  // namespace
}  // namespace brennot

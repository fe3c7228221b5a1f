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
#include "experiments/ui/OverlayManagerDialog.h"
#include "support/GridEditing.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;

struct AcceptingPort : OverlaySettingsPort {
    bool CheckOverlaySettings(const fs::path&, const fs::path&) override { return true; }
    bool ApplyOverlaySettings(const fs::path& s) override { return fs::exists(s); }
};

TEST(OverlayManagerDialog, AddsRenamesSetsCurrentAndDeletesThroughItsTables)
{
    test::TempDir dir{"brennot-overlay-dialog"};
    for (const char* name : {"Maze", "Open Field"}) {
        HZN_Experiment e;
        e.name = name;
        e.number = name[0] == 'M' ? 0 : 1;
        ASSERT_TRUE(CreateExperimentFolder(dir.path(), e, nullptr));
        std::ofstream(dir / name / "Overlays" / "0" / (std::string(name) + ".bnst")) << "settings";
    }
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
    EXPECT_FALSE(dialog.AddButton()->isEnabled());

    // The heading of "Open Field" stands for its master overlay.
    zorvui::GridModel& browsing = dialog.BrowsingGrid().Model();
    zorvui::GridModel& existing = dialog.ExistingGrid().Model();
    ASSERT_EQ(browsing.GetNumberRows(), 4);
    EXPECT_EQ(browsing.QuickGetText(0, 2), "\"Open Field\"");
    dialog.BrowsingGrid().Press(0, 2);
    ASSERT_TRUE(dialog.AddButton()->isEnabled());
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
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

    dialog.SelectExisting(1);
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
    QTest::mouseClick(dialog.CurrentButton(), Qt::LeftButton);
    EXPECT_EQ(list.GetCurrentOverlay(), 1);
    EXPECT_EQ(dialog.ExistingGrid().Fetch(0, 1).textColor, experviews::kOverlayMarkColor);

    QDir().mkpath(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots"));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots/overlay_manager.png")));

    QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(existing.GetNumberRows(), 1);
    EXPECT_EQ(list.GetCurrentOverlay(), 0);
    EXPECT_FALSE(fs::exists(dir / "Maze" / "Overlays" / "1"));

    // Another folder of experiments.
    test::TempDir other{"brennot-overlay-dialog-other"};
    dialog.chooseFolder = [&] { return QString::fromStdString(other.path().string()); };
    QTest::mouseClick(dialog.FolderButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.FolderLabel()->text().toStdString(), other.path().string());
    EXPECT_EQ(browsing.GetNumberRows(), 0);
}

}  // namespace
}  // namespace brennot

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
    auto* browsing = static_cast<QStandardItemModel*>(dialog.Browsing()->model());
    ASSERT_EQ(browsing->rowCount(), 4);
    EXPECT_EQ(browsing->item(2, 0)->text(), QStringLiteral("\"Open Field\""));
    dialog.Browsing()->selectRow(2);
    ASSERT_TRUE(dialog.AddButton()->isEnabled());
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    auto* existing = static_cast<QStandardItemModel*>(dialog.Existing()->model());
    ASSERT_EQ(existing->rowCount(), 2);
    EXPECT_EQ(existing->item(1, 0)->text(), QStringLiteral("Overlay 1"));
    EXPECT_EQ(existing->item(0, 0)->foreground().color(), QColor(255, 0, 0));  // current
    EXPECT_FALSE(existing->item(0, 0)->isEditable());
    EXPECT_EQ(browsing->rowCount(), 5);  // the new overlay is one to add from too

    // Renames by editing the name cell: a blank name is refused and given back.
    existing->item(1, 0)->setText(QString());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QString::fromLatin1(kOverlayNameBlank));
    EXPECT_EQ(existing->item(1, 0)->text(), QStringLiteral("Overlay 1"));
    existing->item(1, 0)->setText(QStringLiteral("Dim light"));
    EXPECT_EQ(list.CurrentExperiment()->overlays[1]->GetName(), "Dim light");

    dialog.Existing()->selectRow(1);
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
    QTest::mouseClick(dialog.CurrentButton(), Qt::LeftButton);
    EXPECT_EQ(list.GetCurrentOverlay(), 1);
    EXPECT_EQ(existing->item(1, 0)->foreground().color(), QColor(255, 0, 0));

    QDir().mkpath(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots"));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots/overlay_manager.png")));

    QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(existing->rowCount(), 1);
    EXPECT_EQ(list.GetCurrentOverlay(), 0);
    EXPECT_FALSE(fs::exists(dir / "Maze" / "Overlays" / "1"));

    // Another folder of experiments.
    test::TempDir other{"brennot-overlay-dialog-other"};
    dialog.chooseFolder = [&] { return QString::fromStdString(other.path().string()); };
    QTest::mouseClick(dialog.FolderButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.FolderLabel()->text().toStdString(), other.path().string());
    EXPECT_EQ(browsing->rowCount(), 0);
}

}  // namespace
}  // namespace brennot

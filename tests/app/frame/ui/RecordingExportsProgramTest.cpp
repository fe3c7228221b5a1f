// The exports of a recorded file through the program as main() assembles
// it: File > Extractor on the file open in source 1, its lists driven by
// mouse drags, and the files it writes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PropertyPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ui/RecordingExportDialogs.h"
#include "properties/SourceWindow.h"
#include "settings/TextSettingsLoader.h"
#include "support/AssembledProgram.h"
#include "support/FirstExperiment.h"
#include "support/ProgramRecordingFile.h"
#include "support/ListDrags.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "support/TestVideos.h"
#include "zorvui/ui/ListCtrlEx.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;

// Runs the assembled program on video files and checks when the Extractor is offered and what it
// writes. FilesStart prepares the settings the program starts from, and ExportRig owns the folder
// and the program and opens a file in source 1. The export test installs a hook on the main window
// before it presses the command; the hook works the dialog, and the written files are read once
// the command has returned. A file must be open in source 1 before the command is of use.
frame::AppOptions FilesStart(const fs::path& folder)
{
    QSettings ini(QString::fromStdString((folder / "brennot_frame.ini").string()), QSettings::IniFormat);
    ini.setValue("Frame/VideoConfiguration", "Files");
    ini.setValue("Frame/FilesInUse", "10000000");
    // Puts the values on disk now; the program is built from this folder right after.
    ini.sync();
    frame::AppOptions o;
    o.configFolder = folder;
    o.simulatedTriggerBox = true;
    return o;
}

std::string ReadText(const fs::path& p)
{
    // Binary mode keeps "\r\n" as written, which the comparisons below rely on. A file that cannot
    // be opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A picture of a dialog for the reviewers, where BRENNOT_TEST_PICTURES asks.
void KeepPicture(QWidget& w, const char* name)
{
    // With the variable unset getenv returns null and no picture is made.
    if (const char* folder = std::getenv("BRENNOT_TEST_PICTURES"))
        w.grab().save(QString::fromStdString((fs::path(folder) / name).string()));
}

struct ExportRig {
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function in a way a
    // constructor does not allow. The body runs after all members are built, so program can be
    // asked.
    ExportRig() { EXPECT_TRUE(program.Assembled()) << program.BoxMessages(); }
    /// Source 1's "+" with `file` chosen in the file dialog (files open in
    /// an experiment).
    void Open(const fs::path& file)
    {
        // A second Open in the same test keeps the experiment made by the first.
        if (!app.experiments.CurrentExperiment()) {
            ASSERT_NO_FATAL_FAILURE(test::MakeFirstExperiment(app, window, dir.path() / "data"));
        }
        window.BringPaneForward(kSourcePanes[0]);
        auto* source = dynamic_cast<SourcePane*>(window.FindPane(kSourcePanes[0]));
        ASSERT_NE(source, nullptr);
        source->EnsureWindow();
        // The file is captured by value because the callback stays in the pane after Open returns.
        // It must be set before the click below, which asks for the file name.
        source->Ports().chooseFile = [file](const std::string&, const std::string&) { return file.string(); };
        source->Window()->Grid().UserClickButton(properties::kSrcFileName, 1);
        // Checked without waiting: the file has to be open by the time the click returns.
        ASSERT_TRUE(app.channels.Slot(0)->Engine()->Files().IsFileOpen()) << program.Log();
    }
    // Polls, refreshing the commands before each look, so a state that settles late still counts.
    // A false answer comes only after the whole wait has run out.
    bool ExtractorEnabled()
    {
        window.UpdateCommands();
        return test::WaitUntil(
            [&] {
                window.UpdateCommands();
                return window.FindCommand(32973)->isEnabled();
            },
            500);
    }

    // The order of these members matters. The folder must exist before FilesStart writes into it,
    // and it outlives the program because members are destroyed in reverse; the two references
    // point into program and so come after it.
    test::TempDir dir{"brennot-recording-exports"};
    test::AssembledProgram program{FilesStart(dir.path())};
    AppContext& app = program.App();
    MainWindow& window = program.Window();
};

// One rig opens both files in turn, so the command must also change from disabled to enabled when
// the source's file is replaced.
TEST(RecordingExportsProgram, ExtractorIsOfferedForRecordingsOnly)
{
    ExportRig rig;
    test::MovingDisc scene;
    scene.frames = 10;
    const fs::path plain = rig.dir.path() / "plain.mp4";
    ASSERT_EQ(test::EncodeVideo(plain, scene, "libx264", AV_PIX_FMT_YUV420P), "");
    ASSERT_NO_FATAL_FAILURE(rig.Open(plain));
    EXPECT_FALSE(rig.ExtractorEnabled());

    const fs::path recorded = rig.dir.path() / "Session1.avi";
    // 150 frames at 30 per second, 64 by 48 pixels.
    test::WriteProgramRecording(rig.window.Core().Settings(), 0, recorded, 150, 30.0, 64, 48);
    ASSERT_NO_FATAL_FAILURE(rig.Open(recorded));
    EXPECT_TRUE(rig.ExtractorEnabled());
}

TEST(RecordingExportsProgram, ExtractorWritesTheChosenColumnsTheDvtAndTheSettings)
{
    ExportRig rig;
    const fs::path recorded = rig.dir.path() / "Session1.avi";
    test::WriteProgramRecording(rig.window.Core().Settings(), 0, recorded, 150, 30.0, 64, 48);
    ASSERT_NO_FATAL_FAILURE(rig.Open(recorded));

    // Shows that the hook ran; without it a dialog that never opened would skip every check inside
    // unnoticed.
    bool opened = false;
    fs::path csv, dvt, txt;
    rig.window.exportDialogOpened = [&](RecordingExportDialog& d) {
        opened = true;
        // A cast to a reference throws std::bad_cast if another dialog was opened.
        auto& dialog = dynamic_cast<ExtractorDialog&>(d);
        dialog.show();
        ASSERT_TRUE(test::WaitUntilShown(dialog));
        EXPECT_EQ(dialog.windowTitle(), "Extractor");
        csv = dialog.DataName()->text().toStdString();
        dvt = dialog.DvtName();
        txt = dialog.SettingsName()->text().toStdString();
        // The proposed names come from the recording's: Session1.avi gives Session1Dat for the
        // data and Session1Set for the settings, in the same folder.
        EXPECT_EQ(csv, rig.dir.path() / "Session1Dat.csv");
        EXPECT_EQ(dvt, rig.dir.path() / "Session1Dat.dvt");
        EXPECT_EQ(txt, rig.dir.path() / "Session1Set.txt");
        // No column has been chosen yet, so there is nothing to extract.
        EXPECT_FALSE(dialog.ExtractData()->isEnabled());

        // Frame Number, then Timestamp above it; the second drag of Frame
        // Number adds nothing.
        zorvui::ListCtrlEx& available = *dialog.AvailableList();
        zorvui::ListCtrlEx& chosen = *dialog.ChosenList();
        test::DragRow(available, 1, chosen, -1);
        test::DragRow(available, 1, chosen, -1);
        test::DragRow(available, 0, chosen, 0);
        ASSERT_EQ(chosen.RowCount(), 2);
        EXPECT_EQ(chosen.Rows().RowAt(0).cells.front(), "Timestamp");
        EXPECT_EQ(chosen.Rows().RowAt(1).cells.front(), "Frame Number");
        // A chosen column stays in the available list, greyed.
        EXPECT_TRUE(available.Rows().RowAt(1).greyed);
        EXPECT_TRUE(dialog.ExtractData()->isEnabled());
        dialog.Precision()->setCurrentIndex(1);
        KeepPicture(dialog, "extractor.png");

        // The video configuration stays while the file is exported.
        QComboBox* configuration = rig.window.Combo(32992);
        ASSERT_NE(configuration, nullptr);
        // Remembered so that the end of the export can be checked to restore this state.
        const bool choosable = configuration->isEnabled();
        EXPECT_TRUE(choosable);
        QTest::mouseClick(dialog.ExtractData(), Qt::LeftButton);
        // The export goes on after the click returns, so each one is waited for before the next
        // button is pressed.
        EXPECT_TRUE(dialog.IsExporting());
        EXPECT_FALSE(configuration->isEnabled());
        EXPECT_TRUE(test::WaitUntil([&] { return !dialog.IsExporting(); }));
        EXPECT_EQ(configuration->isEnabled(), choosable);
        EXPECT_FALSE(dialog.Progress()->isVisible());
        QTest::mouseClick(dialog.MakeDvt(), Qt::LeftButton);
        EXPECT_TRUE(test::WaitUntil([&] { return !dialog.IsExporting(); }));
        QTest::mouseClick(dialog.ExtractSettings(), Qt::LeftButton);
    };
    rig.program.Press(32973);
    ASSERT_TRUE(opened);

    const std::string text = ReadText(csv);
    // The header is 24 characters long, so its line end is at 24 and the first row starts at 26.
    // Searching from 30 skips that line end and finds the one at 38, which leaves the header and
    // row 1. The column's space is written as an underscore.
    EXPECT_EQ(text.substr(0, text.find("\r\n", 30)), "#,Timestamp,Frame_Number\r\n1,0.000000,1");
    // One header line and 150 frames.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 151);
    // Times count from zero, so frame 150 is at 149 / 30 = 4.966667 seconds.
    EXPECT_NE(text.find("\r\n150,4.966667,150\r\n"), std::string::npos);
    const std::string rows = ReadText(dvt);
    EXPECT_EQ(rows.substr(0, rows.find("\r\n")), "1,0.000000");
    // No header in this file: 150 lines for 150 frames.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 150);
    // The settings text holds the recording's sections, in the settings
    // file's layout.
    const std::string settings = ReadText(txt);
    // rfind with position 0 can match only at the start, so this tests the beginning of the text.
    EXPECT_EQ(settings.rfind("//Dorvena Application Settings", 0), 0u) << settings.substr(0, 200);
    EXPECT_NE(settings.find("HZN_1000\t//Common settings\r\n"), std::string::npos);
    settings::TextLoadOptions check;
    check.checkOnly = true;
    // Reads the text back through the program's own loader, whose message is shown if it is
    // refused.
    const settings::TextLoadResult loaded = settings::LoadTextSettingsFile(txt, rig.window.Core().Settings(), check);
    EXPECT_TRUE(loaded.ok) << loaded.message;
}

}  // namespace
}  // namespace brennot::frame

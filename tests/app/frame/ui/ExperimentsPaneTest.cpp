// The Experiments pane of the program as main() assembles it, offscreen, as
// a new user meets it: an empty folder chosen, three experiments made with
// the new-experiment dialog (each becomes current), one picked with a
// click, renamed in its cell (a pasted unsafe name refused), a descriptor
// and the comment edited, and after a restart the folder's experiments
// listed with all of it kept. PNGs of the pane and of the dialog go to
// $BRENNOT_PNG_DIR, else to the test's output folder under the build.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <fstream>
#include <filesystem>

#include "app/frame/CommandBars.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/ExperimentsPane.h"
#include "app/frame/ui/MainWindow.h"
#include "experiments/ExperimentConversion.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/ui/NewExperimentDialog.h"
#include "support/AssembledProgram.h"
#include "support/GridEditing.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "support/ToolbarPictures.h"
#include "zorvui/ui/GridView.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;
using experviews::UGExperConfigGrid;

// An unset and an empty variable both lead to the test output folder. The folder is created here
// because saving a picture does not make missing folders; it may already exist, and a failure to
// create it throws.
fs::path PngFolder()
{
    const char* env = std::getenv("BRENNOT_PNG_DIR");
    const fs::path folder = env && *env ? fs::path(env) : fs::path(BRENNOT_TEST_OUTPUT_DIR);
    fs::create_directories(folder);
    return folder;
}

// One row to enter in the dialog. `text` decides which of its two add buttons is pressed, c1107
// for true and c1109 for false; the value is typed as characters either way, so a number is given
// as "2.5".
struct Descriptor {
    bool text;
    const char* name;
    const char* value;
};

/// One run of the program on the configuration folder of `dir`.
struct ProgramRun {
    // A constructor cannot use the ASSERT macros, which return from the function, so a missing
    // pane is only recorded here and `pane` stays null. Each test therefore checks `pane` before
    // it calls Tool() or Press(), which use it unchecked.
    explicit ProgramRun(const fs::path& dir) : program(test::UserOptions(dir / "config"))
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        window().SetMessageBoxesShown(false);
        window().PresentPaneCommand(kPaneExperiments);  // View > Experiments
        pane = dynamic_cast<ExperimentsPane*>(window().FindPane(kPaneExperiments));
        EXPECT_NE(pane, nullptr);
        if (pane) pane->EnsureWindow();
    }
    MainWindow& window() { return program.Window(); }
    HZN_ExperimentList& list() { return program.App().experiments; }
    // Finds a button by the command id in its action's data, so the tests depend neither on its
    // text nor on its place in the bar. Null when no action carries the id.
    QAction* Tool(int id)
    {
        for (QAction* a : pane->Toolbar()->actions())
            if (a->data().toInt() == id) return a;
        return nullptr;
    }
    // Presses a button only if a user could. The states are brought up to date first, and since
    // trigger() does nothing on a disabled action, the check turns a silent miss into a failure. A
    // failed ASSERT leaves only this method; the test that called it goes on.
    void Press(int id)
    {
        window().UpdateCommands();
        QAction* a = Tool(id);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << id;
        a->trigger();
    }
    std::string Config(int row) { return pane->View()->ConfigGrid().Model().QuickGetText(1, row); }
    // Waits instead of comparing once, because a selection may take effect only after events have
    // run. The current experiment is fetched anew at each try, as there may be none yet.
    bool CurrentIs(const std::string& name)
    {
        return test::WaitUntil([&] {
            const HZN_Experiment* e = list().CurrentExperiment();
            return e && e->name == name;
        });
    }
    // The rectangle is in the coordinates of the viewport, so mouse events aimed at it must go to
    // view.viewport() and not to the view itself.
    QRect CellRect(zorvui::GridView& view, int col, int row)
    {
        return view.visualRect(view.TableModel()->IndexOf(col, row));
    }
    /// A double click on a cell, the editor's text replaced (as a paste
    /// does), Return.
    void EditCell(zorvui::GridView& view, int col, int row, const QString& text)
    {
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, CellRect(view, col, row).center());
        QLineEdit* editor = nullptr;
        // The editor may not exist directly after the double click, so it is polled for. Hidden
        // line edits are passed over, since the grid may own some that are not editing this cell.
        ASSERT_TRUE(test::WaitUntil([&] {
            for (QLineEdit* e : view.findChildren<QLineEdit*>())
                if (e->isVisible()) editor = e;
            return editor != nullptr;
        }));
        // setText() is not held back by a validator as typed keys are, so even an unsafe name
        // reaches the code that takes the finished edit.
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    /// Command 33289 with the dialog filled as a user fills it.
    void NewExperiment(const QString& name, const std::vector<Descriptor>& descriptors, const QString& comment,
                       const std::string& png = {})
    {
        std::string refused;
        // Takes the place of running the dialog, so it must be set before the command is pressed.
        // It fills the fields, collects in `refused` what the dialog reports, and answers whether
        // the dialog was accepted.
        window().GetExperimentDialogs().runDialog = [&](NewExperimentDialog& d) {
            d.SetMessageSink([&refused](const QString& t) { refused += t.toStdString(); });
            d.show();
            d.findChild<QLineEdit*>(QStringLiteral("c1106"))->setText(name);
            for (const Descriptor& x : descriptors) {
                d.findChild<QPushButton*>(x.text ? QStringLiteral("c1107") : QStringLiteral("c1109"))->click();
                zorvui::GridView& grid = *d.DescriptorGridView();
                // The button has just appended a row, so the last one is filled: after the second
                // press in a grid that began empty, that is row 1.
                const int row = d.DescriptorGrid().Model().GetNumberRows() - 1;
                EXPECT_TRUE(test::EditGridCell(grid, 0, row, QString::fromLatin1(x.name)));
                EXPECT_TRUE(test::EditGridCell(grid, 1, row, QString::fromLatin1(x.value)));
            }
            d.findChild<QPlainTextEdit*>(QStringLiteral("c1092"))->setPlainText(comment);
            // Taken while the dialog is filled and still showing; accept() would hide it.
            if (!png.empty()) {
                QCoreApplication::processEvents();
                EXPECT_TRUE(d.grab().save(QString::fromStdString((PngFolder() / png).string())));
            }
            d.accept();
            // Read back from the dialog and not assumed, so an accept() that leaves it open does
            // not count as a yes.
            return d.result() == QDialog::Accepted;
        };
        Press(experviews::kCmdAddExperiment);
        EXPECT_EQ(refused, "");
        EXPECT_TRUE(CurrentIs(name.toStdString()));
    }

    test::AssembledProgram program;
    // Not owned: it points to a pane of the program's window and is of use only as long as this
    // run lives.
    ExperimentsPane* pane = nullptr;
};

TEST(ExperimentsPane, ANewUserMakesPicksRenamesAndEditsExperimentsAndFindsThemAfterARestart)
{
    test::TempDir dir("brennot-experpane");
    const fs::path lab = dir / "lab";
    fs::create_directories(lab);
    {
        ProgramRun run(dir.path());
        ASSERT_NE(run.pane, nullptr);
        EXPECT_EQ(run.Config(UGExperConfigGrid::kSessionsIn), "N/A");
        // Without an experiment no tracking mode may be chosen.
        run.window().Core().SourceModes().OnTrackingCommand(TrackingType::kBody);
        EXPECT_EQ(run.program.App().control.GetTrackingMode(), TrackingType::kNone);

        // Stands in for the folder dialog, so it has to be in place before the button is pressed.
        run.pane->chooseFolder = [&lab] { return lab.string(); };
        run.Press(experviews::kCmdRecordingFolder);
        // equivalent() compares the folders themselves, so another spelling of the same path,
        // through a link for example, still matches.
        EXPECT_TRUE(fs::equivalent(run.list().Root(), lab));
        EXPECT_EQ(run.pane->View()->ExperimentGrid().Model().GetNumberRows(), 0);

        run.NewExperiment(QStringLiteral("Maze"), {{true, "Strain", "C57"}, {false, "Dose", "2.5"}},
                          QStringLiteral("first day"), "new-experiment-dialog.png");
        EXPECT_TRUE(fs::exists(lab / "Maze" / "Overlays" / "0" / "Maze.bnst"));
        // Neither descriptors nor a comment are needed to make an experiment.
        run.NewExperiment(QStringLiteral("Field"), {}, {});
        run.NewExperiment(QStringLiteral("Arena"), {{false, "Animals", "12"}}, {});
        ASSERT_EQ(run.pane->View()->ExperimentGrid().Model().GetNumberRows(), 3);
        EXPECT_EQ(run.Config(UGExperConfigGrid::kSessionsIn), "Arena");

        // A click on Maze's row: message 1046, its settings loaded, its name
        // red, a tracking mode may be chosen.
        zorvui::GridView& rows = *run.pane->ExperimentGridView();
        // Maze is in row 0 although Arena would sort before it: the rows do not go by name. The
        // click lands in column 1; column 0 holds the name that is edited further down.
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, run.CellRect(rows, 1, 0).center());
        ASSERT_TRUE(run.CurrentIs("Maze"));
        EXPECT_EQ(run.window().Core().SettingsFiles().CurrentSettingsPath(),
                  lab / "Maze" / "Overlays" / "0" / "Maze.bnst");
        EXPECT_EQ(run.Config(UGExperConfigGrid::kSessionsIn), "Maze");
        EXPECT_EQ(run.pane->View()->ConfigGrid().Fetch(1, UGExperConfigGrid::kSessionsIn).textColor,
                  experviews::kTextRed);
        EXPECT_EQ(run.pane->View()->ExperimentGrid().Fetch(0, 0).textColor, experviews::kTextRed);
        // The same command that was refused at the start is now obeyed, because an experiment is
        // current.
        run.window().Core().SourceModes().OnTrackingCommand(TrackingType::kBody);
        EXPECT_EQ(run.program.App().control.GetTrackingMode(), TrackingType::kBody);
        // Floating, the pane takes the size given to it; docked, the main window's layout would
        // decide.
        run.pane->setFloating(true);
        run.pane->resize(560, 420);
        QCoreApplication::processEvents();
        EXPECT_TRUE(run.pane->grab().save(QString::fromStdString((PngFolder() / "experiments-pane.png").string())));
        // A taller pane keeps the facts' height and shares the rest 3 : 2.
        const int facts = run.pane->ConfigGridView()->height();
        run.pane->resize(560, 620);
        QCoreApplication::processEvents();
        EXPECT_EQ(run.pane->ConfigGridView()->height(), facts);
        const int list = rows.height(), descriptors = run.pane->DescriptorGridView()->height();
        // With a list 300 pixels high, 200 are expected for the descriptors, and 195 to 205 pass;
        // the margin leaves room for rounding and frames.
        EXPECT_NEAR(list * 2.0 / 3.0, descriptors, 5.0);

        // A pasted name that would leave the folder is refused; then a rename.
        run.EditCell(rows, 0, 0, QStringLiteral("../Outside"));
        EXPECT_EQ(run.list().CurrentExperiment()->name, "Maze");
        EXPECT_FALSE(fs::exists(dir / "Outside"));
        run.EditCell(rows, 0, 0, QStringLiteral("T Maze"));
        EXPECT_EQ(run.list().CurrentExperiment()->name, "T Maze");
        // A rename reaches the disk twice: the folder takes the new name and so does the
        // experiment file in it.
        EXPECT_TRUE(fs::exists(lab / "T Maze" / "T Maze.bnxf"));

        // The dose and the comment.
        run.EditCell(*run.pane->DescriptorGridView(), 1, 1, QStringLiteral("3.75"));
        // Receives the present comment and returns the new one. That it was called at all is shown
        // after the restart, when "second day" is found.
        run.pane->editComment = [](const std::string& now) {
            EXPECT_EQ(now, "first day");
            return std::optional<std::string>("second day");
        };
        run.Press(experviews::kCmdExperimentComment);
    }
    // The first program was destroyed at the end of its block, so all that is found from here on
    // was read from disk. No folder is chosen and no row clicked: the lab folder and the current
    // experiment must both have been remembered.
    ProgramRun again(dir.path());
    ASSERT_NE(again.pane, nullptr);
    ASSERT_EQ(again.list().ExperimentCount(), 3);
    ASSERT_EQ(again.pane->View()->ExperimentGrid().Model().GetNumberRows(), 3);
    EXPECT_EQ(again.pane->View()->ExperimentGrid().Model().QuickGetText(0, 0), "T Maze");
    ASSERT_TRUE(again.CurrentIs("T Maze"));
    const HZN_Experiment& e = *again.list().CurrentExperiment();
    ASSERT_EQ(e.descriptors.values.size(), 2u);
    EXPECT_EQ(e.descriptors.values[0]->GetTextValue(), "C57");
    EXPECT_FLOAT_EQ(e.descriptors.values[1]->GetFloatValue(), 3.75f);
    EXPECT_EQ(e.descriptors.comments.at(0)->GetTextValue(), "second day");
    EXPECT_EQ(again.pane->View()->DescriptorGrid().Model().QuickGetText(1, 1), "3.75");
}

TEST(ExperimentsPane, TheLeftDockedBarShowsAPictureOfItsOwnForEachCommandAndKeepsTheTooltips)
{
    test::TempDir dir("brennot-experbar");
    ProgramRun run(dir.path());
    ASSERT_NE(run.pane, nullptr);
    QToolBar* bar = run.pane->Toolbar();
    ASSERT_NE(bar, nullptr);
    // The bar sits in a main window of the pane's own, so the area asked for below is the left
    // side of the pane and not of the program's window.
    auto* inner = qobject_cast<QMainWindow*>(bar->parentWidget());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_EQ(bar->iconSize(), QSize(24, 24));

    // The main bars' pictures, which none of the pane's may repeat.
    test::SeenPictures seen;
    // Inside this loop `bar` is a main toolbar's description and hides the pane's bar of the same
    // name.
    for (const ToolbarSpec& bar : Toolbars())
        for (QAction* a : run.window().Toolbar(bar.resourceId)->actions())
            if (!a->icon().isNull()) seen.emplace_back(a->text(), a->icon().pixmap(24, 24).toImage());
    // With nothing collected, the comparison with the main bars would pass without having compared
    // anything.
    ASSERT_FALSE(seen.empty());

    std::vector<int> commands;
    // The pictures at twice their size, in a row to look at.
    QImage sheet(8 * 52, 52, QImage::Format_ARGB32);
    // The sheet has eight places of 52 pixels, each a picture of 48 with a margin of 2 on either
    // side.
    sheet.fill(Qt::white);
    QPainter sheetPainter(&sheet);
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) continue;
        // The number of commands gathered so far is the place in the row, so the drawing comes
        // before the push_back: the first picture starts at x = 2, the second at 54.
        sheetPainter.drawImage(QPoint(static_cast<int>(commands.size()) * 52 + 2, 2),
                               a->icon().pixmap(48, 48).toImage());
        commands.push_back(a->data().toInt());
        test::ExpectAPictureOfItsOwn(*bar, *a, seen);
    }
    using namespace experviews;
    // Compares order as well as content, so moving a button fails here too; the separators were
    // left out above.
    EXPECT_EQ(commands, (std::vector<int>{kCmdRecordingFolder, kCmdAddExperiment, kCmdDeleteExperiment, kCmdOverlays,
                                          kCmdRestoreOriginalOverlay, kCmdExperimentOptions, kCmdExperimentComment,
                                          kCmdConvertExperiment}));
    sheetPainter.end();
    EXPECT_TRUE(sheet.save(QString::fromStdString((PngFolder() / "experiments-toolbar-icons.png").string())));
}

TEST(ExperimentsPane, ConvertTakesAnOldExperimentToTheLayoutWithOverlays)
{
    test::TempDir dir("brennot-experconvert");
    const fs::path lab = dir / "lab";
    // A 4.0.0 experiment as an old installation left it: its text settings
    // and a background beside the experiment files.
    HZN_Experiment old;
    old.name = "Old";
    old.version = {4, 0, 0};
    old.number = 0;
    auto cage = HZN_BasicDescr::Create(kDescrInt);
    cage->SetName("Cage");
    old.descriptors.Add(std::move(cage));
    fs::create_directories(lab / "Old");
    // Encoding the experiment file also fills `index`, from which the second file is made, so the
    // two calls cannot change places.
    std::vector<SessionIndexEntry> index;
    const auto xf = EncodeExperimentFile(old, &index);
    // Binary mode keeps the bytes from being altered by newline translation. The unnamed stream is
    // closed at the end of the statement, so the file is complete before the program reads it.
    std::ofstream(lab / "Old" / "Old.bnxf", std::ios::binary)
        .write(reinterpret_cast<const char*>(xf.data()), static_cast<std::streamsize>(xf.size()));
    const auto ix = EncodeSessionIndex(index);
    std::ofstream(lab / "Old" / "Old.bnif", std::ios::binary)
        .write(reinterpret_cast<const char*>(ix.data()), static_cast<std::streamsize>(ix.size()));
    fs::copy_file(fs::path(BRENNOT_TEST_DATA_DIR) / "settings" / "fixture_setup.bnst", lab / "Old" / "Old.bnst");
    std::ofstream(lab / "Old" / "Old.bnbg") << "background";

    ProgramRun run(dir.path());
    ASSERT_NE(run.pane, nullptr);
    run.pane->chooseFolder = [&lab] { return lab.string(); };
    run.Press(experviews::kCmdRecordingFolder);
    ASSERT_EQ(run.list().ExperimentCount(), 1);
    // Selected directly in the list and not by a click, so the pane and the commands are then
    // brought up to date by hand.
    ASSERT_TRUE(run.list().SelectExperiment(0));
    run.pane->Refresh();
    run.window().UpdateCommands();
    ASSERT_TRUE(run.Tool(experviews::kCmdConvertExperiment)->isVisible());
    run.Press(experviews::kCmdConvertExperiment);

    const HZN_Experiment& e = *run.list().CurrentExperiment();
    EXPECT_EQ(e.version, (DatabaseVersion{4, 1, 3}));
    const fs::path master = lab / "Old" / "Overlays" / "0";
    // The settings copied in above were text; under Overlays/0 the file of the same name must now
    // be binary.
    EXPECT_EQ(DetectSettingsFile(master / "Old.bnst"), SettingsFileKind::kBinary);
    for (const char* f : {"Old.bnst.txt", "Old.bnes", "Old.bnap", "Old.bnbg"}) EXPECT_TRUE(fs::exists(master / f)) << f;
    EXPECT_TRUE(fs::exists(lab / "Old" / "Old.bnov"));
    EXPECT_EQ(run.Config(UGExperConfigGrid::kCurrentOverlay), "Master");
    run.window().UpdateCommands();
    // Once converted, the experiment no longer offers the command.
    EXPECT_FALSE(run.Tool(experviews::kCmdConvertExperiment)->isVisible());
    // The camera configuration posts no selection: the experiment stays current.
    QCoreApplication::processEvents();
    EXPECT_EQ(run.list().GetCurrentExperiment(), 0);
}

}  // namespace
}  // namespace brennot::frame

/*
 * Drives the main window through its command IDs and checks what follows in the panes, log, status
 * bar, toolbars and saved files. Many tests work on a WindowRig, one assembled program in a fresh
 * folder. The restart tests instead build two programs in turn over the same folder, because the
 * files written at close carry the state from one run to the next. One test starts the built
 * program as a child process, since a termination signal concerns a whole process. Log checks
 * usually count matching lines before and after a command, and dialogs are answered through
 * callbacks set on the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTest>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/StatusPanes.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "zorvui/ui/MessagesPane.h"

namespace brennot::frame {
namespace {

// The configuration folder is the caller's temporary folder, so two programs given the same `dir`
// share their saved layout and settings.
AppOptions Options(const test::TempDir& dir, bool camera)
{
    AppOptions o;
    o.configFolder = dir.path();
    o.simulatedCamera = camera;
    o.simulatedTriggerBox = camera;  // a camera runs triggered by the box
    return o;
}

/// The program as a user starts it, in a fresh folder of its own, no message
/// boxes; an empty size keeps the placement.
struct WindowRig {
    explicit WindowRig(bool camera, QSize size = {}) : program(Options(dir, camera), {}, size) {}
    // `dir` must stay ahead of `program`, whose options read its path, and the two references must
    // follow the program they point into. Tests unpack the rig with a four-name structured
    // binding, so adding a member here breaks each of those lines.
    test::TempDir dir{"brennot-window"};
    test::AssembledProgram program;
    AppContext& app = program.App();
    MainWindow& window = program.Window();
};

/// Distinct colours in a rectangle of the image (a live picture with its
/// overlay has many, an empty pane one or two).
int Colours(const QImage& image, const QRect& r)
{
    std::set<QRgb> seen;
    // Looks at every second pixel both ways, about a quarter of them: a 100 x 100 rectangle takes
    // 2500 reads. A detail one pixel wide can be missed, and the rectangle has to lie inside the
    // image.
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

TEST(MainWindow, ShowsLiveTrackedVideoAndMessages)
{
    WindowRig rig(true, {1400, 900});
    auto& [dir, program, app, window] = rig;
    ASSERT_NE(window.FindPane(kVideoPanes[0]), nullptr);
    ASSERT_NE(window.FindPane(kPaneMessages), nullptr);
    // The trajectory and object layers opaque: the overlay's own colours.
    app.settingsRecords.trackTransparency = app.settingsRecords.contourTransparency = 0.0f;
    ASSERT_NE(app.compositor, nullptr);
    app.compositor->SetTrajectoryTransparency(0.0f);
    app.compositor->SetContourTransparency(0.0f);
    auto* video = qobject_cast<views::VideoPane*>(window.FindPane(kVideoPanes[0]));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->View(), nullptr);
    // Wait for composed frames with the animal found, then grab the window.
    ASSERT_TRUE(test::WaitUntil([&] { return app.compositor->Compositions() >= 20; }, 30000));
    // The window's picture once the view shows a composed frame: the
    // overlay's red contour and green trail are in it.
    QImage shot;
    QRect picture;
    bool red = false, green = false;
    // Takes a new picture at each poll and leaves the results in the outer variables, so the
    // checks after the wait judge the last picture taken. The picture's rectangle is the fitted
    // image's size, placed in window coordinates.
    const auto look = [&] {
        shot = window.grab().toImage();
        const views::FittedImage& fit = video->View()->Image();
        picture = QRect(video->View()->mapTo(&window, QPoint(0, 0)), QSize(fit.width, fit.height));
        // Both flags start afresh with each picture; otherwise red from one frame and green from
        // another would pass together.
        red = green = false;
        for (int y = picture.top(); y < picture.bottom(); ++y)
            for (int x = picture.left(); x < picture.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // A pixel counts as red only if red is above 180 and the other two are below 80:
                // (255, 0, 0) counts, an orange (255, 128, 0) does not. Green is judged the same
                // way.
                red |= c.red() > 180 && c.green() < 80 && c.blue() < 80;
                green |= c.green() > 180 && c.red() < 80 && c.blue() < 80;
            }
        return picture.width() > 100 && Colours(shot, picture) > 8 && red && green;
    };
    // A time-out does not end the test here, so the picture is still saved and the checks below
    // tell which part was missing.
    EXPECT_TRUE(test::WaitUntil(look, 30000));
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/main_window_live.png")));
    ASSERT_GT(picture.width(), 100);
    EXPECT_GT(Colours(shot, picture), 8);
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
    // The Messages pane lists the start-up lines.
    auto* messages = qobject_cast<zorvui::MessagesPane*>(window.FindPane(kPaneMessages));
    ASSERT_NE(messages, nullptr);
    EXPECT_GE(messages->Control()->Model()->rowCount(), 5);
}

TEST(MainWindow, RestartBuildsTheDefaultLayoutWithTheSavedPlacementAndSettings)
{
    // Compares which panes exist by their IDs; as a set it says nothing of their order or places.
    auto paneIds = [](const MainWindow& w) {
        std::set<int> ids;
        for (zorvui::ZorvPane* p : w.Panes()) ids.insert(p->PaneId());
        return ids;
    };
    zorvui::ZorvLog& log = *zorvui::ZorvLog::Instance();
    // The log is one instance for the whole process and outlives the programs built here, so its
    // threshold is noted now and put back before the third program.
    const int threshold = log.Threshold();
    test::TempDir dir{"brennot-window"};
    const QRect placed(120, 80, 1000, 700);
    std::set<int> defaults;
    {
        // The inner block ends the first program before the second one starts, so the second can
        // only learn of the first through the folder. The empty size leaves the window's placement
        // to what was saved.
        test::AssembledProgram program(Options(dir, false), {}, QSize());
        MainWindow& window = program.Window();
        defaults = paneIds(window);
        window.setGeometry(placed);
        // The user's arrangement: the 3D view opened, the Messages pane
        // closed and opened again (a new docking ID) with debug messages
        // off; the look and a tool.
        ASSERT_TRUE(window.RouteCommand(kPane3DView));
        window.ClosePane(kPaneMessages);
        ASSERT_TRUE(window.RouteCommand(kPaneMessages));
        log.SetThreshold(0);
        ASSERT_TRUE(window.RouteCommand(zorvui::kCmdThemeIcyGray));
        ASSERT_TRUE(window.RouteCommand(zorvui::kCmdHideTitleBars));
        window.SetToolsString("1 : (Editor,,gedit,) ");
        QApplication::processEvents();
        ASSERT_TRUE(window.close());
    }
    // The shared log would still hold the 0 set in the first run. Setting it to 1 in between means
    // that a 0 seen later was brought back from the saved settings.
    log.SetThreshold(1);
    {
        test::AssembledProgram program(Options(dir, false), {}, QSize());
        MainWindow& window = program.Window();
        QApplication::processEvents();
        EXPECT_EQ(window.geometry(), placed);
        // The panes are the default layout for the sources in use ...
        EXPECT_EQ(paneIds(window), defaults);
        // ... with the rest of what the last run saved.
        EXPECT_EQ(window.Theme(), 4);
        EXPECT_TRUE(window.TitleBarsHidden());
        EXPECT_EQ(window.ToolsString(), "1 : (Editor,,gedit,) ");
        EXPECT_EQ(log.Threshold(), 0);
        EXPECT_FALSE(window.IsLayoutObsolete());
        window.close();
    }
    // A layout file that cannot be read: C811, and the default layout.
    log.SetThreshold(threshold);
    auto obsoleteLines = [&log] {
        int n = 0;
        // Looks through the newest 1000 records at most: with the newest at 1500 it starts at 501,
        // and with fewer than 1000 it starts at 0.
        for (int i = std::max(0, log.Newest() - 999); i <= log.Newest(); ++i)
            n += log.GetRecordMessage(i) == "Obsolete layout format. Default layout format added instead.";
        return n;
    };
    const int before = obsoleteLines();
    test::TempDir damaged{"brennot-window"};
    // The stream is a temporary, closed at the end of this statement, so the broken text is on
    // disk before the program below starts and reads it.
    std::ofstream(damaged.path() / "brennot_gui.xml") << "<not a layout";
    test::AssembledProgram program(Options(damaged, false), {}, QSize());
    MainWindow& window = program.Window();
    EXPECT_TRUE(window.IsLayoutObsolete());
    EXPECT_EQ(obsoleteLines(), before + 1);
    EXPECT_EQ(paneIds(window), defaults);
    window.close();
}

}  // namespace
}  // namespace brennot::frame

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace brennot::frame {
namespace {

// A file that does not exist gives an empty string, not an error. The signal test relies on this
// while it polls for a log the child has not written yet.
std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the built program in a child process, waits until it is up, sends SIGTERM and checks for a
// normal exit with the layout saved. The child gets its own configuration and runtime folders, so
// it neither reads nor changes those of the user running the tests.
TEST(Program, TerminationSignalClosesNormallyAndSavesTheLayout)
{
    test::TempDir dir{"brennot-program"};
    test::TempDir runtime{"brennot-runtime"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", runtime.path().c_str(), 1);
        // The address names a socket that nobody creates, so the child cannot reach the session or
        // system bus of the machine it runs on.
        const std::string noBus = "unix:path=" + (runtime.path() / "no-bus").string();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", noBus.c_str(), 1);
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", noBus.c_str(), 1);
        ::execl(BRENNOT_PROGRAM, BRENNOT_PROGRAM, "--config", dir.path().c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Only the parent gets here, since the child either becomes the program or leaves through
    // _exit. A failed fork gives -1, and kill with -1 would signal every process the user may
    // signal, so this check has to stand ahead of the kill.
    ASSERT_GT(pid, 0);
    // Wait for the first activation (it reports the missing layout, once).
    const auto capture = dir.path() / "HZNCaptureLog1.txt";
    std::string log;
    // Waiting for the line shows that the program is past its start-up. A signal sent too early
    // would meet SIGTERM's default action and end the process without its normal close. The file
    // is read whole at each poll.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            log = ReadText(capture);
            return log.find("C812") != std::string::npos;
        },
        60000))
        << log;
    // The first and the last occurrence are at the same place only if there is exactly one.
    EXPECT_EQ(log.find("C812"), log.rfind("C812")) << log;
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // True only if the process ended by exiting. Had the signal itself killed it, there would be
    // no exit status to read on the next line.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "brennot_gui.xml"));
    EXPECT_NE(ReadText(capture).find("C225"), std::string::npos);
    // No crash report was left.
    std::error_code ec;
    // With the error code passed in, a folder that does not exist gives an empty range instead of
    // an exception, so a run that never made the folder passes too.
    for (const auto& entry : std::filesystem::directory_iterator(runtime.path() / "Vantor", ec))
        EXPECT_NE(entry.path().extension(), ".txt") << entry.path();
}

}  // namespace
}  // namespace brennot::frame

#include <QMenu>
#include <QMenuBar>

namespace brennot::frame {
namespace {

// Counts the records among the newest 1000 that match in both code and text. Callers take the
// count before an action and compare it afterwards, because start-up may have logged the same line
// already.
int CountLines(const zorvui::ZorvLog& log, const std::string& code, const std::string& text)
{
    int n = 0;
    for (int i = std::max(0, log.Newest() - 999); i <= log.Newest(); ++i)
        n += log.GetRecordCode(i) == code && log.GetRecordMessage(i) == text;
    return n;
}

// Each command is routed twice. The pane may be made by the first use only, while both uses must
// write their log line.
TEST(MainWindow, ViewCommandsPresentTheirPaneOnceAndLogEachUse)
{
    WindowRig rig(true, {1200, 800});
    auto& [dir, program, app, window] = rig;
    struct Case {
        int command;
        int pane;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {46063, 46063, "C123", "Messages view presented"},
        {1010, 1010, "C226", "Experiments view presented"},
        {904, 904, "C120", "Video view for source 2 presented"},  // not in the layout: made once
        {33244, 33244, "C201", "3D data view presented"},
    };
    for (const Case& c : cases) {
        const int before = CountLines(app.log, c.code, c.text);
        const int panes = window.PaneCount();
        // Whether the pane is there beforehand decides the expected count: a pane of the layout
        // adds none, one not yet open adds exactly one over both uses.
        const bool existed = window.FindPane(c.pane) != nullptr;
        EXPECT_TRUE(window.RouteCommand(c.command)) << c.command;
        EXPECT_TRUE(window.RouteCommand(c.command)) << c.command;
        EXPECT_EQ(CountLines(app.log, c.code, c.text), before + 2) << c.command;
        EXPECT_EQ(window.PaneCount(), panes + (existed ? 0 : 1)) << c.command;
        ASSERT_NE(window.FindPane(c.pane), nullptr) << c.command;
    }
    // The Extractor without a recorded file open is listed and disabled.
    window.UpdateCommands();
    ASSERT_NE(window.FindCommand(32973), nullptr);
    EXPECT_FALSE(window.FindCommand(32973)->isEnabled());
    EXPECT_TRUE(window.FindCommand(46063)->isChecked());
    EXPECT_FALSE(window.FindCommand(32823)->isVisible());
    // Apply Layout 1 without a saved layout: C912 and nothing changes.
    const int panes = window.PaneCount();
    // The command counts as handled even though there is nothing to load; the failure shows in the
    // log line and not in the return value.
    EXPECT_TRUE(window.RouteCommand(46014));
    EXPECT_EQ(CountLines(app.log, "C912", "Saved layout does not exist"), 1);
    EXPECT_EQ(window.PaneCount(), panes);

    // The menu bar with View open.
    QMenu* view = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == "&View") view = a->menu();
    ASSERT_NE(view, nullptr);
    window.UpdateCommands();
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open. It has
    // to be on screen before it is grabbed.
    view->popup(window.mapToGlobal(QPoint(60, 20)));
    ASSERT_TRUE(test::WaitUntilShown(*view));
    const QImage bar = window.grab(QRect(0, 0, window.width(), window.menuBar()->height())).toImage();
    const QImage menu = view->grab().toImage();
    // The open menu is a window of its own and not part of the main window's grab, so the two
    // pictures are joined. A bar 24 high over a menu 300 high gives an image 324 high, as wide as
    // the wider of the two.
    QImage shot(std::max(bar.width(), menu.width()), bar.height() + menu.height(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved.
        QPainter p(&shot);
        p.drawImage(0, 0, bar);
        p.drawImage(0, bar.height(), menu);
    }
    EXPECT_TRUE(shot.save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/menu_view_open.png")));
    view->close();

    // The menus in their stored order and captions; the View and DVR popups
    // follow the mode.
    QStringList captions;
    std::map<QString, QMenu*> menus;
    for (QAction* a : window.menuBar()->actions()) {
        captions << a->text();
        menus[a->text()] = a->menu();
    }
    EXPECT_EQ(captions, (QStringList{"&File", "&View", "&DVR", "T&racker", "&Tools", "&Window", "&Help"}));
    // Menus settle their entries when they are about to show, so the signal is sent by hand
    // instead of opening the menu. Only visible entries that lead to a submenu are listed.
    auto popups = [](QMenu* menu) {
        QStringList shown;
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (a->menu() && a->isVisible()) shown << a->text();
        return shown;
    };
    // value(0) gives an empty string for an empty list, so a menu without submenus fails the
    // comparison instead of ending the test program.
    EXPECT_EQ(popups(menus["&View"]).value(0), "Source &1");
    EXPECT_FALSE(popups(menus["&View"]).contains("&Behavioral Source"));
    EXPECT_EQ(popups(menus["&DVR"]).value(0), "Source &1");
    QStringList windowMenu;
    for (QAction* a : menus["&Window"]->actions()) windowMenu << a->text();
    EXPECT_EQ(windowMenu, (QStringList{"&Theme", "&Layout", "&Customize..."}));
    QStringList tracker;
    for (QAction* a : menus["T&racker"]->actions()) tracker << a->text();
    EXPECT_EQ(tracker,
              (QStringList{"&Object Contour", "&LED", "Color &Markers", "&Extended Color Markers", "&Wizard"}));
    // The rules read the state afresh at most every 50 ms.
    const auto relabelled = [&](const char* text) {
        // Because of that interval one call may still see the old state, so the update is repeated
        // until the caption changes. The menu checks that follow each call therefore see the new
        // mode.
        return test::WaitUntil([&] {
            window.UpdateCommands();
            return window.FindCommand(903)->text() == text;
        });
    };
    window.Core().photometryMode = true;
    EXPECT_TRUE(relabelled("Behavioral Video"));
    for (const QString& p : popups(menus["&View"])) EXPECT_FALSE(p.startsWith("Source &")) << p.toStdString();
    EXPECT_TRUE(popups(menus["&View"]).contains("&Behavioral Source"));
    EXPECT_TRUE(popups(menus["&DVR"]).isEmpty());
    window.Core().photometryMode = false;
    EXPECT_TRUE(relabelled("Video"));
}

}  // namespace
}  // namespace brennot::frame

#include <QLabel>
#include <QStatusBar>

namespace brennot::frame {
namespace {

// Checks the panes' texts, visibility and pictures in a program without a camera, then sends two
// job messages to make the progress pane come and go.
TEST(MainWindow, StatusBarShowsItsPanesAtStart)
{
    WindowRig rig(false, {1300, 700});
    auto& window = rig.window;
    auto text = [&window](int id) {
        auto* pane = qobject_cast<StatusTextPane*>(window.StatusPane(id));
        return pane ? pane->Text() : QString("<none>");
    };
    EXPECT_EQ(text(50145), " Vantor Inc. ");
    EXPECT_EQ(text(50151), "FDM: ");
    EXPECT_EQ(text(50152), "Drops:               ");
    EXPECT_EQ(text(50157), " 640x480 ");
    EXPECT_EQ(text(50156), " ");
    // isVisibleTo asks whether the pane would show if the window did, so the answer does not
    // depend on the window being on screen.
    for (int hidden : {50149, 50150, 50159}) EXPECT_FALSE(window.StatusPane(hidden)->isVisibleTo(&window)) << hidden;
    for (int shown : {50145, 50146, 50147, 50158, 50151, 50152, 50157})
        EXPECT_TRUE(window.StatusPane(shown)->isVisibleTo(&window)) << shown;
    // The message pane and the alert panes paint red once they are not transparent.
    for (int id : {50158, 50152, 50157, 50156})
        EXPECT_EQ(qobject_cast<StatusTextPane*>(window.StatusPane(id))->BackColor(), QColor(255, 0, 0)) << id;
    auto* box = qobject_cast<StatusBitmapPane*>(window.StatusPane(50146));
    ASSERT_NE(box, nullptr);
    // The expected picture follows the trigger box's actual state, so the check holds whether or
    // not a box is open.
    EXPECT_EQ(box->BitmapId(), rig.app.engine.TriggerBox().IsOpen() ? 415 : 416);
    EXPECT_EQ(qobject_cast<StatusBitmapPane*>(window.StatusPane(50147))->BitmapId(), 141);
    // One part of two done is 50 %, and the message alone has to bring up the progress pane, which
    // was hidden at the start. The same message with 1 in its second field hides it again below.
    window.Core().OnMessage({kMsgJobProgress, 0, ProgressPayload(1, 2)});
    EXPECT_TRUE(window.StatusPane(50150)->isVisibleTo(&window));
    auto* progress = qobject_cast<RecordingProgressPane*>(window.StatusPane(50150));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetPercent(), 50);
    EXPECT_EQ(progress->Text(), "50 %");
    QApplication::processEvents();
    EXPECT_TRUE(window.statusBar()->grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/status_bar.png")));
    window.Core().OnMessage({kMsgJobProgress, 1, 0});
    EXPECT_FALSE(window.StatusPane(50150)->isVisibleTo(&window));
}

}  // namespace
}  // namespace brennot::frame

#include <QPushButton>

#include "app/frame/ui/AboutDialog.h"

namespace brennot::frame {
namespace {

TEST(StatusPanes, ProgressPanePaintsItsBarAndFill)
{
    // A pane 102 pixels wide has a bar of 101: at 50 % the first 50 columns
    // are filled green, the rest shows the bar's colour.
    RecordingProgressPane pane;
    pane.resize(102, 20);
    pane.UseYellowBar();
    pane.SetShowProgress(true);
    // Draws the pane into an image without showing it and returns the pixels of row 10, the middle
    // of its 20 rows. The text is emptied so that no letters cover the bar.
    auto row = [&pane](int percent) {
        pane.SetPercent(percent);
        pane.SetText(QString());
        QImage image(pane.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        pane.render(&image);
        std::vector<QRgb> pixels;
        // The mask drops the alpha byte, which an RGB32 image reports as opaque: 0xFF00FF00
        // becomes 0x00FF00 and can be compared with colours given without alpha.
        for (int x = 0; x < pane.width(); ++x) pixels.push_back(image.pixel(x, 10) & 0xFFFFFF);
        return pixels;
    };
    const QRgb green = RecordingProgressPane::kFilled, yellow = RecordingProgressPane::kYellow;
    std::vector<QRgb> half = row(50);
    EXPECT_EQ(half[1], green);
    EXPECT_EQ(half[49], green);
    EXPECT_EQ(half[50], yellow);
    EXPECT_EQ(half[99], yellow);
    EXPECT_EQ(row(0)[1], yellow);
    EXPECT_EQ(row(100)[99], green);
    // Without progress only the background shows.
    pane.SetShowProgress(false);
    // The percentage is still 50 here, so only the switch can keep the green away; every column is
    // looked at.
    for (QRgb px : row(50)) EXPECT_NE(px, green);
}

TEST(AboutDialog, ShowsTitleVersionDateAndItsLinks)
{
    AboutDialog about("Dec 13 2021", "/opt/brennot/bin/");
    about.show();
    QApplication::processEvents();
    auto text = [&about](int control) {
        const auto* label = about.findChild<QLabel*>(QStringLiteral("control%1").arg(control));
        return label ? label->text() : QString("<none>");
    };
    EXPECT_EQ(about.windowTitle(), "About Brennot");
    EXPECT_TRUE(text(1462).startsWith("Brennot Version ")) << text(1462).toStdString();
    EXPECT_EQ(text(1463), "Built on Dec 13 2021");
    EXPECT_TRUE(text(1464).startsWith("Copyright"));
    EXPECT_EQ(text(1465), "Video encoder included in this program is based on FFmpeg");
    EXPECT_EQ(text(1467), "For LGPL license, please refer to LICENSE.TXT in the program directory.");
    // That file lies beside the built program: the licence named, its text whole.
    const std::string license = ReadText(std::filesystem::path(BRENNOT_PROGRAM).parent_path() / "LICENSE.TXT");
    // If the file is missing, ReadText gives an empty string and each of these searches fails, so
    // its existence needs no check of its own.
    EXPECT_NE(license.find("FFmpeg"), std::string::npos);
    EXPECT_NE(license.find("GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 2.1"), std::string::npos);
    EXPECT_NE(license.find("END OF TERMS AND CONDITIONS"), std::string::npos);
    EXPECT_TRUE(about.LinkTarget(1458).startsWith("mailto:"));
    // The link is worked out from the program folder handed to the constructor: from
    // /opt/brennot/bin/ it goes up one level and down into Manual.
    EXPECT_EQ(about.LinkTarget(1096), "file:///opt/brennot/Manual/eula.pdf");
    EXPECT_NE(about.findChild<QPushButton*>("control1460"), nullptr);
    EXPECT_TRUE(about.grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/about_box.png")));
}

}  // namespace
}  // namespace brennot::frame

#include <QComboBox>
#include <QToolBar>

#include "app/frame/CommandBars.h"

namespace brennot::frame {
namespace {

TEST(MainWindow, ToolbarsCarryTheirCommandsAndCombos)
{
    WindowRig rig(true, {1400, 700});
    auto& window = rig.window;
    window.UpdateCommands();
    for (const ToolbarSpec& desc : Toolbars()) {
        QToolBar* bar = window.Toolbar(desc.resourceId);
        ASSERT_NE(bar, nullptr) << desc.title;
        EXPECT_EQ(bar->objectName(), QString::fromLatin1(desc.title));
        EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
        // The bar's buttons are the command table's actions: they follow
        // its update rules.
        for (const ToolbarItem& item : desc.items) {
            // Entries with a width are combo boxes and are checked separately below; the others
            // must be the very action objects that FindCommand returns, not copies.
            if (item.comboWidth) continue;
            EXPECT_TRUE(bar->actions().contains(window.FindCommand(item.commandId))) << item.commandId;
        }
    }
    EXPECT_EQ(window.FindCommand(33016)->property("iconBitmap").toInt(), 291);
    EXPECT_FALSE(window.FindCommand(32823)->isVisible());  // Wizard: hidden everywhere

    QComboBox* source = window.Combo(kComboVideoSource);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->count(), 2);
    EXPECT_EQ(source->width(), 100);
    ASSERT_NE(window.Combo(kComboSessionMode), nullptr);
    EXPECT_EQ(window.Combo(kComboSessionMode)->width(), 160);
    // The source can be chosen; the session mode only for an experiment's files.
    EXPECT_TRUE(window.Combo(kComboVideoSource)->isEnabled());
    EXPECT_FALSE(window.Combo(kComboSessionMode)->isEnabled());
    ASSERT_NE(window.Combo(kComboFileData), nullptr);
    std::vector<std::pair<int, int>> picked;
    window.comboSelected = [&](int id, int index) { picked.emplace_back(id, index); };
    // Selecting from the program reports nothing; the user's pick does.
    EXPECT_TRUE(window.SelectComboItem(kComboSessionMode, 2));
    // Index 3 and the unknown combo ID are both refused, and the check after them shows that the
    // refused calls left the choice at 2.
    EXPECT_FALSE(window.SelectComboItem(kComboSessionMode, 3));
    EXPECT_FALSE(window.SelectComboItem(4711, 0));
    EXPECT_EQ(window.Combo(kComboSessionMode)->currentIndex(), 2);
    EXPECT_TRUE(picked.empty());
    // Qt sends `activated` only when the user picks an entry, not when the program sets the index,
    // so the signal is emitted here in the user's place.
    emit source->activated(1);
    EXPECT_EQ(picked, (std::vector<std::pair<int, int>>{{kComboVideoSource, 1}}));

    // A layout file keeps which bars show.
    window.Toolbar(156)->hide();
    // Saved while the bar is hidden and loaded while it is shown, so the hidden state afterwards
    // can only come from the layout text.
    const std::string xml = window.SaveLayout();
    window.Toolbar(156)->show();
    ASSERT_TRUE(window.LoadLayout(xml));
    EXPECT_TRUE(window.Toolbar(156)->isHidden());
    window.Toolbar(156)->show();

    ASSERT_TRUE(test::WaitUntilShown(window));
    // bottom() is the last row inside the rectangle, hence the 1: a bar at y = 60 and 30 high has
    // its bottom at 89, and the picture needs 90 rows. The window is shown first so that the bars
    // have their final places.
    const int height = window.Toolbar(134)->geometry().bottom() + 1;
    EXPECT_TRUE(
        window.grab(QRect(0, 0, window.width(), height)).save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/toolbars.png")));
}

}  // namespace
}  // namespace brennot::frame

#include "zorvui/ui/ZorvPane.h"

namespace brennot::frame {
namespace {

// Takes the place of the group view's widget and notes each call it gets, so a test can tell how
// often it was set up and with which numbers.
struct FakeGroupView : QWidget, GroupTrackTarget {
    std::vector<std::tuple<int, int, int>> geometry;
    int resets = 0;
    void SetFrameGeometry(int bytes, int w, int h) override { geometry.emplace_back(bytes, w, h); }
    void ResetDrawing() override { ++resets; }
};

// Carries the group pane's ID, so the window finds it under the same number as its own pane, which
// must be closed before this one is added. `view` stays null until the client window is made and
// becomes null again when the widget is destroyed.
struct FakeGroupPane : zorvui::ZorvPane {
    FakeGroupPane() : ZorvPane(kPaneGroupTrack) {}
    QPointer<FakeGroupView> view;
    QString GetPaneTitle() const override { return QStringLiteral("Group"); }
    QWidget* CreateClientWindow(QWidget* parent) override
    {
        view = new FakeGroupView;
        view->setParent(parent);
        return view;
    }
};

// Covers the difference between a pane being listed and its window being alive. Source numbers in
// these queries start at 0, so source 2 is asked for as 1.
TEST(MainWindow, PaneQueriesFollowThePaneTableAndTheWindows)
{
    WindowRig rig(true);
    auto& window = rig.window;
    EXPECT_FALSE(window.IsSingleTrackViewOpen());
    EXPECT_FALSE(window.IsTrackEventsPaneShown(1));
    EXPECT_FALSE(window.IsTrackEventsWndOpen(1));
    ASSERT_TRUE(window.RouteCommand(910));  // source 2's events pane
    EXPECT_TRUE(window.IsTrackEventsPaneShown(1));
    EXPECT_TRUE(window.IsTrackEventsWndOpen(1));
    // One below and one above the eight sources 0 to 7: both queries must answer false for an
    // index out of range.
    for (int bad : {-1, 8}) {
        EXPECT_FALSE(window.IsTrackEventsPaneShown(bad));
        EXPECT_FALSE(window.IsTrackEventsWndOpen(bad));
    }
    // Once its window is gone the view is no longer usable, though its pane
    // stays listed.
    delete window.FindPane(910)->HostedWidget();
    EXPECT_TRUE(window.IsTrackEventsPaneShown(1));
    EXPECT_FALSE(window.IsTrackEventsWndOpen(1));

    // The group view: nothing while its window is missing; with it, source
    // 0's geometry.
    ASSERT_NE(window.FindPane(kPaneGroupTrack), nullptr);
    delete window.FindPane(kPaneGroupTrack)->HostedWidget();
    EXPECT_FALSE(window.ShowGroupVariableView());
    window.ClosePane(kPaneGroupTrack);
    auto* pane = new FakeGroupPane;
    window.AddPane(pane, zorvui::kDockLeft);
    // Adding the pane does not have to create its widget; this call makes sure CreateClientWindow
    // has run, so the pointer checked next is set.
    pane->EnsureWindow();
    ASSERT_NE(pane->view, nullptr);
    EXPECT_TRUE(window.ShowGroupVariableView());
    const int w = window.Core().Views().FrameWidth(), h = window.Core().Views().FrameHeight();
    // The first number is the size of a frame at four bytes a pixel: 640 x 480 gives 1228800. A
    // single entry also shows that the geometry was passed once only.
    EXPECT_EQ(pane->view->geometry, (std::vector<std::tuple<int, int, int>>{{w * h * 4, w, h}}));
    EXPECT_EQ(pane->view->resets, 1);
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

// The four tracking commands share one mode, so choosing one checks it and unchecks the others.
// Choosing the checked one again turns tracking off, which leaves none checked.
TEST(MainWindow, TrackingCommandsFollowTheSharedModeAsARadioGroup)
{
    WindowRig rig(false);
    auto& [dir, program, app, window] = rig;
    window.Core().Experiments().experimentSelected = true;
    ASSERT_TRUE(window.RouteCommand(32821));  // LED
    EXPECT_EQ(app.control.GetTrackingMode(), TrackingType::kLed);
    for (int id : {32820, 32821, 32822, 33272}) {
        EXPECT_TRUE(window.FindCommand(id)->isEnabled()) << id;
        EXPECT_EQ(window.FindCommand(id)->isChecked(), id == 32821) << id;
    }
    ASSERT_TRUE(window.RouteCommand(32821));  // again: stopped
    EXPECT_EQ(app.control.GetTrackingMode(), TrackingType::kNone);
    for (int id : {32820, 32821, 32822, 33272}) EXPECT_FALSE(window.FindCommand(id)->isChecked()) << id;
}

TEST(MainWindow, WizardAsksThenEndsWithItsPane)
{
    WindowRig rig(true, {1200, 800});
    auto& [dir, program, app, window] = rig;
    std::vector<std::string> questions;
    bool yes = false;
    // The callback reads `yes` when it is asked, so the test changes the answer later without
    // setting a new callback. The questions are kept to show how often and with what text the user
    // was asked.
    window.askYesNo = [&](const std::string& q) {
        questions.push_back(q);
        return yes;
    };
    const int panes = window.PaneCount();
    window.RouteCommand(kPaneWizard);  // No: nothing changes
    EXPECT_EQ(questions,
              std::vector<std::string>{"This will change current layout to the default wizard layout. Continue?"});
    EXPECT_EQ(window.PaneCount(), panes);
    EXPECT_EQ(window.FindPane(kPaneWizard), nullptr);
    yes = true;
    window.RouteCommand(kPaneWizard);
    EXPECT_NE(window.FindPane(kPaneWizard), nullptr);
    EXPECT_NE(window.FindPane(kVideoPanes[0]), nullptr);
    EXPECT_EQ(app.log.GetRecordMessage(app.log.Newest()), "Wizard opened");
    window.RouteCommand(kPaneWizard);  // open: it ends, no question
    // Still two questions after three commands: one for the refusal, one for the opening and none
    // for the closing.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(window.FindPane(kPaneWizard), nullptr);
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C164");
}

TEST(MainWindow, ReopeningRestoresTheConfigurationTheSourcesInUseAndTheFolders)
{
    test::TempDir dir("brennot-window");
    // The empty last part gives the path a trailing separator. Paths with and without it do not
    // compare equal, and the root checked after the restart has to match exactly.
    const std::filesystem::path data = dir.path() / "Lab" / "";
    std::filesystem::create_directories(data);
    {
        test::AssembledProgram program(Options(dir, true), {}, QSize());
        AppContext& app = program.App();
        MainWindow& window = program.Window();
        EXPECT_EQ(app.experiments.Root(), dir.path() / "VantorData" / "");
        window.Core().frameState.dataFolder = data;
        app.experiments.SetDefaultSessionMode(2);
        // This command switches between shrunk and normal. The first run closes while shrunk, so
        // the second has to come up shrunk and still know the look to expand to.
        window.RouteCommand(32897);  // shrunk at exit
        ASSERT_TRUE(window.IsShrunk());
        window.close();
    }
    const std::filesystem::path ini = dir.path() / "brennot_frame.ini";
    ASSERT_TRUE(std::filesystem::exists(ini));
    {
        test::AssembledProgram program(Options(dir, true), {}, QSize());
        AppContext& app = program.App();
        MainWindow& window = program.Window();
        EXPECT_EQ(window.Core().SourceModes().VideoConfiguration(), kVideoConfigCameras);
        EXPECT_TRUE(app.channels.IsCameraEnabled(0));
        EXPECT_EQ(app.experiments.Root(), data);
        EXPECT_EQ(app.experiments.GetDefaultSessionMode(), 2);
        // Shrunk as it was, and Expand goes back to the large icons of before.
        EXPECT_TRUE(window.IsShrunk());
        EXPECT_FALSE(window.StatusPane(50157)->isVisibleTo(&window));
        window.RouteCommand(32897);
        EXPECT_FALSE(window.IsShrunk());
        EXPECT_TRUE(window.BarOptions().largeIcons);
        window.close();
    }
    // What the file says at the last exit, in its own words.
    QSettings stored(QString::fromStdString(ini.string()), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Frame/VideoConfiguration").toString(), QStringLiteral("Cameras"));
    // One digit for each source with source 0 first: only the first camera is in use, so a single
    // 1 is followed by seven zeros.
    EXPECT_EQ(stored.value("Frame/CamerasInUse").toString(), QStringLiteral("10000000"));
    EXPECT_EQ(stored.value("Frame/DataFolder").toString().toStdString(), data.string());
}

TEST(MainWindow, ShrinkAndExpandKeepTheirOwnLayouts)
{
    WindowRig rig(true, {1200, 800});
    auto& [dir, program, app, window] = rig;
    window.setGeometry(100, 100, 1200, 800);
    QApplication::processEvents();
    // Takes the geometry the window really got, since the expected places below are worked out
    // from it.
    const QRect normal = window.geometry();
    ASSERT_NE(window.FindPane(kSourcePanes[0]), nullptr);
    EXPECT_FALSE(std::filesystem::exists(window.ShrunkLayoutPath()));

    // First shrink, no shrunk layout yet: the settings panes close and the
    // window keeps its bottom-right corner at 445 x 460.
    window.RouteCommand(32897);
    EXPECT_TRUE(window.IsShrunk());
    EXPECT_EQ(app.log.GetRecordMessage(app.log.Newest()), "HZN Vorsk window size reduced by Shrink button");
    // right() and bottom() are the last pixels inside, hence the added 1. A window at (100, 100)
    // of 1200 x 800 ends at (1300, 900), so the small one starts at (855, 440).
    const QRect small(normal.right() + 1 - 445, normal.bottom() + 1 - 460, 445, 460);
    EXPECT_EQ(window.geometry(), small);
    // A range-for over a braced list needs one type for all its entries, so the pane constants are
    // turned into int.
    for (int id : {kSourcePanes[0], kTrackingPanes[0], kScenePanes[0], int{kPaneMessages}, int{kPaneEventStatistics}})
        EXPECT_EQ(window.FindPane(id), nullptr) << id;
    EXPECT_NE(window.FindPane(kVideoPanes[0]), nullptr);
    for (int id : {50145, 50151, 50157}) EXPECT_FALSE(window.StatusPane(id)->isVisibleTo(&window)) << id;
    EXPECT_FALSE(window.BarOptions().largeIcons);
    // Shrinking leaves two files: the layout to go back to and the shrunk one, which the next
    // shrink loads instead of closing panes afresh.
    EXPECT_TRUE(std::filesystem::exists(window.ShrunkLayoutPath()));
    EXPECT_TRUE(std::filesystem::exists(window.RestoredLayoutPath()));

    // Expand: the layout saved before shrinking comes back, window size too.
    window.RouteCommand(32897);
    EXPECT_FALSE(window.IsShrunk());
    EXPECT_EQ(window.geometry(), normal);
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C166");
    EXPECT_NE(window.FindPane(kSourcePanes[0]), nullptr);
    EXPECT_NE(window.FindPane(kPaneMessages), nullptr);
    EXPECT_TRUE(window.BarOptions().largeIcons);
    for (int id : {50145, 50151, 50157}) EXPECT_TRUE(window.StatusPane(id)->isVisibleTo(&window)) << id;

    // A pane opened while shrunk stays in the shrunk layout, which also
    // keeps the shrunk size; without the restored layout file Expand builds
    // the default layout.
    window.RouteCommand(32897);
    EXPECT_EQ(window.geometry(), small);
    window.RouteCommand(kPane3DView);
    // Removed while the window is shrunk, because shrinking writes this file again each time. The
    // next Expand then finds nothing to load.
    std::filesystem::remove(window.RestoredLayoutPath());
    window.RouteCommand(32897);
    EXPECT_NE(window.FindPane(kSourcePanes[0]), nullptr);
    EXPECT_EQ(window.FindPane(kPane3DView), nullptr);
    window.RouteCommand(32897);
    // The 3D view returns from the shrunk layout saved by the Expand above, although the default
    // layout shown in between did not have it.
    EXPECT_NE(window.FindPane(kPane3DView), nullptr);
    EXPECT_EQ(window.FindPane(kSourcePanes[0]), nullptr);
    window.RouteCommand(32897);
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

TEST(MainWindow, AResolutionChangeClearsTheVideoViewsEditSelection)
{
    WindowRig rig(false);
    auto& [dir, program, app, window] = rig;
    ASSERT_TRUE(window.RouteCommand(kVideoPanes[1]));  // source 2's video view
    ChannelEngine& engine = *app.channels.Slot(1)->Engine();
    {
        // The block gives up the engine's lock and the arena handle before the resolution changes,
        // so that call runs with neither of them held by the test.
        std::lock_guard<ChannelEngine> guard(engine);
        auto arena = engine.Arena().CreateArena();
        ASSERT_TRUE(arena);
        HZN_Shape* shape = engine.Arena().AddArenaRectangle(320, 240, 100, 80, 0.0f, 3);
        ASSERT_NE(shape, nullptr);
        shape->selected = true;
        // A selection lives in three places: the shape's own flag, the arena's index and the
        // handles. All three are set here so that each has to be cleared.
        arena->selectedShape = 0;
        arena->handlesShown = true;
    }
    // No single source is named, yet slot 1's engine is the one looked at below, so the change has
    // to reach it as well.
    window.Core().Views().ChangeFrameResolution(-1, 320, 240);
    std::lock_guard<ChannelEngine> guard(engine);
    const auto arena = engine.Arena().Access();
    ASSERT_TRUE(arena);
    ASSERT_EQ(arena->shapes.size(), 1u);  // the design stays, unselected
    EXPECT_FALSE(arena->shapes[0]->selected);
    EXPECT_EQ(arena->selectedShape, -1);
    EXPECT_FALSE(arena->handlesShown);
}

}  // namespace
}  // namespace brennot::frame

#include <fstream>
#include <sstream>

#include "engine/sources/SourceChannels.h"

namespace brennot::frame {
namespace {

// The caption has to include its ampersand, as in "&View"; an unknown caption gives null, so
// callers check the result.
QMenu* TopMenu(MainWindow& window, const QString& caption)
{
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == caption) return a->menu();
    return nullptr;
}

TEST(MainWindow, ViewMenuLeavesTheGlobalPanesToTheViewToolbar)
{
    WindowRig rig(true, {1400, 700});
    auto& [dir, program, app, window] = rig;
    QMenu* view = TopMenu(window, "&View");
    ASSERT_NE(view, nullptr);
    // Lists the plain entries only, leaving out submenus and separators. The signal comes first
    // because it makes the menu settle which entries are visible.
    auto shownEntries = [view] {
        emit view->aboutToShow();
        QStringList shown;
        for (QAction* a : view->actions())
            if (!a->menu() && !a->isSeparator() && a->isVisible()) shown << a->text();
        return shown;
    };
    EXPECT_EQ(shownEntries(), (QStringList{"E&xperiments", "&Sessions", "&Analysis Parameters"}));
    // The View toolbar still reaches the others, by their rules.
    QToolBar* bar = window.Toolbar(kToolbarView);
    ASSERT_NE(bar, nullptr);
    QAction* messages = window.FindCommand(kPaneMessages);
    ASSERT_TRUE(bar->actions().contains(messages));
    EXPECT_EQ(messages->property("iconBitmap").toInt(), 271);
    window.UpdateCommands();
    EXPECT_TRUE(messages->isVisible());
    EXPECT_TRUE(messages->isEnabled());
    window.ClosePane(kPaneMessages);
    // Counted after the pane is closed and just before the trigger, so the one extra line belongs
    // to this use.
    const int before = CountLines(app.log, "C123", "Messages view presented");
    // Goes through the action, as a press on the toolbar button would. A disabled action ignores
    // trigger(), which is why its state is checked and updated first.
    messages->trigger();
    EXPECT_NE(window.FindPane(kPaneMessages), nullptr);
    EXPECT_EQ(CountLines(app.log, "C123", "Messages view presented"), before + 1);
    window.UpdateCommands();
    EXPECT_TRUE(messages->isChecked());
    // In photometry mode the menu lists them all.
    window.Core().photometryMode = true;
    EXPECT_TRUE(shownEntries().contains("&Messages"));
    EXPECT_TRUE(shownEntries().contains("&Global Configuration"));
    window.Core().photometryMode = false;
}

TEST(MainWindow, LayoutCommandsTellWhatTheyCouldNotLoad)
{
    WindowRig rig(true, {1200, 800});
    auto& [dir, program, app, window] = rig;
    std::filesystem::path picked;
    // The path is read when a command asks for a file, so each step sets `picked` before it routes
    // the command.
    window.chooseFile = [&picked](bool, const QString&) { return QString::fromStdString(picked.string()); };
    // True when no source has its reconfigure gate set. It is asked after loads that succeed and
    // after one that fails, since either way the command must not leave a gate set behind it.
    auto gatesOpen = [&app] {
        for (int i = 0; i < 8; ++i)
            if (app.channels.IsGateSet(kGateReconfigure, i)) return false;
        return true;
    };

    // Saved layout 1 comes back with Apply Layout 1.
    ASSERT_NE(window.FindPane(kPaneMessages), nullptr);
    ASSERT_TRUE(window.RouteCommand(46065));
    // Closed between saving and applying, so its return shows that the layout was really loaded.
    window.ClosePane(kPaneMessages);
    ASSERT_TRUE(window.RouteCommand(46014));
    EXPECT_NE(window.FindPane(kPaneMessages), nullptr);
    EXPECT_TRUE(gatesOpen());

    // A picked file that does not exist: C912, the program log keeps its
    // misspelt line, nothing changes.
    const int panes = window.PaneCount();
    picked = dir.path() / "missing.xml";
    ASSERT_TRUE(window.RouteCommand(46013));
    EXPECT_EQ(CountLines(app.log, "C912", "Saved layout does n ot exist"), 1);
    EXPECT_NE(ReadText(app.captureLog.Path()).find("Saved layout does not exist"), std::string::npos);
    EXPECT_EQ(window.PaneCount(), panes);

    // A damaged file: C913 and the default layout in its place.
    picked = dir.path() / "damaged.xml";
    std::ofstream(picked) << "<not a layout";
    window.ClosePane(kPaneMessages);
    ASSERT_TRUE(window.RouteCommand(46013));
    EXPECT_EQ(CountLines(app.log, "C913", "Unable to load the requested layout! The default layout applied"), 1);
    EXPECT_NE(window.FindPane(kPaneMessages), nullptr);
    EXPECT_TRUE(gatesOpen());
    // A picked file's tools ask before they first run; Apply Layout 1 brings
    // the layout's own tools back as they were.
    const std::string ownTools = window.ToolsString();
    picked = dir.path() / "shared.xml";
    window.SetToolsString("1 : (Clean,-rf,rm,) ");
    ASSERT_TRUE(window.SaveLayoutFile(picked));
    window.SetToolsString(ownTools);
    ASSERT_TRUE(window.RouteCommand(46013));
    EXPECT_EQ(window.ToolsString(), "1 : (Clean,-rf,rm,) ");
    EXPECT_EQ(window.UnconfirmedToolsString(), "1 : (Clean,-rf,rm,) ");
    // Layout 1 was saved near the start of the test with the own tools, so loading it replaces the
    // picked file's string and leaves nothing to confirm.
    ASSERT_TRUE(window.RouteCommand(46014));
    EXPECT_EQ(window.ToolsString(), ownTools);
    EXPECT_EQ(window.UnconfirmedToolsString(), "");

    // Reset to Default Layout.
    window.ClosePane(kPaneMessages);
    ASSERT_TRUE(window.RouteCommand(46011));
    EXPECT_NE(window.FindPane(kPaneMessages), nullptr);
    EXPECT_TRUE(gatesOpen());
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

// Runs the same steps on both views through a pointer to the member function. Each condition is
// missing once while the other is met, then both are met.
TEST(MainWindow, AnalysisChartAndReportNeedAnExperimentAndAnElement)
{
    WindowRig rig(true);
    auto& [dir, program, app, window] = rig;
    struct View {
        bool (MainWindow::*show)(bool);
        int pane;
        const char* code;
        const char* text;
    };
    const View views[] = {{&MainWindow::ShowAnalysisChart, kPaneAnalysisChart, "C228", "Group track view presented"},
                          {&MainWindow::ShowAnalysisReport, kPaneReport, "C241", "Analysis report view presented"}};
    int elements = 0;
    window.analysisElementCount = [&elements] { return elements; };
    for (const View& v : views) {
        // The layout may have opened the pane already; closing it makes sure that what is found
        // later was made by the call under test.
        window.ClosePane(v.pane);
        window.Core().Experiments().experimentSelected = false;
        elements = 1;
        EXPECT_FALSE((window.*v.show)(true)) << v.code;  // no experiment
        window.Core().Experiments().experimentSelected = true;
        elements = 0;
        EXPECT_FALSE((window.*v.show)(true)) << v.code;  // no analysis element
        EXPECT_EQ(window.FindPane(v.pane), nullptr) << v.code;
        EXPECT_EQ(CountLines(app.log, v.code, v.text), 0) << v.code;
        elements = 2;
        EXPECT_TRUE((window.*v.show)(false)) << v.code;
        EXPECT_NE(window.FindPane(v.pane), nullptr) << v.code;
        // An exact 1 is enough here, because the line was checked to be absent after the two
        // refused calls.
        EXPECT_EQ(CountLines(app.log, v.code, v.text), 1) << v.code;
        // Once the view exists it is only refilled (and brought forward when asked).
        const int panes = window.PaneCount();
        EXPECT_TRUE((window.*v.show)(true)) << v.code;
        EXPECT_TRUE((window.*v.show)(false)) << v.code;
        EXPECT_EQ(window.PaneCount(), panes) << v.code;
        EXPECT_EQ(CountLines(app.log, v.code, v.text), 1) << v.code;
    }
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

// Builds the context and the window by hand instead of using the assembled program, because
// photometry mode has to be set after Start and before the frame is first shown.
TEST(MainWindow, PhotometryModeWithASourceInUseHasNoTrackerMenu)
{
    test::TempDir dir{"brennot-window"};
    // Declared ahead of the window, which is built on it and so has to be destroyed first.
    AppContext app(Options(dir, true));
    MainWindow window(app);
    window.SetMessageBoxesShown(false);
    window.Start();
    window.Core().photometryMode = true;
    window.ShowFrame();
    window.Activate();
    // The case needs a source in use; without one the hidden menu would not show what the test's
    // name claims.
    ASSERT_GT(app.channels.EnabledSourceCount(), 0);
    QAction* tracker = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == "T&racker") tracker = a;
    ASSERT_NE(tracker, nullptr);
    EXPECT_FALSE(tracker->isVisible());
    EXPECT_TRUE(window.Toolbar(kToolbarTracker)->isHidden());
    window.close();
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

TEST(MainWindow, MessagesPaneTellsWhenTheLogCannotBeSaved)
{
    WindowRig rig(false);
    auto& [dir, program, app, window] = rig;
    // The folder in this path is never created, so opening the file for writing has to fail.
    const QString target = QString::fromStdString((dir.path() / "missing" / "Vantor.log").string());
    // The pane of the start-up layout, then one the View command makes anew.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            window.ClosePane(kPaneMessages);
            ASSERT_TRUE(window.RouteCommand(kPaneMessages));
        }
        auto* messages = qobject_cast<zorvui::MessagesPane*>(window.FindPane(kPaneMessages));
        ASSERT_NE(messages, nullptr);
        ASSERT_NE(messages->Control(), nullptr);
        // Set in each round, because the pane made in the second round may have a new control that
        // knows nothing of the first one's callback.
        messages->Control()->chooseSavePath = [&target] { return target; };
        window.SetActivePane(messages);
        const int before = CountLines(app.log, "", "Cannot open output file!");
        ASSERT_TRUE(window.RouteCommand(zorvui::kCmdLogSave));
        EXPECT_EQ(CountLines(app.log, "", "Cannot open output file!"), before + 1);
    }
    // A failed save must not have created the missing folder on the way.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

TEST(MainWindow, LayoutCommandsPutTheLayoutsThemeAndTitleBarsOnTheWindow)
{
    WindowRig rig(true, {1200, 800});
    auto& [dir, program, app, window] = rig;
    // The theme is set outright, but the title bar command switches back and forth, so it is sent
    // only when the present state differs from the one wanted.
    auto setLook = [&window](bool grey) {
        window.RouteCommand(grey ? zorvui::kCmdThemeIcyGray : zorvui::kCmdThemeBlue);
        if (window.TitleBarsHidden() != grey) window.RouteCommand(zorvui::kCmdHideTitleBars);
    };
    setLook(false);
    const QString blue = window.styleSheet();
    // Layout 1, a picked file and the shrunk layout are saved grey without
    // title bars.
    setLook(true);
    const QString grey = window.styleSheet();
    // The look is told apart by the style sheet's text, so the checks below would mean nothing if
    // the two were equal.
    ASSERT_NE(grey, blue);
    const auto picked = dir.path() / "grey.xml";
    window.chooseFile = [&picked](bool, const QString&) { return QString::fromStdString(picked.string()); };
    ASSERT_TRUE(window.RouteCommand(zorvui::kCmdSaveAsLayout1));
    ASSERT_TRUE(window.SaveLayoutFile(picked));
    // Written straight to the path that Shrink loads, so the first shrink finds a grey layout
    // there instead of making one from the blue window.
    ASSERT_TRUE(window.SaveLayoutFile(window.ShrunkLayoutPath()));

    // Compares the style sheet, the two commands' check marks and each pane. A dock pane shows its
    // native title bar as long as it has no title bar widget of its own, so a set widget stands
    // for a hidden bar.
    auto expectLook = [&](bool isGrey) {
        window.UpdateCommands();
        EXPECT_EQ(window.styleSheet().toStdString(), (isGrey ? grey : blue).toStdString());
        EXPECT_EQ(window.FindCommand(zorvui::kCmdThemeIcyGray)->isChecked(), isGrey);
        EXPECT_EQ(window.FindCommand(zorvui::kCmdHideTitleBars)->isChecked(), isGrey);
        for (zorvui::ZorvPane* pane : window.Panes())
            EXPECT_EQ(pane->titleBarWidget() != nullptr, isGrey) << pane->PaneId();
    };
    struct Step {
        int command;
        bool lookBefore, lookAfter;  // grey?
    };
    // The order matters for the last two rows. Shrink saves the blue layout it leaves, and Expand,
    // starting grey, has to bring that blue one back.
    const Step steps[] = {
        {zorvui::kCmdApplyLayout1, false, true},
        {zorvui::kCmdLoadLayoutFromFile, false, true},
        {32897, false, true},  // Shrink loads the shrunk layout
        {32897, true, false},  // Expand the one saved when shrinking
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        // Each step starts with the look opposite to the one expected, so a command that changed
        // nothing would fail.
        setLook(s.lookBefore);
        ASSERT_TRUE(window.RouteCommand(s.command));
        expectLook(s.lookAfter);
    }
    // A pane opened later follows the hidden title bars too.
    setLook(true);
    // The pane must not exist yet; otherwise the command would only present one that had already
    // been given its look.
    ASSERT_EQ(window.FindPane(kPane3DView), nullptr);
    ASSERT_TRUE(window.RouteCommand(kPane3DView));
    ASSERT_NE(window.FindPane(kPane3DView), nullptr);
    expectLook(true);
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

TEST(MainWindow, AKeyPressedInAPaneTheViewCommandFloatedEndsThere)
{
    WindowRig rig(true, {1200, 800});
    auto& window = rig.window;
    // The Experiments pane (a placeholder) and source 1's video, each closed
    // by its title bar's button and brought back floating by its View command.
    for (int id : {int{kPaneExperiments}, kVideoPanes[0]}) {
        SCOPED_TRACE(id);
        zorvui::ZorvPane* pane = window.FindPane(id);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->close());
        ASSERT_TRUE(window.RouteCommand(id));
        // The same object has to come back: closing by the title bar hides the pane and the
        // command shows it again, unlike ClosePane, after which FindPane finds nothing.
        ASSERT_EQ(window.FindPane(id), pane);
        ASSERT_TRUE(pane->isFloating());
        QApplication::processEvents();
        pane->setFocusPolicy(Qt::StrongFocus);
        pane->activateWindow();
        pane->setFocus();
        // Focus arrives through the event loop, so it is waited for. The keys below are meant for
        // a pane that really has it.
        EXPECT_TRUE(test::WaitUntil([&] { return pane->hasFocus(); }, 60000));
        QTest::keyClick(pane, Qt::Key_A);
        QTest::keyClick(pane, Qt::Key_Space);
        // Getting here at all shows that both key presses ended; the pane must also still be
        // listed under its ID.
        EXPECT_EQ(window.FindPane(id), pane);
    }
}

}  // namespace
}  // namespace brennot::frame

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <chrono>
#include <set>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "support/TempDir.h"
#include "zorvui/ui/MessagesPane.h"

namespace brennot::frame {
namespace {

AppOptions Options(const test::TempDir& dir, bool camera)
{
    AppOptions o;
    o.configFolder = dir.path();
    o.simulatedCamera = camera;
    return o;
}

/// Distinct colours in a rectangle of the image (a live picture with its
/// overlay has many, an empty pane one or two).
int Colours(const QImage& image, const QRect& r)
{
    std::set<QRgb> seen;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

TEST(MainWindow, ShowsLiveTrackedVideoAndMessages)
{
    test::TempDir dir{"brennot-window"};
    AppContext app(Options(dir, true));
    MainWindow window(app);
    window.SetMessageBoxesShown(false);
    window.Start();
    window.resize(1400, 900);
    window.ShowFrame();
    window.Activate();
    ASSERT_NE(window.FindPane(kVideoPanes[0]), nullptr);
    ASSERT_NE(window.FindPane(kPaneMessages), nullptr);
    auto* video = qobject_cast<views::VideoPane*>(window.FindPane(kVideoPanes[0]));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->View(), nullptr);
    // Wait for composed frames with the animal found, then grab the window.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until && app.compositor->Compositions() < 20)
        QTest::qWait(50);
    ASSERT_GE(app.compositor->Compositions(), 20u);
    QTest::qWait(200);
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/main_window_live.png")));
    const QPoint origin = video->View()->mapTo(&window, QPoint(0, 0));
    const views::FittedImage& fit = video->View()->Image();
    ASSERT_GT(fit.width, 100);
    const QRect picture(origin, QSize(fit.width, fit.height));
    EXPECT_GT(Colours(shot, picture), 8);
    // The overlay's red contour and green trail are in the picture.
    bool red = false, green = false;
    for (int y = picture.top(); y < picture.bottom(); ++y)
        for (int x = picture.left(); x < picture.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red |= c.red() > 180 && c.green() < 80 && c.blue() < 80;
            green |= c.green() > 180 && c.red() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
    // The Messages pane lists the start-up lines.
    auto* messages = qobject_cast<zorvui::MessagesPane*>(window.FindPane(kPaneMessages));
    ASSERT_NE(messages, nullptr);
    EXPECT_GE(messages->Control()->Model()->rowCount(), 5);
    window.close();
}

TEST(MainWindow, RestartRestoresThePlacementAndTheArrangement)
{
    test::TempDir dir{"brennot-window"};
    const QRect placed(120, 80, 1000, 700);
    {
        AppContext app(Options(dir, false));
        MainWindow window(app);
        window.SetMessageBoxesShown(false);
        window.Start();
        window.ShowFrame();
        window.Activate();
        window.setGeometry(placed);
        QApplication::processEvents();
        EXPECT_NE(window.FindPane(kPaneExperiments), nullptr);  // the empty layout
        ASSERT_TRUE(window.close());
    }
    AppContext app(Options(dir, false));
    MainWindow window(app);
    window.SetMessageBoxesShown(false);
    window.Start();
    window.ShowFrame();
    window.Activate();
    QApplication::processEvents();
    EXPECT_EQ(window.geometry(), placed);
    EXPECT_NE(window.FindPane(kPaneExperiments), nullptr);
    EXPECT_NE(window.FindPane(kPaneMessages), nullptr);
    EXPECT_FALSE(window.IsLayoutObsolete());
    window.close();
}

}  // namespace
}  // namespace brennot::frame

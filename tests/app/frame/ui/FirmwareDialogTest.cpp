/*
 * Checks that the firmware dialog stays up while its worker runs and closes by itself with the
 * worker's result. The first test drives the dialog alone, with a worker that waits on a flag, so
 * the test decides when the work ends. The second runs the whole trigger box check on a simulated
 * board, with the user's answers fixed in a small class.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/frame/TriggerBoxCheck.h"
#include "app/frame/ui/FirmwareDialog.h"
#include "recording/trigbox/SimulatedFpgaBoard.h"
#include "support/QtWait.h"

namespace brennot::frame {
namespace {

bool WaitFor(const std::function<bool()>& condition) { return test::WaitUntil(condition, 60000); }

TEST(FirmwareDialog, ShowsWhileTheWorkerRunsAndClosesWithItsResult)
{
    // Written by the test and read in the worker, hence atomic. Declared before the dialog so that
    // it outlives it.
    std::atomic<bool> release{false};
    FirmwareDialog dialog(QStringLiteral("Brennot"), [&release] {
        // The worker's long work, held until the test lets it end.
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
    dialog.show();
    dialog.StartWorker();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Brennot"));
    const QImage shot = dialog.grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/firmware_dialog.png")));
    EXPECT_EQ(shot.pixelColor(2, shot.height() - 3), QColor(0, 255, 0));

    // Escape does not leave the box half written.
    dialog.reject();
    // reject() is what Escape calls; while the worker runs it must have no effect.
    EXPECT_TRUE(dialog.isVisible());
    release = true;
    ASSERT_TRUE(WaitFor([&dialog] { return !dialog.isVisible(); }));
    EXPECT_TRUE(dialog.Result());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(FirmwareDialog, ChecksLoadingRunsBehindTheModalDialog)
{
    recording::SimulatedFpgaLibrary library;
    auto board = std::make_shared<recording::SimulatedFpgaBoard>("Vantor 07-12-A-00 0101", "07-12-A-01-P10");
    library.AddBoard("SN1", board);
    recording::HZN_TrigBox box;
    box.LoadLibrary(&library);
    // Waits asked for by the box take no time here.
    box.SetSleeper([](int) {});

    // The ui answers Yes and closes the final message box itself.
    class Ui : public QtTriggerBoxCheckUi {
    public:
        Ui() : QtTriggerBoxCheckUi("Brennot") {}
        bool AskYesNo(const std::string&) override { return true; }
        void ShowMessage(Icon icon, const std::string&) override { shown = icon; }
        // Starts as an icon the test does not expect, so kInformation proves that a message was
        // shown.
        Icon shown = Icon::kQuestion;
    } ui;
    EXPECT_TRUE(CheckTriggerBox(box, false, recording::MakeFirmwareImage(recording::kCurrentFirmwareId), ui,
                                {"Brennot", "help@example.org"}));
    EXPECT_EQ(ui.shown, TriggerBoxCheckUi::Icon::kInformation);
    EXPECT_EQ(board->FirmwareId(), recording::kCurrentFirmwareId);
    // Shows that blocks really reached the board, beyond the changed firmware id.
    EXPECT_EQ(board->BlocksWritten(), 1490);
}

}  // namespace
}  // namespace brennot::frame

/*
 * Runs CheckTriggerBox against a simulated board and a scripted user interface, so that each
 * outcome can be checked without hardware or dialogs. The fixture puts a board with a chosen
 * firmware identifier into a library and hands that library to the box. The check then reports
 * through the interface, which records questions, messages and loading runs. Its return value says
 * whether the program may go on.
 */
#include "app/frame/TriggerBoxCheck.h"

#include <gtest/gtest.h>

#include "recording/trigbox/SimulatedFpgaBoard.h"

namespace brennot::frame {
namespace {

using recording::SimulatedFpgaBoard;
using Icon = TriggerBoxCheckUi::Icon;

class ScriptedUi : public TriggerBoxCheckUi {
public:
    // Given to every question. Assigning a fresh ScriptedUi brings back true and clears the
    // records, so a test can run several checks in turn.
    bool answer = true;
    std::vector<std::string> asked;
    std::vector<std::pair<Icon, std::string>> shown;
    int loadings = 0;
    bool AskYesNo(const std::string& text) override
    {
        asked.push_back(text);
        return answer;
    }
    void ShowMessage(Icon icon, const std::string& text) override { shown.emplace_back(icon, text); }
    bool RunLoading(const std::function<bool()>& load) override
    {
        // The load runs on the calling thread and its result is passed back unchanged, so the
        // board is in its final state once Check returns.
        ++loadings;
        return load();
    }
};

class TriggerBoxCheckTest : public ::testing::Test {
protected:
    void Board(const std::string& firmware)
    {
        board = std::make_shared<SimulatedFpgaBoard>("Vantor 07-12-A-00 0101", firmware);
        library.AddBoard("SN42", board);
        box.LoadLibrary(&library);
        // Waits return at once, which keeps the firmware loading steps from slowing the tests.
        box.SetSleeper([](int) {});
    }
    bool Check(bool photometry, const std::vector<std::uint8_t>& image)
    {
        return CheckTriggerBox(box, photometry, image, ui, texts);
    }

    // Declared before the box, which is handed its address, so it is destroyed after the box.
    recording::SimulatedFpgaLibrary library;
    std::shared_ptr<SimulatedFpgaBoard> board;
    recording::HZN_TrigBox box;
    ScriptedUi ui;
    const TriggerBoxCheckTexts texts{"Brennot", "help@example.org"};
    // Carries the current identifier, which is why the board reports that one after a successful
    // load.
    const std::vector<std::uint8_t> image = recording::MakeFirmwareImage(recording::kCurrentFirmwareId);
};

TEST_F(TriggerBoxCheckTest, CurrentFirmwareOnlySetsTheVariant)
{
    Board(recording::kCurrentFirmwareId);
    EXPECT_TRUE(Check(true, image));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(box.Variant(), 7);
    EXPECT_TRUE(box.IsOpen());
}

TEST_F(TriggerBoxCheckTest, NoLibraryOrNoBoxGoesOnSilently)
{
    EXPECT_TRUE(Check(false, image));  // no library loaded
    box.LoadLibrary(&library);         // an empty board list
    EXPECT_TRUE(Check(false, image));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(TriggerBoxCheckTest, OldFirmwareIsOfferedAndLoaded)
{
    for (bool photometry : {false, true}) {
        SCOPED_TRACE(photometry);
        ui = ScriptedUi();
        // Assigned in place, so the address given to the box stays valid while the board of the
        // previous pass is dropped.
        library = recording::SimulatedFpgaLibrary();
        Board("07-12-A-01-P10");
        EXPECT_TRUE(Check(photometry, image));
        // Both installations are offered the firmware that is loaded.
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0],
                  "Detected Vantor Trigger Box with serial number SN42 has firmware \"07-12-A-01-P10\". The firmware "
                  "\"07-12-A-02-P12\" needs to be loaded. Would you like to proceed with this change ?");
        EXPECT_EQ(ui.loadings, 1);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].first, Icon::kInformation);
        EXPECT_EQ(ui.shown[0].second,
                  "Firmware loading procedure for Vantor Trigger Box  with serial number SN42 "
                  "completed successfully.\nBrennot will start now.");
        // The firmware is the same either way; only the photometry flag decides between 7 and 6.
        EXPECT_EQ(box.Variant(), photometry ? 7 : 6);
        EXPECT_EQ(board->FirmwareId(), recording::kCurrentFirmwareId);
    }
}

TEST_F(TriggerBoxCheckTest, RefusalAndFailureEndTheProgram)
{
    Board("07-12-A-01-P10");
    ui.answer = false;
    EXPECT_FALSE(Check(false, image));
    EXPECT_EQ(ui.loadings, 0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0], (std::pair<Icon, std::string>{Icon::kError,
                                                         "Brennot cannot proceed without the firmware "
                                                         "change and will exit now.\nPlease contact "
                                                         "Vantor support at help@example.org."}));
    EXPECT_EQ(board->Erases(), 0);

    // The refusal erased nothing, so the same board still has the old firmware and is offered the
    // change again, this time accepted.
    ui = ScriptedUi();
    board->SetEraseStalls(true);
    EXPECT_FALSE(Check(false, image));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].first, Icon::kWarning);
    EXPECT_EQ(ui.shown[0].second,
              "Firmware loading procedure for Vantor Trigger Box with serial number SN42 failed. "
              "Brennot will exit now.\nPlease contact Vantor support at help@example.org.");
    // Neither the refusal nor the failed load selects a variant.
    EXPECT_EQ(box.Variant(), 0);
}

}  // namespace
}  // namespace brennot::frame

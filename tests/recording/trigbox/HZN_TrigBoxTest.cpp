/*
 * Checks HZN_TrigBox through the registers, wire inputs and triggers it sets on a simulated FPGA
 * board. A library hands out boards by serial number; the box loads the library, opens the first
 * board it supports, and then takes a variant and a camera configuration before frame rates and
 * outputs are set. The board keeps its register values apart from its call log, so a test can
 * clear the log after the setup and still read the state. Further fixtures cover loading firmware
 * into the board and the log records of a library that is missing or fails to load.
 */
#include "recording/trigbox/HZN_TrigBox.h"

#include <gtest/gtest.h>

#include <mutex>

#include "recording/trigbox/SimulatedFpgaBoard.h"

namespace brennot::recording {
namespace {

using Write = SimulatedFpgaBoard::RegisterWrite;

class TrigBoxTest : public ::testing::Test {
protected:
    void Open(const std::string& deviceId = "Vantor 07-12-A-00 0101")
    {
        // The board is shared with the library, so the test can read its registers while the box
        // is using it.
        board = std::make_shared<SimulatedFpgaBoard>(deviceId);
        library.AddBoard("1234ABC", board);
        ASSERT_TRUE(box.LoadLibrary(&library));
        box.OpenBox();
        // Drops the waits the box asks for, so these tests do not spend them in real time.
        box.SetSleeper([](int) {});
    }
    /// A standard box with cameras in slots 0 and 1.
    void OpenStandard()
    {
        Open();
        box.SetVariant(HZN_TrigBox::kStandardVariant);
        box.ConfigureCameraChannels(2, {true, true});
        // Clears the log but not the registers; the tests then see only the writes made after the
        // setup.
        board->ClearLog();
    }
    // Both ends of the address range count, and the writes keep the order in which they were made.
    std::vector<Write> Writes(int from, int to) const
    {
        std::vector<Write> out;
        for (const Write& w : board->RegisterWrites())
            if (w.address >= from && w.address <= to) out.push_back(w);
        return out;
    }

    SimulatedFpgaLibrary library;
    std::shared_ptr<SimulatedFpgaBoard> board;
    HZN_TrigBox box;
    // Held for the whole test. The lock is recursive, so calls on the box from this thread may
    // take it again. It is declared after the box and so released before the box is destroyed.
    std::unique_lock<platform::RecursiveLock> held{box.Lock()};
};

TEST_F(TrigBoxTest, FrameRateProgramsChannelsThreeToZeroThenCopiesOnFourToSeven)
{
    struct Case {
        int rate;
        std::uint32_t period, high;
    };
    // The period is 1000000 / rate, rounded up, and the high time is 60 % of it, also rounded up.
    // For 30 that is 33333.3, so 33334, and 20000.4, so 20001; 25 divides evenly into 40000 and
    // 24000.
    for (const Case c : {Case{30, 33334, 20001}, Case{25, 40000, 24000}}) {
        SCOPED_TRACE(c.rate);
        // The box is used again, but with a new library and board, so values left from the first
        // rate cannot pass for those of the second.
        board.reset();
        library = SimulatedFpgaLibrary();
        OpenStandard();
        box.SetFrameRate(c.rate);
        EXPECT_EQ(box.FrameRate(), c.rate);
        // The pulse words in the order written: channels 3, 2, 1, 0, then 4-7.
        std::vector<Write> expected;
        // Channel ch has the six addresses from 6 x ch on: channel 3 fills 18 to 23, and all eight
        // together fill 0 to 47. The comparison covers the order of the writes as well as their
        // values.
        for (int ch : {3, 2, 1, 0, 4, 5, 6, 7})
            for (int w = 0; w < 6; ++w)
                expected.push_back(
                    {6 * ch + w, std::vector<std::uint32_t>{c.period, 1, c.high, c.period, 1, c.high}[w]});
        EXPECT_EQ(Writes(0, 47), expected);
        for (int ch = 0; ch < 8; ++ch) {
            // Each channel also has a pair of registers from 128 on. The first holds the common
            // period, equal to the frame period here; with a multiplier of 3 it is three times as
            // long.
            EXPECT_EQ(board->Register(128 + 2 * ch), c.period);
            EXPECT_EQ(board->Register(129 + 2 * ch), 1u);
        }
        // Slots 0 and 1 are enabled: their channel masks, applied by bit 10.
        EXPECT_EQ(board->WireIn(0x04), 0x03C0u | 0x0C30u);
        EXPECT_EQ(board->WireIn(0x05), 0x0300u | 0x0480u);
        // The trigger has to be the very last call, after both masks are on their wires.
        EXPECT_EQ(board->CallLog().back(), (SimulatedFpgaBoard::Call{SimulatedFpgaBoard::Kind::kTrigger, 0x40, 10}));
    }
}

TEST_F(TrigBoxTest, FrameRateOfZeroOrBelowIsRefused)
{
    OpenStandard();
    box.SetFrameRate(25);
    // A valid rate is set first so that the refused ones have something to leave alone: the rate
    // stays 25 and the period 40000.
    board->ClearLog();
    box.SetFrameRate(0);
    box.SetFrameRate(-30);
    EXPECT_EQ(box.FrameRate(), 25);
    EXPECT_TRUE(board->RegisterWrites().empty());
    EXPECT_EQ(board->Register(0), 40000u);
}

TEST_F(TrigBoxTest, MultiplierAndCommonPeriod)
{
    OpenStandard();
    box.SetFrameRate(30);
    // Takes effect without another SetFrameRate. The first period word stays at 33334 and the
    // fourth becomes 3 x 33334 = 100002.
    box.SetPeriodMultiplier(3);
    for (int ch = 0; ch < 8; ++ch) {
        EXPECT_EQ(board->Register(6 * ch + 0), 33334u);
        EXPECT_EQ(board->Register(6 * ch + 3), 3u * 33334u);
        EXPECT_EQ(board->Register(128 + 2 * ch), 3u * 33334u);
    }
    // With no camera in use nothing is paced: period 0, masks 0.
    box.SetCameraEnabled(0, false);
    box.SetCameraEnabled(1, false);
    box.SetFrameRate(30);
    EXPECT_EQ(box.ComputeCommonPeriod(), 0u);
    EXPECT_EQ(board->Register(128), 0u);
    EXPECT_EQ(board->WireIn(0x04), 0u);
    EXPECT_EQ(board->WireIn(0x05), 0u);
}

TEST_F(TrigBoxTest, StandardConfigurationAndRecordingMasks)
{
    Open();
    box.SetVariant(HZN_TrigBox::kStandardVariant);
    board->ClearLog();
    box.ConfigureCameraChannels(4, {true, false, true, false});
    EXPECT_EQ(board->Register(84), 0xFFAAu);
    EXPECT_EQ(board->Register(85), 3u);
    EXPECT_EQ(board->Register(79) & 1u, 0u);
    EXPECT_EQ(board->Register(78), 0u);
    EXPECT_EQ(Writes(119, 119), (std::vector<Write>{{119, 0}}));
    box.StartRecordingOutputs();
    EXPECT_EQ(board->WireIn(0x06), 0x18u | 0x42u);
    box.StopRecordingOutputs(1);  // slot 1 is not in use
    // The wire shows the bits of the last command. Slot 1 is not enabled and contributes none, so
    // the value is 0 and not the 0x5A of the start.
    EXPECT_EQ(board->WireIn(0x06), 0u);
    box.StartChannelOutputs();
    // Each channel has two neighbouring bits, channel 6 having 12 and 13. 0x1004 is bits 12 and 2,
    // the even bits of channels 6 and 1; 0x0140 is bits 8 and 6, those of channels 4 and 3.
    EXPECT_EQ(board->WireIn(0x08), 0x0140u | 0x1004u);
    box.SetSlotChannelOutput(2, true, true, false);  // odd bit of channel 6
    EXPECT_EQ(board->WireIn(0x08), 0x2000u);
    EXPECT_EQ(board->CallLog().back().value, 14u);
    box.RestartFrameCounter();
    // Checked in the log, because the register itself would show only the final 1 and not the 0
    // before it.
    EXPECT_EQ(Writes(80, 80), (std::vector<Write>{{80, 0}, {80, 1}}));

    // An unknown variant only marks the channels unconfigured.
    box.SetVariant(0);
    board->ClearLog();
    box.ConfigureCameraChannels(4, {true, true, true, true});
    // Bit 0 of register 79 marks the channels as unconfigured: it was 0 after the standard
    // configuration above. No pulse word may be written in this state.
    EXPECT_EQ(board->Register(79) & 1u, 1u);
    EXPECT_TRUE(Writes(0, 47).empty());
}

TEST_F(TrigBoxTest, PhotometryConfigurationReadsPagesAndCalibration)
{
    Open();
    // The info pages lie 128 apart, the box's own first and one for each LED after it.
    board->SetInfoPage(0, "Photometry box", 2.5);
    board->SetInfoPage(128, "UV 410nm", 40.0);
    board->SetInfoPage(256, "Blue 465nm", 100.0);
    board->SetInfoPage(384, "Lime 560nm", 60.0);
    board->SetCalibration(1, {1000.0, 10.0, 0.0, 0.0});  // Blue lies on page 1
    box.SetVariant(HZN_TrigBox::kPhotometryVariant);
    box.ConfigureCameraChannels(1, {true});
    EXPECT_EQ(box.BoxName(), "Photometry box");
    EXPECT_TRUE(box.HasBoxInfo());
    // The records do not follow the order of the pages: record 0 is Blue, whose page comes after
    // the one of UV. Its current of 50 is half of the 100 on that page.
    EXPECT_EQ(box.LedRecord(0).channelCode, 1);
    EXPECT_EQ(box.LedRecord(1).channelCode, 0);
    EXPECT_DOUBLE_EQ(box.LedRecord(0).current, 50.0);
    // Blue at 50: 1000 + 10 x 50 = 1500, low two bits cleared.
    EXPECT_EQ(board->Register(61), 1500u & 0xFFFCu);
    // Channel 4 runs at twice the rate.
    EXPECT_EQ(board->Register(24), 16667u);
    EXPECT_EQ(board->Register(26), 10001u);
    EXPECT_EQ(board->Register(27), 33334u);
    EXPECT_EQ(board->Register(84), 0xFBAAu);
    EXPECT_EQ(board->Register(82), 33334u);
    // LED timing: UV (LED 1) on channel code 0, Blue on 1.
    EXPECT_EQ(board->Register(49), 16668u);
    EXPECT_EQ(board->Register(50), 33334u);
    EXPECT_EQ(board->Register(52), 1u);
    EXPECT_EQ(board->Register(53), 16667u);
    box.SetLedOn(0, true);
    box.SetLedOn(2, true);
    // The bit is the LED's channel code, not its index: LED 0 has code 1 and sets bit 1. Taking
    // the index would give 5 here instead of 6.
    EXPECT_EQ(board->Register(78), (1u << 1) | (1u << 2));
}

TEST_F(TrigBoxTest, LedDriveCodeIsClampedToSixteenBits)
{
    Open();
    struct Case {
        // Coefficients of a polynomial in x, the constant first. In the last case 1 x 100^3 =
        // 1000000 is held at 65535, and clearing the two low bits leaves 0xFFFC.
        std::array<double, 4> c;
        double x;
        std::uint32_t written;
    };
    const Case cases[] = {
        {{1000.0, 5.0, 0.0, 0.0}, 0.0, 0xFFFC},  // off, whatever the calibration
        {{1000.0, 5.0, 0.0, 0.0}, 10.0, 1048},   // 1050 & 0xFFFC
        {{-5000.0, 1.0, 0.0, 0.0}, 10.0, 0},     // below the range
        {{0.0, 0.0, 0.0, 1.0}, 100.0, 0xFFFC},   // 1e6: above it
    };
    for (const Case& c : cases) {
        board->SetCalibration(0, c.c);
        // The box works with the coefficients it has read, so they are read again after each
        // change and before the power is set.
        box.ReadCalibration();
        box.SetLedPower(0, c.x);
        // Without a photometry configuration LED 0 uses register 60 and calibration page 0; with
        // channel code 1, as in the test above, it uses register 61 and page 1.
        EXPECT_EQ(board->Register(60), c.written) << c.x;
    }
}

TEST_F(TrigBoxTest, OpeningTakesOptionFlagsFromTheDeviceId)
{
    struct Case {
        std::string id;
        // 1 is an open box, 2 a board that was found but left closed, and 0 no board recognised.
        int state;
        // The last case shows the defaults 1, 0, 1, 0. Digits replace them from the left: "011"
        // sets three and leaves the fourth at 0, while a field that starts with another character
        // changes none.
        std::array<int, 4> flags;
    };
    const Case cases[] = {
        {"Vantor 07-12-A-00 0101", 1, {0, 1, 0, 1}},
        {"Vantor 07-12-A-00 1110", 1, {1, 1, 1, 0}},
        {"Vantor 07-12-A-00 011", 1, {0, 1, 1, 0}},   // no fourth digit: its default
        {"Vantor 07-12-A-00 x111", 1, {1, 0, 1, 0}},  // not an option field
        {"Vantor 07-12-A-20 0101", 2, {0, 1, 0, 1}},  // rack-mount: found, closed
        {"Other board", 0, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SimulatedFpgaLibrary lib;
        lib.AddBoard("S1", std::make_shared<SimulatedFpgaBoard>(c.id));
        // A new box for each id, so that no flag is left over from the case before.
        HZN_TrigBox b;
        b.LoadLibrary(&lib);
        EXPECT_EQ(b.OpenBox(), c.state == 1);
        EXPECT_EQ(b.OpenState(), c.state);
        EXPECT_EQ(b.IsOpen(), c.state == 1);
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(b.OptionFlag(n), c.flags[static_cast<std::size_t>(n - 1)]) << n;
    }
}

TEST_F(TrigBoxTest, OpeningSkipsUnsupportedBoardsAndListsFour)
{
    auto rack = std::make_shared<SimulatedFpgaBoard>("Vantor 07-12-A-20 0101");
    // Its device id is the default one that opens further down; only the product information rules
    // this board out.
    auto wrongProduct = std::make_shared<SimulatedFpgaBoard>();
    wrongProduct->SetDeviceInfo({35, "XEM7001-A15"});
    library.AddBoard("A", rack);
    library.AddBoard("B", nullptr);  // does not open
    library.AddBoard("C", wrongProduct);
    library.AddBoard("D", rack);
    library.AddBoard("E", std::make_shared<SimulatedFpgaBoard>());  // the fifth is never listed
    box.LoadLibrary(&library);
    // Board E is made just like F below, which does open, so only the limit of four keeps it out.
    // B counts towards that limit although it cannot be opened.
    EXPECT_FALSE(box.OpenBox());
    // The rack-mount boards were found, which gives 2 and not 0.
    EXPECT_EQ(box.OpenState(), 2);

    SimulatedFpgaLibrary two;
    two.AddBoard("A", rack);
    two.AddBoard("F", std::make_shared<SimulatedFpgaBoard>());
    // Loading another library replaces the first. The unsupported board listed first does not end
    // the search.
    box.LoadLibrary(&two);
    EXPECT_TRUE(box.OpenBox());
    EXPECT_EQ(box.SerialNumber(), "F");
    box.ReadFirmwareId();
    EXPECT_EQ(box.FirmwareId(), "07-12-A-02-P12");
    EXPECT_TRUE(box.IsFirmwareCurrent());
    // Removing the open board closes the box, and its return opens it again without a call of
    // OpenBox.
    box.OnDeviceRemoved("F");
    EXPECT_FALSE(box.IsOpen());
    box.OnDeviceAdded("F");
    EXPECT_TRUE(box.IsOpen());
}

TEST_F(TrigBoxTest, DigitalOutputsInPulseAndLevelMode)
{
    OpenStandard();
    // The duration goes to register 64 + line in millionths of a second: 0.25 s is 250000 in
    // register 68.
    box.SetDigitalOutputDuration(4, 0.25);
    EXPECT_EQ(board->Register(68), 250000u);
    box.StartDigitalOutput(4);  // pulse mode
    EXPECT_EQ(board->WireIn(0x03), 1u << 4);
    // The output state is the one seen at the last update. The simulated pulse shows up in one
    // update and is gone in the next.
    box.UpdateWireOuts();
    EXPECT_TRUE(box.GetDigitalOutputState(4));
    box.UpdateWireOuts();
    EXPECT_FALSE(box.GetDigitalOutputState(4));  // the pulse has ended

    // Mode 1 holds a line on until it is ended. Such lines share register 76, one bit each, so
    // starting or ending one must keep the bits of the others.
    box.SetDigitalOutputMode(7, 1);
    box.SetDigitalOutputMode(9, 1);
    box.StartDigitalOutput(7);
    box.StartDigitalOutput(9);
    EXPECT_EQ(board->Register(76), (1u << 7) | (1u << 9));
    box.EndDigitalOutputLevel(7);
    EXPECT_EQ(board->Register(76), 1u << 9);
    box.StopAllDigitalOutputs();
    EXPECT_EQ(board->Register(76), 0u);
    EXPECT_EQ(board->Register(64), 1u);  // pulse lines cut
    box.StartDigitalOutput(9);
    box.ResetDigitalOutput(9);
    EXPECT_EQ(board->Register(76), 0u);
    EXPECT_EQ(board->Register(73), 1u);

    // Lines out of range reach nothing.
    board->ClearLog();
    // The neighbours of the valid range 0 to 11. Even the queries must answer without a call to
    // the board.
    for (int line : {-1, 12}) {
        box.StartDigitalOutput(line);
        box.SetDigitalOutputDuration(line, 1.0);
        box.ResetDigitalOutput(line);
        EXPECT_FALSE(box.GetDigitalOutputState(line));
        EXPECT_FALSE(box.GetDigitalInputState(line));
        EXPECT_EQ(box.GetDigitalInputName(line), "N/A");
        EXPECT_EQ(box.GetDigitalOutputShortName(line), "N/A");
    }
    EXPECT_TRUE(board->CallLog().empty());
}

TEST_F(TrigBoxTest, InputsArePolled)
{
    OpenStandard();
    board->SetInput(3, true);
    board->SetInput(11, true);
    // The board's input has already changed, but the box answers from its last poll.
    EXPECT_FALSE(box.GetDigitalInputState(3));
    box.UpdateWireOuts();
    EXPECT_TRUE(box.GetDigitalInputState(3));
    EXPECT_TRUE(box.GetDigitalInputState(11));
    EXPECT_FALSE(box.GetDigitalInputState(4));
    board->SetInput(3, false);
    box.PollDigitalInputs();
    EXPECT_FALSE(box.GetDigitalInputState(3));
}

TEST_F(TrigBoxTest, LineIndexAndNames)
{
    Open("Vantor 07-12-A-00 0110");  // flags 0, 1, 1, 0
    const std::pair<int, int> map[] = {{0, 6}, {5, 11}, {6, 0}, {11, 5}, {12, -1}, {-1, -1}};
    // The two halves of six lines are swapped: 0 to 5 become 6 to 11 and the reverse, so 5 gives
    // 11 and 11 gives 5. An index outside gives -1.
    for (const auto& [i, mapped] : map) EXPECT_EQ(HZN_TrigBox::MapLineIndex(i), mapped) << i;
    // Index 0 maps to 6 and is shown counted from one, as 7. The flag behind HT (1) or LT (0) is
    // chosen by the mapped line: in these examples flags 1 and 3 serve inputs and outputs of the
    // lower half, flags 2 and 4 those of the upper.
    EXPECT_EQ(box.GetDigitalInputName(0), "Digital Input 7 (HT)");     // flag 2
    EXPECT_EQ(box.GetDigitalInputName(6), "Digital Input 1 (LT)");     // flag 1
    EXPECT_EQ(box.GetDigitalOutputName(5), "Digital Output 12 (LT)");  // flag 4
    EXPECT_EQ(box.GetDigitalOutputName(11), "Digital Output 6 (HT)");  // flag 3
    EXPECT_EQ(box.GetDigitalOutputShortName(0), "DO7 (LT)");
}

TEST_F(TrigBoxTest, ClosedBoxAnswersNothing)
{
    HZN_TrigBox closed;
    // The fixture holds the lock of its own box only, so this second box needs its own.
    std::lock_guard<platform::RecursiveLock> guard(closed.Lock());
    EXPECT_FALSE(closed.OpenBox());
    closed.SetFrameRate(25);
    closed.StartDigitalOutput(0);
    closed.ReadFirmwareId();
    // The rate is remembered although there is no board to write it to.
    EXPECT_EQ(closed.FrameRate(), 25);
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.ReadRegister32(0), 0u);
    EXPECT_FALSE(closed.IsFirmwareCurrent());
}

}  // namespace
}  // namespace brennot::recording

namespace brennot::recording {
namespace {

// Unlike the tests above, these do not hold the box's lock during a load; it is taken only to read
// the firmware id afterwards. The board starts with an id other than kCurrentFirmwareId, so a load
// that took effect can be told from one that did not.
class FirmwareLoadTest : public ::testing::Test {
protected:
    FirmwareLoadTest()
    {
        library.AddBoard("S1", board);
        box.LoadLibrary(&library);
        box.OpenBox();
        // Adds up the waits asked for instead of sleeping, which lets a test check their total
        // without spending the time.
        box.SetSleeper([this](int ms) { slept += ms; });
    }
    bool Load(const std::vector<std::uint8_t>& image) { return box.LoadFirmware(image); }
    std::string IdAfter()
    {
        std::lock_guard<platform::RecursiveLock> guard(box.Lock());
        box.ReadFirmwareId();
        return box.FirmwareId();
    }

    std::shared_ptr<SimulatedFpgaBoard> board = std::make_shared<SimulatedFpgaBoard>("Vantor 07-12-A-00 0101",
                                                                                     "07-12-A-01-P10");
    SimulatedFpgaLibrary library;
    HZN_TrigBox box;
    long slept = 0;
};

TEST_F(FirmwareLoadTest, LoadsEveryBlockAndRestartsIntoTheNewFirmware)
{
    // The data begins two bytes before the sync word, at 40 - 2 = 38, so this image holds exactly
    // the 1525760 bytes needed: 1490 blocks of 1024.
    EXPECT_TRUE(Load(MakeFirmwareImage(kCurrentFirmwareId, 40, 38 + 1525760)));
    EXPECT_EQ(board->Erases(), 1);
    EXPECT_EQ(board->BlocksWritten(), 1490);
    EXPECT_EQ(board->Restarts(), 1);
    EXPECT_EQ(IdAfter(), kCurrentFirmwareId);
    // Block j goes to memory address 4j with command 3.
    const auto log = board->CallLog();
    std::vector<std::uint32_t> addresses;
    // Only a wire 0x0B followed directly by 0x0C with command 3 counts as a block address. Testing
    // i + 1 against the size keeps the look ahead inside the log, even an empty one.
    for (std::size_t i = 0; i + 1 < log.size(); ++i)
        if (log[i].kind == SimulatedFpgaBoard::Kind::kWireIn && log[i].endpoint == 0x0B &&
            log[i + 1].endpoint == 0x0C && log[i + 1].value == 3)
            addresses.push_back(log[i].value);
    ASSERT_EQ(addresses.size(), 1490u);
    EXPECT_EQ(addresses[1], 4u);
    // 4 x 1489 = 5956 is below 65536, so the 16-bit mask leaves it unchanged.
    EXPECT_EQ(addresses[1489], (4u * 1489u) & 0xFFFF);
}

TEST_F(FirmwareLoadTest, FailuresStopTheLoading)
{
    struct Case {
        const char* what;
        std::function<void(SimulatedFpgaBoard&)> fault;
        std::size_t syncAt;
        // The counts show how far the load got: erase, then blocks, then restart. A block that is
        // not acknowledged is counted as the first and last one, and no restart follows.
        int erases, blocks, restarts;
    };
    const Case cases[] = {
        // The data would begin two bytes before the image.
        {"sync word at 0", [](SimulatedFpgaBoard&) {}, 0, 0, 0, 0},
        {"erase without progress", [](SimulatedFpgaBoard& b) { b.SetEraseStalls(true); }, 2, 1, 0, 0},
        {"block not acknowledged", [](SimulatedFpgaBoard& b) { b.SetBlockWritesFail(true); }, 2, 1, 1, 0},
        {"new firmware never reported", [](SimulatedFpgaBoard& b) { b.SetRestartLoadsNothing(true); }, 2, 1, 1490, 1},
        {"front panel off", [](SimulatedFpgaBoard& b) { b.SetFrontPanelEnabled(0); }, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board = std::make_shared<SimulatedFpgaBoard>("Vantor 07-12-A-00 0101", "07-12-A-01-P10");
        library = SimulatedFpgaLibrary();
        library.AddBoard("S1", board);
        box.LoadLibrary(&library);
        box.OpenBox();
        c.fault(*board);
        // Reset after opening, so that the limit below measures the waits of this load alone.
        slept = 0;
        EXPECT_FALSE(Load(MakeFirmwareImage(kCurrentFirmwareId, c.syncAt)));
        EXPECT_EQ(board->Erases(), c.erases);
        EXPECT_EQ(board->BlocksWritten(), c.blocks);
        EXPECT_EQ(board->Restarts(), c.restarts);
        // Each failed case ends with the old id. In the case where everything was written and the
        // board restarted, this id alone is what makes the load fail.
        EXPECT_EQ(IdAfter(), "07-12-A-01-P10");
        // Every wait is bounded: about 10 s at most.
        EXPECT_LE(slept, 11000);
    }
}

TEST_F(FirmwareLoadTest, ImageWithoutSyncWordOrTooShortIsRefused)
{
    // Long enough to hold the data, so it is refused only because it has no sync word.
    std::vector<std::uint8_t> none(1525760 + 8, 0xFF);
    EXPECT_EQ(HZN_TrigBox::FirmwareDataStart(none), -1);
    // With the sync word at 2 the data would begin at 0, but one byte is missing at the end.
    auto shortImage = MakeFirmwareImage(kCurrentFirmwareId, 2, 1525760 - 1);
    EXPECT_EQ(HZN_TrigBox::FirmwareDataStart(shortImage), -1);
    // A sync word at 1 would put the start at -1, before the image; 2 is the first position that
    // works and gives 0.
    EXPECT_EQ(HZN_TrigBox::FirmwareDataStart(MakeFirmwareImage(kCurrentFirmwareId, 1)), -1);
    EXPECT_EQ(HZN_TrigBox::FirmwareDataStart(MakeFirmwareImage(kCurrentFirmwareId, 2)), 0);
    EXPECT_FALSE(Load(none));
    // The image is checked before the erase, so a refused one leaves the board's firmware in
    // place.
    EXPECT_EQ(board->Erases(), 0);
}

}  // namespace
}  // namespace brennot::recording

namespace brennot::recording {
namespace {

TEST(TrigBoxLibrary, AMissingOrFailingLibraryIsLoggedAndLeavesNoBox)
{
    zorvui::ZorvLog log;
    struct Case {
        bool missing, fails;
        const char* code;
        const char* text;
    };
    for (const Case& c : {Case{true, false, "C817", "File okFrontPanel.dll doesn't exist."},
                          Case{false, true, "C818", "Cannot load okFrontPanel.dll"},
                          Case{false, false, "C819", "okFrontPanel.dll loaded. Built: "}}) {
        SimulatedFpgaLibrary library;
        // The board is there in all three cases, so a failing OpenBox can only be due to the
        // library.
        library.AddBoard("1234ABC", std::make_shared<SimulatedFpgaBoard>());
        library.SetMissing(c.missing);
        library.SetLoadFails(c.fails);
        HZN_TrigBox box;
        box.SetLog(&log);
        const bool loaded = c.code == std::string("C819");
        EXPECT_EQ(box.LoadLibrary(&library), loaded) << c.code;
        EXPECT_EQ(box.IsLibraryLoaded(), loaded) << c.code;
        EXPECT_EQ(box.OpenBox(), loaded) << c.code;
        // Read after OpenBox, so the record of the library load must still be the newest one.
        EXPECT_EQ(log.GetRecordCode(log.Newest()), c.code);
        // Compares the beginning only; what follows "Built: " is not fixed by the test.
        EXPECT_EQ(log.GetRecordMessage(log.Newest()).rfind(c.text, 0), 0u) << log.GetRecordMessage(log.Newest());
    }
}

}  // namespace
}  // namespace brennot::recording

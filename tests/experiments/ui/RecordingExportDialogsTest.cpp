// The event export dialog on a recording with an Nth-frame pulse, a zone
// event and an input event: items dragged with the mouse, the refusal of
// intervals for the Nth frame alone, and the files it writes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/video/AviWriter.h"
#include "experiments/ui/RecordingExportDialogs.h"
#include "platform/PostedMessages.h"
#include "support/ListDrags.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "zorvui/ui/ListCtrlEx.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the \r\n line ends as written, which the expected strings spell out. A file
// that cannot be opened reads as an empty string, so the comparison in the test fails.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Frames 0-5: the pulse on odd frames, the zone "Arm, left" on frames 2-4.
void WriteEventRecording(const fs::path& path)
{
    DynValuesHeader h;
    h.AddTime();
    h.AddFrameNumber();
    h.AddInputState();
    h.AddEvent2header(dynid::kEventZone);
    h.AddEvent2header(dynid::kInputEvent);
    h.MakeBuffers4DynValues();
    StructSetWriter set;
    set.Add(StructSetRecordBuilder(1101).I32(4, 0).I32(28, 1));
    set.Add(StructSetRecordBuilder(1107).I32(4, 0).Text(8, "Arm, left", 50).I32(64, 0));
    set.Add(StructSetRecordBuilder(1086).I32(4, 0).Text(8, "Door", 50));
    video::AviWriter writer;
    ASSERT_EQ(writer.Open(path, video::AviWriterSettings::ForRecording(64, 48, 10.0, 4), set.Block(), h.WriteHeader(),
                          static_cast<std::uint32_t>(h.FrameRecordSize())),
              video::AviWriteStatus::kOk);
    // UYVY takes two bytes per pixel, hence 64 * 48 * 2. The same grey picture serves all six
    // frames, while the record is refilled by StoreFrameValues before each write.
    std::vector<std::uint8_t> uyvy(64 * 48 * 2, 128), record(h.FrameRecordSize());
    // Frame n has the time n / 10 and the number n + 1. So n = 3 becomes the CSV line
    // "4,0.300000,1,1,1.500": pulse on, zone on, length 0.5 * 3.
    for (int n = 0; n < 6; ++n) {
        h.SetTime(n / 10.0);
        h.SetFrameNumber(n + 1);
        h.SetInputState(n % 2 ? 1 : 0);
        // The length is passed on frames outside the zone too, 0.5 at n = 1 and 2.5 at n = 5. The
        // export test expects 0.000 on those lines, so a length shows only while its event is on.
        h.SetEvent2004(0, n >= 2 && n <= 4, 0.5f * n);
        h.SetEvent2011(0, 0);
        h.StoreFrameValues(record);
        ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
}

// The host holds a pointer to the queue and a lambda that captures this, so a rig must stay where
// it was built. A test creates it before the dialog, so that the dialog is destroyed while folder,
// queue and host still exist.
struct EventDialogRig {
    EventDialogRig()
    {
        WriteEventRecording(dir.path() / "Session1.avi");
        inputs.video[0] = dir.path() / "Session1.avi";
        inputs.resultsFolder = dir.path();
        inputs.baseName = "Session1_1";
        host.poster = &queue;
        host.warn = [this](const std::string& text) { said.push_back(text); };
        host.askYesNo = [](const std::string&) { return true; };
        // Answers the file question with the suggested folder and name plus ".csv", which is how
        // the test knows where to read "Session1_1_EventData.csv".
        host.chooseFile = [](const fs::path& folder, const std::string& name) {
            return (folder / (name + ".csv")).string();
        };
    }
    /// The worker's messages handed to the dialog as the frame does, until
    /// the export ends.
    bool Finish(RecordingExportDialog& dialog)
    {
        return test::WaitUntil([&] {
            for (const platform::PostedMessage& m : queue.TakeAll()) dialog.OnExportMessage(m.wParam);
            return !dialog.IsExporting();
        });
    }
    test::TempDir dir{"brennot-event-dialog"};
    platform::MessageQueue queue;
    EventExportInputs inputs;
    RecordingExportHost host;
    std::vector<std::string> said;
};

TEST(EventExportDialog, DraggedEventsAreWrittenPerFrameAndAsIntervals)
{
    EventDialogRig rig;
    EventExportDialog dialog(rig.inputs, rig.host);
    dialog.show();
    ASSERT_TRUE(test::WaitUntilShown(dialog));
    zorvui::ListCtrlEx& available = *dialog.AvailableList();
    zorvui::ListCtrlEx& chosen = *dialog.ChosenList();
    ASSERT_EQ(available.RowCount(), 3);
    EXPECT_EQ(available.Rows().RowAt(0).cells.front(), "\"Nth Frame\"");
    EXPECT_EQ(available.Rows().RowAt(1).cells.front(), "\"Arm, left\"");
    EXPECT_FALSE(dialog.ExportData()->isEnabled());

    // The Nth frame alone: no intervals.
    test::DragRow(available, 0, chosen);
    ASSERT_EQ(chosen.RowCount(), 1);
    // The button is on even though the Nth frame alone has no intervals: the refusal comes at the
    // click, through host.warn, and no export starts.
    EXPECT_TRUE(dialog.ExportIntervals()->isEnabled());
    QTest::mouseClick(dialog.ExportIntervals(), Qt::LeftButton);
    EXPECT_EQ(rig.said, (std::vector<std::string>{"Intervals are not applicable to the Nth frame event."}));
    EXPECT_FALSE(dialog.IsExporting());

    test::DragRow(available, 1, chosen);
    test::DragRow(available, 1, chosen);  // already chosen: nothing more
    ASSERT_EQ(chosen.RowCount(), 2);
    QTest::mouseClick(dialog.ExportData(), Qt::LeftButton);
    ASSERT_TRUE(rig.Finish(dialog));
    EXPECT_EQ(ReadText(rig.dir.path() / "Session1_1_EventData.csv"),
              "#,Timestamp,\"Nth Frame\",\"Arm, left\",\"Track Length (pix) for Arm, left\"\r\n"
              "1,0.000000,0,0,0.000\r\n2,0.100000,1,0,0.000\r\n3,0.200000,0,1,1.000\r\n"
              "4,0.300000,1,1,1.500\r\n5,0.400000,0,1,2.000\r\n6,0.500000,1,0,0.000\r\n");

    // The interval runs from the first to the last frame with the zone on, n = 2 and n = 4, so it
    // ends at 0.4 and not at 0.5, where the zone is first off. The Nth frame is still chosen but
    // adds no line.
    QTest::mouseClick(dialog.ExportIntervals(), Qt::LeftButton);
    ASSERT_TRUE(rig.Finish(dialog));
    EXPECT_EQ(ReadText(rig.dir.path() / "Session1_1_EventIntervals.csv"),
              "Event,\"Start Time (s)\",\"End Time (s)\"\r\n\"Arm, left\",0.200000,0.400000\r\n");
    EXPECT_FALSE(dialog.StopButton()->isEnabled());
    EXPECT_TRUE(dialog.ExportData()->isEnabled());
    if (const char* folder = std::getenv("BRENNOT_TEST_PICTURES"))
        dialog.grab().save(QString::fromStdString((fs::path(folder) / "event_export_chosen.png").string()));

    // One removed with the Delete key, the last dragged back: the export
    // buttons are off.
    chosen.selectRow(1);
    QTest::keyClick(&chosen, Qt::Key_Delete);
    ASSERT_EQ(chosen.RowCount(), 1);
    EXPECT_FALSE(available.Rows().RowAt(1).greyed);
    EXPECT_TRUE(available.Rows().RowAt(0).greyed);
    EXPECT_TRUE(dialog.ExportData()->isEnabled());
    test::DragRow(chosen, 0, available);
    EXPECT_EQ(chosen.RowCount(), 0);
    EXPECT_FALSE(dialog.ExportData()->isEnabled());
    EXPECT_FALSE(available.Rows().RowAt(0).greyed);
}

}  // namespace
}  // namespace brennot

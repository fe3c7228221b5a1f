// The recording dialogs over their forms, offscreen, with a screenshot each.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <fstream>
#include <string>

#include "app/frame/ui/RecordingDialogs.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

// Drives four dialogs, each built over a form object that holds its data. A test fills the form,
// opens the dialog on it, works the widgets as a user would and calls accept(); it then checks
// both dialog.result() and what reached the form. Message boxes and questions go to callbacks that
// must be set before accept(), so that their texts can be compared.
void Screenshot(QWidget& dialog, const char* name)
{
    dialog.show();
    // A failed ASSERT returns from this helper only; the calling test goes on with its own checks.
    ASSERT_TRUE(test::WaitUntilShown(dialog));
    const QString dir = QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots");
    // QPixmap::save creates no folders, so the path is made first; mkpath also succeeds when it
    // already exists.
    QDir().mkpath(dir);
    EXPECT_TRUE(dialog.grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
}

TEST(RecordingDialogs, StartStopConditions)
{
    RecordingStartStop stored;
    // Only the stop kind is changed, so the start keeps its default and the two sides can be told
    // apart below.
    stored.stopKind = RecordingStartStop::kAfterTime;
    StartStopForm form(stored, {"Lever", "Nose poke"});
    StartStopDialog dialog(form);
    std::vector<std::string> boxes;
    dialog.box = [&](QWidget*, const std::string& t) { boxes.push_back(t); };
    // By hand: no time, no event; the stop's time takes input.
    EXPECT_FALSE(dialog.TimeEdit(true, 0)->isEnabled());
    EXPECT_FALSE(dialog.EventCombo(true)->isEnabled());
    EXPECT_TRUE(dialog.TimeEdit(false, 1)->isEnabled());
    EXPECT_EQ(dialog.TimeEdit(false, 1)->text(), QStringLiteral("1"));

    // Button ids match the kinds: id 2 ends as kAtInputEvent in the form.
    dialog.KindGroup(true)->button(2)->click();
    EXPECT_TRUE(dialog.EventCombo(true)->isEnabled());
    dialog.accept();
    // Choosing the kind alone selects no event, so accept() reports this once and leaves the
    // result at Rejected.
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Start recording at input event selected. Please set a valid input event."});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
    // The combo index is the event index, with no blank entry in front: 1 is "Nose poke" and is
    // stored as startInputEvent 1.
    dialog.EventCombo(true)->setCurrentIndex(1);
    QLineEdit* minutes = dialog.TimeEdit(false, 1);
    minutes->clear();
    // Typed key by key, 75 is over the highest minute and the field ends at 59.
    QTest::keyClicks(minutes, QStringLiteral("75"));
    EXPECT_EQ(minutes->text(), QStringLiteral("59"));
    Screenshot(dialog, "start_stop_conditions.png");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(form.copy.startKind, RecordingStartStop::kAtInputEvent);
    EXPECT_EQ(form.copy.startInputEvent, 1);
    // Hours and seconds are zero here, so the total is 59 * 60 = 3540 seconds.
    EXPECT_EQ(form.copy.stopTotalSeconds, 59 * 60.0);
}

TEST(RecordingDialogs, SessionValues)
{
    DescriptorSet experiment;
    // The first element spells out std::pair to fix the list's type; the second can then be plain
    // braces.
    for (auto [kind, name] : {std::pair{kDescrInt, "Dose"}, {kDescrText, "Strain"}}) {
        auto d = HZN_BasicDescr::Create(kind);
        d->SetName(name);
        experiment.Add(std::move(d));
    }
    SessionValuesForm form;
    form.FillFromExperiment(experiment);
    form.title = "Enter Variable Values for Session 3 from Camera 1";
    SessionValuesDialog dialog(form);
    std::vector<std::string> boxes;
    dialog.box = [&](QWidget*, const std::string& t) { boxes.push_back(t); };
    EXPECT_EQ(dialog.windowTitle(), QString::fromStdString(form.title));
    // Fatal on purpose: item() returns null for a row that is not there, and the lines below
    // dereference it.
    ASSERT_EQ(dialog.Grid()->rowCount(), 2);
    EXPECT_EQ(dialog.Grid()->item(1, 2)->text(), QStringLiteral("Text"));
    // Column 1 holds the value and column 2 the type. An emptied integer value makes accept()
    // refuse with one message.
    dialog.Grid()->item(0, 1)->setText(QString());
    dialog.accept();
    EXPECT_EQ(boxes, std::vector<std::string>{SessionValuesForm::kUndefinedValue});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.Grid()->item(0, 1)->setText(QStringLiteral("3"));
    // The trailing blanks are dropped on the way to the form, which gets "Wistar".
    dialog.Grid()->item(1, 1)->setText(QStringLiteral("Wistar  "));
    dialog.Comment()->setPlainText(QStringLiteral("quiet session"));
    Screenshot(dialog, "session_values.png");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(form.values.values[0]->GetIntValue(), 3);
    EXPECT_EQ(form.values.values[1]->GetTextValue(), "Wistar");
    EXPECT_EQ(form.values.comments[0]->GetTextValue(), "quiet session");

    SessionValuesForm none;
    // With no variables there is nothing to fill in, so the grid is disabled.
    none.FillFromExperiment(DescriptorSet{});
    SessionValuesDialog comment(none);
    EXPECT_FALSE(comment.Grid()->isEnabled());
}

TEST(RecordingDialogs, FileName)
{
    test::TempDir dir("brennot-file-name-dialog");
    // The temporary stream closes at the end of this statement, so the file exists before the
    // dialog looks for it.
    std::ofstream(dir.path() / "day1.AVI") << "x";
    FileNameForm form(dir.path(), "20260307001.AVI", true);
    FileNameDialog dialog(form);
    std::string asked;
    // Returning false answers no to the question whether to go on with the existing file.
    dialog.ask = [&](QWidget*, const std::string& q) {
        asked = q;
        return false;
    };
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("20260307001.AVI"));
    // Typed without an extension; the question names day1.AVI, so the extension is added before
    // the check for an existing file.
    dialog.NameEdit()->setText(QStringLiteral("day1"));
    Screenshot(dialog, "file_name.png");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);  // closes with OK, the name not accepted
    EXPECT_FALSE(form.accepted);
    EXPECT_NE(asked.find("day1.AVI already exists"), std::string::npos);
}

TEST(RecordingDialogs, ExternalEquipment)
{
    EquipmentForm form("Vantor Ruvo");
    EquipmentDialog dialog(form);
    ASSERT_EQ(dialog.Choices()->count(), 2);
    EXPECT_EQ(dialog.Choices()->currentIndex(), 0);
    dialog.Choices()->setCurrentIndex(1);
    // The form follows the selection at once; accept() has not been called.
    EXPECT_EQ(form.choice, "External equipment controlled by Vorsk");
    Screenshot(dialog, "external_equipment.png");
}

}  // namespace
}  // namespace brennot::frame

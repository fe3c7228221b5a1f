// The rules of the recording dialogs without their windows.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/frame/RecordingForms.h"

namespace brennot::frame {
namespace {

// Accept returns the text of the first refusal, or an empty text when the form is accepted. The
// start is checked before the stop.
TEST(StartStopForm, OkRefusesInOrderAndStoresTheTotals)
{
    struct Case {
        const char* name;
        void (*change)(StartStopForm&);
        const char* refusal;  // empty: accepted
    };
    const Case cases[] = {
        {"both by hand", [](StartStopForm&) {}, ""},
        {"start after 00:00:00 before the stop's refusal",
         [](StartStopForm& f) {
             // Kind 1 means after a time and kind 2 at an input event. Both halves are invalid in
             // this case, so the message shows which is checked first.
             f.SetKind(true, 1);
             f.SetKind(false, 2);
             for (auto field : {StartStopForm::kHours, StartStopForm::kMinutes, StartStopForm::kSeconds})
                 f.SetTimeText(true, field, "0");
         },
         "Start recording after 00:00:00 is selected. Please set a valid time."},
        {"start after 00:00:01",
         [](StartStopForm& f) {
             f.SetKind(true, 1);
             f.SetTimeText(true, StartStopForm::kHours, "0");
             f.SetTimeText(true, StartStopForm::kMinutes, "0");
             f.SetTimeText(true, StartStopForm::kSeconds, "1");
         },
         ""},
        {"stop after 00:00:00",
         [](StartStopForm& f) {
             f.SetKind(false, 1);
             // Empty time fields count as zero, so they are refused just like a typed 00:00:00.
             for (auto field : {StartStopForm::kHours, StartStopForm::kMinutes, StartStopForm::kSeconds})
                 f.SetTimeText(false, field, "");
         },
         "Stop recording after 00:00:00 is selected. Please set a valid time."},
        {"start at an input without one", [](StartStopForm& f) { f.SetKind(true, 2); },
         "Start recording at input event selected. Please set a valid input event."},
        {"stop at an input without one, the start valid",
         [](StartStopForm& f) {
             f.SetKind(true, 2);
             // With a valid event the start passes, and the check goes on to the stop, which has
             // none.
             f.SetInputEvent(true, 1);
             f.SetKind(false, 2);
         },
         "Stop recording at input event selected. Please set a valid input event."},
        {"an event beyond the list is none",
         [](StartStopForm& f) {
             f.SetKind(true, 2);
             // The form is opened with two event names, so 5 is out of range and counts as no
             // event chosen.
             f.SetInputEvent(true, 5);
         },
         "Start recording at input event selected. Please set a valid input event."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own settings and form, so no change carries over into the next one.
        RecordingStartStop stored;
        StartStopForm form(stored, {"Lever", "Nose poke"});
        c.change(form);
        EXPECT_EQ(form.Accept(), c.refusal);
    }
    RecordingStartStop stored;
    StartStopForm form(stored, {});
    form.SetKind(false, 1);
    form.SetTimeText(false, StartStopForm::kHours, "1");
    form.SetTimeText(false, StartStopForm::kMinutes, "2");
    form.SetTimeText(false, StartStopForm::kSeconds, "3");
    EXPECT_EQ(form.Accept(), "");
    // 1 hour, 2 minutes and 3 seconds make 3600 + 120 + 3 = 3723 seconds. The total is put into
    // the form's copy, and the caller's settings stay as they were.
    EXPECT_EQ(form.copy.stopTotalSeconds, 3723.0);
    EXPECT_EQ(stored.stopKind, RecordingStartStop::kByHand);  // only the copy changed
}

// SetTimeText returns the text the field should show: "120" hours become "99" and "75" minutes
// "59", while text within the bound comes back as typed.
TEST(StartStopForm, TimeTextsAboveTheirBoundStandAtIt)
{
    RecordingStartStop stored;
    StartStopForm form(stored, {});
    EXPECT_EQ(form.SetTimeText(true, StartStopForm::kHours, "120"), "99");
    EXPECT_EQ(form.TimeValue(true, StartStopForm::kHours), 99);
    EXPECT_EQ(form.SetTimeText(true, StartStopForm::kMinutes, "75"), "59");
    EXPECT_EQ(form.SetTimeText(false, StartStopForm::kSeconds, "60"), "59");
    EXPECT_EQ(form.SetTimeText(true, StartStopForm::kSeconds, "42"), "42");
    EXPECT_EQ(form.TimeValue(true, StartStopForm::kSeconds), 42);
    // Text that is no number is left standing in the field, but its value is 0 and not the 42
    // entered before.
    EXPECT_EQ(form.SetTimeText(true, StartStopForm::kSeconds, "x"), "x");
    EXPECT_EQ(form.TimeValue(true, StartStopForm::kSeconds), 0);
    form.SetKind(true, 1);
    EXPECT_TRUE(form.TimeEnabled(true));
    EXPECT_FALSE(form.EventEnabled(true));
    // The kind set above belongs to the start, so the stop's time fields stay disabled.
    EXPECT_FALSE(form.TimeEnabled(false));
}

// Builds one descriptor each of the integer, numeric and text kinds, in the order the grid rows
// are expected in. The optional comment is a descriptor too, but gets no row, so the form shows
// three rows either way.
DescriptorSet Descriptors(bool withComment)
{
    DescriptorSet d;
    const std::pair<int, const char*> kinds[] = {{kDescrInt, "Dose"}, {kDescrFloat, "Weight"}, {kDescrText, "Strain"}};
    for (auto [kind, name] : kinds) {
        auto v = HZN_BasicDescr::Create(kind);
        v->SetName(name);
        d.Add(std::move(v));
    }
    if (withComment) {
        auto c = HZN_BasicDescr::Create(kDescrComment);
        c->SetName("Notes");
        d.Add(std::move(c));
    }
    return d;
}

TEST(SessionValuesForm, RowsCellsAndComment)
{
    SessionValuesForm form;
    form.FillFromExperiment(Descriptors(true));
    ASSERT_EQ(form.rows.size(), 3u);
    EXPECT_EQ(form.rows[0].value, "0");
    EXPECT_EQ(form.rows[0].typeWord, "Integer");
    EXPECT_EQ(form.rows[1].value, "0.00");
    EXPECT_EQ(form.rows[1].typeWord, "Numeric");
    EXPECT_EQ(form.rows[2].value, "");
    EXPECT_EQ(form.rows[2].typeWord, "Text");
    EXPECT_TRUE(form.GridEnabled());

    std::string box;
    // The empty weight is what gets refused. The comment is taken over before that refusal, so it
    // is kept although Accept returns false.
    EXPECT_FALSE(form.Accept({"7", "", "Wistar"}, "first try", &box));
    EXPECT_EQ(box, SessionValuesForm::kUndefinedValue);
    EXPECT_EQ(form.values.comments[0]->GetTextValue(), "first try");  // stored even so
    // Cleared so that the check after the next call proves that an accepted form writes no
    // message.
    box.clear();
    // Numbers are read from the start of the text, so "12 mg" gives 12 and "250.5g" gives 250.5.
    // The comment of 300 characters is cut to 200.
    EXPECT_TRUE(form.Accept({"12 mg", "250.5g", "Long Evans hooded rats  of line 7   "}, std::string(300, 'c'), &box));
    EXPECT_TRUE(box.empty());
    EXPECT_EQ(form.values.values[0]->GetIntValue(), 12);
    EXPECT_FLOAT_EQ(form.values.values[1]->GetFloatValue(), 250.5f);
    EXPECT_EQ(form.values.values[2]->GetTextValue(), "Long Evans hooded rats  of lin");  // trimmed, cut to 30
    EXPECT_EQ(form.values.comments[0]->GetName(), "Notes");
    EXPECT_EQ(form.values.comments[0]->GetTextValue().size(), 200u);

    // No descriptors: the grid takes no input, the comment goes into "Comment 1".
    SessionValuesForm none;
    none.FillFromExperiment(DescriptorSet{});
    EXPECT_FALSE(none.GridEnabled());
    EXPECT_TRUE(none.Accept({}, "calm animal", &box));
    ASSERT_EQ(none.values.comments.size(), 1u);
    EXPECT_EQ(none.values.comments[0]->GetName(), "Comment 1");
    EXPECT_EQ(none.values.comments[0]->GetTextValue(), "calm animal");
}

// An extension is added only when none was typed, so "clip.avi" keeps its small letters while
// "old" becomes "old.AVI". The existence check and the question are passed in as functions, so no
// real file is touched.
TEST(FileNameForm, ExtensionAndOverwrite)
{
    struct Case {
        const char* typed;
        bool avi;
        bool exists;
        bool yes;
        bool accepted;
        const char* name;
        const char* question;  // empty: none asked
    };
    const Case cases[] = {
        {"report_day1", true, false, false, true, "report_day1.AVI", ""},
        {"clip.avi", true, false, false, true, "clip.avi", ""},
        {"track", false, false, false, true, "track.DVT", ""},
        {"old", true, true, true, true, "old.AVI",
         "AVI file /rec/old.AVI already exists.\nDo you want to overwrite this file?"},
        {"old", false, true, false, false, "proposed.DVT",
         "DVT file /rec/old.DVT already exists.\nDo you want to overwrite this file?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The form opens with a proposed name, and that name must still stand when the user
        // declines to overwrite.
        FileNameForm form("/rec", c.avi ? "proposed.AVI" : "proposed.DVT", c.avi);
        std::string asked;
        form.Accept(
            c.typed, [&](const std::filesystem::path&) { return c.exists; },
            [&](const std::string& q) {
                // Stays empty unless the form asks, which it does only for a file that exists.
                asked = q;
                return c.yes;
            });
        EXPECT_EQ(form.accepted, c.accepted);
        EXPECT_EQ(form.name, c.name);
        EXPECT_EQ(asked, c.question);
    }
}

TEST(EquipmentForm, OffersItsTwoChoices)
{
    EXPECT_EQ(EquipmentForm::Choices().size(), 2u);
    EquipmentForm form("External equipment controlled by Vorsk");
    EXPECT_EQ(form.SelectedIndex(), 1);
    form.Select(0);
    EXPECT_EQ(form.choice, "Vantor Ruvo");
    // An index beyond the two choices is ignored and leaves the earlier choice in place.
    form.Select(7);
    EXPECT_EQ(form.choice, "Vantor Ruvo");
    // A stored text that is not among the choices selects nothing, shown as -1.
    EXPECT_EQ(EquipmentForm("Vantor Recorder 2.2 or earlier").SelectedIndex(), -1);
}

}  // namespace
}  // namespace brennot::frame

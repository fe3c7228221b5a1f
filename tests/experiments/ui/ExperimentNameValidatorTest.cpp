/*
 * Runs a table of names through a line edit that carries ExperimentNameValidator, either typed key
 * by key or inserted at once, and compares the text that remains and whether it may be committed.
 * The static IsCommittable must agree with the edit's own hasAcceptableInput.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "experiments/ui/ExperimentNameValidator.h"

namespace brennot {
namespace {

TEST(ExperimentNameValidator, TypedAndPastedNamesLoseTheRefusedCharactersAndAreCheckedWhole)
{
    struct Case {
        const char* entered;
        bool pasted;
        const char* shown;
        bool committable;
    };
    // Shown and committable are separate: "Mouse 1." stays in the edit because a dot may have more
    // after it, as in "x.y", but is refused as a finished name.
    const Case cases[] = {
        {"Open field_1-2", false, "Open field_1-2", true},
        {"a:b~c", false, "abc", true},
        {"a:b~c", true, "abc", true},
        {"x/y\\z", true, "xyz", true},
        {"\"#%&*<>?{|}", true, "", false},
        {"..", false, "..", false},
        {".", true, ".", false},
        {"Mouse 1.", false, "Mouse 1.", false},
        {"Mouse 1 ", true, "Mouse 1 ", false},
        {"tab\there", true, "tabhere", true},
        {"x.y", false, "x.y", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        QLineEdit edit;
        edit.setValidator(new ExperimentNameValidator(&edit));
        if (c.pasted)
            edit.insert(QString::fromUtf8(c.entered));
        else
            QTest::keyClicks(&edit, QString::fromUtf8(c.entered));
        EXPECT_EQ(edit.text().toStdString(), c.shown);
        EXPECT_EQ(edit.hasAcceptableInput(), c.committable);
        EXPECT_EQ(ExperimentNameValidator::IsCommittable(edit.text()), c.committable);
    }
}

}  // namespace
}  // namespace brennot

/*
 * Checks the version text made from a version record and the licence path derived from the program
 * folder.
 */
#include <gtest/gtest.h>

#include "app/frame/AboutText.h"

namespace brennot::frame {
namespace {

TEST(AboutText, VersionText)
{
    struct Case {
        VersionRecord record;
        const char* text;
    };
    const Case cases[] = {
        {{true, 3, 1, 7, false, false, ""}, "3.1.7"},    {{true, 3, 1, 7, true, true, "beta"}, "3.1.7 (beta)"},
        {{true, 3, 1, 7, true, false, "beta"}, "3.1.7"},  // the flag in the mask only
        {{true, 3, 1, 7, true, true, ""}, "3.1.7"},       // flagged, no name
        {{false, 3, 1, 7, true, true, "beta"}, ""},       // no version record
    };
    for (const Case& c : cases) EXPECT_EQ(VersionText(c.record), c.text) << c.text;
    // Checks only that there is some text, so a new version number leaves this line valid.
    EXPECT_FALSE(VersionText(ProgramVersionRecord()).empty());
}

TEST(AboutText, LicenceAgreementBesideTheProgramFolder)
{
    // The path is cut at its last slash twice, so a trailing slash matters: "/A/B/bin/" leaves
    // "/A/B", but "/A/B/bin" leaves "/A".
    EXPECT_EQ(EulaPath("/A/B/bin/"), "/A/B/Manual/eula.pdf");
    EXPECT_EQ(EulaPath("/A/B/bin"), "/A/Manual/eula.pdf");
    EXPECT_EQ(EulaPath("bin/"), "/Manual/eula.pdf");
    EXPECT_EQ(EulaPath(""), "/Manual/eula.pdf");
}

}  // namespace
}  // namespace brennot::frame

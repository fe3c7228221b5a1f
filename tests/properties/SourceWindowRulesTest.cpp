#include "properties/SourceWindow.h"

#include <gtest/gtest.h>

namespace brennot::properties {
namespace {

// Every camera model rewrites its own record, the photometry camera's too.
TEST(SourceWindowRules, TheCameraRecordFollowsTheModel)
{
    struct Case {
        const char* model;
        bool virtualCamera;
        std::uint16_t record;
    };
    for (const Case& c : {Case{"Firefly MV FMVU-03MTC", false, 10079}, Case{"Firefly MV FMVU-03MTM", false, 10081},
                          Case{"Grasshopper3 GS3-U3-23S6M", false, 10108}, Case{"", true, 10108},
                          Case{"Some GenICam camera", false, 10081}}) {
        EXPECT_EQ(CameraRecordOfModel(c.model, c.virtualCamera), c.record) << c.model;
    }
}

// Source 1 drives the 465 nm LED 0, source 3 the 410 nm LED 1, source 2 the
// 560 nm LED 2 (not index order); record 10106 takes that LED, 255 otherwise.
// In photometry mode the panes are named by what their sources see.
TEST(SourceWindowRules, PhotometrySourcesMapToTheirLedsAndTitles)
{
    struct Case {
        int source, led, record, nm;
        const char* title;
    };
    for (const Case& c :
         {Case{1, 0, 0, 465, "465nm Source"}, Case{3, 1, 1, 410, "410nm Source"}, Case{2, 2, 2, 560, "560nm Source"},
          Case{0, -1, 255, 0, "Behavioral Source"}, Case{4, -1, 255, 0, "Source 5"}}) {
        EXPECT_EQ(LedOfPhotometrySource(c.source), c.led) << c.source;
        EXPECT_EQ(LedRecordNumber(c.source), c.record) << c.source;
        EXPECT_EQ(WavelengthOfPhotometrySource(c.source), c.nm) << c.source;
        EXPECT_EQ(SourcePaneTitle(c.source, true), c.title) << c.source;
        EXPECT_EQ(SourcePaneTitle(c.source, false), "Source " + std::to_string(c.source + 1)) << c.source;
    }
}

TEST(SourceWindowRules, CalibrationFactorTexts)
{
    EXPECT_EQ(FormatCalibrationFactor(0.123456, 0), "0.12346 cm/pixel");
    EXPECT_EQ(FormatCalibrationFactor(0.123456, 1), "0.12 in./pixel");
}

}  // namespace
}  // namespace brennot::properties

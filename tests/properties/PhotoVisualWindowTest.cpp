/*
 * Drives the photometry view window through its property grid, the way a user would. VisualRig
 * joins the window to a real engine and records the calls the window makes through its ports. An
 * edit goes from the grid to the window, which stores it in the settings of source 1, asks for a
 * save and, for some items, warns or tells the graph. Those settings outlive a rig, so it resets
 * them at both ends.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "properties/PhotoVisualWindow.h"

namespace brennot::properties {
namespace {

/// The window of source 1 over a real engine of channel 1.
struct VisualRig {
    VisualRig() : window(1, Ports())
    {
        // Throws because the ASSERT macros cannot be used in a constructor.
        if (!engine.Init(1, 640, 480)) throw std::runtime_error("the engine did not start");
        // The reset comes before the grid is built, so the items start from the default settings
        // and not from what an earlier test left.
        VisualizPhotoSettings(1).ResetPhotoVisualization();
        window.BuildGrid();
        window.Update();
    }
    ~VisualRig() { VisualizPhotoSettings(1).ResetPhotoVisualization(); }
    PhotoVisualPorts Ports()
    {
        PhotoVisualPorts p;
        p.engine = [this] { return &engine; };
        p.graphAutoY = [this](bool raw, bool on) { graphAutoY.push_back({raw, on}); };
        p.resetAutoRange = [this](bool raw) { resets.push_back(raw); };
        p.saveRecord = [this] { ++saves; };
        p.warn = [this](const std::string& text) { warnings.push_back(text); };
        return p;
    }
    PropGridModel& Grid() { return window.Grid(); }
    // The result of Find() is used unchecked, so the id must be that of an item in the grid.
    std::string Text(PropItemId id) { return Grid().Find(id)->ValueText(); }
    /// The source's photometry view settings.
    static const HZN_VisualizPhotoStruct& View() { return VisualizPhotoSettings(1); }

    EngineContext context;
    ChannelEngine engine{context};
    int saves = 0;
    std::vector<std::pair<bool, bool>> graphAutoY;
    std::vector<bool> resets;
    std::vector<std::string> warnings;
    // Declared last: its ports write to the members above, which must exist before the window and
    // outlive it.
    PhotoVisualWindow window;
};

TEST(PhotoVisualWindow, LimitsOutOfOrderAreRefusedAndTheStoredTextComesBack)
{
    VisualRig rig;
    // The raw limits are read-only while auto-y is on, so the boxes are cleared before anything is
    // typed.
    rig.Grid().Find(kVisualRawAutoY)->SetCheck(false);
    rig.Grid().Find(kVisualNormAutoY)->SetCheck(false);
    struct Case {
        PropItemId id;
        const char* typed;
        const char* shown;
        bool refused;
    };
    // The rows share one rig and build on each other. 0.015 is refused as the normalised minimum
    // while the maximum is 0.010, then accepted as the maximum.
    const Case cases[] = {
        {kVisualRawMin, "1", "0.00", true},                                                     // equal to the maximum
        {kVisualRawMax, "0", "1.00", true},                                                     // not above the minimum
        {kVisualRawMin, "0.5", "0.50", false},       {kVisualNormMax, "-0.02", "0.010", true},  // below the minimum
        {kVisualNormMin, "0.015", "-0.01", true},     // above the maximum: "%.2f" for a negative value
        {kVisualNormMax, "0.015", "0.015", false},    // three decimals kept
        {kVisualNormMin, "-0.005", "-0.005", false},  // six characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t warnings = rig.warnings.size();
        rig.Grid().UserCommitText(c.id, c.typed);
        EXPECT_EQ(rig.Text(c.id), c.shown);
        EXPECT_EQ(rig.warnings.size(), warnings + (c.refused ? 1 : 0));
    }
    EXPECT_EQ(rig.warnings.front(), "Y axis minimum value should be less than its maximum value.");
    EXPECT_EQ(rig.warnings[1], "Y axis maximum value should exceed its maximum value.");
    EXPECT_FLOAT_EQ(rig.View().rawLow, 0.5f);
    EXPECT_FLOAT_EQ(rig.View().normalisedHigh, 0.015f);
    EXPECT_FLOAT_EQ(rig.View().normalisedLow, -0.005f);
}

TEST(PhotoVisualWindow, EveryItemIsSavedAndAutoYReachesTheGraph)
{
    VisualRig rig;
    EXPECT_TRUE(rig.Grid().Find(kVisualRawMin)->IsReadOnly());
    // Later counts are relative to this one, so saves made during setup do not matter.
    const int saves = rig.saves;
    // Must come before the heat maps are switched off, which makes this item read-only.
    rig.Grid().UserChooseEnum(kVisualDataSource, 0);  // "Raw Data"
    EXPECT_EQ(rig.View().displayKind, 0);
    EXPECT_EQ(rig.resets, std::vector<bool>{true});  // the raw range starts again
    rig.Grid().Find(kVisualShowHeatMaps)->SetCheck(false);
    EXPECT_FALSE(rig.View().flag1);
    EXPECT_TRUE(rig.Grid().Find(kVisualDataSource)->IsReadOnly());
    rig.Grid().UserMoveSlider(kVisualBrightness, 25);
    EXPECT_NEAR(rig.View().value1, 2.5f, 1e-4);
    rig.Grid().Find(kVisualShowBaselines)->SetCheck(false);
    EXPECT_FALSE(rig.View().flag2);
    EXPECT_EQ(rig.saves, saves + 4);  // heat maps, data source, brightness and baselines are kept too
    // Auto-y off: the limits become editable, the graph is told.
    rig.Grid().Find(kVisualRawAutoY)->SetCheck(false);
    EXPECT_FALSE(rig.View().autoRawRange);
    EXPECT_FALSE(rig.Grid().Find(kVisualRawMin)->IsReadOnly());
    ASSERT_FALSE(rig.graphAutoY.empty());
    // The pair is {raw, on}: the raw graph, with auto-y off.
    EXPECT_EQ(rig.graphAutoY.back(), (std::pair{true, false}));
    EXPECT_EQ(rig.saves, saves + 5);
    // The graph pane's check box sets the item.
    rig.window.SetNormalisedAutoYCheck(false);
    EXPECT_FALSE(rig.Grid().Find(kVisualNormAutoY)->GetCheck());
    EXPECT_FALSE(rig.View().autoNormalisedRange);
}

}  // namespace
}  // namespace brennot::properties

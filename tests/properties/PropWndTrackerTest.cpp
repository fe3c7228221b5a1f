/*
 * Runs tracker property windows against real channel engines, with a fake host standing between
 * them. A test prepares engine state, opens a window through the host, then acts through the
 * grid's user calls or asks the window to refill. It then compares three places that must agree:
 * the engine's settings, the grid's rows, and the saves, logs and warnings the host collected.
 * Engine state that a window should show is set before the window opens or is refilled. All
 * engines of one host share one context, and a source number indexes engines and windows alike.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/tracking/CMrkConnect.h"
#include "properties/PropWndTracker.h"
#include "settings/SettingRecord.h"

namespace brennot::properties {
namespace {

/// Three sources with real engines, their windows, and what the window
/// saved, logged and showed.
struct FakeHost : TrackerHost {
    // Engine k is initialised with index k, so its place in the vector and its source number are
    // the same. EXPECT is used because ASSERT returns from the function and does not compile in a
    // constructor.
    explicit FakeHost(int sources = 3)
    {
        for (int k = 0; k < sources; ++k) {
            engines.push_back(std::make_unique<ChannelEngine>(context));
            EXPECT_TRUE(engines.back()->Init(k, 64, 48));
        }
    }
    // Hands out a borrowed pointer, null for a number outside the vector; the host keeps
    // ownership.
    ChannelEngine* Engine(int source) override
    {
        return source >= 0 && source < static_cast<int>(engines.size()) ? engines[source].get() : nullptr;
    }
    bool SourceSupportsTracking(int source) const override { return source < static_cast<int>(engines.size()); }
    bool IsLiveCamera(int) const override { return live; }
    int TrackingMode() const override { return mode; }
    bool CommonSettings() const override { return common; }
    TrackerEditInputs EditInputs(int) const override { return edit; }
    void SaveRecord(int type, int source, int sub) override { saves.push_back({type, source, sub}); }
    void SaveExperimentSettings() override { ++experimentSaves; }
    void Log(const char* code, const std::string& text) override { logs.push_back(std::string(code) + " " + text); }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    std::optional<Rgb> ChooseColor(Rgb) override { return chosen; }
    // Answers at once with the prepared colour and never calls the callback. The counter lets a
    // test prove that picking was not even attempted.
    std::optional<Rgb> PickColorFromVideo(int, Rgb, std::function<void(Rgb)>) override
    {
        ++picks;
        return picked;
    }
    void ShowBackgroundImage(int) override {}
    // Null has two causes here: a number past the end, or a slot that Open left empty for a source
    // without a window.
    PropWndTracker* TrackerWindow(int source) override
    {
        return source >= 0 && source < static_cast<int>(windows.size()) ? windows[source].get() : nullptr;
    }

    // Slots may have gaps: Open(0) then Open(2) gives three slots with slot 1 null. The returned
    // reference survives later calls, because growing the vector moves the pointers and not the
    // windows. Opening the same source again destroys its earlier window.
    PropWndTracker& Open(int source)
    {
        windows.resize(std::max<std::size_t>(windows.size(), source + 1));
        windows[source] = std::make_unique<PropWndTracker>(source, *this);
        // The window is stored in its slot before Create runs, so a lookup through TrackerWindow
        // during creation already finds it.
        windows[source]->Create();
        return *windows[source];
    }
    struct Save {
        int type, source, sub;
        friend bool operator==(const Save&, const Save&) = default;
    };
    // Counts saves by record type and source and ignores sub, so saves that differ only in sub add
    // up.
    int Saved(int type, int source) const
    {
        return static_cast<int>(std::count_if(saves.begin(), saves.end(),
                                              [&](const Save& s) { return s.type == type && s.source == source; }));
    }

    // Members are destroyed in reverse order, so the windows go first, then the engines, then the
    // context the engines were built with. Keep these three in this order.
    EngineContext context;
    std::vector<std::unique_ptr<ChannelEngine>> engines;
    std::vector<std::unique_ptr<PropWndTracker>> windows;
    // The tests use 0 for no tracking, 1 for the contour, 2 for LEDs and 3 for markers. A window
    // can also be switched by UpdateTrackerVisualizations, which leaves this value as it is.
    int mode = 1;
    bool common = false;
    bool live = true;
    TrackerEditInputs edit;
    std::vector<Save> saves;
    int experimentSaves = 0;
    std::vector<std::string> logs, warnings;
    // Empty means that no colour was chosen, which is what both colour requests answer until a
    // test fills these.
    std::optional<Rgb> chosen, picked;
    int picks = 0;
};

// The item must exist. To check that a row is gone, call Grid().Find directly, as the connection
// test does. Hidden rows are still found.
PropItem& ItemOf(PropWndTracker& w, std::uint32_t kind, int object, std::uint32_t property)
{
    PropItem* item = w.Grid().Find(TrackerId(kind, object, property));
    EXPECT_NE(item, nullptr) << kind << "/" << object << "/" << property;
    return *item;
}

/// A click on the check box of a check item (as the widget reports it).
void ClickCheck(PropWndTracker& w, PropItem& item) { w.Grid().UserPress(item.Id(), 5, 5, PropRect{0, 0, 200, 16}); }

// Adds a dynamic zone that follows one LED or marker, counted from 0. It takes the engine's lock
// itself, so callers end their own guarded block first.
void FollowByDynamicZone(ChannelEngine& e, bool led, int object)
{
    std::lock_guard<ChannelEngine> guard(e);
    auto arena = e.Arena().Access();
    // An arena is created only if the engine has none, so zones already there are kept.
    if (!arena) arena = e.Arena().CreateArena();
    auto zone = std::make_unique<HZN_DynamicZOI>(e.GetChannelIndex());
    (led ? zone->ledIndex : zone->markerIndex) = object;
    // The arena takes ownership, so the zone's index has to be set before this move.
    arena->AddZone(std::move(zone));
}

TEST(PropWndTracker, ModesShowTheirCategoriesAndTheVisualizationCaption)
{
    FakeHost host;
    PropWndTracker& w = host.Open(0);
    // A category's own row is addressed with its kind in the property place too, and object 0.
    EXPECT_FALSE(ItemOf(w, kTrkContour, 0, kTrkContour).IsHidden());
    EXPECT_TRUE(ItemOf(w, kTrkNoMode, 0, kTrkNoMode).IsHidden());
    EXPECT_EQ(ItemOf(w, kTrkVisualizations, 0, kTrkVisualizations).Caption(), "Whole Body Visualizations");
    w.UpdateTrackerVisualizations(2);
    EXPECT_TRUE(ItemOf(w, kTrkContour, 0, kTrkContour).IsHidden());
    EXPECT_FALSE(ItemOf(w, kTrkLedColors, 0, kTrkLedColors).IsHidden());
    EXPECT_EQ(ItemOf(w, kTrkVisualizations, 0, kTrkVisualizations).Caption(), "LED Visualizations");
    w.UpdateTrackerVisualizations(0);
    EXPECT_FALSE(ItemOf(w, kTrkNoMode, 0, kTrkNoMode).IsHidden());
    EXPECT_TRUE(ItemOf(w, kTrkVisualizations, 0, kTrkVisualizations).IsHidden());
    // Opening the window and switching modes are not edits, so nothing may be saved.
    EXPECT_TRUE(host.saves.empty());
}

TEST(PropWndTracker, ARefillWritesNothingAndLeavesTheOtherSourcesAlone)
{
    FakeHost host;
    // With common settings on, a user's tick is copied to all sources. A refill that behaved like
    // a tick would therefore show up in engines 0 and 2 below.
    host.common = true;
    {
        std::lock_guard<ChannelEngine> guard(*host.engines[1]);
        host.engines[1]->Tracking().BodySettings().SetMotionMeasure(true);
        host.engines[1]->Tracking().MarkerSettings().SetMarkerSelected(2, true);
    }
    PropWndTracker& w = host.Open(1);
    w.UpdateTrackerVisualizations(3);
    w.UpdateTrackerProperties();
    EXPECT_TRUE(ItemOf(w, kTrkContour, 0, settings::setting::kMotionMeasure.item).GetCheck());
    EXPECT_TRUE(ItemOf(w, kTrkMarkerColors, 2, settings::setting::kMarkerActive.item).GetCheck());
    EXPECT_FALSE(host.engines[0]->Tracking().BodySettings().IsMotionMeasureOn());
    EXPECT_FALSE(host.engines[2]->Tracking().MarkerSettings().IsMarkerSelected(2));
    EXPECT_TRUE(host.saves.empty());
}

// The exception to the rule that a refill writes nothing: a followed object must be selected, so
// the refill selects it, saves and logs.
TEST(PropWndTracker, ARefillSavesAndLogsTheSelectionOfAnObjectADynamicZoneFollows)
{
    FakeHost host;
    // LED 1 is followed but not selected by the test, so its selection below must come from the
    // window.
    FollowByDynamicZone(*host.engines[0], true, 1);
    PropWndTracker& w = host.Open(0);
    w.UpdateTrackerVisualizations(2);
    EXPECT_TRUE(host.engines[0]->Tracking().LedSettings().IsLedSelected(1));
    EXPECT_TRUE(ItemOf(w, kTrkLedColors, 1, settings::setting::kLedActive.item).GetCheck());
    // At least one save is asked for, since the number of refills is not what is tested.
    EXPECT_GE(host.Saved(kRecordLeds, 0), 1);
    ASSERT_FALSE(host.logs.empty());
    // The log counts from 1, so LED index 1 appears as "LED 2".
    EXPECT_NE(host.logs[0].find("LED 2"), std::string::npos);
}

TEST(PropWndTracker, MotionMeasureGoesToEveryTrackingSourceAndIsSavedOncePerSource)
{
    FakeHost host;
    PropWndTracker& w0 = host.Open(0);
    // Source 1 has no window, so the change must reach its engine and its record without one.
    // Common settings are off, which shows that this setting spreads regardless.
    PropWndTracker& w2 = host.Open(2);
    ClickCheck(w2, ItemOf(w2, kTrkContour, 0, settings::setting::kMotionMeasure.item));
    for (auto& e : host.engines) EXPECT_TRUE(e->Tracking().BodySettings().IsMotionMeasureOn());
    EXPECT_TRUE(ItemOf(w0, kTrkContour, 0, settings::setting::kMotionMeasure.item).GetCheck());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(host.Saved(kRecordContour, k), 1) << k;
    // The send button is the first source's only.
    EXPECT_TRUE(ItemOf(w0, kTrkContour, 0, settings::setting::kMotionMeasure.item).IsButtonPresent());
    EXPECT_FALSE(ItemOf(w2, kTrkContour, 0, settings::setting::kMotionMeasure.item).IsButtonPresent());
}

// The motion measure's row carries two values: its send button sends the
// first source's measure and saves that record, leaving the check (and the
// other sources) as they are.
TEST(PropWndTracker, TheMotionMeasuresSendButtonIsNotItsCheck)
{
    namespace setting = settings::setting;
    FakeHost host;
    host.live = true;
    PropWndTracker& w = host.Open(0);
    // Drops anything saved while opening, so the counts below belong to the send button alone.
    host.saves.clear();
    PropItem& motion = ItemOf(w, kTrkContour, 0, settings::setting::kMotionMeasure.item);
    motion.MarkButtonCreated();  // as the grid's painting does
    w.Grid().UserClickSendButton(motion.Id());
    EXPECT_EQ(GetSetting(setting::kSendMotionMeasure, *host.engines[0]), 1);
    EXPECT_TRUE(motion.IsButtonPushed());
    for (auto& e : host.engines) EXPECT_EQ(GetSetting(setting::kMotionMeasure, *e), 0);
    // The two values of the row live in different records: the send flag's is saved once, while
    // the contour record, which holds the check, is not saved at all.
    EXPECT_EQ(host.Saved(setting::kSendMotionMeasure.binaryRecord, 0), 1);
    EXPECT_EQ(host.Saved(kRecordContour, 0), 0);
}

TEST(PropWndTracker, UntickingAnUsedLedIsRefusedWithTheEventGuardFirst)
{
    FakeHost host;
    host.mode = 2;
    {
        // LED 0 is made busy in two ways, by a track event here and by a zone below. The block
        // ends first because the helper locks the engine again.
        std::lock_guard<ChannelEngine> guard(*host.engines[0]);
        host.engines[0]->Tracking().LedSettings().SetLedSelected(0, true);
        host.engines[0]->Events().AddTrackEvent()->activeLed = 0;
    }
    FollowByDynamicZone(*host.engines[0], true, 0);
    PropWndTracker& w = host.Open(0);
    host.saves.clear();
    PropItem& led = ItemOf(w, kTrkLedColors, 0, settings::setting::kLedActive.item);
    ClickCheck(w, led);
    // Although both uses forbid the change, one warning is expected, the track event's. ASSERT
    // stops the test before an empty list is indexed.
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0].substr(0, 4), "C935");
    // The click has to be undone in the row as well, or the grid would disagree with the engine.
    EXPECT_TRUE(led.GetCheck());
    EXPECT_TRUE(host.engines[0]->Tracking().LedSettings().IsLedSelected(0));
    EXPECT_TRUE(host.saves.empty());
    // A free LED is ticked and, outside the common-settings mode, saved.
    ClickCheck(w, ItemOf(w, kTrkLedColors, 2, settings::setting::kLedActive.item));
    EXPECT_TRUE(host.engines[0]->Tracking().LedSettings().IsLedSelected(2));
    EXPECT_FALSE(host.engines[1]->Tracking().LedSettings().IsLedSelected(2));
    // The single save belongs to LED 2, as the list was still empty after the refused click.
    EXPECT_EQ(host.Saved(kRecordLeds, 0), 1);
}

TEST(PropWndTracker, InCommonSettingsASelectionReachesEverySourceAndIsSavedForEach)
{
    FakeHost host;
    host.mode = 3;
    host.common = true;
    PropWndTracker& w0 = host.Open(0);
    PropWndTracker& w1 = host.Open(1);
    // The click is made in the window of source 1, so both the other open window and source 2,
    // which has none, must follow.
    ClickCheck(w1, ItemOf(w1, kTrkMarkerColors, 2, settings::setting::kMarkerActive.item));
    for (auto& e : host.engines) EXPECT_TRUE(e->Tracking().MarkerSettings().IsMarkerSelected(2));
    EXPECT_TRUE(ItemOf(w0, kTrkMarkerColors, 2, settings::setting::kMarkerActive.item).GetCheck());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(host.Saved(kRecordMarkers, k), 1) << k;
}

TEST(PropWndTracker, PureAndDefaultColoursSetTheEngineAndTheSwatches)
{
    FakeHost host;
    host.mode = 2;
    {
        std::lock_guard<ChannelEngine> guard(*host.engines[0]);
        host.engines[0]->Tracking().LedSettings().SetLedPureColors(false);
        // A colour that is not the pure one, so the blue read back later cannot be a leftover.
        host.engines[0]->Tracking().LedSettings().SetLedColor(2, 9, 9, 9);
        host.engines[0]->Tracking().MarkerSettings().SetMarkerDefaultColors(false);
    }
    PropWndTracker& w = host.Open(0);
    ClickCheck(w, ItemOf(w, kTrkLedProperties, 0, 851));
    std::uint8_t r, g, b;
    host.engines[0]->Tracking().LedSettings().GetLedColor(2, r, g, b);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. LED index 2 is blue, and index 1 is green in the row checked next.
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{0, 0, 255}));
    EXPECT_EQ(ItemOf(w, kTrkLedColors, 1, settings::setting::kLedActive.item).GetGreen(), 255);
    EXPECT_TRUE(host.engines[0]->Tracking().LedSettings().IsLedPureColors());
    EXPECT_TRUE(ItemOf(w, kTrkLedProperties, 0, 851).GetCheck());
    // The flag's record and the LEDs' record, which keeps their colours, are saved.
    EXPECT_EQ(host.Saved(kRecordLedTracker, 0), 1);
    EXPECT_EQ(host.Saved(kRecordLeds, 0), 1);
    // The colour of an LED can then not be picked.
    PropItem& led = ItemOf(w, kTrkLedColors, 0, settings::setting::kLedActive.item);
    // The click flag is set and the notification sent by hand, which enters the window's handler
    // as a click on the swatch would.
    led.SetColorClicked(true);
    w.OnGridNotify(kNotifyValueChanged, led.Id());
    EXPECT_EQ(host.picks, 0);

    // Moves the window to the marker rows; the host's own mode stays 2.
    w.UpdateTrackerVisualizations(3);
    ClickCheck(w, ItemOf(w, kTrkMarkerProperties, 0, 901));
    host.engines[0]->Tracking().MarkerSettings().GetMarkerColor(3, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{255, 0, 255}));
    EXPECT_EQ(host.Saved(kRecordMarkerTracker, 0), 1);
    EXPECT_EQ(host.Saved(kRecordMarkers, 0), 1);
}

TEST(PropWndTracker, ThreeMarkersSendAtMost)
{
    FakeHost host;
    host.mode = 3;
    PropWndTracker& w = host.Open(0);
    // Send buttons are normally created when the grid paints. Nothing paints here, so they are
    // marked as created before being clicked.
    for (int m = 0; m < 12; ++m) ItemOf(w, MarkerKind(m), m, settings::setting::kMarkerActive.item).MarkButtonCreated();
    // Three senders reach the limit. MarkerKind and MarkerItemId find each marker's category, so
    // the loop need not know how the twelve are divided.
    for (int m : {0, 5, 9}) w.Grid().UserClickSendButton(MarkerItemId(m, settings::setting::kMarkerActive.item));
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(host.engines[0]->Outputs().IsMarkerSendCoords(m), m == 0 || m == 5 || m == 9) << m;
        // At the limit the senders keep enabled buttons, as they must still be able to stop; the
        // other nine are disabled.
        EXPECT_EQ(ItemOf(w, MarkerKind(m), m, settings::setting::kMarkerActive.item).IsSendButtonEnabled(),
                  m == 0 || m == 5 || m == 9)
            << m;
    }
    // A second click stops marker 5. Two senders remain, so there is room for a third and marker 1
    // can be clicked again.
    w.Grid().UserClickSendButton(MarkerItemId(5, settings::setting::kMarkerActive.item));
    EXPECT_FALSE(host.engines[0]->Outputs().IsMarkerSendCoords(5));
    EXPECT_TRUE(ItemOf(w, kTrkMarkerColors, 1, settings::setting::kMarkerActive.item).IsSendButtonEnabled());
}

TEST(PropWndTracker, ContourTreatmentSlidersAndTruncatedValues)
{
    FakeHost host;
    PropWndTracker& w = host.Open(0);
    w.Grid().UserChooseEnum(TrackerId(kTrkContour, 0, settings::setting::kContourTreatment.item), 3);
    EXPECT_EQ(host.engines[0]->Tracking().BodySettings().GetBodyContourTreatment(), 3);
    // The reference stays usable through the hiding below, because a hidden row is kept in the
    // grid.
    PropItem& level = ItemOf(w, kTrkContour, 0, 806);
    EXPECT_FALSE(level.IsHidden());
    EXPECT_EQ(level.Caption(), "\t     Advanced Filter");
    EXPECT_TRUE(ItemOf(w, kTrkContour, 0, 807).IsHidden());
    w.Grid().UserChooseEnum(TrackerId(kTrkContour, 0, settings::setting::kContourTreatment.item), 0);
    EXPECT_TRUE(level.IsHidden());
    EXPECT_EQ(level.Caption(), "\t     Advanced Filter");
    // The fraction is dropped and not rounded: 10.7 gives 10, where rounding would give 11.
    ItemOf(w, kTrkContour, 0, 804).SetFloatValue(10.7);
    EXPECT_EQ(host.engines[0]->Tracking().BodySettings().GetBodyThreshold(), 10);
    // Two treatment choices and one threshold edit make three saves; showing and hiding the level
    // row adds none.
    EXPECT_EQ(host.Saved(kRecordContour, 0), 3);
}

TEST(PropWndTracker, BackgroundReadyThenDeletedAndUseBackground)
{
    FakeHost host;
    PropWndTracker& w = host.Open(0);
    PropItem& bg = ItemOf(w, kTrkContour, 0, 801);
    PropItem& use = ItemOf(w, kTrkContour, 0, settings::setting::kUseBackground.item);
    EXPECT_EQ(bg.ValueText(), "No image");
    EXPECT_TRUE(use.IsReadOnly());
    // Starting to learn is an action and not a setting, so no record is saved for it.
    w.Grid().UserClickButton(bg.Id(), 1);
    EXPECT_TRUE(host.engines[0]->Background().IsBackgroundLearning());
    EXPECT_TRUE(host.saves.empty());
    // No video runs, so the engine is marked ready by hand. This comes before BackgroundReady, so
    // that the window finds a ready background when it updates.
    host.engines[0]->Background().SetBackgroundReady(true);
    w.BackgroundReady();
    EXPECT_EQ(bg.ValueText(), "Ready");
    EXPECT_FALSE(use.IsReadOnly());
    EXPECT_TRUE(bg.IsButtonEnabled(2));
    ClickCheck(w, use);
    EXPECT_TRUE(host.engines[0]->Tracking().BodySettings().IsUseBackground());
    // The choice of object against background is hidden while the background image is used, and
    // comes back when the image is deleted.
    EXPECT_TRUE(ItemOf(w, kTrkContour, 0, settings::setting::kObjectVsBackground.item).IsHidden());
    w.Grid().UserClickButton(bg.Id(), 3);
    // The text after deletion has a capital I, unlike the "No image" of a new window, and the
    // comparison is case-sensitive.
    EXPECT_EQ(bg.ValueText(), "No Image");
    EXPECT_FALSE(use.GetCheck());
    EXPECT_FALSE(host.engines[0]->Tracking().BodySettings().IsUseBackground());
    EXPECT_FALSE(host.engines[0]->Background().IsBackgroundReady());
    EXPECT_FALSE(ItemOf(w, kTrkContour, 0, settings::setting::kObjectVsBackground.item).IsHidden());
    EXPECT_EQ(host.Saved(kRecordContour, 0), 2);
}

// A file's bright object on a dark background: the refilled row's
// description says so (it kept the dark object's of the window's build).
TEST(PropWndTracker, ARefillDescribesTheObjectAgainstTheBackgroundItShows)
{
    FakeHost host;
    // Set before the window opens, so the row gets its value from filling and not from a user's
    // choice.
    SetSetting(settings::setting::kObjectVsBackground, *host.engines[0], 1);
    PropWndTracker& w = host.Open(0);
    const PropItem& polarity = ItemOf(w, kTrkContour, 0, settings::setting::kObjectVsBackground.item);
    EXPECT_EQ(polarity.GetEnum(), 1);
    EXPECT_NE(polarity.Description().find("bright target object on a dark background"), std::string::npos);
}

TEST(PropWndTracker, RemovingTheSelectedConnectionRenumbersItsBlocks)
{
    FakeHost host;
    host.mode = 3;
    PropWndTracker& w = host.Open(1);
    const zorvui::PropItemId counter = TrackerId(kTrkMarkerConnections, 0, 925);
    for (int k = 0; k < 4; ++k) w.Grid().UserClickButton(counter, 1);
    EXPECT_EQ(ItemOf(w, kTrkMarkerConnections, 0, 925).ValueText(), "4");
    // Both numbers count from 1: source 1 and connection index 3 give "Connection 2.4".
    EXPECT_EQ(ItemOf(w, kTrkMarkerConnections, 3, 926).ValueText(), "Connection 2.4");
    w.Grid().UserClickButton(counter, 2);  // nothing selected: nothing removed
    // Fetches the connections anew under the engine's lock, so each check sees the state after the
    // latest click.
    auto markerConnections = [&] {
        std::lock_guard<ChannelEngine> guard(*host.engines[1]);
        return host.engines[1]->Tracking().MarkerConnections();
    };
    EXPECT_EQ(markerConnections()->GetCount(), 4);
    w.Grid().Select(TrackerId(kTrkMarkerConnections, 1, 926));  // the name of the second
    w.Grid().Select(TrackerId(kTrkMarkerConnections, 1, 928));  // another row keeps it chosen
    // Clicking the counter's button means selecting its row first. That must not clear the chosen
    // connection, or there would be nothing to remove.
    w.Grid().Select(counter);
    w.Grid().UserClickButton(counter, 2);
    EXPECT_EQ(markerConnections()->GetCount(), 3);
    EXPECT_EQ(ItemOf(w, kTrkMarkerConnections, 0, 925).ValueText(), "3");
    // Block numbers close up but names stay with their connections. With index 1 (2.2) removed,
    // the old index 2 moves to block 1 and still reads "Connection 2.3".
    EXPECT_EQ(ItemOf(w, kTrkMarkerConnections, 1, 926).ValueText(), "Connection 2.3");
    // Three connections fill blocks 0 to 2, so the rows of block 3 must be gone and not just
    // hidden.
    EXPECT_EQ(w.Grid().Find(TrackerId(kTrkMarkerConnections, 3, 926)), nullptr);
    // Both ends on one marker are refused.
    w.Grid().UserChooseEnum(TrackerId(kTrkMarkerConnections, 0, 928), 4);
    w.Grid().UserChooseEnum(TrackerId(kTrkMarkerConnections, 0, 929), 4);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], "C984 Connection points must be different.");
    // The refused end is not stored: the engine keeps -1 and the row goes back to choice 1 instead
    // of showing 4.
    EXPECT_EQ(markerConnections()->GetSecondMarker(0), -1);
    EXPECT_EQ(ItemOf(w, kTrkMarkerConnections, 0, 929).GetEnum(), 1);
    // Four additions, a removal, an accepted end and a refused one come to a single save of this
    // record.
    EXPECT_EQ(host.Saved(kRecordMarkerConnection, 1), 1);
    // A name typed past 50 characters is cut, with a beep.
    PropItem& name = ItemOf(w, kTrkMarkerConnections, 0, 926);
    w.Grid().UserTypeText(name.Id(), std::string(51, 'x'));
    EXPECT_EQ(name.EditText(), std::string(50, 'x'));
}

TEST(PropWndTracker, LockedStateMakesTheItemsReadOnlyAndStopsFillingAllObjects)
{
    FakeHost host;
    // Stored before the window opens in the locked state, so there is something for the lock to
    // suspend.
    SetSetting(settings::setting::kFillAllObjects, *host.engines[0], 1);
    host.edit.otherSourceRecording = true;
    PropWndTracker& w = host.Open(0);
    EXPECT_EQ(w.EditState(), TrackerEditState::kLocked);
    EXPECT_TRUE(ItemOf(w, kTrkContour, 0, 804).IsReadOnly());
    EXPECT_TRUE(ItemOf(w, kTrkVisualizations, 0, settings::setting::kFillAllObjects.item).IsReadOnly());
    // The drawing stops; the setting stays for the unlock to give back.
    EXPECT_FALSE(host.engines[0]->Display().IsFillAllContours());
    // Two getters are compared: one tells whether filling is drawn now, the other what the user
    // has set.
    EXPECT_TRUE(host.engines[0]->Display().GetFillAllObjectsSetting());
    // Resets all inputs first, so that the sessions flag alone decides the next state. The window
    // takes the new inputs up at the refill.
    host.edit = {};
    host.edit.experimentHasSessions = true;
    w.UpdateTrackerProperties();
    EXPECT_EQ(w.EditState(), TrackerEditState::kSessions);
    // Sessions restrict less than a lock: the threshold can be edited again, but LEDs can no
    // longer be ticked or unticked.
    EXPECT_FALSE(ItemOf(w, kTrkContour, 0, 804).IsReadOnly());
    EXPECT_FALSE(ItemOf(w, kTrkLedColors, 0, settings::setting::kLedActive.item).IsCheckBoxActive());
}

TEST(PropWndTracker, MinimumSizeStaysBelowTheMaximum)
{
    FakeHost host;
    host.mode = 3;
    PropWndTracker& w = host.Open(0);
    // Item 924 is the maximum and 923 the minimum. The maximum is set first so that the next edit
    // crosses it.
    ItemOf(w, kTrkMarkerColors, 1, 924).SetFloatValue(50);
    ItemOf(w, kTrkMarkerColors, 1, 923).SetFloatValue(80);
    EXPECT_EQ(host.engines[0]->Tracking().MarkerSettings().GetMarkerMinObjectSize(1), 80);
    // A minimum of 80 over a maximum of 50 is accepted and pulls the maximum up to 80, in the
    // engine and in the row. Equal values are allowed.
    EXPECT_EQ(host.engines[0]->Tracking().MarkerSettings().GetMarkerMaxObjectSize(1), 80);
    EXPECT_EQ(ItemOf(w, kTrkMarkerColors, 1, 924).GetFloatValue(), 80);
}

}  // namespace
}  // namespace brennot::properties

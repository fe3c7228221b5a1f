// The source reset puts an engine back to the settings of a new one.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_BasicZOI.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"

namespace brennot {
namespace {

using Snapshot = std::vector<std::pair<std::string, std::string>>;

/// Every setting the reset is to restore, by name.
Snapshot Settings(const ChannelEngine& e)
{
    // Entries go out in a fixed order, because the snapshots are later compared index by index.
    // Their number depends on the LED and marker counts and on the number of fibre chains, so two
    // snapshots line up only while the chain count is the same.
    Snapshot out;
    // Values are compared as printed text. A bool becomes 0 or 1, and a floating-point value keeps
    // the stream's default six significant digits, so 1.0 / 30.0 is held as 0.0333333 and a
    // smaller difference than that goes unseen.
    auto add = [&out](const std::string& name, const auto& value) {
        std::ostringstream s;
        s << value;
        out.emplace_back(name, s.str());
    };
    // Takes a getter that fills three bytes by reference and joins them into one entry, such as
    // "1,2,3". The bytes go through std::to_string because a stream would print a std::uint8_t as
    // a character.
    auto rgb = [&add](const std::string& name, auto getter) {
        std::uint8_t r = 0, g = 0, b = 0;
        getter(r, g, b);
        add(name, std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
    };
    add("body threshold", e.Tracking().BodySettings().GetBodyThreshold());
    add("body min area", e.Tracking().BodySettings().GetBodyMinArea());
    add("body max area", e.Tracking().BodySettings().GetBodyMaxArea());
    add("contour treatment", e.Tracking().BodySettings().GetBodyContourTreatment());
    add("detail filter", e.Tracking().BodySettings().GetBodyDetailFilter());
    add("close contour", e.Tracking().BodySettings().GetBodyCloseContourLevel());
    add("object vs background", e.Tracking().BodySettings().GetObjectVsBackground());
    add("use background", e.Tracking().BodySettings().IsUseBackground());
    add("motion measure", e.Tracking().BodySettings().IsMotionMeasureOn());
    // Read from the outputs, as are the "sent" entries of the LEDs and markers below. Those are
    // written through the tracking settings, so these entries also depend on the two sides
    // agreeing.
    add("jitter detection", e.Outputs().IsUseJitterDetection());
    for (int i = 0; i < HZN_OneRat::kLedCount; ++i) {
        const std::string led = "led " + std::to_string(i) + " ";
        add(led + "selected", e.Tracking().LedSettings().IsLedSelected(i));
        add(led + "threshold", e.Tracking().LedSettings().GetLedThreshold(i));
        add(led + "in average", e.Tracking().LedSettings().IsLedUsedForAveragedCentGrav(i));
        add(led + "sent", e.Outputs().IsLedSendCoords(i));
        // The lambda binds the LED index, which leaves the three-byte form that rgb calls.
        rgb(led + "colour", [&](auto& r, auto& g, auto& b) { e.Tracking().LedSettings().GetLedColor(i, r, g, b); });
        rgb(led + "track colour", [&](auto& r, auto& g, auto& b) { e.Display().GetLedTrackColor(i, r, g, b); });
    }
    add("led min size", e.Tracking().LedSettings().GetLedMinObjectSize());
    add("led max size", e.Tracking().LedSettings().GetLedMaxObjectSize());
    add("led pure colours", e.Tracking().LedSettings().IsLedPureColors());
    add("led single animal", e.Tracking().LedSettings().IsLedSingleAnimal());
    add("led filter details", e.Tracking().LedSettings().GetLedFilterDetails());
    add("led selection", e.Tracking().LedSettings().GetSelectedLedCount());
    add("marker filter details", e.Tracking().MarkerSettings().GetMarkersDetailFilter());
    add("marker default colours", e.Tracking().MarkerSettings().IsMarkerDefaultColors());
    add("marker single animal", e.Tracking().MarkerSettings().IsMarkerSingleAnimal());
    add("marker selection", e.Tracking().MarkerSettings().GetSelectedMarkerCount());
    // Read straight from the animal's body, where tracking keeps it, while ChangeEverything sets
    // it through the body settings.
    add("move noise filter", e.GetAnimal()->body.moveFilter);
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) {
        const std::string marker = "marker " + std::to_string(i) + " ";
        add(marker + "selected", e.Tracking().MarkerSettings().IsMarkerSelected(i));
        add(marker + "threshold", e.Tracking().MarkerSettings().GetMarkerThreshold(i));
        add(marker + "hue", e.Tracking().MarkerSettings().GetMarkerHue(i));
        add(marker + "min size", e.Tracking().MarkerSettings().GetMarkerMinObjectSize(i));
        add(marker + "max size", e.Tracking().MarkerSettings().GetMarkerMaxObjectSize(i));
        add(marker + "sensitivity", e.Tracking().MarkerSettings().GetMarkerSensitivity(i));
        add(marker + "hue tolerance", e.Tracking().MarkerSettings().GetMarkerHueTolerance(i));
        add(marker + "saturation", e.Tracking().MarkerSettings().GetMarkerSaturation(i));
        add(marker + "saturation tolerance", e.Tracking().MarkerSettings().GetMarkerSaturationTolerance(i));
        add(marker + "value", e.Tracking().MarkerSettings().GetMarkerValue(i));
        add(marker + "value tolerance", e.Tracking().MarkerSettings().GetMarkerValueTolerance(i));
        add(marker + "in average", e.Tracking().MarkerSettings().IsMarkerUsedForAveragedCentGrav(i));
        add(marker + "sent", e.Outputs().IsMarkerSendCoords(i));
        rgb(marker + "colour",
            [&](auto& r, auto& g, auto& b) { e.Tracking().MarkerSettings().GetMarkerColor(i, r, g, b); });
    }
    add("show tracking window", e.Display().IsShowTrackingWindow());
    add("connect points", e.Display().IsConnectPoints());
    add("show track points", e.Display().IsShowTrackPoints());
    add("whole track", e.Display().IsShowWholeTrack());
    add("track points", e.Display().GetTrackPointsToShow());
    add("centre shape", e.Display().GetCentGravShape());
    add("centre size", e.Display().GetCentGravSize());
    add("show contour", e.Display().IsShowContour());
    add("fill contour", e.Display().IsFillContour());
    add("show nose", e.Display().IsShowNose());
    rgb("body track colour", [&](auto& r, auto& g, auto& b) { e.Display().GetBodyTrackColor(r, g, b); });
    rgb("body centre colour", [&](auto& r, auto& g, auto& b) { e.Display().GetBodyCentGravColor(r, g, b); });
    add("show timecode", e.Display().IsShowTimecode());
    add("timecode corner", e.Display().GetTimecodeLocation());
    add("timecode format", e.Display().GetTimecodeFormat());
    add("show frame number", e.Display().IsShowFrameNumber());
    add("show file name", e.Display().IsFileNameVisible());
    add("show nth frame tag", e.Display().IsShowNthFrameTag());
    add("sync pulse interval", e.Display().GetSyncPulseInterval());
    // The interval is in seconds and the window below is its length in frames. Both are recorded,
    // since the window also depends on the frame rate and could be left stale while the interval
    // looks right.
    add("speed interval", e.Source().GetSpeedAveragingInterval());
    add("speed window", e.Source().GetSpeedWindowFrames());
    add("coords send mode", e.Source().GetCoordsSendMode());
    add("record avi", e.Source().IsRecordAviFile());
    add("record dvt", e.Source().IsRecordDvtFile());
    add("tracking coords", e.Recording().IsRecordTrackingCoords());
    add("coords file type", e.Recording().GetCoordsFileType());
    add("quality", e.Recording().GetMpeg4Quality());
    // ChangeEverything has no call that names the bit rate. This entry has to move as a result of
    // another setting changed there, or the test reports it as unchanged.
    add("bit rate", e.Recording().GetRecordingBitRate());
    add("recording rate", e.Recording().GetRecordingRate());
    // Adds three entries per fibre chain and none when there is no chain, which is why the test
    // builds a zone before its first snapshot.
    for (int n = 0; n < e.Photometry().GetFiberChainCount(); ++n) {
        const PhotometryChain& c = *e.Photometry().GetPhotometryTracker()->Chain(n);
        const std::string fibre = "fibre " + std::to_string(n) + " ";
        // Joins the configured time and the length of the window built from it, so a reset that
        // restores the seconds but leaves the old window length still shows up as a difference.
        // The two entries below do the same for their windows.
        add(fibre + "mean window",
            std::to_string(e.Photometry().GetFiberTau0(n)) + " s " + std::to_string(c.mean.WindowLength()));
        add(fibre + "F0 window",
            std::to_string(e.Photometry().GetFiberTau1(n)) + " s " + std::to_string(c.baseline.WindowLength()));
        add(fibre + "denoising",
            std::to_string(e.Photometry().GetFiberTau2(n)) + " s " + std::to_string(c.response.WindowLength()));
    }
    return out;
}

/// Changes every setting of the snapshot away from its default.
void ChangeEverything(ChannelEngine& e)
{
    // The fixed numbers here and below only need to differ from the defaults. If a default ever
    // becomes equal to one of them, the EXPECT_NE loop in the test names the entry, and another
    // number has to be picked.
    e.Tracking().BodySettings().SetBodyThreshold(17);
    e.Outputs().SetUseJitterDetection(true);
    e.Tracking().BodySettings().SetBodyMinArea(7);
    e.Tracking().BodySettings().SetBodyMaxArea(999);
    e.Tracking().BodySettings().SetBodyContourTreatment(2);
    e.Tracking().BodySettings().SetBodyDetailFilter(4);
    e.Tracking().BodySettings().SetBodyCloseContourLevel(3);
    e.Tracking().BodySettings().SetObjectVsBackground(1);
    e.Tracking().BodySettings().SetUseBackground(true);
    // Inverts the present value, so it works whichever way the default stands. It also means this
    // function has to start from default settings: a second call would flip these switches back.
    e.Tracking().BodySettings().SetMotionMeasure(!e.Tracking().BodySettings().IsMotionMeasureOn());
    for (int i = 0; i < HZN_OneRat::kLedCount; ++i) {
        // Selects each LED, which counts as a change only if the LED starts out unselected. The
        // marker loop below makes the same demand.
        e.Tracking().LedSettings().SetLedSelected(i, true);
        e.Tracking().LedSettings().SetLedThreshold(i, 33);
        e.Tracking().LedSettings().SetLedUsedForAveragedCentGrav(
            i, !e.Tracking().LedSettings().IsLedUsedForAveragedCentGrav(i));
        e.Tracking().LedSettings().SetLedColor(i, 1, 2, 3);
        e.Display().SetLedTrackColor(i, 4, 5, 6);
        // Reads the present state from the outputs and writes its inverse through the LED
        // settings; the snapshot then looks at the outputs again.
        e.Tracking().LedSettings().SetLedSendCoords(i, !e.Outputs().IsLedSendCoords(i));
    }
    e.Tracking().LedSettings().SetLedMinObjectSize(3);
    e.Tracking().LedSettings().SetLedMaxObjectSize(77);
    e.Tracking().LedSettings().SetLedPureColors(false);
    e.Tracking().LedSettings().SetLedSingleAnimal(false);
    e.Tracking().LedSettings().SetLedFilterDetails(true);
    e.Tracking().MarkerSettings().SetMarkerFilterDetails(4);
    e.Tracking().MarkerSettings().SetMarkerDefaultColors(true);
    e.Tracking().MarkerSettings().SetMarkerSingleAnimal(false);
    e.Tracking().BodySettings().SetMoveNoiseFilter(false);
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) {
        e.Tracking().MarkerSettings().SetMarkerSelected(i, true);
        e.Tracking().MarkerSettings().SetMarkerThreshold(i, 44);
        e.Tracking().MarkerSettings().SetMarkerHue(i, 123);
        e.Tracking().MarkerSettings().SetMarkerMinObjectSize(i, 9);
        e.Tracking().MarkerSettings().SetMarkerMaxObjectSize(i, 99);
        e.Tracking().MarkerSettings().SetMarkerSensitivity(i, 100);
        e.Tracking().MarkerSettings().SetMarkerHueTolerance(i, 7);
        e.Tracking().MarkerSettings().SetMarkerSaturation(i, 33);
        e.Tracking().MarkerSettings().SetMarkerSaturationTolerance(i, 6);
        e.Tracking().MarkerSettings().SetMarkerValue(i, 44);
        e.Tracking().MarkerSettings().SetMarkerValueTolerance(i, 5);
        e.Tracking().MarkerSettings().SetMarkerUsedForAveragedCentGrav(
            i, !e.Tracking().MarkerSettings().IsMarkerUsedForAveragedCentGrav(i));
        // Same crossing as for the LEDs: read from the outputs, written through the marker
        // settings.
        e.Tracking().MarkerSettings().SetMarkerSendCoords(i, !e.Outputs().IsMarkerSendCoords(i));
        e.Tracking().MarkerSettings().SetMarkerColor(i, 7, 8, 9);
    }
    e.Display().SetShowTrackingWindow(!e.Display().IsShowTrackingWindow());
    e.Display().SetConnectPoints(!e.Display().IsConnectPoints());
    e.Display().SetShowTrackPoints(!e.Display().IsShowTrackPoints());
    e.Display().SetShowWholeTrack(!e.Display().IsShowWholeTrack());
    // This and the two calls below add to the present value instead of naming a number, so they
    // move away from the default whatever it is, as long as the setter accepts the larger value.
    e.Display().SetTrackPointsToShow(e.Display().GetTrackPointsToShow() + 10);
    e.Display().SetCentGravShape(e.Display().GetCentGravShape() + 1);
    e.Display().SetCentGravSize(e.Display().GetCentGravSize() + 3);
    e.Display().SetShowContour(!e.Display().IsShowContour());
    e.Display().SetFillContour(!e.Display().IsFillContour());
    e.Display().SetShowNose(!e.Display().IsShowNose());
    // This is the call that has to move the "body track colour" entry; the LED track colours were
    // set one by one in the loop above.
    e.Display().SetTrackColor(9, 99, 199);
    e.Display().SetBodyCentGravColor(10, 20, 30);
    e.Display().SetShowTimecode(true);
    e.Display().SetTimecodeLocation(3);
    e.Display().SetTimecodeFormat(2);
    e.Display().SetShowFrameNumber(true);
    e.Display().SetShowFileName(true);
    e.Display().SetShowNthFrameTag(true);
    e.Display().SetSyncPulseEveryNthFrame(5);
    // The interval is set while the rate is 5 and the rate is raised afterwards, so the speed
    // window goes through a rate change as well as a new interval. The frame rate itself is not an
    // entry of the snapshot.
    e.Source().SetFrameRate(5);
    e.Source().SetSpeedAveragingInterval(1.0);
    e.Source().SetFrameRate(30);
    // Both counts come after the selection loops, so that they see the new selections. The "led
    // selection" and "marker selection" entries are expected to differ from the fresh ones.
    e.Tracking().CountActiveLeds();
    e.Tracking().CountActiveMarkers();
    // The last argument is the fibre index, so chain 0 must exist before this function is called.
    // Other chains are left alone, and with a second one the test would report its three entries
    // as unchanged.
    e.Photometry().SetFiberF0AveragingWindow(0.5f, 0);
    e.Photometry().SetFiberF0MinimumWindow(6.0f, 0);
    e.Photometry().SetFiberDenoisingWindow(0.4f, 0);
    e.Source().SetCoordsSendMode(3);
    // This turns one recording format off and the next line turns the other on, which differs from
    // the defaults only if AVI starts on and DVT off. The EXPECT_NE loop holds the defaults to
    // that.
    e.Source().SetRecordAviFile(false);
    e.Source().SetRecordDvtFile(true);
    e.Recording().SetRecordTrackingCoords(true);
    e.Recording().SetCoordsFileType(1);
    e.Recording().SetMpeg4Quality(9);
    e.Recording().SetRecordingRate(10);
}

// Takes three snapshots: fresh, changed and reset. Changed must differ from fresh in each entry,
// otherwise an entry that nothing touched would pass the final comparison without proving anything
// about the reset.
TEST(SourceReset, AResetEngineEqualsANewOne)
{
    // Declared before the channels that are built on it, so it is destroyed after them.
    EngineContext context;
    SourceChannels channels{context};
    channels.SetSourceCount(1);
    SourceChannel* slot = channels.CreateSource(0, 64, 48);
    ASSERT_NE(slot, nullptr);
    // This reference is used again after the reset, so the test relies on Reset keeping the same
    // engine object in the slot.
    ChannelEngine& engine = *slot->Engine();
    // Declared outside the locked block because the comparison after the reset still needs it.
    Snapshot fresh;
    {
        // The engine itself is the lockable object. The guard ends with this block, so Reset is
        // called without this thread holding the lock, and the lock is taken again for the last
        // snapshot.
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Source().SetProcessingMode(ProcessingMode::kStandard);
        // One fibre zone, so that the fibre windows are compared too.
        ASSERT_NE(engine.Arena().CreateArena().Get(), nullptr);
        // The arena must exist before a zone can be added, and the zone must be in place before
        // ReinitPhotometry, after which one chain is expected. The zone is handed over to the
        // arena.
        engine.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(0));
        engine.Photometry().ReinitPhotometry();
        // Stops the test here if no chain was built. Both snapshots would otherwise lack the fibre
        // entries and still match, and ChangeEverything would address a chain that does not exist.
        ASSERT_EQ(engine.Photometry().GetFiberChainCount(), 1);
        fresh = Settings(engine);
        ChangeEverything(engine);
        const Snapshot changed = Settings(engine);
        // EXPECT rather than ASSERT, so one run lists all the entries that were not changed.
        // Indexing both snapshots with i relies on the chain count being the same in both.
        for (std::size_t i = 0; i < fresh.size(); ++i)
            EXPECT_NE(changed[i].second, fresh[i].second) << "the test does not change " << fresh[i].first;
    }
    slot->Reset(nullptr);
    std::lock_guard<ChannelEngine> guard(engine);
    const Snapshot reset = Settings(engine);
    // Must hold before the loop below indexes reset with the positions of fresh. Were the fibre
    // chain gone after the reset, the snapshot would be three entries shorter and the loop would
    // run past its end.
    ASSERT_EQ(reset.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(reset[i].second, fresh[i].second) << fresh[i].first;
}

// An interval of zero stands for one frame period and has to follow the rate. The test sets it at
// one rate, moves to another, and then checks that a positive interval is still counted in
// seconds.
TEST(SourceReset, AnIntervalBackAtZeroIsOneFramePeriodAtAnyRate)
{
    EngineContext context;
    ChannelEngine engine(context);
    ASSERT_TRUE(engine.Init(0, 64, 48));
    std::lock_guard<ChannelEngine> guard(engine);
    engine.Source().SetFrameRate(5);
    engine.Source().SetSpeedAveragingInterval(0.0);  // one period at 5 fps: 0.2 s
    engine.Source().SetFrameRate(60);
    // Had the 0.2 s from 5 fps been kept, the window would be 0.2 * 60 = 12 frames. One period at
    // 60 fps is a single frame, yet 2 is expected, so at this short end the window is not simply
    // interval times rate.
    EXPECT_EQ(engine.Source().GetSpeedWindowFrames(), 2);
    // The interval reads back as the period of the current rate, neither the zero that was set nor
    // the old 0.2 s.
    EXPECT_DOUBLE_EQ(engine.Source().GetSpeedAveragingInterval(), 1.0 / 60.0);
    engine.Source().SetSpeedAveragingInterval(0.5);
    // 0.5 s * 60 fps = 30 frames.
    EXPECT_EQ(engine.Source().GetSpeedWindowFrames(), 30);
}

}  // namespace
}  // namespace brennot

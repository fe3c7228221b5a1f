#include "engine/channel/display/RenderThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/channel/CountingCompositor.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

// A stand-in for a channel engine: its lock and view-reset flag.
class FakeSource : public RenderSource {
public:
    void LockEngine() override
    {
        ++lockCalls;
        lock.lock();
        holder = std::this_thread::get_id();
    }
    void UnlockEngine() override
    {
        holder = std::thread::id{};
        lock.unlock();
    }
    bool TakeViewReset() override { return viewReset.exchange(false); }
    bool HeldByCaller() const { return holder.load() == std::this_thread::get_id(); }

    std::recursive_mutex lock;
    std::atomic<bool> viewReset{false};
    std::atomic<int> lockCalls{0};          // the render thread has taken its wake and goes for the lock
    std::atomic<std::thread::id> holder{};  // the render thread while it holds the engine
};

template <typename Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = 60000ms)
{
    return brennot::test::WaitUntil(pred, limit);
}

// --- the per-frame hand-off ---------------------------------------------------

struct Images {
    explicit Images(int w = 8, int h = 4)
        : display(w * h * 4, 1), whole(w * h * 4, 2), partial(w * h * 4, 3), blank(w * h * 4, 0), contour(w * h * 4, 4)
    {
        images = {w, h, display.data(), whole.data(), partial.data(), blank.data(), contour.data()};
    }
    std::vector<std::uint8_t> display, whole, partial, blank, contour;
    PresentImages images;
};

TEST(PresentFrame, CopiesTheLayersByTrackSettings)
{
    struct Case {
        PresentSettings settings;
        int expectedTrajectoryByte;  // first byte of what reached the trajectory layer
    };
    const Case cases[] = {
        {{TrackingType::kBody, true, true}, 2},   // whole track
        {{TrackingType::kBody, true, false}, 3},  // partial track
        {{TrackingType::kBody, false, true}, 0},  // track not shown: blank
        {{TrackingType::kNone, true, true}, 0},   // no tracking type: always blank
    };
    for (const Case& c : cases) {
        CountingCompositor window;
        window.RegisterView(2);
        Images im;
        EXPECT_TRUE(PresentFrame(&window, 2, im.images, c.settings));
        const auto s = window.Stats(2);
        EXPECT_EQ(s.videoCopies, 1);
        EXPECT_EQ(s.trajectoryCopies, 1);
        EXPECT_EQ(s.contourCopies, 1);
        EXPECT_EQ(s.lastTrajectoryByte, c.expectedTrajectoryByte);
        EXPECT_EQ(s.lastVideoByte, 1);
    }
}

TEST(PresentFrame, NothingWithoutViewOrDevice)
{
    Images im;
    EXPECT_FALSE(PresentFrame(nullptr, 0, im.images, {TrackingType::kBody, true, true}));

    CountingCompositor noView;
    EXPECT_FALSE(PresentFrame(&noView, 0, im.images, {TrackingType::kBody, true, true}));
    EXPECT_EQ(noView.Stats(0).videoCopies, 0);

    CountingCompositor notReady;
    notReady.RegisterView(0);
    notReady.SetReady(false);
    EXPECT_FALSE(PresentFrame(&notReady, 0, im.images, {TrackingType::kBody, true, true}));
    EXPECT_FALSE(PresentTrajectory(&notReady, 0, im.images, true));
    EXPECT_FALSE(PresentContourLayer(&notReady, 0, im.images));
    EXPECT_EQ(notReady.Stats(0).videoCopies + notReady.Stats(0).trajectoryCopies + notReady.Stats(0).contourCopies, 0);

    // A missing contour layer is skipped, the rest is copied.
    CountingCompositor window;
    window.RegisterView(0);
    im.images.contourLayer = nullptr;
    EXPECT_TRUE(PresentFrame(&window, 0, im.images, {TrackingType::kBody, true, true}));
    EXPECT_EQ(window.Stats(0).contourCopies, 0);
    EXPECT_EQ(window.Stats(0).videoCopies, 1);
}

// --- the render thread ----------------------------------------------------------

TEST(RenderThread, RendersOncePerWakeUnderTheCurrentEngineLock)
{
    CountingCompositor window;
    std::array<FakeSource, 2> sources;
    RenderThread thread;
    thread.SetWindow(&window);
    thread.SetCurrentSource(1);
    window.onRender = [&](bool) {
        // The render runs with the current source's engine lock held: another
        // thread cannot take it meanwhile.
        bool other = false;
        std::thread probe([&] {
            other = sources[1].lock.try_lock();
            if (other) sources[1].lock.unlock();
        });
        probe.join();
        EXPECT_FALSE(other);
    };
    std::atomic<int> presentsWithEngineFree{0};
    window.onPresent = [&] {
        // The window is told to present after the engine lock is released.
        bool other = false;
        std::thread probe([&] {
            other = sources[1].lock.try_lock();
            if (other) sources[1].lock.unlock();
        });
        probe.join();
        if (other) ++presentsWithEngineFree;
    };
    ASSERT_TRUE(thread.Start([&](int ch) -> RenderSource* { return ch >= 0 && ch < 2 ? &sources[ch] : nullptr; }));

    EXPECT_FALSE(thread.WakeFrom(0));  // not the current source
    sources[1].viewReset = true;
    EXPECT_TRUE(thread.WakeFrom(1));
    ASSERT_TRUE(waitFor([&] { return window.RenderCount() == 1; }));
    EXPECT_EQ(window.ResetRenders(), 1);
    EXPECT_FALSE(sources[1].viewReset.load());  // read and cleared

    thread.Wake();
    ASSERT_TRUE(waitFor([&] { return window.RenderCount() == 2; }));
    EXPECT_EQ(window.ResetRenders(), 1);
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(presentsWithEngineFree.load(), 2);
}

TEST(RenderThread, SeveralWakesBeforeItRunsGiveOneRender)
{
    CountingCompositor window;
    FakeSource source;
    RenderThread thread;
    thread.SetWindow(&window);
    thread.SetCurrentSource(0);
    ASSERT_TRUE(thread.Start([&](int) { return &source; }));
    {
        // Hold the engine: the thread wakes, then blocks on the lock while we wake it more.
        std::lock_guard<std::recursive_mutex> hold(source.lock);
        thread.Wake();
        ASSERT_TRUE(waitFor([&] { return source.lockCalls.load() >= 1; }));
        for (int i = 0; i < 10; ++i) thread.Wake();
    }
    ASSERT_TRUE(waitFor([&] { return window.RenderCount() >= 2; }));
    // One more wake, marked by the view-reset flag: it gives the next render
    // after the two, and no wake of the ten is left over after it.
    source.viewReset = true;
    thread.Wake();
    ASSERT_TRUE(waitFor([&] { return window.ResetRenders() == 1; }));
    thread.Stop();
    EXPECT_EQ(window.RenderCount(), 3u);  // the first wake, one for the ten, the marked one
}

TEST(RenderThread, NotReadyWindowIsNeverRenderedAndTheThreadKeepsWaiting)
{
    CountingCompositor window;
    window.SetReady(false);
    FakeSource source;
    RenderThread thread;
    thread.SetCurrentSource(0);
    // Each wake the thread takes starts with looking its source up.
    std::atomic<int> lookups{0};
    ASSERT_TRUE(thread.Start([&](int) {
        ++lookups;
        return &source;
    }));
    thread.Wake();  // no window at all
    ASSERT_TRUE(waitFor([&] { return lookups.load() == 1; }));
    thread.SetWindow(&window);
    source.viewReset = true;
    thread.Wake();  // window not ready
    ASSERT_TRUE(waitFor([&] { return lookups.load() == 2; }));
    thread.Wake();  // taken only once the wake before it is done with
    ASSERT_TRUE(waitFor([&] { return lookups.load() == 3; }));
    EXPECT_EQ(window.RenderCount(), 0u);
    EXPECT_EQ(source.lockCalls.load(), 0);  // never waited for the engine either
    EXPECT_TRUE(source.viewReset.load());   // not consumed while nothing renders
    window.SetReady(true);
    thread.Wake();
    ASSERT_TRUE(waitFor([&] { return window.RenderCount() >= 1; }));
    EXPECT_EQ(window.ResetRenders(), 1u);
    EXPECT_TRUE(thread.IsRunning());
}

TEST(RenderThread, StopEndsAWaitingThreadWithoutWaitingForTheTimeOut)
{
    // A wait that would last an hour: only the stop event can end it.
    auto thread = std::make_shared<RenderThread>(std::chrono::hours(1));
    ASSERT_TRUE(thread->Start([](int) -> RenderSource* { return nullptr; }));
    EXPECT_FALSE(thread->Start([](int) -> RenderSource* { return nullptr; }));  // already running
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    std::thread stopper([thread, stopped] {
        thread->Stop();
        *stopped = true;
    });
    const bool ended = waitFor([&] { return stopped->load(); }, 60000ms);
    if (!ended) {
        stopper.detach();  // it holds what it uses
        FAIL() << "Stop waited for the wait time-out";
    }
    stopper.join();
    EXPECT_FALSE(thread->IsRunning());
}

// Four sources, each with its own frame thread, run on frame time that the
// test steps (60 fps): each frame, every frame thread locks its engine,
// presents the frame on refreshed frames (the first frame of each 50 ms of
// frame time: at most 20 per second) and wakes the render thread. Only the
// current source's frames trigger renders, each render runs under the
// current source's engine, and switching the current source switches what
// is shown.
TEST(RenderThread, FourSourcesOnlyTheCurrentOneDrivesTheRenders)
{
    constexpr int kSources = 4;
    constexpr int kFps = 60;
    constexpr int kPhaseFrames = 48;  // 0.8 s of frame time
    constexpr int kWidth = 16, kHeight = 8;

    CountingCompositor window;
    for (int ch = 0; ch < kSources; ++ch) window.RegisterView(ch);
    std::array<FakeSource, kSources> sources;
    RenderThread renderThread;
    renderThread.SetWindow(&window);
    renderThread.SetCurrentSource(1);

    // What each render shows: the engine it holds and that source's video tile.
    std::mutex shownMutex;
    std::vector<std::pair<int, int>> shown;
    window.onRender = [&](bool) {
        int held = -1;
        for (int ch = 0; ch < kSources; ++ch)
            if (sources[ch].HeldByCaller()) held = ch;
        const int tile = held >= 0 ? window.Stats(held).lastVideoByte : -1;
        std::lock_guard<std::mutex> g(shownMutex);
        shown.emplace_back(held, tile);
    };
    ASSERT_TRUE(
        renderThread.Start([&](int ch) -> RenderSource* { return ch >= 0 && ch < kSources ? &sources[ch] : nullptr; }));

    // The frame clock: frames 1..released may be handled; each thread reports
    // the last frame it handled.
    std::mutex clockMutex;
    std::condition_variable clockChanged;
    long long released = 0;
    bool stop = false;
    std::array<long long, kSources> handled{};
    auto step = [&](long long frame) {
        std::unique_lock<std::mutex> lock(clockMutex);
        released = frame;
        clockChanged.notify_all();
        return clockChanged.wait_for(lock, 60s, [&] {
            return std::all_of(handled.begin(), handled.end(), [&](long long h) { return h >= frame; });
        });
    };

    std::array<std::atomic<int>, kSources> refreshed{};
    std::array<std::atomic<int>, kSources> accepted{};
    std::vector<std::thread> producers;
    for (int ch = 0; ch < kSources; ++ch) {
        producers.emplace_back([&, ch] {
            std::vector<std::uint8_t> frame(kWidth * kHeight * 4, static_cast<std::uint8_t>(10 + ch));
            std::vector<std::uint8_t> blank(frame.size(), 0);
            PresentImages images{kWidth, kHeight, frame.data(), nullptr, nullptr, blank.data(), nullptr};
            long long lastSlot = -1;
            for (long long n = 1;; ++n) {
                {
                    std::unique_lock<std::mutex> lock(clockMutex);
                    clockChanged.wait(lock, [&] { return stop || released >= n; });
                    if (stop) return;
                }
                const long long slot = n * 1000 / kFps / 50;
                const bool refresh = slot != lastSlot;
                lastSlot = slot;
                {
                    std::lock_guard<std::recursive_mutex> engine(sources[ch].lock);
                    if (refresh) {
                        ++refreshed[ch];
                        PresentFrame(&window, ch, images, {TrackingType::kNone, false, false});
                        if (renderThread.WakeFrom(ch)) ++accepted[ch];
                    }
                }
                std::lock_guard<std::mutex> lock(clockMutex);
                handled[ch] = n;
                clockChanged.notify_all();
            }
        });
    }
    auto renderCountOf = [&](int ch) {
        std::lock_guard<std::mutex> g(shownMutex);
        return std::count_if(shown.begin(), shown.end(), [ch](const auto& r) { return r.first == ch; });
    };

    for (long long n = 1; n <= kPhaseFrames; ++n) ASSERT_TRUE(step(n));
    ASSERT_TRUE(waitFor([&] { return renderCountOf(1) > 0; }));
    std::array<int, kSources> firstAccepted{};
    for (int ch = 0; ch < kSources; ++ch) firstAccepted[ch] = accepted[ch].load();
    renderThread.SetCurrentSource(3);
    for (long long n = kPhaseFrames + 1; n <= 2 * kPhaseFrames; ++n) ASSERT_TRUE(step(n));
    ASSERT_TRUE(waitFor([&] { return renderCountOf(3) > 0; }));
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        stop = true;
        clockChanged.notify_all();
    }
    for (auto& t : producers) t.join();
    renderThread.Stop();

    // Only the current source's wakes were accepted.
    EXPECT_GT(firstAccepted[1], 0);
    EXPECT_EQ(firstAccepted[0] + firstAccepted[2] + firstAccepted[3], 0);
    EXPECT_GT(accepted[3].load(), 0);
    EXPECT_EQ(accepted[0].load() + accepted[2].load(), 0);
    EXPECT_EQ(accepted[1].load(), firstAccepted[1]);
    // Every render held the engine of a current source, never more renders
    // than wakes (a wake taken before the switch may render source 3 once),
    // hence at most 20 per second of frame time.
    const double phaseSeconds = static_cast<double>(kPhaseFrames) / kFps;
    EXPECT_EQ(renderCountOf(0) + renderCountOf(2) + renderCountOf(-1), 0);
    EXPECT_LE(renderCountOf(1), firstAccepted[1]);
    EXPECT_LE(renderCountOf(3), accepted[3].load() + 1);
    EXPECT_LE(firstAccepted[1], static_cast<int>(20 * phaseSeconds) + 1);
    // Every source copied its own tile at 20 per second; the renders show
    // source 1's tile until the switch, then source 3's.
    for (int ch = 0; ch < kSources; ++ch) {
        EXPECT_EQ(window.Stats(ch).lastVideoByte, 10 + ch);
        EXPECT_LE(refreshed[ch].load(), static_cast<int>(20 * 2 * phaseSeconds) + 1);
    }
    std::lock_guard<std::mutex> g(shownMutex);
    bool switched = false;
    for (const auto& [held, tile] : shown) {
        switched = switched || held == 3;
        EXPECT_EQ(held, switched ? 3 : 1);
        EXPECT_EQ(tile, 10 + held);
    }
}

}  // namespace
}  // namespace brennot

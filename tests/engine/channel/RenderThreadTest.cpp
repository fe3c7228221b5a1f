#include "engine/channel/RenderThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/channel/RenderViewsCounting.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

// A stand-in for a channel engine: its lock and view-reset flag.
class FakeSource : public RenderSource {
public:
    void lockEngine() override
    {
        ++lockCalls;
        lock.lock();
    }
    void unlockEngine() override { lock.unlock(); }
    bool takeViewReset() override { return viewReset.exchange(false); }

    std::recursive_mutex lock;
    std::atomic<bool> viewReset{false};
    std::atomic<int> lockCalls{0};  // the render thread has taken its wake and goes for the lock
};

template <typename Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = 10000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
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
        {{1, true, true}, 2},   // whole track
        {{1, true, false}, 3},  // partial track
        {{1, false, true}, 0},  // track not shown: blank
        {{0, true, true}, 0},   // no tracking type: always blank
    };
    for (const Case& c : cases) {
        RenderViewsCounting window;
        window.registerView(2);
        Images im;
        EXPECT_TRUE(presentFrame(&window, 2, im.images, c.settings));
        const auto s = window.stats(2);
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
    EXPECT_FALSE(presentFrame(nullptr, 0, im.images, {1, true, true}));

    RenderViewsCounting noView;
    EXPECT_FALSE(presentFrame(&noView, 0, im.images, {1, true, true}));
    EXPECT_EQ(noView.stats(0).videoCopies, 0);

    RenderViewsCounting notReady;
    notReady.registerView(0);
    notReady.setReady(false);
    EXPECT_FALSE(presentFrame(&notReady, 0, im.images, {1, true, true}));
    EXPECT_FALSE(presentTrajectory(&notReady, 0, im.images, true));
    EXPECT_FALSE(presentContourLayer(&notReady, 0, im.images));
    EXPECT_EQ(notReady.stats(0).videoCopies + notReady.stats(0).trajectoryCopies + notReady.stats(0).contourCopies, 0);

    // A missing contour layer is skipped, the rest is copied.
    RenderViewsCounting window;
    window.registerView(0);
    im.images.contourLayer = nullptr;
    EXPECT_TRUE(presentFrame(&window, 0, im.images, {1, true, true}));
    EXPECT_EQ(window.stats(0).contourCopies, 0);
    EXPECT_EQ(window.stats(0).videoCopies, 1);
}

// --- the render thread ----------------------------------------------------------

TEST(RenderThread, RendersOncePerWakeUnderTheCurrentEngineLock)
{
    RenderViewsCounting window;
    std::array<FakeSource, 2> sources;
    RenderThread thread;
    thread.setWindow(&window);
    thread.setCurrentSource(1);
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
    ASSERT_TRUE(thread.start([&](int ch) -> RenderSource* { return ch >= 0 && ch < 2 ? &sources[ch] : nullptr; }));

    EXPECT_FALSE(thread.wakeFrom(0));  // not the current source
    sources[1].viewReset = true;
    EXPECT_TRUE(thread.wakeFrom(1));
    ASSERT_TRUE(waitFor([&] { return window.renderCount() == 1; }));
    EXPECT_EQ(window.resetRenders(), 1);
    EXPECT_FALSE(sources[1].viewReset.load());  // read and cleared

    thread.wake();
    ASSERT_TRUE(waitFor([&] { return window.renderCount() == 2; }));
    EXPECT_EQ(window.resetRenders(), 1);
    thread.stop();
    EXPECT_FALSE(thread.running());
}

TEST(RenderThread, SeveralWakesBeforeItRunsGiveOneRender)
{
    RenderViewsCounting window;
    FakeSource source;
    RenderThread thread;
    thread.setWindow(&window);
    thread.setCurrentSource(0);
    ASSERT_TRUE(thread.start([&](int) { return &source; }));
    {
        // Hold the engine: the thread wakes, then blocks on the lock while we wake it more.
        std::lock_guard<std::recursive_mutex> hold(source.lock);
        thread.wake();
        ASSERT_TRUE(waitFor([&] { return source.lockCalls.load() >= 1; }, 10000ms));
        for (int i = 0; i < 10; ++i) thread.wake();
    }
    ASSERT_TRUE(waitFor([&] { return window.renderCount() >= 2; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(window.renderCount(), 2);  // the first wake, then one for the ten
}

TEST(RenderThread, NotReadyWindowIsNeverRenderedAndTheThreadKeepsWaiting)
{
    RenderViewsCounting window;
    window.setReady(false);
    FakeSource source;
    RenderThread thread;
    thread.setCurrentSource(0);
    ASSERT_TRUE(thread.start([&](int) { return &source; }));
    thread.wake();  // no window at all
    std::this_thread::sleep_for(20ms);
    thread.setWindow(&window);
    source.viewReset = true;
    thread.wake();  // window not ready
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(window.renderCount(), 0);
    EXPECT_TRUE(source.viewReset.load());  // not consumed while nothing renders
    window.setReady(true);
    thread.wake();
    ASSERT_TRUE(waitFor([&] { return window.renderCount() == 1; }));
    EXPECT_TRUE(thread.running());
}

TEST(RenderThread, StopEndsAWaitingThreadPromptly)
{
    RenderThread thread;
    ASSERT_TRUE(thread.start([](int) -> RenderSource* { return nullptr; }));
    EXPECT_FALSE(thread.start([](int) -> RenderSource* { return nullptr; }));  // already running
    const auto t0 = std::chrono::steady_clock::now();
    thread.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 400ms);
}

// Four sources run at 60 fps, each with its own frame thread: lock the
// engine, label and present the frame on refreshed frames (at most one per
// 50 ms of frame time above 20 fps), wake the render thread. Only the
// current source's frames trigger renders, at most 20 per second; switching
// the current source switches what is shown.
TEST(RenderThread, FourSourcesOnlyTheCurrentOneDrivesTheRenders)
{
    constexpr int kSources = 4;
    constexpr int kFps = 60;
    constexpr int kWidth = 16, kHeight = 8;

    RenderViewsCounting window;
    for (int ch = 0; ch < kSources; ++ch) window.registerView(ch);
    std::array<FakeSource, kSources> sources;
    RenderThread renderThread;
    renderThread.setWindow(&window);
    renderThread.setCurrentSource(1);

    // What each render shows: the tag of the current source's video tile.
    std::mutex shownMutex;
    std::vector<std::pair<int, int>> shown;  // (current source, tile owner written in the frame)
    window.onRender = [&](bool) {
        const int current = renderThread.currentSource();
        std::lock_guard<std::mutex> g(shownMutex);
        shown.emplace_back(current, window.stats(current).lastVideoByte);
    };
    ASSERT_TRUE(
        renderThread.start([&](int ch) -> RenderSource* { return ch >= 0 && ch < kSources ? &sources[ch] : nullptr; }));

    std::atomic<bool> stop{false};
    std::array<std::atomic<int>, kSources> refreshed{};
    std::array<std::atomic<int>, kSources> accepted{};
    std::vector<std::thread> producers;
    for (int ch = 0; ch < kSources; ++ch) {
        producers.emplace_back([&, ch] {
            std::vector<std::uint8_t> frame(kWidth * kHeight * 4, static_cast<std::uint8_t>(10 + ch));
            std::vector<std::uint8_t> blank(frame.size(), 0);
            PresentImages images{kWidth, kHeight, frame.data(), nullptr, nullptr, blank.data(), nullptr};
            long long lastSlot = -1;
            const auto period = std::chrono::microseconds(1000000 / kFps);
            const auto start = std::chrono::steady_clock::now();
            for (long long n = 0; !stop.load();) {
                std::this_thread::sleep_until(start + (n + 1) * period);
                // Like a camera, a late thread skips frames rather than catching up,
                // so frame time follows the clock.
                n = std::max(n + 1, static_cast<long long>((std::chrono::steady_clock::now() - start) / period));
                // Display refresh: the first frame of each new 50 ms slot of frame time.
                const long long slot = n * 1000 / kFps / 50;
                const bool refresh = slot != lastSlot;
                lastSlot = slot;
                std::lock_guard<std::recursive_mutex> engine(sources[ch].lock);
                if (!refresh) continue;
                ++refreshed[ch];
                presentFrame(&window, ch, images, {0, false, false});
                if (renderThread.wakeFrom(ch)) ++accepted[ch];
            }
        });
    }

    auto phase = [&](std::chrono::milliseconds length) {
        const std::uint64_t renders0 = window.renderCount();
        std::array<int, kSources> accepted0{};
        for (int ch = 0; ch < kSources; ++ch) accepted0[ch] = accepted[ch].load();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(length);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        struct Result {
            std::uint64_t renders;
            std::array<int, kSources> accepted;
            double seconds;
        } r{window.renderCount() - renders0, {}, seconds};
        for (int ch = 0; ch < kSources; ++ch) r.accepted[ch] = accepted[ch].load() - accepted0[ch];
        return r;
    };

    const auto first = phase(800ms);
    renderThread.setCurrentSource(3);
    std::this_thread::sleep_for(60ms);  // let a render in flight finish
    {
        std::lock_guard<std::mutex> g(shownMutex);
        shown.clear();
    }
    const auto second = phase(800ms);
    stop = true;
    for (auto& t : producers) t.join();
    renderThread.stop();

    // Only the current source's wakes were accepted.
    EXPECT_GT(first.accepted[1], 0);
    EXPECT_EQ(first.accepted[0] + first.accepted[2], 0);
    EXPECT_GT(second.accepted[3], 0);
    EXPECT_EQ(second.accepted[0] + second.accepted[1] + second.accepted[2], 0);
    // At most 20 renders per second (one refresh per 50 ms of frame time), and
    // never more renders than wakes from the current source.
    for (const auto& r : {first, second}) {
        EXPECT_GT(r.renders, 0u);
        EXPECT_LE(r.renders, static_cast<std::uint64_t>(20 * r.seconds + 2));
    }
    EXPECT_LE(first.renders, static_cast<std::uint64_t>(first.accepted[1] + 1));
    EXPECT_LE(second.renders, static_cast<std::uint64_t>(second.accepted[3] + 1));
    // Every source copied its own tile at 20 per second; the renders of the
    // second phase show source 3's frames.
    for (int ch = 0; ch < kSources; ++ch) {
        EXPECT_EQ(window.stats(ch).lastVideoByte, 10 + ch);
        EXPECT_LE(refreshed[ch].load(), static_cast<int>(20 * (first.seconds + second.seconds + 0.2) + 3));
    }
    std::lock_guard<std::mutex> g(shownMutex);
    ASSERT_FALSE(shown.empty());
    for (const auto& [current, tile] : shown) {
        EXPECT_EQ(current, 3);
        EXPECT_EQ(tile, 13);
    }
}

}  // namespace
}  // namespace brennot

#pragma once

// A display window for tests: counts what the engines copy into each
// channel's tiles and how often the render thread renders. Thread-safe.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "engine/channel/display/ViewCompositor.h"

namespace brennot {

class CountingCompositor : public ViewCompositor {
public:
    struct ChannelStats {
        int videoCopies = 0;
        int trajectoryCopies = 0;
        int contourCopies = 0;
        int lastVideoByte = -1;       // first byte of the last copied video frame
        int lastTrajectoryByte = -1;  // first byte of the last copied track image
    };

    void RegisterView(int channel)
    {
        std::lock_guard<std::mutex> g(mutex_);
        views_.insert(channel);
    }
    void SetReady(bool ready) { ready_ = ready; }

    bool IsDeviceReady() const override { return ready_.load(); }
    bool HasView(int channel) const override
    {
        std::lock_guard<std::mutex> g(mutex_);
        return views_.count(channel) != 0;
    }
    int CopyVideoLayer(int channel, const std::uint8_t* pixels, int, int) override
    {
        std::lock_guard<std::mutex> g(mutex_);
        ChannelStats& s = stats_[channel];
        ++s.videoCopies;
        s.lastVideoByte = pixels[0];
        return kCopied;
    }
    int CopyTrajectoryLayer(int channel, const std::uint8_t* pixels, int, int) override
    {
        std::lock_guard<std::mutex> g(mutex_);
        ChannelStats& s = stats_[channel];
        ++s.trajectoryCopies;
        s.lastTrajectoryByte = pixels[0];
        return kCopied;
    }
    int CopyContourLayer(int channel, const std::uint8_t*, int, int) override
    {
        std::lock_guard<std::mutex> g(mutex_);
        ++stats_[channel].contourCopies;
        return kCopied;
    }
    void ComposeViews(bool reset) override
    {
        ++renders_;
        if (reset) ++resetRenders_;
        if (onRender) onRender(reset);
    }
    void PresentViews() override
    {
        if (onPresent) onPresent();
    }

    ChannelStats Stats(int channel) const
    {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = stats_.find(channel);
        return it == stats_.end() ? ChannelStats{} : it->second;
    }
    std::uint64_t RenderCount() const { return renders_.load(); }
    std::uint64_t ResetRenders() const { return resetRenders_.load(); }

    /// Called inside ComposeViews and PresentViews, on the render thread (set
    /// before it starts).
    std::function<void(bool reset)> onRender;
    std::function<void()> onPresent;

private:
    mutable std::mutex mutex_;
    std::set<int> views_;
    std::map<int, ChannelStats> stats_;
    std::atomic<bool> ready_{true};
    std::atomic<std::uint64_t> renders_{0};
    std::atomic<std::uint64_t> resetRenders_{0};
};

}  // namespace brennot

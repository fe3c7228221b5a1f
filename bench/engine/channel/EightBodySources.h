#pragma once
// Eight 640 x 480 monochrome camera sources with body tracking, each with
// its own ring of synthetic frames, for the benchmarks that drive the whole
// frame path of a full rig.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"

namespace brennot {

struct EightBodySources {
    static constexpr int kSources = 8;
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int kImages = 16;

    /// `configure` runs for each engine, under its lock, after the common
    /// set-up (camera source, standard mode, body tracking).
    explicit EightBodySources(const std::function<void(ChannelEngine&)>& configure = {})
    {
        context.lastEnabledSourceIndex = kSources - 1;
        for (int i = 0; i < kSources; ++i) {
            engines[i] = std::make_unique<ChannelEngine>(context);
            engines[i]->Init(i, kWidth, kHeight);
            ChannelEngine& e = *engines[i];
            std::lock_guard<ChannelEngine> guard(e);
            e.Source().SetSourceKind(kInputCamera);
            e.Source().SetProcessingMode(ProcessingMode::kStandard);
            e.Source().SetSourceRole(kRoleBehavior);
            e.Source().SetCameraModel(kCameraFireflyMvMono);
            e.Source().SetCameraFrameSize(kWidth, kHeight);
            e.Source().SetTrackingType(TrackingType::kBody);
            e.Source().SetFirstFramePending();
            if (configure) configure(e);
            images[i].resize(kImages);
            for (int f = 0; f < kImages; ++f) {
                images[i][f].resize(static_cast<std::size_t>(kWidth) * kHeight);
                DrawSyntheticGrayFrame(images[i][f].data(), kWidth, kHeight, kWidth,
                                       static_cast<std::uint64_t>(f * 7 + i));
            }
        }
    }

    /// Frame n of source s (the ring repeats every kImages frames).
    std::uint8_t* Image(int s, std::uint64_t n) { return images[s][n % kImages].data(); }

    /// One live frame of every source, as its camera would hand it over:
    /// each engine tracks it and writes its slot of its result ring.
    void FeedAll(std::uint32_t counter)
    {
        for (int i = 0; i < kSources; ++i) {
            ChannelEngine& e = *engines[i];
            std::lock_guard<ChannelEngine> guard(e);
            e.OnCameraFrame(Image(i, counter), counter, CameraTimeStamp{}, 0);
        }
    }

    EngineContext context;
    std::array<std::unique_ptr<ChannelEngine>, kSources> engines;
    std::array<std::vector<std::vector<std::uint8_t>>, kSources> images;
};

}  // namespace brennot

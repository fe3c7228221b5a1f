// The real-time output of a full rig: eight body-tracking cameras write
// their result rings frame by frame, and the synchronised-data step combines
// each frame's results into one packet (copies taken under the rings' locks,
// network byte order) and queues it.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/channel/EightBodySources.h"
#include "recording/udp/FramePacket.h"
#include "recording/udp/RealTimeSender.h"

namespace brennot {
namespace {

constexpr int kSources = EightBodySources::kSources;

// The frame path of eight sources with their result slots, then the packet
// of the frame (the send is left out: no socket is opened).
void BM_EightSourcesResultRingAndPacket(benchmark::State& state)
{
    EightBodySources rig;
    recording::RealTimeSender sender(rig.context, nullptr);
    std::vector<int> cameras;
    for (int i = 0; i < kSources; ++i) cameras.push_back(i);
    sender.SetCameras(cameras);
    std::uint32_t counter = 0;
    std::int64_t packets = 0;
    for (auto _ : state) {
        rig.FeedAll(++counter);
        packets += sender.CombineResults();
        sender.SendQueued();
    }
    state.SetItemsProcessed(packets);
}
BENCHMARK(BM_EightSourcesResultRingAndPacket)->Unit(benchmark::kMillisecond);

// The packet alone: eight cameras of twelve markers and five events each,
// four combinations (the largest layout a packet carries, 237 words).
void BM_BuildLargestFramePacket(benchmark::State& state)
{
    recording::PacketLayout layout;
    std::vector<FrameResult> results(kSources);
    for (int i = 0; i < kSources; ++i) {
        layout.cameras.push_back({i, TrackingType::kMarkers, 12, false, 5});
        results[static_cast<std::size_t>(i)].valid = true;
        results[static_cast<std::size_t>(i)].trackingType = TrackingType::kMarkers;
        results[static_cast<std::size_t>(i)].points.assign(12, FrameResult::Point{100.5f, 200.25f});
        results[static_cast<std::size_t>(i)].eventStates.assign(5, 1);
    }
    layout.combinationCount = 4;
    const std::vector<bool> combinations(4, true);
    std::int32_t frame = 0;
    for (auto _ : state) {
        auto packet = recording::BuildFramePacket(layout, ++frame, results, combinations);
        benchmark::DoNotOptimize(packet.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BuildLargestFramePacket);

}  // namespace
}  // namespace brennot

#pragma once
// The experiment store's view of the program's sources: counts, rates and
// tracking types, the arena and calibration of each source, its background
// image and the photometry fibre layouts, all read and changed under the
// source's engine lock. The store keeps no pointer to an engine.
//
// Threading: the store calls it from the user-interface thread and from its
// job thread (holding the experiment-list lock, which ranks below the
// engine locks).

#include "experiments/HZN_ExperimentList.h"

namespace brennot {
class ChannelEngine;
class SourceChannels;
}  // namespace brennot

namespace brennot::frame {

class ChannelExperimentSources : public ExperimentSources {
public:
    explicit ChannelExperimentSources(SourceChannels& channels) : channels_(channels) {}

    int SourceCount() const override;
    double FrameRate(int source) const override;
    brennot::TrackingType TrackingType(int source) const override;
    void SetSkipEventEvaluation(int source, bool skip) override;
    bool HasSourceViews(int source) const override;
    bool WithArena(int source, const std::function<void(HZN_Arena* arena, int width, int height)>& f) override;
    bool GetCalibration(int source, SessionCalibration& out) const override;
    void SetCalibration(int source, const SessionCalibration& c) override;
    double CalibUnitsPerPixel(int source) const override;
    int FrameHeight(int source) const override;
    bool SaveBackground(int source, const std::filesystem::path& path) override;
    bool IsPhotometryRole(int source) const override;
    void ApplyFiberLayout(int source, std::unique_ptr<HZN_Arena> arena,
                          const std::vector<std::array<double, 3>>& windows) override;
    std::vector<std::vector<std::int32_t>> ZoneSequences(int source) const override;
    void InterruptSettings(bool& on, double& delay) const override;

private:
    ChannelEngine* EngineOf(int source) const;

    SourceChannels& channels_;
};

}  // namespace brennot::frame

// The colour markers' colour tables: asked for by the marker settings and
// the marker step, built on the table builder's thread outside the engine
// lock, installed under it.

#include "engine/channel/tracking/EngineMarkerTables.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/tracking/MarkerTableBuilder.h"
#include "engine/tracking/HZN_Marker.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionMarkers.h"

namespace brennot {

namespace {

bool MarkerIndex(int i) { return i >= 0 && i < HZN_OneRat::kMarkerCount; }

}  // namespace

EngineMarkerTables::EngineMarkerTables(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock),
      builder_(
          std::make_unique<MarkerTableBuilder>([this](const std::stop_token& stop) { BuildMarkerColorTables(stop); }))
{
}

// Shutdown has stopped the builder's thread already.
EngineMarkerTables::~EngineMarkerTables() = default;

void EngineMarkerTables::RequestMissingTables() { builder_->Request(); }

void EngineMarkerTables::UpdateMarkerColorTable(int i)
{
    if (MarkerIndex(i)) RequestMissingTables();
}

bool EngineMarkerTables::InstallMarkerColorTable(int i, MarkerColorTablePtr table, std::array<std::uint8_t, 3> color)
{
    auto guard = Guard();
    if (!engine_.GetAnimal() || !MarkerIndex(i)) return false;
    return HZN_TrackingFunctionMarkers::InstallColorTable(engine_.GetAnimal()->markers[static_cast<std::size_t>(i)],
                                                          std::move(table), color);
}

void EngineMarkerTables::StopColorTableBuilder() { builder_->Stop(); }

bool EngineMarkerTables::MarkerColorTablesReady() const
{
    auto guard = Guard();
    if (!engine_.GetAnimal()) return true;
    return std::all_of(
        engine_.GetAnimal()->markers.begin(), engine_.GetAnimal()->markers.end(),
        [](const HZN_Marker& m) { return !m.selected || HZN_TrackingFunctionMarkers::HasCurrentTable(m); });
}

void EngineMarkerTables::BuildMarkerColorTables(const std::stop_token& stop)
{
    // The engine lock is taken only to read the colours and to install the
    // tables, and never waited for: a stop (Shutdown, perhaps by a thread
    // that holds the lock) ends the run at once.
    auto lockUnlessStopping = [&] {
        while (!lock_.try_lock()) {
            if (stop.stop_requested()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    using Colour = std::array<std::uint8_t, 3>;
    std::vector<Colour> wanted;
    if (!lockUnlessStopping()) return;
    {
        std::lock_guard<platform::RecursiveLock> guard(lock_, std::adopt_lock);
        // Only a source that tracks markers has its tables built ahead (16 MB
        // a colour): a settings load or an edit on another source builds
        // none, and the marker step asks again once tracking runs.
        if (engine_.GetAnimal() && brennot::IsMarkerTracking(engine_.Source().Values().trackingType))
            for (const HZN_Marker& m : engine_.GetAnimal()->markers) {
                const Colour c{m.targetR, m.targetG, m.targetB};
                if (m.selected && !HZN_TrackingFunctionMarkers::HasCurrentTable(m) &&
                    std::find(wanted.begin(), wanted.end(), c) == wanted.end())
                    wanted.push_back(c);
            }
    }
    // Markers of one colour share its table.
    std::vector<std::pair<Colour, MarkerColorTablePtr>> built;
    for (const Colour& c : wanted) {
        if (stop.stop_requested()) return;
        if (MarkerColorTablePtr table = BuildMarkerColorTable(c[0], c[1], c[2])) built.emplace_back(c, table);
    }
    if (built.empty() || !lockUnlessStopping()) return;
    std::lock_guard<platform::RecursiveLock> guard(lock_, std::adopt_lock);
    // A marker whose colour changed meanwhile takes none: its setter asked
    // for another run.
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i)
        for (const auto& [colour, table] : built) InstallMarkerColorTable(i, table, colour);
}

}  // namespace brennot

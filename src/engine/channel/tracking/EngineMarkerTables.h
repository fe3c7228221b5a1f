#pragma once
// The colour markers' colour tables of a channel engine's tracking concern,
// built off the frame thread.

#include <array>
#include <memory>
#include <stop_token>

#include "engine/channel/EngineConcern.h"
#include "engine/tracking/MarkerColorTable.h"

namespace brennot {

class MarkerTableBuilder;

/// The colour tables of the selected colour markers (`engine.Tracking().MarkerTables()`),
/// built on a thread of their own outside the engine lock and installed
/// under it.
///
/// Threading: UpdateMarkerColorTable and StopColorTableBuilder may be
/// called from any thread under any lock; the others take the engine lock.
class EngineMarkerTables : public EngineConcern {
public:
    EngineMarkerTables(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);
    ~EngineMarkerTables();

    /// Asks for marker i's colour table (and any other selected marker's
    /// that is missing) to be built on the engine's table builder, outside
    /// the engine lock, and installed; the colour and selection setters ask
    /// for it, and so does a frame that meets a marker without its table
    /// (the marker is not searched until it is there). Any thread, any lock.
    void UpdateMarkerColorTable(int i);
    /// Asks for the tables that selected markers miss (the marker step, on
    /// a frame that meets such a marker). Any thread, any lock.
    void RequestMissingTables();
    /// False when the marker's colour changed since `color` was read.
    bool InstallMarkerColorTable(int i, MarkerColorTablePtr table, std::array<std::uint8_t, 3> color);
    /// Ends the table builder's thread at once (it never waits for the
    /// engine lock); called without the lock by Shutdown.
    void StopColorTableBuilder();
    /// Every selected marker has the table of its current colour.
    bool MarkerColorTablesReady() const;

private:
    /// The colour markers' tables, built off the frame thread.
    void BuildMarkerColorTables(const std::stop_token& stop);

    std::unique_ptr<MarkerTableBuilder> builder_;
};

}  // namespace brennot

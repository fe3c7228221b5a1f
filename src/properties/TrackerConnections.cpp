/*
 * Edits the LED or marker connection list of an engine, where a connection is identified only by
 * its position. The name and end checks just read a list passed to them and take no lock, while
 * adding and removing hold the engine lock from the first list access to the refresh request.
 * Because tracking events store positions, a removal has to renumber them in the same locked step.
 */
#include "properties/TrackerConnections.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/CMrkConnect.h"
#include "properties/TrackerItemIds.h"

namespace brennot::properties {

std::string NewConnectionName(const CMrkConnect& list, int source)
{
    // Ends after at most GetCount() + 1 tries. With source 0 and the names "Connection 1.1" and
    // "Connection 1.3", n stops at 2 and fills the gap.
    for (int n = 1;; ++n) {
        std::string name = "Connection " + std::to_string(source + 1) + "." + std::to_string(n);
        bool used = false;
        for (int k = 0; k < list.GetCount() && !used; ++k) used = list.GetName(k) == name;
        if (!used) return name;
    }
}

std::string ConnectionNameRefusal(const CMrkConnect& list, int position, const std::string& name)
{
    if (name.empty()) return "Connection name can not be blank.";
    for (int k = 0; k < list.GetCount(); ++k)
        if (k != position && list.GetName(k) == name) return "Connection name must be unique.";
    return {};
}

std::string ConnectionEndRefusal(const CMrkConnect& list, int position, int end, int object)
{
    // Compares with the opposite end; any `end` other than 1 is treated as the second. An object
    // of -1 always passes, so both ends may be none.
    const int other = end == 1 ? list.GetSecondMarker(position) : list.GetFirstMarker(position);
    if (object >= 0 && object == other) return "C984 Connection points must be different.";
    return {};
}

bool AddConnection(ChannelEngine& engine, bool leds, int source)
{
    std::lock_guard<ChannelEngine> guard(engine);
    auto listAccess = leds ? engine.Tracking().LedConnections() : engine.Tracking().MarkerConnections();
    CMrkConnect& list = *listAccess;
    if (list.GetCount() >= kMaxConnections) return false;
    // Chosen before the append, so that the new entry does not take part in the search.
    const std::string name = NewConnectionName(list, source);
    list.AddConnection();
    list.SetName(list.GetCount() - 1, name);
    engine.Files().SetRefreshRequest();
    return true;
}

std::vector<int> RemoveConnection(ChannelEngine& engine, bool leds, int position)
{
    std::vector<int> reset;
    std::lock_guard<ChannelEngine> guard(engine);
    auto listAccess = leds ? engine.Tracking().LedConnections() : engine.Tracking().MarkerConnections();
    CMrkConnect& list = *listAccess;
    if (position < 0 || position >= list.GetCount()) return reset;
    using F = EngineEvents::EventField;
    const F fields[2] = {leds ? F::kLedConnection1 : F::kMarkerConnection1,
                         leds ? F::kLedConnection2 : F::kMarkerConnection2};
    for (int i = 0; i < engine.Events().GetEventCount(); ++i) {
        bool lost = false;
        // With position 2, a reference of 2 becomes -1 and 5 becomes 4, while 0, 1 and -1 stay.
        // Both ends are repaired before the event is considered for a reset, and other event
        // targets only lose the reference.
        for (F f : fields) {
            const int ref = engine.Events().Params().GetEventField(i, f);
            if (ref == position) {
                engine.Events().Params().SetEventField(i, f, -1);
                lost = true;
            } else if (ref > position) {
                engine.Events().Params().SetEventField(i, f, ref - 1);
            }
        }
        if (lost && engine.Events().Params().GetEventTarget(i) == kTargetConnectionAngle) {
            engine.Events().ResetEvent(i, true);
            reset.push_back(i);
        }
    }
    list.RemoveConnection(position);
    engine.Files().SetRefreshRequest();
    return reset;
}

}  // namespace brennot::properties

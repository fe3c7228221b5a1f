// The source's event lists, their elements added and looked up, and the
// resets of their run states.

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/EventFactory.h"
#include "engine/events/ProgramEvents.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_OneRat.h"

namespace brennot {

namespace {

// Gives the element at a list position, or null when there is none, which is how the indexed
// getters answer a bad index. With three elements, i = 2 gives the last, while i = 3 and i = -1
// give null. The test for negatives has to come before the cast, since -1 as std::size_t would be
// a huge index.
template <class List>
auto* at(const List& list, int i)
{
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

}  // namespace

EngineEvents::EngineEvents(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

EngineEvents::~EngineEvents() = default;

// ---- creation and lists -------------------------------------------------------------------

EngineEvents::Access<HZN_TrackEvent> EngineEvents::AddTrackEvent()
{
    // The new element is built inside the callable, so that reading the source's values, asking
    // the arena and appending belong to the access that carries the engine lock.
    return Access<HZN_TrackEvent>(lock_, [&] {
        const events::SourceNaming naming{engine_.GetChannelIndex(), engine_.Source().Values().processingMode,
                                          engine_.Source().GetSourceRole()};
        const auto arena = engine_.Arena().Access();
        // The maker sees the list as it is before the append. Without an arena the zone count
        // passed is -1, which keeps "no arena" apart from an arena with 0 zones. The list holds
        // unique_ptrs, so the raw pointer handed out stays valid when a later append makes the
        // vector grow.
        trackEvents_.push_back(events::MakeTrackEvent(trackEvents_, naming, arena ? arena->ZoneCount() : -1));
        return trackEvents_.back().get();
    });
}

EngineEvents::Access<HZN_TrackEventAnal> EngineEvents::AddAnalysisEvent()
{
    return Access<HZN_TrackEventAnal>(lock_, [&] {
        const auto arena = engine_.Arena().Access();
        analEvents_.push_back(
            events::MakeAnalysisEvent(analEvents_, engine_.GetChannelIndex(), arena ? arena->ZoneCount() : -1));
        return analEvents_.back().get();
    });
}

EngineEvents::Access<HZN_ZoneSeq> EngineEvents::AddZoneSequence()
{
    return Access<HZN_ZoneSeq>(lock_, [&] {
        zoneSeqs_.push_back(events::MakeZoneSequence(zoneSeqs_, engine_.GetChannelIndex()));
        return zoneSeqs_.back().get();
    });
}

EngineEvents::Access<HZN_TrackEvent> EngineEvents::GetEvent(int i) const
{
    return Access<HZN_TrackEvent>(lock_, [this, i] { return at(trackEvents_, i); });
}
EngineEvents::Access<HZN_TrackEventAnal> EngineEvents::GetAnalEvent(int i) const
{
    return Access<HZN_TrackEventAnal>(lock_, [this, i] { return at(analEvents_, i); });
}
EngineEvents::Access<HZN_ZoneSeq> EngineEvents::GetZoneSeq(int i) const
{
    return Access<HZN_ZoneSeq>(lock_, [this, i] { return at(zoneSeqs_, i); });
}

int EngineEvents::GetEventCount() const
{
    // The lock ends with the return, so the count may be out of date once the caller has it. A
    // loop over indices needs the engine lock held around it, or a check for null in each access.
    auto guard = Guard();
    return static_cast<int>(trackEvents_.size());
}

int EngineEvents::GetAnalEventCount() const
{
    auto guard = Guard();
    return static_cast<int>(analEvents_.size());
}

int EngineEvents::GetZoneSeqCount() const
{
    auto guard = Guard();
    return static_cast<int>(zoneSeqs_.size());
}

EngineEvents::Access<std::vector<std::unique_ptr<HZN_TrackEvent>>> EngineEvents::TrackEventList()
{
    return Access<std::vector<std::unique_ptr<HZN_TrackEvent>>>(lock_, [this] { return &trackEvents_; });
}

EngineEvents::Access<const std::vector<std::unique_ptr<HZN_TrackEvent>>> EngineEvents::TrackEventList() const
{
    return Access<const std::vector<std::unique_ptr<HZN_TrackEvent>>>(lock_, [this] { return &trackEvents_; });
}

EngineEvents::Access<std::vector<std::unique_ptr<HZN_EventComb>>> EngineEvents::CombEventList()
{
    return Access<std::vector<std::unique_ptr<HZN_EventComb>>>(lock_, [this] { return &combEvents_; });
}

EngineEvents::Access<std::vector<std::unique_ptr<HZN_TrackEventAnal>>> EngineEvents::AnalEventList()
{
    return Access<std::vector<std::unique_ptr<HZN_TrackEventAnal>>>(lock_, [this] { return &analEvents_; });
}

EngineEvents::Access<std::vector<std::unique_ptr<HZN_ZoneSeq>>> EngineEvents::ZoneSeqList()
{
    return Access<std::vector<std::unique_ptr<HZN_ZoneSeq>>>(lock_, [this] { return &zoneSeqs_; });
}

namespace {
// Linear search in list order; when several connections share an identifier, the first wins. With
// identifiers 7, 4, 4, a search for 4 gives 1 and a search for 5 gives -1.
int findConnection(const CMrkConnect& list, int id)
{
    for (int k = 0; k < list.GetCount(); ++k)
        if (list.GetId(k) == id) return k;
    return -1;
}
}  // namespace

int EngineEvents::FindLedConnection(int id) const
{
    auto guard = Guard();
    return findConnection(*engine_.Tracking().LedConnections(), id);
}
int EngineEvents::FindMarkerConnection(int id) const
{
    auto guard = Guard();
    return findConnection(*engine_.Tracking().MarkerConnections(), id);
}

// ---- resets and housekeeping --------------------------------------------------------------

void EngineEvents::LowerActiveLine(HZN_TrackEventBasic& e)
{
    // An event that is not active holds no level, so its line is left alone.
    if (!e.computeBasic.active) return;
    // The downcast relies on IsCombination() being true for HZN_EventComb objects alone.
    if (e.IsCombination()) {
        evaluation_.DeactivateCombination(static_cast<HZN_EventComb&>(e));
    } else {
        evaluation_.DeactivateEvent(e);
    }
}

void EngineEvents::ResetEventStates()
{
    auto guard = Guard();
    ResetStates();
}

void EngineEvents::ResetEventsForRecording()
{
    auto guard = Guard();
    ResetStates();
}

void EngineEvents::ResetStates()
{
    // The run state starts again; a line an active event raised goes down
    // with it (a running pulse runs to its end).
    for (auto& e : trackEvents_) {
        // Comes before ResetState because LowerActiveLine decides by computeBasic.active, part of
        // the run state about to be reset.
        LowerActiveLine(*e);
        e->ResetState();
        e->ResetSequenceProgress();
    }
    for (auto& c : combEvents_) {
        LowerActiveLine(*c);
        c->ResetState();
    }
}

// Unlike ResetStates, this goes straight to the trigger box and stops an event's line whether or
// not the event was active. Combinations are not touched here.
void EngineEvents::ResetEventOutputs()
{
    auto guard = Guard();

    for (auto& e : trackEvents_) {
        HZN_TrackEventComputeBasic& c = e->computeBasic;
        c.active = false;
        if (TriggerBoxInterface::IsOutputLine(e->outputLine)) {
            TriggerBoxInterface& box = context_.TriggerBox();
            // Stop and re-programming happen under one hold of the box lock, so no other holder of
            // that lock gets in between. The engine lock is already held, which keeps the order
            // engine, then trigger box.
            std::lock_guard<platform::RecursiveLock> guard(box.Lock());
            box.StopDigitalOutput(e->outputLine);
            box.SetDigitalOutputDuration(e->outputLine, e->pulseDuration);
        }
        // Clears what had built up towards a change of state, so that the next evaluation starts
        // from zero.
        c.episodeTime = c.episodeDistance = 0.0;
        c.pendingTime = c.pendingDistance = 0.0;
        c.lostTime = 0.0;
        e->ResetSequenceProgress();
    }
}

void EngineEvents::ReleaseLists()
{
    auto guard = Guard();
    // No global combination may keep pointing into this engine's lists.
    ProgramEvents& program = context_.events;
    std::lock_guard<platform::RecursiveLock> events(program.Lock());
    // The operands are found by the element's address, so this must be done while the elements
    // still exist; popping first would leave the program's combinations with dangling pointers.
    for (const auto& e : trackEvents_) program.UnresolveOperands(e.get());
    for (const auto& c : combEvents_) program.UnresolveOperands(c.get());
    while (!trackEvents_.empty()) trackEvents_.pop_back();
    while (!combEvents_.empty()) combEvents_.pop_back();
    while (!analEvents_.empty()) analEvents_.pop_back();
    while (!zoneSeqs_.empty()) zoneSeqs_.pop_back();
}

}  // namespace brennot

#pragma once
// The parameters of a channel engine's events, combinations and zone
// sequences, read and set one at a time by index.

#include <cstdint>
#include <string>

#include "engine/channel/EngineConcern.h"

namespace brennot {

class HZN_TrackEventBasic;

/// The parameters of the source's tracking events, analysis events,
/// combinations and zone sequences (`engine.Events().Params()`): names,
/// numbers, trigger-box lines and signals, targets, objects, zones,
/// thresholds, the head-direction and connection fields by name, and the
/// sequences' steps. It reaches the lists through the events' scoped
/// accesses (`GetEvent(i)`, ...).
///
/// Threading: every operation takes the engine lock; a line change takes the
/// trigger-box lock under it. Every index is checked: an index out of range
/// changes nothing and reads the construction default.
class EngineEventParams : public EngineConcern {
public:
    EngineEventParams(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);

    /// Integer fields addressed by name, for the many point and connection
    /// indices of head-direction and connection events.
    enum class EventField {
        kLedVectorStart,
        kLedVectorEnd,
        kMarkerVectorStart,
        kMarkerVectorEnd,
        kLedConnection1,
        kLedConnection2,
        kMarkerConnection1,
        kMarkerConnection2,
        kLedHeadMode,
        kLedHeadLeft,
        kLedHeadRight,
        kLedHeadNose,
        kLedHeadNeck,
        kLedHeadZone,
        kMarkerHeadMode,
        kMarkerHeadLeft,
        kMarkerHeadRight,
        kMarkerHeadNose,
        kMarkerHeadNeck,
        kMarkerHeadZone,
        kDataSource,
    };
    int GetEventNumber(int i) const;
    void SetEventNumber(int i, int number);
    std::string GetEventName(int i) const;
    void SetEventName(int i, const std::string& name);
    std::string GetEventShortName(int i) const;
    void SetEventShortName(int i, const std::string& name);
    int GetEventOutputLine(int i) const;
    /// Releases the old line (stopped) and programs the new one with the
    /// event's duration and mode. A line outside -1..11 is refused (false).
    bool SetEventOutputLine(int i, int line);
    int GetEventSignalType(int i) const;
    void SetEventSignalType(int i, int type);
    double GetEventPulseDuration(int i) const;
    void SetEventPulseDuration(int i, double seconds);
    int GetEventColor(int i) const;
    void SetEventColor(int i, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool IsEventAnimate(int i) const;
    void SetEventAnimate(int i, bool on);
    int GetEventCondition(int i) const;
    void SetEventCondition(int i, int condition);
    int GetEventTarget(int i) const;
    void SetEventTarget(int i, int target);
    bool IsEventUseAvgCentGrav(int i) const;
    void SetEventUseAvgCentGrav(int i, bool on);
    int GetEventActiveLed(int i) const;
    void SetEventActiveLed(int i, int led);
    int GetEventActiveMarker(int i) const;
    void SetEventActiveMarker(int i, int marker);
    int GetEventZone(int i) const;
    void SetEventZone(int i, int zone);
    double GetEventValue(int i) const;
    void SetEventValue(int i, double value);
    void SetEventSpeedThreshold(int i, double calibrated);
    double GetEventTolerance(int i) const;
    void SetEventTolerance(int i, double radians);
    int GetEventTimeThreshold(int i) const;
    void SetEventTimeThreshold(int i, int frames);
    int GetEventField(int i, EventField field) const;
    void SetEventField(int i, EventField field, int value);
    float GetEventLedHeadCorrection(int i) const;
    void SetEventLedHeadCorrection(int i, float degrees);
    float GetEventMarkerHeadCorrection(int i) const;
    void SetEventMarkerHeadCorrection(int i, float degrees);
    double GetEventRawThreshold(int i) const;
    void SetEventRawThreshold(int i, double value);
    double GetEventDffThreshold(int i) const;
    void SetEventDffThreshold(int i, double value);
    int FindAnalSequenceEvent(int sequence) const;
    int FindAnalZoneEvent(int zone) const;
    int GetCombEventOutputLine(int i) const;
    bool SetCombEventOutputLine(int i, int line);
    int GetCombEventSignalType(int i) const;
    void SetCombEventSignalType(int i, int type);
    void SetCombEventPulseDuration(int i, double seconds);
    void AddZoneToSequence(int i);
    int GetZoneSeqNumber(int i) const;
    void SetZoneSeqNumber(int i, int number);
    int GetZoneSeqZoneCount(int i) const;
    int GetZoneSeqZone(int i, int step) const;
    void SetZoneSeqZone(int i, int step, int zone);

private:
    /// The event's line moves from `oldLine` to `newLine`: the old one is
    /// stopped and released, the new one programmed with the event's
    /// duration and mode.
    void ProgramOutputLine(HZN_TrackEventBasic& e, int oldLine, int newLine);
};

}  // namespace brennot

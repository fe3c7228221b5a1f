// Moving the per-source event elements between the settings records and the
// engine's lists.

#include "settings/SettingsEngineElements.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"

namespace brennot::settings {

namespace {

std::int32_t Pack(const RgbValue& c) { return PackEventColor(c.red, c.green, c.blue); }

RgbValue Unpack(std::int32_t packed)
{
    return RgbValue{static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>((packed >> 8) & 0xFF),
                    static_cast<std::uint8_t>((packed >> 16) & 0xFF)};
}

ZoneColor ToZoneColor(const RgbValue& c)
{
    ZoneColor z;
    z.red = c.red;
    z.green = c.green;
    z.blue = c.blue;
    z.alpha = 255;
    return z;
}

void SetHead(EventHeadSet& h, const TrackingEventRecord& ev, const std::array<int, 4>& points)
{
    h.mode = ev.headMode;
    h.zone = ev.headZone;
    h.correction = ev.headCorrection;
    h.left = points[0];
    h.right = points[1];
    h.neck = points[2];
    h.nose = points[3];
}

std::array<int, 4> HeadPoints(const EventHeadSet& h) { return {h.left, h.right, h.neck, h.nose}; }

void ApplyEvent(const TrackingEventRecord& r, HZN_TrackEvent& e)
{
    e.number = r.number;
    e.name = r.name;
    e.shortName = r.shortName;
    e.color = Pack(r.color);
    e.animate = r.animate;
    e.target = r.target;
    e.zoneIndex = r.zone;
    e.value = r.value;
    e.calibratedValue = r.speedThreshold;
    e.rawThreshold = r.rawThreshold;
    e.dffThreshold = r.dffThreshold;
    e.tolerance = r.tolerance;
    e.timeThreshold = r.timeThreshold;
    e.condition = r.condition;
    e.useAveragedCentroid = r.useAvgCentGrav;
    e.activeLed = r.activeLed;
    e.activeMarker = r.activeMarker;
    e.dataSource = r.dataSource;
    e.ledVectorStart = r.ledVectorStart;
    e.ledVectorEnd = r.ledVectorEnd;
    e.markerVectorStart = r.markerVectorStart;
    e.markerVectorEnd = r.markerVectorEnd;
    e.ledConnection1 = r.ledConnection1;
    e.ledConnection2 = r.ledConnection2;
    e.markerConnection1 = r.markerConnection1;
    e.markerConnection2 = r.markerConnection2;
    SetHead(e.ledHead, r, r.ledHead);
    SetHead(e.markerHead, r, r.markerHead);
    e.outputLine = r.outputLine;
    e.signalType = r.signalType;
    e.pulseDuration = r.pulseDuration;
}

TrackingEventRecord CaptureEvent(const HZN_TrackEvent& e)
{
    TrackingEventRecord r;
    r.number = e.number;
    r.name = e.name;
    r.shortName = e.shortName;
    r.color = Unpack(e.color);
    r.animate = e.animate;
    r.target = e.target;
    r.zone = e.zoneIndex;
    r.value = e.value;
    r.speedThreshold = e.calibratedValue;
    r.rawThreshold = e.rawThreshold;
    r.dffThreshold = e.dffThreshold;
    r.tolerance = e.tolerance;
    r.timeThreshold = e.timeThreshold;
    r.condition = e.condition;
    r.useAvgCentGrav = e.useAveragedCentroid;
    r.activeLed = e.activeLed;
    r.activeMarker = e.activeMarker;
    r.dataSource = e.dataSource;
    r.ledVectorStart = e.ledVectorStart;
    r.ledVectorEnd = e.ledVectorEnd;
    r.markerVectorStart = e.markerVectorStart;
    r.markerVectorEnd = e.markerVectorEnd;
    r.ledConnection1 = e.ledConnection1;
    r.ledConnection2 = e.ledConnection2;
    r.markerConnection1 = e.markerConnection1;
    r.markerConnection2 = e.markerConnection2;
    r.headMode = e.ledHead.mode;
    r.headZone = e.ledHead.zone;
    r.headCorrection = e.ledHead.correction;
    r.ledHead = HeadPoints(e.ledHead);
    r.markerHead = HeadPoints(e.markerHead);
    r.outputLine = e.outputLine;
    r.signalType = e.signalType;
    r.pulseDuration = e.pulseDuration;
    return r;
}

/// Operands naming this source's own events or combinations are linked to
/// them; operands on other sources are kept as stored and left unlinked.
HZN_TrackEventBasic* Resolve(ChannelEngine& engine, int source, int index, int type)
{
    if (source != engine.GetChannelIndex()) return nullptr;
    if (type == kEventKindTrack) return engine.GetEvent(index);
    if (type == kEventKindSourceCombination) return engine.GetCombEvent(index);
    return nullptr;
}

void ApplyConnections(const std::vector<ConnectionRecord>& list, CMrkConnect& target)
{
    target.RemoveAll();
    for (const ConnectionRecord& c : list) {
        target.AddConnection();
        const int n = target.GetCount() - 1;
        target.SetId(n, c.id);
        target.SetName(n, c.name);
        target.SetFirstMarker(n, c.first);
        target.SetSecondMarker(n, c.second);
        target.SetColor(n, c.color.red, c.color.green, c.color.blue);
    }
}

std::vector<ConnectionRecord> CaptureConnections(const CMrkConnect& list)
{
    std::vector<ConnectionRecord> out;
    for (int n = 0; n < list.GetCount(); ++n) {
        ConnectionRecord c;
        c.id = list.GetId(n);
        c.name = list.GetName(n);
        c.first = list.GetFirstMarker(n);
        c.second = list.GetSecondMarker(n);
        list.GetColor(n, c.color.red, c.color.green, c.color.blue);
        out.push_back(c);
    }
    return out;
}

}  // namespace

void ApplySourceElements(const SourceRecords& records, ChannelEngine& engine)
{
    engine.CombEventList().clear();
    engine.TrackEventList().clear();
    engine.ZoneSeqList().clear();
    for (const ZoneSequenceRecord& r : records.sequences) {
        HZN_ZoneSeq& q = *engine.AddZoneSequence();
        q.number = r.number;
        q.name = r.name;
        q.shortName = r.shortName;
        q.outline = r.outline;
        q.fill = r.fill;
        q.outlineColor = ToZoneColor(r.outlineColor);
        q.fillColor = ToZoneColor(r.fillColor);
        q.zones.assign(r.zones.begin(), r.zones.end());
    }
    for (const TrackingEventRecord& r : records.events) ApplyEvent(r, *engine.AddTrackEvent());
    for (const CombinationRecord& r : records.combinations) {
        HZN_EventComb& c = *engine.AddComboEvent();
        c.kind = kEventKindSourceCombination;
        c.number = r.number;
        c.name = r.name;
        c.shortName = r.shortName;
        c.color = Pack(r.color);
        c.animate = r.animate;
        c.operation = r.operation;
        c.operand1Index = r.first.event;
        c.operand1Source = r.first.view;
        c.operand1Type = r.first.type;
        c.operand2Index = r.second.event;
        c.operand2Source = r.second.view;
        c.operand2Type = r.second.type;
        c.outputLine = r.outputLine;
        c.signalType = r.signalType;
        c.pulseDuration = r.pulseDuration;
    }
    for (const auto& c : engine.CombEventList()) {
        c->operand1 = Resolve(engine, c->operand1Source, c->operand1Index, c->operand1Type);
        c->operand2 = Resolve(engine, c->operand2Source, c->operand2Index, c->operand2Type);
    }
    ApplyConnections(records.ledConnections, engine.LedConnections());
    ApplyConnections(records.markerConnections, engine.MarkerConnections());
}

void CaptureSourceElements(ChannelEngine& engine, SourceRecords& records)
{
    records.sequences.clear();
    for (const auto& q : engine.ZoneSeqList()) {
        ZoneSequenceRecord r;
        r.number = q->number;
        r.name = q->name;
        r.shortName = q->shortName;
        r.outline = q->outline;
        r.fill = q->fill;
        r.outlineColor = RgbValue{q->outlineColor.red, q->outlineColor.green, q->outlineColor.blue};
        r.fillColor = RgbValue{q->fillColor.red, q->fillColor.green, q->fillColor.blue};
        r.zones.assign(q->zones.begin(), q->zones.end());
        records.sequences.push_back(r);
    }
    records.events.clear();
    for (const auto& e : engine.TrackEventList()) records.events.push_back(CaptureEvent(*e));
    records.combinations.clear();
    for (const auto& c : engine.CombEventList()) {
        CombinationRecord r;
        r.number = c->number;
        r.name = c->name;
        r.shortName = c->shortName;
        r.color = Unpack(c->color);
        r.animate = c->animate;
        r.operation = c->operation;
        r.first = CombinationOperand{c->operand1Index, c->operand1Source, c->operand1Type};
        r.second = CombinationOperand{c->operand2Index, c->operand2Source, c->operand2Type};
        r.outputLine = c->outputLine;
        r.signalType = c->signalType;
        r.pulseDuration = c->pulseDuration;
        records.combinations.push_back(r);
    }
    records.ledConnections = CaptureConnections(engine.LedConnections());
    records.markerConnections = CaptureConnections(engine.MarkerConnections());
}

void ApplyElementsToEngines(const SettingsContext& context)
{
    for (int s = 0; s < kMaxSources; ++s) {
        ChannelEngine* e = context.Engine(s);
        if (!e) continue;
        std::lock_guard<ChannelEngine> lock(*e);
        ApplySourceElements(context.records.sources[s], *e);
    }
}

void CaptureElementsFromEngines(const SettingsContext& context)
{
    for (int s = 0; s < kMaxSources; ++s) {
        ChannelEngine* e = context.Engine(s);
        if (!e) continue;
        std::lock_guard<ChannelEngine> lock(*e);
        CaptureSourceElements(*e, context.records.sources[s]);
    }
}

}  // namespace brennot::settings

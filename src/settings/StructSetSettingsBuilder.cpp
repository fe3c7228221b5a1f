// The record set of a recording, built from the source's engine.

#include "settings/StructSetSettingsBuilder.h"

#include <cstring>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/sources/SourceChannel.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "engine/video/StructSet.h"

namespace brennot::settings {

namespace {

constexpr std::int32_t kCommonRecord = 1000;
constexpr std::int32_t kCommonVersion = 30;
constexpr std::int32_t kArenaRecord = 1022;
constexpr std::int32_t kFirstShapeRecord = 1025;  // circle, ellipse, rectangle, freehand
constexpr std::int32_t kFreehandRecord = 1028;
constexpr std::int32_t kPointsRecord = 1029;
constexpr std::int32_t kFrameSizeRecord = 1039;
constexpr std::int32_t kViewRecord = 1101;
constexpr std::int32_t kZoneRecord = 1076;
constexpr std::int32_t kDynamicZoneRecord = 1077;
constexpr std::size_t kNameWidth = 50;

void PutColor(StructSetRecordBuilder& b, std::size_t at, const ZoneColor& c)
{
    b.U8(at, c.red).U8(at + 1, c.green).U8(at + 2, c.blue);
}

/// One shape of an arena (owner 0) or a zone (owner 1).
void AddShape(StructSetWriter& set, const HZN_Shape& s, int owner, bool dynamicZone = false)
{
    const std::int32_t id = kFirstShapeRecord + (s.kind >= 0 && s.kind <= kShapePolygon ? s.kind : kShapePolygon);
    StructSetRecordBuilder b(id);
    b.U8(4, static_cast<std::uint8_t>(owner)).I32(8, s.combineOperation);
    if (id != kFreehandRecord) {
        // A dynamic zone's circle is placed on its LED or marker.
        const bool placed = dynamicZone && s.kind == kShapeCircle;
        b.F32(12, placed ? 0.0f : s.centerX).F32(16, placed ? 0.0f : s.centerY).F32(20, s.halfWidth);
        b.F32(24, s.halfHeight).F32(28, placed ? 0.0f : s.angle);
        set.Add(b);
        return;
    }
    b.F32(12, s.angle);
    set.Add(b);
    // The points in frame pixels, as drawn.
    const auto& f = static_cast<const HZN_FreehandShape&>(s);
    const bool normalised = f.pointCount == f.PointCount() && !f.outline.empty();
    std::vector<std::uint8_t> points;
    points.reserve(f.points.size() * 8);
    auto put = [&points](float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int i = 0; i < 4; ++i) points.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    };
    for (const PointF& p : f.points) {
        put(normalised ? f.centerX + p.x * f.halfWidth : p.x);
        put(normalised ? f.centerY + p.y * f.halfHeight : p.y);
    }
    set.AddVariable(kPointsRecord, f.PointCount(), {points});
}

}  // namespace

void AddArenaToSettingsSet(SettingsContext ctx, int source, StructSetWriter& set)
{
    ChannelEngine* e = ctx.Engine(source);
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    const HZN_Arena* a = e->GetArena();
    if (!a) return;
    StructSetRecordBuilder b(kArenaRecord);
    b.I32(4, a->number).Text(8, a->name, kNameWidth);
    b.U8(58, a->outline ? 1 : 0).U8(59, a->fill ? 1 : 0);
    PutColor(b, 60, a->outlineColor);
    PutColor(b, 63, a->fillColor);
    b.U8(66, a->grouped ? 1 : 0).I32(68, a->ShapeCount()).I32(72, a->ZoneCount());
    set.Add(b);
    for (const auto& s : a->shapes) AddShape(set, *s, 0);
    for (int i = 0; i < a->ZoneCount(); ++i) {
        const HZN_BasicZOI& z = *a->Zone(i);
        const auto* d = dynamic_cast<const HZN_DynamicZOI*>(&z);
        StructSetRecordBuilder zr(d ? kDynamicZoneRecord : kZoneRecord);
        zr.I32(4, z.number).Text(8, z.name, kNameWidth);
        zr.U8(58, z.outline ? 1 : 0).U8(59, z.fill ? 1 : 0);
        PutColor(zr, 60, z.outlineColor);
        PutColor(zr, 63, z.fillColor);
        zr.I32(68, z.threshold);
        if (d) {
            zr.I32(72, d->ledIndex).I32(76, d->markerIndex).I32(80, z.ShapeCount());
        } else {
            zr.U8(66, z.grouped ? 1 : 0).U8(67, z.hidden ? 1 : 0).I32(72, z.ShapeCount());
        }
        set.Add(zr);
        for (const auto& s : z.shapes) AddShape(set, *s, 1, d != nullptr);
    }
}

std::vector<std::uint8_t> BuildRecordingSettingsSet(SettingsContext ctx, int source)
{
    ChannelEngine* e = ctx.Engine(source);
    if (!e) return {};
    StructSetWriter set;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        ChannelEngine* first = ctx.Engine(0);
        StructSetRecordBuilder common(kCommonRecord);
        common.I32(4, kCommonVersion).I32(8, ctx.SourceCount());
        if (first) common.I32(12, first->GetCameraFrameRate()).I32(20, first->GetTrackingType());
        set.Add(common);

        const SourceChannel* slot = ctx.Slot(source);
        StructSetRecordBuilder view(kViewRecord);
        view.I32(4, source)
            .I32(8, slot ? slot->GetInputKind() : kInputNone)
            .I32(12, e->GetCameraFrameRate())
            .I32(16, e->GetArena() ? 1 : 0)
            .F32(20, VisualizSettings(source).transparency)
            .I32(24, e->GetZoneSeqCount())
            .I32(28, e->GetEventCount());
        set.Add(view);
    }
    AddArenaToSettingsSet(ctx, source, set);
    e->AddBackgroundToSettingsSet(set);
    {
        std::lock_guard<ChannelEngine> guard(*e);
        StructSetRecordBuilder size(kFrameSizeRecord);
        size.I32(4, e->GetFrameWidth()).I32(8, e->GetFrameHeight());
        set.Add(size);
    }
    return set.Block();
}

bool HandSettingsSetToRecorder(SettingsContext ctx, int source)
{
    ChannelEngine* e = ctx.Engine(source);
    if (!e) return false;
    std::vector<std::uint8_t> block = BuildRecordingSettingsSet(ctx, source);
    e->SetSettingsRecordSet(std::move(block));
    return true;
}

}  // namespace brennot::settings

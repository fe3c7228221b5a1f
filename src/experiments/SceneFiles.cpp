/*
 * Converts a session's arena and zones between the live HZN_Arena, the plain SceneData and stored
 * bytes, and handles the excluded-sessions list. A live arena is encoded straight to bytes;
 * decoding goes through SceneData, which can then be laid onto an existing arena or built into a
 * new one. The writers for live objects and for plain data must keep the field order that
 * ReadShape and ReadZone expect, so a layout change has to be made in all of them together. The
 * copiers parse a record only to find its end, then copy its raw bytes.
 */
#include "experiments/SceneFiles.h"

#include "engine/design/HZN_CircleShape.h"
#include "engine/design/HZN_EllipseShape.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/design/HZN_RectangleShape.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"

namespace brennot {

using platform::ByteReader;
using platform::ByteWriter;

namespace {

// Kind and combine operation, two i32, are the least a shape can take; a shape of unknown kind has
// nothing more.
constexpr std::size_t kMinShapeBytes = 8;
// Number, kind and shape count: a static zone without shapes. A dynamic zone takes at least 20
// bytes, so 12 is the lower bound for a mixed list.
constexpr std::size_t kMinZoneBytes = 12;

bool Fail(std::string* error, const char* message)
{
    if (error) *error = message;
    return false;
}

// Mirrors ReadShape field by field. A circle, ellipse or rectangle takes 8 + 5 x 4 = 28 bytes; a
// polygon of 4 points takes 8 + 4 + 4 + 4 x 16 = 80.
void WriteShape(ByteWriter& w, const SceneShape& s)
{
    w.I32(s.kind);
    w.I32(s.operation);
    if (s.kind >= kShapeCircle && s.kind <= kShapeRectangle) {
        for (float g : s.geometry) w.F32(g);
    } else if (s.kind == kShapePolygon) {
        w.F32(s.geometry[4]);
        w.I32(static_cast<std::int32_t>(s.points.size()));
        for (const PointD& p : s.points) {
            w.F64(p.x);
            w.F64(p.y);
        }
    }
}

// Reads into a fresh SceneShape; a shape of unknown kind succeeds with its first two fields alone.
// Short data shows up in the final Ok() test, but a polygon's count must be tested earlier because
// it sizes a vector.
bool ReadShape(ByteReader& r, SceneShape& s)
{
    s.kind = r.I32();
    s.operation = r.I32();
    if (s.kind >= kShapeCircle && s.kind <= kShapeRectangle) {
        for (float& g : s.geometry) g = r.F32();
    } else if (s.kind == kShapePolygon) {
        s.geometry[4] = r.F32();
        const std::int32_t n = r.I32();
        // The sign test comes before the cast, since -1 would become a huge unsigned count. A
        // point is two f64, 16 bytes, so 10 points with 100 bytes left are refused before the
        // resize.
        if (!r.Ok() || n < 0 || n > kMaxFreehandPoints || !r.Fits(static_cast<std::uint64_t>(n), 16)) return false;
        s.points.resize(static_cast<std::size_t>(n));
        for (PointD& p : s.points) {
            p.x = r.F64();
            p.y = r.F64();
        }
    }
    return r.Ok();
}

// Refuses a count whose items, even at their smallest, could not fit in the bytes left: with 100
// bytes and minBytes 12, 8 passes and 9 fails. This keeps a damaged count from driving a huge
// resize. A count that passes does not prove the items whole, so callers still check each one as
// it is read.
bool ReadCount(ByteReader& r, std::size_t minBytes, std::int32_t& n)
{
    n = r.I32();
    return r.Ok() && n >= 0 && r.Fits(static_cast<std::uint64_t>(n), minBytes);
}

bool ReadZone(ByteReader& r, SceneZone& z)
{
    z.number = r.I32();
    z.kind = r.I32();
    // Other kinds have no followed-object fields in the record; reading them anyway would shift
    // everything after. They then keep the -1 defaults of a new SceneZone.
    if (z.kind == kZoneDynamic) {
        z.firstFollowed = r.I32();
        z.secondFollowed = r.I32();
    }
    std::int32_t n = 0;
    if (!ReadCount(r, kMinShapeBytes, n)) return false;
    z.shapes.resize(static_cast<std::size_t>(n));
    for (SceneShape& s : z.shapes)
        if (!ReadShape(r, s)) return false;
    return true;
}

// Copies the bytes from `start` to the reader's position.
bool CopySince(ByteReader& r, std::size_t start, ByteWriter& w)
{
    // After a failed read the position does not mark the end of a whole record, so nothing is
    // written.
    if (!r.Ok()) return false;
    const std::size_t end = r.Position();
    r.Seek(start);
    w.Bytes(r.View(end - start));
    return r.Ok();
}

}  // namespace

void WriteShapeRecord(ByteWriter& w, const HZN_Shape& shape, bool centreless)
{
    w.I32(shape.kind);
    w.I32(shape.combineOperation);
    if (shape.kind >= kShapeCircle && shape.kind <= kShapeRectangle) {
        // Only a circle loses its centre and angle, and its two sizes are kept: centre (120, 80),
        // sizes 15 and 15, angle 30 is written as 0, 0, 15, 15, 0. Other kinds ignore the flag.
        const bool atOrigin = centreless && shape.kind == kShapeCircle;
        w.F32(atOrigin ? 0.0f : shape.centerX);
        w.F32(atOrigin ? 0.0f : shape.centerY);
        w.F32(shape.halfWidth);
        w.F32(shape.halfHeight);
        w.F32(atOrigin ? 0.0f : shape.angle);
    } else if (shape.kind == kShapePolygon) {
        w.F32(shape.angle);
        w.I32(static_cast<std::int32_t>(shape.outline.size()));
        for (const PointD& p : shape.outline) {
            w.F64(p.x);
            w.F64(p.y);
        }
    }
}

void WriteZoneShapes(ByteWriter& w, const HZN_BasicZOI& zone, bool centreless)
{
    w.I32(zone.ShapeCount());
    for (const auto& s : zone.shapes) WriteShapeRecord(w, *s, centreless);
}

void WriteZoneRecord(ByteWriter& w, const HZN_BasicZOI& zone)
{
    w.I32(zone.number);
    w.I32(zone.kind);
    WriteZoneShapes(w, zone, false);
}

void WriteDynamicZoneRecord(ByteWriter& w, const HZN_DynamicZOI& zone)
{
    w.I32(zone.number);
    w.I32(zone.kind);
    w.I32(zone.ledIndex);
    w.I32(zone.markerIndex);
    WriteZoneShapes(w, zone, false);
}

void WriteSceneZones(ByteWriter& w, const HZN_Arena& arena)
{
    w.I32(arena.ZoneCount());
    // The kind selects both the record layout and the cast, so a zone marked kZoneDynamic must
    // really be an HZN_DynamicZOI.
    for (const auto& z : arena.zones) {
        if (z->kind == kZoneBasic)
            WriteZoneRecord(w, *z);
        else if (z->kind == kZoneDynamic)
            WriteDynamicZoneRecord(w, static_cast<const HZN_DynamicZOI&>(*z));
    }
}

// The arena is itself a zone, so its own shapes go through WriteZoneShapes like those of any zone.
// The result has the same layout as EncodeScene and is read back by DecodeScene.
std::vector<std::uint8_t> EncodeSessionScene(const HZN_Arena* arena)
{
    ByteWriter w;
    w.I32(arena ? 1 : 0);
    if (!arena) return w.Take();
    w.I32(arena->number);
    WriteZoneShapes(w, *arena, false);
    WriteSceneZones(w, *arena);
    return w.Take();
}

std::vector<std::uint8_t> EncodeScene(const SceneData& scene)
{
    ByteWriter w;
    w.I32(scene.arenaPresent ? 1 : 0);
    if (!scene.arenaPresent) return w.Take();
    w.I32(scene.arenaNumber);
    w.I32(static_cast<std::int32_t>(scene.arenaShapes.size()));
    for (const SceneShape& s : scene.arenaShapes) WriteShape(w, s);
    w.I32(static_cast<std::int32_t>(scene.zones.size()));
    for (const SceneZone& z : scene.zones) {
        w.I32(z.number);
        w.I32(z.kind);
        if (z.kind == kZoneDynamic) {
            w.I32(z.firstFollowed);
            w.I32(z.secondFollowed);
        }
        w.I32(static_cast<std::int32_t>(z.shapes.size()));
        for (const SceneShape& s : z.shapes) WriteShape(w, s);
    }
    return w.Take();
}

// The scene is reset first, so nothing of its old content survives. After a failure it holds
// whatever was read up to the damage and should not be used. Bytes after the last zone are
// ignored.
bool DecodeScene(std::span<const std::uint8_t> bytes, SceneData& scene, std::string* error)
{
    scene = SceneData{};
    ByteReader r(bytes);
    const std::int32_t present = r.I32();
    if (!r.Ok()) return Fail(error, "the scene file is empty");
    // Any value but 0 counts as present; EncodeScene writes it back as 1.
    scene.arenaPresent = present != 0;
    if (!scene.arenaPresent) return true;
    scene.arenaNumber = r.I32();
    std::int32_t n = 0;
    if (!ReadCount(r, kMinShapeBytes, n)) return Fail(error, "the arena shapes of the scene file are damaged");
    scene.arenaShapes.resize(static_cast<std::size_t>(n));
    for (SceneShape& s : scene.arenaShapes)
        if (!ReadShape(r, s)) return Fail(error, "an arena shape of the scene file is damaged");
    if (!ReadCount(r, kMinZoneBytes, n)) return Fail(error, "the zone list of the scene file is damaged");
    scene.zones.resize(static_cast<std::size_t>(n));
    for (SceneZone& z : scene.zones)
        if (!ReadZone(r, z)) return Fail(error, "a zone of the scene file is damaged");
    return true;
}

// Shapes vary in length, so skipping one means reading it in full and dropping the result.
bool SkipShapeRecord(ByteReader& r)
{
    SceneShape s;
    return ReadShape(r, s);
}

bool CopyShapeRecord(ByteReader& r, ByteWriter& w)
{
    const std::size_t start = r.Position();
    return SkipShapeRecord(r) && CopySince(r, start, w);
}

bool CopyZoneRecord(ByteReader& r, ByteWriter& w)
{
    const std::size_t start = r.Position();
    SceneZone z;
    return ReadZone(r, z) && CopySince(r, start, w);
}

// Flag and arena number are passed over without a look, so the caller must already know that an
// arena is present. Stops just before the zone count, where CopySceneZoneList takes up.
bool CopySceneHead(ByteReader& r, ByteWriter& w)
{
    const std::size_t start = r.Position();
    r.I32();
    r.I32();
    std::int32_t n = 0;
    if (!ReadCount(r, kMinShapeBytes, n)) return false;
    for (std::int32_t i = 0; i < n; ++i)
        if (!SkipShapeRecord(r)) return false;
    return CopySince(r, start, w);
}

bool CopySceneZoneList(ByteReader& r, ByteWriter& w)
{
    // The start lies before the count, so the count is copied along with the zones. A rewrite that
    // adds or removes a zone therefore cannot use this copier and has to write its own count.
    const std::size_t start = r.Position();
    std::int32_t n = 0;
    if (!ReadCount(r, kMinZoneBytes, n)) return false;
    for (std::int32_t i = 0; i < n; ++i) {
        SceneZone z;
        if (!ReadZone(r, z)) return false;
    }
    return CopySince(r, start, w);
}

std::vector<std::uint8_t> EncodeExcludedSessions(const HZN_Experiment& e)
{
    ByteWriter w;
    std::int32_t count = 0;
    // The count stands before the identifiers, hence two passes over the sessions. Two excluded
    // out of five give 4 + 2 x 4 = 12 bytes.
    for (const auto& s : e.sessions) count += s->included ? 0 : 1;
    w.I32(count);
    for (const auto& s : e.sessions)
        if (!s->included) w.I32(s->identifier);
    return w.Take();
}

bool DecodeExcludedSessions(std::span<const std::uint8_t> bytes, std::vector<std::int32_t>& ids, std::string* error)
{
    ids.clear();
    ByteReader r(bytes);
    std::int32_t n = 0;
    // Each identifier takes exactly 4 bytes, so a count that passes here covers all the reads
    // below and they need no check of their own.
    if (!ReadCount(r, 4, n)) return Fail(error, "the excluded-sessions list is damaged");
    ids.resize(static_cast<std::size_t>(n));
    for (std::int32_t& id : ids) id = r.I32();
    return true;
}

bool WriteExcludedSessions(const std::filesystem::path& path, const HZN_ExperimentList& list, int experiment,
                           int overlay, std::string* error)
{
    const HZN_Experiment* e = list.Experiment(experiment);
    // Refused before SaveStoreFile is reached, which is what keeps the old file untouched.
    if (!e || overlay < 0) {
        if (error) *error = "no experiment to save the excluded sessions of";
        return false;
    }
    return SaveStoreFile(path, EncodeExcludedSessions(*e), error);
}

}  // namespace brennot

namespace brennot {

// Goes through the stored form on purpose of equality: the result has the same fields and float
// precision as a decoded file, so the two can be compared with ==.
SceneData SceneFromArena(const HZN_Arena* arena)
{
    SceneData scene;
    DecodeScene(EncodeSessionScene(arena), scene);
    return scene;
}

namespace {

// Takes the stored values into the shape when the kinds agree.
void ApplyShape(const SceneShape& stored, HZN_Shape& shape)
{
    // A shape of another kind keeps its live values, and this does not count as a failure for the
    // caller.
    if (stored.kind != shape.kind) return;
    if (stored.kind == kShapePolygon) {
        auto* poly = dynamic_cast<HZN_FreehandShape*>(&shape);
        // Fewer than three points enclose no area; the live outline stays as it is.
        if (!poly || stored.points.size() < 3) return;
        poly->points.clear();
        for (const PointD& p : stored.points) poly->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y));
        poly->angle = stored.geometry[4];
        if (!poly->NormalizePoints()) return;
    } else if (stored.kind >= kShapeCircle && stored.kind <= kShapeRectangle) {
        shape.centerX = stored.geometry[0];
        shape.centerY = stored.geometry[1];
        shape.halfWidth = stored.geometry[2];
        shape.halfHeight = stored.geometry[3];
        shape.angle = stored.geometry[4];
        shape.Rebuild();
    }
    shape.selected = false;
}

bool ApplyShapes(const std::vector<SceneShape>& stored, HZN_BasicZOI& zone, int w, int h)
{
    // The count is compared before any shape of this zone is touched. Shapes are then paired by
    // position, and the region is rebuilt once after all of them have their new values.
    if (static_cast<int>(stored.size()) != zone.ShapeCount()) return false;
    for (std::size_t c = 0; c < stored.size(); ++c) ApplyShape(stored[c], *zone.shapes[c]);
    zone.RebuildRegion();
    zone.UpdateFrameBounds(w, h);
    return true;
}

}  // namespace

bool ApplySceneToArena(const SceneData& scene, HZN_Arena* arena, int frameWidth, int frameHeight)
{
    if (!scene.arenaPresent) return true;
    if (!arena || !ApplyShapes(scene.arenaShapes, *arena, frameWidth, frameHeight)) return false;
    // Zones are paired by position too; their stored numbers and kinds are not compared. A scene
    // of 3 zones on an arena of 2 fails here, with the arena's own shapes already changed.
    if (static_cast<int>(scene.zones.size()) != arena->ZoneCount()) return false;
    for (std::size_t i = 0; i < scene.zones.size(); ++i)
        if (!ApplyShapes(scene.zones[i].shapes, *arena->zones[i], frameWidth, frameHeight)) return false;
    return true;
}

namespace {

// Returns null for an unknown kind and for a polygon whose points NormalizePoints rejects. The
// closing 2 in the constructor calls is the line width.
std::unique_ptr<HZN_Shape> BuildShape(const SceneShape& d, int channel, int label)
{
    const auto& g = d.geometry;
    std::unique_ptr<HZN_Shape> shape;
    switch (d.kind) {
    case kShapeCircle:
        shape = std::make_unique<HZN_CircleShape>(channel, g[0], g[1], g[2], g[3], g[4], d.operation, label, 2);
        break;
    case kShapeEllipse:
        shape = std::make_unique<HZN_EllipseShape>(channel, g[0], g[1], g[2], g[3], g[4], d.operation, label, 2);
        break;
    case kShapeRectangle:
        shape = std::make_unique<HZN_RectangleShape>(channel, g[0], g[1], g[2], g[3], g[4], d.operation, label, 2);
        break;
    case kShapePolygon: {
        auto poly = std::make_unique<HZN_FreehandShape>(channel, g[4], d.operation, label, 2);
        for (const PointD& p : d.points) poly->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y));
        if (!poly->NormalizePoints()) return nullptr;
        return poly;
    }
    default: return nullptr;
    }
    shape->Rebuild();
    return shape;
}

void BuildShapes(const std::vector<SceneShape>& shapes, HZN_BasicZOI& zone, int channel)
{
    int label = 0;
    // Labels count only the shapes that were built: if the second of three is dropped, the first
    // and third get labels 0 and 1 without a gap.
    for (const SceneShape& d : shapes)
        if (auto s = BuildShape(d, channel, label)) {
            zone.AddShape(std::move(s));
            ++label;
        }
    zone.RebuildRegion();
}

}  // namespace

std::unique_ptr<HZN_Arena> BuildArenaFromScene(const SceneData& scene, int channel)
{
    if (!scene.arenaPresent) return nullptr;
    auto arena = std::make_unique<HZN_Arena>(channel, "Arena");
    arena->number = scene.arenaNumber;
    BuildShapes(scene.arenaShapes, *arena, channel);
    for (const SceneZone& z : scene.zones) {
        std::unique_ptr<HZN_BasicZOI> zone;
        if (z.kind == kZoneDynamic) {
            // The followed objects are set while the pointer still has the dynamic type, before it
            // moves into the base-class pointer. Every kind other than kZoneDynamic becomes a
            // basic zone.
            auto d = std::make_unique<HZN_DynamicZOI>(channel);
            d->ledIndex = z.firstFollowed;
            d->markerIndex = z.secondFollowed;
            zone = std::move(d);
        } else {
            zone = std::make_unique<HZN_BasicZOI>(channel);
        }
        zone->number = z.number;
        BuildShapes(z.shapes, *zone, channel);
        arena->AddZone(std::move(zone));
    }
    return arena;
}

}  // namespace brennot

#pragma once
// Session scene files (".bnsc") and the excluded-sessions list (".bnes").
// Neither has a header or a version; all fields little-endian:
//
// Scene:  i32 arena present (0: the file ends here), i32 arena number,
//         i32 N, N shape records (the arena's own), i32 Z, Z zone records.
// Zone:   i32 number, i32 kind (4 static, 5 dynamic), [kind 5: i32 first
//         and i32 second followed object], i32 S, S shape records.
// Shape:  i32 kind (0 circle, 1 ellipse, 2 rectangle, 3 polygon), i32
//         combine operation, then kinds 0-2: five f32 centre x, centre y,
//         first size, second size, angle; kind 3: f32 angle, i32 P, P x two
//         f64 (outline x, y); any other kind: nothing more.
// .bnes:  i32 C, C x i32 identifiers of the excluded sessions.
//
// The writers append to a ByteWriter; the copiers move one item unchanged
// from a ByteReader to a ByteWriter (the building blocks of every scene
// rewrite). Readers check every count against the bytes left.
//
// Threading: plain functions. The arena passed to a writer must not change
// while it is written (hold its engine lock or pass a copy).

#include <cstdint>
#include <memory>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "platform/BinaryIO.h"

namespace brennot {

class HZN_Experiment;
class HZN_ExperimentList;

struct SceneShape {
    std::int32_t kind = 0;
    std::int32_t operation = 3;
    std::array<float, 5> geometry{};  ///< kinds 0-2; kind 3 uses geometry[4] as its angle
    std::vector<PointD> points;       ///< kind 3
    bool operator==(const SceneShape&) const = default;
};

struct SceneZone {
    std::int32_t number = 0;
    std::int32_t kind = kZoneBasic;
    std::int32_t firstFollowed = -1;   ///< kind 5 only
    std::int32_t secondFollowed = -1;  ///< kind 5 only
    std::vector<SceneShape> shapes;
    bool operator==(const SceneZone&) const = default;
};

struct SceneData {
    bool arenaPresent = false;
    std::int32_t arenaNumber = 0;
    std::vector<SceneShape> arenaShapes;
    std::vector<SceneZone> zones;
    bool operator==(const SceneData&) const = default;
};

// ---- Writers from a live arena -------------------------------------------
/// One shape; `centreless` writes a circle at (0, 0) with angle 0 (a circle
/// appended to a dynamic zone of an existing file).
void WriteShapeRecord(platform::ByteWriter& w, const HZN_Shape& shape, bool centreless);
void WriteZoneShapes(platform::ByteWriter& w, const HZN_BasicZOI& zone, bool centreless);
/// Number, kind and shapes, without the followed-object fields.
void WriteZoneRecord(platform::ByteWriter& w, const HZN_BasicZOI& zone);
void WriteDynamicZoneRecord(platform::ByteWriter& w, const HZN_DynamicZOI& zone);
/// The zone count, then every static and dynamic zone.
void WriteSceneZones(platform::ByteWriter& w, const HZN_Arena& arena);
/// A whole scene file of the arena (null: no arena, 4 bytes).
std::vector<std::uint8_t> EncodeSessionScene(const HZN_Arena* arena);

// ---- Plain scenes --------------------------------------------------------
std::vector<std::uint8_t> EncodeScene(const SceneData& scene);
bool DecodeScene(std::span<const std::uint8_t> bytes, SceneData& scene, std::string* error = nullptr);

/// The arena as a scene file holds it (no arena: not present).
SceneData SceneFromArena(const HZN_Arena* arena);
/// Lays a stored scene onto an arena of the same build: shape values are
/// taken where the kinds agree (a polygon takes the stored outline as its
/// points), and regions and frame bounds are rebuilt. Stops at the first
/// count that differs and returns false (what was applied stays). A scene
/// without an arena changes nothing.
bool ApplySceneToArena(const SceneData& scene, HZN_Arena* arena, int frameWidth, int frameHeight);

/// An arena built from a stored scene (for replays that must not touch the
/// live sources); null when the scene has no arena.
std::unique_ptr<HZN_Arena> BuildArenaFromScene(const SceneData& scene, int channel);

// ---- Copiers (false on a damaged or short source) ---------------------------
bool SkipShapeRecord(platform::ByteReader& r);
bool CopyShapeRecord(platform::ByteReader& r, platform::ByteWriter& w);
bool CopyZoneRecord(platform::ByteReader& r, platform::ByteWriter& w);
/// Arena present, number, shape count and shapes (the arena must exist).
bool CopySceneHead(platform::ByteReader& r, platform::ByteWriter& w);
bool CopySceneZoneList(platform::ByteReader& r, platform::ByteWriter& w);

// ---- Excluded sessions ---------------------------------------------------
/// The count and identifiers of the experiment's excluded sessions.
std::vector<std::uint8_t> EncodeExcludedSessions(const HZN_Experiment& e);
bool DecodeExcludedSessions(std::span<const std::uint8_t> bytes, std::vector<std::int32_t>& ids,
                            std::string* error = nullptr);
/// Saves the list of experiment `experiment` at `path` (read-only after).
/// An experiment or overlay index out of range leaves the old file as it
/// is and fails.
bool WriteExcludedSessions(const std::filesystem::path& path, const HZN_ExperimentList& list, int experiment,
                           int overlay, std::string* error = nullptr);

}  // namespace brennot

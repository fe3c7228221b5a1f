// The record set of a recording, built from the source's engine.

#include "settings/StructSetSettingsBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "engine/video/StructSet.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsSections.h"
#include "settings/StructSetRigRecords.h"
#include "settings/StructSetSections.h"
#include "settings/TextSettingsWriter.h"

namespace brennot::settings {

namespace {

// Collects one source's live state into a settings record set for its recorder. The build first
// refreshes the source's element records from the engine, then appends to a single StructSetWriter
// in a fixed sequence. Records take one of two routes: many sections are written as text and
// converted line by line, while the arena, view, file, fibre and input event records are filled by
// byte offset. Position carries meaning for the arena, because shapes belong to the arena or zone
// record they follow. The engine lock is taken step by step, not held across the whole build.
constexpr std::int32_t kCommonRecord = 1000;
constexpr std::int32_t kCommonVersion = 30;
constexpr std::int32_t kArenaRecord = 1022;
// A shape's kind number is added to this id, so the four shape ids must stay consecutive and in
// the order of the kind values.
constexpr std::int32_t kFirstShapeRecord = 1025;  // circle, ellipse, rectangle, freehand
constexpr std::int32_t kFreehandRecord = 1028;
constexpr std::int32_t kPointsRecord = 1029;
constexpr std::int32_t kViewRecord = 1101;
constexpr std::int32_t kZoneRecord = 1076;
constexpr std::int32_t kDynamicZoneRecord = 1077;
constexpr std::int32_t kFibreRecord = 1096;
constexpr std::int32_t kSourceKindRecord = 1099;
constexpr std::int32_t kProgramRecord = 1104;
// A name written at offset 8 fills bytes 8 to 57, which is why the flags or colours after it begin
// at 58. Those offsets are literals and do not follow a change of this width.
constexpr std::size_t kNameWidth = 50;
// With the name starting at byte 4, the brightness byte falls at 516 and the contrast byte at 517.
constexpr std::size_t kFileNameWidth = 512;
// The two program strings fill bytes 4 to 25 and 26 to 47.
constexpr std::size_t kProgramStringWidth = 22;
constexpr const char* kProgramName = "Brennot";
constexpr const char* kRecordSetKind = "recording settings";

// Takes three bytes from `at`, so the colours at 60 and 63 end at byte 65 and the next flag can
// sit at 66.
void PutColor(StructSetRecordBuilder& b, std::size_t at, const ZoneColor& c)
{
    b.U8(at, c.red).U8(at + 1, c.green).U8(at + 2, c.blue);
}

/// One shape of an arena (owner 0) or a zone (owner 1).
void AddShape(StructSetWriter& set, const HZN_Shape& s, int owner, bool dynamicZone = false)
{
    // Kind 0 gives 1025 and kind 2 gives 1027; a kind outside the known range is written under the
    // id of kShapePolygon.
    const std::int32_t id = kFirstShapeRecord + (s.kind >= 0 && s.kind <= kShapePolygon ? s.kind : kShapePolygon);
    StructSetRecordBuilder b(id);
    b.U8(4, static_cast<std::uint8_t>(owner)).I32(8, s.combineOperation);
    if (id != kFreehandRecord) {
        // A dynamic zone's circle is placed on its LED or marker.
        const bool placed = dynamicZone && s.kind == kShapeCircle;
        // Only the position and the angle become zero for a placed circle; its half sizes still
        // come from the shape.
        b.F32(12, placed ? 0.0f : s.centerX).F32(16, placed ? 0.0f : s.centerY).F32(20, s.halfWidth);
        b.F32(24, s.halfHeight).F32(28, placed ? 0.0f : s.angle);
        set.Add(b);
        return;
    }
    // A freehand record has its angle at offset 12, where the other shapes have their centre x.
    // The reader makes the same distinction.
    b.F32(12, s.angle);
    set.Add(b);
    // The points in frame pixels, as drawn.
    const auto& f = static_cast<const HZN_FreehandShape&>(s);
    // When the outline is built and the counts agree, the points are taken as offsets from the
    // centre in units of the half size, and are turned back into pixels below. With centre 100 and
    // half width 40, a stored x of -0.5 is written as 80.
    const bool normalised = f.pointCount == f.PointCount() && !f.outline.empty();
    std::vector<std::uint8_t> points;
    points.reserve(f.points.size() * 8);
    auto put = [&points](float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        // Low byte first whatever the machine: 1.0f, which is 0x3F800000, goes out as 00 00 80 3F.
        for (int i = 0; i < 4; ++i) points.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    };
    for (const PointF& p : f.points) {
        put(normalised ? f.centerX + p.x * f.halfWidth : p.x);
        put(normalised ? f.centerY + p.y * f.halfHeight : p.y);
    }
    // Must come straight after the freehand record, since the reader looks for the points in the
    // very next record. Each point takes 8 bytes, so three points make a piece of 24.
    set.AddVariable(kPointsRecord, f.PointCount(), {points});
}

}  // namespace

void AddArenaToSettingsSet(SettingsContext ctx, int source, StructSetWriter& set)
{
    ChannelEngine* e = ctx.Engine(source);
    if (!e) return;
    // Held until the last zone is written, so the counts in the arena record agree with the shapes
    // and zones that follow it.
    std::lock_guard<ChannelEngine> guard(*e);
    const auto a = e->Arena().Access();
    if (!a) return;
    StructSetRecordBuilder b(kArenaRecord);
    b.I32(4, a->number).Text(8, a->name, kNameWidth);
    b.U8(58, a->outline ? 1 : 0).U8(59, a->fill ? 1 : 0);
    PutColor(b, 60, a->outlineColor);
    PutColor(b, 63, a->fillColor);
    // The reader uses the shape count to know how many of the following records belong to the
    // arena, and the zone count to limit how many zones it makes.
    b.U8(66, a->grouped ? 1 : 0).I32(68, a->ShapeCount()).I32(72, a->ZoneCount());
    set.Add(b);
    for (const auto& s : a->shapes) AddShape(set, *s, 0);
    for (int i = 0; i < a->ZoneCount(); ++i) {
        const HZN_BasicZOI& z = *a->Zone(i);
        // Null for a fixed zone. The result picks the record id and the layout from byte 66 on: a
        // dynamic zone has its LED and marker indices at 72 and 76, which pushes its shape count
        // to 80, while a fixed zone has it at 72.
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
        // Written before the next zone record, because the reader gives shapes to the zone record
        // they come after.
        for (const auto& s : z.shapes) AddShape(set, *s, 1, d != nullptr);
    }
}

namespace {

/// Records of the sections the text settings writer produces for `write`.
template <typename Write>
void AddFromText(SettingsContext ctx, StructSetWriter& set, Write write)
{
    // Each call uses its own writer, so the text that is split holds just the sections `write`
    // produced. A section for which AddSectionRecord returns false leaves no record in the set.
    TextSettingsWriter w(ctx);
    write(w);
    for (const TextSection& s : SplitTextSections(w.Text())) AddSectionRecord(s, set);
}

// Callers pass source 0 for sections whose values are common to the program.
void AddSection(SettingsContext ctx, StructSetWriter& set, int id, int source)
{
    AddFromText(ctx, set, [&](TextSettingsWriter& w) { w.WriteSettingsSection(id, source); });
}

void AddCommon(SettingsContext ctx, StructSetWriter& set)
{
    // The common record describes source 0 even when another source is recording; without an
    // engine there, the frame rate and tracking type fields are not set.
    ChannelEngine* first = ctx.Engine(0);
    StructSetRecordBuilder common(kCommonRecord);
    common.I32(4, kCommonVersion).I32(8, ctx.SourceCount());
    if (first)
        common.I32(12, GetSetting(setting::kCameraFrameRate, *first))
            .I32(20, GetSetting(setting::kTrackingType, *first));
    common.I32(16, GetSetting(setting::kFilePlaySpeed, ctx));
    set.Add(common);
}

void AddRecordingFolder(SettingsContext ctx, StructSetWriter& set)
{
    const std::string path = GetTextSetting(setting::kRecordingFolder, ctx);
    std::vector<std::uint8_t> bytes(path.begin(), path.end());
    // The terminating NUL is added only to a non-empty path: "a/b" gives a piece of 4 bytes, an
    // empty folder a piece of none.
    if (!bytes.empty()) bytes.push_back(0);
    set.AddVariable(setting::kRecordingFolder.binaryRecord, TextSettingLength(path), {bytes});
}

void AddProgramStrings(StructSetWriter& set)
{
    StructSetRecordBuilder b(kProgramRecord);
    b.Text(4, kProgramName, kProgramStringWidth).Text(4 + kProgramStringWidth, kRecordSetKind, kProgramStringWidth);
    set.Add(b);
}

void AddView(SettingsContext ctx, StructSetWriter& set, int source)
{
    // The engine is used without a test, so the source must be in use; BuildRecordingSettingsSet
    // checks this before it gets here.
    ChannelEngine* e = ctx.Engine(source);
    const SourceChannel* slot = ctx.Slot(source);
    std::lock_guard<ChannelEngine> guard(*e);
    // The sizes of these lists go into the view record, and the reader applies no more sequences
    // and events than the record announces.
    const SourceRecords& r = ctx.records.sources[static_cast<std::size_t>(source)];
    StructSetRecordBuilder view(kViewRecord);
    view.I32(4, source)
        .I32(8, slot ? slot->GetInputKind() : kInputNone)
        .I32(12, GetSetting(setting::kCameraFrameRate, *e))
        .I32(16, e->Arena().Access() ? 1 : 0)
        .F32(20, static_cast<float>(GetDecimalSetting(setting::kSceneTransparency, *e)))
        .I32(24, static_cast<std::int32_t>(r.sequences.size()))
        .I32(28, static_cast<std::int32_t>(r.events.size()));
    set.Add(view);
    StructSetRecordBuilder kind(kSourceKindRecord);
    // A photometry source's kind is its wavelength code: its view (1 465 nm,
    // 2 560 nm, 3 410 nm); 0 behaviour.
    kind.I32(4, source).I32(8, e->Source().GetSourceRole() == kRolePhotometry ? source : 0);
    set.Add(kind);
}

void AddCamera(SettingsContext ctx, StructSetWriter& set, int source)
{
    SourceChannel* slot = ctx.Slot(source);
    CameraDevice* cam = slot ? slot->Camera() : nullptr;
    // A source without a connected camera gets no camera record; otherwise the first matching
    // model decides, so at most one is written.
    if (!cam || !cam->HasConnection()) return;
    if (cam->IsFireflyMvColor())
        AddSection(ctx, set, section::kCameraFireflyColor, source);
    else if (cam->IsFireflyMvMono())
        AddSection(ctx, set, section::kCameraFireflyMono, source);
    else if (cam->IsGrasshopper3())
        AddSection(ctx, set, section::kCameraGrasshopper, source);
}

/// The file settings: the source's video file, its brightness and contrast
/// in tenths.
void AddFileSettings(SettingsContext ctx, StructSetWriter& set, int source)
{
    ChannelEngine* e = ctx.Engine(source);
    auto tenths = [](double v) {
        // Rounded to the nearest tenth and held to one byte: 1.25 becomes 13, 30.0 would be 300
        // and becomes 255, and a negative value becomes 0.
        return static_cast<std::uint8_t>(std::clamp<long long>(std::llround(v * 10.0), 0, 255));
    };
    StructSetRecordBuilder b(section::kFileSettings);
    b.Text(4, e->Files().GetVideoFileName(), kFileNameWidth);
    b.U8(4 + kFileNameWidth, tenths(GetDecimalSetting(setting::kFileBrightness, *e)))
        .U8(5 + kFileNameWidth, tenths(GetDecimalSetting(setting::kFileContrast, *e)));
    set.Add(b);
}

/// One record per fibre: its number and its three time constants.
void AddFibres(SettingsContext ctx, StructSetWriter& set, int source)
{
    ChannelEngine* e = ctx.Engine(source);
    std::lock_guard<ChannelEngine> guard(*e);
    const auto a = e->Arena().Access();
    if (!a) return;
    const auto& fibres = ctx.records.sources[static_cast<std::size_t>(source)].fibres;
    for (int i = 0; i < a->ZoneCount(); ++i) {
        // There is one record per arena zone, not per stored fibre. With four zones and two stored
        // fibres, records 2 and 3 carry the default time constants.
        const FibreRecord f = i < static_cast<int>(fibres.size()) ? fibres[static_cast<std::size_t>(i)] : FibreRecord{};
        StructSetRecordBuilder b(kFibreRecord);
        b.I32(4, i).F64(8, f.tau0).F64(16, f.tau1).F64(24, f.tau2);
        set.Add(b);
    }
}

void AddElementsAndEvents(SettingsContext ctx, StructSetWriter& set, int source)
{
    CaptureProgramElements(ctx);  // the global combinations and input events as the program has them
    AddFromText(ctx, set, [&](TextSettingsWriter& w) {
        w.WriteTrackingEventSections(source);
        w.WriteSourceCombinationSections(source);
        w.WriteGlobalCombinationSections();
    });
    // These records are filled directly from the list that CaptureProgramElements refreshed above,
    // so that call has to come first. The line number sits at 64, the next multiple of 4 after the
    // flag at 61.
    for (const InputEventRecord& ev : ctx.records.inputEvents) {
        StructSetRecordBuilder b(section::kInputEvent);
        b.I32(4, ev.number).Text(8, ev.name, kNameWidth);
        b.U8(58, ev.color.red).U8(59, ev.color.green).U8(60, ev.color.blue).U8(61, ev.animate ? 1 : 0);
        b.I32(64, ev.line);
        set.Add(b);
    }
}

void AddProgramTail(SettingsContext ctx, StructSetWriter& set)
{
    // Rig and sender records depend on the program having a rig or a sender; the common events
    // section is requested in either case.
    if (ctx.records.threeD.rigExists) {
        const CameraRigRecord& rig = ctx.records.threeD.rig;
        AddRigCalibrationSettings(rig, set);
        AddSection(ctx, set, section::kReconstruct3D, 0);
        AddRigDisplayRecords(rig, ctx.SourceCount(), set);
        AddFromText(ctx, set, [](TextSettingsWriter& w) { w.Write3DConnectionSections(); });
        AddRigCalibration(rig, ctx.SourceCount(), set);
    }
    if (ctx.records.sender.exists) AddFromText(ctx, set, [](TextSettingsWriter& w) { w.WriteExtSenderSection(); });
    AddSection(ctx, set, section::kCommonEvents, 0);
}

void AddBehaviourSource(SettingsContext ctx, StructSetWriter& set, int source)
{
    using namespace section;
    ChannelEngine* e = ctx.Engine(source);
    AddFileSettings(ctx, set, source);
    for (int id : {kDvr, kSyncOutputs, kCalib, kCalibOneBar, kCalibTwoBars, kJitter, kBody})
        AddSection(ctx, set, id, source);
    // The three output sections are written for source 0 alone, matching the reader, which applies
    // them to source 0 alone.
    if (source == 0) AddSection(ctx, set, kBodyOutputs, source);
    AddSection(ctx, set, kLedGeneral, source);
    AddSection(ctx, set, kLedSingle, source);
    if (source == 0) AddSection(ctx, set, kLedOutputs, source);
    AddFromText(ctx, set, [&](TextSettingsWriter& w) { w.WriteLedConnectionSections(source); });
    AddSection(ctx, set, kMarkerGeneral, source);
    AddSection(ctx, set, kMarkerSingle, source);
    if (source == 0) AddSection(ctx, set, kMarkerOutputs, source);
    AddFromText(ctx, set, [&](TextSettingsWriter& w) { w.WriteMarkerConnectionSections(source); });
    for (int id : {kDrawing, kLedAvgCentGrav, kMarkerAvgCentGrav}) AddSection(ctx, set, id, source);
    AddArenaToSettingsSet(ctx, source, set);
    bool arena;
    {
        // Taken just long enough to learn whether an arena exists; the scope ends before the text
        // writer runs.
        std::lock_guard<ChannelEngine> guard(*e);
        arena = e->Arena().Access().Get() != nullptr;
    }
    if (arena) AddFromText(ctx, set, [&](TextSettingsWriter& w) { w.WriteZoneSeqSections(source); });
    e->Background().AddBackgroundToSettingsSet(set);
    AddElementsAndEvents(ctx, set, source);
    // Speed window and frame size are requested from source 0 because they are common values; the
    // marker sections come from the recording source.
    for (int id : {kSpeedWindow, kFrameSize, kMarkerSensitivity, kMarkerColorRanges, kMarkerSizes})
        AddSection(ctx, set, id, id == kSpeedWindow || id == kFrameSize ? 0 : source);
    AddProgramTail(ctx, set);
}

void AddPhotometrySource(SettingsContext ctx, StructSetWriter& set, int source)
{
    using namespace section;
    ChannelEngine* e = ctx.Engine(source);
    AddFileSettings(ctx, set, source);
    AddSection(ctx, set, kSyncOutputs, source);
    AddSection(ctx, set, kDvr, source);
    // The arena precedes the fibres, whose records are numbered by its zones. No tracker,
    // calibration or rig sections are written on this path.
    AddArenaToSettingsSet(ctx, source, set);
    AddFibres(ctx, set, source);
    AddFromText(ctx, set, [&](TextSettingsWriter& w) { w.WritePhotoVisualizSection(source); });
    e->Background().AddBackgroundToSettingsSet(set);
    AddElementsAndEvents(ctx, set, source);
    AddSection(ctx, set, kSpeedWindow, 0);
    AddSection(ctx, set, kFrameSize, 0);
    AddSection(ctx, set, kCommonEvents, 0);
}

}  // namespace

std::vector<std::uint8_t> BuildRecordingSettingsSet(SettingsContext ctx, int source)
{
    ChannelEngine* e = ctx.Engine(source);
    // An empty block is the answer for a source that is not in use or out of range; `source`
    // indexes the records below.
    if (!e || source < 0 || source >= kMaxSources) return {};
    // The records name the engine's own events, sequences, combinations and
    // connections.
    {
        std::lock_guard<ChannelEngine> guard(*e);
        // Must run before AddView, which writes the sizes of the sequence and event lists
        // refreshed here.
        CaptureSourceElements(*e, ctx.records.sources[static_cast<std::size_t>(source)]);
    }
    const bool photometry = e->Source().GetSourceRole() == kRolePhotometry;
    StructSetWriter set;
    AddCommon(ctx, set);
    // Common sections are requested with source 0, whichever source is being recorded.
    for (int id : {section::kCompression, section::kExperimentCommon}) AddSection(ctx, set, id, 0);
    AddRecordingFolder(ctx, set);
    AddSection(ctx, set, section::kConditions, 0);
    AddProgramStrings(set);
    // The trigger box and its LEDs are recorded for a photometry source only, and then only in a
    // camera configuration with the box open.
    if (photometry && ctx.IsCameraConfiguration() && ctx.IsTriggerBoxOpen()) {
        AddTriggerBoxRecord(set);
        AddFromText(ctx, set, [](TextSettingsWriter& w) { w.WritePhotoLedSections(); });
    }
    AddView(ctx, set, source);
    AddCamera(ctx, set, source);
    if (photometry)
        AddPhotometrySource(ctx, set, source);
    else
        AddBehaviourSource(ctx, set, source);
    return set.Block();
}

bool HandSettingsSetToRecorder(SettingsContext ctx, int source)
{
    ChannelEngine* e = ctx.Engine(source);
    if (!e) return false;
    // Built completely before the recorder is touched, then moved into it. False is returned only
    // for a source without an engine.
    std::vector<std::uint8_t> block = BuildRecordingSettingsSet(ctx, source);
    e->Recording().SetSettingsRecordSet(std::move(block));
    return true;
}

}  // namespace brennot::settings

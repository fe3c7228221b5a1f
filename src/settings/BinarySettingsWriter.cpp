/*
 * Builds the binary settings image in memory and keeps a settings file up to date with it. A full
 * save walks the program's records, then each source's, then the remaining program records; each
 * one goes through a single routine that fills a payload, puts the mark and type before it and
 * notes its position for the record index. Payloads come either from a section layout, which takes
 * values in text order, or from code that writes the bytes field by field. A single record can
 * also be rebuilt alone and written over its old bytes, which works only while the index still
 * describes the file and the size is the same. Engine elements are captured into the context's
 * records before a writer runs, because many lists are read from there.
 */
#include "settings/BinarySettingsWriter.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "platform/FileOps.h"
#include "settings/BinarySettingsFormat.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsEngineElements.h"
#include "settings/TextSettingsWriter.h"

namespace brennot::settings {

using platform::ByteWriter;

namespace {

// Width of the name field in connection, combination, input event and tracking event records. The
// fields behind a name sit at fixed offsets, so another width would shift them and change the
// record size. Sequences (50), photometry LEDs (36) and the sender's peer (20) use widths of their
// own.
constexpr std::size_t kNameBytes = 52;

void Colour(ByteWriter& w, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    w.U8(r);
    w.U8(g);
    w.U8(b);
}
void Colour(ByteWriter& w, const RgbValue& c) { Colour(w, c.red, c.green, c.blue); }

template <class Getter>
void ColourOf(ByteWriter& w, Getter getter)
{
    std::uint8_t r = 0, g = 0, b = 0;
    getter(r, g, b);
    Colour(w, r, g, b);
}

void Byte(ByteWriter& w, bool v) { w.U8(v ? 1 : 0); }

/// Object `index`'s colour of an indexed colour record.
void SettingColourBytes(ByteWriter& w, const SettingRecord& setting, const ChannelEngine& engine, int index)
{
    const SettingRgb c = GetSettingColour(setting, engine, index);
    Colour(w, c[0], c[1], c[2]);
}

int Flag(bool v) { return v ? 1 : 0; }

template <class Getter>
RgbValue Rgb(Getter getter)
{
    RgbValue c;
    getter(c.red, c.green, c.blue);
    return c;
}

/// The colour of a colour check box's setting.
RgbValue ColourOf(const SettingRecord& setting, const ChannelEngine& engine)
{
    const SettingRgb c = GetSettingColour(setting, engine);
    return {c[0], c[1], c[2]};
}

// Shared by the global combinations, which pass 0 as `first`, and a source's own, which pass the
// source index. The size is constant: 12 bytes of numbers, 52 of name, 4 for the operation, 24 for
// the two operands, 12 for the output and 4 for colour and animation, 108 in all. A combination
// can therefore be rewritten in place whatever its name.
void Combination(ByteWriter& w, const CombinationRecord& c, int first, int index)
{
    w.I32(first);
    w.I32(index);
    w.I32(c.number);
    w.FixedString(c.name, kNameBytes);
    w.I32(c.operation);
    for (const CombinationOperand* o : {&c.first, &c.second}) {
        w.I32(o->event);
        w.I32(o->view);
        w.I32(o->type);
    }
    w.I32(c.outputLine);
    w.I32(c.signalType);
    w.F32(static_cast<float>(c.pulseDuration));
    Colour(w, c.color);
    Byte(w, c.animate);
}

// LED and marker connections share this form; only the record type tells them apart. The spare
// byte after the three colour bytes rounds the record to 76 bytes: 12 + 52 + 8 + 4.
void Connection(ByteWriter& w, int source, int index, const ConnectionRecord& c)
{
    w.I32(source);
    w.I32(index);
    w.I32(c.id);
    w.FixedString(c.name, kNameBytes);
    w.I32(c.first);
    w.I32(c.second);
    Colour(w, c.color);
    w.Zeros(1);
}

/// The MPEG quality a file keeps: that of the first source with a video
/// file loaded, else that of the first source.
int QualityToSave(const SettingsContext& ctx)
{
    // A null engine for that index means no source has a file to speak for the quality. Source 0
    // then decides, and with no engine at all the value is 0, so the record can still be written.
    ChannelEngine* e = ctx.Engine(ctx.sources.FirstLoadedFileSourceIndex());
    if (!e) e = ctx.Engine(0);
    if (!e) return 0;
    return GetSetting(setting::kMpeg4Quality, *e);
}

}  // namespace

// Adds one section record's values to `p`, whose layout expects them in this order and of these
// kinds; swapping two calls changes what a reader gets. Where the element does not exist,
// kNoElement is returned before the first value is added, and WritePayload then reports that there
// is no record.
BinarySettingsWriter::Filled BinarySettingsWriter::SectionValues(SectionPayloadWriter& p, std::uint16_t type, int view,
                                                                 int sub)
{
    // The values in the order of their text section's lines.
    const ProgramRecords& rec = ctx_.records;
    // The types in this first switch describe the whole program but take their engine values from
    // source 0. Without that engine fixed defaults are written, for instance 640 by 480 for the
    // frame size, so these records do not depend on a source being there.
    ChannelEngine* first = ctx_.Engine(0);
    switch (type) {
    case 10095: p.Int(QualityToSave(ctx_)); return Filled::kYes;
    case 10037: p.Real(first ? GetDecimalSetting(setting::kSpeedAveraging, *first) : 0.0); return Filled::kYes;
    case 10039:
        p.Int(first ? first->GetFrameWidth() : 640).Int(first ? first->GetFrameHeight() : 480);
        return Filled::kYes;
    case 10003:
        p.Int(first ? GetSetting(setting::kCoordsSendMode, *first) : 0)
            .Int(first ? GetSetting(setting::kSingleAnimal, *first) : 0);
        return Filled::kYes;
    case 10085:
        // The five start settings come before the five stop settings, in matching order:
        // condition, hours, minutes, seconds, input. The list order is the record's order.
        for (const SettingRecord* c :
             {&setting::kStartCondition, &setting::kStartHours, &setting::kStartMinutes, &setting::kStartSeconds,
              &setting::kStartInput, &setting::kStopCondition, &setting::kStopHours, &setting::kStopMinutes,
              &setting::kStopSeconds, &setting::kStopInput})
            p.Int(GetSetting(*c, ctx_));
        return Filled::kYes;
    case 10091: p.Int(Flag(rec.groupNameBottomLeft)).Int(Flag(rec.groupBackgroundWhite)); return Filled::kYes;
    case 10001: p.Int(QualityToSave(ctx_)); return Filled::kYes;
    default: break;
    }

    // From here on the record belongs to one source. The program-wide types have already returned,
    // which is why they can be asked for with a view of -1.
    const int s = view;
    const SourceChannel* slot = ctx_.Slot(s);
    ChannelEngine* e = ctx_.Engine(s);
    if (!slot || !e) return Filled::kNoElement;
    const SourceRecords& sr = rec.sources[s];
    const auto arena = e->Arena().Access();
    switch (type) {
    case 10103:
        p.Int(s)
            .Int(slot->GetInputKind())
            .Int(GetSetting(setting::kCameraFrameRate, *e))
            .Int(arena ? 1 : 0)
            .Real(GetDecimalSetting(setting::kSceneTransparency, ctx_));
        p.Int(static_cast<int>(sr.sequences.size())).Int(static_cast<int>(sr.events.size()));
        break;
    case 10079:
    case 10081:
    case 10108: {
        // The camera's own values while it is connected; else what a file
        // left for it.
        CameraSettingsRecord c = sr.camera;
        // With a live connection the gain, brightness, shutter and the like are read from the
        // device, but the frame rate is still taken from the setting and replaces whatever
        // ReadSettings gave. Without a connection the stored record is used unchanged, so values
        // loaded earlier survive a save.
        if (CameraDevice* cam = slot->Camera(); cam && cam->HasConnection()) {
            c = cam->ReadSettings();
            c.frameRate = GetSetting(setting::kCameraFrameRate, *e);
        }
        p.Int(c.frameRate).Int(e->GetFrameWidth()).Int(e->GetFrameHeight());
        const auto value = [&c](const SettingRecord& s) { return static_cast<int>(GetCameraSetting(s, c)); };
        p.Int(value(setting::kCameraGain)).Int(value(setting::kCameraAutoBrightness));
        p.Int(value(setting::kCameraBrightness));
        // The two white balance values belong to type 10079 only. The other two camera types go
        // straight from brightness to shutter, so their payloads are shorter and the three types
        // cannot stand in for each other.
        if (type == 10079) p.Int(value(setting::kCameraWhiteRed)).Int(value(setting::kCameraWhiteBlue));
        p.Real(GetCameraSetting(setting::kCameraShutter, c));
        break;
    }
    case 10008:
        p.Real(GetDecimalSetting(setting::kFileBrightness, *e)).Real(GetDecimalSetting(setting::kFileContrast, *e));
        break;
    case 10041: p.Int(GetSetting(setting::kSyncPulseInterval, *e)); break;
    case 10111:
        p.Int(GetSetting(setting::kRecordTrackingCoords, *e)).Int(GetSetting(setting::kCoordsFileType, *e));
        p.Int(GetSetting(setting::kTimecodeShown, *e)).Int(GetSetting(setting::kShowFrameNumber, *e));
        p.Int(GetSetting(setting::kTimecodeCorner, *e)).Int(GetSetting(setting::kTimecodeFormat, *e));
        p.Colour(ColourOf(setting::kTimecodeShown, *e));
        p.Int(GetSetting(setting::kFileNameShown, *e)).Int(GetSetting(setting::kFileNameCorner, *e));
        p.Colour(ColourOf(setting::kFileNameShown, *e));
        p.Int(GetSetting(setting::kSyncTagShown, *e)).Int(GetSetting(setting::kSyncTagCorner, *e));
        p.Colour(ColourOf(setting::kSyncTagShown, *e));
        break;
    case 10010:
        p.Int(GetSetting(setting::kUseCalibration, *e))
            .Int(GetSetting(setting::kCalibUnits, *e))
            .Int(GetSetting(setting::kCalibType, *e))
            .Colour(ColourOf(setting::kCalibBarColour, *e));
        break;
    case 10011: {
        const auto v = e->Calibration().GetCalibBarEnds();
        p.Quad(v[0], v[1], v[2], v[3]).Real(GetDecimalSetting(setting::kCalibBarLength, *e));
        break;
    }
    // The horizontal bar's ends and length come first, then the vertical bar's. Each length
    // follows its own four end values.
    case 10012: {
        const auto h = e->Calibration().GetCalibHorizBarEnds();
        const auto v = e->Calibration().GetCalibVertBarEnds();
        p.Quad(h[0], h[1], h[2], h[3]).Real(GetDecimalSetting(setting::kCalibHorzBarLength, *e));
        p.Quad(v[0], v[1], v[2], v[3]).Real(GetDecimalSetting(setting::kCalibVertBarLength, *e));
        break;
    }
    case 10087: p.Int(GetSetting(setting::kJitterDetection, *e)); break;
    case 10072:
        p.Int(GetSetting(setting::kObjectVsBackground, *e))
            .Int(GetSetting(setting::kBodyThreshold, *e))
            .Int(GetSetting(setting::kContourTreatment, *e));
        p.Int(GetSetting(setting::kBodyDetailFilter, *e))
            .Int(GetSetting(setting::kBodyCloseContour, *e))
            .Int(GetSetting(setting::kBodyMinArea, *e));
        p.Int(GetSetting(setting::kBodyMaxArea, *e))
            .Int(GetSetting(setting::kMotionMeasure, *e))
            .Int(GetSetting(setting::kUseBackground, *e));
        p.Colour(ColourOf(setting::kBodyTrackColour, *e)).Colour(ColourOf(setting::kShowCentGrav, *e));
        p.Colour(ColourOf(setting::kShowContour, *e)).Colour(ColourOf(setting::kFillContour, *e));
        break;
    case 10034:
        p.Int(GetSetting(setting::kSendBodyCentGrav, *e)).Int(GetSetting(setting::kSendMotionMeasure, *e));
        break;
    case 10073:
        p.Int(GetSetting(setting::kLedCount, *e))
            .Int(GetSetting(setting::kLedPureColours, *e))
            .Int(GetSetting(setting::kLedFilterDetails, *e));
        p.Int(GetSetting(setting::kLedMinArea, *e))
            .Int(GetSetting(setting::kLedMaxArea, *e))
            .Int(GetSetting(setting::kLedThreshold, *e));
        break;
    case 10092:
        p.Int(kMarkerCount)
            .Int(GetSetting(setting::kMarkerDefaultColours, *e))
            .Int(GetSetting(setting::kMarkerFilterDetails, *e));
        break;
    case 10102: {
        p.Int(GetSetting(setting::kConnectTrackPoints, *e))
            .Int(GetSetting(setting::kShowWholeTrack, *e))
            .Int(GetSetting(setting::kTrackPointsToShow, *e));
        p.Int(GetSetting(setting::kShowTrackPoints, *e))
            .Int(GetSetting(setting::kShowConnections, *e))
            .Int(GetSetting(setting::kShowCentGrav, *e));
        p.Int(GetSetting(setting::kCentGravShape, *e))
            .Int(GetSetting(setting::kCentGravSize, *e))
            .Int(GetSetting(setting::kShowAveragedCentGrav, *e));
        p.Colour(ColourOf(setting::kShowAveragedCentGrav, *e));
        p.Int(GetSetting(setting::kShowTrackingWindow, *e)).Colour(ColourOf(setting::kShowTrackingWindow, *e));
        p.Int(GetSetting(setting::kShowContour, *e))
            .Int(GetSetting(setting::kFillContour, *e))
            .Int(GetSetting(setting::kFillAllObjects, *e));
        p.Colour(ColourOf(setting::kFillAllObjects, *e));
        // The two transparencies are read from the context and not from this source's engine, so
        // every source's drawing record repeats the same program-wide values.
        p.Int(GetSetting(setting::kStaticZoneColor, *e))
            .Real(GetDecimalSetting(setting::kObjectTransparency, ctx_))
            .Real(GetDecimalSetting(setting::kTrajectoryTransparency, ctx_));
        break;
    }
    case 10104: {
        using namespace setting;
        // The source number counts from 1 here, unlike record 10103, which stores the index from
        // 0: source index 0 is written as 1.
        p.Int(s + 1).Int(GetSetting(kPhotoShowHeatMaps, *e)).Int(GetSetting(kPhotoHeatMapSource, *e));
        p.Int(GetSetting(kPhotoShowBaselines, *e))
            .Real(GetDecimalSetting(kPhotoBrightness, *e))
            .Real(GetDecimalSetting(kPhotoContrast, *e));
        p.Int(GetSetting(kPhotoRawAutoY, *e))
            .Real(GetDecimalSetting(kPhotoRawMin, *e))
            .Real(GetDecimalSetting(kPhotoRawMax, *e));
        p.Int(GetSetting(kPhotoComputedAutoY, *e))
            .Real(GetDecimalSetting(kPhotoComputedMin, *e))
            .Real(GetDecimalSetting(kPhotoComputedMax, *e));
        break;
    }
    case 10022: {
        // A source without an arena has no scene record at all, rather than one filled with
        // defaults.
        if (!arena) return Filled::kNoElement;
        const ZoneColor& oc = arena->outlineColor;
        const ZoneColor& fc = arena->fillColor;
        p.Int(arena->number).Text(arena->name).Int(Flag(arena->outline)).Int(Flag(arena->fill));
        p.Colour(oc.red, oc.green, oc.blue).Colour(fc.red, fc.green, fc.blue);
        p.Int(Flag(arena->grouped)).Int(arena->ShapeCount()).Int(arena->ZoneCount());
        break;
    }
    case 10076:
    case 10077: {
        const HZN_BasicZOI* z = arena ? arena->Zone(sub) : nullptr;
        // The zone's kind must agree with the record type: a basic zone asked for as 10077 gives
        // no record. This check is also what makes the cast to HZN_DynamicZOI below valid.
        if (!z || z->kind != (type == 10076 ? kZoneBasic : kZoneDynamic)) return Filled::kNoElement;
        const ZoneColor& oc = z->outlineColor;
        const ZoneColor& fc = z->fillColor;
        p.Int(z->number).Text(z->name).Int(Flag(z->outline)).Int(Flag(z->fill));
        p.Colour(oc.red, oc.green, oc.blue).Colour(fc.red, fc.green, fc.blue);
        if (type == 10076) {
            // The two kinds differ only in this middle part. Basic zones keep grouping, hiding and
            // threshold; dynamic zones keep the threshold and the LED and marker they are tied to.
            // The shape count closes both.
            p.Int(Flag(z->grouped)).Int(Flag(z->hidden)).Int(z->threshold);
        } else {
            const auto* d = static_cast<const HZN_DynamicZOI*>(z);
            p.Int(z->threshold).Int(d->ledIndex).Int(d->markerIndex);
        }
        p.Int(z->ShapeCount());
        break;
    }
    default: return Filled::kNoElement;  // an older form, only ever read
    }
    return Filled::kYes;
}

// Fills `w` with the payload of one record, without its mark and type, and returns false if the
// set-up has no such element. `view` is the source, `sub` the element in its list and `third` an
// item inside that element; -1 stands for a part the type does not use. The tests run from older
// forms to section layouts, then program records and last the source records, and the first that
// knows the type decides.
bool BinarySettingsWriter::WritePayload(ByteWriter& w, std::uint16_t type, int view, int sub, int third)
{
    // An older form found in a file is rewritten in place as the fields of
    // the current record it holds.
    if (const OlderRecordForm* form = FindOlderRecordForm(type); form && form->fromCurrentSettings) {
        // The current record is built by a recursive call and its fields are copied to their older
        // offsets. The buffer starts as zeros, so bytes that no field covers stay 0. Each such
        // older type needs an entry in FindRecordLayout, since its fixed size gives the buffer
        // length, and each field's offset plus size must lie inside both payloads.
        ByteWriter current;
        if (!WritePayload(current, form->current, view, sub, third)) return false;
        std::vector<std::uint8_t> older(static_cast<std::size_t>(FindRecordLayout(type)->fixedSize), 0);
        for (const OlderRecordField& c : form->fields)
            std::memcpy(older.data() + c.older, current.data().data() + c.current, c.size);
        if (type == 10009) older[0] = 1;  // its own word: the AVI output, always on
        w.Bytes(older);
        return true;
    }
    if (type == 10055) {
        // The oldest drawing record: no track points and no colouring by zone.
        ByteWriter current;
        if (!WritePayload(current, 10102, view, sub, third)) return false;
        std::vector<std::uint8_t> older = current.Take();
        // Bytes 38 and 46 are fixed offsets into the 10102 payload. If the order or kinds of the
        // values in 10102 change, these two must be worked out again, or other settings would be
        // cleared. The length stays that of 10102.
        older[38] = 0;
        older[46] = 0;
        w.Bytes(older);
        return true;
    }
    if (const SectionLayout* layout = FindSectionLayout(type)) {
        SectionPayloadWriter p(*layout, view, sub, third);
        if (SectionValues(p, type, view, sub) == Filled::kNoElement) return false;
        // Every value the record's lines ask for, each of its line's kind.
        assert(p.Ok());
        // An empty payload counts as no record, because callers such as UpdateBinarySettingsRecord
        // take an empty result to mean just that.
        const std::vector<std::uint8_t> payload = p.Take();
        w.Bytes(payload);
        return !payload.empty();
    }
    const ProgramRecords& rec = ctx_.records;
    ChannelEngine* first = ctx_.Engine(0);
    switch (type) {
    case 10000:
        // Twenty bytes: version, source count, camera frame rate, play speed and tracking type.
        // Frame rate and tracking type are those of source 0, or 0 without it.
        w.I32(kBinaryVersion);
        w.I32(ctx_.SourceCount());
        w.I32(first ? GetSetting(setting::kCameraFrameRate, *first) : 0);
        w.I32(GetSetting(setting::kFilePlaySpeed, ctx_));
        w.I32(first ? GetSetting(setting::kTrackingType, *first) : 0);
        return true;
    case 10094:
        w.I32(GetSetting(setting::kInterruptEventsWhenLost, ctx_));
        w.I32(GetSetting(setting::kInterruptWait, ctx_));
        return true;
    case 10075: Byte(w, GetSetting(setting::kComputeEventsWhenArmed, ctx_) != 0); return true;
    case 10060:
        w.I32(rec.sender.kind);
        // An empty peer name is stored as the word NoName, so the field is not blank. The field is
        // 20 bytes wide whichever name it holds.
        w.FixedString(rec.sender.peer.empty() ? std::string("NoName") : rec.sender.peer, 20);
        return true;
    case 10071: {
        // The eight leading zeros are reserved space. With them the record is 40 bytes: 8 + 16 for
        // the thresholds + 8 for the two sizes + 5 flags + 3 of padding.
        w.Zeros(8);
        w.F64(GetDecimalSetting(setting::kReconstructionThreshold, ctx_));
        w.F64(GetDecimalSetting(setting::kReconstructionPreciseThreshold, ctx_));
        w.I32(GetSetting(setting::k3DPointSize, ctx_));
        w.I32(GetSetting(setting::k3DConnectionWidth, ctx_));
        for (const SettingRecord* s :
             {&setting::kAdvanced3DCalibration, &setting::kRecord3DOnline, &setting::kDataSource2D,
              &setting::kConnect3DPoints, &setting::kShow3DTrajectory})
            w.U8(static_cast<std::uint8_t>(GetSetting(*s, ctx_)));
        w.Zeros(3);
        return true;
    }
    case 10061: {
        // `sub` is a position in the list, not the connection's own number; both are stored. A
        // position outside the list, as after a deletion, yields no record instead of reading past
        // the end.
        if (sub < 0 || sub >= static_cast<int>(rec.threeD.connections.size())) return false;
        const Connection3DRecord& c = rec.threeD.connections[sub];
        w.I32(sub);
        w.I32(c.index);
        w.FixedString(c.name, kNameBytes);
        w.I32(c.first);
        w.I32(c.second);
        Colour(w, c.color);
        w.Zeros(1);
        return true;
    }
    case 10086: {
        if (sub < 0 || sub >= static_cast<int>(rec.inputEvents.size())) return false;
        const InputEventRecord& e = rec.inputEvents[sub];
        w.I32(sub);
        w.I32(e.number);
        w.FixedString(e.name, kNameBytes);
        w.I32(e.line);
        Colour(w, e.color);
        Byte(w, e.animate);
        return true;
    }
    case 10101:
        if (sub < 0 || sub >= static_cast<int>(rec.globalCombinations.size())) return false;
        Combination(w, rec.globalCombinations[sub], 0, sub);
        return true;
    case 10106: {
        if (sub < 0 || sub > 2) return false;
        // Only the current comes from a setting; name, maximum and enabled flag come from the
        // box's own table. Seven zeros behind the flag bring the record to 64 bytes: 4 + 36 + 16 +
        // 1 + 7.
        const TriggerBoxInterface::PhotoLed led = ctx_.PhotoLed(sub);
        w.I32(sub);
        w.FixedString(led.name, 36);
        w.F64(GetDecimalSetting(setting::kPhotoLedCurrent, ctx_, sub));
        w.F64(led.maximum);
        Byte(w, led.enabled);
        w.Zeros(7);
        return true;
    }
    default: break;
    }

    const int s = view;
    SourceChannel* slot = ctx_.Slot(s);
    ChannelEngine* e = ctx_.Engine(s);
    // All types below need a live source, so a view with no slot or no engine ends here with no
    // record.
    if (!slot || !e) return false;
    const SourceRecords& sr = rec.sources[s];
    const auto arena = e->Arena().Access();
    switch (type) {
    case 10016: {
        w.I32(s);
        w.I32(kLedCount);
        // The data lies in blocks by property, not LED by LED: the active colours of all LEDs,
        // then track, centre of gravity, contour and fill colours, and at the end one enabled byte
        // each. With n LEDs that makes 8 + 15n + n bytes, so the size changes only with kLedCount.
        for (int i = 0; i < kLedCount; ++i) SettingColourBytes(w, setting::kLedActive, *e, i);
        for (const SettingRecord* colour : {&setting::kLedTrackColour, &setting::kLedCentGravColour,
                                            &setting::kLedContourColour, &setting::kLedFillColour})
            for (int i = 0; i < kLedCount; ++i) SettingColourBytes(w, *colour, *e, i);
        for (int i = 0; i < kLedCount; ++i) Byte(w, GetSetting(setting::kLedActive, *e, i) != 0);
        return true;
    }
    case 10032:
    case 10020: {
        w.I32(s);
        w.I32(kLedCount);
        // Both types have the same bytes, source, count and one flag per LED; the type alone
        // chooses between the averaging and the sending selection.
        for (int i = 0; i < kLedCount; ++i)
            Byte(w, GetSetting(type == 10020 ? setting::kLedInAverage : setting::kSendLed, *e, i) != 0);
        return true;
    }
    case 10074:
        // The older marker record: count and source swapped, with the sizes of all markers.
        w.I32(kMarkerCount);
        w.I32(s);
        Byte(w, GetSetting(setting::kMarkerDefaultColours, *e) != 0);
        w.Zeros(3);
        w.I32(GetSetting(setting::kMarkerFilterDetails, *e));
        w.I32(e->Tracking().MarkerSettings().GetMarkersMinObjectSize());
        w.I32(e->Tracking().MarkerSettings().GetMarkersMaxObjectSize());
        return true;
    case 10018: {
        w.I32(s);
        w.I32(kMarkerCount);
        // Built in blocks like the LED record, with one more at the end: a threshold byte per
        // marker. With n markers the payload is 8 + 17n bytes.
        for (int i = 0; i < kMarkerCount; ++i) SettingColourBytes(w, setting::kMarkerActive, *e, i);
        for (const SettingRecord* colour : {&setting::kMarkerTrackColour, &setting::kMarkerCentGravColour,
                                            &setting::kMarkerContourColour, &setting::kMarkerFillColour})
            for (int i = 0; i < kMarkerCount; ++i) SettingColourBytes(w, *colour, *e, i);
        for (int i = 0; i < kMarkerCount; ++i) Byte(w, GetSetting(setting::kMarkerActive, *e, i) != 0);
        for (int i = 0; i < kMarkerCount; ++i)
            w.U8(static_cast<std::uint8_t>(GetSetting(setting::kMarkerThreshold, *e, i)));
        return true;
    }
    case 10043:
    case 10033:
    case 10021: {
        w.I32(s);
        w.I32(kMarkerCount);
        for (int i = 0; i < kMarkerCount; ++i) {
            // Sensitivities are stored as numbers and the two selections as 0 or 1, though all
            // three types have one byte per marker. A sensitivity has to lie between 0 and 255,
            // since the cast keeps the low eight bits only and 256 would become 0.
            if (type == 10043)
                w.U8(static_cast<std::uint8_t>(GetSetting(setting::kMarkerSensitivity, *e, i)));
            else
                Byte(w, GetSetting(type == 10021 ? setting::kMarkerInAverage : setting::kSendMarker, *e, i) != 0);
        }
        return true;
    }
    case 10065: {
        w.I32(s);
        w.I32(kMarkerCount);
        // Hue is the one value stored in two bytes per marker; the five blocks after it use one
        // byte each.
        for (int i = 0; i < kMarkerCount; ++i) w.I16(static_cast<std::int16_t>(GetSetting(setting::kMarkerHue, *e, i)));
        // Each byte block but the last is followed by a spare one.
        for (const SettingRecord* block :
             {&setting::kMarkerHueTolerance, &setting::kMarkerSaturation, &setting::kMarkerSaturationTolerance,
              &setting::kMarkerValue, &setting::kMarkerValueTolerance}) {
            for (int i = 0; i < kMarkerCount; ++i) w.U8(static_cast<std::uint8_t>(GetSetting(*block, *e, i)));
            // The test compares addresses, so it must name the last entry of the list above. If a
            // block is added behind it, the spare bytes would end up in the wrong places. For n
            // markers the whole record is 8 + 2n + 5n + 4n bytes.
            if (block != &setting::kMarkerValueTolerance) w.Zeros(kMarkerCount);
        }
        return true;
    }
    case 10093:
        w.I32(s);
        w.I32(kMarkerCount);
        for (const SettingRecord* size : {&setting::kMarkerMinSize, &setting::kMarkerMaxSize})
            for (int i = 0; i < kMarkerCount; ++i) w.I32(GetSetting(*size, *e, i));
        return true;
    case 10062:
    case 10063: {
        const auto& list = type == 10063 ? sr.ledConnections : sr.markerConnections;
        if (sub < 0 || sub >= static_cast<int>(list.size())) return false;
        Connection(w, s, sub, list[sub]);
        return true;
    }
    case 10025:
    case 10026:
    case 10027:
    case 10028: {
        if (!arena) return false;
        // A negative `sub` means the arena's own outline, otherwise it is the zone's position.
        // Both are handled as HZN_BasicZOI, so one path writes the shapes of either owner.
        const HZN_BasicZOI* owner = sub < 0 ? static_cast<const HZN_BasicZOI*>(arena.Get()) : arena->Zone(sub);
        if (!owner || third < 0 || third >= owner->ShapeCount()) return false;
        const HZN_Shape& shape = *owner->shapes[third];
        // The four types map to shape kinds 0 to 3 by their distance from 10025, so 10027 fits
        // only a shape of kind 2. The check also guarantees that what reaches the cast to
        // HZN_FreehandShape below is of kind 3.
        if (shape.kind != type - 10025) return false;
        w.I32(s);
        w.I32(sub);
        w.I32(third);
        w.I32(shape.combineOperation);
        if (type != 10028) {
            // A shape of kind 0 in a dynamic zone is stored with its centre and angle as 0, while
            // its half width and half height are kept. All other shapes keep their real position.
            const bool zeroed = owner->kind == kZoneDynamic && shape.kind == 0;
            w.F32(zeroed ? 0.0f : shape.centerX);
            w.F32(zeroed ? 0.0f : shape.centerY);
            w.F32(shape.halfWidth);
            w.F32(shape.halfHeight);
            w.F32(zeroed ? 0.0f : shape.angle);
            return true;
        }
        const auto& f = static_cast<const HZN_FreehandShape&>(shape);
        w.F32(f.angle);
        // Source, owner and shape index are written a second time, in front of the point list. The
        // fixed part is 36 bytes and each point adds 8, so a shape of 5 points takes 76 bytes and
        // one of 6 takes 84.
        w.I32(s);
        w.I32(sub);
        w.I32(third);
        w.I32(f.PointCount());
        // Points held relative to the centre are turned back into absolute positions: with centre
        // 100, half width 20 and x 0.5 the file gets 110. When the stored count differs from the
        // real one or there is no outline, the points are written as they are.
        const bool normalised = f.pointCount == f.PointCount() && !f.outline.empty();
        for (const PointF& p : f.points) {
            w.F32(normalised ? f.centerX + p.x * f.halfWidth : p.x);
            w.F32(normalised ? f.centerY + p.y * f.halfHeight : p.y);
        }
        return true;
    }
    case 10098: {
        if (sub < 0 || sub >= static_cast<int>(sr.fibres.size())) return false;
        w.I32(s);
        w.I32(sub);
        w.F64(sr.fibres[sub].tau0);
        w.F64(sr.fibres[sub].tau1);
        w.F64(sr.fibres[sub].tau2);
        return true;
    }
    case 10030: {
        if (sub < 0 || sub >= static_cast<int>(sr.sequences.size())) return false;
        const ZoneSequenceRecord& q = sr.sequences[sub];
        w.I32(s);
        w.I32(sub);
        // Four unused bytes between the position and the sequence's number; they are part of the
        // 76-byte layout.
        w.Zeros(4);
        w.I32(q.number);
        w.FixedString(q.name, 50);
        Colour(w, q.outlineColor);
        Colour(w, q.fillColor);
        Byte(w, q.outline);
        Byte(w, q.fill);
        w.Zeros(2);
        return true;
    }
    case 10090: {
        if (sub < 0 || sub >= static_cast<int>(sr.sequences.size())) return false;
        const ZoneSequenceRecord& q = sr.sequences[sub];
        // Here `third` is the place within the sequence, and the value written is the zone entry
        // held there. One record is needed per step, so order and repeated zones are both kept.
        if (third < 0 || third >= static_cast<int>(q.zones.size())) return false;
        w.I32(s);
        w.I32(sub);
        w.I32(third);
        w.I32(q.zones[third]);
        return true;
    }
    case 10100:
        if (sub < 0 || sub >= static_cast<int>(sr.combinations.size())) return false;
        Combination(w, sr.combinations[sub], s, sub);
        return true;
    case 10107: {
        if (sub < 0 || sub >= static_cast<int>(sr.events.size())) return false;
        const TrackingEventRecord& ev = sr.events[sub];
        // Targets 3 and 4 are the angle targets. Fields a target does not use are written as 0, so
        // leftovers of an earlier target do not reach the file: an event of target 0 keeps its
        // zone but has value, tolerance and photometry thresholds of 0.
        const bool angle = ev.target == 3 || ev.target == 4;
        w.I32(s);
        w.I32(sub);
        // Angles stay in radians here.
        w.F64(ev.target == 2 || angle ? ev.value : 0.0);
        w.F64(angle ? ev.tolerance : 0.0);  // used by the angle targets only
        w.I32(ev.number);
        w.FixedString(ev.name, kNameBytes);
        w.I32(ev.target);
        // The zone slot: a zone, a sequence, or the fibre of a photometry event.
        w.I32(ev.target == 0 || ev.target == 1 || ev.target == 6 ? ev.zone : 0);
        w.I32(ev.timeThreshold);
        w.I32(ev.condition);
        w.I32(ev.activeLed);
        w.I32(ev.activeMarker);
        w.I32(ev.target == 6 ? ev.dataSource : 0);
        // These four bytes move the next doubles from offset 108 to 112, a multiple of 8. The
        // whole record is 224 bytes.
        w.Zeros(4);
        w.F64(ev.target == 6 ? ev.rawThreshold : 0.0);
        w.F64(ev.target == 6 ? ev.dffThreshold : 0.0);
        for (int v : {ev.ledVectorStart, ev.ledVectorEnd, ev.markerVectorStart, ev.markerVectorEnd, ev.ledConnection1,
                      ev.ledConnection2, ev.markerConnection1, ev.markerConnection2})
            w.I32(v);
        w.I32(ev.headMode);
        w.I32(ev.headZone);
        w.F32(ev.headCorrection);
        // Left, right, nose, neck (the text order is left, right, neck, nose).
        for (const auto* h : {&ev.ledHead, &ev.markerHead}) {
            // Indexes 3 and 2 are swapped on purpose, because the arrays are held in the text
            // order. Writing them straight through would exchange nose and neck.
            w.I32((*h)[0]);
            w.I32((*h)[1]);
            w.I32((*h)[3]);
            w.I32((*h)[2]);
        }
        w.I32(ev.outputLine);
        w.I32(ev.signalType);
        w.F32(static_cast<float>(ev.pulseDuration));
        Colour(w, ev.color);
        Byte(w, ev.animate);
        Byte(w, ev.useAvgCentGrav);
        w.Zeros(3);
        return true;
    }
    default: return false;
    }
}

// Appends one record to the image, or nothing if the set-up lacks the element, so callers may ask
// for records that might not exist. Program records lock source 0's engine. WriteSource and
// WriteScene already hold the same engine when they call here, so its lock must allow being taken
// again by the same thread.
void BinarySettingsWriter::Record(std::uint16_t type, int view, int sub, int third)
{
    ByteWriter payload;
    ChannelEngine* e = ctx_.Engine(view >= 0 ? view : 0);
    {
        std::unique_lock<ChannelEngine> lock;
        if (e) lock = std::unique_lock<ChannelEngine>(*e);
        if (!WritePayload(payload, type, view, sub, third)) return;
    }
    out_.Fourcc("HZN_");
    out_.U16(type);
    // The position is taken after the mark and type, so it points at the payload: with 100 bytes
    // already written the head takes 6 and the entry says 106. An in-place update writes to
    // exactly that place. The keys start as -1 and FillIndexKeys sets them from the payload.
    SettingsRecordIndexEntry entry{type, -1, -1, -1, out_.size(), payload.size()};
    FillIndexKeys(entry, payload.data());
    entries_.push_back(entry);
    out_.Bytes(payload.data());
}

// Gives the bytes of one record under the same lock as Record, but without a head and without
// touching the image or its entries. An empty result means there is no such record.
std::vector<std::uint8_t> BinarySettingsWriter::Payload(std::uint16_t type, int view, int sub, int third)
{
    ByteWriter payload;
    ChannelEngine* e = ctx_.Engine(view >= 0 ? view : 0);
    std::unique_lock<ChannelEngine> lock;
    if (e) lock = std::unique_lock<ChannelEngine>(*e);
    if (!WritePayload(payload, type, view, sub, third)) return {};
    return payload.Take();
}

void BinarySettingsWriter::WriteScene(int s)
{
    ChannelEngine* e = ctx_.Engine(s);
    if (!e) return;
    // The scene's records are one picture of the arena: it is held still
    // while they are written (into memory).
    std::lock_guard<ChannelEngine> lock(*e);
    const auto arena = e->Arena().Access();
    if (!arena) return;
    Record(10022, s);
    // Shapes come directly after their owner. A shape kind outside 0 to 3 has no record type and
    // is left out, yet `k` still counts it, so the stored index remains the place in the owner's
    // list.
    auto shapes = [&](const HZN_BasicZOI& owner, int ownerIndex) {
        for (int k = 0; k < owner.ShapeCount(); ++k) {
            const int kind = owner.shapes[k]->kind;
            if (kind >= 0 && kind <= 3) Record(static_cast<std::uint16_t>(10025 + kind), s, ownerIndex, k);
        }
    };
    shapes(*arena, -1);
    for (int z = 0; z < arena->ZoneCount(); ++z) {
        const HZN_BasicZOI& zone = *arena->zones[z];
        // Zones of other kinds are skipped without renumbering. With a basic zone, one of another
        // kind and a dynamic zone, the file gets 10076 for zone 0 and 10077 for zone 2, so the
        // indexes match those Payload is asked for later.
        if (zone.kind != kZoneBasic && zone.kind != kZoneDynamic) continue;
        Record(zone.kind == kZoneBasic ? 10076 : 10077, s, z);
        shapes(zone, z);
    }
}

void BinarySettingsWriter::WriteSource(int s)
{
    // The reference is taken before the slot is checked, so the context's records need an entry
    // for every source index below SourceCount.
    const SourceRecords& sr = ctx_.records.sources[s];
    SourceChannel* slot = ctx_.Slot(s);
    ChannelEngine* e = ctx_.Engine(s);
    if (!slot || !e) return;
    // One source's records are one picture of its engine (written into memory).
    std::lock_guard<ChannelEngine> lock(*e);
    Record(10103, s);
    // At most one camera record is written, chosen by model, and only while the camera is
    // connected. Other models leave none.
    if (CameraDevice* cam = slot->Camera(); cam && cam->HasConnection()) {
        if (cam->IsFireflyMvColor())
            Record(10079, s);
        else if (cam->IsFireflyMvMono())
            Record(10081, s);
        else if (cam->IsGrasshopper3())
            Record(10108, s);
    }
    Record(10008, s);
    Record(10111, s);
    const int role = e->Source().GetSourceRole();
    if (role == kRoleBehavior) {
        // The role decides which block follows. Behaviour sources get calibration, tracking,
        // drawing, scene and sequences; photometry sources get scene, fibres and display values.
        // Records 10034, 10032 and 10033, the choices of what is sent, are written for source 0
        // alone.
        for (std::uint16_t t : {10041, 10010, 10011, 10012, 10087, 10072}) Record(t, s);
        if (s == 0) Record(10034, s);
        Record(10073, s);
        Record(10016, s);
        if (s == 0) Record(10032, s);
        for (int k = 0; k < static_cast<int>(sr.ledConnections.size()); ++k) Record(10063, s, k);
        for (std::uint16_t t : {10092, 10018, 10043, 10065, 10093}) Record(t, s);
        if (s == 0) Record(10033, s);
        for (int k = 0; k < static_cast<int>(sr.markerConnections.size()); ++k) Record(10062, s, k);
        // The averaged centre-of-gravity selections are kept as the text file keeps them.
        for (std::uint16_t t : {10102, 10020, 10021}) Record(t, s);
        // Sequences refer to zones, so they are saved only where an arena exists. Each sequence
        // record is followed at once by one 10090 record per step.
        if (e->Arena().Access()) {
            WriteScene(s);
            for (int q = 0; q < static_cast<int>(sr.sequences.size()); ++q) {
                Record(10030, s, q);
                for (int j = 0; j < static_cast<int>(sr.sequences[q].zones.size()); ++j) Record(10090, s, q, j);
            }
        }
    } else if (role == kRolePhotometry) {
        WriteScene(s);
        // Fibre constants depend on the arena too, while the display record 10104 below is written
        // with or without one.
        if (e->Arena().Access())
            for (int f = 0; f < static_cast<int>(sr.fibres.size()); ++f) Record(10098, s, f);
        Record(10104, s);
    }
    for (int k = 0; k < static_cast<int>(sr.events.size()); ++k) Record(10107, s, k);
    // Combinations of every source, as the text file keeps them.
    for (int k = 0; k < static_cast<int>(sr.combinations.size()); ++k) Record(10100, s, k);
}

void BinarySettingsWriter::WriteAll()
{
    // Image and entries are cleared together, since each entry's position counts from the start of
    // this image, header included. Repeating the call on one writer starts afresh.
    out_.Clear();
    entries_.clear();
    out_.FixedString(kBinaryHeaderText, kBinaryHeaderSize);
    for (std::uint16_t t : {10000, 10095, 10037, 10039, 10003, 10094, 10085}) Record(t);
    // The box's photometry LEDs, in photometry mode only: with live cameras
    // and the box open, and with recorded sessions played from files once the
    // box's table holds their LEDs (a load of the session or the open box
    // gave their maximums): their LED rows keep a current there and save it
    // in these records in place, so a full save keeps it too.
    const auto ledsKnown = [this] {
        // One LED with a maximum above 0 is enough to treat the table as filled; all three records
        // are then written.
        for (int i = 0; i < 3; ++i)
            if (ctx_.PhotoLed(i).maximum > 0) return true;
        return false;
    };
    // Photometry mode is required in both cases. With cameras the box must also be open; with
    // files an open box is not needed, only a filled table. In any other set-up no LED record
    // appears.
    if (ctx_.IsPhotometryMode() && ((ctx_.IsCameraConfiguration() && ctx_.IsTriggerBoxOpen()) ||
                                    (ctx_.sources.VideoConfiguration() == kVideoConfigFiles && ledsKnown())))
        for (int i = 0; i < 3; ++i) Record(10106, -1, i);
    for (int s = 0; s < ctx_.SourceCount(); ++s) WriteSource(s);
    for (int k = 0; k < static_cast<int>(ctx_.records.globalCombinations.size()); ++k) Record(10101, -1, k);
    // The 3D settings and their connections are written only if a rig exists, and the sender
    // record below only if a sender exists. Record itself does not test this for 10071 and 10060,
    // so the conditions have to be here.
    if (ctx_.records.threeD.rigExists) {
        Record(10071);
        for (int k = 0; k < static_cast<int>(ctx_.records.threeD.connections.size()); ++k) Record(10061, -1, k);
    }
    if (ctx_.records.sender.exists) Record(10060);
    Record(10075);
    for (int k = 0; k < static_cast<int>(ctx_.records.inputEvents.size()); ++k) Record(10086, -1, k);
    Record(10091);
}

std::vector<std::uint8_t> BuildBinarySettings(const SettingsContext& context)
{
    // Must come before the writer, which takes connections, sequences, events and combinations
    // from the context's records and not from the engines.
    CaptureElementsFromEngines(context);
    BinarySettingsWriter writer(context);
    writer.WriteAll();
    return writer.Bytes();
}

bool WriteBinarySettingsFile(const std::filesystem::path& path, const SettingsContext& context,
                             SettingsRecordIndex& index, std::string* error)
{
    CaptureElementsFromEngines(context);
    BinarySettingsWriter writer(context);
    writer.WriteAll();
    // The whole image is ready in memory before the file is touched. If the replacement fails the
    // function returns before the index is cleared, so the index keeps its earlier contents.
    if (!platform::replaceFileContents(path, std::span<const std::uint8_t>(writer.Bytes()), error)) return false;
    index.Clear();
    for (const auto& e : writer.Entries()) index.Add(e);
    index.Sort();
    // Ties the new entries to the file just written. Without it Describes could not vouch for
    // them, and later single-record updates would be refused.
    index.BindToFile(path);
    return true;
}

// Rewrites one record in an existing file, or appends it if the index has none. It turns to a full
// save when neither is possible. An element missing from the set-up, or an index that does not
// match the file, is reported as an error with the file left untouched.
bool UpdateBinarySettingsRecord(const std::filesystem::path& path, const SettingsContext& context,
                                SettingsRecordIndex& index, std::uint16_t type, int view, int sub, int third,
                                std::string* error)
{
    CaptureElementsFromEngines(context);
    BinarySettingsWriter writer(context);
    const std::vector<std::uint8_t> payload = writer.Payload(type, view, sub, third);
    if (payload.empty()) {
        if (error) *error = "the set-up holds no such record";
        return false;
    }
    // A record is never written through an index of another file (or of
    // this file before someone else changed it).
    if (!index.Describes(path)) {
        if (error) *error = "the record index does not describe this settings file; it needs a full save";
        return false;
    }
    const SettingsRecordIndexEntry* entry = index.Find(type, view, sub, third);
    // A record whose size changed (a freehand shape's points) cannot be
    // rewritten in place: the file is saved in full.
    if (entry && entry->size != payload.size()) return WriteBinarySettingsFile(path, context, index, error);
    // Nor can one be appended behind the mark that ends a file's records.
    if (!entry && index.HasEndMark()) return WriteBinarySettingsFile(path, context, index, error);
    // Opening for both reading and writing keeps the existing contents; output alone would
    // truncate the file. This mode does not create a missing file, so that case ends in the error
    // below.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) {
        if (error) *error = "cannot open the settings file for the update";
        return false;
    }
    if (entry) {
        // The indexed position is the payload's first byte. The mark and type in front of it stay
        // as they are, because neither changes.
        file.seekp(static_cast<std::streamoff>(entry->position));
        file.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    } else {
        file.seekp(0, std::ios::end);
        // The index needs the place of the payload, not of the head, so the head size is added to
        // the old end of the file, just as Record does for the image.
        const std::uint64_t at = static_cast<std::uint64_t>(file.tellp()) + kRecordHeadSize;
        // The type goes low byte first: 10107 is 0x277B and is stored as 0x7B, 0x27. This has to
        // be the same order as in the heads Record writes.
        const std::uint8_t head[6] = {
            'H', 'Z', 'N', '_', static_cast<std::uint8_t>(type & 0xFF), static_cast<std::uint8_t>(type >> 8)};
        file.write(reinterpret_cast<const char*>(head), 6);
        file.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
        SettingsRecordIndexEntry added{type, -1, -1, -1, at, payload.size()};
        FillIndexKeys(added, payload);
        index.Add(added);
        index.Sort();
    }
    // Writes may still sit in the stream's buffer, so the state is tested only after the flush; a
    // full disk might not show before that.
    file.flush();
    if (!file) {
        if (error) *error = "the settings file could not be written";
        return false;
    }
    // The file is closed first, so that NoteFileChanged sees it in its final state. The index then
    // goes on describing the file and the next update can again be made in place.
    file.close();
    index.NoteFileChanged(path);
    return true;
}

std::uint16_t MpegQualityRecordType(const SettingsRecordIndex& index)
{
    // The file's own record, the older one of an older file, else a new one.
    return !index.Find(10095, -1, -1, -1) && index.Find(10001, -1, -1, -1) ? 10001 : 10095;
}

bool UpdateMpegQualityRecord(const std::filesystem::path& path, const SettingsContext& context,
                             SettingsRecordIndex& index, std::string* error)
{
    return UpdateBinarySettingsRecord(path, context, index, MpegQualityRecordType(index), -1, -1, -1, error);
}

// Saves one changed record to the overlay's file and says how it went. kNotWritten means saving is
// not allowed now or no file is set, and is not an error. Text files are always written whole,
// since only binary files have a record index.
RecordSaveResult SaveSettingsRecord(const OverlaySettingsTarget& target, const SettingsContext& context,
                                    SettingsRecordIndex& index, std::uint16_t type, int view, int sub, int third,
                                    std::string* error)
{
    if (!target.experimentCurrent || target.updatesBlocked || target.file.empty()) return RecordSaveResult::kNotWritten;
    std::error_code ec;
    // The form with an error code does not throw; if the check itself fails, the file counts as
    // not existing.
    const bool exists = std::filesystem::exists(target.file, ec);
    // The file is kept read-only between saves, so an existing one must be made writable first. If
    // that fails nothing has been written.
    if (exists && !platform::markWritable(target.file, error)) return RecordSaveResult::kFailed;
    // An index of another file (or of this one before it changed) says
    // nothing about where the record lies: the file is saved in full.
    const bool whole = target.wholeTextFile || !index.Describes(target.file);
    bool ok = false;
    if (target.wholeTextFile)
        ok = WriteTextSettingsFile(target.file, context, error);
    else if (whole)
        ok = WriteBinarySettingsFile(target.file, context, index, error);
    else
        ok = UpdateBinarySettingsRecord(target.file, context, index, type, view, sub, third, error);
    // An existing file gets its read-only mark back even when the save failed. A new file gets it
    // only after a successful full save.
    if (exists || (ok && whole)) platform::markReadOnly(target.file);
    if (!ok) return RecordSaveResult::kFailed;
    // kUpdated tells that the single-record path was taken. It is also the result when
    // UpdateBinarySettingsRecord itself had to save the file in full, for example after a size
    // change.
    return whole ? RecordSaveResult::kSavedWhole : RecordSaveResult::kUpdated;
}

}  // namespace brennot::settings

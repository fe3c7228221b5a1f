// The text settings reader: line and value readers, the head, the checks,
// the section loop and the parsers of the common sections. The scene,
// tracker, event and source parsers are in SettingsText*.cpp.

#include "settings/SettingsTextReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "platform/CLocale.h"
#include "settings/SettingsSections.h"
#include "settings/TextValues.h"

namespace brennot::settings {

using platform::formatC;

// Puts the reader back to its state before a load. This matters after a failure, because a message
// left in damage_ makes the value readers return defaults and keeps the section loop from
// starting.
void SettingsTextReader::Reset()
{
    in_ = nullptr;
    sourcesRead_ = 0;
    fileSourceCount_ = 0;
    currentSource_ = 0;
    ledCount_ = 3;
    markerCount_ = 12;
    arenaZoneCount_ = 0;
    // Minus one stands for no chosen shape zone; ReadSectionsFor puts the same value back when it
    // is done.
    shapeZone_ = -1;
    fibreLinesPending_ = 0;
    storedWidth_ = 640;
    storedHeight_ = 480;
    checkOnly_ = false;
    sectionId_ = 0;
    cutInside_ = false;
    damage_.clear();
    notes_.clear();
}

void SettingsTextReader::Fail(const std::string& message)
{
    // The first failure wins. Once damage_ is set the value readers hand out zeros, and a later
    // range check tripping over such a value must not replace the real cause.
    if (!damage_.empty()) return;
    damage_ = message;
    // The place is added only while a section is being read; a sectionId_ of 0 means the reader
    // stands between sections.
    if (in_ && sectionId_ != 0) damage_ += formatC(" (section %d, line %d)", sectionId_, in_->LineNumber());
}

void SettingsTextReader::Note(const std::string& message)
{
    // Notes do not stop the load, unlike Fail. The list holds at most 100, and further ones are
    // dropped so that a badly mismatched file cannot grow it without end.
    if (notes_.size() < 100) notes_.push_back(message);
}

// ---- value readers ---------------------------------------------------------

bool SettingsTextReader::NextValueLine(std::string& line)
{
    // After a failure no further line is taken from the text, so the line number stays near the
    // place where it went wrong. Parsers can therefore read a whole section without testing each
    // value.
    if (!in_ || !damage_.empty()) {
        line.clear();
        return false;
    }
    if (in_->Next(line)) return true;
    // The caller expected a value, so the end of the text is damage here, whereas ReadSections
    // takes the same end between two sections as the normal finish.
    if (in_->Failed())
        Fail(formatC("line %d is longer than %d characters", in_->LineNumber(),
                     static_cast<int>(TextLineSource::kMaxLineLength)));
    else
        Fail("the file ends inside a section");
    return false;
}

// Int and the readers below share value_ as their line buffer and use one line per call. A line
// that cannot be had gives zero or an empty value, and damage_ tells this apart from a stored
// zero.
int SettingsTextReader::Int() { return NextValueLine(value_) ? ParseInt(value_) : 0; }

// Turns a number stored from one into an index from zero: 1 becomes 0, and a stored 0 or a failed
// read becomes -1.
int SettingsTextReader::Member()
{
    const int n = Int();
    // Taking one from the smallest int would overflow, which is undefined for signed numbers, so
    // that value is passed through unchanged.
    return n == std::numeric_limits<int>::min() ? n : n - 1;
}

float SettingsTextReader::Float() { return NextValueLine(value_) ? ParseFloat(value_) : 0.0f; }

double SettingsTextReader::Double() { return NextValueLine(value_) ? ParseDouble(value_) : 0.0; }

std::string SettingsTextReader::Word() { return NextValueLine(value_) ? ParseWord(value_) : std::string(); }

std::string SettingsTextReader::Name() { return NextValueLine(value_) ? ParseName(value_) : std::string(); }

RgbValue SettingsTextReader::Colour() { return NextValueLine(value_) ? ParseColour(value_) : RgbValue{}; }

void SettingsTextReader::Pair(int& a, int& b)
{
    // Cleared first because the parser is not reached when no line can be had, and callers such as
    // the calibration bars pass in variables without a value.
    a = b = 0;
    if (NextValueLine(value_)) ParsePair(value_, a, b);
}

void SettingsTextReader::Quad(int& a, int& b, int& c, int& d)
{
    a = b = c = d = 0;
    if (NextValueLine(value_)) ParseQuad(value_, a, b, c, d);
}

void SettingsTextReader::Skip(int lines)
{
    // The loop ends early once a line cannot be had. A count of zero or less reads nothing.
    for (int i = 0; i < lines && NextValueLine(value_); ++i) {}
}

// Reads a count that will drive a loop. The limit itself is allowed: with a limit of 10000, 10000
// passes and 10001 fails the load. The 0 returned after a failure keeps the caller's loop from
// running.
int SettingsTextReader::Count(const char* what, int limit)
{
    const int n = Int();
    if (n < 0 || n > limit) {
        Fail(formatC("the %s %d is out of range 0-%d", what, n, limit));
        return 0;
    }
    return n;
}

// The engine that the current source's values go to, or null in check mode. Section parsers read
// their lines first and test this afterwards, so the text position moves on equally whether or not
// anything is applied.
ChannelEngine* SettingsTextReader::Target() const
{
    if (checkOnly_) return nullptr;
    return ctx_.Engine(currentSource_);
}

// The records are handed out only for a source that has an engine, so check mode leaves them
// untouched as well.
SourceRecords* SettingsTextReader::TargetRecords() const
{
    if (!Target()) return nullptr;
    return &ctx_.records.sources[currentSource_];
}

// ---- head and checks -------------------------------------------------------

void SettingsTextReader::ApplyFrameRate(int source, int& rate)
{
    SourceChannel* slot = ctx_.Slot(source);
    ChannelEngine* e = slot ? slot->Engine() : nullptr;
    if (!e) return;
    // A playing file pauses while its settings change; a stopped or paused
    // one stays as it is, in step with the frame's playback clock.
    if (e->Files().IsFileOpen() && e->Files().GetFilePlayState() == kPlayPlaying)
        e->Files().SetFilePlayState(kPlayPaused);
    // This test comes after the pause above, so a playing file is paused even when there is no
    // usable rate to set.
    if (rate <= 0) return;
    if (rate > setting::kCameraFrameRate.maximum) {
        Note(formatC("the frame rate %d is out of range and was passed over", rate));
        // The rate is shared by reference with the loop in ReadHeader. Zero makes the sources
        // after this one stop at the test above, so the note is given once and not per source.
        rate = 0;
        return;
    }
    // A camera's highest rate holds for the sources after it as well.
    if (slot->GetInputKind() == kInputCamera && slot->Camera() && slot->Camera()->GetMaxFrameRate() > 0)
        rate = std::min(rate, slot->Camera()->GetMaxFrameRate());
    SetSettingFromFile(setting::kCameraFrameRate, *slot, rate);
}

void SettingsTextReader::ReadHeader(TextLineSource& in, int& sourceCount, TrackingType& trackingType)
{
    in_ = &in;
    sectionId_ = section::kCommon;
    // The head has a fixed order: three lines passed over, then the source count, frame rate, play
    // speed, tracking type and one more line passed over. ReadSourceCount and ReadFrameRate count
    // on the same positions.
    Skip(3);
    fileSourceCount_ = Int();
    // The file may hold more sources than the program has now: 4 in the file and 2 here gives 2,
    // and a negative count gives 0. fileSourceCount_ keeps the number as stored.
    sourcesRead_ = std::clamp(std::min(fileSourceCount_, ctx_.SourceCount()), 0, kMaxSources);
    sourceCount = sourcesRead_;
    int rate = Int();
    const int speed = Int();
    // Both values are read before this test, so a check finds the tracking type on the right line
    // without changing a setting.
    if (!checkOnly_) {
        for (int s = 0; s < sourcesRead_; ++s) ApplyFrameRate(s, rate);
        if (sourcesRead_ > 0) SetSettingFromFile(setting::kFilePlaySpeed, ctx_, speed);
    }
    const int type = Int();
    const std::optional<TrackingType> known = TrackingTypeFromStored(type);
    // An unknown number still gives the caller a defined type, but the failure set on the next
    // line stops any reading of sections.
    trackingType = known.value_or(TrackingType::kNone);
    if (!known) Fail(formatC("the %s %d is none this program knows", setting::kTrackingType.name, type));
    Skip(1);
    sectionId_ = 0;
}

int SettingsTextReader::ReadSourceCount(TextLineSource& in)
{
    // Expects a source standing at its first line, since the position is found by counting. The
    // reader only points at the source and does not own it.
    in_ = &in;
    Skip(3);
    return Int();
}

int SettingsTextReader::ReadFrameRate(TextLineSource& in)
{
    in_ = &in;
    Skip(4);
    return Int();
}

// Looks for the stored frame size and returns 0 when its section is found, 1 when it is not.
// Damage before that section also gives 1, with the reason in damage_. The callers compare the
// size themselves.
int SettingsTextReader::ScanFrameSize(TextLineSource& in)
{
    in_ = &in;
    // Kept because this scan may run inside a check that has already set the flag; putting back a
    // plain false would let later sections apply their values.
    const bool saved = checkOnly_;
    std::string line;
    while (damage_.empty() && in.Next(line)) {
        short raw = 0;
        if (!ParseSectionTag(line, raw)) continue;
        const int sid = raw;
        if (sid == section::kFrameSize) {
            sectionId_ = sid;
            storedWidth_ = Int();
            storedHeight_ = Int();
            sectionId_ = 0;
            return 0;
        }
        if (sid == section::kRetiredWordInts) {
            Skip(3);
            continue;
        }
        // These sections are read whole, in check mode, so that their value lines are not tried as
        // section lines. Lines of other sections simply go through the loop one at a time.
        if (sid == section::kCommonOld || sid == section::kExperimentCommon || sid == section::kSpeedWindow ||
            sid == section::kRecFolder || sid == section::kConditionsOld || sid == section::kConditions ||
            sid == section::kMpegQualityOld) {
            checkOnly_ = true;
            sectionId_ = sid;
            if (sid == section::kMpegQualityOld)
                Skip(1);
            else
                Dispatch(sid);
            sectionId_ = 0;
            checkOnly_ = saved;
        }
    }
    if (in.Failed())
        Fail(formatC("line %d is longer than %d characters", in.LineNumber(),
                     static_cast<int>(TextLineSource::kMaxLineLength)));
    return 1;
}

// Returns 0 when the stored size equals the first source's frame, 1 when the text has no frame
// size, and 2 when the sizes differ or there is no engine to compare with.
int SettingsTextReader::CheckFrameSize(TextLineSource& in)
{
    if (ScanFrameSize(in) != 0) return 1;
    ChannelEngine* e = ctx_.Engine(0);
    if (!e) return 2;
    return storedWidth_ == e->GetFrameWidth() && storedHeight_ == e->GetFrameHeight() ? 0 : 2;
}

int SettingsTextReader::CheckFrameSizeScaled(TextLineSource& in)
{
    if (ScanFrameSize(in) != 0) return 1;
    ChannelEngine* e = ctx_.Engine(0);
    if (!e) return 2;
    const int w = e->GetFrameWidth(), h = e->GetFrameHeight();
    if (storedWidth_ == w && storedHeight_ == h) return 0;
    // Both sides must be scaled alike. For a frame of 640 by 480 the sizes 320 by 240 and 1280 by
    // 960 pass, while 320 by 480 gives 2.
    if (storedWidth_ == w / 2 && storedHeight_ == h / 2) return 0;
    if (storedWidth_ == w * 2 && storedHeight_ == h * 2) return 0;
    return 2;
}

// Compares with a fixed 640 by 480 and not with an engine, so it also works before any source is
// open.
int SettingsTextReader::CheckFrameSizeDefault(TextLineSource& in)
{
    if (ScanFrameSize(in) != 0) return 1;
    return storedWidth_ == 640 && storedHeight_ == 480 ? 0 : 2;
}

// Compares the tracking choices in the text with the current ones, changing nothing: 0 means they
// agree or there is no tracking, 1 that they differ, 2 that no matching section was read.
int SettingsTextReader::CheckTrackingSettings(TextLineSource& in, TrackingType trackingType)
{
    constexpr int kBodyCheckOnly = 1090;
    if (trackingType == TrackingType::kNone) return 0;
    in_ = &in;
    const bool saved = checkOnly_;
    // Sections ahead of the wanted one go through the normal parsers to use up their lines, and
    // this flag keeps them from applying what they read.
    checkOnly_ = true;
    int result = 2;
    std::string line;
    ChannelEngine* e = ctx_.Engine(currentSource_);
    while (damage_.empty() && in.Next(line)) {
        short raw = 0;
        if (!ParseSectionTag(line, raw)) continue;
        const int id = raw;
        sectionId_ = id;
        // 1090: a whole-body section of older files the check alone reads
        // (its motion measure is where 1072 has it).
        if (trackingType == TrackingType::kBody &&
            (id == section::kBodyOldest || id == section::kBodyOld || id == section::kBody || id == kBodyCheckOnly)) {
            // The setting table gives the line of the value within this form of the section; that
            // many lines are passed over so the next read lands on it.
            Skip(SettingTextLine(setting::kMotionMeasure, id == kBodyCheckOnly ? section::kBody : id));
            // Any stored number but 0 counts as on, so a 5 still agrees with a current setting of
            // 1.
            const int motion = Int() != 0 ? 1 : 0;
            result = e && motion == GetSetting(setting::kMotionMeasure, *e) ? 0 : 1;
            break;
        }
        if ((trackingType == TrackingType::kLed && id == section::kLedSingle) ||
            (IsMarkerTracking(trackingType) && id == section::kMarkerSingle)) {
            const bool leds = trackingType == TrackingType::kLed;
            const int n = ObjectCount(leds);
            result = 0;
            for (int i = 0; i < n; ++i) {
                const bool on = Flag();
                // After the first difference the remaining flags are still read but no longer
                // compared.
                if (e && result == 0 &&
                    on != (leds ? e->Tracking().LedSettings().IsLedSelected(i)
                                : e->Tracking().MarkerSettings().IsMarkerSelected(i)))
                    result = 1;
            }
            break;
        }
        Dispatch(id);
        sectionId_ = 0;
    }
    sectionId_ = 0;
    checkOnly_ = saved;
    return result;
}

// ---- the section loop ------------------------------------------------------

void SettingsTextReader::ReadSections(TextLineSource& in)
{
    in_ = &in;
    std::string line;
    while (damage_.empty()) {
        // Running out of lines between sections is the normal end; only an overlong line is
        // reported.
        if (!in.Next(line)) {
            if (in.Failed())
                Fail(formatC("line %d is longer than %d characters", in.LineNumber(),
                             static_cast<int>(TextLineSource::kMaxLineLength)));
            break;
        }
        // The fibre lines of a photometry source follow its zones with no
        // section line of their own.
        if (fibreLinesPending_ > 0 && line.rfind("HZN_", 0) != 0) {
            // The line already taken from the text is the first fibre line, so it is handed over
            // and not read again. A line starting with HZN_ goes on to the section test even while
            // fibre lines are pending.
            ReadFibreLines(line);
            continue;
        }
        short raw = 0;
        if (!ParseSectionTag(line, raw)) continue;
        // The tag arrives in a signed short. Going through the unsigned type gives numbers above
        // 32767 back as positive ids: -1 becomes 65535.
        const int id = static_cast<std::uint16_t>(raw);
        // Zero is also the mark for no section in sectionId_, so it is passed over without a note.
        if (id == 0) continue;
        sectionId_ = id;
        // An unknown section does not stop the load. Its value lines come back to this loop, which
        // passes over those that are not section lines.
        if (!Dispatch(id)) Note(formatC("section %d is not known and was passed over", id));
        sectionId_ = 0;
    }
}

// Reads sections held in a string into one source. The source stays current afterwards, and an
// earlier failure makes the call read nothing until Reset.
void SettingsTextReader::ReadSectionsFor(int source, const std::string& text, int shapeZone)
{
    currentSource_ = source;
    shapeZone_ = shapeZone;
    TextLineSource in(text);
    ReadSections(in);
    // The line source lives on this function's stack, so the pointer must not outlast it. With
    // null the value readers return defaults.
    in_ = nullptr;
    shapeZone_ = -1;
}

bool SettingsTextReader::Dispatch(int id)
{
    // The parsers are asked in turn and the first that knows the id ends the search. A parser that
    // answers false must not have taken a line, or the next one would start at the wrong value.
    return ReadCommonSection(id) || ReadSceneSection(id) || ReadTrackerSection(id) || ReadEventSection(id) ||
           ReadSourceSection(id);
}

bool SettingsTextReader::IsZoneIndexInAllSources(int zoneIndex) const
{
    // Looks at the sources before the current one, so for source 0 the answer is true. An index of
    // 2 needs at least three zones in each earlier source, and one without an engine or arena
    // gives false.
    for (int s = 0; s < currentSource_; ++s) {
        ChannelEngine* e = ctx_.Engine(s);
        if (!e || !e->Arena().Access() || e->Arena().Access()->ZoneCount() <= zoneIndex) return false;
    }
    return true;
}

double SettingsTextReader::CalibrationFactor(const ChannelEngine& e) const
{
    // Without calibration the factor is 1, so values multiplied by it keep their number.
    return e.Calibration().IsUseCalibration() ? e.Calibration().GetCalibUnitsPerPixel() : 1.0;
}

// ---- common sections -------------------------------------------------------

bool SettingsTextReader::ReadCommonSection(int id)
{
    // Reads one section and returns true if the id belongs here. In the cases below, e guards what
    // belongs to the current source and apply guards program-wide values; the reads stand outside
    // both tests.
    ProgramRecords& rec = ctx_.records;
    const bool apply = !checkOnly_;
    ChannelEngine* e = Target();
    switch (id) {
    case section::kCommonOld:
    case section::kCompression: {
        if (id == section::kCommonOld) Skip(2);
        int q = Int();
        // Values up to 10 are already on the quality scale; larger ones are brought down to it by
        // whole division. 2500000 becomes 5, 10 stays 10, and anything from 11 to 499999 becomes
        // 0.
        if (q > 10) q /= 500000;
        if (apply)
            for (int s = 0; s < sourcesRead_; ++s) {
                ChannelEngine* t = ctx_.Engine(s);
                if (!t) continue;
                if (t->Source().GetSourceRole() == kRolePhotometry) {
                    // A photometry camera records at its own best quality and bit rate.
                    SetSetting(setting::kMpeg4Quality, *t, setting::kMpeg4Quality.maximum);
                    t->Recording().SetHighBitRate();
                } else {
                    SetSetting(setting::kMpeg4Quality, *t, q);
                }
            }
        return true;
    }
    case section::kCalib: {
        const bool use = Flag();
        const int units = Int();
        const int type = Int();
        const RgbValue c = Colour();
        if (e) {
            // The calibration counts as unfinished until a bar section of the matching type has
            // been read, so this section has to come before the bars.
            e->Calibration().SetCalibrated(false);
            SetSetting(setting::kUseCalibration, *e, use ? 1 : 0);
            SetSettingFromFile(setting::kCalibUnits, *e, units);
            SetSettingFromFile(setting::kCalibType, *e, type);
            SetSettingColour(setting::kCalibBarColour, *e, {c.red, c.green, c.blue});
        }
        return true;
    }
    case section::kCalibOneBar: {
        int a, b, c, d;
        Quad(a, b, c, d);
        const double units = Double();
        if (e) {
            e->Calibration().SetCalibBar(a, b, c, d);
            SetDecimalSetting(setting::kCalibBarLength, *e, units);
            // Type 0 is completed by the single bar and type 1 by the pair below. Bars of the
            // other type are stored but do not mark the source as calibrated.
            if (e->Calibration().GetCalibType() == 0) {
                // Thresholds of events already in the records are worked out again with the factor
                // now in force: a value of 20 at 0.5 units per pixel gives 10. This comes after
                // the bar and its length are set.
                for (TrackingEventRecord& ev : rec.sources[currentSource_].events)
                    if (ev.target == 2) ev.speedThreshold = ev.value * CalibrationFactor(*e);
                e->Calibration().SetCalibrated(true);
            }
        }
        return true;
    }
    case section::kCalibTwoBars: {
        int h[4], v[4];
        Quad(h[0], h[1], h[2], h[3]);
        const double hu = Double();
        Quad(v[0], v[1], v[2], v[3]);
        const double vu = Double();
        if (e) {
            e->Calibration().SetCalibHorzBar(h[0], h[1], h[2], h[3]);
            SetDecimalSetting(setting::kCalibHorzBarLength, *e, hu);
            e->Calibration().SetCalibVertBar(v[0], v[1], v[2], v[3]);
            SetDecimalSetting(setting::kCalibVertBarLength, *e, vu);
            if (e->Calibration().GetCalibType() == 1) {
                for (TrackingEventRecord& ev : rec.sources[currentSource_].events)
                    if (ev.target == 2) ev.speedThreshold = ev.value * CalibrationFactor(*e);
                e->Calibration().SetCalibrated(true);
            }
        }
        return true;
    }
    case section::kLedAvgCentGrav:
    case section::kMarkerAvgCentGrav: {
        const bool leds = id == section::kLedAvgCentGrav;
        const int n = ObjectCount(leds);
        for (int i = 0; i < n; ++i) {
            const bool on = Flag();
            if (e) SetSetting(leds ? setting::kLedInAverage : setting::kMarkerInAverage, *e, i, on ? 1 : 0);
        }
        return true;
    }
    case section::kSpeedWindow: {
        const double seconds = Double();
        const SettingDecimal& range = setting::kSpeedAveraging.decimal;
        // Written as a negated range so that a value that is not a number is refused too, since
        // every comparison with it is false.
        if (apply && !(seconds >= range.minimum && seconds <= range.maximum)) {
            Note(formatC("the speed window of %g s is out of range and was passed over", seconds));
            return true;
        }
        // The number of sources comes from the head, so ReadHeader must have run; after a Reset
        // alone it is 0.
        if (apply) SetDecimalSettingOnEverySource(setting::kSpeedAveraging, ctx_, seconds, sourcesRead_);
        return true;
    }
    case section::kRecFolder: {
        const int length = Int();
        // A path line follows only when the stored length is above 0. Reading it regardless would
        // take the next section's line.
        if (length > 0) Skip(1);  // the path is not applied
        return true;
    }
    case section::kConditionsOld:
    case section::kConditions: {
        // The older form: a flag for each condition (after a time or by the
        // button) and no input events.
        const bool old = id == section::kConditionsOld;
        // The list order is the order of the lines in the text, so moving an entry would give
        // values to the wrong settings.
        for (const SettingRecord* c :
             {&setting::kStartCondition, &setting::kStartHours, &setting::kStartMinutes, &setting::kStartSeconds,
              &setting::kStartInput, &setting::kStopCondition, &setting::kStopHours, &setting::kStopMinutes,
              &setting::kStopSeconds, &setting::kStopInput}) {
            // A negative line means this form does not store the setting, so no line may be taken
            // for it.
            if (SettingTextLine(*c, id) < 0) continue;
            const int value = old && (c == &setting::kStartCondition || c == &setting::kStopCondition)
                                  ? (Flag() ? 1 : 0)
                                  : Int();
            if (apply) SetSettingFromFile(*c, ctx_, value);
        }
        return true;
    }
    case section::kComputeEventsArmedOld: {
        const bool on = Flag();
        if (apply) SetSetting(setting::kComputeEventsWhenArmed, ctx_, on ? 1 : 0);
        return true;
    }
    case section::kJitter: {
        const bool on = Flag();
        if (e) SetSetting(setting::kJitterDetection, *e, on ? 1 : 0);
        return true;
    }
    case section::kCommonEvents: {
        const bool armed = Flag();
        const bool interrupt = Flag();
        const int wait = Int();
        if (apply) {
            SetSetting(setting::kComputeEventsWhenArmed, ctx_, armed ? 1 : 0);
            SetSetting(setting::kInterruptEventsWhenLost, ctx_, interrupt ? 1 : 0);
            if (wait >= 0) SetSetting(setting::kInterruptWait, ctx_, wait);  // a negative wait is passed over
        }
        return true;
    }
    case section::kDvrOldest:
    case section::kDvrOld:
    case section::kDvr: ReadDvr(id); return true;
    case section::kConnection3DOldest:
    case section::kConnection3DOld:
    case section::kConnection3D: {
        Connection3DRecord c;
        // The forms grew at the front: the oldest starts at the two ends, the next puts an index
        // before them, and the newest an index and a name. Fields a form lacks keep the record's
        // defaults.
        if (id == section::kConnection3D) {
            c.index = Int();
            c.name = Name();
        } else if (id == section::kConnection3DOld) {
            c.index = Int();
        }
        c.first = Member();
        c.second = Member();
        c.color = Colour();
        // Connections are kept only where a camera rig exists; the lines are used up either way.
        // Each section adds one entry to the list.
        if (apply && rec.threeD.rigExists) {
            rec.threeD.connections.push_back(c);
            rec.threeD.fromFile = true;
        }
        return true;
    }
    case section::kCalib3D: {
        // Older 3D calibration settings: the board in inner corners.
        const int width = Int(), height = Int();
        const float square = Float();
        // Variables in one declaration are initialised from left to right, so their order is the
        // order of the lines. The same reads as arguments of one call would have no fixed order.
        const int frames = Int(), between = Int(), afterReference = Int();
        const bool quality = Flag(), vertical = Flag(), advanced = Flag(), connect = Flag();
        if (apply && rec.threeD.rigExists) {
            CameraRigRecord& r = rec.threeD.rig;
            // The file's count is one higher than the record's in each direction: a stored 9 by 7
            // becomes 8 by 6.
            r.boardWidth = width - 1;
            r.boardHeight = height - 1;
            r.squareSize = square;
            r.calibFrameCount = frames;
            r.cameraSnapshotDelay = between;
            r.referenceSnapshotDelay = afterReference;
            r.measureSnapshotQuality = quality;
            r.verticalReference = vertical;
            // The advanced form is switched on only if the rig already has its pairwise
            // calibration; otherwise a stored 1 is set as 0.
            SetSetting(setting::kAdvanced3DCalibration, ctx_, advanced && r.pairwiseCalibrated ? 1 : 0);
            SetSetting(setting::kConnect3DPoints, ctx_, connect ? 1 : 0);
            rec.threeD.fromFile = true;
        }
        return true;
    }
    case section::kReconstruct3DOld:
    case section::kReconstruct3D: {
        // Each form's values in its order; the older has no drawing values.
        const bool older = id == section::kReconstruct3DOld;
        std::vector<const SettingRecord*> first{&setting::kAdvanced3DCalibration, &setting::kRecord3DOnline};
        // The older form has this value between the online switch and the 2D data source; the
        // newer one has it after the two thresholds, where it is read below.
        if (older) first.push_back(&setting::kConnect3DPoints);
        first.push_back(&setting::kDataSource2D);
        // Values are held back in pairs with their setting until the whole section is read,
        // because the thresholds lie between them in the text.
        std::vector<std::pair<const SettingRecord*, int>> read;
        read.reserve(first.size() + 4);
        for (const SettingRecord* s : first) read.emplace_back(s, Int());
        const double threshold = Double(), precise = Double();
        if (!older) {
            for (const SettingRecord* s : {&setting::kConnect3DPoints, &setting::kShow3DTrajectory,
                                           &setting::k3DPointSize, &setting::k3DConnectionWidth})
                read.emplace_back(s, Int());
        }
        if (apply && rec.threeD.rigExists) {
            for (const auto& [s, value] : read) SetSettingFromFile(*s, ctx_, value);
            SetDecimalSettingFromFile(setting::kReconstructionThreshold, ctx_, threshold);
            SetDecimalSettingFromFile(setting::kReconstructionPreciseThreshold, ctx_, precise);
            rec.threeD.fromFile = true;
        }
        return true;
    }
    case section::kFibreWindows: {
        const int fibre = Int();
        const double avg = Double(), minimum = Double(), denoise = Double();
        if (SourceRecords* r = TargetRecords()) {
            if (fibre < 0 || fibre >= 64) {
                Note(formatC("fibre %d of the filter windows is out of range", fibre));
            } else {
                // Grows the list just far enough and never shrinks it: fibre 5 with two entries
                // present makes six, and the ones between keep default values.
                if (static_cast<int>(r->fibres.size()) <= fibre) r->fibres.resize(fibre + 1);
                r->fibres[fibre].f0AveragingWindow = avg;
                r->fibres[fibre].f0MinimumWindow = minimum;
                r->fibres[fibre].denoisingWindow = denoise;
            }
        }
        return true;
    }
    case section::kPhotoLed: {
        const int number = Int();
        const std::string name = Word();
        const double current = Double();
        Skip(2);  // maximum current and enabled flag: the box keeps its own
        (void)name;
        // With live cameras and the box open only, the current drives the LED.
        if (apply && ctx_.IsCameraConfiguration() && ctx_.IsTriggerBoxOpen() && number >= 1 && number <= 3) {
            // The box is numbered from 1 in the file and from 0 in the settings. A text returned
            // by the setter is passed on as a note.
            if (std::string note = SetDecimalSettingFromFile(setting::kPhotoLedCurrent, ctx_, number - 1, current);
                !note.empty())
                Note(note);
        }
        return true;
    }
    case section::kSessionList: {
        // An H here is taken as the start of the next section line, so the list is absent. Nothing
        // is read, and the section loop still finds that line.
        if (in_->Peek() == 'H') return true;
        const int n = Count("session count", 100000);
        std::vector<int> numbers;
        // Testing damage_ ends the loop at the first missing line; without it a cut file could add
        // up to 100000 zeros.
        for (int i = 0; i < n && damage_.empty(); ++i) numbers.push_back(Int());
        // The numbers are handed on only as a complete list, and only if a handler has been set.
        if (apply && damage_.empty() && rec.clearSessionFlags) rec.clearSessionFlags(numbers);
        return true;
    }
    case section::kAnalysisElements: {
        // The analysis elements' result switches and tracked object. They
        // fit only the element list the file's zones and sequences made, so
        // a file for another number of elements sets nothing.
        const int n = Count("analysis element count", 10000);
        if (n == 0 || !damage_.empty()) return true;
        const bool averaged = Flag();
        const int led = Int();
        const int marker = Int();
        auto& list = rec.analysisElements.elements;
        // Even when the counts differ the lines below are still read, so that the next section is
        // found; only the writing is left out.
        const bool fits = apply && n == static_cast<int>(list.size());
        if (!fits && apply)
            Note(formatC("the settings of %d analysis elements do not fit the %d elements and were passed over", n,
                         static_cast<int>(list.size())));
        // The shared values go to all elements first; the loop below then sets the switches of
        // each one.
        if (fits)
            for (AnalysisElementRecord& a : list) {
                a.averaged = averaged;
                a.led = led;
                a.marker = marker;
            }
        for (int i = 0; i < n && damage_.empty(); ++i) {
            const int index = Int();
            const int kind = Int();
            // Element 0 must be of kind 0. An entry that breaks the rules ends the section without
            // failing the load, and its remaining lines go back to the section loop.
            if ((index == 0 && kind != 0) || index < 0 || index >= n || kind < 0 || kind > 2) break;
            // Kind 0 stores no target: it has five lines, namely index, kind and three switches.
            // The other kinds have eight, with a target and five switches.
            const int target = kind == 0 ? -1 : Int();
            std::array<bool, 5> switches{};
            const int count = kind == 0 ? 3 : 5;
            for (int k = 0; k < count; ++k) switches[static_cast<std::size_t>(k)] = Flag();
            // An entry cut short by the end of the text is not stored, since its last switches
            // would be mere defaults.
            if (!fits || !damage_.empty()) continue;
            AnalysisElementRecord& a = list[static_cast<std::size_t>(index)];
            if (kind == 0) {
                // Copies three switches and leaves the element's others as they were, because this
                // kind does not store them.
                std::copy(switches.begin(), switches.begin() + 3, a.switches.begin());
            } else {
                a.index = target;
                a.switches = switches;
            }
        }
        return true;
    }
    case section::kExperVisualiz: {
        const bool bottomLeft = Flag();
        const bool white = Flag();
        if (apply) {
            rec.groupNameBottomLeft = bottomLeft;
            rec.groupBackgroundWhite = white;
        }
        return true;
    }
    case section::kFrameSize:
        // Only remembers the size for the frame size checks; the engine's own frame is not
        // changed, and this happens in check mode too.
        storedWidth_ = Int();
        storedHeight_ = Int();
        return true;
    // Nothing has been read at this point, so Dispatch can offer the id to the next parser.
    default: return false;
    }
}

void SettingsTextReader::ReadDvr(int id)
{
    const bool avi = Flag();
    const bool dvt = Flag();
    bool coords = false;
    int fileType = -1;
    // Only the newest form has these two lines, and they sit in the middle; reading them for an
    // older form would shift all later values.
    if (id == section::kDvr) {
        coords = Flag();
        fileType = Int();
    }
    const bool showTimecode = Flag();
    const bool showFrameNumber = Flag();
    const int timecodeLocation = Int();
    const int timecodeFormat = Int();
    const RgbValue timecodeColour = Colour();
    const bool showFileName = Flag();
    const int fileNameLocation = Int();
    const RgbValue fileNameColour = Colour();
    bool showNth = false;
    int nthLocation = 0;
    RgbValue nthColour;
    if (id != section::kDvrOldest) {
        showNth = Flag();
        nthLocation = Int();
        nthColour = Colour();
    }
    ChannelEngine* e = Target();
    if (!e) return;
    // Taken once the text has been read and held until the return, so whoever takes the same lock
    // does not see half of the section applied.
    std::lock_guard<ChannelEngine> lock(*e);
    SetSetting(setting::kRecordAviFile, *e, avi ? 1 : 0);
    // The older forms' tracking data file follows the form, not the flag.
    SetSetting(setting::kRecordDvtFile, *e, id == section::kDvr ? (dvt ? 1 : 0) : (id == section::kDvrOld ? 1 : 0));
    if (id == section::kDvr) {
        SetSetting(setting::kRecordTrackingCoords, *e, coords ? 1 : 0);
        SetSettingFromFile(setting::kCoordsFileType, *e, fileType);
    }
    SetSetting(setting::kTimecodeShown, *e, showTimecode ? 1 : 0);
    SetSetting(setting::kShowFrameNumber, *e, showFrameNumber ? 1 : 0);
    SetSetting(setting::kTimecodeCorner, *e, timecodeLocation);
    SetSetting(setting::kTimecodeFormat, *e, timecodeFormat);
    SetSettingColour(setting::kTimecodeShown, *e, {timecodeColour.red, timecodeColour.green, timecodeColour.blue});
    SetSetting(setting::kFileNameShown, *e, showFileName ? 1 : 0);
    SetSetting(setting::kFileNameCorner, *e, fileNameLocation);
    SetSettingColour(setting::kFileNameShown, *e, {fileNameColour.red, fileNameColour.green, fileNameColour.blue});
    if (id != section::kDvrOldest) {
        SetSetting(setting::kSyncTagShown, *e, showNth ? 1 : 0);
        SetSetting(setting::kSyncTagCorner, *e, nthLocation);
        SetSettingColour(setting::kSyncTagShown, *e, {nthColour.red, nthColour.green, nthColour.blue});
    }
    // Must stay after the stored corners are set, as it overrides them: a 320 wide frame gets
    // corners 1 and 4 whatever the file says, while one of exactly 640 keeps the file's.
    if (e->GetFrameWidth() < 640) {
        // A small frame's labels go to their own corners.
        SetSetting(setting::kTimecodeCorner, *e, 1);
        SetSetting(setting::kFileNameCorner, *e, 4);
    }
}

}  // namespace brennot::settings

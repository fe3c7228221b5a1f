/*
 * Turns the settings records and the state of the running engines into the tagged sections of a
 * text settings file. BuildTextSettings captures the elements, lets WriteAll walk the sections in
 * file order and returns the text gathered in one TextSettingsOutput; WriteTextSettingsFile puts
 * that text in place of the file's contents. WriteSettingsSection serves the sections picked by
 * id, while shapes, zones, events, combinations and connections have writers that repeat a section
 * for each item. The order of the calls is the order of the lines, so moving a call changes the
 * file format. Engine values are read under the engine's lock, which a caller may already hold
 * when a section writer takes it again.
 */
#include "settings/TextSettingsWriter.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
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
#include "platform/CLocale.h"
#include "platform/FileOps.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsSections.h"

namespace brennot::settings {

using platform::formatC;

namespace {

// Pi in single precision. An angle stored as this same float value comes out as 180 degrees; other
// angles are rounded to the nearest whole degree after the conversion.
constexpr float kPiSingle = 3.1415927f;

std::string N(int v) { return std::to_string(v); }

/// Stored radians as the whole degrees the file carries.
double WholeDegrees(double radians) { return std::round(radians * 180.0 / static_cast<double>(kPiSingle)); }

RgbValue ZoneRgb(const ZoneColor& c) { return RgbValue{c.red, c.green, c.blue}; }

}  // namespace

// ---- line builder --------------------------------------------------------

void TextSettingsOutput::Format(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first formatting attempt uses up its argument list, so it works on a copy and leaves
    // args unread for the second attempt below.
    va_copy(copy, args);
    const int n = platform::vsnprintfC(small, sizeof small, format, copy);
    va_end(copy);
    // A length of 511 fits the 512-byte buffer together with its terminator. From 512 on, or when
    // the length is negative, the text is formatted again into a string of its own, so long values
    // are not cut.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small)
        text_.append(small, static_cast<std::size_t>(n));
    else
        text_ += platform::vformatC(format, args);
    va_end(args);
}

// Adds a number to the label being put together, not to the file text. A 32-bit int needs at most
// 11 characters (-2147483648), so the 16-byte buffer cannot run out and the error code of to_chars
// is not looked at.
void TextSettingsOutput::AddPart(int number)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    label_.append(digits, end);
}

// Writes digits only, without a tab or line break, so several numbers can share a line. to_chars
// takes no notice of the locale, so no grouping marks can get into the file.
void TextSettingsOutput::Number(int value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
}

// Ends a line: a tab, the comment up to its first NUL, then LF. Without a NUL, find gives npos and
// substr takes the whole comment. The value helpers below finish through this method, so whatever
// they put before it becomes one complete line.
void TextSettingsOutput::Comment(std::string_view comment)
{
    text_ += '\t';
    text_ += comment.substr(0, comment.find('\0'));
    text_ += '\n';
}

// The first line has no tab or comment behind it. CheckFileHead in the loader accepts a file only
// if this line starts with two slashes and has at most 49 characters, so kTextFileHeader has to
// keep to both.
void TextSettingsOutput::HeaderLine()
{
    text_ += kTextFileHeader;
    text_ += '\n';
}

// Writes the tag line that opens a section. Id 1000 with the title "//Common settings" gives
// HZN_1000, a tab and the title; the loader's head check looks for this tag on the second line of
// the file.
void TextSettingsOutput::Section(int id, std::string_view title)
{
    text_ += "HZN_";
    Number(id);
    Comment(title);
}

void TextSettingsOutput::Int(int value, std::string_view comment)
{
    Number(value);
    Comment(comment);
}

void TextSettingsOutput::Real(double value, std::string_view comment, int decimals)
{
    switch (decimals) {
    case 1: Format("%.1f", value); break;
    case 2: Format("%.2f", value); break;
    case 3: Format("%.3f", value); break;
    default: Format("%f", value); break;
    }
    Comment(comment);
}

// The value is cut at its first NUL, so a name kept in a fixed buffer does not drag its padding
// into the file. An empty value still produces a line, made of the tab and the comment, and the
// lines after it keep their places.
void TextSettingsOutput::Text(std::string_view value, std::string_view comment)
{
    text_ += value.substr(0, value.find('\0'));
    Comment(comment);
}

// Two values on one line, parted by a tab. The second goes through Int, which adds the comment and
// the line break, so the first must be written with Number.
void TextSettingsOutput::Pair(int a, int b, std::string_view comment)
{
    Number(a);
    text_ += '\t';
    Int(b, comment);
}

void TextSettingsOutput::Colour(const RgbValue& c, std::string_view comment)
{
    Colour(c.red, c.green, c.blue, comment);
}

// The components are widened to int on the way into Number, so they appear as decimal numbers and
// not as characters: pure red is 255, 0 and 0 with tabs between them.
void TextSettingsOutput::Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::string_view comment)
{
    Number(r);
    text_ += '\t';
    Number(g);
    text_ += '\t';
    Int(b, comment);
}

// Four values on one line, used for the two end points of a calibration bar. As in Pair, only the
// last value goes through Int, which closes the line.
void TextSettingsOutput::Quad(int a, int b, int c, int d, std::string_view comment)
{
    Number(a);
    text_ += '\t';
    Number(b);
    text_ += '\t';
    Number(c);
    text_ += '\t';
    Int(d, comment);
}

// ---- sections ------------------------------------------------------------

void TextSettingsWriter::WriteSettingsSection(int id, int source)
{
    // Works in two steps. The first switch writes the sections that belong to the whole set-up and
    // returns; an id it does not know drops through to the second switch, which needs a source
    // with an engine, a slot and records. An id that neither knows writes nothing.
    const ProgramRecords& rec = ctx_.records;
    SourceChannel* slot = ctx_.Slot(source);
    ChannelEngine* e = ctx_.Engine(source);
    ChannelEngine* first = ctx_.Engine(0);
    // These sections take their engine values from source 0, whatever source the caller passes, so
    // the lock below has to be on that engine and not on the one of the given source. A new
    // set-up-wide section has to be added here as well as to the first switch.
    const bool global = id == section::kCommon || id == section::kCompression || id == section::kExperimentCommon ||
                        id == section::kRecFolder || id == section::kConditions || id == section::kSpeedWindow ||
                        id == section::kFrameSize || id == section::kReconstruct3D || id == section::kCommonEvents ||
                        id == section::kExperVisualiz || id == section::kReconstruct3DOld ||
                        id == section::kCalib3DSettings;
    ChannelEngine* engine = global ? first : e;
    // Starts without a mutex because the engine may be null, and takes the lock only if there is
    // one. WriteAll calls in here while its thread already holds the same engine, so the code
    // depends on a ChannelEngine lock that one thread can take more than once.
    std::unique_lock<ChannelEngine> lock;
    if (engine) lock = std::unique_lock<ChannelEngine>(*engine);
    // Null when the source number is outside 0 to kMaxSources - 1, so the record array is not
    // indexed out of range. The set-up-wide sections do not use it; the per-source ones are turned
    // away further down when it is null.
    const SourceRecords* srec = (source >= 0 && source < kMaxSources) ? &rec.sources[source] : nullptr;
    // Turns a getter with three output parameters into one RgbValue. The components start at 0, so
    // a getter that leaves them alone gives black and not a random colour.
    auto colourOf = [](auto getter) {
        std::uint8_t r = 0, g = 0, b = 0;
        getter(r, g, b);
        return RgbValue{r, g, b};
    };

    switch (id) {
    case section::kCommon:
        // The header line is written as part of this section, so the common section has to come
        // first and only once. The loader's head check expects exactly this start: header, tag of
        // the common section, version number.
        out_.HeaderLine();
        out_.Section(id, "//Common settings");
        out_.Int(kTextVersion, "//Version number");
        out_.Int(ctx_.SourceCount(), "//Number of sources");
        out_.Setting(setting::kCameraFrameRate, first);
        out_.Setting(setting::kFilePlaySpeed, ctx_);
        out_.Setting(setting::kTrackingType, first);
        // A fixed 0: the line is kept in the section although no record or engine is asked for its
        // value.
        out_.Int(0, "//Independent 3D");
        return;
    case section::kCompression:
        out_.Section(id, "//Video compression common settings");
        out_.Setting(setting::kMpeg4Quality, first);
        return;
    case section::kExperimentCommon:
        out_.Section(id, "//Experiment common settings");
        out_.Setting(setting::kCoordsSendMode, first);
        out_.Setting(setting::kSingleAnimal, first);
        return;
    case section::kRecFolder:
        out_.Section(id, "//Rec Folder");
        out_.TextSetting(setting::kRecordingFolder, ctx_);
        return;
    case section::kConditions:
        out_.Section(id, "//Start and Stop Conditions");
        // The list gives the order of the lines: the five start values first, then the five stop
        // values in the same pattern. An entry put in the middle would shift the lines behind it.
        for (const SettingRecord* s :
             {&setting::kStartCondition, &setting::kStartHours, &setting::kStartMinutes, &setting::kStartSeconds,
              &setting::kStartInput, &setting::kStopCondition, &setting::kStopHours, &setting::kStopMinutes,
              &setting::kStopSeconds, &setting::kStopInput})
            out_.Setting(*s, ctx_);
        return;
    case section::kSpeedWindow:
        out_.Section(id, "//Speed window size common settings");
        out_.DecimalSetting(setting::kSpeedAveraging, first);
        return;
    case section::kFrameSize:
        out_.Section(id, "//Frame size size common settings");
        // Without a first engine the size falls back to 640 x 480, the same numbers TextLoadResult
        // starts with as its stored frame size.
        out_.Int(first ? first->GetFrameWidth() : 640, "//Frame W");
        out_.Int(first ? first->GetFrameHeight() : 480, "//Frame H");
        return;
    case section::kReconstruct3D: {
        // The test stands before the tag is written, so a set-up without a camera rig leaves no
        // empty section behind. The other two rig sections below do the same.
        if (!rec.threeD.rigExists) return;
        out_.Section(id, "//3D reconstruct settings");
        out_.Setting(setting::kAdvanced3DCalibration, ctx_);
        out_.Setting(setting::kRecord3DOnline, ctx_);
        out_.Setting(setting::kDataSource2D, ctx_);
        out_.DecimalSetting(setting::kReconstructionThreshold, ctx_);
        out_.DecimalSetting(setting::kReconstructionPreciseThreshold, ctx_);
        for (const SettingRecord* s : {&setting::kConnect3DPoints, &setting::kShow3DTrajectory, &setting::k3DPointSize,
                                       &setting::k3DConnectionWidth})
            out_.Setting(*s, ctx_);
        return;
    }
    case section::kReconstruct3DOld: {
        if (!rec.threeD.rigExists) return;
        // The older layout has the same title but not the same lines: the connect-points value
        // comes before the data source, and the trajectory, point-size and connection-width lines
        // are absent. The section id is what tells the two layouts apart.
        out_.Section(id, "//3D reconstruct settings");
        for (const SettingRecord* s : {&setting::kAdvanced3DCalibration, &setting::kRecord3DOnline,
                                       &setting::kConnect3DPoints, &setting::kDataSource2D})
            out_.Setting(*s, ctx_);
        out_.DecimalSetting(setting::kReconstructionThreshold, ctx_);
        out_.DecimalSetting(setting::kReconstructionPreciseThreshold, ctx_);
        return;
    }
    case section::kCalib3DSettings: {
        if (!rec.threeD.rigExists) return;
        const CameraRigRecord& r = rec.threeD.rig;
        out_.Section(id, "//3D calib settings");
        // The record holds one less than the file in each direction, so a stored width of 7 is
        // written as 8. Code that reads the value back into this record has to take the 1 off
        // again, or the board grows with each save.
        out_.Int(r.boardWidth + 1, "//Board width");
        out_.Int(r.boardHeight + 1, "//Board height");
        out_.Real(r.squareSize, "//Square size");
        out_.Int(r.calibFrameCount, "//N calib frames");
        out_.Int(r.cameraSnapshotDelay, "//Time delay between calibration frames");
        out_.Int(r.referenceSnapshotDelay, "//Time delay after reference frame");
        out_.Flag(r.measureSnapshotQuality, "//Measure snapshots quality");
        out_.Flag(r.verticalReference, "//Vertical reference");
        out_.Flag(r.pairwiseCalibration, "//Do advanced calib");
        out_.Flag(r.useAllTrialsForPairwise, "//Use all trials for pairwise");
        out_.Int(r.pairwiseTrialCount, "//N pairwise trials");
        return;
    }
    case section::kCommonEvents:
        out_.Section(id, "//Common settings for events");
        out_.Setting(setting::kComputeEventsWhenArmed, ctx_);
        out_.Setting(setting::kInterruptEventsWhenLost, ctx_);
        out_.Setting(setting::kInterruptWait, ctx_);
        return;
    case section::kExperVisualiz:
        out_.Section(id, "//Exper visualiz settings");
        // Raw adds neither a comment nor a line break, so these strings bring their own tab and
        // LF. The wording of the comment follows the value: 1 for bottom left, 0 for top left.
        out_.Raw(rec.groupNameBottomLeft ? "1\t// Group name - bottom left position\n"
                                         : "0\t// Group name - top left position\n");
        out_.Raw(rec.groupBackgroundWhite ? "1\t// Group bgr color - white\n" : "0\t// Group bgr color - black\n");
        return;
    default: break;
    }

    // From here on each section needs the engine, the slot and the records of the source. If one
    // is missing, the call ends without output, before a tag is written.
    if (!e || !slot || !srec) return;

    switch (id) {
    case section::kViewInfo: {
        // The access object is kept in a variable for the whole case, because its truth value is
        // written a few lines further down: 1 when the source has an arena, 0 when it has none.
        const auto arena = e->Arena().Access();
        out_.Section(id, "//View info");
        // The view is written with its zero-based number here, so the first source gives 0. The
        // photometry display section writes the same source as 1.
        out_.Int(source, "//View num");
        out_.Int(slot->GetInputKind(), "//Src type");
        out_.Setting(setting::kCameraFrameRate, e);
        out_.Int(arena ? 1 : 0, "//Num arenas");
        out_.DecimalSetting(setting::kSceneTransparency, ctx_);
        out_.Int(static_cast<int>(srec->sequences.size()), "//Num zone sequences");
        out_.Int(static_cast<int>(srec->events.size()), "//Num tracking events");
        return;
    }
    case section::kCameraFireflyColor:
    case section::kCameraFireflyMono:
    case section::kCameraGrasshopper: {
        CameraDevice* cam = slot->Camera();
        // A source without a camera device writes no camera section at all, even if its records
        // hold camera values.
        if (cam == nullptr) return;
        // The camera's own values while it is connected; else what a file
        // left for it.
        CameraSettingsRecord c = srec->camera;
        // While the camera is connected its own values replace the stored record as a whole, but
        // the frame rate is then taken from the engine's setting. That line has to follow
        // ReadSettings, which would otherwise overwrite it.
        if (cam->HasConnection()) {
            c = cam->ReadSettings();
            c.frameRate = GetSetting(setting::kCameraFrameRate, *e);
        }
        static const char* const kTitles[] = {"//PGR FireFly color camera", "//PGR FireFly monochrome camera",
                                              "//PGR Grasshopper GS3-23S6M monochrome camera"};
        // The titles are picked by position: colour FireFly is 0, monochrome FireFly is 1 and the
        // remaining id of this case, the Grasshopper, is 2. The order of kTitles has to stay in
        // step with this choice.
        out_.Section(id, kTitles[id == section::kCameraFireflyColor ? 0 : (id == section::kCameraFireflyMono ? 1 : 2)]);
        out_.Int(c.frameRate, "//Framerate");
        out_.Int(e->GetFrameWidth(), "//Frame width");
        out_.Int(e->GetFrameHeight(), "//Frame height");
        // One list serves the three camera models. CameraSettingInSection drops the entries that
        // do not belong to the section being written, so the number of lines can differ from model
        // to model while their order stays the same.
        for (const SettingRecord* s :
             {&setting::kCameraGain, &setting::kCameraAutoBrightness, &setting::kCameraBrightness,
              &setting::kCameraWhiteRed, &setting::kCameraWhiteBlue, &setting::kCameraShutter})
            if (CameraSettingInSection(*s, id)) out_.CameraSetting(*s, c);
        return;
    }
    case section::kFileSettings:
        out_.Section(id, "//File settings");
        // The name of the played file is not saved; the line carries the fixed text NA, and the
        // brightness and contrast lines keep their places behind it.
        out_.Text("NA", "//File name");
        out_.DecimalSetting(setting::kFileBrightness, e);
        out_.DecimalSetting(setting::kFileContrast, e);
        return;
    case section::kDvr: {
        out_.Section(id, "//DVR settings");
        out_.Setting(setting::kRecordAviFile, e);
        out_.Setting(setting::kRecordDvtFile, e);
        out_.Setting(setting::kRecordTrackingCoords, e);
        out_.Setting(setting::kCoordsFileType, e);
        out_.Setting(setting::kTimecodeShown, e);
        out_.Setting(setting::kShowFrameNumber, e);
        out_.Setting(setting::kTimecodeCorner, e);
        out_.Setting(setting::kTimecodeFormat, e);
        out_.SettingColour(setting::kTimecodeShown, e);
        out_.Setting(setting::kFileNameShown, e);
        out_.Setting(setting::kFileNameCorner, e);
        out_.SettingColour(setting::kFileNameShown, e);
        out_.Setting(setting::kSyncTagShown, e);
        out_.Setting(setting::kSyncTagCorner, e);
        out_.SettingColour(setting::kSyncTagShown, e);
        return;
    }
    case section::kSyncOutputs:
        out_.Section(id, "//Sync digital outputs");
        // Both the pulse line here and the record-level line below are fixed at 1. Only the
        // interval between them is read from the engine.
        out_.Int(1, "//Output sync pulse");
        out_.Setting(setting::kSyncPulseInterval, e);
        out_.Int(1, "//Output record level");
        return;
    case section::kCalib: {
        out_.Section(id, "//Calib settings");
        out_.Setting(setting::kUseCalibration, e);
        out_.Setting(setting::kCalibUnits, e);
        out_.Setting(setting::kCalibType, e);
        out_.SettingColour(setting::kCalibBarColour, e);
        return;
    }
    case section::kCalibOneBar: {
        // The four numbers are written in the order in which the engine returns them, unscaled.
        // The bar's length follows on a line of its own, so the two together tie pixels to a real
        // distance.
        const auto b = e->Calibration().GetCalibBarEnds();
        out_.Section(id, "//One-bar calib");
        out_.Quad(b[0], b[1], b[2], b[3], "//Bar ends");
        out_.DecimalSetting(setting::kCalibBarLength, e);
        return;
    }
    case section::kCalibTwoBars: {
        // Both bars are fetched before the first line is written, but each bar's ends stay next to
        // its length in the file: horizontal ends and length first, then vertical ends and length.
        const auto h = e->Calibration().GetCalibHorizBarEnds();
        const auto v = e->Calibration().GetCalibVertBarEnds();
        out_.Section(id, "//Two-bar calib (horiz and vert)");
        out_.Quad(h[0], h[1], h[2], h[3], "//Horiz bar ends");
        out_.DecimalSetting(setting::kCalibHorzBarLength, e);
        out_.Quad(v[0], v[1], v[2], v[3], "//Vert bar ends");
        out_.DecimalSetting(setting::kCalibVertBarLength, e);
        return;
    }
    case section::kJitter:
        out_.Section(id, "//Jitter Detection");
        out_.Setting(setting::kJitterDetection, e);
        return;
    case section::kBody:
    case section::kBodyOld:
    case section::kBodyOldest: {
        // Three layouts share this code. kBody has both the contour-treatment line and the
        // maximum-area line, kBodyOld has the treatment line but no maximum area, and kBodyOldest
        // has neither. A line added for the newest layout needs a test on the id, or the older two
        // change as well.
        out_.Section(id, "//Whole body tracker");
        out_.Setting(setting::kObjectVsBackground, e);
        out_.Setting(setting::kBodyThreshold, e);
        // The treatment line is always written, whatever its value; the
        // reader always reads it.
        if (id != section::kBodyOldest) out_.Setting(setting::kContourTreatment, e);
        out_.Setting(setting::kBodyDetailFilter, e);
        out_.Setting(setting::kBodyCloseContour, e);
        out_.Setting(setting::kBodyMinArea, e);
        if (id == section::kBody) out_.Setting(setting::kBodyMaxArea, e);
        out_.Setting(setting::kMotionMeasure, e);
        out_.Setting(setting::kUseBackground, e);
        out_.SettingColour(setting::kBodyTrackColour, e);
        out_.SettingColour(setting::kShowCentGrav, e);
        out_.SettingColour(setting::kShowContour, e);
        out_.SettingColour(setting::kFillContour, e);
        return;
    }
    case section::kBodyOutputs:
        out_.Section(id, "//MMF data for for whole body tracking");
        out_.Setting(setting::kSendBodyCentGrav, e);
        out_.Setting(setting::kSendMotionMeasure, e);
        return;
    case section::kLedGeneral:
    case section::kLedGeneralOld:
        out_.Section(id, "//LED tracker - general settings");
        out_.Setting(setting::kLedCount, e);
        out_.Setting(setting::kLedPureColours, e);
        out_.Setting(setting::kLedFilterDetails, e);
        out_.Setting(setting::kLedMinArea, e);
        // The older LED layout lacks the maximum area; apart from this line the two ids write the
        // same values in the same order.
        if (id == section::kLedGeneral) out_.Setting(setting::kLedMaxArea, e);
        out_.Setting(setting::kLedThreshold, e);
        return;
    case section::kLedSingle: {
        out_.Section(id, "//LED tracker - single LED settings");
        out_.Setting(setting::kLedCount, e);
        // The lines are grouped by setting, not by LED: the active flags of all LEDs come first,
        // then their colours, then each of the four drawing colours for all LEDs in turn. Merging
        // the loops would change the order of the lines.
        for (int i = 0; i < kLedCount; ++i) out_.Setting(setting::kLedActive, e, i);
        for (int i = 0; i < kLedCount; ++i) out_.SettingColour(setting::kLedActive, e, i);
        for (const SettingRecord* colour : {&setting::kLedTrackColour, &setting::kLedCentGravColour,
                                            &setting::kLedContourColour, &setting::kLedFillColour})
            for (int i = 0; i < kLedCount; ++i) out_.SettingColour(*colour, e, i);
        return;
    }
    case section::kLedOutputs:
        out_.Section(id, "//MMF data for LED tracking");
        out_.Setting(setting::kLedCount, e);
        for (int i = 0; i < kLedCount; ++i) out_.Setting(setting::kSendLed, e, i);
        return;
    case section::kMarkerGeneral:
        out_.Section(id, "//Marker tracker - general settings");
        // The number of markers is the constant kMarkerCount and not a count of the markers in
        // use. The marker sections repeat it as their first line, and their loops run to the same
        // constant.
        out_.Int(kMarkerCount, "//Max num markers");
        out_.Setting(setting::kMarkerDefaultColours, e);
        out_.Setting(setting::kMarkerFilterDetails, e);
        return;
    case section::kMarkerSingle: {
        out_.Section(id, "//Marker tracker - single marker settings");
        out_.Int(kMarkerCount, "//Max num markers");
        // Grouped by setting like the LED section: all active flags, all colours, all thresholds,
        // then four drawing colours. Inactive markers are written too, so the number of lines does
        // not depend on what is switched on.
        for (int i = 0; i < kMarkerCount; ++i) out_.Setting(setting::kMarkerActive, e, i);
        for (int i = 0; i < kMarkerCount; ++i) out_.SettingColour(setting::kMarkerActive, e, i);
        for (int i = 0; i < kMarkerCount; ++i) out_.Setting(setting::kMarkerThreshold, e, i);
        for (const SettingRecord* colour : {&setting::kMarkerTrackColour, &setting::kMarkerCentGravColour,
                                            &setting::kMarkerContourColour, &setting::kMarkerFillColour})
            for (int i = 0; i < kMarkerCount; ++i) out_.SettingColour(*colour, e, i);
        return;
    }
    case section::kMarkerSensitivity:
        out_.Section(id, "//Marker tracker - single marker sensitivity settings");
        out_.Int(kMarkerCount, "//Max num markers");
        for (int i = 0; i < kMarkerCount; ++i) out_.Setting(setting::kMarkerSensitivity, e, i);
        return;
    case section::kMarkerColorRanges:
        out_.Section(id, "//Marker tracker - single marker advanced tracking settings");
        out_.Int(kMarkerCount, "//Max num markers");
        // Here the grouping is by marker: hue, saturation and value, each followed by its
        // tolerance, make six lines for marker 0, then six for marker 1. This is the reverse of
        // the nesting in the single-marker section.
        for (int i = 0; i < kMarkerCount; ++i)
            for (const SettingRecord* s :
                 {&setting::kMarkerHue, &setting::kMarkerHueTolerance, &setting::kMarkerSaturation,
                  &setting::kMarkerSaturationTolerance, &setting::kMarkerValue, &setting::kMarkerValueTolerance})
                out_.Setting(*s, e, i);
        return;
    case section::kMarkerSizes:
        out_.Section(id, "//Marker tracker - single marker size settings");
        out_.Int(kMarkerCount, "//Max num markers");
        // Minimum and maximum of one marker stand next to each other before the next marker
        // begins.
        for (int i = 0; i < kMarkerCount; ++i) {
            out_.Setting(setting::kMarkerMinSize, e, i);
            out_.Setting(setting::kMarkerMaxSize, e, i);
        }
        return;
    case section::kMarkerOutputs:
        out_.Section(id, "//MMF data for for marker tracking");
        out_.Int(kMarkerCount, "//Max num markers");
        for (int i = 0; i < kMarkerCount; ++i) out_.Setting(setting::kSendMarker, e, i);
        return;
    case section::kDrawing:
    case section::kDrawingOld1095:
    case section::kDrawingOld1091: {
        out_.Section(id, "//Tracking visualiz");
        out_.Setting(setting::kConnectTrackPoints, e);
        out_.Setting(setting::kShowWholeTrack, e);
        out_.Raw(" ");  // the next line begins with a space (readers skip it)
        out_.Setting(setting::kTrackPointsToShow, e);
        out_.Setting(setting::kShowTrackPoints, e);
        out_.Setting(setting::kShowConnections, e);
        out_.Setting(setting::kShowCentGrav, e);
        out_.Setting(setting::kCentGravShape, e);
        out_.Setting(setting::kCentGravSize, e);
        out_.Setting(setting::kShowAveragedCentGrav, e);
        out_.SettingColour(setting::kShowAveragedCentGrav, e);
        out_.Setting(setting::kShowTrackingWindow, e);
        out_.SettingColour(setting::kShowTrackingWindow, e);
        // Of the three drawing layouts only kDrawingOld1091 has the five nose and tail lines. They
        // are read directly from the engine's display and not through setting records.
        if (id == section::kDrawingOld1091) {
            out_.Flag(e->Display().IsShowNose(), "//Show nose");
            out_.Colour(colourOf([&](auto& r, auto& g, auto& b) { e->Display().GetNosePointColor(r, g, b); }),
                        "//Color of nose point");
            out_.Flag(e->Display().IsShowTail(), "//Show tail");
            out_.Colour(colourOf([&](auto& r, auto& g, auto& b) { e->Display().GetTailPointColor(r, g, b); }),
                        "//Color of tail point");
            out_.Int(e->Display().GetNoseTailPointSize(), "//Size of nose and tail point ");
        }
        out_.Setting(setting::kShowContour, e);
        out_.Setting(setting::kFillContour, e);
        out_.Setting(setting::kFillAllObjects, e);
        out_.SettingColour(setting::kFillAllObjects, e);
        // The static-zone line belongs to the newest layout alone; both older ids go straight on
        // to the transparency lines.
        if (id == section::kDrawing) out_.Setting(setting::kStaticZoneColor, e);
        // The two transparencies come from the context without a source number, unlike the engine
        // settings above them, so they are not values of one single view.
        out_.DecimalSetting(setting::kObjectTransparency, ctx_);
        out_.DecimalSetting(setting::kTrajectoryTransparency, ctx_);
        return;
    }
    case section::kLedAvgCentGrav:
        out_.Section(id, "//LED for averaged cent. grav.");
        out_.Setting(setting::kLedCount, e);
        for (int i = 0; i < kLedCount; ++i) out_.Setting(setting::kLedInAverage, e, i);
        return;
    case section::kMarkerAvgCentGrav:
        out_.Section(id, "//Markers for averaged cent. grav.");
        out_.Int(kMarkerCount, "//Max num markers");
        for (int i = 0; i < kMarkerCount; ++i) out_.Setting(setting::kMarkerInAverage, e, i);
        return;
    case section::kArena: {
        const auto a = e->Arena().Access();
        // Without an arena there is no section, not even a tag. WriteAll makes the same test
        // before it calls, but a direct call for this id depends on this one.
        if (!a) return;
        out_.Section(id, "//Arena");
        out_.Int(a->number, "//Arena index");
        out_.Text(a->name, "//Arena name");
        out_.Flag(a->outline, "//Arena outline");
        out_.Flag(a->fill, "//Arena fill");
        out_.Colour(ZoneRgb(a->outlineColor), "//Arena outline color");
        out_.Colour(ZoneRgb(a->fillColor), "//Arena fill color");
        out_.Flag(a->grouped, "//Arena grouped");
        // The two counts announce what follows. They describe the arena's lists as they are now,
        // so the arena must not change between this section and the shape and zone sections
        // written after it; the source's lock in WriteAll spans them.
        out_.Int(a->ShapeCount(), "//Num shapes in arena");
        out_.Int(a->ZoneCount(), "//Num zones in arena");
        return;
    }
    default: return;
    }
}

// Writes one shape of an arena or a zone. Circles, ellipses and rectangles need a single line of
// five numbers, while a freehand shape needs a second section with its points. The owner is only a
// 0 for an arena or a 1 for a zone and does not say which zone; that follows from the section the
// shape stands behind.
void TextSettingsWriter::WriteShapeSection(const HZN_Shape& s, int owner, bool dynamicZone)
{
    static const char* const kTitles[] = {"//Circle shape", "//Ellipse shape", "//Rect shape", "//Freehand shape"};
    // The kind is used as an index into the titles and as an offset to the section id, so values
    // outside 0 to 3 are dropped before either use.
    if (s.kind < 0 || s.kind > 3) return;
    // Kind 2 takes the third title, "//Rect shape", and the id kCircle + 2. The four shape ids
    // therefore have to be consecutive, in the order of the titles.
    out_.Section(section::kCircle + s.kind, kTitles[s.kind]);
    out_.Int(owner, owner == 0 ? "//for arena" : "//for zone");
    out_.Int(s.combineOperation, "//Operation");
    if (s.kind < 3) {
        // A circle in a dynamic zone is saved without a place: centre and angle become 0 and only
        // the half sizes are kept. A circle at 300, 200 with half sizes of 20 is written as 0, 0,
        // 20, 20, 0, each with six decimals. The same circle in an arena or a plain zone keeps its
        // 300 and 200.
        const bool zeroed = dynamicZone && s.kind == 0;
        out_.Format("%f\t%f\t%f\t%f\t%f\n", zeroed ? 0.0 : static_cast<double>(s.centerX),
                    zeroed ? 0.0 : static_cast<double>(s.centerY), static_cast<double>(s.halfWidth),
                    static_cast<double>(s.halfHeight), zeroed ? 0.0 : static_cast<double>(s.angle));
        return;
    }
    // Only kind 3 gets this far, and the cast depends on that kind being used for
    // HZN_FreehandShape objects alone.
    const auto& f = static_cast<const HZN_FreehandShape&>(s);
    out_.Real(f.angle, "//Angle");
    out_.Section(section::kFreehandPoints, "//Points in freehand shape");
    out_.Int(f.PointCount(), "//Num point in freehand shape");
    // Points are kept relative to the centre and half sizes once finished;
    // the file holds them in frame pixels.
    const bool normalised = f.pointCount == f.PointCount() && !f.outline.empty();
    // For normalised points with a centre of 100 and a half width of 40, a stored x of 0.5 is
    // written as 100 + 0.5 x 40 = 120. Points of an unfinished shape are already in pixels and go
    // out as they are; scaling those as well would throw them far off the frame.
    for (const PointF& p : f.points) {
        const double x = normalised ? f.centerX + p.x * f.halfWidth : p.x;
        const double y = normalised ? f.centerY + p.y * f.halfHeight : p.y;
        out_.Format("%f\t%f\n", x, y);
    }
}

void TextSettingsWriter::WriteArenaShapeSections(int source)
{
    ChannelEngine* e = ctx_.Engine(source);
    if (!e) return;
    // The lock is taken before the arena is opened and held until the last shape is written, so
    // the list being walked is not changed by another thread that respects the same lock.
    std::lock_guard<ChannelEngine> lock(*e);
    const auto a = e->Arena().Access();
    if (!a) return;
    // Owner 0 marks the shapes as the arena's own, and the false keeps the centre of a circle,
    // which only dynamic zones leave out.
    for (const auto& s : a->shapes) WriteShapeSection(*s, 0, false);
}

void TextSettingsWriter::WriteZoneSection(const HZN_BasicZOI& z, int /*source*/)
{
    // The common start of the line comments. With the short name A the lines read "//Zone A
    // index", "//Zone A name" and so on.
    const std::string p = "//Zone " + z.shortName;
    // The kind decides three things: the section id, the block of lines in the middle, and whether
    // the circles of this zone lose their centre in WriteShapeSection.
    const bool dynamic = z.kind == kZoneDynamic;
    if (dynamic)
        out_.Section(section::kDynamicZone, out_.Label("Zone ", z.shortName));
    else
        out_.Section(section::kZone, out_.Label("//Zone ", z.shortName));
    out_.Int(z.number, out_.Label(p, " index"));
    out_.Text(z.name, out_.Label(p, " name"));
    out_.Flag(z.outline, out_.Label(p, " outline"));
    out_.Flag(z.fill, out_.Label(p, " fill"));
    out_.Colour(ZoneRgb(z.outlineColor), out_.Label(p, " outline color"));
    out_.Colour(ZoneRgb(z.fillColor), out_.Label(p, " fill color"));
    if (dynamic) {
        // The cast is valid only because the kind was tested. In a dynamic zone the threshold is
        // the first of three lines, before the LED and marker numbers; in a plain zone it is the
        // last, after the grouped and hidden flags.
        const auto& d = static_cast<const HZN_DynamicZOI&>(z);
        out_.Int(d.threshold, out_.Label(p, " threshold"));
        out_.Int(d.ledIndex, out_.Label(p, " LED num"));
        out_.Int(d.markerIndex, out_.Label(p, " Marker num"));
    } else {
        out_.Flag(z.grouped, out_.Label(p, " grouped"));
        out_.Flag(z.hidden, out_.Label(p, " hidden"));
        out_.Int(z.threshold, out_.Label(p, " threshold"));
    }
    out_.Int(z.ShapeCount(), out_.Label("//Num shapes in zone ", z.shortName));
    // The shape sections follow their count directly, because a shape names no zone of its own.
    // Writing another section between them and the zone would break that link.
    for (const auto& s : z.shapes) WriteShapeSection(*s, 1, dynamic);
}

void TextSettingsWriter::WriteArenaZoneSections(int source)
{
    ChannelEngine* e = ctx_.Engine(source);
    if (!e) return;
    std::lock_guard<ChannelEngine> lock(*e);
    const auto a = e->Arena().Access();
    if (!a) return;
    // Zones of kinds other than basic and dynamic get no section. The test also guards the cast in
    // WriteZoneSection, which goes by the same kind value.
    for (const auto& z : a->zones)
        if (z->kind == kZoneBasic || z->kind == kZoneDynamic) WriteZoneSection(*z, source);
}

void TextSettingsWriter::WriteFiberLines(int source)
{
    ChannelEngine* e = ctx_.Engine(source);
    if (!e || source >= kMaxSources) return;
    std::lock_guard<ChannelEngine> lock(*e);
    const auto a = e->Arena().Access();
    if (!a) return;
    const auto& fibres = ctx_.records.sources[source].fibres;
    // Four lines for each zone of the arena, of whatever kind, and no section tag before them. The
    // lines belong to whatever section was written last, so the caller has to place this call with
    // care.
    for (int i = 0; i < a->ZoneCount(); ++i) {
        const std::string p = "//Fiber " + a->zones[i]->shortName;
        // A zone without a fibre record gets the default values, so the number of lines depends on
        // the zones alone. With three zones and one record, zone 0 uses the record and zones 1 and
        // 2 use a fresh FibreRecord.
        const FibreRecord f = i < static_cast<int>(fibres.size()) ? fibres[i] : FibreRecord{};
        out_.Int(i, out_.Label(p, " number"));
        out_.Real(f.tau0, out_.Label(p, " Tau0"), 2);
        out_.Real(f.tau1, out_.Label(p, " Tau1"), 2);
        out_.Real(f.tau2, out_.Label(p, " Tau2"), 2);
    }
}

void TextSettingsWriter::WriteZoneSeqSections(int source)
{
    // The record array has kMaxSources entries, so the number is checked before it is used as an
    // index. The event, combination and connection writers below begin in the same way.
    if (source < 0 || source >= kMaxSources) return;
    for (const ZoneSequenceRecord& q : ctx_.records.sources[source].sequences) {
        const std::string p = "//Seq " + q.shortName;
        out_.Section(section::kZoneSequence, "//Zone sequence");
        out_.Int(static_cast<int>(q.zones.size()), out_.Label(p, " number of zones"));
        out_.Int(q.number, out_.Label(p, " index"));
        out_.Text(q.name, out_.Label(p, " name"));
        out_.Flag(q.outline, out_.Label(p, " outline"));
        out_.Flag(q.fill, out_.Label(p, " fill"));
        out_.Colour(q.outlineColor, out_.Label(p, " outline color"));
        out_.Colour(q.fillColor, out_.Label(p, " fill color"));
        // Only the label counts from 1; the zone number itself is written as the record holds it.
        // A sequence of zones 4 and 7 gives the values 4 and 7, labelled as zone 1 and zone 2 of
        // the sequence.
        for (std::size_t j = 0; j < q.zones.size(); ++j)
            out_.Int(q.zones[j], out_.Label("//Zone ", static_cast<int>(j) + 1, " of sequence ", q.shortName));
    }
}

void TextSettingsWriter::WriteTrackingEventSections(int source)
{
    if (source < 0 || source >= kMaxSources) return;
    // Events come from the records and not from the engine, so they are as fresh as the last
    // capture. One section is written for each event, and a source without events leaves no trace
    // in the file.
    for (const TrackingEventRecord& ev : ctx_.records.sources[source].events) {
        const std::string p = "//Event " + ev.shortName;
        out_.Section(section::kTrackEvent, "//Tracking event");
        out_.Int(ev.number, out_.Label(p, " index"));
        out_.Text(ev.name, out_.Label(p, " name"));
        out_.Colour(ev.color, out_.Label(p, " color"));
        out_.Flag(ev.animate, out_.Label(p, " animation"));
        out_.Int(ev.target, out_.Label(p, " target"));
        // The number of lines depends on the target written just before: targets 0 to 4 add one
        // line, target 6 adds two, and other values add none. A reader has to take the target into
        // account before it can tell what the next line is.
        switch (ev.target) {
        case 0: out_.Int(ev.zone, out_.Label(p, " zone number")); break;
        case 1: out_.Int(ev.zone, out_.Label(p, " zone sequence")); break;
        case 2: out_.Real(ev.value, out_.Label(p, " speed threshold")); break;
        case 3:
        // Targets 3 and 4 keep their threshold in radians, and the file has whole degrees: 0.7854
        // becomes 45.0001, is rounded to 45 and written as 45.000000. Fractions of a degree are
        // lost in a save.
        case 4: out_.Real(WholeDegrees(ev.value), out_.Label(p, " angle threshold")); break;
        case 6:
            out_.Real(ev.rawThreshold, out_.Label(p, " photometry threshold for raw data"));
            out_.Real(ev.dffThreshold, out_.Label(p, " photometry threshold for computed data"));
            break;
        default: break;
        }
        // The tolerance is written for each target, also for those that have no angle, and is
        // rounded to whole degrees like the threshold.
        out_.Real(WholeDegrees(ev.tolerance), out_.Label(p, " angle tolerance"));
        out_.Int(ev.timeThreshold, out_.Label(p, " time threshold in frames"));
        out_.Int(ev.condition, out_.Label(p, " condition"));
        out_.Flag(ev.useAvgCentGrav, out_.Label(p, " use averaged cent.grav."));
        out_.Int(ev.activeLed, out_.Label(p, " active LED"));
        out_.Int(ev.activeMarker, out_.Label(p, " active marker"));
        // Only target 6 has a data source worth saving; the others write 0 so that the line is
        // still there. The label names the view, counted from 1, and not the event.
        out_.Int(ev.target == 6 ? ev.dataSource : 0,
                 out_.Label("//Photo event data source source for View ", source + 1));
        // Start and end of a vector share one line, as do the two connections further down; LEDs
        // come first and markers second in both groups.
        out_.Pair(ev.ledVectorStart, ev.ledVectorEnd, out_.Label(p, " vector points for LED"));
        out_.Pair(ev.markerVectorStart, ev.markerVectorEnd, out_.Label(p, " vector points for markers"));
        out_.Pair(ev.ledConnection1, ev.ledConnection2, out_.Label(p, " LED connections"));
        out_.Pair(ev.markerConnection1, ev.markerConnection2, out_.Label(p, " Markers connections"));
        out_.Int(ev.headMode, out_.Label(p, " Head direction to zone - type"));
        out_.Int(ev.headZone, out_.Label(p, " Head direction zone"));
        out_.Real(ev.headCorrection, out_.Label(p, " Head direction zone - correction angle"), 1);
        // One table serves both loops: entries 0 to 3 are the LED parts and 4 to 7 the marker
        // parts, each in the order left, right, neck, nose. For a marker, i = 2 picks entry 6, "
        // Head direction Neck Mrk".
        static const char* const kParts[] = {" Head direction Left LED", " Head direction Right LED",
                                             " Head direction Neck LED", " Head direction Nose LED",
                                             " Head direction Left Mrk", " Head direction Right Mrk",
                                             " Head direction Neck Mrk", " Head direction Nose Mrk"};
        for (int i = 0; i < 4; ++i) out_.Int(ev.ledHead[i], out_.Label(p, kParts[i]));
        for (int i = 0; i < 4; ++i) out_.Int(ev.markerHead[i], out_.Label(p, kParts[4 + i]));
        out_.Int(ev.outputLine, out_.Label(p, " bit number"));
        out_.Int(ev.signalType, out_.Label(p, " signal type"));
        out_.Real(ev.pulseDuration, out_.Label(p, " pulse duration"));
    }
}

namespace {

// Writes one combination for a source or for the whole set-up. A view of 0 or more gives the
// section for one camera with an extra line for the view; a negative view gives the global
// section, which lacks that line. The rest is the same for both, so a change below reaches both
// kinds.
void WriteCombination(TextSettingsOutput& out, const CombinationRecord& c, int view)
{
    const std::string p = "//Comb " + c.shortName;
    // Views count from 0, so the first camera has to pass this test too; only a negative number
    // stands for "no view".
    if (view >= 0) {
        out.Section(section::kSourceComb, "//Event combination for one camera");
        out.Int(view, out.Label(p, " View N"));
    } else {
        out.Section(section::kGlobalComb, "//Event combination");
    }
    out.Int(c.number, out.Label(p, " index"));
    out.Text(c.name, out.Label(p, " name"));
    out.Colour(c.color, out.Label(p, " color"));
    out.Flag(c.animate, out.Label(p, " animation"));
    out.Int(c.operation, out.Label(p, " operation"));
    // Each of the two operands is three lines: event number, view and type. The numbers go out as
    // stored, without the step from 0-based to 1-based that the connections make.
    out.Int(c.first.event, out.Label(p, " Ev1 N"));
    out.Int(c.first.view, out.Label(p, " Ev1 View N"));
    out.Int(c.first.type, out.Label(p, " Ev1 Type"));
    out.Int(c.second.event, out.Label(p, " Ev2 N"));
    out.Int(c.second.view, out.Label(p, " Ev2 View N"));
    out.Int(c.second.type, out.Label(p, " Ev2 Type"));
    out.Int(c.outputLine, out.Label(p, " bit number"));
    out.Int(c.signalType, out.Label("//Event ", c.shortName, " signal type"));
    out.Real(c.pulseDuration, out.Label("//Event ", c.shortName, " pulse duration"));
}

}  // namespace

void TextSettingsWriter::WriteSourceCombinationSections(int source)
{
    if (source < 0 || source >= kMaxSources) return;
    // Passing the source as the view selects the one-camera section and becomes the value of its
    // view line.
    for (const CombinationRecord& c : ctx_.records.sources[source].combinations) WriteCombination(out_, c, source);
}

void TextSettingsWriter::WriteGlobalCombinationSections()
{
    // The -1 is what turns these into global sections. It is not written to the file.
    for (const CombinationRecord& c : ctx_.records.globalCombinations) WriteCombination(out_, c, -1);
}

namespace {

// Shared by LED and marker connections, whose sections differ only in the id and in the words of
// the comments. The list order becomes the running number in the title, while the index line
// carries the id kept in the record.
void WriteConnections(TextSettingsOutput& out, const std::vector<ConnectionRecord>& list, int source, bool leds)
{
    for (std::size_t k = 0; k < list.size(); ++k) {
        const ConnectionRecord& c = list[k];
        // Both numbers count from 1: the second connection of the first source is titled "//LED
        // Connection 1.2" or "//Mrk Connection 1.2". The title also serves as the start of the
        // comments below.
        const std::string title = formatC(leds ? "//LED Connection %d.%d" : "//Mrk Connection %d.%d", source + 1,
                                          static_cast<int>(k) + 1);
        out.Section(leds ? section::kLedConnection : section::kMarkerConnection, title);
        out.Int(c.id, out.Label(title, " Index"));
        out.Text(c.name, out.Label(title, " name"));
        // The records count LEDs and markers from 0 and the file counts them from 1, so a stored
        // pair of 0 and 3 is written as 1 and 4. A stored -1 comes out as 0.
        out.Int(c.first + 1, out.Label(title, (leds ? " LED 1" : " Mrk 1")));
        out.Int(c.second + 1, out.Label(title, (leds ? " LED 2" : " Mrk 2")));
        out.Colour(c.color, out.Label(title, " color"));
    }
}

}  // namespace

void TextSettingsWriter::WriteLedConnectionSections(int source)
{
    if (source < 0 || source >= kMaxSources) return;
    WriteConnections(out_, ctx_.records.sources[source].ledConnections, source, true);
}

void TextSettingsWriter::WriteMarkerConnectionSections(int source)
{
    if (source < 0 || source >= kMaxSources) return;
    WriteConnections(out_, ctx_.records.sources[source].markerConnections, source, false);
}

void TextSettingsWriter::Write3DConnectionSections()
{
    const Reconstruction3DRecord& d = ctx_.records.threeD;
    // The same test as in the 3D section of WriteSettingsSection, so without a rig both are left
    // out together.
    if (!d.rigExists) return;
    for (std::size_t k = 0; k < d.connections.size(); ++k) {
        const Connection3DRecord& c = d.connections[k];
        const std::string title = formatC("//3D Connection %d", static_cast<int>(k) + 1);
        out_.Section(section::kConnection3D, title);
        out_.Int(c.index, out_.Label(title, " Index"));
        out_.Text(c.name, out_.Label(title, " Name"));
        // Marker numbers step from 0-based to 1-based as in WriteConnections, while the index line
        // above goes out unchanged.
        out_.Int(c.first + 1, out_.Label(title, " Mrk 1"));
        out_.Int(c.second + 1, out_.Label(title, " Mrk 2"));
        out_.Colour(c.color, out_.Label(title, " color"));
    }
}

void TextSettingsWriter::WriteExtSenderSection()
{
    const ExtSenderRecord& s = ctx_.records.sender;
    // This method does not ask whether a sender exists; WriteAll does that before calling, and
    // another caller has to do the same.
    out_.Section(section::kExtSender, "//Ext Data Sender Param");
    // The kind line is always written (the reader always reads it).
    out_.Int(s.kind, s.kind == -1 ? "// No External system" : (s.kind == 0 ? "// TDT system" : "// External system"));
    // An empty peer is written as the word NoName, so the line does not begin with its comment.
    // The comment is parted from the name by a space and not by the usual tab, which is why the
    // line is built by hand: a peer called LAB gives "LAB // NetBIOS name".
    if (s.peer.empty())
        out_.Raw("NoName // NetBIOS name\n");
    else
        out_.Raw(formatC("%s%s\n", s.peer.c_str(), " // NetBIOS name"));
}

void TextSettingsWriter::WritePhotoLedSections()
{
    // Three sections are written each time, one for each LED number, whether or not that LED is
    // enabled; the flag at the end of the section tells them apart.
    for (int i = 0; i < 3; ++i) {
        const TriggerBoxInterface::PhotoLed led = ctx_.PhotoLed(i);
        out_.Section(section::kPhotoLed, "//Photo LED info");
        // The file counts the LEDs from 1, while the context and the current setting below are
        // asked with the 0-based index.
        out_.Int(i + 1, "//LED number");
        out_.Text(led.name, out_.Label("//LED ", i + 1, " name"));
        out_.DecimalSetting(setting::kPhotoLedCurrent, ctx_, i);
        out_.Real(led.maximum, out_.Label("//LED ", i + 1, " Max current"), 1);
        out_.Flag(led.enabled, out_.Label("//LED ", i + 1, " enabled"));
    }
}

void TextSettingsWriter::WritePhotoVisualizSection(int source)
{
    ChannelEngine* e = ctx_.Engine(source);
    if (!e) return;
    std::lock_guard<ChannelEngine> lock(*e);  // one view's values together
    out_.Section(section::kPhotoVisualiz, "//Photo visualiz settings");
    // Counted from 1, in the value as well as in its comment: source 0 is written as 1 with the
    // comment "//View 1".
    out_.Int(source + 1, out_.Label("//View ", N(source + 1)));
    for (const SettingRecord* s :
         {&setting::kPhotoShowHeatMaps, &setting::kPhotoHeatMapSource, &setting::kPhotoShowBaselines})
        out_.ViewSetting(*s, *e, source);
    out_.ViewDecimalSetting(setting::kPhotoBrightness, *e, source);
    out_.ViewDecimalSetting(setting::kPhotoContrast, *e, source);
    // The range limits are written whatever the automatic flag before them says, so a range set by
    // hand survives a save made while automatic scaling is on. The computed signal repeats the
    // same three lines.
    out_.ViewSetting(setting::kPhotoRawAutoY, *e, source);
    out_.ViewDecimalSetting(setting::kPhotoRawMin, *e, source);
    out_.ViewDecimalSetting(setting::kPhotoRawMax, *e, source);
    out_.ViewSetting(setting::kPhotoComputedAutoY, *e, source);
    out_.ViewDecimalSetting(setting::kPhotoComputedMin, *e, source);
    out_.ViewDecimalSetting(setting::kPhotoComputedMax, *e, source);
}

void TextSettingsWriter::WriteBehaviorSourceSections(int source)
{
    using namespace section;
    // The order of this list is the order of the sections in the file, and the calls that follow
    // it continue the same sequence.
    for (int id : {kSyncOutputs, kCalib, kCalibOneBar, kCalibTwoBars, kJitter, kBody}) WriteSettingsSection(id, source);
    // The three output sections (body, LED and marker) are written for the first source only; the
    // others go from the tracker settings straight on to their next section.
    if (source == 0) WriteSettingsSection(kBodyOutputs, source);
    WriteSettingsSection(kLedGeneral, source);
    WriteSettingsSection(kLedSingle, source);
    if (source == 0) WriteSettingsSection(kLedOutputs, source);
    WriteLedConnectionSections(source);
    for (int id : {kMarkerGeneral, kMarkerSingle, kMarkerSensitivity, kMarkerColorRanges, kMarkerSizes})
        WriteSettingsSection(id, source);
    if (source == 0) WriteSettingsSection(kMarkerOutputs, source);
    WriteMarkerConnectionSections(source);
    for (int id : {kDrawing, kLedAvgCentGrav, kMarkerAvgCentGrav}) WriteSettingsSection(id, source);
    ChannelEngine* e = ctx_.Engine(source);
    std::unique_lock<ChannelEngine> lock;
    if (e) lock = std::unique_lock<ChannelEngine>(*e);
    // The access object is a temporary that ends with this statement, so the raw pointer is used
    // under the engine lock taken just above. The lock is declared before the pointer and stays
    // held until the method returns.
    const HZN_Arena* arena = e ? e->Arena().Access().Get() : nullptr;
    if (arena) {
        WriteSettingsSection(kArena, source);
        if (arena->ShapeCount() > 0) WriteArenaShapeSections(source);
        if (arena->ZoneCount() > 0) WriteArenaZoneSections(source);
        // Zone sequences belong to the arena block: without an arena they are left out, even if
        // the records hold some. Events and combinations below do not depend on the arena.
        WriteZoneSeqSections(source);
    }
    WriteTrackingEventSections(source);
    WriteSourceCombinationSections(source);
}

// Sets the order of the whole file: set-up-wide sections first, then a block for each source, then
// the sections that concern all sources together. It adds to the writer's text without clearing
// it, so a second call on the same writer would put a second file behind the first.
void TextSettingsWriter::WriteAll()
{
    using namespace section;
    // The common section leads the list because it also writes the header line, and the loader
    // refuses a text that begins in another way. Source 0 is passed as a placeholder, since these
    // sections go by the first engine anyway.
    for (int id : {kCommon, kCompression, kExperimentCommon, kRecFolder, kConditions}) WriteSettingsSection(id, 0);
    // Both conditions have to hold: in a set-up without cameras, or with the trigger box closed,
    // the file has no photo LED sections.
    if (ctx_.IsCameraConfiguration() && ctx_.IsTriggerBoxOpen()) WritePhotoLedSections();
    for (int s = 0; s < ctx_.SourceCount(); ++s) {
        SourceChannel* slot = ctx_.Slot(s);
        ChannelEngine* e = ctx_.Engine(s);
        if (!slot || !e) continue;
        // One source's sections are one picture of its engine (written into
        // memory).
        std::lock_guard<ChannelEngine> lock(*e);
        WriteSettingsSection(kViewInfo, s);
        // A camera section is written only for a connected camera of one of the three known
        // models, and the first model that matches decides the id. As the connection was just
        // tested, the section normally carries the camera's live values and not the stored ones.
        if (CameraDevice* cam = slot->Camera(); cam && cam->HasConnection()) {
            if (cam->IsFireflyMvColor())
                WriteSettingsSection(kCameraFireflyColor, s);
            else if (cam->IsFireflyMvMono())
                WriteSettingsSection(kCameraFireflyMono, s);
            else if (cam->IsGrasshopper3())
                WriteSettingsSection(kCameraGrasshopper, s);
        }
        WriteSettingsSection(kFileSettings, s);
        WriteSettingsSection(kDvr, s);
        // The role decides what follows the view, file and recording sections. A source that has
        // neither of the two roles ends its block here.
        const int role = e->Source().GetSourceRole();
        if (role == kRoleBehavior) {
            WriteBehaviorSourceSections(s);
        } else if (role == kRolePhotometry) {
            const auto arena = e->Arena().Access();
            if (arena) {
                WriteSettingsSection(kArena, s);
                if (arena->ShapeCount() > 0) WriteArenaShapeSections(s);
                if (arena->ZoneCount() > 0) WriteArenaZoneSections(s);
                // The fibre lines have no tag, so they have to come straight after the arena's
                // zone sections. Moving the call behind the display section below would add them
                // to that section instead.
                WriteFiberLines(s);
            }
            WritePhotoVisualizSection(s);
            WriteTrackingEventSections(s);
            WriteSourceCombinationSections(s);
        }
    }
    // The sections of the sources, with their events, are already in the text at this point; the
    // global combinations refer to those events by view and event number.
    WriteGlobalCombinationSections();
    WriteSettingsSection(kSpeedWindow, 0);
    WriteSettingsSection(kFrameSize, 0);
    WriteSettingsSection(kReconstruct3D, 0);
    // Placed directly behind the 3D section, and absent under the same condition.
    Write3DConnectionSections();
    if (ctx_.records.sender.exists) WriteExtSenderSection();
    WriteSettingsSection(kCommonEvents, 0);
    WriteSettingsSection(kExperVisualiz, 0);
}

std::string BuildTextSettings(const SettingsContext& context)
{
    // Runs before the writer because sequences, events, combinations and connections are taken
    // from context.records and not asked from the engines while the text is built.
    CaptureElementsFromEngines(context);
    TextSettingsWriter writer(context);
    writer.WriteAll();
    return writer.Text();
}

bool WriteTextSettingsFile(const std::filesystem::path& path, const SettingsContext& context, std::string* error)
{
    // The whole text is built in memory before the file is touched, so an exception on the way
    // leaves the old file as it was. The string is a temporary that lives until the call returns,
    // so the view onto it stays valid. A failure to write comes back as the return value, with the
    // caller's error string passed along.
    return platform::replaceFileContents(path, std::string_view(BuildTextSettings(context)), error);
}

}  // namespace brennot::settings

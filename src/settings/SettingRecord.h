#pragma once
// Settings declared once. A setting of the trackers, the display, the
// calibration, the sources or the recording is one record: its item in a
// settings window (id, kind, caption, slider range and page), its range and
// default, where the text settings file keeps it (section forms, line and
// comment key), where the binary file keeps it (record type, payload offset
// and width), and how an engine reads and writes it. The windows build, refill
// and apply their items from the record, both writers and both readers and
// the text dump take the key and the place from it, and Duplicate All
// Settings copies what the records mark as copied.
//
// One set path: a window change, a load and a copy all call SetSetting. It
// clamps the value to the range declared here and calls the record's setter
// once; that setter is the engine's own, which takes the engine lock (a
// channel's setter takes it for the engine's values and reprograms the
// camera outside it). No caller locks or clamps for it. (The engine setters whose own clamp to the
// same range the engine promises its direct callers keep it: the body
// threshold, the body detail filter and close-contour levels and the MPEG-4
// quality; the others leave the range to the set path. The record test
// checks that the engine keeps both ends of the record's range.)
//
// How to declare a new setting:
//   1. Add `extern const SettingRecord kName;` to namespace `setting` below
//      and define it with designated initialisers in the definitions of its
//      window (SettingRecordsTracker.cpp, SettingRecordsSource.cpp,
//      SettingRecordsPhotometry.cpp, or SettingRecordsProgram.cpp for Global
//      Config and the program's own values): only
//      the parts it has (a setting no window shows leaves `window` kNone; a
//      count the files carry but nothing sets leaves `set` null).
//   2. Add it to the list of AllSettings() in SettingRecord.cpp.
//   3. Build the window's item from the record (the tracker window's
//      AddSettingItem walks its change and refill for it; Global Config and
//      the Source window build it with AddSettingItem of
//      properties/SettingItems.h, and their refill and handler find their
//      declared rows by the record's window and item) and drop the item's
//      own id and calls. A slider, a check box (`itemKind` kCheckBox) or a
//      list (kChoice, the values its `choices` stand for). A decimal value
//      (kDecimal) fills `decimal` in place of the whole-number parts, is
//      listed by AllDecimalSettings(), and goes through GetDecimalSetting,
//      SetDecimalSettingOnEverySource (SetDecimalSetting for one engine) and
//      the text writer's DecimalSetting line; one the program keeps has
//      `decimal.getProgram` and `setProgram`. Duplicate All Settings copies
//      a decimal setting's engine value by its `copy`; a value only the
//      program keeps is one for every source, with nothing to copy.
//   A list of the values the program offers when the window refills (the
//   cameras' frame rates; kOfferedChoice) has no `choices`: the window
//   fills it, each value shown as its number, before it shows the setting.
//   A value a source's channel applies as well as its engine (the frame
//   rate, which reprograms the camera) has `setChannel` in place of `set`:
//   SetSetting and SetSettingFromFile take the source's channel, and
//   SetSettingOnEverySource hands every source's channel the value.
//   A colour check box (kColorCheck) is a flag with its colour: fill
//   `colour` and each text place's `colourLine`; the writers write the
//   colour with `out_.SettingColour(setting::kName, e)` and
//   GetSettingColour, the readers call SetSettingColour.
//   A colour with no check box (kColour) is the colour alone: it fills
//   `colour` and the text places' `colourLine` and leaves the whole-number
//   parts; it is listed by AllColourSettings() rather than AllSettings().
//   A decimal number field (kDecimalField) is a decimal value typed in an
//   edit box with a range of its own (`fieldMinimum` to `sliderMaximum`,
//   `shownDecimals` decimals, `fieldWidth` characters), the engine's and
//   the files' range being the record's `decimal` range.
//   A decimal value the binary record keeps in tenths has `binaryBytes` 1.
//   A decimal value of each of several objects that the program keeps
//   outside the engines (the trigger box's photometry LEDs, scope kProgram)
//   has `count`, `decimal.getProgramAt` and `setProgramAt` on the settings
//   context, and the objects' own limits (`limitAt`): a value from
//   `minimum` up to but not including object i's limit is set, any other is
//   passed over, by a window change and a load alike. Its text lines and
//   binary values are object i's own section and record (`textStride` and
//   `binaryStride` 0): line `line` of the i-th section of the form, and
//   `binaryOffset` in the record whose key's sub is i. The window shows it
//   with ShowDecimalSettingValue(GetDecimalSetting(setting::kName, ctx, i))
//   and sets it with SetDecimalSetting(setting::kName, ctx, i, value); the
//   readers pass a file's value to SetDecimalSettingFromFile, which says
//   what it passed over. A row another category of the window shows as
//   well (a video file's) has that item in `fileItem`.
//   A file-wide value that each source's own record repeats as well (the
//   frame rate, in each view record) names that record and offset in
//   `binaryEachSource`: Global Config saves both records on a change.
//   A property of a source's camera (the Source window's camera rows) fills
//   `camera` (see SettingCamera): the camera's getter, setter and range,
//   the value in a file's camera settings (`getKept`, `setKept`), the
//   slider's range until a camera gives its own and each model's binary
//   place; it is listed by AllCameraSettings(). The window builds it with
//   AddSettingItem (a slider, a check box, the shutter table kShutterTable or
//   a slider of tenths kTenths) and sets it with SetCameraSetting on the
//   camera, which clamps to the camera's range once; no engine lock is
//   taken (the camera's connection keeps its own). The writers write
//   `out_.CameraSetting(setting::kName, c)` and GetCameraSetting(
//   setting::kName, c) of the camera settings written; the text reader
//   passes each value read to SetCameraSetting(setting::kName, c, value),
//   clamped to the record's range, and a connected camera of the section's
//   model takes each through SetCameraSetting on the camera. Copy Settings
//   to All Sources copies it by `camera.copiedToAllCameras`.
//   A flag whose item carries a send button (kCheckButton) is a check box
//   to the record; the window prepares the button and handles its clicks.
//   An indexed colour (each LED's and marker's drawing colours) has
//   `count` and the record's `textStride`, and fills the colour's
//   `getAt`, `setAt`, `textKeyTail` and `binaryStride`; the writers write
//   object i with `out_.SettingColour(setting::kName, e, i)` and
//   GetSettingColour(setting::kName, *e, i), the readers call
//   SetSettingColour(setting::kName, *e, i, rgb). Its colour line for
//   object i is a place's `colourLine` + i x `textStride`.
//   A colour kept in another section than its flag has places of its own
//   (`line` -1, its `colourLine`), and another binary record has
//   `colour.binaryRecord`. A flag that a second, plain check box shows as
//   well (the tracker window's rows of the LED and marker modes, where each
//   object has colours of its own) names that item in `plainCheck`.
//   A line whose key names its source's view ("... for View 2": the
//   photometry visualisation's lines) has `textKeyNamesView`; the writer
//   writes it with `out_.ViewSetting(setting::kName, e, source)` (a decimal
//   one with ViewDecimalSetting), SettingTextKey(setting, source) its key.
//   A photometry source's visualisation window (kPhotoVisual) builds its
//   rows with AddSettingItem and sets them through SetSetting and
//   SetDecimalSetting on the source's engine, whose photometry view values
//   (EnginePhotometry's GetPhotoView and SetPhotoView) take the engine lock.
//   A value the program keeps rather than an engine (scope kProgram, such
//   as the event options) has `getProgram` and `setProgram` on the settings
//   context; its file lines and record are file-wide, and GetSetting and
//   SetSetting take the context (SetSettingFromFile for a reader's value).
//   A file-wide engine value is set on every source with
//   SetSettingOnEverySource.
//   A text value (kText, the recording folder) fills `textValue` (its
//   length line's key, the text of an empty value and its getter) in place
//   of the whole-number parts, and the
//   text writer writes both lines with `out_.TextSetting(setting::kName,
//   ctx_)`. Its place's `line` is the text line's (the length line's is the
//   one before).
//   A value a dialog edits rather than a settings window (the recording's
//   start and stop conditions) leaves `window` kNone: the dialog reads the
//   values through the records and its OK sets each through SetSetting; a
//   kChoice record without a window still gives each value its text key.
//   4. In the text writer write the line as `out_.Setting(setting::kName, e)`;
//      in the text reader pass the value read to SetSetting (the binary
//      reader reads most records through the text reader); in the binary
//      writer give the payload writer GetSetting(setting::kName, *e); in the
//      dump's table use `setting::kName.textKey`. Duplicate All Settings
//      copies it by its `copy`.
//   A setting with a value for each of several objects (the markers) is
//   one indexed record: give it `count`, `getAt` and `setAt`, the strides
//   of its text lines and binary values and the key's tail; the window adds
//   its item for object i with AddSettingItem(..., i), the writers write
//   object i with `out_.Setting(setting::kName, e, i)` and
//   GetSetting(setting::kName, *e, i), and the readers call
//   SetSetting(setting::kName, *e, i, value).
//   The text places, the binary offset and the default are checked by the
//   record test, so a wrong line or offset shows there.
//   5. The record test (tests/app/frame/SettingRecordTest.cpp) walks every
//      record through the window, both files and the copier: nothing to add
//      there unless the setting needs a fixture it lacks.
// The golden settings files must stay byte-identical.
//
// Plain data and small functions, no Qt.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace brennot {
class CameraDevice;
class ChannelEngine;
class SourceChannel;
struct CameraSettingsRecord;
struct RecordingStartStop;
}  // namespace brennot

namespace brennot::settings {

struct SettingsContext;

/// The settings window that shows a setting.
enum class SettingWindow : std::uint8_t {
    kNone,
    kTracker,       ///< `item` is the property part of the tracker window's item id
    kGlobalConfig,  ///< `item` is the row id
    kSource,
    kPhotoVisual,  ///< a photometry source's visualisation window; `item` is the row id
};

/// The kind of a setting's window item: a slider over the record's range,
/// a check box for a flag (range 0-1; the files keep it as 0 or 1), or a
/// list of the record's `choices`, each standing for one value.
enum class SettingItemKind : std::uint8_t {
    kSlider,
    kCheckBox,
    kChoice,
    kDecimal,        ///< a slider over the record's `decimal` range (see SettingDecimal)
    kColorCheck,     ///< a check box with a colour swatch: the flag, and the record's `colour`
    kColour,         ///< a colour swatch with no check box: the record's `colour` alone
    kDecimalField,   ///< a number field over the `decimal` field range (see SettingDecimal)
    kOfferedChoice,  ///< a list of the values the program offers at the refill, no `choices`
    kShutterTable,   ///< the shutter slider: a table of times from 0.032 ms, its top the camera's limit
    kTenths,         ///< a slider of tenths over the record's `decimal` range, positions from 0
    /// A check box for a flag with a send button beside it (the button is the window's own).
    kCheckButton,
    kText,  ///< a text value (see SettingText), no window item
};

/// One entry of a choice item's list: its caption and the value it stands
/// for; the key of the text line that holds this value when the line is
/// keyed by its value (null: the record's key), and the item's description
/// while it shows this value (null: the record's).
struct SettingChoice {
    const char* caption = nullptr;
    int value = 0;
    const char* textKey = nullptr;
    const char* description = nullptr;
};

/// Which engines hold a setting and which engine a file's value is that of.
enum class SettingScope : std::uint8_t {
    kSource,    ///< each source's own, in the source's own sections and records
    kFileWide,  ///< one file-wide section and record hold the first source's value
    kProgram,   ///< the program's own, kept by no engine: `getProgram` and `setProgram` on the settings context
};

/// Which step of Duplicate All Settings copies a setting to the other sources.
enum class SettingCopy : std::uint8_t {
    kNone,
    kTracking,    ///< with the tracker settings (DesignCopier::CopyTrackingSettings)
    kSource,      ///< with the output, file and calibration settings (CopySourceSettings)
    kSourceFile,  ///< the same, in file configuration onto a source with a video file
};

/// One form of a text section that holds the setting, and the index of the
/// setting's line among the section's value lines.
struct SettingTextPlace {
    int section = 0;
    int line = -1;        ///< -1: the section holds only the setting's colour
    int colourLine = -1;  ///< the line of the colour of a setting with one
};

/// Red, green and blue bytes.
using SettingRgb = std::array<std::uint8_t, 3>;

/// The colour that goes with a colour check box's flag: its text line's key
/// (the line's index is each text place's `colourLine`), its three bytes'
/// offset in the binary record, the value a fresh engine holds, and the
/// engine's getter and setter (the engine keeps its own colour rule).
struct SettingColour {
    const char* textKey = nullptr;
    std::uint16_t binaryRecord = 0;  ///< the binary record that holds the colour (0: the record's own)
    int binaryOffset = -1;
    SettingRgb defaultValue{};  ///< an indexed colour's: the first object's (each object has its own)
    SettingRgb (*get)(const ChannelEngine&) = nullptr;
    void (*set)(ChannelEngine&, SettingRgb) = nullptr;
    /// An indexed colour (a record with `count`): object i's text key is
    /// textKey, i + 1, `textKeyTail`; its bytes are at `binaryOffset` + i x
    /// `binaryStride`; `getAt` and `setAt` in place of `get` and `set`.
    const char* textKeyTail = nullptr;
    int binaryStride = 0;
    SettingRgb (*getAt)(const ChannelEngine&, int) = nullptr;
    void (*setAt)(ChannelEngine&, int, SettingRgb) = nullptr;
};

/// A second item of a flag: a plain check box, its id, caption and description.
struct SettingPlainCheck {
    std::uint32_t item = 0;
    const char* caption = nullptr;
    const char* description = nullptr;
};

/// A decimal setting's value: its range and default as the engine keeps them
/// and a file may hold, the window slider's end and steps, how many decimals
/// the window and the text line show (-1: six, "%f"), and the engine's getter
/// and setter. The binary file keeps it as a little-endian double (8 bytes)
/// or float (4), or as a byte of tenths (1), by the record's `binaryBytes`.
struct SettingDecimal {
    double minimum = 0;
    double maximum = 0;
    double defaultValue = 0;
    double sliderMaximum = 0;  ///< the slider's or field's end (the file's range may be wider)
    double fieldMinimum = 0;   ///< a number field's lower end (a slider starts at `minimum`)
    int fieldWidth = 0;        ///< a number field's characters
    int stepsPerUnit = 10;
    int shownDecimals = 1;
    int textDecimals = -1;
    /// A file's value out of the range is passed over with a note (else it is clamped).
    bool fileOutOfRangePassedOver = false;
    /// A value of the program's own (scope kProgram) that each source's
    /// sections and records repeat, rather than one file-wide line.
    bool eachSource = false;
    double (*get)(const ChannelEngine&) = nullptr;
    void (*set)(ChannelEngine&, double) = nullptr;
    /// The program's own value (scope kProgram); a setting may have both,
    /// when each engine keeps a copy of it.
    double (*getProgram)(const SettingsContext&) = nullptr;
    void (*setProgram)(const SettingsContext&, double) = nullptr;
    /// Object i's value of an indexed value the program keeps, in place of
    /// `getProgram` and `setProgram`, and the object's limit, which bounds
    /// its range from above and is not in it.
    double (*getProgramAt)(const SettingsContext&, int) = nullptr;
    void (*setProgramAt)(const SettingsContext&, int, double) = nullptr;
    double (*limitAt)(const SettingsContext&, int) = nullptr;
};

/// A text value the program keeps: its text line follows a line of its
/// length plus one (0 when it is empty, the text line then `empty`) under
/// `lengthKey`; the record set keeps the text with its NUL in a record of
/// its own size.
struct SettingText {
    const char* lengthKey = nullptr;
    const char* empty = nullptr;
    std::string (*getProgram)(const SettingsContext&) = nullptr;
};

/// A binary record and a value's payload offset in it.
struct SettingBinaryPlace {
    std::uint16_t binaryRecord = 0;
    int binaryOffset = -1;
};
/// Where a binary record keeps a camera setting.
using SettingCameraPlace = SettingBinaryPlace;

/// A property of a source's camera (a row of the Source window's camera or
/// photometry device). The camera keeps the value while it is connected; a
/// file's value for a camera not connected is kept in the source's camera
/// settings (programmed into a camera of the model when it opens). The
/// record's range (`decimal`'s for a decimal one) is what a file may hold
/// and what is clamped when no camera gives its own; the camera's range,
/// where `minimum` and `maximum` read one, bounds the slider and the set
/// path. The slider shows `sliderMinimum` to `sliderMaximum` until a camera
/// gives its range, and then `rangeDescription` with the camera's ends. The
/// text places are a section of each camera model that has the value (the
/// white balance is the colour camera's only); `binary[i]` is the record of
/// text place i's model.
struct SettingCamera {
    double (*get)(CameraDevice&) = nullptr;
    void (*set)(CameraDevice&, double) = nullptr;
    double (*minimum)(CameraDevice&) = nullptr;
    double (*maximum)(CameraDevice&) = nullptr;
    double (*getKept)(const CameraSettingsRecord&) = nullptr;
    void (*setKept)(CameraSettingsRecord&, double) = nullptr;
    int sliderMinimum = 0;
    int sliderMaximum = 0;
    const char* rangeDescription = nullptr;
    std::array<SettingCameraPlace, 3> binary{};
    /// Copy Settings to All Sources gives it to every other camera.
    bool copiedToAllCameras = false;
};

struct SettingRecord {
    const char* name = "";  ///< for messages and the record test

    // The window's item.
    SettingWindow window = SettingWindow::kNone;
    SettingItemKind itemKind = SettingItemKind::kSlider;
    std::uint32_t item = 0;
    const char* caption = nullptr;
    const char* description = nullptr;
    /// The same row in a video file's category of the window (0: none).
    std::uint32_t fileItem = 0;
    int page = 1;                            ///< the slider's page step
    std::array<SettingChoice, 5> choices{};  ///< a choice item's list, in its order

    // Range and default: what the engine keeps and a fresh engine holds.
    int minimum = 0;
    int maximum = 0;
    int defaultValue = 0;

    // The text settings file: the line's comment and the section forms.
    const char* textKey = nullptr;
    std::array<SettingTextPlace, 6> text{};
    /// The key ends with the source's number (textKey, source + 1): the
    /// lines of a photometry view; SettingTextKey(setting, source) gives it.
    bool textKeyNamesView = false;

    /// A file's value out of the range is passed over (the engine keeps its
    /// own) rather than clamped.
    bool fileOutOfRangePassedOver = false;

    // The binary settings file: the record, the value's payload offset and
    // its width (a byte or a little-endian int32). A value the record does
    // not hold has offset -1: a binary load sets `binaryFixed`.
    std::uint16_t binaryRecord = 0;
    int binaryOffset = -1;
    int binaryBytes = 4;
    int binaryFixed = 0;
    /// A file-wide value each source's own record repeats (the camera frame
    /// rate in each view record), of the same width; a change saves that
    /// record of every source as well. Record 0: none.
    SettingBinaryPlace binaryEachSource{};

    SettingScope scope = SettingScope::kSource;
    SettingCopy copy = SettingCopy::kNone;
    /// A change in its window (the Source window or the tracker window) is
    /// copied to every other source that tracks (the photometry sources keep
    /// their own).
    bool copiedToTrackingSources = false;

    int (*get)(const ChannelEngine&) = nullptr;
    /// Null: a fixed value the files carry (a count) that nothing sets.
    void (*set)(ChannelEngine&, int) = nullptr;
    /// A value the source's channel applies (its engine reached through it),
    /// in place of `set`.
    void (*setChannel)(SourceChannel&, int) = nullptr;

    // An indexed setting (one value for each of `count` objects, such as the
    // twelve markers) has `getAt` and `setAt` in place of `get` and `set`.
    // Object i's window item is the record's item of object i with the
    // caption's "%d" made i + 1; its text line is a place's line + i x
    // `textStride` under the key textKey, i + 1, `textKeyTail`; its binary
    // value is at `binaryOffset` + i x `binaryStride`. A stride of 0 puts
    // object i in its own section and record (the i-th section of a form,
    // the record whose key's sub is i).
    int count = 0;
    int textStride = 1;
    const char* textKeyTail = nullptr;
    int binaryStride = 0;
    int (*getAt)(const ChannelEngine&, int) = nullptr;
    void (*setAt)(ChannelEngine&, int, int) = nullptr;

    // A setting of the program's own (scope kProgram) has these in place of
    // `get` and `set`.
    int (*getProgram)(const SettingsContext&) = nullptr;
    void (*setProgram)(const SettingsContext&, int) = nullptr;

    /// A decimal setting (`itemKind` kDecimal) in place of the whole-number
    /// range, default, `get` and `set`.
    SettingDecimal decimal{};

    /// The colour of a colour check box (`itemKind` kColorCheck) or swatch (kColour).
    SettingColour colour{};

    /// A camera property (see SettingCamera): `camera.get` set.
    SettingCamera camera{};
    /// A text value (`itemKind` kText; see SettingText).
    SettingText textValue{};
    /// A plain check box that shows the same flag (item 0: none).
    SettingPlainCheck plainCheck{};
};

/// The value `engine` holds (object `index`'s of an indexed setting).
int GetSetting(const SettingRecord& setting, const ChannelEngine& engine, int index = 0);
/// The one set path (see above): the value clamped to the record's range
/// and handed to the engine's setter; nothing for a fixed value.
void SetSetting(const SettingRecord& setting, ChannelEngine& engine, int value);
/// The same for object `index` of an indexed setting.
void SetSetting(const SettingRecord& setting, ChannelEngine& engine, int index, int value);

/// The set path of a value the source's channel applies (`setChannel`;
/// another record's value goes to the channel's engine, when it has one).
void SetSetting(const SettingRecord& setting, SourceChannel& channel, int value);

/// A value read from a settings file: out of the record's range it is
/// passed over when the record says so, else it takes the set path.
void SetSettingFromFile(const SettingRecord& setting, ChannelEngine& engine, int value);
void SetSettingFromFile(const SettingRecord& setting, SourceChannel& channel, int value);
/// The key of the text line that holds `value` (a choice's own key or the record's).
const char* SettingValueKey(const SettingRecord& setting, int value);
/// The description of the item while it shows `value` (a choice's own or the record's).
const char* SettingValueDescription(const SettingRecord& setting, int value);

/// The same for a setting of the program's own (scope kProgram).
int GetSetting(const SettingRecord& setting, const SettingsContext& context);
void SetSetting(const SettingRecord& setting, const SettingsContext& context, int value);
void SetSettingFromFile(const SettingRecord& setting, const SettingsContext& context, int value);
/// A file-wide setting (scope kFileWide) is every source's: `value` set on
/// the engines of the first `sources` sources in use (-1: all of them).
void SetSettingOnEverySource(const SettingRecord& setting, const SettingsContext& context, int value, int sources = -1);

/// The index of the setting's line among the value lines of text section
/// `section` (-1: the section has none).
int SettingTextLine(const SettingRecord& setting, int section);

/// The objects a setting has values for: its count, 1 for a single value.
int SettingObjects(const SettingRecord& setting);
/// Object `index`'s window caption and description, and its text key (of
/// a key that names the view, source `index`'s).
std::string SettingCaption(const SettingRecord& setting, int index);
std::string SettingDescription(const SettingRecord& setting, int index);
std::string SettingTextKey(const SettingRecord& setting, int index);

/// A decimal setting's value clamped to the record's range (NaN: the minimum).
double ClampDecimalSetting(const SettingRecord& setting, double value);
/// A decimal setting's value in `engine`; the one set path for it (clamped
/// to the record's range).
double GetDecimalSetting(const SettingRecord& setting, const ChannelEngine& engine);
void SetDecimalSetting(const SettingRecord& setting, ChannelEngine& engine, double value);
/// The value the program keeps (its own, else the first source's, else the default).
double GetDecimalSetting(const SettingRecord& setting, const SettingsContext& context);
/// The one set path of a window change and a load: the value clamped once,
/// given to the program (a setting of the program's own) and to the engines
/// of the first `sources` sources in use (-1: all of them). Returns the
/// value set.
double SetDecimalSettingOnEverySource(const SettingRecord& setting, const SettingsContext& context, double value,
                                      int sources = -1);
/// A file's value for every source: out of the record's range it is passed
/// over when the record says so (false), else it takes the set path above.
bool SetDecimalSettingFromFile(const SettingRecord& setting, const SettingsContext& context, double value);

/// Object `index`'s value of an indexed decimal value the program keeps
/// (`decimal.getProgramAt`), its limit, whether the record's range takes
/// `value` (from `minimum` up to but not including the limit), and the one
/// set path of a window change: a value the range takes is set, any other
/// passed over. Returns whether it was set.
double GetDecimalSetting(const SettingRecord& setting, const SettingsContext& context, int index);
double DecimalSettingLimit(const SettingRecord& setting, const SettingsContext& context, int index);
bool DecimalSettingTakes(const SettingRecord& setting, const SettingsContext& context, int index, double value);
bool SetDecimalSetting(const SettingRecord& setting, const SettingsContext& context, int index, double value);
/// The same for a file's value; a value passed over that differs from the
/// one held gives the note returned (else it is empty).
std::string SetDecimalSettingFromFile(const SettingRecord& setting, const SettingsContext& context, int index,
                                      double value);

/// The colour of a colour check box's setting in `engine` (object
/// `index`'s of an indexed colour), and its set path.
SettingRgb GetSettingColour(const SettingRecord& setting, const ChannelEngine& engine, int index = 0);
void SetSettingColour(const SettingRecord& setting, ChannelEngine& engine, SettingRgb rgb);
void SetSettingColour(const SettingRecord& setting, ChannelEngine& engine, int index, SettingRgb rgb);
/// The key of object `index`'s colour line.
std::string SettingColourTextKey(const SettingRecord& setting, int index = 0);
/// A setting with a colour (kColorCheck or kColour); one with a whole-number value (all but kColour).
bool HasSettingColour(const SettingRecord& setting);
bool HasSettingValue(const SettingRecord& setting);
/// The binary record that holds a setting's colour.
std::uint16_t SettingColourRecord(const SettingRecord& setting);

/// A camera setting holds a decimal value (the shutter's milliseconds).
bool IsDecimalCameraSetting(const SettingRecord& setting);
/// A camera setting's value clamped to the record's range (a file's, or
/// without a camera's own range).
double ClampCameraSetting(const SettingRecord& setting, double value);
/// The range of a camera setting on `camera`: the camera's own where the
/// record reads one, else the record's (the slider's, for a `slider`).
std::array<double, 2> CameraSettingRange(const SettingRecord& setting, CameraDevice& camera, bool slider = false);
/// The value the camera holds, and the one set path of a window change and
/// a copy: the value clamped to the camera's range and written to the
/// camera (the camera keeps its own lock; no engine lock is taken).
/// Returns the value set.
double GetCameraSetting(const SettingRecord& setting, CameraDevice& camera);
double SetCameraSetting(const SettingRecord& setting, CameraDevice& camera, double value);
/// The value of a file's camera settings, and the set path of a reader:
/// clamped to the record's range.
double GetCameraSetting(const SettingRecord& setting, const CameraSettingsRecord& kept);
void SetCameraSetting(const SettingRecord& setting, CameraSettingsRecord& kept, double value);
/// Whether text section `section`'s camera model has the setting.
bool CameraSettingInSection(const SettingRecord& setting, int section);

/// Every declared whole-number setting, in declaration order.
std::span<const SettingRecord* const> AllSettings();
/// Every declared decimal setting (`itemKind` kDecimal or kDecimalField).
std::span<const SettingRecord* const> AllDecimalSettings();
/// Every declared colour with no check box (`itemKind` kColour).
std::span<const SettingRecord* const> AllColourSettings();
/// Every declared camera setting, in the order of the camera's rows.
std::span<const SettingRecord* const> AllCameraSettings();
/// A text value as the program keeps it, and its length line's value: its
/// length plus one, 0 when it is empty.
std::string GetTextSetting(const SettingRecord& setting, const SettingsContext& context);
int TextSettingLength(const std::string& text);

namespace setting {
/// Whole-body tracker: the grey level that separates the animal from the background.
extern const SettingRecord kBodyThreshold;
/// Whole-body tracker: how far segments of the body are merged (contour treatment "Close Contour").
extern const SettingRecord kBodyCloseContour;
/// Whole-body tracker: how much fine detail is removed (contour treatment "Detail Filter").
extern const SettingRecord kBodyDetailFilter;
/// Whole-body tracker: the smallest object, in pixels.
extern const SettingRecord kBodyMinArea;
// Whole-body tracker rows whose change shows or hides other rows or changes
// what the tracker does.
/// The object against its background: 0 dark on bright, 1 bright on dark
/// (hidden while the background is subtracted; older sections know only 0).
extern const SettingRecord kObjectVsBackground;
/// The saved background image is subtracted from each frame (a flag; the
/// row is read-only until a background is ready).
extern const SettingRecord kUseBackground;
/// The contour treatment: 0 none, 1 close contour, 2 detail filter, 3
/// advanced filter; it shows the close-contour level (1, 3) or the detail
/// filter (2). The oldest section has no line for it.
extern const SettingRecord kContourTreatment;
/// The frame-to-frame motion measure is computed (a flag every tracking
/// source shares).
extern const SettingRecord kMotionMeasure;
/// The first source's motion measure is sent to the acquisition system (a
/// flag; the motion measure row's send button, which the tracker window
/// handles itself).
extern const SettingRecord kSendMotionMeasure;
/// LED tracker: the brightness threshold of every LED.
extern const SettingRecord kLedThreshold;
/// LED tracker: the smallest and the largest object, in pixels (the tracker
/// window keeps the smallest at most the largest).
extern const SettingRecord kLedMinArea;
extern const SettingRecord kLedMaxArea;
/// LED tracker: small parasite objects are filtered away (a flag).
extern const SettingRecord kLedFilterDetails;
/// The LEDs a file's LED sections list (always 3); a reader refuses more.
extern const SettingRecord kLedCount;
/// Sync outputs: a sync pulse every Nth frame while recording (0: none).
extern const SettingRecord kSyncPulseInterval;
/// Recording: each source's file of tracking coordinates in text form (a flag).
extern const SettingRecord kRecordTrackingCoords;
/// The recorded video's labels: the frame number after the time code (a flag).
extern const SettingRecord kShowFrameNumber;
/// Recording: each source's AVI file and its DVT file of tracking data (flags).
extern const SettingRecord kRecordAviFile;
extern const SettingRecord kRecordDvtFile;
/// Recording: the tracking coordinates file's type (0 PVT pixel values, 1 DVT
/// normalised values); its text line's key names the type.
extern const SettingRecord kCoordsFileType;
/// The recorded video's labels: the corners of the time code, the file name
/// and the Nth-frame tag (1 upper left, 2 upper right, 3 lower right, 4
/// lower left) and the time code's format (1 seconds, 2 hours, minutes and
/// seconds).
extern const SettingRecord kTimecodeCorner;
extern const SettingRecord kTimecodeFormat;
extern const SettingRecord kFileNameCorner;
extern const SettingRecord kSyncTagCorner;
/// The recorded video's labels shown, each in its colour: the time code, the
/// file name and the Nth-frame tag (colour check boxes).
extern const SettingRecord kTimecodeShown;
extern const SettingRecord kFileNameShown;
extern const SettingRecord kSyncTagShown;
/// Calibration: its use (a flag), its units (0 cm, 1 inch) and its type (0
/// one bar, 1 two bars).
extern const SettingRecord kUseCalibration;
extern const SettingRecord kCalibUnits;
extern const SettingRecord kCalibType;
/// Recording: MPEG-4 quality 1-10 (bit rate = quality x 500,000).
extern const SettingRecord kMpeg4Quality;
/// The coordinates' sending to the acquisition system: 0-3 (1: while armed
/// and recording, 3: while recording; Global Config's "Send when Armed").
extern const SettingRecord kCoordsSendMode;
/// The LEDs or markers are on a single animal (1) or on several (0).
extern const SettingRecord kSingleAnimal;
/// The program's event options: events computed while armed, events
/// interrupted when their object is lost, and the wait before that in
/// whole seconds.
extern const SettingRecord kComputeEventsWhenArmed;
extern const SettingRecord kInterruptEventsWhenLost;
extern const SettingRecord kInterruptWait;
/// Track drawing: the whole track takes the colour of the static zone each
/// point lies in (a flag; the tracker window shows it while the source has zones).
extern const SettingRecord kStaticZoneColor;
/// Track drawing: the track's points joined by lines, the points drawn, the
/// number of last points a partial track shows, and the centre of gravity
/// mark's shape (0 cross-hair, 1 circle, 2 filled circle, 3 square, 4 filled
/// square) and size in pixels.
extern const SettingRecord kConnectTrackPoints;
/// Track drawing: the whole track (1) or only its last points (0).
extern const SettingRecord kShowWholeTrack;
extern const SettingRecord kShowTrackPoints;
extern const SettingRecord kTrackPointsToShow;
extern const SettingRecord kCentGravShape;
extern const SettingRecord kCentGravSize;
/// Marker tracker: the erosion and dilation passes on the level image (0: none).
extern const SettingRecord kMarkerFilterDetails;
/// Marker tracker, each of the twelve markers: the brightness threshold, the
/// target hue, saturation and value with their tolerances, and the smallest
/// and largest object (the tracker window keeps the smallest at most the largest).
extern const SettingRecord kMarkerThreshold;
extern const SettingRecord kMarkerHue;
extern const SettingRecord kMarkerSaturation;
extern const SettingRecord kMarkerValue;
extern const SettingRecord kMarkerHueTolerance;
extern const SettingRecord kMarkerSaturationTolerance;
extern const SettingRecord kMarkerValueTolerance;
extern const SettingRecord kMarkerMinSize;
extern const SettingRecord kMarkerMaxSize;
/// Experiment: the sliding window, in seconds, over which speeds are averaged
/// (0: instant speeds; the engines use at least one frame period).
extern const SettingRecord kSpeedAveraging;
/// Global Config's layer transparencies, 0 (opaque) to 1 (hidden): the arenas
/// and zones (each engine's view settings keep it too, for its arena's fill),
/// the trajectories and the tracked objects. The program's own values, one
/// for every source, repeated in each source's view and drawing sections.
extern const SettingRecord kSceneTransparency;
extern const SettingRecord kTrajectoryTransparency;
extern const SettingRecord kObjectTransparency;

// The Source window's rows: the calibration bars, a video file's tones.
/// The colour the bars are drawn in (a colour with no check box).
extern const SettingRecord kCalibBarColour;
/// The actual lengths, in the calibration's units, of the single bar and of
/// the horizontal and vertical bars (the engine recomputes its factors).
extern const SettingRecord kCalibBarLength;
extern const SettingRecord kCalibHorzBarLength;
extern const SettingRecord kCalibVertBarLength;
/// The brightness and contrast a video file's frames are shown with (the
/// tone tables' rows; 1 leaves the frames as they are).
extern const SettingRecord kFileBrightness;
extern const SettingRecord kFileContrast;

// Global Config's camera rows.
/// The sources' frame rate (Global Config's "Frame Rate, fps", a list of the
/// rates the cameras offer): each source's engine, its camera (at most the
/// camera's highest rate) and its recording take it.
extern const SettingRecord kCameraFrameRate;

// The Source window's camera rows: the camera's gain, automatic brightness,
// brightness, white balance (red and blue values, the colour camera's only)
// and shutter in milliseconds (the longest the camera's limit), each in the
// camera's own range; the 560 nm photometry device's shutter is its camera's
// shutter between 15.9 and 33.1 ms (its file lines are the shutter's).
extern const SettingRecord kCameraGain;
extern const SettingRecord kCameraAutoBrightness;
extern const SettingRecord kCameraBrightness;
extern const SettingRecord kCameraWhiteRed;
extern const SettingRecord kCameraWhiteBlue;
extern const SettingRecord kCameraShutter;
extern const SettingRecord kDeviceShutter;
// The tracker window's drawing colours and colour choices.
/// The animal's track colour (a swatch; the whole-body tracker's colours).
extern const SettingRecord kBodyTrackColour;
/// The tracking window drawn, in its colour.
extern const SettingRecord kShowTrackingWindow;
/// The centre of gravity drawn: the animal's in its colour (the whole-body
/// mode), each object's in its own (a plain check box in the other modes).
extern const SettingRecord kShowCentGrav;
/// The averaged centre of gravity drawn, in its colour.
extern const SettingRecord kShowAveragedCentGrav;
/// The contour drawn, and the contour filled: the animal's in its colour, each
/// object's in its own (plain check boxes in the LED and marker modes).
extern const SettingRecord kShowContour;
extern const SettingRecord kFillContour;
/// Every object found filled, in one colour. The value kept and saved is the
/// setting; a locked window switches the drawing off without changing it.
extern const SettingRecord kFillAllObjects;
/// The LEDs found by pure red, green and blue (ticking it sets those colours).
extern const SettingRecord kLedPureColours;
/// The markers found by their default colours (ticking it sets those colours).
extern const SettingRecord kMarkerDefaultColours;

// The tracker window's objects of the averaged centre of gravity.
/// Each LED (three) and each marker (twelve) counts in the averaged centre
/// of gravity (a check box for each object).
extern const SettingRecord kLedInAverage;
extern const SettingRecord kMarkerInAverage;
/// The LED and marker connections drawn (the marker connections' check box).
extern const SettingRecord kShowConnections;

// The tracker window's LED and marker rows.
/// Each LED (three) and each marker (twelve) is tracked (its check box),
/// found by its target colour (the check box's swatch, picked from the
/// video; fixed while the pure LED or default marker colours are used).
extern const SettingRecord kLedActive;
extern const SettingRecord kMarkerActive;
/// The colours each LED (three) and each marker (twelve) is drawn in: its
/// track, its centre of gravity, its contour and the contour's fill
/// (indexed colours with no check box, under the object's visualisations).
extern const SettingRecord kLedTrackColour;
extern const SettingRecord kLedCentGravColour;
extern const SettingRecord kLedContourColour;
extern const SettingRecord kLedFillColour;
extern const SettingRecord kMarkerTrackColour;
extern const SettingRecord kMarkerCentGravColour;
extern const SettingRecord kMarkerContourColour;
extern const SettingRecord kMarkerFillColour;
/// Each marker's sensitivity threshold (no window row).
extern const SettingRecord kMarkerSensitivity;
/// The whole body's largest area in pixels, and the jitter detection (no window rows).
extern const SettingRecord kBodyMaxArea;
extern const SettingRecord kJitterDetection;
/// The first source's coordinates sent to the acquisition system (flags;
/// only the first source's sections and records hold them): the whole
/// body's centre of gravity, each LED's and each marker's (the send buttons
/// of the centre of gravity's and the objects' rows, which the tracker window
/// handles itself).
extern const SettingRecord kSendBodyCentGrav;
extern const SettingRecord kSendLed;
extern const SettingRecord kSendMarker;

// The Source window's photometry LED rows.
/// The current of each of the trigger box's photometry LEDs (0 465 nm, 1
/// 410 nm, 2 560 nm), in mA, below the LED's maximum current: it drives the
/// LED with live cameras and the box open, else the box keeps it in its
/// table (a review of recorded files). The box holds it; the files carry it
/// in one section and record for each LED.
extern const SettingRecord kPhotoLedCurrent;

// The recording's start and stop conditions (the start/stop conditions
// dialog): the program's own, one record for each value. Each condition is 0
// by the button, 1 after a time, 2 at an input event (a file's other value
// is passed over); the time in hours (0-99), minutes and seconds (0-59); the
// input event's index (-1 none). A change recomputes the totals and re-arms
// the engines' conditions.
extern const SettingRecord kStartCondition;
extern const SettingRecord kStartHours;
extern const SettingRecord kStartMinutes;
extern const SettingRecord kStartSeconds;
extern const SettingRecord kStartInput;
extern const SettingRecord kStopCondition;
extern const SettingRecord kStopHours;
extern const SettingRecord kStopMinutes;
extern const SettingRecord kStopSeconds;
extern const SettingRecord kStopInput;
/// The recording folder a file names (a text value; the readers pass it over).
extern const SettingRecord kRecordingFolder;

// The common section's values.
/// The file play speed every file source shares (0 the file's rate, 1-4 two
/// to sixteen times it, 5 as fast as possible).
extern const SettingRecord kFilePlaySpeed;
/// The first source's tracking type (0 none, 1 whole body, 2 LEDs, 3
/// markers, 4 extended markers): a load hands the file's to the program,
/// which takes its tracking mode (a type no version wrote refuses the file).
extern const SettingRecord kTrackingType;

// The 3D reconstruction settings, as the program last stored them from the
// reconstruction and its 3D drawing (the files carry them while the camera
// rig exists; a load gives them to the reconstruction and redraws the 3D
// view). The advanced calibration used, the reconstruction recorded online
// (flags), its 2D data (0 the tracking, 1 each video's DVT file), the 3D
// points connected and the 3D trajectory shown (flags), the 3D point size
// level (1-20) and the connections' width (1-5). A file's value out of range
// is passed over.
extern const SettingRecord kAdvanced3DCalibration;
extern const SettingRecord kRecord3DOnline;
extern const SettingRecord kDataSource2D;
extern const SettingRecord kConnect3DPoints;
extern const SettingRecord kShow3DTrajectory;
extern const SettingRecord k3DPointSize;
extern const SettingRecord k3DConnectionWidth;
/// The reconstruction's threshold and precise threshold, in mm (decimal
/// values; 0 leaves the reconstruction's own, a file's value beyond 0-1000
/// is passed over).
extern const SettingRecord kReconstructionThreshold;
extern const SettingRecord kReconstructionPreciseThreshold;

// A photometry source's visualisation window (each source's own view).
/// The heat maps over the fibres shown (a flag), and their data: 0 the raw
/// values, 1 the computed (F - F0)/F0 ones ("Raw Data", "Computed Data").
extern const SettingRecord kPhotoShowHeatMaps;
extern const SettingRecord kPhotoHeatMapSource;
/// The raw graph's baselines shown (a flag).
extern const SettingRecord kPhotoShowBaselines;
/// The brightness and contrast coefficients the photometry image is shown
/// with (0.1 to 5.0; 1 leaves it as it is).
extern const SettingRecord kPhotoBrightness;
extern const SettingRecord kPhotoContrast;
/// The raw graph's and the computed graph's y axes: automatic (a flag), else
/// from their minimum to their maximum (the window keeps the minimum below
/// the maximum).
extern const SettingRecord kPhotoRawAutoY;
extern const SettingRecord kPhotoRawMin;
extern const SettingRecord kPhotoRawMax;
extern const SettingRecord kPhotoComputedAutoY;
extern const SettingRecord kPhotoComputedMin;
extern const SettingRecord kPhotoComputedMax;
}  // namespace setting

/// The program's start and stop conditions read through their records (the
/// totals computed), and each value of `conditions` set through its record's
/// set path (the dialog's OK).
RecordingStartStop GetRecordingConditions(const SettingsContext& context);
void SetRecordingConditions(const SettingsContext& context, const RecordingStartStop& conditions);

}  // namespace brennot::settings

/*
 * Runs the property grid of one video source: it builds the rows, fills them from the source's
 * camera, engine and LED, and writes the user's edits back. BuildCategories decides which rows
 * exist from the input kind and the photometry mode, and the update methods then find rows by id.
 * An edit arrives in OnGridNotify, which routes it by id range to a handler; the handler changes
 * the setting and has the ports save its record. The flag updating_ keeps the window's own changes
 * from being taken for edits. Ports calls that open dialogs or files may rebuild the grid, so row
 * pointers must not be kept across them.
 */
#include "properties/SourceWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <span>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "properties/SettingItems.h"
#include "settings/SettingRecord.h"

namespace brennot::properties {

namespace {

using settings::SettingRecord;
using settings::setting::kCalibBarColour;
using settings::setting::kCalibBarLength;
using settings::setting::kCalibHorzBarLength;
using settings::setting::kCalibType;
using settings::setting::kCalibUnits;
using settings::setting::kCalibVertBarLength;
using settings::setting::kCameraAutoBrightness;
using settings::setting::kCameraBrightness;
using settings::setting::kCameraGain;
using settings::setting::kCameraShutter;
using settings::setting::kCameraWhiteBlue;
using settings::setting::kCameraWhiteRed;
using settings::setting::kCoordsFileType;
using settings::setting::kDeviceShutter;
using settings::setting::kFileBrightness;
using settings::setting::kFileContrast;
using settings::setting::kFileNameCorner;
using settings::setting::kFileNameShown;
using settings::setting::kPhotoLedCurrent;
using settings::setting::kRecordAviFile;
using settings::setting::kRecordDvtFile;
using settings::setting::kRecordTrackingCoords;
using settings::setting::kShowFrameNumber;
using settings::setting::kSyncPulseInterval;
using settings::setting::kSyncTagCorner;
using settings::setting::kSyncTagShown;
using settings::setting::kTimecodeCorner;
using settings::setting::kTimecodeFormat;
using settings::setting::kTimecodeShown;
using settings::setting::kUseCalibration;

/// The declared setting of `list` whose row is `id`, or null.
const SettingRecord* SourceSetting(PropItemId id, std::span<const SettingRecord* const> list = settings::AllSettings())
{
    // The window is compared as well as the id, so a record of another window with the same id
    // can't match. The default list holds neither guarantee nor hint of decimal or colour rows;
    // callers that want those pass their own list.
    for (const SettingRecord* s : list)
        if (s->window == settings::SettingWindow::kSource && s->item == id) return s;
    return nullptr;
}

/// A label the engine burns into the frames: the time code (and its frame
/// number), the file name and the Nth-frame tag.
bool IsLabelSetting(const SettingRecord& s)
{
    // Records are compared by address, so this works for references to the declared settings
    // themselves and not for copies of them.
    for (const SettingRecord* label : {&kTimecodeShown, &kTimecodeCorner, &kTimecodeFormat, &kShowFrameNumber,
                                       &kFileNameShown, &kFileNameCorner, &kSyncTagShown, &kSyncTagCorner})
        if (&s == label) return true;
    return false;
}

/// The camera setting whose row is `id`, or null.
const SettingRecord* CameraSetting(PropItemId id)
{
    for (const SettingRecord* s : settings::AllCameraSettings())
        if (s->item == id) return s;
    return nullptr;
}

/// The value a camera row shows (a check box: 0 or 1).
double CameraValueOf(const PropItem& item, const SettingRecord& setting)
{
    // A check box has no number to read, so its state becomes 1 or 0, the form in which
    // SetCameraSetting is given it.
    if (setting.itemKind == settings::SettingItemKind::kCheckBox) return item.GetCheck() ? 1.0 : 0.0;
    return item.GetFloatValue();
}

constexpr std::uint32_t kPhotoCaptionRgb = 0xC6EEFF;  // 198, 238, 255
constexpr std::uint32_t kPhotoValueRgb = 0x8ADDFF;    // 138, 221, 255
// Record numbers passed to SaveRecord. CameraRecordOfModel picks among the first three, and the
// last three are saved together when a bar adjustment ends.
constexpr std::uint16_t kRecordCameraColour = 10079;
constexpr std::uint16_t kRecordCameraMono = 10081;
constexpr std::uint16_t kRecordCameraPhotometry = 10108;
constexpr std::uint16_t kRecordOutputs = 10111;
constexpr std::uint16_t kRecordCalibration = 10010;
constexpr std::uint16_t kRecordBar = 10011;
constexpr std::uint16_t kRecordBars = 10012;

// The text is cut at 159 characters, since snprintf keeps the last byte for the terminator.
std::string Printf(const char* format, double a)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}
// Callers whose format has one placeholder pass 0 for b; printf formatting evaluates and ignores
// surplus arguments.
std::string Printf2(const char* format, int a, int b)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

std::string ShutterText(double ms) { return Printf(ms < 0.05 ? "%.3f" : (ms < 1 ? "%.1f" : "%.0f"), ms); }

void Category(PropItem& c) { c.SetColors(kCategoryCaptionRgb, kCategoryValueRgb, 0x000000); }

// The window refills its items for the scope: the changes it makes are not
// the user's. The flag goes back to what it was, for a refill inside another.
class Refilling {
public:
    // The old value matters when refills nest. UpdateSourceProperties holds one of these while
    // UpdateCameraItems makes another; if the inner one simply cleared the flag, the rest of the
    // outer refill would be handled as user edits.
    explicit Refilling(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Refilling() { flag_ = was_; }
    Refilling(const Refilling&) = delete;
    Refilling& operator=(const Refilling&) = delete;

private:
    bool& flag_;
    const bool was_;
};

}  // namespace

// LED numbers don't follow source order: source 2 has LED 2, but source 3 has LED 1. Sources
// outside 1 to 3 give -1, which callers test before using the number as an LED. It looks at the
// source number alone, so it gives an LED outside photometry mode too.
int LedOfPhotometrySource(int source)
{
    switch (source) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    default: return -1;
    }
}

// Zero means that the source has no photometry wavelength, and callers use it as that test. The
// sources covered must stay the same as in LedOfPhotometrySource.
int WavelengthOfPhotometrySource(int source)
{
    switch (source) {
    case 1: return 465;
    case 2: return 560;
    case 3: return 410;
    default: return 0;
    }
}

// A virtual camera takes the photometry record whatever its model name says, and a model that
// isn't named here falls back to the mono record.
std::uint16_t CameraRecordOfModel(const std::string& model, bool virtualCamera)
{
    if (virtualCamera || model == kGrasshopper3) return kRecordCameraPhotometry;
    if (model == kFireflyMvColor) return kRecordCameraColour;
    return kRecordCameraMono;
}

// Source 3 gives 1, and source 0, which has no LED, gives 255 instead of the -1 used elsewhere.
int LedRecordNumber(int source)
{
    const int led = LedOfPhotometrySource(source);
    return led >= 0 ? led : 255;
}

// In photometry mode source 2 is "560nm Source", while source 4 has no wavelength and falls
// through to "Source 5", the same one-based title as outside that mode.
std::string SourcePaneTitle(int source, bool photometryMode)
{
    if (photometryMode) {
        if (source == 0) return "Behavioral Source";
        if (const int nm = WavelengthOfPhotometrySource(source)) return std::to_string(nm) + "nm Source";
    }
    return "Source " + std::to_string(source + 1);
}

// The flag affects centimetres alone: 0.04567 reads "0.04567 cm/pixel", or "0.05 cm/pixel" with
// two decimals. Inches have two decimals either way.
std::string FormatCalibrationFactor(double factor, int units, bool twoDecimalsInCm)
{
    if (units == 1) return Printf("%.2f in./pixel", factor);
    return Printf(twoDecimalsInCm ? "%.2f cm/pixel" : "%.5f cm/pixel", factor);
}

// The grid's callback captures this, so the window must stay at its address for as long as the
// grid can notify. No rows exist until BuildCategories runs.
SourceWindow::SourceWindow(SourceWindowPorts& ports, int source) : ports_(ports), source_(source)
{
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

// The slot is looked up again on each call and may be null, as may the engine and the camera
// reached through it. Callers test the result rather than assume that the source is still there.
SourceChannel* SourceWindow::Slot() const { return ports_.Settings().Slot(source_); }
ChannelEngine* SourceWindow::Engine() const
{
    SourceChannel* slot = Slot();
    return slot != nullptr ? slot->Engine() : nullptr;
}
CameraDevice* SourceWindow::Camera() const
{
    SourceChannel* slot = Slot();
    return slot != nullptr ? slot->Camera() : nullptr;
}
// Both the mode and the slot must agree. Outside photometry mode, or with no slot, the source
// counts as a behaviour source.
bool SourceWindow::IsPhotometrySource() const
{
    SourceChannel* slot = Slot();
    return ports_.PhotometryMode() && slot != nullptr && slot->IsPhotometrySource();
}
bool SourceWindow::IsBehaviourSource() const { return !IsPhotometrySource(); }

// A missing row is ignored, here and in the two setters below, because the set of rows depends on
// how the grid was built. Callers can thus name ids without knowing which categories exist.
void SourceWindow::SetVisible(PropItemId id, bool shown)
{
    if (PropItem* item = grid_.Find(id)) item->SetHidden(!shown);
}
void SourceWindow::SetEnabled(PropItemId id, bool enabled)
{
    if (PropItem* item = grid_.Find(id)) item->SetEnabled(enabled);
}
void SourceWindow::SetReadOnly(PropItemId id, bool readOnly)
{
    if (PropItem* item = grid_.Find(id)) item->SetReadOnly(readOnly);
}

// ---------------------------------------------------------------------------
// Building

void SourceWindow::BuildCategories()
{
    // The flag is set and cleared by hand here, so it is false at the end whatever it was before.
    // A rebuild therefore doesn't belong inside a refill that still has rows to change.
    updating_ = true;
    grid_.BeginUpdate();
    // All rows go here, and with them any PropItem pointer or reference taken earlier. Code that
    // may have caused a rebuild has to find its row again by id.
    grid_.Clear();
    SourceChannel* slot = Slot();
    const bool photometry = IsPhotometrySource();
    // A behaviour source gets the camera rows even with no camera present. A photometry source
    // gets its device rows only when there is a camera that is a supported model or the virtual
    // one.
    if (!photometry) {
        BuildCameraCategory();
    } else if (CameraDevice* cam = Camera();
               cam != nullptr && (IsSupportedCameraModel(cam->GetModelName()) || cam->IsVirtualGrasshopper3())) {
        BuildDeviceCategory();
    }
    BuildFileCategory();
    // The sync rows exist only if the input was a camera when the grid was built. Later refills
    // can hide or show them but can't create them.
    if (!photometry && slot != nullptr && slot->GetInputKind() == kInputCamera) BuildSyncCategory();
    BuildOutputCategory();
    if (!photometry) BuildCalibrationCategory();
    if (ports_.PhotometryMode()) {
        // Every row of a window in photometry mode is light blue.
        std::vector<PropItem*> stack;
        // The tree is walked with an explicit stack. This has to follow the builders, since they
        // give their categories the ordinary colours that are overwritten here.
        for (const auto& top : grid_.TopItems()) stack.push_back(top.get());
        while (!stack.empty()) {
            PropItem* item = stack.back();
            stack.pop_back();
            item->SetColors(kPhotoCaptionRgb, kPhotoValueRgb, 0x000000);
            for (const auto& child : item->Children()) stack.push_back(child.get());
        }
    }
    grid_.EndUpdate();
    // The camera category is selected while updating_ is still set, so a notification raised by
    // the selection is dropped.
    if (grid_.Find(kSrcCamera) != nullptr) grid_.Select(kSrcCamera);
    updating_ = false;
}

void SourceWindow::BuildCameraCategory()
{
    PropItem& cat = grid_.AddCategory(kSrcCamera, "Camera");
    cat.SetDescription("Camera settings");
    Category(cat);
    // The device shutter is in the camera list too, but its row belongs to the device category, so
    // it is skipped here and again when the camera rows are locked.
    for (const SettingRecord* s : settings::AllCameraSettings())
        if (s != &kDeviceShutter) AddSettingItem(grid_, &cat, s->item, *s);
    // The row is built but hidden. It still receives the camera's state in UpdateCameraItems,
    // where that state decides whether the brightness slider is shown.
    SetVisible(kCameraAutoBrightness.item, false);
}

void SourceWindow::BuildDeviceCategory()
{
    // A source without a wavelength gets no device category at all, so the later lookups of its
    // rows find nothing.
    const int nm = WavelengthOfPhotometrySource(source_);
    const int led = LedOfPhotometrySource(source_);
    if (nm == 0) return;
    PropItem& cat = grid_.AddCategory(kSrcCamera, Printf2("Vantor %dnm Device", nm, 0));
    cat.SetDescription(Printf2("Setting properties for Vantor %dnm device", nm, 0));
    if (led >= 0) AddLedCurrentItem(cat, kPhotoLedCurrent.item, false);
    PropItem& stim = grid_.AddThreeButton(&cat, kSrcStimulation, "Stimulation");
    stim.SetButtonCount(1);
    stim.SetButtonText(1, "Start");
    stim.SetButtonTooltip(1, "Start stimulation");
    stim.SetIconSize(27, 17);
    stim.SetWideButtons(true);
    stim.SetDescription("Start or stop stimulation.");
    // Only the 560 nm source, which is source 2, has a shutter that can be edited. The 465 and 410
    // nm sources get a plain row under another id that merely displays their shutter.
    if (nm == 560) {
        AddSettingItem(grid_, &cat, kDeviceShutter.item, kDeviceShutter);
    } else {
        grid_.AddPlain(&cat, kSrcDeviceShutterView, "Shutter (ms)").SetDescription("Shutter speed(milliseconds).");
    }
}

void SourceWindow::BuildFileCategory()
{
    const bool photometry = IsPhotometrySource();
    const int nm = WavelengthOfPhotometrySource(source_);
    std::string caption = "File";
    std::string description = "File settings";
    if (photometry && nm != 0) {
        caption = Printf2("Vantor %dnm File", nm, 0);
        description = Printf2("Settings for video file recorded from Vantor %dnm device", nm, 0);
    } else if (ports_.PhotometryMode()) {
        caption = "Bhavioral File";
        description = "Settings for video file recorded from Vantor Behavioral video source";
    }
    PropItem& cat = grid_.AddCategory(kSrcFile, caption);
    cat.SetDescription(description);
    cat.SetExpanded(false);
    Category(cat);
    PropItem& name = grid_.AddThreeButton(&cat, kSrcFileName, "File Name");
    name.SetButtonCount(2);
    name.SetIconSize(15, 11);
    name.SetButtonIcon(1, "document-open");
    name.SetButtonText(1, "+");
    name.SetButtonTooltip(1, "Open video file");
    name.SetButtonIcon(2, "window-close");
    name.SetButtonText(2, "x");
    name.SetButtonTooltip(2, "Close video file");
    // Button 2 closes the file and starts disabled; UpdateFileProperties enables it when a file is
    // open.
    name.EnableButton(2, false);
    name.SetDescription(
        "Open/close file for the current view. Switch from \"View Existing Sessions\" or \"Analyze "
        "Existing Session Data\" to \"Add New Sessions\" to open new files.");
    // Shown while a file is open.
    for (const SettingRecord* s : {&kFileBrightness, &kFileContrast})
        AddSettingItem(grid_, &cat, s->item, *s).SetHidden(true);
    // The LED current can appear twice in one grid, here and in the device category, so this row
    // uses the record's second id. Edits of either row end in ApplyLedCurrent.
    if (photometry && nm != 0) {
        AddLedCurrentItem(cat, kPhotoLedCurrent.fileItem, true);
        grid_.AddPlain(&cat, kSrcFileStimulation, "Stimulation").SetDescription("Stimulation status.");
    }
}

void SourceWindow::BuildOutputCategory()
{
    PropItem& cat = grid_.AddCategory(kSrcDvr, "DVR");
    cat.SetDescription("Digital video recording settings");
    Category(cat);
    PropItem& out = grid_.AddPlain(&cat, kSrcOutput, "Output");
    out.SetDescription("DVR output");
    // The file type row depends on the tracking coordinates row: it is visible only while
    // recording of coordinates is on, which both the refill and ApplySetting see to.
    for (const SettingRecord* s : {&kRecordAviFile, &kRecordDvtFile, &kRecordTrackingCoords, &kCoordsFileType})
        AddSettingItem(grid_, &out, s->item, *s);
    PropItem& fileName = grid_.AddPlain(&cat, kSrcFileNameGroup, "File Name");
    fileName.SetDescription("File name string.");
    for (const SettingRecord* s : {&kFileNameShown, &kFileNameCorner}) AddSettingItem(grid_, &fileName, s->item, *s);
    PropItem& time = grid_.AddPlain(&cat, kSrcTimecodeGroup, "Timecode");
    time.SetDescription("Timecode string.");
    for (const SettingRecord* s : {&kTimecodeShown, &kTimecodeCorner, &kTimecodeFormat, &kShowFrameNumber})
        AddSettingItem(grid_, &time, s->item, *s);
    PropItem& results = grid_.AddCheckBox(&cat, kSrcResultsInImage, "Results in Image");
    results.SetDescription("If selected tracking results will be drawn in the each frame of recorded AVI file.");
    results.SetHidden(true);
}

void SourceWindow::BuildSyncCategory()
{
    PropItem& cat = grid_.AddCategory(kSrcSync, "Sync Outputs");
    cat.SetDescription("Settings for digital sync outputs.");
    Category(cat);
    for (const SettingRecord* s : {&kSyncPulseInterval, &kSyncTagShown, &kSyncTagCorner})
        AddSettingItem(grid_, &cat, s->item, *s);
}

void SourceWindow::BuildCalibrationCategory()
{
    PropItem& cat = grid_.AddCategory(kSrcCalibration, "Calibration");
    cat.SetDescription("Calibration settings");
    Category(cat);
    for (const SettingRecord* s : {&kUseCalibration, &kCalibUnits, &kCalibType})
        AddSettingItem(grid_, &cat, s->item, *s);
    AddSettingItem(grid_, &cat, kCalibBarColour.item, kCalibBarColour);
    // One calibration bar's rows: the factor is the parent of the reference size, which in turn
    // holds the pixel length and the actual length.
    struct Bar {
        PropItemId factor, size, pixels;
        const SettingRecord* actual;
        const char *factorCaption, *factorText, *sizeText, *pixelText;
    };
    // One global bar, then the horizontal and vertical pair. UpdateCalibrationItems shows either
    // the first or the other two, depending on the calibration type, and the same order gives the
    // bar numbers 0, 1 and 2 used to start an adjustment.
    const Bar bars[] = {
        {kSrcGlobalFactor, kSrcBarSize, kSrcBarPixels, &kCalibBarLength, "Global Factor",
         "Factor of global calibration.", "Size of the reference bar.",
         "Size of the reference bar in pixels. Use right mouse click to exit adjustment mode."},
        {kSrcHorzFactor, kSrcHorzSize, kSrcHorzPixels, &kCalibHorzBarLength, "Horizontal Factor",
         "Horizontal calibration value.", "Size of the horizontal reference bar.",
         "Size of the horizontal reference bar in pixels. Use right mouse click to exit adjustment mode."},
        {kSrcVertFactor, kSrcVertSize, kSrcVertPixels, &kCalibVertBarLength, "Vertical Factor",
         "Vertical calibration value.", "Size of the vertical reference bar.",
         "Size of the vertical reference bar in pixels. Use right mouse click to exit adjustment mode."},
    };
    for (const Bar& b : bars) {
        PropItem& factor = grid_.AddPlain(&cat, b.factor, b.factorCaption);
        factor.SetReadOnly(true);
        factor.SetDescription(b.factorText);
        PropItem& size = grid_.AddPlain(&factor, b.size, "Reference Size");
        size.SetDescription(b.sizeText);
        PropItem& pixels = grid_.AddColorCheckButton(&size, b.pixels, "Video (pixel)");
        pixels.SetShowCheckBox(false);
        // The swatch colour of a bar at rest. While a bar is being adjusted its row takes the
        // calibration colour, and OnBarAdjustmentEnded puts these same three numbers back, so the
        // two places must agree.
        pixels.SetColor(220, 233, 255);
        pixels.SetButtonPresent(true);
        pixels.SetButtonVisible(true);
        pixels.SetButtonIcon("transform-move");
        pixels.SetSendButtonTooltip("Adjust");
        pixels.SetDescription(b.pixelText);
        AddSettingItem(grid_, &size, b.actual->item, *b.actual);
    }
}

// ---------------------------------------------------------------------------
// Refill

void SourceWindow::UpdateSourceProperties()
{
    // Without a slot or an engine the rows stay as they are. Otherwise the categories are shown or
    // hidden by the current input kind and filled from the source.
    SourceChannel* slot = Slot();
    ChannelEngine* engine = Engine();
    if (slot == nullptr || engine == nullptr) return;
    const Refilling refilling(updating_);
    grid_.BeginUpdate();
    const int kind = slot->GetInputKind();
    const bool behaviour = IsBehaviourSource();
    if (kind == kInputCamera) {
        SetVisible(kSrcCamera, true);
        // Camera rows need a camera to give their ranges. The device rows are refilled without
        // that test, because the LED current and the stimulation state don't come from the camera.
        if (behaviour && Camera() != nullptr) UpdateCameraItems();
        if (!behaviour) UpdatePhotometryDeviceItems();
        SetVisible(kSrcFile, false);
        SetVisible(kSrcDvr, true);
        SetVisible(kSrcCalibration, true);
    } else if (kind == kInputFile) {
        SetVisible(kSrcCamera, false);
        SetVisible(kSrcFile, true);
        UpdateFileProperties();
        SetVisible(kSrcDvr, true);
        SetVisible(kSrcCalibration, true);
    } else {
        // With neither a camera nor a file as input, these four categories are hidden, and the
        // sync category follows just below.
        for (PropItemId id : {kSrcCamera, kSrcFile, kSrcDvr, kSrcCalibration}) SetVisible(id, false);
    }
    SetVisible(kSrcSync, behaviour && kind == kInputCamera);
    UpdateOutputItems();
    UpdateCalibrationItems();
    // Locking comes last because it reads the time code check box, which UpdateOutputItems has
    // just filled, to decide whether the frame number row is enabled.
    SetItemsLocked(ports_.IsSourceEditLocked(source_));
    grid_.EndUpdate();
}

void SourceWindow::UpdateCameraItems()
{
    CameraDevice* cam = Camera();
    if (cam == nullptr) return;
    const Refilling refilling(updating_);
    char text[160];
    if (PropItem* cat = grid_.Find(kSrcCamera)) {
        // The caption joins model and serial number, as in "Model (SN 123)", and is cut if it
        // would overflow the buffer.
        std::snprintf(text, sizeof text, "%s%d%s", (cam->GetModelName() + " (SN ").c_str(), cam->GetSerialNumber(),
                      ")");
        cat->SetCaption(text);
    }
    // Each slider takes the camera's range and value; the white balance is
    // the colour camera's only.
    const auto showInCameraRange = [&](const SettingRecord& s) {
        PropItem* item = grid_.Find(s.item);
        if (item == nullptr) return;
        const std::array<double, 2> range = settings::CameraSettingRange(s, *cam, true);
        // The limits are cut to whole numbers: a range of 0.5 to 18.06 becomes 0 to 18, in the
        // slider and in its description alike.
        const int lo = static_cast<int>(range[0]), hi = static_cast<int>(range[1]);
        // The ranges go in before the value, so the value is set against this camera's limits and
        // not those the row had before.
        item->SetValueRange(lo, hi);
        item->SetSliderRange(lo, hi);
        item->SetFloatValue(settings::GetCameraSetting(s, *cam));
        item->SetDescription(Printf2(s.camera.rangeDescription, lo, hi));
    };
    showInCameraRange(kCameraGain);
    const bool autoBrightness = settings::GetCameraSetting(kCameraAutoBrightness, *cam) != 0;
    if (PropItem* a = grid_.Find(kCameraAutoBrightness.item)) a->SetCheck(autoBrightness);
    // While the camera adjusts its own brightness the slider is hidden, but it is still refilled,
    // so it is current when it appears again.
    SetVisible(kCameraBrightness.item, !autoBrightness);
    showInCameraRange(kCameraBrightness);
    // The two white balance rows are shown and filled for the colour model and hidden for the mono
    // one. For other cameras their visibility is left unchanged.
    if (cam->IsFireflyMvColor()) {
        for (const SettingRecord* s : {&kCameraWhiteRed, &kCameraWhiteBlue}) {
            SetVisible(s->item, true);
            showInCameraRange(*s);
        }
    } else if (cam->IsFireflyMvMono()) {
        SetVisible(kCameraWhiteRed.item, false);
        SetVisible(kCameraWhiteBlue.item, false);
    }
    UpdateShutterLimits();
}

// The largest shutter depends on the camera's present state, so this is more than a display
// update: it can also write a shorter shutter to the camera.
void SourceWindow::UpdateShutterLimits()
{
    CameraDevice* cam = Camera();
    PropItem* sh = grid_.Find(kCameraShutter.item);
    if (cam == nullptr || sh == nullptr) return;
    const Refilling refilling(updating_);
    const std::array<double, 2> range = settings::CameraSettingRange(kCameraShutter, *cam, true);
    sh->SetMaxValue(range[1]);
    char text[120];
    std::snprintf(text, sizeof text, kCameraShutter.camera.rangeDescription, range[0], range[1]);
    sh->SetDescription(text);
    // A shutter beyond the camera's limit (a lower frame rate) is brought to it.
    if (settings::GetCameraSetting(kCameraShutter, *cam) > range[1])
        settings::SetCameraSetting(kCameraShutter, *cam, range[1]);
    // The shutter is read again after the possible correction, so the row shows what the camera
    // holds. With a limit of 33 ms, a shutter of 50 is first set to 33 and the row then shows the
    // value read back.
    const double shutter = settings::GetCameraSetting(kCameraShutter, *cam);
    sh->SetValue(shutter);
    sh->SetValueText(ShutterText(shutter));
}

void SourceWindow::UpdatePhotometryDeviceItems()
{
    const int led = LedOfPhotometrySource(source_);
    // Without an LED there is nothing to show, and -1 must not reach the LED calls below.
    if (led < 0) return;
    if (PropItem* c = grid_.Find(kPhotoLedCurrent.item))
        ShowDecimalSettingValue(*c, kPhotoLedCurrent, GetDecimalSetting(kPhotoLedCurrent, ports_.Settings(), led));
    if (CameraDevice* cam = Camera()) {
        // At most one of these two shutter rows exists, depending on the wavelength, so both are
        // looked up and the missing one is skipped.
        if (PropItem* v = grid_.Find(kSrcDeviceShutterView)) v->SetValueText(Printf("%.1f", cam->GetShutter()));
        if (PropItem* s = grid_.Find(kDeviceShutter.item))
            s->SetValue(settings::GetCameraSetting(kDeviceShutter, *cam));
    }
    ShowStimulation(ports_.IsLedOn(led));
}

// The state may be shown in two places, the device category's button row and the file category's
// status row, and either may be missing. The button's text names the action that a press would
// take, so it reads "Stop" while the LED is on.
void SourceWindow::ShowStimulation(bool on)
{
    if (PropItem* stim = grid_.Find(kSrcStimulation)) {
        stim->SetValueText(on ? "Started" : "Off");
        stim->SetButtonText(1, on ? "Stop" : "Start");
        stim->SetButtonTooltip(1, on ? "Stop stimulation" : "Start stimulation");
    }
    if (PropItem* status = grid_.Find(kSrcFileStimulation)) status->SetValueText(on ? "Started" : "Off");
}

void SourceWindow::UpdateFileProperties()
{
    ChannelEngine* engine = Engine();
    PropItem* name = grid_.Find(kSrcFileName);
    if (engine == nullptr || name == nullptr) return;
    const Refilling refilling(updating_);
    // One reading of the open state drives the name, the close button and the visibility of the
    // picture sliders, so they can't disagree within a refill.
    const bool open = engine->Files().IsFileOpen();
    name->SetValueText(open ? engine->Files().GetVideoFileName() : std::string());
    name->EnableButton(2, open);
    for (const SettingRecord* s : {&kFileBrightness, &kFileContrast}) {
        SetVisible(s->item, open);
        if (PropItem* item = grid_.Find(s->item)) ShowDecimalSettingValue(*item, *s, GetDecimalSetting(*s, *engine));
    }
    // The LED number alone isn't enough: source 1 would give LED 0 even outside photometry mode.
    // The second test keeps a behaviour source from showing LED values.
    if (const int led = LedOfPhotometrySource(source_); led >= 0 && IsPhotometrySource()) {
        if (PropItem* c = grid_.Find(kPhotoLedCurrent.fileItem))
            ShowDecimalSettingValue(*c, kPhotoLedCurrent, GetDecimalSetting(kPhotoLedCurrent, ports_.Settings(), led));
        ShowStimulation(ports_.IsLedOn(led));
    }
}

void SourceWindow::UpdateOutputItems()
{
    ChannelEngine* engine = Engine();
    if (engine == nullptr) return;
    const Refilling refilling(updating_);
    // The engine stays locked for the whole pass, so the rows show one consistent set of values.
    std::lock_guard<ChannelEngine> lock(*engine);
    // The list covers the settings of other windows too. Those, and settings whose rows weren't
    // built, give a null item and are skipped, so a new setting of this window is refilled without
    // a change here.
    for (const SettingRecord* s : settings::AllSettings()) {
        PropItem* item = s->window == settings::SettingWindow::kSource ? grid_.Find(s->item) : nullptr;
        if (item == nullptr) continue;
        ShowSettingValue(*item, *s, GetSetting(*s, *engine));
        if (s->itemKind == settings::SettingItemKind::kColorCheck) {
            // A check box with a colour has two values, and ShowSettingValue sets only the check
            // state, so the swatch is filled separately.
            const settings::SettingRgb c = GetSettingColour(*s, *engine);
            item->SetColor(c[0], c[1], c[2]);
        }
    }
    // The visibility follows the engine's value and not the row's check state.
    SetVisible(kCoordsFileType.item, GetSetting(kRecordTrackingCoords, *engine) != 0);
}

void SourceWindow::UpdateCalibrationItems()
{
    ChannelEngine* engine = Engine();
    // Finding the category stands for finding all its rows: the lookups below are used without a
    // null test. A row named below must therefore be created whenever BuildCalibrationCategory
    // runs.
    if (engine == nullptr || grid_.Find(kSrcCalibration) == nullptr) return;
    const Refilling refilling(updating_);
    EngineCalibration& c = engine->Calibration();
    const bool use = c.IsUseCalibration();
    const int units = c.GetCalibUnits();
    const int type = c.GetCalibType();
    grid_.Find(kSrcCalibration)->SetCaption(use ? "Calibrated" : "Calibration");
    for (const SettingRecord* s : {&kUseCalibration, &kCalibUnits, &kCalibType})
        ShowSettingValue(*grid_.Find(s->item), *s, GetSetting(*s, *engine));
    const settings::SettingRgb colour = GetSettingColour(kCalibBarColour, *engine);
    grid_.Find(kCalibBarColour.item)->SetColor(colour[0], colour[1], colour[2]);
    // The unit is part of the caption, so the three length rows are renamed on each refill to
    // follow a change between centimetres and inches.
    const char* actual = units == 1 ? "Actual (in.)" : "Actual (cm)";
    grid_.Find(kSrcGlobalFactor)->SetValueText(FormatCalibrationFactor(c.GetCalibUnitsPerPixel(), units));
    grid_.Find(kSrcHorzFactor)->SetValueText(FormatCalibrationFactor(c.GetCalibUnitsPerPixelX(), units));
    grid_.Find(kSrcVertFactor)->SetValueText(FormatCalibrationFactor(c.GetCalibUnitsPerPixelY(), units));
    grid_.Find(kSrcBarPixels)->SetValueText(std::to_string(static_cast<int>(c.GetCalibBarPixelLength())));
    grid_.Find(kSrcHorzPixels)->SetValueText(std::to_string(c.GetCalibHorizBarPixelLength()));
    grid_.Find(kSrcVertPixels)->SetValueText(std::to_string(c.GetCalibVertBarPixelLength()));
    for (const SettingRecord* s : {&kCalibBarLength, &kCalibHorzBarLength, &kCalibVertBarLength}) {
        PropItem* item = grid_.Find(s->item);
        item->SetCaption(actual);
        ShowDecimalSettingValue(*item, *s, GetDecimalSetting(*s, *engine));
    }
    // Type 0 is calibration with one bar for both directions; any other type shows the horizontal
    // and vertical factors instead.
    const bool one = type == 0;
    SetVisible(kSrcGlobalFactor, one);
    SetVisible(kSrcHorzFactor, !one);
    SetVisible(kSrcVertFactor, !one);
}

// Sets the enabled state of the rows both ways, so it serves for unlocking as well. Which rows are
// touched depends on the input kind and on whether the source is a behaviour or a photometry
// source.
void SourceWindow::SetItemsLocked(bool locked)
{
    SourceChannel* slot = Slot();
    if (slot == nullptr || slot->Engine() == nullptr) return;
    const bool enable = !locked;
    grid_.BeginUpdate();
    const bool behaviour = IsBehaviourSource();
    const bool file = slot->GetInputKind() == kInputFile;
    if (!file) {
        if (behaviour) {
            for (const SettingRecord* s : settings::AllCameraSettings())
                if (s != &kDeviceShutter) SetEnabled(s->item, enable);
        } else {
            SetEnabled(kPhotoLedCurrent.item, enable);
            SetEnabled(kSrcStimulation, enable);
            // The device shutter is made read-only rather than disabled, and the row that merely
            // displays a shutter stays read-only even when the window is unlocked.
            SetReadOnly(kDeviceShutter.item, locked);
            SetReadOnly(kSrcDeviceShutterView, true);
        }
        for (PropItemId id :
             std::initializer_list<PropItemId>{kSyncPulseInterval.item, kSyncTagShown.item, kSyncTagCorner.item})
            SetEnabled(id, enable);
    } else {
        for (PropItemId id :
             std::initializer_list<PropItemId>{kFileBrightness.item, kFileContrast.item, kSrcResultsInImage})
            SetEnabled(id, enable);
        // The sync outputs belong to a camera input, so with a file they are disabled whether the
        // window is locked or not.
        for (PropItemId id :
             std::initializer_list<PropItemId>{kSyncPulseInterval.item, kSyncTagShown.item, kSyncTagCorner.item})
            SetEnabled(id, false);
    }
    for (PropItemId id :
         std::initializer_list<PropItemId>{kRecordAviFile.item, kRecordDvtFile.item, kRecordTrackingCoords.item,
                                           kCoordsFileType.item, kFileNameShown.item, kFileNameCorner.item,
                                           kTimecodeShown.item, kTimecodeCorner.item, kTimecodeFormat.item})
        SetEnabled(id, enable);
    const PropItem* timecode = grid_.Find(kTimecodeShown.item);
    // The frame number is part of the time code label, so it needs both an unlocked window and a
    // checked time code. ApplySetting repeats the second condition when the user switches the time
    // code.
    SetEnabled(kShowFrameNumber.item, enable && timecode != nullptr && timecode->GetCheck());
    if (grid_.Find(kSrcCalibration) != nullptr) {
        for (PropItemId id : std::initializer_list<PropItemId>{
                 kUseCalibration.item, kCalibUnits.item, kCalibType.item, kCalibBarColour.item, kSrcBarPixels,
                 kCalibBarLength.item, kSrcHorzPixels, kCalibHorzBarLength.item, kSrcVertPixels,
                 kCalibVertBarLength.item})
            SetEnabled(id, enable);
        // The factors are computed from the bar lengths, and the size rows only group their
        // children, so these stay read-only in either state.
        for (PropItemId id :
             {kSrcGlobalFactor, kSrcBarSize, kSrcHorzFactor, kSrcHorzSize, kSrcVertFactor, kSrcVertSize})
            SetReadOnly(id, true);
    }
    grid_.EndUpdate();
}

void SourceWindow::EnableCloseButton(bool enabled)
{
    if (PropItem* name = grid_.Find(kSrcFileName)) name->EnableButton(2, enabled);
}

// ---------------------------------------------------------------------------
// Handlers

void SourceWindow::OnGridNotify(int code, PropItemId id)
{
    // Changes made by the window's own refills arrive here as well and are stopped by updating_.
    // Without that test, showing a value would write it back to the engine and save its record.
    if (code != kNotifyValueChanged || updating_ || Slot() == nullptr || !ports_.Ready()) return;
    PropItem* item = grid_.Find(id);
    if (item == nullptr) return;
    // The id alone chooses the handler: 515 goes to the camera, 520 to the device and 610 to the
    // outputs. Ids in the gaps, such as 650, 654 to 700 or above 716, reach no handler, so a new
    // row needs an id inside the range of the handler meant for it.
    if (id >= 512 && id <= 518) {
        if (Engine() != nullptr) OnCameraItem(*item);
    } else if (id >= 519 && id <= 522) {
        OnDeviceItem(*item);
    } else if (id >= 500 && id <= 511) {
        // Nothing.
    } else if (id < 500 || (id >= 523 && id <= 599)) {
        OnFileItem(*item);
    } else if (id >= 600 && id <= 649) {
        OnOutputItem(*item);
    } else if (id >= 651 && id <= 653) {
        OnSyncItem(*item);
    } else if (id >= 701 && id <= 716) {
        OnCalibrationItem(*item);
    }
    // The handler may have rebuilt the grid, so item isn't used after it; redrawing needs no row.
    grid_.RedrawGrid();
}

void SourceWindow::OnCameraItem(PropItem& item)
{
    CameraDevice* cam = Camera();
    const SettingRecord* setting = CameraSetting(item.Id());
    // Only rows that belong to a camera setting are applied; another id in the camera range
    // changes and saves nothing.
    if (cam == nullptr || setting == nullptr) return;
    // A brightness change while the camera adjusts its own is not sent.
    if (setting != &kCameraBrightness || settings::GetCameraSetting(kCameraAutoBrightness, *cam) == 0)
        settings::SetCameraSetting(*setting, *cam, CameraValueOf(item, *setting));
    // The slider is hidden or shown at once, since no refill of the camera rows follows this edit.
    if (setting == &kCameraAutoBrightness) SetVisible(kCameraBrightness.item, !item.GetCheck());
    // The record of the camera's own model, the photometry camera's too.
    const std::uint16_t record = CameraRecordOfModel(cam->GetModelName(), cam->IsVirtualGrasshopper3());
    ports_.SaveRecord(record, source_);
}

void SourceWindow::OnDeviceItem(PropItem& item)
{
    // This may be -1, which the stimulation branch tests before it switches anything;
    // ApplyLedCurrent looks up the LED for itself.
    const int led = LedOfPhotometrySource(source_);
    if (item.Id() == kDeviceShutter.item) {
        if (CameraDevice* cam = Camera()) settings::SetCameraSetting(kDeviceShutter, *cam, item.GetFloatValue());
        ports_.SaveRecord(kRecordCameraPhotometry, source_);
        return;
    }
    if (item.Id() == kPhotoLedCurrent.item) {
        ApplyLedCurrent(item);
        return;
    }
    switch (item.Id()) {
    case kSrcStimulation:
        if (item.GetPressedButton() == 1 && led >= 0) {
            // The new state is the opposite of what the ports report, not of the button's text.
            // The state is then read again for display, so the rows show what the LED really does
            // after the request.
            const bool on = !ports_.IsLedOn(led);
            ports_.SetLedOn(led, on);
            ShowStimulation(ports_.IsLedOn(led));
            ports_.OnStimulationSwitched(source_);
        }
        break;
    default: break;
    }
}

void SourceWindow::OnFileItem(PropItem& item)
{
    // This row's id is the LED current's second one, and its record isn't looked up in the list
    // below, so it is handled before the switch.
    if (item.Id() == kPhotoLedCurrent.fileItem) {
        ApplyLedCurrent(item);
        return;
    }
    ChannelEngine* engine = Engine();
    switch (item.Id()) {
    case kSrcFileName:
        if (item.GetPressedButton() == 1) {
            OpenFile();
        } else if (item.GetPressedButton() == 2) {
            // Closing by hand is refused only when a file configuration is in review mode; in
            // other cases the file is closed and the rows are refilled to show that.
            if (ports_.FileConfiguration() && ports_.ReviewMode()) {
                ports_.Warn("Video files can only be closed manually in \"Add New Sessions\" mode");
            } else {
                ports_.CloseFile(source_);
                UpdateFileProperties();
            }
        }
        break;
    default:
        // The brightness and contrast rows come through here. An id without a decimal setting of
        // this window is ignored, so nothing is saved for it.
        if (const SettingRecord* setting = SourceSetting(item.Id(), settings::AllDecimalSettings());
            setting != nullptr && engine != nullptr) {
            SetDecimalSetting(*setting, *engine, DecimalSettingValueOf(item, *setting));
            ports_.SaveRecord(setting->binaryRecord, source_);
        }
        break;
    }
}

void SourceWindow::OpenFile()
{
    // The checks run before the file dialog, so the user isn't asked for a file that would then be
    // refused. The first one that fails gives the only warning.
    if (!ports_.ExperimentSelected()) {
        ports_.Warn("To open video file please select an experiment and switch to\nAdd New Sessions mode.");
        return;
    }
    if (IsPhotometrySource() && ports_.OldFormatExperiment()) {
        ports_.Warn("Cannot add photometry to an old format experiment.\nPlease create a new experiment.");
        return;
    }
    if (ports_.ReviewMode()) {
        ports_.Warn("To open video file please switch to Add New Sessions mode.");
        return;
    }
    const std::string path = ports_.ChooseVideoFile(lastFolder_);
    // An empty path means that no file was chosen, and everything stays as it was, including the
    // remembered folder.
    if (path.empty()) return;
    // The graphs are reset once a file has been chosen but before it is opened, so a cancelled
    // dialog leaves them alone.
    if (IsPhotometrySource()) ports_.ResetPhotometryGraphsForFile(source_);
    lastFolder_ = std::filesystem::path(path).parent_path().string();
    ports_.OpenFile(source_, path);
    // The window may have been rebuilt meanwhile: only ids from here on.
    UpdateFileProperties();
}

// Applies one whole-number or check setting to this source's engine. The result doesn't tell
// success: it says whether the caller should copy the setting to the other sources, and it is
// false when there is no engine or the colour dialog was cancelled.
bool SourceWindow::ApplySetting(PropItem& item, const SettingRecord& setting)
{
    ChannelEngine* engine = Engine();
    if (engine == nullptr) return false;
    const PropItemId id = item.Id();
    // A swatch click: the colour dialog, without the engine lock.
    const bool colourClick = setting.itemKind == settings::SettingItemKind::kColorCheck && item.IsColorClicked();
    // The dialog starts from the colour the row shows, and its choice comes back in the same
    // variable.
    settings::SettingRgb rgb{item.GetRed(), item.GetGreen(), item.GetBlue()};
    if (colourClick) {
        if (!ports_.ChooseColor(rgb)) return false;
        // The window may have been rebuilt meanwhile: only ids from here on.
        if (PropItem* again = grid_.Find(id)) again->SetColor(rgb[0], rgb[1], rgb[2]);
    }
    // The lock is taken only now, so the engine isn't held up while the dialog is open. After a
    // dialog the code below uses rgb and the setting, not item, which may no longer exist.
    std::lock_guard<ChannelEngine> lock(*engine);
    if (colourClick)
        SetSettingColour(setting, *engine, rgb);
    else
        SetSetting(setting, *engine, SettingValueOf(item, setting, SliderValue::kRounded));
    // A recording's frame shows its labels as it was processed: it is
    // processed (and drawn) again with the changed one.
    if (IsLabelSetting(setting)) engine->Files().RequestFrameReprocess();
    // The value is read back from the engine, so the dependent rows follow what was stored.
    const bool on = GetSetting(setting, *engine) != 0;
    if (&setting == &kRecordTrackingCoords) SetVisible(kCoordsFileType.item, on);
    if (&setting == &kTimecodeShown) SetEnabled(kShowFrameNumber.item, on);
    return setting.copiedToTrackingSources;
}

void SourceWindow::OnOutputItem(PropItem& item)
{
    const PropItemId id = item.Id();
    if (Engine() == nullptr) return;
    const SettingRecord* setting = SourceSetting(id);
    // The copy runs after ApplySetting has returned and released the engine lock, as the copy
    // locks the engines itself.
    if (setting != nullptr && ApplySetting(item, *setting)) CopyOutputToTrackingSources(*setting);
    ports_.SaveRecord(kRecordOutputs, source_);
}

void SourceWindow::CopyOutputToTrackingSources(const SettingRecord& setting)
{
    // Gives the other tracking sources this source's value, and its colour where the setting has
    // one. Values are read from the engine and not from the row, so the copies match what was
    // stored.
    const settings::SettingsContext ctx = ports_.Settings();
    ChannelEngine* mine = Engine();
    if (mine == nullptr) return;
    // This source's values first, then each other source under its own lock
    // (never two engine locks at once).
    const bool colour = setting.itemKind == settings::SettingItemKind::kColorCheck;
    int value = 0;
    settings::SettingRgb rgb{};
    {
        std::lock_guard<ChannelEngine> lock(*mine);
        value = GetSetting(setting, *mine);
        if (colour) rgb = GetSettingColour(setting, *mine);
    }
    for (int s = 0; s < kMaxSources; ++s) {
        ChannelEngine* e = ctx.Engine(s);
        SourceChannel* slot = ctx.Slot(s);
        // Left out are this source, places without an engine and, in photometry mode, the
        // photometry sources, which keep their own output settings.
        if (s == source_ || e == nullptr || (ports_.PhotometryMode() && slot->IsPhotometrySource())) continue;
        {
            std::lock_guard<ChannelEngine> lock(*e);
            SetSetting(setting, *e, value);
            if (colour) SetSettingColour(setting, *e, rgb);
            if (IsLabelSetting(setting)) e->Files().RequestFrameReprocess();
        }
        // Saving and refreshing come after the inner block has released the other engine's lock;
        // the refresh takes that lock again when it refills the rows.
        ports_.SaveRecord(setting.binaryRecord, s);
        ports_.RefreshSourceWindow(s);
    }
}

void SourceWindow::OnSyncItem(PropItem& item)
{
    ChannelEngine* engine = Engine();
    if (engine == nullptr) return;
    const SettingRecord* setting = SourceSetting(item.Id());
    if (setting != nullptr && ApplySetting(item, *setting)) CopyOutputToTrackingSources(*setting);
    // The pulse interval has a record of its own and is also sent to the box if one is open. The
    // other sync rows concern the tag drawn in the frames and are saved with the outputs.
    if (setting == &kSyncPulseInterval) {
        ports_.SaveRecord(kSyncPulseInterval.binaryRecord, source_);
        if (ports_.BoxOpen()) ports_.SetBoxSyncOutput(GetSetting(kSyncPulseInterval, *engine));
    } else {
        ports_.SaveRecord(kRecordOutputs, source_);
    }
}

void SourceWindow::OnCalibrationItem(PropItem& item)
{
    ChannelEngine* engine = Engine();
    if (engine == nullptr) return;
    // The row already shows the user's entry, so a refusal has to refill the rows to bring back
    // the engine's values.
    if (ports_.RefuseWhileSessionsUpdate()) {
        // The sessions keep the calibration their files are given now.
        UpdateCalibrationItems();
        return;
    }
    const PropItemId id = item.Id();
    // The three lookups search different lists: whole-number settings, colours and decimals. An id
    // that is in none of them, such as a pixel row, passes through to the switch.
    if (const SettingRecord* setting = SourceSetting(id)) ApplyCalibrationSetting(item, *setting);
    if (const SettingRecord* setting = SourceSetting(id, settings::AllColourSettings())) {
        // A swatch click: the colour dialog starts at the bars' colour.
        settings::SettingRgb rgb = GetSettingColour(*setting, *engine);
        if (item.IsColorClicked() && ports_.ChooseColor(rgb)) {
            SetSettingColour(*setting, *engine, rgb);
            ports_.SaveRecord(setting->binaryRecord, source_);
        }
    }
    if (const SettingRecord* setting = SourceSetting(id, settings::AllDecimalSettings())) {
        // The engine recomputes the factors the window shows below.
        SetDecimalSetting(*setting, *engine, DecimalSettingValueOf(item, *setting));
        ports_.SaveRecord(setting->binaryRecord, source_);
        // The sessions' calibration is saved along with the record only in a file configuration,
        // as it also is when a bar adjustment ends.
        if (ports_.FileConfiguration()) ports_.SaveSessionCalibration(source_);
    }
    switch (id) {
    case kSrcBarPixels:
    case kSrcHorzPixels:
    case kSrcVertPixels:
        // A click that leaves the button pushed starts an adjustment, and a click that releases it
        // stops one. Other changes of these rows do neither.
        if (item.IsButtonClicked() && item.IsButtonPushed()) {
            const int bar = id == kSrcBarPixels ? 0 : (id == kSrcHorzPixels ? 1 : 2);
            SourceChannel* slot = Slot();
            const bool fileOpen = engine->Files().IsFileOpen();
            // An adjustment needs a picture to work on: a camera configuration or an open file.
            // The ports can still decline to start it.
            if ((ports_.CameraConfiguration() || fileOpen) && slot != nullptr &&
                ports_.StartBarAdjustment(source_, bar)) {
                const settings::SettingRgb colour = GetSettingColour(kCalibBarColour, *engine);
                item.SetColor(colour[0], colour[1], colour[2]);
            } else {
                // Nothing was started, so the button is released; otherwise the next click would
                // count as a stop.
                item.SetButtonPushed(false);
            }
        } else if (item.IsButtonClicked()) {
            ports_.StopBarAdjustment(source_);
        }
        break;
    default: break;
    }
    // Changed lengths, units or types alter the factors and which rows are visible, so the whole
    // category is refilled after any edit.
    UpdateCalibrationItems();
    ports_.CalibrationChanged();
}

void SourceWindow::ApplyCalibrationSetting(PropItem& item, const SettingRecord& setting)
{
    // The use and the units go to every behaviour source, the type to this
    // one; each source whose value changes is saved and shown again.
    const settings::SettingsContext ctx = ports_.Settings();
    // The value is read once, before other windows are refreshed, so all sources get the same one.
    const int value = SettingValueOf(item, setting);
    bool changed = false;
    for (int s = 0; s < kMaxSources; ++s) {
        ChannelEngine* e = ctx.Engine(s);
        // Skipped are sources without an engine, photometry sources in photometry mode and, for a
        // setting that isn't copied, all sources but this one.
        if (e == nullptr || (s != source_ && !setting.copiedToTrackingSources) ||
            (ports_.PhotometryMode() && ctx.Slot(s)->IsPhotometrySource()))
            continue;
        // A use set again is saved again: the sessions' files follow it.
        if (&setting != &kUseCalibration && GetSetting(setting, *e) == value) continue;
        SetSetting(setting, *e, value);
        // A change of units doesn't trigger a recalculation here; a change of use or type does.
        if (&setting != &kCalibUnits) e->Calibration().RecomputeCalibration();
        ports_.SaveRecord(setting.binaryRecord, s);
        // This source isn't refreshed here, since OnCalibrationItem refills its own rows at the
        // end.
        if (s != source_) ports_.RefreshSourceWindow(s);
        changed = true;
    }
    // The sessions' calibration files say whether they are calibrated, and
    // their heads give the units.
    if (&setting == &kUseCalibration) ports_.SaveSessionCalibrations();
    // The heads are rewritten only if some source's units really changed; choosing the same units
    // again leaves the files alone.
    if (&setting == &kCalibUnits && changed) ports_.UpdateSessionCalibrationHeads();
}

// Used for both LED current rows, which differ in id and in how the description gives the maximum.
// With a limit of 12.5 and wholeMaximum set, the text is given 12, while the row still accepts
// values up to 12.5.
void SourceWindow::AddLedCurrentItem(PropItem& category, PropItemId id, bool wholeMaximum)
{
    const int led = LedOfPhotometrySource(source_);
    const int nm = WavelengthOfPhotometrySource(source_);
    const double most = settings::DecimalSettingLimit(kPhotoLedCurrent, ports_.Settings(), led);
    PropItem& current = AddSettingItem(grid_, &category, id, kPhotoLedCurrent, led);
    current.SetCaption(Printf2(kPhotoLedCurrent.caption, nm, 0));
    // The general item builder used the record's fixed range; the limit of this particular LED
    // replaces it here.
    current.SetValueRange(kPhotoLedCurrent.decimal.fieldMinimum, most);
    char text[120];
    std::snprintf(text, sizeof text, kPhotoLedCurrent.description, nm, wholeMaximum ? std::trunc(most) : most);
    current.SetDescription(text);
}

void SourceWindow::ApplyLedCurrent(PropItem& item)
{
    const int led = LedOfPhotometrySource(source_);
    // A source without an LED has no current to set, so nothing is changed or saved.
    if (led < 0) return;
    const settings::SettingsContext ctx = ports_.Settings();
    if (!SetDecimalSetting(kPhotoLedCurrent, ctx, led, DecimalSettingValueOf(item, kPhotoLedCurrent))) {
        // At the LED's maximum or beyond: the LED keeps its current.
        ports_.Beep();
        // The row is put back to the LED's present current, since it still shows the refused
        // value, and the return skips saving.
        ShowDecimalSettingValue(item, kPhotoLedCurrent, GetDecimalSetting(kPhotoLedCurrent, ctx, led));
        return;
    }
    // The record of the source's LED (255: a source without one).
    ports_.SaveRecord(kPhotoLedCurrent.binaryRecord, -1, LedRecordNumber(source_));
}

// Refreshes the figures during an adjustment without saving anything; the records are written
// once, in OnBarAdjustmentEnded.
void SourceWindow::OnBarAdjusted()
{
    UpdateCalibrationItems();
    grid_.RedrawGrid();
}

void SourceWindow::OnBarAdjustmentEnded()
{
    // All three bars are reset without asking which one was adjusted. This also covers an
    // adjustment that ended outside the grid, where no button click released the row's button.
    for (PropItemId id : {kSrcBarPixels, kSrcHorzPixels, kSrcVertPixels}) {
        if (PropItem* item = grid_.Find(id)) {
            item->SetButtonPushed(false);
            item->SetColor(220, 233, 255);
        }
    }
    // An adjustment can change the factors and the lengths of the bars, so the three calibration
    // records are saved together, before the rows are refilled and the change is announced.
    ports_.SaveRecord(kRecordCalibration, source_);
    ports_.SaveRecord(kRecordBar, source_);
    ports_.SaveRecord(kRecordBars, source_);
    if (ports_.FileConfiguration()) ports_.SaveSessionCalibration(source_);
    UpdateCalibrationItems();
    ports_.CalibrationChanged();
}

// Copying makes sense only from one camera to another, so it is offered in a camera configuration
// with at least two cameras present. Whether it may run at this moment is a separate question,
// answered by CanCopySettingsToAllSources.
bool SourceWindow::OffersCopySettingsToAllSources() const
{
    const settings::SettingsContext ctx = ports_.Settings();
    if (!ports_.CameraConfiguration()) return false;
    int cameras = 0;
    for (int s = 0; s < kMaxSources; ++s)
        if (SourceChannel* slot = ctx.Slot(s); slot != nullptr && slot->Camera() != nullptr) ++cameras;
    return cameras >= 2;
}

bool SourceWindow::CanCopySettingsToAllSources() const
{
    // The offer can stand while the action is barred: it waits until no camera is started or
    // recording.
    return OffersCopySettingsToAllSources() && !ports_.CamerasStartedOrRecording();
}

void SourceWindow::CopySettingsToAllSources()
{
    // The conditions are tested again here, since they may have changed after the command was
    // offered.
    if (!CanCopySettingsToAllSources()) return;
    CameraDevice* mine = Camera();
    const settings::SettingsContext ctx = ports_.Settings();
    if (mine != nullptr) {
        for (int s = 0; s < kMaxSources; ++s) {
            SourceChannel* slot = ctx.Slot(s);
            if (s == source_ || slot == nullptr || slot->Camera() == nullptr) continue;
            CameraDevice* other = slot->Camera();
            // Whether the camera was capturing is noted before it is stopped. Its settings are
            // written while capture is off, and only a camera that was running is started again.
            const bool capturing = other->IsCapturing();
            if (capturing) slot->StopCameraCapture();
            for (const SettingRecord* setting : settings::AllCameraSettings())
                if (setting->camera.copiedToAllCameras)
                    settings::SetCameraSetting(*setting, *other, settings::GetCameraSetting(*setting, *mine));
            if (capturing) ports_.RestartCameraCapture(s);
            // The other source's window still shows the old values, so it is refilled after the
            // capture has been restarted.
            ports_.RefreshSourceWindow(s);
        }
    }
    char text[120];
    std::snprintf(text, sizeof text, "Camera settings for camera %d have been applied to all available cameras",
                  source_ + 1);
    ports_.LogBoth("C199", text);
}

}  // namespace brennot::properties

/*
 * Runs one camera slot over a CameraBackend connection: connecting, image mode, trigger,
 * properties, strobe and capture. Connect picks the camera for the slot's index, sizes the frame
 * record by its model and keeps the connection. ConfigureImageMode, ConfigureTrigger and
 * ApplyDefaults then program the camera through that connection, and StartCapture hands it the
 * image callback. Property changes read the camera's record, edit it and write it back, so fields
 * that are not edited keep the camera's values. Without a connection these operations do nothing
 * or return false or 0, which is how the virtual camera passes through them.
 */
#include "engine/sources/CameraDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/sources/CameraModels.h"
#include "engine/log/EngineLogCodes.h"
#include "engine/log/ZorvLog.h"

namespace brennot {

namespace {

constexpr std::uint32_t kTriggerRegisters[] = {0x11F8, 0x1110, 0x1120, 0x1130, 0x1140};
constexpr int kGrasshopperTriggerMode = 14;
constexpr int kFireflyTriggerMode = 0;
constexpr float kGrasshopperShutterLimit = 15.9f;
constexpr float kGrasshopperSource2ShutterLimit = 33.1f;
constexpr float kFireflyShutterLimit = 16.0f;
constexpr int kStrobeDurationMs = 10;

// Drops the fraction (33.9 gives 33, -0.5 gives 0). Converting a float outside int's range is
// undefined behaviour, so infinities and NaN become 0 and large values are clamped first.
int Truncate(float v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
}

// Raw property values are unsigned: without the test, -1 would wrap to 4294967295 instead of
// becoming 0.
std::uint32_t ToRaw(int v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v); }

}  // namespace

CameraDevice::~CameraDevice() { Release(); }

// Logs a failed call and hands `ok` back, so that a call can be tested and reported in one
// expression. The model and serial number are those Connect read last; until it has read the new
// camera's information, a message still carries the earlier ones.
bool CameraDevice::Check(bool ok, const char* operation) const
{
    if (!ok) {
        BRENNOT_LOG_CODED(enginelog::kCameraCallFailed, "Camera %d (%s, serial %d): %s failed", index_ + 1,
                          modelName_.empty() ? "unknown model" : modelName_.c_str(), serialNumber_, operation);
    }
    return ok;
}

// A size below 2 in either direction is ignored and the former one stays. The camera sees a new
// size only when the image mode is configured again.
void CameraDevice::SetFrameSize(int width, int height)
{
    if (width < 2 || height < 2) return;
    frameWidth_ = width;
    frameHeight_ = height;
}

// The connection belongs to the camera of the former index, so Connect has to run again before the
// camera can be used.
void CameraDevice::SetIndex(int index)
{
    index_ = index;
    connection_.reset();
}

// Stores the connection only as the last step, so a non-null connection_ means the model was
// accepted and the frame record has its memory. Failures after the bus has connected disconnect
// the camera before returning.
bool CameraDevice::Connect(CameraBackend& bus, const CameraList& list, CameraFrame& record)
{
    if (bus.CachedCameraCount() <= 0) return Check(false, "finding a camera on the bus");
    const CameraList::Key key = list.CameraKey(index_);
    // No camera is listed for this slot; that is an ordinary state, so it is not logged.
    if (key.busIndex < 0) return false;
    std::unique_ptr<CameraConnection> camera = bus.Connect(key.busIndex);
    if (!Check(camera != nullptr, "connecting")) return false;
    CameraInfo info;
    if (!Check(camera->GetCameraInfo(&info), "reading the camera information")) {
        camera->Disconnect();
        return false;
    }
    modelName_ = info.modelName;
    serialNumber_ = info.serialNumber;
    userBuffers_ = false;
    // Runs while connection_ may still hold an earlier connection, which has to let go of the
    // capture memory before it is freed.
    DropUserBuffers();
    // Only the standard mode keeps a live camera. In the others the model name and serial number
    // stay recorded, but the call returns false.
    if (processingMode_ != ProcessingMode::kStandard) {
        camera->Disconnect();
        return false;
    }
    // The same object may have held a GenICam camera before.
    genicam_ = false;
    if (IsFireflyMvModel(modelName_)) {
        // This family captures into memory owned by this class; ConfigureMode sets those buffers
        // up once the packet size is known.
        record.image.Allocate(kFireflyMvBufferBytes);
        userBuffers_ = true;
    } else if (modelName_ == kGrasshopper3) {
        record.image.Allocate(kGrasshopper3BufferBytes);
    } else if (info.genicam) {
        // The frame record holds the largest image the camera offers (at
        // most kGenICamMaxWidth x kGenICamMaxHeight).
        ImageModeInfo mode;
        if (!Check(camera->GetImageModeInfo(0, &mode) && mode.supported && mode.maxWidth > 0 && mode.maxHeight > 0,
                   "reading the image size")) {
            camera->Disconnect();
            return false;
        }
        const int w = std::min(mode.maxWidth, kGenICamMaxWidth);
        const int h = std::min(mode.maxHeight, kGenICamMaxHeight);
        // Packed colour (2 bytes a pixel) is taken only from a camera with no
        // 8-bit format.
        const bool packedOnly = (mode.pixelFormats & (kPixelFormatMono8 | kPixelFormatRaw8)) == 0 &&
                                (mode.pixelFormats & kPixelFormatYuv422) != 0;
        // The factors are widened before multiplying, so a large sensor cannot overflow int. With
        // w = 640 and h = 480 this is 307200 bytes, or 614400 for packed colour.
        record.image.Allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * (packedOnly ? 2u : 1u));
        genicam_ = true;
    } else {
        camera->Disconnect();
        return false;
    }
    connection_ = std::move(camera);
    return true;
}

// Returns true without creating a connection, so later camera calls take their early exits.
// ConfigureMode therefore never sets the raw size, and it is fixed here. Only the slot with index
// 3 can be virtual, and only when the list's fourth member is 2.
bool CameraDevice::ConnectVirtual(const CameraList& list, CameraFrame& record)
{
    if (list.GetFourthMember() != 2 || index_ != 3 || processingMode_ != ProcessingMode::kStandard) return false;
    modelName_ = std::string(kVirtualGrasshopper3);
    serialNumber_ = kVirtualCameraSerial;
    maxFrameRate_ = 60;
    rawWidth_ = 960;
    rawHeight_ = 600;
    record.image.Allocate(kGrasshopper3BufferBytes);
    return true;
}

// ---- Image mode ---------------------------------------------------------------

bool CameraDevice::ConfigureMode(int mode, std::uint32_t pixelFormat, bool largest)
{
    if (!connection_) return false;
    CameraInfo info;
    if (!Check(connection_->GetCameraInfo(&info), "reading the camera information")) return false;
    ImageModeInfo modeInfo;
    if (!Check(connection_->GetImageModeInfo(mode, &modeInfo), "reading the image modes")) return false;
    if (!Check(modeInfo.supported && (modeInfo.pixelFormats & pixelFormat) != 0, "finding its image mode"))
        return false;
    ImageModeSettings settings;
    settings.mode = mode;
    settings.pixelFormat = pixelFormat;
    // Either the mode's full size or the frame size cut to what the mode offers: a 640-wide frame
    // on a mode 600 wide gives 600.
    settings.width = largest ? modeInfo.maxWidth : std::min(frameWidth_, modeInfo.maxWidth);
    settings.height = largest ? modeInfo.maxHeight : std::min(frameHeight_, modeInfo.maxHeight);
    int packetBytes = 0;
    if (!Check(connection_->ValidateImageMode(settings, &packetBytes), "validating the image mode")) return false;
    if (!Check(connection_->SetImageMode(settings), "setting the image mode")) return false;
    // Recorded only after the camera has accepted the mode, so a refusal leaves the former raw
    // size in place.
    rawWidth_ = settings.width;
    rawHeight_ = settings.height;
    // Not every backend has capture settings (the base class returns false), so a refusal is
    // logged and the mode still counts as set.
    Check(connection_->SetConfiguration(CaptureConfiguration{}), "setting the capture configuration");
    if (userBuffers_) SetUpUserBuffers(packetBytes);
    return true;
}

// Picks the pixel format first and then the size. connection_ must be set, which
// ConfigureImageMode checks before calling.
bool CameraDevice::ConfigureGenICam()
{
    ImageModeInfo modeInfo;
    if (!Check(connection_->GetImageModeInfo(0, &modeInfo) && modeInfo.supported, "reading the image modes"))
        return false;
    ImageModeSettings settings;
    // Grey first, then a colour pattern (one byte a pixel on the wire), then
    // packed 4:2:2 colour.
    packedColour_ = false;
    // Both colour fields are cleared so that nothing from an earlier configuration survives when
    // grey is chosen.
    rawPattern_ = BayerPattern::kNone;
    if (modeInfo.pixelFormats & kPixelFormatMono8) {
        settings.pixelFormat = kPixelFormatMono8;
    } else if ((modeInfo.pixelFormats & kPixelFormatRaw8) && modeInfo.rawPattern != BayerPattern::kNone) {
        // Reached only with a known pattern: a raw format whose pattern the camera does not tell
        // falls through to packed colour, or to the failure below.
        settings.pixelFormat = kPixelFormatRaw8;
        rawPattern_ = modeInfo.rawPattern;
    } else if (modeInfo.pixelFormats & kPixelFormatYuv422) {
        settings.pixelFormat = kPixelFormatYuv422;
        packedColour_ = true;
    } else {
        return Check(false, "finding an 8-bit grey, colour-pattern or packed 4:2:2 pixel format");
    }
    // The frame size when the camera offers it, otherwise its largest image
    // (whole 16-pixel blocks), which the engine resizes to the frame.
    const int maxW = std::min(modeInfo.maxWidth, kGenICamMaxWidth);
    const int maxH = std::min(modeInfo.maxHeight, kGenICamMaxHeight);
    // Both directions must fit, or neither frame dimension is used. For a 640 x 480 frame, a
    // camera offering 728 x 461 is too low, so it is set to 720 x 460: the width in whole 16s, the
    // height even.
    const bool fits = maxW >= frameWidth_ && maxH >= frameHeight_;
    settings.width = fits ? frameWidth_ : std::max(16, maxW / 16 * 16);
    settings.height = fits ? frameHeight_ : std::max(2, maxH / 2 * 2);
    // The lower bounds of 16 and 2 can exceed what a tiny sensor offers: a maximum width of 10
    // gives 16 and ends here.
    if (settings.width > maxW || settings.height > maxH) return Check(false, "finding an image size");
    int packetBytes = 0;
    if (!Check(connection_->ValidateImageMode(settings, &packetBytes), "validating the image mode")) return false;
    if (!Check(connection_->SetImageMode(settings), "setting the image mode")) return false;
    rawWidth_ = settings.width;
    rawHeight_ = settings.height;
    Check(connection_->SetConfiguration(CaptureConfiguration{}), "setting the capture configuration");
    return true;
}

bool CameraDevice::ConfigureImageMode()
{
    if (!connection_) return false;
    if (IsFireflyMvColor()) return ConfigureMode(0, kPixelFormatRaw8, false);
    if (IsFireflyMvMono()) return ConfigureMode(0, kPixelFormatMono8, false);
    // The one model set to its full image; the Firefly models ask for no more than the frame size.
    if (IsGrasshopper3()) return ConfigureMode(1, kPixelFormatMono8, true);
    if (genicam_) return ConfigureGenICam();
    return false;
}

// The connection is told first because it captures into this memory; freeing before that would
// leave it with dangling pointers. With no memory allocated the camera is not called, so repeated
// calls do no harm.
void CameraDevice::DropUserBuffers()
{
    if (connection_ && !userBufferMemory_.empty())
        Check(connection_->SetUserBuffers(nullptr, 0, 0), "dropping the capture buffers");
    userBufferMemory_.Free();
}

void CameraDevice::SetUpUserBuffers(int packetBytes)
{
    DropUserBuffers();
    // The size is a divisor below, so zero must not get past this line.
    if (!Check(packetBytes > 0, "recommending a packet size")) return;
    const auto p = static_cast<std::size_t>(packetBytes);
    // Rounds up so that each buffer holds whole packets: an image of 2500 bytes in packets of 1000
    // needs 3 packets, which makes a buffer of 3000 bytes.
    const std::size_t packets = (static_cast<std::size_t>(kUserBufferImageBytes) + p - 1) / p;
    const std::size_t bytesPerBuffer = packets * p;
    userBufferMemory_.Allocate(bytesPerBuffer * kUserBufferCount);
    // On refusal the memory is freed at once. It then counts as empty, and DropUserBuffers will
    // not ask the camera to drop buffers it never took.
    if (!Check(connection_->SetUserBuffers(userBufferMemory_.data(), bytesPerBuffer, kUserBufferCount),
               "setting the capture buffers"))
        userBufferMemory_.Free();
}

// ---- Trigger and defaults -------------------------------------------------------

void CameraDevice::ConfigureTrigger()
{
    if (!connection_) return;
    CameraTriggerMode mode;
    if (!Check(connection_->GetTriggerMode(&mode), "reading the trigger mode")) return;
    // Only the known models get a mode number of their own; another camera keeps the one it just
    // reported.
    if (IsGrasshopper3())
        mode.mode = kGrasshopperTriggerMode;
    else if (IsFireflyMv())
        mode.mode = kFireflyTriggerMode;
    mode.onOff = true;
    mode.polarity = 1;
    mode.source = 0;
    mode.parameter = 0;
    if (!Check(connection_->SetTriggerMode(mode), "setting the external trigger")) return;
    // The trigger registers belong to the known models' register map; a
    // GenICam camera of another maker has its own.
    if (genicam_) return;
    // A register that cannot be written is logged and the remaining ones are still tried.
    for (std::uint32_t reg : kTriggerRegisters) Check(connection_->WriteRegister(reg, 0), "writing a trigger register");
}

void CameraDevice::InitProperties()
{
    if (!connection_) return;
    // The frame rate is written back only as it was read: a record the
    // camera did not fill would set its rate to 0.
    CameraProperty rate;
    rate.type = CameraPropertyType::kFrameRate;
    if (Check(connection_->GetProperty(&rate), "reading the frame rate") && rate.present) {
        rate.type = CameraPropertyType::kFrameRate;
        rate.autoMode = false;
        WriteProperty(rate);
    }

    // Automatic brightness starts on where the camera supports it; ApplySettings later replaces
    // this with the stored choice.
    EditProperty(CameraPropertyType::kBrightness, [](CameraProperty& p, const CameraPropertyInfo& info) {
        p.absoluteControl = info.absValueSupported;
        p.autoMode = info.autoSupported;
    });
    EditProperty(CameraPropertyType::kGain, [](CameraProperty& p, const CameraPropertyInfo& info) {
        p.absoluteControl = info.absValueSupported;
        p.autoMode = false;
    });
    // Manual and absolute, because the shutter limits are in milliseconds and an automatic
    // exposure could run past them.
    EditProperty(CameraPropertyType::kShutter, [](CameraProperty& p, const CameraPropertyInfo&) {
        p.absoluteControl = true;
        p.autoMode = false;
    });
    EditProperty(CameraPropertyType::kWhiteBalance, [](CameraProperty& p, const CameraPropertyInfo& info) {
        p.absoluteControl = info.absValueSupported;
        p.autoMode = false;
        p.onOff = info.onOffSupported;
    });
}

// The order matters: the maximum rate bounds frameRate_, and frameRate_ determines the shutter
// limit applied further down. The rates are settled even without a connection, so a virtual camera
// gets them too.
void CameraDevice::ApplyDefaults(const CameraList& list)
{
    maxFrameRate_ = list.GetMaxFrameRate();
    if (genicam_ && connection_) {
        // A GenICam camera may be slower than the program's maximum.
        CameraPropertyInfo info;
        info.type = CameraPropertyType::kFrameRate;
        // A maximum below 1 would truncate to 0 and leave no usable rate, so it is ignored. A
        // camera reporting 45.7 limits the rate to 45.
        if (connection_->GetPropertyInfo(&info) && info.present && info.absMax >= 1.0f)
            maxFrameRate_ = std::min(maxFrameRate_, Truncate(info.absMax));
    }
    frameRate_ = std::min(frameRate_, maxFrameRate_);
    if (!connection_) return;
    InitProperties();
    imageWidth_ = frameWidth_;
    imageHeight_ = frameHeight_;
    const int lower = GetBrightnessMin();
    const int upper = GetBrightnessMax();
    // Middle of the range, rounded down: 0 to 255 gives 127.
    SetBrightness(lower + (upper - lower) / 2);
    if (IsFireflyMvColor()) SetWhiteBalance(470, 650);
    SetGain(0);
    WriteFrameRate();
    ApplyShutterLimit(true);

    EmbeddedImageInfo embedded;
    if (!Check(connection_->GetEmbeddedImageInfo(&embedded), "reading the embedded image information")) return;
    // These three fill the time stamp, frameCounter and gpioPinState of each CameraImage; the
    // other items are switched off.
    embedded.timeStamp.onOff = true;
    embedded.frameCounter.onOff = true;
    embedded.gpioPinState.onOff = true;
    embedded.gain.onOff = false;
    embedded.shutter.onOff = false;
    embedded.brightness.onOff = false;
    embedded.exposure.onOff = false;
    embedded.whiteBalance.onOff = false;
    embedded.strobePattern.onOff = false;
    embedded.roiPosition.onOff = false;
    Check(connection_->SetEmbeddedImageInfo(embedded), "setting the embedded image information");
}

// The fixed choices up to the maximum: with 45 the list ends at 40, and with a maximum below 1 it
// is empty.
std::vector<int> CameraDevice::OfferedFrameRates() const
{
    std::vector<int> rates;
    for (int fps : {1, 2, 5, 10, 15, 20, 25, 30, 40, 50, 60, 90, 120})
        if (fps <= maxFrameRate_) rates.push_back(fps);
    return rates;
}

void CameraDevice::WriteFrameRate()
{
    // The known models take one image per trigger pulse and are never told
    // a rate; a GenICam camera may run free, at the rate written here.
    if (!connection_ || !genicam_) return;
    // The rate goes into both the absolute and the raw value, so the record is right whichever of
    // them the camera uses.
    EditProperty(CameraPropertyType::kFrameRate, [this](CameraProperty& p, const CameraPropertyInfo&) {
        p.autoMode = false;
        p.absValue = static_cast<float>(frameRate_);
        p.valueA = static_cast<std::uint32_t>(std::max(frameRate_, 1));
    });
}

void CameraDevice::ApplySettings(const CameraSettingsRecord& record, const CameraList& list)
{
    // The lower bound is applied last, so the rate is at least 1 even if the list's maximum is 0.
    // With a maximum of 120, 500 becomes 120 and 0 becomes 1.
    frameRate_ = std::max(1, std::min(record.frameRate, list.GetMaxFrameRate()));
    WriteFrameRate();
    ProgramProperties(record, true);
}

// Each setter reads the property afresh, so writing the brightness value after the automatic flag
// keeps that flag. The shutter is written as stored; bounding it is left to ApplyShutterLimit.
void CameraDevice::ProgramProperties(const CameraSettingsRecord& record, bool whiteBalance)
{
    SetGain(record.gain);
    SetAutoBrightness(record.autoBrightness);
    SetBrightness(record.brightness);
    if (whiteBalance) SetWhiteBalance(record.whiteBalanceRed, record.whiteBalanceBlue);
    SetShutter(record.shutterMs);
}

// The frame rate comes from this object and the rest is asked from the camera. A property that
// cannot be read is recorded as 0 or false.
CameraSettingsRecord CameraDevice::ReadSettings()
{
    CameraSettingsRecord r;
    r.frameRate = frameRate_;
    r.gain = GetGain();
    r.autoBrightness = IsAutoBrightness();
    r.brightness = GetBrightness();
    r.whiteBalanceRed = GetWhiteBalanceRed();
    r.whiteBalanceBlue = GetWhiteBalanceBlue();
    r.shutterMs = GetShutter();
    return r;
}

// ---- Properties -------------------------------------------------------------------

bool CameraDevice::ReadProperty(CameraPropertyType type, CameraProperty* property, CameraPropertyInfo* info)
{
    // The result is true only when both calls succeed and the property is present. A failed call
    // is logged, an absent property is not.
    if (!connection_) return false;
    *property = CameraProperty{};
    property->type = type;
    *info = CameraPropertyInfo{};
    info->type = type;
    if (!Check(connection_->GetPropertyInfo(info), "reading a property's range")) return false;
    if (!Check(connection_->GetProperty(property), "reading a property")) return false;
    // SetProperty goes by the type in the record, so it is put back in case the backend overwrote
    // it while filling the record.
    property->type = type;
    // A property the camera lacks (its backend said so when it connected)
    // reads as 0 and is not written.
    return info->present && property->present;
}

void CameraDevice::WriteProperty(const CameraProperty& property)
{
    if (connection_) Check(connection_->SetProperty(property), "setting a property");
}

template <class Edit>
void CameraDevice::EditProperty(CameraPropertyType type, Edit&& edit)
{
    // If the read fails or the property is absent, `edit` is not called and nothing is written;
    // otherwise default zeros would reach the camera.
    CameraProperty p;
    CameraPropertyInfo info;
    if (!ReadProperty(type, &p, &info)) return;
    edit(p, info);
    WriteProperty(p);
}

void CameraDevice::WriteIntProperty(CameraPropertyType type, int value)
{
    // The same test as in ReadIntProperty selects the absolute or the raw field, so a written
    // value is read back from the field it went to.
    EditProperty(type, [value](CameraProperty& p, const CameraPropertyInfo& info) {
        if (info.absValueSupported)
            p.absValue = static_cast<float>(value);
        else
            p.valueA = ToRaw(value);
    });
}

int CameraDevice::ReadIntProperty(CameraPropertyType type)
{
    CameraProperty p;
    CameraPropertyInfo info;
    if (!ReadProperty(type, &p, &info)) return 0;
    return info.absValueSupported ? Truncate(p.absValue) : static_cast<int>(p.valueA);
}

int CameraDevice::RangeBound(CameraPropertyType type, bool upper)
{
    if (!connection_) return 0;
    CameraPropertyInfo info;
    info.type = type;
    if (!Check(connection_->GetPropertyInfo(&info), "reading a property's range")) return 0;
    if (info.absValueSupported) return Truncate(upper ? info.absMax : info.absMin);
    // Capped at the largest int, since a raw bound of 0xffffffff would otherwise turn into -1.
    return static_cast<int>(std::min<std::uint32_t>(upper ? info.max : info.min, 0x7fffffffu));
}

int CameraDevice::GetBrightness() { return ReadIntProperty(CameraPropertyType::kBrightness); }
int CameraDevice::GetGain() { return ReadIntProperty(CameraPropertyType::kGain); }

bool CameraDevice::IsAutoBrightness()
{
    CameraProperty p;
    CameraPropertyInfo info;
    return ReadProperty(CameraPropertyType::kBrightness, &p, &info) && p.autoMode;
}

// In milliseconds when the camera has absolute values, otherwise the raw number. A failed read
// gives 0, which ApplyShutterLimit sees as short enough and leaves alone.
float CameraDevice::GetShutter()
{
    CameraProperty p;
    CameraPropertyInfo info;
    if (!ReadProperty(CameraPropertyType::kShutter, &p, &info)) return 0.0f;
    return info.absValueSupported ? p.absValue : static_cast<float>(p.valueA);
}

int CameraDevice::GetWhiteBalanceRed()
{
    CameraProperty p;
    CameraPropertyInfo info;
    return ReadProperty(CameraPropertyType::kWhiteBalance, &p, &info) ? static_cast<int>(p.valueA) : 0;
}

int CameraDevice::GetWhiteBalanceBlue()
{
    CameraProperty p;
    CameraPropertyInfo info;
    return ReadProperty(CameraPropertyType::kWhiteBalance, &p, &info) ? static_cast<int>(p.valueB) : 0;
}

int CameraDevice::GetBrightnessMin() { return RangeBound(CameraPropertyType::kBrightness, false); }
int CameraDevice::GetBrightnessMax() { return RangeBound(CameraPropertyType::kBrightness, true); }
int CameraDevice::GetGainMin() { return RangeBound(CameraPropertyType::kGain, false); }
int CameraDevice::GetGainMax() { return RangeBound(CameraPropertyType::kGain, true); }
int CameraDevice::GetWhiteBalanceMin() { return RangeBound(CameraPropertyType::kWhiteBalance, false); }
int CameraDevice::GetWhiteBalanceMax() { return RangeBound(CameraPropertyType::kWhiteBalance, true); }

// Does not use RangeBound, whose truncation would turn a minimum of 0.03 ms into 0.
float CameraDevice::GetShutterMin()
{
    if (!connection_) return 0.0f;
    CameraPropertyInfo info;
    info.type = CameraPropertyType::kShutter;
    if (!Check(connection_->GetPropertyInfo(&info), "reading a property's range")) return 0.0f;
    return info.absValueSupported ? info.absMin : static_cast<float>(info.min);
}

void CameraDevice::SetBrightness(int value) { WriteIntProperty(CameraPropertyType::kBrightness, value); }

void CameraDevice::SetGain(int value) { WriteIntProperty(CameraPropertyType::kGain, value); }

void CameraDevice::SetAutoBrightness(bool on)
{
    EditProperty(CameraPropertyType::kBrightness,
                 [on](CameraProperty& p, const CameraPropertyInfo&) { p.autoMode = on; });
}

void CameraDevice::SetShutter(float ms)
{
    EditProperty(CameraPropertyType::kShutter, [ms](CameraProperty& p, const CameraPropertyInfo& info) {
        p.onOff = true;
        p.autoMode = false;
        p.absoluteControl = true;
        // The raw branch converts to unsigned, which is undefined for NaN, negative or too large
        // values; these become 0 or are capped at 4.0e9. The absolute branch passes the value on
        // unchanged.
        if (info.absValueSupported)
            p.absValue = ms;
        else
            p.valueA = std::isfinite(ms) && ms > 0.0f ? static_cast<std::uint32_t>(std::min(ms, 4.0e9f)) : 0u;
    });
}

// Sets both channels in one write; the two setters below change one channel and keep the other as
// the camera reports it.
void CameraDevice::SetWhiteBalance(int red, int blue)
{
    EditProperty(CameraPropertyType::kWhiteBalance, [red, blue](CameraProperty& p, const CameraPropertyInfo&) {
        p.valueA = ToRaw(red);
        p.valueB = ToRaw(blue);
    });
}

void CameraDevice::SetWhiteBalanceRed(int red)
{
    EditProperty(CameraPropertyType::kWhiteBalance,
                 [red](CameraProperty& p, const CameraPropertyInfo&) { p.valueA = ToRaw(red); });
}

void CameraDevice::SetWhiteBalanceBlue(int blue)
{
    EditProperty(CameraPropertyType::kWhiteBalance,
                 [blue](CameraProperty& p, const CameraPropertyInfo&) { p.valueB = ToRaw(blue); });
}

// ---- Shutter limit -------------------------------------------------------------

float CameraDevice::FramePeriodMs() const
{
    // 60 fps gives about 16.67 ms. A rate below 1 counts as 1, which avoids a division by zero and
    // gives 1000 ms.
    return static_cast<float>(1.0 / static_cast<double>(std::max(frameRate_, 1))) * 1000.0f;
}

float CameraDevice::GetShutterLimit() const
{
    // The slot with index 2 has a longer limit than the others, independent of the frame rate.
    if (IsGrasshopper3()) return index_ == 2 ? kGrasshopperSource2ShutterLimit : kGrasshopperShutterLimit;
    if (IsFireflyMv()) {
        if (frameRate_ == 30) return kFireflyShutterLimit;
        // At any other rate the exposure must still end before the next
        // trigger: the frame period less the read-out, at most the 30 fps
        // limit.
        return std::max(0.0f, std::min(kFireflyShutterLimit, FramePeriodMs() - kReadoutMarginMs));
    }
    // Never negative: at rates where the margin exceeds the period, the limit is 0.
    if (genicam_) return std::max(0.0f, FramePeriodMs() - kReadoutMarginMs);
    return 0.0f;
}

// With `useLimit` the known models are set to a fixed starting shutter. Without it a Grasshopper3
// is only bounded by the frame period and a Firefly is left alone; a GenICam camera is treated the
// same either way.
void CameraDevice::ApplyShutterLimit(bool useLimit)
{
    if (!connection_) return;
    const float period = FramePeriodMs();
    if (IsGrasshopper3() && useLimit) {
        // Index 2 starts at 15.9 ms although its limit is 33.1. The others take the smaller of
        // limit and period: 15.9 at 60 fps, about 8.33 at 120 fps.
        SetShutter(index_ == 2 ? kGrasshopperShutterLimit : std::min(GetShutterLimit(), period));
    } else if (IsGrasshopper3() || genicam_) {
        // Keep a shorter shutter; bound a longer one.
        const float bound = IsGrasshopper3() ? period : GetShutterLimit();
        // At 60 fps a Grasshopper3 shutter of 20 ms is cut to about 16.67, while one of 10 ms is
        // not written at all.
        if (GetShutter() > bound) SetShutter(bound);
    } else if (IsFireflyMv() && useLimit) {
        SetShutter(GetShutterLimit());
    }
}

// ---- Strobe ----------------------------------------------------------------------

template <class Edit>
void CameraDevice::EditStrobe(int pin, const char* switching, Edit&& edit)
{
    if (!connection_) return;
    CameraStrobe strobe;
    strobe.source = pin;
    if (!Check(connection_->GetStrobe(&strobe), "reading the strobe")) return;
    // The read may have changed the pin number, and the write must address the pin asked for.
    strobe.source = pin;
    edit(strobe);
    Check(connection_->SetStrobe(strobe), switching);
}

void CameraDevice::EnableStrobe(int pin)
{
    // The delay is not touched, so the pulse keeps whatever delay the camera reported.
    EditStrobe(pin, "switching the strobe on", [](CameraStrobe& strobe) {
        strobe.onOff = true;
        strobe.polarity = 1;
        strobe.duration = static_cast<float>(kStrobeDurationMs);
    });
}

void CameraDevice::DisableStrobe(int pin)
{
    EditStrobe(pin, "switching the strobe off", [](CameraStrobe& strobe) { strobe.onOff = false; });
}

// ---- Capture ---------------------------------------------------------------------

void CameraDevice::SwitchStrobeAroundCapture(int pin, bool on)
{
    if (!connection_) return;
    const bool wasCapturing = capturing_ && callback_;
    // Copied before StopCapture, which clears callback_; without the copy there would be nothing
    // to restart with.
    CameraImageCallback callback = callback_;
    if (wasCapturing) StopCapture();
    if (on)
        EnableStrobe(pin);
    else
        DisableStrobe(pin);
    if (wasCapturing) StartCapture(std::move(callback));
}

bool CameraDevice::StartCapture(CameraImageCallback callback)
{
    // Records that capture was asked for, not that images arrive: both fields stay set when the
    // call returns false, until StopCapture clears them. The kept callback lets
    // SwitchStrobeAroundCapture restart capture.
    capturing_ = true;
    callback_ = callback;
    // Live capture of the known models serves the first four camera slots
    // only; GenICam cameras capture in every slot.
    if (!connection_ || (index_ > kMaxCaptureIndex && !genicam_)) return false;
    return Check(connection_->StartCapture(std::move(callback)), "starting capture");
}

bool CameraDevice::StartCaptureUnlessDeferred(bool deferred, CameraImageCallback callback)
{
    // A deferred start leaves capturing_ and callback_ untouched, so the caller has to call
    // StartCapture itself later.
    return deferred ? false : StartCapture(std::move(callback));
}

void CameraDevice::StopCapture()
{
    capturing_ = false;
    callback_ = nullptr;
    // Returns only when no callback runs any more, so afterwards the caller may free what its
    // callback uses.
    if (connection_) connection_->StopCapture();
}

// Capture ends first, then the buffers are dropped while the connection still exists to be told,
// and only then is the camera disconnected. A second call finds no connection and returns, so the
// destructor can follow an explicit release.
void CameraDevice::Release()
{
    if (!connection_) return;
    connection_->StopCapture();
    if (userBuffers_) DropUserBuffers();
    connection_->Disconnect();
    connection_.reset();
    capturing_ = false;
}

bool CameraDevice::IsFireflyMvColor() const { return modelName_ == kFireflyMvColor; }
bool CameraDevice::IsFireflyMvMono() const { return modelName_ == kFireflyMvMono; }
bool CameraDevice::IsGrasshopper3() const { return modelName_ == kGrasshopper3; }
// A name of its own, so the virtual camera does not pass IsGrasshopper3 and gets a shutter limit
// of 0.
bool CameraDevice::IsVirtualGrasshopper3() const { return modelName_ == kVirtualGrasshopper3; }

}  // namespace brennot

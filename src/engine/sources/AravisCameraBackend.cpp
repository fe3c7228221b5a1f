/*
 * Drives GenICam cameras through the Aravis library behind the engine's camera interface. The
 * backend enables the wanted Aravis interfaces, lists the devices as indexed entries and opens one
 * by its index; the connection it returns then owns that camera. A connection first finds out
 * which features the camera has, then turns the engine's image modes, properties, trigger, strobe
 * and embedded data into GenICam feature calls. The image mode, user buffers and embedded data
 * belong before StartCapture, which sizes the buffers, starts acquisition and runs a thread that
 * passes complete images to the callback. That thread shares a recursive mutex with the setting
 * calls, so StopCapture joins it before taking the mutex.
 */
#include "engine/sources/AravisCameraBackend.h"

#include <arv.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/Thread.h"
#include "engine/log/EngineLogCodes.h"
#include "engine/log/ZorvLog.h"

namespace brennot {

namespace {

// Used when the caller gives no usable memory. While the callback works on one buffer, the stream
// can still fill the other seven.
constexpr int kStreamBuffers = 8;
// In microseconds: the capture thread wakes at least every 0.1 s without images, which bounds how
// long StopCapture waits for it to see the stop flag.
constexpr guint64 kPopTimeoutUs = 100000;
/// White-balance ratios are exchanged as raw values: ratio x 512.
constexpr double kBalanceRatioScale = 512.0;

/// Releases a GError and gives its text.
std::string TakeError(GError*& error)
{
    // The text is copied before the error is freed, since the message belongs to it. A null error
    // is allowed: some callers test the returned object, not the error.
    std::string text = error ? error->message : "unknown error";
    // This also sets the caller's pointer to null, so the same variable can go into the next
    // GLib-style call, which expects a null error.
    g_clear_error(&error);
    return text;
}

// Ties a GenICam format name to the engine's format bit. Colour filter layouts share one raw bit
// and differ only in the pattern, so a raw format needs both to find its name.
struct PixelFormatName {
    const char* name;
    std::uint32_t bit;
    BayerPattern pattern;
};
// The order matters: SetImageMode takes the first fitting row the camera offers, so a camera with
// both YUV names is set to "YUV422_8_UYVY".
constexpr PixelFormatName kPixelFormats[] = {
    {"Mono8", kPixelFormatMono8, BayerPattern::kNone},
    {"BayerRG8", kPixelFormatRaw8, BayerPattern::kRGGB},
    {"BayerGR8", kPixelFormatRaw8, BayerPattern::kGRBG},
    {"BayerGB8", kPixelFormatRaw8, BayerPattern::kGBRG},
    {"BayerBG8", kPixelFormatRaw8, BayerPattern::kBGGR},
    // Packed 4:2:2 in U Y0 V Y1 order, by its standard and its older name.
    {"YUV422_8_UYVY", kPixelFormatYuv422, BayerPattern::kNone},
    {"YUV422Packed", kPixelFormatYuv422, BayerPattern::kNone},
};

// One open camera. Public calls take the control mutex and return false once the camera is
// released; failed feature calls are mostly logged through Fail. The capture thread uses the
// stream, parser and callback without the mutex, so these may change only while that thread is not
// running.
class AravisConnection final : public CameraConnection {
public:
    // Takes over the caller's reference to the camera, which Disconnect releases. Feature names
    // are looked up here once; an empty name or a false flag later means that the camera lacks the
    // feature.
    AravisConnection(ArvCamera* camera, int serialNumber, const AravisDiscoverySettings& settings)
        : camera_(camera), serial_(serialNumber), settings_(settings)
    {
        model_ = Text(arv_camera_get_model_name(camera_, nullptr));
        if (model_.empty()) model_ = "GenICam camera";
        // The names are tried from left to right and the first available one is kept, so cameras
        // that know only an older name work through the same code.
        brightness_ = FirstFeature({"BlackLevel", "BlackLevelRaw", "Brightness"});
        gain_ = FirstFeature({"Gain", "GainRaw"});
        exposure_ = FirstFeature({"ExposureTime", "ExposureTimeAbs"});
        frameRate_ = FirstFeature({"AcquisitionFrameRate", "AcquisitionFrameRateAbs"});
        // Red and blue are reached through the selector, so a ratio without a selector counts as
        // no white balance.
        balance_ = Has("BalanceRatioSelector") ? FirstFeature({"BalanceRatio", "BalanceRatioAbs"}) : std::string();
        hasTrigger_ = Has("TriggerMode") && Has("TriggerSource");
        hasLines_ = Has("LineSelector") && Has("LineMode") && Has("LineSource");
        hasChunks_ = Has("ChunkModeActive") && Has("ChunkSelector") && Has("ChunkEnable");
        hasLineStatus_ = Has("LineStatusAll");
        // Missing features are gathered into one message instead of one each. A camera without
        // gain and trigger gives "gain (Gain), external trigger (TriggerMode, TriggerSource)"; the
        // connection stays usable.
        std::string lacks;
        auto lack = [&lacks](bool missing, const char* what) {
            if (!missing) return;
            if (!lacks.empty()) lacks += ", ";
            lacks += what;
        };
        lack(brightness_.empty(), "brightness (BlackLevel)");
        lack(gain_.empty(), "gain (Gain)");
        lack(exposure_.empty(), "shutter (ExposureTime)");
        lack(balance_.empty(), "white balance (BalanceRatio)");
        lack(frameRate_.empty(), "frame rate (AcquisitionFrameRate)");
        lack(!hasTrigger_, "external trigger (TriggerMode, TriggerSource)");
        lack(!hasLines_, "strobe outputs (LineSelector, LineMode, LineSource)");
        lack(!hasChunks_, "embedded time stamp, frame counter and line state (ChunkData)");
        if (!lacks.empty())
            BRENNOT_LOG_CODED(enginelog::kCameraLacksFeature,
                              "GenICam camera %s (serial %d) has no %s; the program leaves them as they are",
                              model_.c_str(), serial_, lacks.c_str());
    }

    // Disconnect ends a running capture first, so the thread cannot outlive the members it uses.
    ~AravisConnection() override { Disconnect(); }

    bool GetCameraInfo(CameraInfo* info) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_) return false;
        info->modelName = model_;
        info->serialNumber = serial_;
        info->genicam = true;
        return true;
    }

    bool GetImageModeInfo(int mode, ImageModeInfo* info) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        *info = ImageModeInfo{};
        if (!camera_) return false;
        // Modes 0 and 1 are both accepted as that single mode. Another mode is no error: the call
        // succeeds with the freshly reset info and does not mark it supported.
        if (mode != 0 && mode != 1) return true;  // GenICam cameras have one image mode
        GError* error = nullptr;
        gint minW = 0, maxW = 0, minH = 0, maxH = 0;
        arv_camera_get_width_bounds(camera_, &minW, &maxW, &error);
        // Each further call is made only while the error is still null, so the first failure is
        // the one that gets logged.
        if (!error) arv_camera_get_height_bounds(camera_, &minH, &maxH, &error);
        if (error) return Fail("reading the image size", error);
        std::vector<std::string> formats;
        if (!AvailableFormats(&formats)) return false;
        for (const std::string& name : formats) {
            for (const PixelFormatName& f : kPixelFormats) {
                if (name != f.name) continue;
                info->pixelFormats |= f.bit;
                // The first Bayer layout in the camera's list wins. With BayerGR8 listed before
                // BayerRG8 the pattern is GRBG, and SetImageMode then picks BayerGR8 for the raw
                // format.
                if (f.pattern != BayerPattern::kNone && info->rawPattern == BayerPattern::kNone)
                    info->rawPattern = f.pattern;
            }
        }
        info->supported = true;
        info->maxWidth = maxW;
        info->maxHeight = maxH;
        return true;
    }

    // Checks the settings against the camera's formats and size without writing anything to the
    // camera. The packet size is optional output.
    bool ValidateImageMode(const ImageModeSettings& settings, int* packetBytes) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        ImageModeInfo info;
        if (!GetImageModeInfo(settings.mode, &info) || !info.supported) return false;
        // The offset counts towards the limit: on a sensor 1280 wide, a width of 640 fits at
        // offset 640 but not at 641.
        if ((info.pixelFormats & settings.pixelFormat) == 0 || settings.width < 1 || settings.height < 1 ||
            settings.offsetX + settings.width > info.maxWidth || settings.offsetY + settings.height > info.maxHeight)
            return false;
        // Start value for cameras that are not GigE Vision devices or whose packet size can't be
        // read: 640 x 480 gives 307200. A failed read is dropped, since the mode itself is still
        // valid.
        int packet = settings.width * settings.height;
        if (arv_camera_is_gv_device(camera_)) {
            GError* error = nullptr;
            const guint size = arv_camera_gv_get_packet_size(camera_, &error);
            if (!error && size > 0) packet = static_cast<int>(size);
            g_clear_error(&error);
        }
        if (packetBytes) *packetBytes = packet;
        return true;
    }

    bool SetImageMode(const ImageModeSettings& settings) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        // Refused while capturing, because the stream's buffers were sized for the payload at the
        // start and Deliver relies on a fixed number of bytes per pixel.
        if (!camera_ || capturing_) return false;
        ImageModeInfo info;
        if (!GetImageModeInfo(settings.mode, &info)) return false;
        std::vector<std::string> available;
        if (!AvailableFormats(&available)) return false;
        const char* format = nullptr;
        for (const PixelFormatName& f : kPixelFormats) {
            // The requested format must equal one bit exactly. For raw formats the row must also
            // have the pattern GetImageModeInfo reports, so that the caller decodes the colours
            // with the right layout.
            if (f.bit == settings.pixelFormat && (f.pattern == BayerPattern::kNone || f.pattern == info.rawPattern) &&
                std::find(available.begin(), available.end(), f.name) != available.end()) {
                format = f.name;
                break;
            }
        }
        if (format == nullptr) return false;
        GError* error = nullptr;
        arv_camera_set_pixel_format_from_string(camera_, format, &error);
        if (error) return Fail("setting the pixel format", error);
        arv_camera_set_region(camera_, settings.offsetX, settings.offsetY, settings.width, settings.height, &error);
        if (error) return Fail("setting the image size", error);
        // The region is read back because a camera may settle on another size than the one asked
        // for. A different size is refused, as the caller would otherwise expect images of the
        // wrong dimensions.
        gint x = 0, y = 0, w = 0, h = 0;
        arv_camera_get_region(camera_, &x, &y, &w, &h, &error);
        if (error) return Fail("reading the image size", error);
        if (w != settings.width || h != settings.height) {
            BRENNOT_LOG_CODED(enginelog::kCameraSizeRefused,
                              "GenICam camera %s (serial %d) runs at %d x %d instead of %d x %d", model_.c_str(),
                              serial_, w, h, settings.width, settings.height);
            return false;
        }
        width_ = w;
        height_ = h;
        // UYVY stores two pixels in four bytes, so it takes 2 bytes per pixel; the mono and raw
        // formats here take 1. Deliver checks the buffer size with this.
        bytesPerPixel_ = settings.pixelFormat == kPixelFormatYuv422 ? 2 : 1;
        return true;
    }

    bool SetConfiguration(const CaptureConfiguration& config) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        // Aravis hands over every image as it completes.
        return camera_ && config.imageNotifications == 1;
    }

    // Stores the caller's memory for the next StartCapture. It stays the caller's and must hold
    // count times bytesPerImage bytes for as long as a capture uses it. Null goes back to buffers
    // that Aravis allocates.
    bool SetUserBuffers(std::uint8_t* memory, std::size_t bytesPerImage, int count) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_ || capturing_) return false;
        userMemory_ = memory;
        userBytes_ = memory ? bytesPerImage : 0;
        userCount_ = memory ? count : 0;
        return true;
    }

    bool GetPropertyInfo(CameraPropertyInfo* info) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_) return false;
        // The type is the caller's input inside an output structure, so it is saved before the
        // reset wipes it and then put back.
        const CameraPropertyType type = info->type;
        *info = CameraPropertyInfo{};
        info->type = type;
        const std::string& feature = FeatureOf(type);
        if (feature.empty()) return true;  // not present
        double lo = 0.0, hi = 0.0;
        if (!Bounds(feature, &lo, &hi)) return false;
        info->present = true;
        // White balance is offered in raw units only, even where the camera's ratio is a float.
        info->absValueSupported = IsFloat(feature) && type != CameraPropertyType::kWhiteBalance;
        info->autoSupported = !AutoFeatureOf(type).empty();
        info->onOffSupported = false;
        // Converts the camera's unit to the engine's. An exposure range of 20 to 1000000
        // microseconds becomes 0.02 to 1000 ms absolute, and 0 to 1000 raw, since ToRaw drops
        // fractions.
        double scale = 1.0;
        if (type == CameraPropertyType::kShutter) scale = 0.001;  // microseconds to milliseconds
        if (type == CameraPropertyType::kWhiteBalance) scale = kBalanceRatioScale;
        info->absMin = static_cast<float>(lo * scale);
        info->absMax = static_cast<float>(hi * scale);
        info->min = ToRaw(lo * scale);
        info->max = ToRaw(hi * scale);
        return true;
    }

    // Reads the current value, and the automatic mode where there is one. As in GetPropertyInfo, a
    // feature the camera lacks still returns true, with the present flag not set.
    bool GetProperty(CameraProperty* property) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_) return false;
        const CameraPropertyType type = property->type;
        *property = CameraProperty{};
        property->type = type;
        const std::string& feature = FeatureOf(type);
        if (feature.empty()) return true;  // not present
        property->present = true;
        property->onOff = true;
        property->absoluteControl = IsFloat(feature);
        GError* error = nullptr;
        const std::string& autoFeature = AutoFeatureOf(type);
        if (!autoFeature.empty()) {
            const char* mode = arv_camera_get_string(camera_, autoFeature.c_str(), &error);
            // Any mode other than "Off" counts as automatic, so "Once" does too. A failed read
            // gives manual and does not stop the value from being read.
            property->autoMode = !error && mode && std::strcmp(mode, "Off") != 0;
            g_clear_error(&error);
        }
        if (type == CameraPropertyType::kWhiteBalance) {
            double red = 0.0, blue = 0.0;
            if (!ReadBalance("Red", &red) || !ReadBalance("Blue", &blue)) return false;
            // A ratio of 1.5 is given as 768. Each colour is read after its own channel is
            // selected.
            property->valueA = ToRaw(red * kBalanceRatioScale);
            property->valueB = ToRaw(blue * kBalanceRatioScale);
            return true;
        }
        double v = 0.0;
        if (!Read(feature, &v)) return false;
        if (type == CameraPropertyType::kShutter) v *= 0.001;
        // Both forms are filled: an exposure of 12500 microseconds gives 12.5 absolute and 12 raw.
        property->absValue = static_cast<float>(v);
        property->valueA = ToRaw(v);
        return true;
    }

    bool SetProperty(const CameraProperty& property) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_) return false;
        const std::string& feature = FeatureOf(property.type);
        if (feature.empty()) return false;
        GError* error = nullptr;
        const std::string& autoFeature = AutoFeatureOf(property.type);
        // The automatic mode is switched before the value is written: left on, it would go on
        // changing the value that is set below.
        if (!autoFeature.empty()) {
            arv_camera_set_string(camera_, autoFeature.c_str(), property.autoMode ? "Continuous" : "Off", &error);
            if (error) return Fail("setting the automatic mode", error);
        }
        // A value is written only where the camera does not set it itself.
        if (property.autoMode) return true;
        switch (property.type) {
        case CameraPropertyType::kWhiteBalance:
            return WriteBalance("Red", property.valueA / kBalanceRatioScale) &&
                   WriteBalance("Blue", property.valueB / kBalanceRatioScale);
        case CameraPropertyType::kFrameRate:
            // Cameras with this switch may ignore or lock the rate until it is on. A failure here
            // is dropped, because the write of the rate below reports its own.
            if (Has("AcquisitionFrameRateEnable")) {
                arv_camera_set_boolean(camera_, "AcquisitionFrameRateEnable", TRUE, &error);
                g_clear_error(&error);
            }
            break;
        default: break;
        }
        // The engine gives the shutter in milliseconds in both forms: absolute 12.5 becomes 12500
        // microseconds, raw 12 becomes 12000. Write then limits the value to the camera's range.
        double v = property.absoluteControl ? property.absValue : property.valueA;
        if (property.type == CameraPropertyType::kShutter) v *= 1000.0;
        return Write(feature, v);
    }

    bool GetTriggerMode(CameraTriggerMode* mode) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_ || !hasTrigger_) return false;
        // The trigger features apply to whichever trigger is selected, so the frame trigger has to
        // be selected before they are read.
        SelectFrameStartTrigger();
        GError* error = nullptr;
        const char* on = arv_camera_get_string(camera_, "TriggerMode", &error);
        if (error) return Fail("reading the trigger mode", error);
        *mode = CameraTriggerMode{};
        mode->onOff = on && std::strcmp(on, "On") == 0;
        const char* source = arv_camera_get_string(camera_, "TriggerSource", &error);
        if (error) return Fail("reading the trigger source", error);
        // "Line2" gives source 2. A source that is not a line, such as "Software", leaves the
        // source at its reset value.
        if (source && std::strncmp(source, "Line", 4) == 0) mode->source = std::atoi(source + 4);
        mode->polarity = 1;
        if (Has("TriggerActivation")) {
            const char* edge = arv_camera_get_string(camera_, "TriggerActivation", &error);
            // Polarity is 0 only for "FallingEdge"; other activations, a failed read and a missing
            // feature all give 1.
            if (!error && edge) mode->polarity = std::strcmp(edge, "FallingEdge") == 0 ? 0 : 1;
            g_clear_error(&error);
        }
        return true;
    }

    bool SetTriggerMode(const CameraTriggerMode& mode) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_ || !hasTrigger_) return false;
        SelectFrameStartTrigger();
        GError* error = nullptr;
        // GenICam cameras have no numbered trigger modes: one image per
        // pulse is their standard one.
        if (mode.onOff && settings_.freeRunning) {
            BRENNOT_LOG_CODED(enginelog::kCameraRunsFree, "GenICam camera %s (serial %d) runs free at its frame rate",
                              model_.c_str(), serial_);
            arv_camera_set_string(camera_, "TriggerMode", "Off", &error);
            return error ? Fail("switching the trigger off", error) : true;
        }
        const std::string line = "Line" + std::to_string(mode.source);
        // Source and edge are set before the trigger is switched on, so the camera does not start
        // to follow an earlier line or edge. Source 0 with polarity 1 becomes "Line0" and
        // "RisingEdge". Switching off leaves both as they are.
        if (mode.onOff) {
            arv_camera_set_string(camera_, "TriggerSource", line.c_str(), &error);
            if (error) return Fail("setting the trigger source", error);
            if (Has("TriggerActivation")) {
                arv_camera_set_string(camera_, "TriggerActivation", mode.polarity ? "RisingEdge" : "FallingEdge",
                                      &error);
                if (error) return Fail("setting the trigger edge", error);
            }
        }
        arv_camera_set_string(camera_, "TriggerMode", mode.onOff ? "On" : "Off", &error);
        return error ? Fail("setting the trigger mode", error) : true;
    }

    bool GetStrobe(CameraStrobe* strobe) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_ || !hasLines_ || !SelectLine(strobe->source)) return false;
        GError* error = nullptr;
        const char* lineMode = arv_camera_get_string(camera_, "LineMode", &error);
        if (error) return Fail("reading the line mode", error);
        const char* lineSource = arv_camera_get_string(camera_, "LineSource", &error);
        if (error) return Fail("reading the line source", error);
        // The strobe counts as on only in the state SetStrobe makes: the line is an output and
        // follows the exposure. Another output signal reads as off.
        strobe->onOff = lineMode && lineSource && std::strcmp(lineMode, "Output") == 0 &&
                        std::strcmp(lineSource, "ExposureActive") == 0;
        strobe->polarity = 1;
        if (Has("LineInverter")) {
            const gboolean inverted = arv_camera_get_boolean(camera_, "LineInverter", &error);
            // An inverted line is low during the exposure, which is polarity 0. SetStrobe maps it
            // back the same way.
            if (!error) strobe->polarity = inverted ? 0 : 1;
            g_clear_error(&error);
        }
        return true;
    }

    bool SetStrobe(const CameraStrobe& strobe) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_ || !hasLines_ || !SelectLine(strobe.source)) return false;
        GError* error = nullptr;
        if (strobe.onOff) {
            // The line is high while the sensor exposes: the strobe lasts
            // the exposure, whatever duration was asked for.
            arv_camera_set_string(camera_, "LineMode", "Output", &error);
            if (error) return Fail("making the strobe line an output", error);
            arv_camera_set_string(camera_, "LineSource", "ExposureActive", &error);
            if (error) return Fail("setting the strobe source", error);
            if (Has("LineInverter")) {
                arv_camera_set_boolean(camera_, "LineInverter", strobe.polarity ? FALSE : TRUE, &error);
                if (error) return Fail("setting the strobe polarity", error);
            }
            return true;
        }
        // Only the signal is removed; the line mode is not changed back.
        arv_camera_set_string(camera_, "LineSource", "Off", &error);
        return error ? Fail("switching the strobe off", error) : true;
    }

    bool GetEmbeddedImageInfo(EmbeddedImageInfo* info) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_ || !hasChunks_) return false;
        *info = EmbeddedImageInfo{};
        // The items point into the caller's info, so writing through them fills it. The loop moves
        // the camera's chunk selector and leaves it on the last chunk it could select.
        for (const ChunkItem& c : ChunkItems(info)) {
            bool enabled = false;
            c.item->available = ReadChunk(c.name, &enabled);
            c.item->onOff = enabled;
        }
        return true;
    }

    bool SetEmbeddedImageInfo(const EmbeddedImageInfo& info) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_ || !hasChunks_) return false;
        GError* error = nullptr;
        // Chunk mode goes on first, before the single chunks are chosen.
        arv_camera_set_boolean(camera_, "ChunkModeActive", TRUE, &error);
        if (error) return Fail("switching the chunk data on", error);
        // ChunkItems needs pointers it may write through, so it works on a copy of the constant
        // input.
        EmbeddedImageInfo copy = info;
        bool ok = true;
        for (const ChunkItem& c : ChunkItems(&copy)) {
            bool enabled = false;
            if (!ReadChunk(c.name, &enabled)) continue;  // the camera does not embed it
            // Applies to the chunk that ReadChunk has just selected. One failure makes the result
            // false, but the remaining chunks are still set; Fail clears the error for the next
            // round.
            arv_camera_set_boolean(camera_, "ChunkEnable", c.item->onOff ? TRUE : FALSE, &error);
            if (error) ok = Fail("switching a chunk", error);
        }
        // Read by StartCapture when it decides whether to make a parser, so a change during a
        // capture has no effect on the parser until the next start.
        chunksOn_ = info.timeStamp.onOff || info.frameCounter.onOff || info.gpioPinState.onOff;
        return ok;
    }

    // Opens the stream, queues the buffers, starts acquisition and last starts the thread. The
    // callback runs on that thread, and image data is valid only until it returns, because the
    // buffer then goes back to the stream.
    bool StartCapture(CameraImageCallback callback) override
    {
        std::lock_guard<std::recursive_mutex> control(control_);
        if (!camera_ || capturing_) return false;
        GError* error = nullptr;
        // Read here, after the format, size and chunks are set, because they can change how many
        // bytes one image takes.
        const guint payload = arv_camera_get_payload(camera_, &error);
        if (error) return Fail("reading the image payload", error);
        stream_ = arv_camera_create_stream(camera_, nullptr, nullptr, &error);
        if (!stream_) return Fail("opening the image stream", error);
        if (chunksOn_) {
            parser_ = arv_camera_create_chunk_parser(camera_);
        }
        // User memory is taken only if each slot holds a whole payload. Otherwise the capture
        // silently uses its own buffers, so a caller can't assume that images lie in its memory.
        const bool user = userMemory_ && userBytes_ >= payload && userCount_ > 0;
        const int count = user ? userCount_ : kStreamBuffers;
        // Slots lie one after another: with 1000000 bytes each, buffer 2 starts at byte 2000000.
        // Aravis does not free memory passed in this way. Pushing a buffer hands it over to the
        // stream.
        for (int i = 0; i < count; ++i) {
            ArvBuffer* buffer = user
                                    ? arv_buffer_new(userBytes_, userMemory_ + static_cast<std::size_t>(i) * userBytes_)
                                    : arv_buffer_new(payload, nullptr);
            arv_stream_push_buffer(stream_, buffer);
        }
        callback_ = std::move(callback);
        // The per-capture state is reset before the thread exists, so the thread sees it without a
        // lock.
        stop_ = false;
        counter_ = 0;
        haveFrameId_ = false;
        arv_camera_start_acquisition(camera_, &error);
        if (error) {
            const bool r = Fail("starting acquisition", error);
            // No thread runs yet and capturing_ is still false, so StopCapture would do nothing;
            // the stream has to be closed here.
            CloseStream();
            return r;
        }
        // Set before the thread starts, so that StopCapture does its full clean-up if the start
        // fails.
        capturing_ = true;
        if (!thread_.Start(
                "genicam-" + std::to_string(serial_), [this] { Run(); }, platform::ThreadPriority::kAboveNormal)) {
            StopCapture();
            return false;
        }
        return true;
    }

    void StopCapture() override
    {
        // Makes a second call, and the one from Disconnect, harmless when nothing runs.
        if (!capturing_) return;
        stop_ = true;
        // The thread is joined before the mutex is taken. Deliver may be waiting for that mutex to
        // read the line status, and holding it here would leave both threads waiting for each
        // other.
        thread_.Join();
        std::lock_guard<std::recursive_mutex> control(control_);
        GError* error = nullptr;
        arv_camera_stop_acquisition(camera_, &error);
        if (error) Fail("stopping acquisition", error);
        // The stream and callback go only after the join, since the thread uses both up to its
        // last image.
        CloseStream();
        capturing_ = false;
        callback_ = nullptr;
    }

    void Disconnect() override
    {
        if (!camera_) return;
        // Called before this method takes the mutex, for the same reason as the join in
        // StopCapture.
        StopCapture();
        std::lock_guard<std::recursive_mutex> control(control_);
        g_object_unref(camera_);
        // The null pointer marks the connection as closed: later calls return false, and a second
        // Disconnect, as from the destructor, does nothing.
        camera_ = nullptr;
    }

private:
    struct ChunkItem {
        const char* name;
        EmbeddedImageInfo::Item* item;
    };
    // Pairs GenICam chunk names with the engine's items for both reading and setting. The pointers
    // are valid only as long as the info passed in.
    static std::vector<ChunkItem> ChunkItems(EmbeddedImageInfo* info)
    {
        return {{"Timestamp", &info->timeStamp},   {"Gain", &info->gain},
                {"ExposureTime", &info->shutter},  {"BlackLevel", &info->brightness},
                {"ExposureTime", &info->exposure}, {"BalanceRatio", &info->whiteBalance},
                {"FrameID", &info->frameCounter},  {"LineStatusAll", &info->gpioPinState},
                {"OffsetX", &info->roiPosition}};
    }

    static std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

    bool AvailableFormats(std::vector<std::string>* names)
    {
        GError* error = nullptr;
        guint n = 0;
        const char** formats = arv_camera_dup_available_pixel_formats_as_strings(camera_, &n, &error);
        if (error) return Fail("reading the pixel formats", error);
        names->clear();
        for (guint i = 0; i < n; ++i)
            if (formats[i]) names->emplace_back(formats[i]);
        // Only the array is freed; the strings in it still belong to Aravis, which is why they are
        // copied above.
        g_free(formats);
        return true;
    }
    // Turns a value into the engine's unsigned raw form, dropping the fraction: 768.9 gives 768.
    // Negative and non-finite values give 0. The cap lies below the largest 32-bit value, because
    // converting a double that does not fit is undefined.
    static std::uint32_t ToRaw(double v)
    {
        if (!std::isfinite(v) || v <= 0.0) return 0;
        return v >= 4.0e9 ? 4000000000u : static_cast<std::uint32_t>(v);
    }

    // Logs the failure, frees the error and returns false, so callers can report and leave in one
    // statement. The error is null afterwards.
    bool Fail(const char* what, GError*& error) const
    {
        BRENNOT_LOG_CODED(enginelog::kCameraCallFailed, "GenICam camera %s (serial %d): %s failed: %s", model_.c_str(),
                          serial_, what, TakeError(error).c_str());
        return false;
    }

    bool Has(const char* feature) const
    {
        GError* error = nullptr;
        const gboolean yes = arv_camera_is_feature_available(camera_, feature, &error);
        g_clear_error(&error);
        return yes;
    }

    std::string FirstFeature(std::initializer_list<const char*> names) const
    {
        for (const char* n : names)
            if (Has(n)) return n;
        return {};
    }

    const std::string& FeatureOf(CameraPropertyType type) const
    {
        // The result is a reference, so the empty answer needs a string that outlives the call.
        static const std::string none;
        switch (type) {
        case CameraPropertyType::kBrightness: return brightness_;
        case CameraPropertyType::kGain: return gain_;
        case CameraPropertyType::kShutter: return exposure_;
        case CameraPropertyType::kWhiteBalance: return balance_;
        case CameraPropertyType::kFrameRate: return frameRate_;
        default: return none;
        }
    }

    // Gives the name of the automatic-mode feature, or an empty string if the property or the
    // camera has none. The camera is asked once per type and a missing feature is remembered as
    // well. Map entries do not move, so the returned reference stays valid while others are added.
    const std::string& AutoFeatureOf(CameraPropertyType type)
    {
        static const std::string none;
        const char* name = nullptr;
        switch (type) {
        case CameraPropertyType::kBrightness: name = "BlackLevelAuto"; break;
        case CameraPropertyType::kGain: name = "GainAuto"; break;
        case CameraPropertyType::kShutter: name = "ExposureAuto"; break;
        case CameraPropertyType::kWhiteBalance: name = "BalanceWhiteAuto"; break;
        default: return none;
        }
        auto it = autoFeatures_.find(type);
        if (it == autoFeatures_.end()) it = autoFeatures_.emplace(type, Has(name) ? name : "").first;
        return it->second;
    }

    // The same property may be a float on one camera and an integer on another. Reading, writing
    // and ranges go through this test because Aravis has separate calls for the two. An unknown
    // feature counts as not float.
    bool IsFloat(const std::string& feature) const
    {
        ArvGcNode* node = arv_device_get_feature(arv_camera_get_device(camera_), feature.c_str());
        return node && ARV_IS_GC_FLOAT(node);
    }

    bool Bounds(const std::string& feature, double* lo, double* hi)
    {
        GError* error = nullptr;
        if (feature == balance_) SelectBalance("Red");
        if (IsFloat(feature)) {
            arv_camera_get_float_bounds(camera_, feature.c_str(), lo, hi, &error);
        } else {
            gint64 a = 0, b = 0;
            arv_camera_get_integer_bounds(camera_, feature.c_str(), &a, &b, &error);
            *lo = static_cast<double>(a);
            *hi = static_cast<double>(b);
        }
        return error ? Fail("reading a range", error) : true;
    }

    bool Read(const std::string& feature, double* v)
    {
        GError* error = nullptr;
        if (IsFloat(feature))
            *v = arv_camera_get_float(camera_, feature.c_str(), &error);
        else
            *v = static_cast<double>(arv_camera_get_integer(camera_, feature.c_str(), &error));
        return error ? Fail("reading a property", error) : true;
    }

    // Values outside the camera's range are moved to the nearest limit, not refused: with a range
    // of 20 to 10000, 50000 is written as 10000. Integer features lose the fraction.
    bool Write(const std::string& feature, double v)
    {
        double lo = 0.0, hi = 0.0;
        if (!Bounds(feature, &lo, &hi)) return false;
        v = std::clamp(v, lo, hi);
        GError* error = nullptr;
        if (IsFloat(feature))
            arv_camera_set_float(camera_, feature.c_str(), v, &error);
        else
            arv_camera_set_integer(camera_, feature.c_str(), static_cast<gint64>(v), &error);
        return error ? Fail("setting a property", error) : true;
    }

    void SelectBalance(const char* channel)
    {
        GError* error = nullptr;
        arv_camera_set_string(camera_, "BalanceRatioSelector", channel, &error);
        g_clear_error(&error);
    }
    bool ReadBalance(const char* channel, double* v)
    {
        SelectBalance(channel);
        return Read(balance_, v);
    }
    bool WriteBalance(const char* channel, double v)
    {
        SelectBalance(channel);
        return Write(balance_, v);
    }

    // Cameras without a selector are left alone. A failed selection is not reported, and the
    // trigger calls that follow report their own errors.
    void SelectFrameStartTrigger()
    {
        if (!Has("TriggerSelector")) return;
        GError* error = nullptr;
        arv_camera_set_string(camera_, "TriggerSelector", "FrameStart", &error);
        g_clear_error(&error);
    }

    // The line mode, source and inverter apply to the selected line, so strobe calls go through
    // here first. Pin 2 selects "Line2".
    bool SelectLine(int pin)
    {
        GError* error = nullptr;
        const std::string line = "Line" + std::to_string(pin);
        arv_camera_set_string(camera_, "LineSelector", line.c_str(), &error);
        return error ? Fail("selecting the strobe line", error) : true;
    }

    // Selects a chunk and reads whether it is on. A false result means it can't be selected, taken
    // as the camera not having it and so not logged. The selector stays on the chunk, which
    // SetEmbeddedImageInfo relies on.
    bool ReadChunk(const char* name, bool* enabled)
    {
        GError* error = nullptr;
        arv_camera_set_string(camera_, "ChunkSelector", name, &error);
        if (error) {
            g_clear_error(&error);
            return false;
        }
        *enabled = arv_camera_get_boolean(camera_, "ChunkEnable", &error);
        g_clear_error(&error);
        return true;
    }

    // Copes with a half-opened capture, as either pointer may be null. The thread must have ended,
    // or not been started, before this runs.
    void CloseStream()
    {
        if (parser_) g_object_unref(parser_);
        parser_ = nullptr;
        if (stream_) g_object_unref(stream_);
        stream_ = nullptr;
    }

    void Run()
    {
        while (!stop_) {
            ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream_, kPopTimeoutUs);
            // A timeout gives no buffer; the loop then just looks at the stop flag again.
            if (!buffer) continue;
            // Incomplete images are not delivered, but their frame ids still show up as a gap in
            // the next image's counter.
            if (arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS) Deliver(buffer);
            // Popped buffers go back whether delivered or not; otherwise the stream would soon
            // have none left to fill.
            arv_stream_push_buffer(stream_, buffer);
        }
    }

    void Deliver(ArvBuffer* buffer)
    {
        std::size_t size = 0;
        const auto* data = static_cast<const std::uint8_t*>(arv_buffer_get_data(buffer, &size));
        const int w = arv_buffer_get_image_width(buffer);
        const int h = arv_buffer_get_image_height(buffer);
        // Drops an image whose announced size needs more bytes than the buffer holds, so the
        // callback can't read past its end. A UYVY image of 640 x 480 needs 614400 bytes.
        if (!data || w <= 0 || h <= 0 ||
            static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(bytesPerPixel_) > size)
            return;
        // GenICam frame ids may be 16-bit and wrap: keep a 32-bit counter
        // that still shows the frames the stream lost.
        const guint64 id = arv_buffer_get_frame_id(buffer);
        std::uint32_t step = 1;
        if (haveFrameId_) {
            // The difference is taken modulo 65536, so a wrap does no harm: after id 65534, id 1
            // gives 3, and the counter shows two lost frames. A repeated id or a jump of 32768 or
            // more counts as one step.
            const std::uint32_t delta = static_cast<std::uint32_t>((id - lastFrameId_) & 0xFFFFu);
            if (delta > 0 && delta < 0x8000u) step = delta;
        }
        // The first image of a capture has number 0, whatever id the camera starts with.
        counter_ = haveFrameId_ ? counter_ + step : 0;
        lastFrameId_ = id;
        haveFrameId_ = true;

        CameraImage image;
        image.data = data;
        image.rows = h;
        image.columns = w;
        image.bytesPerPixel = bytesPerPixel_;
        image.frameCounter = counter_;
        guint64 ns = arv_buffer_get_timestamp(buffer);
        // A time of 0 is taken as no camera clock, so the host's receive time stands in.
        if (ns == 0) ns = arv_buffer_get_system_timestamp(buffer);
        // For 130000250000 ns this gives 130 seconds and 250 microseconds, then cycle second 2
        // (130 modulo 128) and cycle count 2 (250 / 125). The cycle count stays within 0 to 7999.
        image.timeStamp.seconds = static_cast<std::int64_t>(ns / 1000000000ull);
        image.timeStamp.microSeconds = static_cast<std::uint32_t>((ns / 1000ull) % 1000000ull);
        image.timeStamp.cycleSeconds = static_cast<std::uint32_t>(image.timeStamp.seconds % 128);
        image.timeStamp.cycleCount = image.timeStamp.microSeconds / 125u;
        // The lines' state as the image carries it, else as the camera
        // tells it now.
        std::optional<gint64> lines;
        GError* error = nullptr;
        if (parser_ && arv_buffer_has_chunks(buffer)) {
            // A failed lookup leaves the lines unset, so the camera is asked below. Clearing the
            // error readies it for that second call.
            const gint64 v = arv_chunk_parser_get_integer_value(parser_, buffer, "ChunkLineStatusAll", &error);
            if (!error) lines = v;
            g_clear_error(&error);
        }
        if (!lines && hasLineStatus_) {
            // Held for this one read only and released before the callback runs, so a slow
            // callback does not block the setting calls.
            std::lock_guard<std::recursive_mutex> control(control_);
            const gint64 v = arv_camera_get_integer(camera_, "LineStatusAll", &error);
            if (!error) lines = v;
            g_clear_error(&error);
        }
        // With neither source available, the pin state keeps its default.
        if (lines) image.gpioPinState = AravisCameraBackend::GpioWordFromLineStatus(*lines);
        callback_(image);
    }

    // Owned reference; null after Disconnect.
    ArvCamera* camera_ = nullptr;
    int serial_ = 0;
    AravisDiscoverySettings settings_;
    std::string model_;
    // Feature names found by the constructor; empty where the camera has none.
    std::string brightness_, gain_, exposure_, frameRate_, balance_;
    std::map<CameraPropertyType, std::string> autoFeatures_;
    bool hasTrigger_ = false;
    bool hasLines_ = false;
    bool hasChunks_ = false;
    bool hasLineStatus_ = false;
    /// Guards the camera's features: the capture thread reads the line
    /// status while the user-interface thread sets the camera up.
    std::recursive_mutex control_;
    bool chunksOn_ = false;
    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = 1;
    // Borrowed from the caller and not freed here.
    std::uint8_t* userMemory_ = nullptr;
    std::size_t userBytes_ = 0;
    int userCount_ = 0;

    ArvStream* stream_ = nullptr;
    ArvChunkParser* parser_ = nullptr;
    CameraImageCallback callback_;
    platform::Thread thread_;
    // Atomic because StopCapture sets it while the capture thread reads it without the mutex.
    std::atomic<bool> stop_{false};
    bool capturing_ = false;
    // Belongs to the capture thread while it runs, as do the two fields below; StartCapture resets
    // the counter and the flag beforehand.
    std::uint32_t counter_ = 0;
    guint64 lastFrameId_ = 0;
    bool haveFrameId_ = false;
};

}  // namespace

// Aravis keeps the choice of interfaces for the whole process, so it also affects other users of
// the library there.
AravisCameraBackend::AravisCameraBackend(AravisDiscoverySettings settings) : settings_(settings)
{
    // Decide the interfaces before anything asks Aravis for devices: a
    // default listing broadcasts on the network.
    auto choose = [](const char* name, bool on) {
        if (on)
            arv_enable_interface(name);
        else
            arv_disable_interface(name);
    };
    choose("USB3Vision", settings_.usb3Vision);
    choose("GigEVision", settings_.gigEVision);
    choose("Fake", settings_.fakeCamera);
    // UpdateDeviceList relies on at least one copy, or a fake camera would vanish from the list.
    settings_.fakeCameraCopies = std::clamp(settings_.fakeCameraCopies, 1, 8);
}

AravisCameraBackend::~AravisCameraBackend() = default;

std::uint32_t AravisCameraBackend::GpioWordFromLineStatus(std::int64_t lines)
{
    std::uint32_t word = 0;
    for (int line = 0; line < 4; ++line)
        if ((lines >> line) & 1) word |= 1u << (31 - line);
    return word;
}

// Cameras are known to the engine by an int, while GenICam serials are text. Up to nine digits are
// used as the number itself, so "007" gives 7; nine digits always fit an int, ten might not.
int AravisCameraBackend::SerialNumberFromText(const std::string& serial)
{
    if (!serial.empty() && serial.size() <= 9 &&
        std::all_of(serial.begin(), serial.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::stoi(serial);
    // FNV-1a, kept positive: the same camera always gets the same number.
    std::uint32_t h = 2166136261u;
    for (char c : serial) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // Clearing the top bit keeps the int from being negative: "a" hashes to 0xE40C292C and becomes
    // 0x640C292C. Different texts can in principle share a number.
    return static_cast<int>(h & 0x7fffffffu);
}

// Rebuilds the list from scratch. Bus indexes are positions in it, so an index from before may
// mean another camera afterwards.
void AravisCameraBackend::UpdateDeviceList()
{
    entries_.clear();
    arv_update_device_list();
    const unsigned n = arv_get_n_devices();
    for (unsigned i = 0; i < n; ++i) {
        const char* id = arv_get_device_id(i);
        if (!id) continue;
        const char* protocol = arv_get_device_protocol(i);
        // A device that reports no serial is numbered from its id instead.
        const int serial = SerialNumberFromText(arv_get_device_serial_nbr(i) ? arv_get_device_serial_nbr(i) : id);
        const bool fake = protocol && std::strcmp(protocol, "Fake") == 0;
        const int copies = fake ? settings_.fakeCameraCopies : 1;
        // Copies of a fake camera share one device id but get consecutive serials: serial 100 with
        // three copies gives 100, 101 and 102.
        for (int c = 0; c < copies; ++c) entries_.push_back({id, serial + c});
    }
    listed_ = true;
}

// Searches for devices only if that has not happened yet. Cameras plugged in later are counted
// after the next UpdateDeviceList.
std::optional<int> AravisCameraBackend::CameraCount()
{
    if (!listed_) UpdateDeviceList();
    return static_cast<int>(entries_.size());
}

std::unique_ptr<CameraConnection> AravisCameraBackend::Connect(int busIndex)
{
    if (!listed_) UpdateDeviceList();
    // An index outside the list gives null without a log entry, unlike a failed connection.
    if (busIndex < 0 || busIndex >= static_cast<int>(entries_.size())) return nullptr;
    const Entry& e = entries_[static_cast<std::size_t>(busIndex)];
    GError* error = nullptr;
    ArvCamera* camera = arv_camera_new(e.deviceId.c_str(), &error);
    if (!camera) {
        BRENNOT_LOG_CODED(enginelog::kCameraConnectFailed, "GenICam camera %s: connecting failed: %s",
                          e.deviceId.c_str(), TakeError(error).c_str());
        return nullptr;
    }
    // The camera reference passes to the connection, so it is not released here. The serial comes
    // from the list entry, which keeps copies of a fake camera apart.
    return std::make_unique<AravisConnection>(camera, e.serialNumber, settings_);
}

}  // namespace brennot

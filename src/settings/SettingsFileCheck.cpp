/*
 * Decides whether a settings file may be loaded, without loading it. ReadFacts runs the binary or
 * the text reader in check-only mode and collects what they report in one FileFacts. The two
 * public checks differ in the size rule they pass in and in the facts they look at afterwards.
 * Both test for damage first, and the first test that fails supplies the message, so the order of
 * the tests decides what the user reads.
 */
#include "settings/SettingsFileCheck.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "platform/CLocale.h"
#include "settings/BinarySettingsReader.h"
#include "settings/SettingsTextReader.h"
#include "settings/TextLineSource.h"
#include "settings/TextSettingsLoader.h"

namespace brennot::settings {

using platform::formatC;

namespace {

/// What a check found in the file.
struct FileFacts {
    // False only for real damage. A file refused for its frame size stays readable, so that the
    // caller can word that refusal itself.
    bool readable = true;
    std::string damage;
    TrackingType trackingType = TrackingType::kNone;
    int trackingResult = 0;   // 0 same, 1 different, 2 missing, 3 motion measure differs
    int frameSizeResult = 0;  // 0 fits, 1 none stored, 2 different
    int storedWidth = 0;
    int storedHeight = 0;
    int frameRate = 0;
};

// A loader can report failure for two reasons, and frameSizeResult tells them apart. Not ok with
// result 0 is damage, and the loader's message is kept; not ok with result 2 is a size mismatch,
// so reading goes on and the caller gets the stored size too.
FileFacts ReadFacts(std::span<const std::uint8_t> file, const SettingsContext& ctx, TrackingType trackingMode,
                    FrameSizeCheck frameSize)
{
    FileFacts f;
    if (LooksLikeBinarySettings(file)) {
        BinaryLoadOptions options;
        options.checkOnly = true;
        options.frameSize = frameSize;
        const BinaryLoadResult r = LoadBinarySettings(file, ctx, nullptr, options);
        f.frameSizeResult = r.frameSizeResult;
        f.storedWidth = r.storedWidth;
        f.storedHeight = r.storedHeight;
        if (!r.ok && r.frameSizeResult == 0) {
            f.readable = false;
            f.damage = r.message;
            // The tracking facts and the frame rate keep their defaults here, so callers must test
            // `readable` before they use them.
            return f;
        }
        f.trackingType = r.trackingType;
        f.frameRate = r.frameRate;
        f.trackingResult = CheckBinaryTrackingSettings(file, ctx, trackingMode);
        return f;
    }
    const std::string text(file.begin(), file.end());
    TextLoadOptions options;
    options.checkOnly = true;
    options.frameSize = frameSize;
    const TextLoadResult r = LoadTextSettings(text, ctx, options);
    f.frameSizeResult = r.frameSizeResult;
    if (!r.ok && r.frameSizeResult == 0) {
        f.readable = false;
        f.damage = r.message;
        return f;
    }
    f.trackingType = r.trackingType;
    // One reader serves three passes over the same text. Each pass resets it and opens a new
    // TextLineSource, because the pass before has moved its own source on through the lines.
    SettingsTextReader reader(ctx);
    int sources = 0;
    TrackingType type = TrackingType::kNone;
    {
        TextLineSource in(text);
        reader.Reset();
        reader.SetCheckOnly(true);
        reader.ReadHeader(in, sources, type);
        f.trackingResult = reader.CheckTrackingSettings(in, trackingMode);
    }
    {
        TextLineSource in(text);
        reader.Reset();
        reader.SetCheckOnly(true);
        reader.ReadHeader(in, sources, type);
        // Run only to make the reader pick up the stored width and height; the size verdict is the
        // one LoadTextSettings gave above.
        reader.CheckFrameSize(in);
        f.storedWidth = reader.StoredFrameWidth();
        f.storedHeight = reader.StoredFrameHeight();
    }
    {
        TextLineSource in(text);
        reader.Reset();
        f.frameRate = reader.ReadFrameRate(in);
    }
    return f;
}

// The reason is appended without a separator, so it must bring its own punctuation: ", since ..."
// continues the sentence and ". The ..." starts a new one.
std::string Refusal(bool overlay, const std::string& reason)
{
    return std::string(overlay ? "Cannot use this overlay" : "Cannot use this settings file") + reason;
}

}  // namespace

// Tests run in the order damage, tracking, frame size, frame rate. A file with trackingResult 2
// and frameSizeResult 2 is therefore refused for its missing tracking settings, and its size is
// not mentioned.
SettingsFileFit CheckSettingsFitExperiment(std::span<const std::uint8_t> file, const SettingsContext& ctx,
                                           TrackingType trackingMode, bool overlay)
{
    SettingsFileFit fit;
    const FileFacts f = ReadFacts(file, ctx, trackingMode, FrameSizeCheck::kExact);
    auto refuse = [&](const std::string& message) {
        fit.fits = false;
        fit.message = message;
        return fit;
    };
    // Must come first: a damaged file still has tracking type kNone, which would otherwise be
    // reported as different tracking settings.
    if (!f.readable) return refuse(f.damage);
    const std::string where = overlay ? "in this overlay" : "in this settings file";
    if (f.trackingType != trackingMode || f.trackingResult == 1)
        return refuse(
            Refusal(overlay,
                    ", since its tracking settings are different from the ones in the currently selected experiment."));
    if (f.trackingResult == 2)
        return refuse(Refusal(overlay,
                              ". The tracking mode is the same as in the currently selected experiment, but "
                              "some tracking settings are missing " +
                                  where + "."));
    if (f.trackingResult == 3)
        return refuse(Refusal(overlay,
                              ". Motion measure wasn't recorded in the currently selected experiment, but it "
                              "is selected for recording " +
                                  where + "."));
    // Copied under the engine's lock, which is released before any message is built. Without an
    // engine for source 0 all three stay 0. Width and height only fill the message; the size
    // comparison itself was made by the loader.
    int width = 0, height = 0, rate = 0;
    if (ChannelEngine* e = ctx.Engine(0)) {
        std::lock_guard<ChannelEngine> lock(*e);
        width = e->GetFrameWidth();
        height = e->GetFrameHeight();
        rate = e->Source().GetFrameRate();
    }
    if (f.frameSizeResult == 1)
        return refuse(Refusal(overlay, ", since it doesn't contain information about frame resolution."));
    if (f.frameSizeResult == 2)
        return refuse(Refusal(overlay, formatC(", since it has been created for a different frame resolution (%dx%d) "
                                               "than currently selected experiment (%dx%d).",
                                               f.storedWidth, f.storedHeight, width, height)));
    // An exact comparison of whole numbers: 25 against 30 is refused, and so is 29 against 30.
    if (f.frameRate != rate)
        return refuse(Refusal(
            overlay, ", since it has been created for a different framerate than currently selected experiment."));
    return fit;
}

// Only damage and frame size count here; tracking type, tracking result and frame rate are read
// but not tested. With missingSizeFits set, frameSizeResult 1 passes the second test and is not 2
// either, so the file fits.
SettingsFileFit CheckSettingsFitCameras(std::span<const std::uint8_t> file, const SettingsContext& ctx, bool overlay,
                                        bool missingSizeFits)
{
    SettingsFileFit fit;
    const FileFacts f = ReadFacts(file, ctx, TrackingType::kNone, FrameSizeCheck::kScaled);
    if (!f.readable) {
        fit.fits = false;
        fit.message = f.damage;
    } else if (f.frameSizeResult == 1 && !missingSizeFits) {
        fit.fits = false;
        fit.message = Refusal(overlay, ", since it doesn't contain information about frame resolution.");
    } else if (f.frameSizeResult == 2) {
        fit.fits = false;
        fit.message = Refusal(overlay,
                              ", since it has been created for a frame resolution not supported by currently "
                              "connected camera(s).");
    }
    return fit;
}

}  // namespace brennot::settings

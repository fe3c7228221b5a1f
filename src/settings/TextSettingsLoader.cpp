/*
 * Checks a settings text in full before applying it to the running sources in a second pass.
 * LoadTextSettingsFile guards size and opening, then hands the whole text to LoadTextSettings,
 * where CheckFileHead turns away foreign or too old text before a reader is created. The first
 * pass uses a check-only reader on a staged context; the second uses a new reader on the caller's
 * context while the source gates are held. Each pass reads the same text from its top through its
 * own TextLineSource, and a refusal returns with ok still false and a message.
 */
#include "settings/TextSettingsLoader.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannels.h"
#include "platform/CLocale.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsGates.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsStaging.h"
#include "settings/SettingsTextReader.h"
#include "settings/TextLineSource.h"
#include "settings/TextValues.h"

namespace brennot::settings {

using platform::formatC;

namespace {

/// The first lines: the header, section 1000 and a version the reader knows.
bool CheckFileHead(const std::string& text, std::string& message)
{
    TextLineSource in(text);
    std::string line;
    // Only the two leading slashes and the length are tested, not the wording: a header of 49
    // characters passes, one of 50 is refused.
    if (!in.Next(line) || line.size() > 49 || line.rfind("//", 0) != 0) {
        message = "This is not a settings file.";
        return false;
    }
    if (!in.Next(line)) {
        message = "The settings file holds no settings.";
        return false;
    }
    short id = 0;
    if (!ParseSectionTag(line, id) || id != section::kCommon) {
        message = "The settings file does not begin with its common settings.";
        return false;
    }
    int version = 0;
    // ParseInt runs only when a line was read, so a text that ends after its section tag is
    // reported as version 0. There is no upper limit here.
    if (!in.Next(line) || (version = ParseInt(line)) < kMinTextVersion) {
        message = formatC("The settings file has version %d; versions %d and later can be read.", version,
                          kMinTextVersion);
        return false;
    }
    return true;
}

}  // namespace

TextLoadResult LoadTextSettings(const std::string& text, const SettingsContext& ctx, const TextLoadOptions& options)
{
    TextLoadResult result;
    if (!CheckFileHead(text, result.message)) return result;

    // The parse step: every section is read, nothing changes (what a parser
    // decodes lands in the stage's copy of the records).
    {
        SettingsParseStage stage(ctx);
        SettingsTextReader reader(stage.Context());
        TextLineSource in(text);
        reader.Reset();
        reader.SetCheckOnly(true);
        reader.ReadHeader(in, result.sourcesRead, result.trackingType);
        if (options.frameSize != FrameSizeCheck::kNone) {
            // The frame-size check walks the text with a source of its own, so the other one stays
            // where ReadHeader left it and ReadSections can go on from there.
            TextLineSource scan(text);
            int sources = 0;
            TrackingType type = TrackingType::kNone;
            reader.ReadHeader(scan, sources, type);
            switch (options.frameSize) {
            case FrameSizeCheck::kExact: result.frameSizeResult = reader.CheckFrameSize(scan); break;
            case FrameSizeCheck::kScaled: result.frameSizeResult = reader.CheckFrameSizeScaled(scan); break;
            default: result.frameSizeResult = reader.CheckFrameSizeDefault(scan); break;
            }
            result.storedWidth = reader.StoredFrameWidth();
            result.storedHeight = reader.StoredFrameHeight();
            // Damage outranks a size mismatch: a damaged file skips this return and gets the
            // damage message after the sections are read.
            if (!reader.IsDamaged() && result.frameSizeResult != 0) {
                result.message = result.frameSizeResult == 1
                                     ? "The settings file doesn't contain information about frame resolution."
                                     : formatC(
                                           "The settings file has been created for a different frame "
                                           "resolution (%dx%d) than the current one.",
                                           reader.StoredFrameWidth(), reader.StoredFrameHeight());
                return result;
            }
        }
        reader.ReadSections(in);
        if (reader.IsDamaged()) {
            result.message = "The settings file is damaged: " + reader.Damage() + ".";
            return result;
        }
        result.notes = reader.Notes();
    }
    if (options.checkOnly) {
        result.ok = true;
        return result;
    }

    // Apply pass, with every source's settings-load gate set until the end,
    // whatever way the pass ends.
    SourceGateHold gates(ctx.sources, kGateSettings, ctx.SourceCount());
    PrepareSourcesForLoad(ctx);
    SettingsTextReader reader(ctx);
    TextLineSource in(text);
    reader.Reset();
    reader.ReadHeader(in, result.sourcesRead, result.trackingType);
    reader.ReadSections(in);
    FinishSourcesAfterLoad(ctx);  // builds every region, once
    // The gates stay set through the finishing step, so they are let go only once the regions are
    // built.
    gates.Release();
    if (reader.IsDamaged()) {
        result.message = "The settings file is damaged: " + reader.Damage() + ".";
        return result;
    }
    result.notes = reader.Notes();
    // The frame size the file was made at (640 x 480 when it says none).
    result.storedWidth = reader.StoredFrameWidth();
    result.storedHeight = reader.StoredFrameHeight();
    result.ok = true;
    return result;
}

TextLoadResult LoadTextSettingsFile(const std::filesystem::path& path, const SettingsContext& ctx,
                                    const TextLoadOptions& options)
{
    TextLoadResult result;
    std::error_code ec;
    // The overload with an error code reports a missing path through ec instead of throwing, so
    // the caller gets a message.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.message = formatC("Cannot open the settings file \"%s\".", path.string().c_str());
        return result;
    }
    // The limit is 16 x 1,048,576 = 16,777,216 bytes, and a file of exactly that size is still
    // read.
    if (size > kMaxTextSettingsBytes) {
        result.message = "The settings file is too large to be a settings file.";
        return result;
    }
    // Binary mode leaves CR LF pairs as they are stored; TextLineSource removes the line breaks
    // itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.message = formatC("Cannot open the settings file \"%s\".", path.string().c_str());
        return result;
    }
    std::ostringstream buffer;
    buffer << file.rdbuf();
    // The temporary string lives until the call returns, as the line sources need, since they read
    // it in place. An empty file gives an empty string, which CheckFileHead refuses.
    return LoadTextSettings(buffer.str(), ctx, options);
}

}  // namespace brennot::settings

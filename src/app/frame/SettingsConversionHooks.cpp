/*
 * Converts text settings to a binary settings file by way of the live sources, and builds a
 * factory-default image from a temporary set of channels. The conversion loads the text into the
 * objects behind the context and then writes those same objects out, so the order of the two steps
 * carries the data. The factory path reads only shape data from the running sources and serialises
 * its own channels.
 */
#include "app/frame/SettingsConversionHooks.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsRecordIndex.h"
#include "settings/TextSettingsLoader.h"

namespace brennot::frame {

bool ConvertTextSettingsFile(const settings::SettingsContext& context, const std::filesystem::path& text,
                             const std::filesystem::path& binary, std::string* error)
{
    const settings::TextLoadResult loaded = settings::LoadTextSettingsFile(text, context);
    if (!loaded.ok) {
        if (error) *error = text.string() + ": " + loaded.message;
        return false;
    }
    settings::SettingsRecordIndex index;
    std::string writeError;
    // Writing comes second because the values come from the context just loaded. When it fails,
    // the loaded settings stay in the sources.
    if (!settings::WriteBinarySettingsFile(binary, context, index, &writeError)) {
        if (error) *error = binary.string() + ": " + writeError;
        return false;
    }
    return true;
}

ConversionHooks MakeConversionHooks(const settings::SettingsContext& context, std::string* lastError)
{
    ConversionHooks hooks;
    // The string behind `lastError` is held by pointer, so it too must outlive the hooks.
    hooks.convertSettings = [&context, lastError](const std::filesystem::path& text,
                                                  const std::filesystem::path& binary) {
        return ConvertTextSettingsFile(context, text, binary, lastError);
    };
    return hooks;
}

std::vector<std::uint8_t> BuildFactorySettings(const settings::SettingsContext& running)
{
    EngineContext context;
    SourceChannels channels(context);
    const int count = running.SourceCount();
    channels.SetSourceCount(count);
    channels.SetVideoConfiguration(running.sources.VideoConfiguration());
    for (int i = 0; i < count; ++i) {
        SourceChannel* from = running.Slot(i);
        ChannelEngine* engine = from ? from->Engine() : nullptr;
        // A slot without an engine is skipped but the index still advances, so the other sources
        // keep their slot numbers.
        if (!engine) continue;
        int width = 0, height = 0;
        {
            // One lock covers both reads, so width and height belong together; it is released
            // before the new source is created.
            std::lock_guard<ChannelEngine> lock(*engine);
            width = engine->GetFrameWidth();
            height = engine->GetFrameHeight();
        }
        // A file source: the defaults need no device.
        if (SourceChannel* s = channels.CreateSource(i, width, height)) {
            s->SetSourceKind(kInputFile);
            s->SetSourceRole(from->GetSourceRole());
        }
    }
    settings::ProgramRecords records;
    // Serialising has to come before DestroyAll, which takes away the channels being read. The
    // program records are freshly constructed.
    std::vector<std::uint8_t> bytes = settings::BuildBinarySettings(settings::SettingsContext{channels, records});
    channels.DestroyAll();
    return bytes;
}

}  // namespace brennot::frame

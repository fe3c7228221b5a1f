#include "app/frame/SettingsConversionHooks.h"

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
    if (!settings::WriteBinarySettingsFile(binary, context, index, &writeError)) {
        if (error) *error = binary.string() + ": " + writeError;
        return false;
    }
    return true;
}

ConversionHooks MakeConversionHooks(const settings::SettingsContext& context, std::string* lastError)
{
    ConversionHooks hooks;
    hooks.convertSettings = [&context, lastError](const std::filesystem::path& text,
                                                  const std::filesystem::path& binary) {
        return ConvertTextSettingsFile(context, text, binary, lastError);
    };
    return hooks;
}

}  // namespace brennot::frame

#pragma once
// The writer of the text settings file: one value per line, the value, a TAB
// and a comment for people, in numbered sections. Numbers are written in the
// C locale; the file is built in memory and saved through a safe replacement,
// so a failed save leaves the previous file as it was.
//
// Threading: user-interface thread; each source's sections are read under
// that source's engine lock.

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/SettingRecord.h"
#include "settings/SettingsContext.h"

namespace brennot {
class HZN_BasicZOI;
class HZN_Shape;
}  // namespace brennot

namespace brennot::settings {

/// Line builder of the text format. Lines are formatted straight into the
/// file's text, and composed comments into one buffer kept from line to line,
/// so that writing a line allocates nothing once the text has grown. A comment
/// ends at its first NUL character.
class TextSettingsOutput {
public:
    TextSettingsOutput() { text_.reserve(kInitialCapacity); }
    void HeaderLine();
    void Section(int id, std::string_view title);
    void Int(int value, std::string_view comment);
    void Flag(bool value, std::string_view comment) { Int(value ? 1 : 0, comment); }
    /// "%f"; `decimals` -1 for the default six, else 1, 2 or 3.
    void Real(double value, std::string_view comment, int decimals = -1);
    void Text(std::string_view value, std::string_view comment);
    void Pair(int a, int b, std::string_view comment);
    void Colour(const RgbValue& c, std::string_view comment);
    void Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::string_view comment);
    void Quad(int a, int b, int c, int d, std::string_view comment);
    /// A declared setting's line: the engine's value (0 without an engine)
    /// under the record's key (a choice's own key for its value).
    void Setting(const SettingRecord& setting, const ChannelEngine* engine)
    {
        const int value = engine ? GetSetting(setting, *engine) : 0;
        Int(value, SettingValueKey(setting, value));
    }
    /// The colour line of a colour check box's setting (object `index`'s of an indexed colour).
    void SettingColour(const SettingRecord& setting, const ChannelEngine* engine, int index = 0)
    {
        const SettingRgb c = engine ? GetSettingColour(setting, *engine, index) : SettingRgb{};
        Colour(c[0], c[1], c[2], SettingColourTextKey(setting, index));
    }
    /// A decimal setting's line, with the record's decimals.
    void DecimalSetting(const SettingRecord& setting, const ChannelEngine* engine)
    {
        Real(engine ? GetDecimalSetting(setting, *engine) : 0.0, setting.textKey, setting.decimal.textDecimals);
    }
    /// The line of a decimal setting the program keeps.
    void DecimalSetting(const SettingRecord& setting, const SettingsContext& context)
    {
        Real(GetDecimalSetting(setting, context), setting.textKey, setting.decimal.textDecimals);
    }
    /// Object `index`'s line of an indexed decimal value the program keeps.
    void DecimalSetting(const SettingRecord& setting, const SettingsContext& context, int index)
    {
        Real(GetDecimalSetting(setting, context, index), SettingTextKey(setting, index), setting.decimal.textDecimals);
    }
    /// A line of a setting of the program's own (a choice's own key for its value).
    void Setting(const SettingRecord& setting, const SettingsContext& context)
    {
        const int value = GetSetting(setting, context);
        Int(value, SettingValueKey(setting, value));
    }
    /// A text value's length line and its text line.
    void TextSetting(const SettingRecord& setting, const SettingsContext& context)
    {
        const std::string text = GetTextSetting(setting, context);
        Int(TextSettingLength(text), setting.textValue.lengthKey);
        Text(text.empty() ? std::string_view(setting.textValue.empty) : std::string_view(text), setting.textKey);
    }
    /// Object `index`'s line of an indexed setting.
    void Setting(const SettingRecord& setting, const ChannelEngine* engine, int index)
    {
        Int(engine ? GetSetting(setting, *engine, index) : 0, SettingTextKey(setting, index));
    }
    /// The line of source `source`'s view whose key names the view, and the
    /// same for a decimal setting.
    void ViewSetting(const SettingRecord& setting, const ChannelEngine& engine, int source)
    {
        Int(GetSetting(setting, engine), SettingTextKey(setting, source));
    }
    void ViewDecimalSetting(const SettingRecord& setting, const ChannelEngine& engine, int source)
    {
        Real(GetDecimalSetting(setting, engine), SettingTextKey(setting, source), setting.decimal.textDecimals);
    }
    /// A camera setting's line from the camera settings written (a decimal
    /// one with the record's decimals).
    void CameraSetting(const SettingRecord& setting, const CameraSettingsRecord& camera)
    {
        const double value = GetCameraSetting(setting, camera);
        if (IsDecimalCameraSetting(setting))
            Real(value, setting.textKey, setting.decimal.textDecimals);
        else
            Int(static_cast<int>(value), setting.textKey);
    }
    /// Text as it is (special lines).
    void Raw(std::string_view text) { text_ += text; }
    /// printf-formatted text in the C locale, as it is (special lines).
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// The parts (texts and whole numbers) joined, for a comment: valid until
    /// the next Label().
    template <typename... Parts>
    std::string_view Label(const Parts&... parts)
    {
        label_.clear();
        (AddPart(parts), ...);
        return label_;
    }
    const std::string& Text() const { return text_; }

private:
    static constexpr std::size_t kInitialCapacity = 64 * 1024;
    void AddPart(std::string_view part) { label_ += part; }
    void AddPart(int number);
    void Number(int value);
    /// The comment up to its first NUL, a TAB before it and the line end.
    void Comment(std::string_view comment);

    std::string text_;
    std::string label_;
};

class TextSettingsWriter {
public:
    explicit TextSettingsWriter(const SettingsContext& context) : ctx_(context) {}

    /// One catalogue section for the source (0-based); global sections take
    /// the first source's values. An id without a case writes nothing.
    void WriteSettingsSection(int id, int source);

    void WriteArenaShapeSections(int source);
    void WriteArenaZoneSections(int source);
    void WriteFiberLines(int source);
    void WriteZoneSeqSections(int source);
    void WriteTrackingEventSections(int source);
    void WriteSourceCombinationSections(int source);
    void WriteGlobalCombinationSections();
    void WriteLedConnectionSections(int source);
    void WriteMarkerConnectionSections(int source);
    void Write3DConnectionSections();
    void WriteExtSenderSection();
    void WritePhotoLedSections();
    void WritePhotoVisualizSection(int source);
    void WriteBehaviorSourceSections(int source);

    /// The whole file in its order of sections.
    void WriteAll();
    const std::string& Text() const { return out_.Text(); }

private:
    void WriteShapeSection(const HZN_Shape& shape, int owner, bool dynamicZone);
    void WriteZoneSection(const HZN_BasicZOI& zone, int source);

    const SettingsContext ctx_;
    TextSettingsOutput out_;
};

/// The text settings file of the current set-up.
std::string BuildTextSettings(const SettingsContext& context);

/// Writes the text settings file through a safe replacement; false with a
/// message when it could not be written (the old file is then untouched).
bool WriteTextSettingsFile(const std::filesystem::path& path, const SettingsContext& context,
                           std::string* error = nullptr);

}  // namespace brennot::settings

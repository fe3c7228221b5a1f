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

#include "settings/SettingRecord.h"
#include "settings/SettingsContext.h"

namespace brennot {
class HZN_BasicZOI;
class HZN_Shape;
}  // namespace brennot

namespace brennot::settings {

/// Line builder of the text format.
class TextSettingsOutput {
public:
    void HeaderLine();
    void Section(int id, const std::string& title);
    void Int(int value, const std::string& comment);
    void Flag(bool value, const std::string& comment) { Int(value ? 1 : 0, comment); }
    /// "%f"; `decimals` -1 for the default six, else 1, 2 or 3.
    void Real(double value, const std::string& comment, int decimals = -1);
    void Text(const std::string& value, const std::string& comment);
    void Pair(int a, int b, const std::string& comment);
    void Colour(const RgbValue& c, const std::string& comment);
    void Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, const std::string& comment);
    void Quad(int a, int b, int c, int d, const std::string& comment);
    /// A declared setting's line: the engine's value (0 without an engine)
    /// under the record's key.
    void Setting(const SettingRecord& setting, const ChannelEngine* engine)
    {
        Int(engine ? GetSetting(setting, *engine) : 0, setting.textKey);
    }
    /// Text as it is (special lines).
    void Raw(const std::string& text) { text_ += text; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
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

// A photometry source's settings: the trigger box's LED currents and the visualisation window's rows.

#include "settings/SettingRecord.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/events/RecordingStartStop.h"
#include "engine/frames/TrackingType.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/sources/CameraDevice.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "platform/CLocale.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsRecords.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsTextReader.h"

namespace brennot::settings::setting {

// ---- The Source window's photometry LED rows ----
// Each LED's current, in mA: a number field of one decimal and at most five
// characters (its caption and description take the LED's wavelength, the
// description its maximum), from 0 to the maximum current the box reads for
// the LED; the maximum itself is not taken, by the window or a load. The box
// holds the current; section 1106 and record 10106 are one for each LED (the
// text line keeps one decimal, the record a double).
constinit const SettingRecord kPhotoLedCurrent{
    .name = "photometry LED %d current",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kDecimalField,
    .item = 519,
    .caption = "Value for %d nm LED, mA",
    .description = "Amplitude of current for %dnm LED (range: 0 - %.0f mA)",
    .fileItem = 535,
    .textKey = "//LED ",
    .text = {{{section::kPhotoLed, 2}}},
    .binaryRecord = 10106,
    .binaryOffset = 40,
    .binaryBytes = 8,
    .scope = SettingScope::kProgram,
    .count = TriggerBoxInterface::kPhotoLeds,
    .textStride = 0,
    .textKeyTail = " current",
    .binaryStride = 0,
    .decimal = {.minimum = 0.0,
                .fieldMinimum = 0.0,
                .fieldWidth = 5,
                .shownDecimals = 1,
                .textDecimals = 1,
                .getProgramAt = [](const SettingsContext& c, int led) { return c.PhotoLed(led).current; },
                .setProgramAt = [](const SettingsContext& c, int led, double mA) { c.SetLedCurrent(led, mA); },
                .limitAt = [](const SettingsContext& c, int led) { return c.PhotoLed(led).maximum; }},
};
// End of the Source window's photometry LED rows.

// ---- A photometry source's visualisation window ----
// Each photometry source's own view (its HZN_VisualizPhotoStruct, read and
// written under the engine lock): section 1102 and record 10104 hold them in
// this order after the view's number; each text key ends with the view's
// number. The brightness and contrast step by tenths from 0.1 to 5.0; the
// y limits are the window's number fields (raw 0 to 1000, computed -1 to 99),
// which a file's value is clamped to as well.

template <bool HZN_VisualizPhotoStruct::*Field>
int PhotoFlag(const ChannelEngine& e)
{
    return e.Photometry().GetPhotoView(Field) ? 1 : 0;
}
template <bool HZN_VisualizPhotoStruct::*Field>
void SetPhotoFlag(ChannelEngine& e, int v)
{
    e.Photometry().SetPhotoView(Field, v != 0);
}
template <float HZN_VisualizPhotoStruct::*Field>
double PhotoDecimal(const ChannelEngine& e)
{
    return static_cast<double>(e.Photometry().GetPhotoView(Field));
}
template <float HZN_VisualizPhotoStruct::*Field>
void SetPhotoDecimal(ChannelEngine& e, double v)
{
    e.Photometry().SetPhotoView(Field, static_cast<float>(v));
}

/// A flag of the visualisation window: its check box, its line and its byte.
template <bool HZN_VisualizPhotoStruct::*Field>
constexpr SettingRecord PhotoViewFlag(const char* name, std::uint32_t item, const char* caption,
                                      const char* description, const char* textKey, int line, int offset)
{
    return {.name = name,
            .window = SettingWindow::kPhotoVisual,
            .itemKind = SettingItemKind::kCheckBox,
            .item = item,
            .caption = caption,
            .description = description,
            .minimum = 0,
            .maximum = 1,
            .defaultValue = 1,
            .textKey = textKey,
            .text = {{{section::kPhotoVisualiz, line}}},
            .textKeyNamesView = true,
            .binaryRecord = 10104,
            .binaryOffset = offset,
            .binaryBytes = 1,
            .scope = SettingScope::kSource,
            .get = PhotoFlag<Field>,
            .set = SetPhotoFlag<Field>};
}

/// A y limit of the visualisation window: its number field (`decimals`
/// decimals, six characters), its line and its float.
template <float HZN_VisualizPhotoStruct::*Field>
constexpr SettingRecord PhotoViewLimit(const char* name, std::uint32_t item, const char* caption,
                                       const char* description, const char* textKey, int line, int offset,
                                       double minimum, double maximum, double defaultValue, int decimals)
{
    return {.name = name,
            .window = SettingWindow::kPhotoVisual,
            .itemKind = SettingItemKind::kDecimalField,
            .item = item,
            .caption = caption,
            .description = description,
            .textKey = textKey,
            .text = {{{section::kPhotoVisualiz, line}}},
            .textKeyNamesView = true,
            .binaryRecord = 10104,
            .binaryOffset = offset,
            .binaryBytes = 4,
            .scope = SettingScope::kSource,
            .decimal = {.minimum = minimum,
                        .maximum = maximum,
                        .defaultValue = defaultValue,
                        .sliderMaximum = maximum,
                        .fieldMinimum = minimum,
                        .fieldWidth = 6,
                        .stepsPerUnit = 10,
                        .shownDecimals = decimals,
                        .get = PhotoDecimal<Field>,
                        .set = SetPhotoDecimal<Field>}};
}

/// A coefficient the photometry image is shown with: a slider of tenths.
template <float HZN_VisualizPhotoStruct::*Field>
constexpr SettingRecord PhotoViewTone(const char* name, std::uint32_t item, const char* caption,
                                      const char* description, const char* textKey, int line, int offset)
{
    return {.name = name,
            .window = SettingWindow::kPhotoVisual,
            .itemKind = SettingItemKind::kDecimal,
            .item = item,
            .caption = caption,
            .description = description,
            .page = 1,
            .textKey = textKey,
            .text = {{{section::kPhotoVisualiz, line}}},
            .textKeyNamesView = true,
            .binaryRecord = 10104,
            .binaryOffset = offset,
            .binaryBytes = 4,
            .scope = SettingScope::kSource,
            .decimal = {.minimum = 0.1,
                        .maximum = 5.0,
                        .defaultValue = 1.0,
                        .sliderMaximum = 5.0,
                        .stepsPerUnit = 10,
                        .shownDecimals = 1,
                        .get = PhotoDecimal<Field>,
                        .set = SetPhotoDecimal<Field>}};
}

constinit const SettingRecord kPhotoShowHeatMaps = PhotoViewFlag<&HZN_VisualizPhotoStruct::flag1>(
    "photometry heat maps shown", 13, "Show",
    "If selected, heat maps will be shown for fibers in photometry video view.", "//Show heat maps for View ", 1, 4);

constinit const SettingRecord kPhotoHeatMapSource{
    .name = "photometry heat map source",
    .window = SettingWindow::kPhotoVisual,
    .itemKind = SettingItemKind::kChoice,
    .item = 14,
    .caption = "Data Source",
    .description = "Heat maps can be based on either raw or computed photometry data.",
    .choices = {{{"Raw Data", 0}, {"Computed Data", 1}}},
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//Heat maps source for View ",
    .text = {{{section::kPhotoVisualiz, 2}}},
    .textKeyNamesView = true,
    // Another source kind leaves the heat maps' data as it is.
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10104,
    .binaryOffset = 8,
    .binaryBytes = 4,
    .scope = SettingScope::kSource,
    .get = [](const ChannelEngine& e) { return e.Photometry().GetPhotoView(&HZN_VisualizPhotoStruct::displayKind); },
    .set = [](ChannelEngine& e, int v) { e.Photometry().SetPhotoView(&HZN_VisualizPhotoStruct::displayKind, v); },
};

constinit const SettingRecord kPhotoShowBaselines = PhotoViewFlag<&HZN_VisualizPhotoStruct::flag2>(
    "photometry baselines shown", 18, "Show Baselines",
    "If selected, baselines will be shown in raw data graphs for fibers having \"Otlines and Data\" checked.",
    "//Show baseline for View ", 3, 12);

constinit const SettingRecord kPhotoBrightness = PhotoViewTone<&HZN_VisualizPhotoStruct::value1>(
    "photometry image brightness", 15, "Brightness",
    "Adjusts brightness of the displayed photometry image.\nDoes not affect actual photometry data.",
    "//Photo image brightness coef in View ", 4, 16);
constinit const SettingRecord kPhotoContrast = PhotoViewTone<&HZN_VisualizPhotoStruct::value2>(
    "photometry image contrast", 16, "Contrast",
    "Adjusts contrast of the displayed photometry image.\nDoes not affect actual photometry data.",
    "//Photo image contrast coef in View ", 5, 20);

constinit const SettingRecord kPhotoRawAutoY = PhotoViewFlag<&HZN_VisualizPhotoStruct::autoRawRange>(
    "photometry raw auto y", 20, "Auto Y Scale",
    "If selected, values range of Y axis of of raw photometry data graph and heat maps for fibers will be computed "
    "automatically based on coming raw data values.",
    "//Photo auto Y axis for raw data in View ", 6, 24);

constinit const SettingRecord kPhotoRawMin = PhotoViewLimit<&HZN_VisualizPhotoStruct::rawLow>(
    "photometry raw minimum", 21, "Min Y Value (arb. units)",
    "Minimun value for Y axis of raw photometry data graph and blue color of heat maps for fibers",
    "//Photo min Y axis for raw data in View ", 7, 28, 0, 1000, 0.0, 2);
constinit const SettingRecord kPhotoRawMax = PhotoViewLimit<&HZN_VisualizPhotoStruct::rawHigh>(
    "photometry raw maximum", 22, "Max Y Value (arb. units)",
    "Maximun value for Y axis of raw photometry data graph and red color of heat maps for fibers",
    "//Photo max Y axis for raw data in View ", 8, 32, 0, 1000, 1.0, 2);

constinit const SettingRecord kPhotoComputedAutoY = PhotoViewFlag<&HZN_VisualizPhotoStruct::autoNormalisedRange>(
    "photometry computed auto y", 25, "Auto Y Scale",
    "If selected, values range of Y axis of (F - F0)/F0 graph and heat maps for fibers will be computed "
    "automatically based on computed data values.",
    "//Photo auto Y axis for computed F data in View ", 9, 36);

// Three decimals, as the limits are shown ("0.015", "-0.005").
constinit const SettingRecord kPhotoComputedMin = PhotoViewLimit<&HZN_VisualizPhotoStruct::normalisedLow>(
    "photometry computed minimum", 26, "Min Y Value (arb. units)",
    "Minimun value for Y axis of of (F - F0)/F0 graph and blue color of heat maps for fibers",
    "//Photo min Y axis for computed F data in View ", 10, 40, -1, 99, -0.01, 3);
constinit const SettingRecord kPhotoComputedMax = PhotoViewLimit<&HZN_VisualizPhotoStruct::normalisedHigh>(
    "photometry computed maximum", 27, "Max Y Value (arb. units)",
    "Maximun value for Y axis of of (F - F0)/F0 graph and red color of heat maps for fibers",
    "//Photo max Y axis for raw computed F in View ", 11, 44, -1, 99, 0.01, 3);
// ---- End of the photometry visualisation window ----

}  // namespace brennot::settings::setting

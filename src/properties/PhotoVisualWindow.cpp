#include "properties/PhotoVisualWindow.h"

#include <tuple>

#include "engine/tracking/HZN_VisualizStruct.h"
#include "platform/CLocale.h"

namespace brennot::properties {

int PhotoVisualPaneSource(int paneId)
{
    for (int i = 0; i < 8; ++i)
        if (kPhotoVisualPaneIds[i] == paneId) return i;
    return -1;
}

std::string PhotoVisualTitle(int source)
{
    switch (source) {
    case 1: return "Visualizations 465nm";
    case 2: return "Visualizations 560nm";
    case 3: return "Visualizations 410nm";
    default: return {};
    }
}

PhotoVisualWindow::PhotoVisualWindow(int source, PhotoVisualPorts ports) : source_(source), ports_(std::move(ports))
{
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

std::string PhotoVisualWindow::LimitText(double v) { return platform::formatC(v < 0 ? "%.2f" : "%.3f", v); }

void PhotoVisualWindow::BuildGrid()
{
    grid_.BeginUpdate();
    grid_.Clear();
    PropItem& video = grid_.AddCategory(kVisualVideo, "Photometry Video");
    video.SetDescription("Settings for photometry Video view.");
    PropItem& heat = grid_.AddPlain(&video, kVisualHeatMaps, "Heat Maps");
    heat.SetDescription("Heat maps settings.");
    grid_.AddCheckBox(&heat, kVisualShowHeatMaps, "Show")
        .SetDescription("If selected, heat maps will be shown for fibers in photometry video view.");
    PropItem& source = grid_.AddEnum(&heat, kVisualDataSource, "Data Source", 2);
    source.SetDescription("Heat maps can be based on either raw or computed photometry data.");
    source.AddOption("Raw Data", 1);
    source.AddOption("Computed Data", 2);
    for (auto [id, caption, what] : {std::tuple{kVisualBrightness, "Brightness", "brightness"},
                                     std::tuple{kVisualContrast, "Contrast", "contrast"}}) {
        PropItem& s = grid_.AddSlider(&video, id, caption, 0.1, 5.0, false);
        s.SetSliderRange(1, 50);
        s.SetPageSize(1);
        s.SetIntegerDisplay(false);
        s.SetDescription(std::string("Adjusts ") + what +
                         " of the displayed photometry image.\nDoes not affect actual photometry data.");
    }
    PropItem& raw = grid_.AddCategory(kVisualRawGraph, "Raw Data Graph");
    raw.SetDescription("Setting for the view with raw photometry data.");
    grid_.AddCheckBox(&raw, kVisualShowBaselines, "Show Baselines")
        .SetDescription(
            "If selected, baselines will be shown in raw data graphs for fibers having \"Otlines and "
            "Data\" checked.");
    PropItem& rawScaling = grid_.AddPlain(&raw, kVisualRawScaling, "Scaling");
    rawScaling.SetDescription(
        "Sets range for Y axis of raw photometry data graph and heat maps for fibers (auto or manual)");
    grid_.AddCheckBox(&rawScaling, kVisualRawAutoY, "Auto Y Scale")
        .SetDescription(
            "If selected, values range of Y axis of of raw photometry data graph and heat maps for fibers "
            "will be computed automatically based on coming raw data values.");
    grid_.AddEditFloat(&rawScaling, kVisualRawMin, "Min Y Value (arb. units)", 0, 1000, 6, 2)
        .SetDescription("Minimun value for Y axis of raw photometry data graph and blue color of heat maps for fibers");
    grid_.AddEditFloat(&rawScaling, kVisualRawMax, "Max Y Value (arb. units)", 0, 1000, 6, 2)
        .SetDescription("Maximun value for Y axis of raw photometry data graph and red color of heat maps for fibers");
    PropItem& norm = grid_.AddCategory(kVisualNormGraph, "(F - F0)/F0 Graph");
    norm.SetDescription("Setting for the view with computed photometry data.");
    PropItem& normScaling = grid_.AddPlain(&norm, kVisualNormScaling, "Scaling");
    normScaling.SetDescription("Sets range for Y axis of (F - F0)/F0 graph and Heat Maps for fibers (auto or manual)");
    grid_.AddCheckBox(&normScaling, kVisualNormAutoY, "Auto Y Scale")
        .SetDescription(
            "If selected, values range of Y axis of (F - F0)/F0 graph and heat maps for fibers will be "
            "computed automatically based on computed data values.");
    // Three decimals and six characters, as the limits are shown ("0.015",
    // "-0.005").
    grid_.AddEditFloat(&normScaling, kVisualNormMin, "Min Y Value (arb. units)", -1, 99, 6, 3)
        .SetDescription("Minimun value for Y axis of of (F - F0)/F0 graph and blue color of heat maps for fibers");
    grid_.AddEditFloat(&normScaling, kVisualNormMax, "Max Y Value (arb. units)", -1, 99, 6, 3)
        .SetDescription("Maximun value for Y axis of of (F - F0)/F0 graph and red color of heat maps for fibers");
    grid_.EndUpdate();
}

void PhotoVisualWindow::Update()
{
    if (!ports_.settings) return;
    updating_ = true;
    const HZN_VisualizPhotoStruct v = ports_.settings();
    auto find = [this](PropItemId id) { return grid_.Find(id); };
    if (PropItem* i = find(kVisualShowHeatMaps)) i->SetCheck(v.flag1);
    if (PropItem* i = find(kVisualShowBaselines)) i->SetCheck(v.flag2);
    if (PropItem* i = find(kVisualBrightness)) i->SetFloatValue(v.value1);
    if (PropItem* i = find(kVisualContrast)) i->SetFloatValue(v.value2);
    if (PropItem* i = find(kVisualDataSource)) i->SetEnum(v.displayKind == 0 ? 1 : 2);
    if (PropItem* i = find(kVisualRawAutoY)) i->SetCheck(v.autoRawRange);
    if (PropItem* i = find(kVisualNormAutoY)) i->SetCheck(v.autoNormalisedRange);
    for (auto [id, value, readOnly] :
         {std::tuple{kVisualRawMin, v.rawLow, v.autoRawRange}, std::tuple{kVisualRawMax, v.rawHigh, v.autoRawRange},
          std::tuple{kVisualNormMin, v.normalisedLow, v.autoNormalisedRange},
          std::tuple{kVisualNormMax, v.normalisedHigh, v.autoNormalisedRange}}) {
        if (PropItem* i = find(id)) {
            i->SetValueText(LimitText(value));
            i->SetReadOnly(readOnly);
        }
    }
    if (PropItem* i = find(kVisualDataSource)) i->SetReadOnly(!v.flag1);
    if (ports_.locked && ports_.locked()) DisableAllItems();
    grid_.RedrawGrid();
    updating_ = false;
}

void PhotoVisualWindow::SetEditable(bool editable)
{
    for (PropItemId id :
         {kVisualShowHeatMaps, kVisualShowBaselines, kVisualDataSource, kVisualBrightness, kVisualContrast,
          kVisualRawAutoY, kVisualRawMin, kVisualRawMax, kVisualNormAutoY, kVisualNormMin, kVisualNormMax})
        if (PropItem* i = grid_.Find(id)) i->SetReadOnly(!editable);
    grid_.RedrawGrid();
}

void PhotoVisualWindow::EnableAllItems() { SetEditable(true); }
void PhotoVisualWindow::DisableAllItems() { SetEditable(false); }

void PhotoVisualWindow::SetRawAutoYCheck(bool on)
{
    PropItem* i = grid_.Find(kVisualRawAutoY);
    if (!i || i->GetCheck() == on) return;
    fromGraph_ = true;
    i->SetCheck(on);
    fromGraph_ = false;
}

void PhotoVisualWindow::SetNormalisedAutoYCheck(bool on)
{
    PropItem* i = grid_.Find(kVisualNormAutoY);
    if (!i || i->GetCheck() == on) return;
    fromGraph_ = true;
    i->SetCheck(on);
    fromGraph_ = false;
}

void PhotoVisualWindow::ApplyLimit(PropItemId id)
{
    PropItem* item = grid_.Find(id);
    if (!item) return;
    const bool raw = id == kVisualRawMin || id == kVisualRawMax;
    const bool minimum = id == kVisualRawMin || id == kVisualNormMin;
    HZN_VisualizPhotoStruct& v = ports_.settings();
    float& low = raw ? v.rawLow : v.normalisedLow;
    float& high = raw ? v.rawHigh : v.normalisedHigh;
    const double value = item->GetDouble();
    if (minimum ? !(value < high) : !(value > low)) {
        if (ports_.warn)
            ports_.warn(minimum ? "Y axis minimum value should be less than its maximum value."
                                : "Y axis maximum value should exceed its maximum value.");
        const double stored = minimum ? low : high;
        item->SetValueText(raw ? platform::formatC("%.2f", stored) : LimitText(stored));
        return;
    }
    auto store = [&] { (minimum ? low : high) = static_cast<float>(value); };
    if (ports_.underEngineLock)
        ports_.underEngineLock(store);
    else
        store();
    if (ports_.graphPreset) ports_.graphPreset(raw, minimum, value);
    if (ports_.graphAutoY) ports_.graphAutoY(raw, raw ? v.autoRawRange : v.autoNormalisedRange);
}

void PhotoVisualWindow::OnGridNotify(int code, PropItemId id)
{
    if (code != kNotifyValueChanged || !ports_.settings) return;
    PropItem* item = grid_.Find(id);
    if (!item) return;
    HZN_VisualizPhotoStruct& v = ports_.settings();
    auto locked = [this](const std::function<void()>& f) {
        if (ports_.underEngineLock)
            ports_.underEngineLock(f);
        else
            f();
    };
    switch (id) {
    case kVisualShowHeatMaps: {
        const bool on = item->GetCheck();
        locked([&] { v.flag1 = on; });
        if (!updating_ && ports_.renderViews) ports_.renderViews();
        if (PropItem* s = grid_.Find(kVisualDataSource)) s->SetReadOnly(!on);
        break;
    }
    case kVisualDataSource: {
        const bool computed = item->GetEnum() == 2;
        locked([&] {
            v.displayKind = computed ? 1 : 0;
            if (ports_.resetAutoRange && (computed ? v.autoNormalisedRange : v.autoRawRange))
                ports_.resetAutoRange(!computed);
        });
        break;
    }
    case kVisualBrightness:
    case kVisualContrast: {
        const float value = static_cast<float>(item->GetFloatValue());
        locked([&] { (id == kVisualBrightness ? v.value1 : v.value2) = value; });
        break;
    }
    case kVisualShowBaselines: {
        const bool on = item->GetCheck();
        locked([&] { v.flag2 = on; });
        if (ports_.showBaselines) ports_.showBaselines(on);
        break;
    }
    case kVisualRawAutoY:
    case kVisualNormAutoY: {
        const bool raw = id == kVisualRawAutoY;
        const bool on = item->GetCheck();
        locked([&] { (raw ? v.autoRawRange : v.autoNormalisedRange) = on; });
        if (!updating_ && !fromGraph_) {
            if (ports_.graphAutoY) ports_.graphAutoY(raw, on);
            if (on && ports_.resetAutoRange) locked([&] { ports_.resetAutoRange(raw); });
        }
        const PropItemId limits[2] = {raw ? kVisualRawMin : kVisualNormMin, raw ? kVisualRawMax : kVisualNormMax};
        for (PropItemId limit : limits)
            if (PropItem* l = grid_.Find(limit)) l->SetReadOnly(on);
        break;
    }
    case kVisualRawMin:
    case kVisualRawMax:
    case kVisualNormMin:
    case kVisualNormMax:
        if (!updating_) ApplyLimit(id);
        break;
    default: grid_.RedrawGrid(); return;
    }
    // Every change is kept, not only the scaling ones.
    if (!updating_ && ports_.saveRecord) ports_.saveRecord();
    grid_.RedrawGrid();
}

}  // namespace brennot::properties

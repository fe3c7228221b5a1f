/*
 * Shows one photometry source's heat map, brightness, contrast and y-axis settings in a property
 * grid and carries edits to the channel engine. Update copies the engine's values into the rows,
 * while OnGridNotify takes a changed row, stores its value, passes side effects to whichever ports
 * are set and saves the record. The flags updating_ and fromGraph_ mark a refill and a check set
 * from outside the grid, so the handler does not send those changes back to the graph. BuildGrid
 * must run before Update has rows to fill.
 */
#include "properties/PhotoVisualWindow.h"

#include "platform/CLocale.h"
#include "properties/SettingItems.h"
#include "settings/SettingRecord.h"

namespace brennot::properties {

namespace {
using settings::SettingRecord;
namespace setting = settings::setting;

/// The y limits: each one's other limit, its graph's auto-y and its kind.
struct Limit {
    const SettingRecord* record;
    const SettingRecord* other;
    // Both limits of a graph point to the same auto-y record, which is how Changed finds the pair
    // to lock.
    const SettingRecord* autoY;
    bool raw;
    bool minimum;
};
const Limit kLimits[] = {
    {&setting::kPhotoRawMin, &setting::kPhotoRawMax, &setting::kPhotoRawAutoY, true, true},
    {&setting::kPhotoRawMax, &setting::kPhotoRawMin, &setting::kPhotoRawAutoY, true, false},
    {&setting::kPhotoComputedMin, &setting::kPhotoComputedMax, &setting::kPhotoComputedAutoY, false, true},
    {&setting::kPhotoComputedMax, &setting::kPhotoComputedMin, &setting::kPhotoComputedAutoY, false, false},
};

// Matches by address, so callers must pass the setting object itself: a copy with the same item id
// would give null and be handled as an ordinary row.
const Limit* LimitOf(const SettingRecord& row)
{
    for (const Limit& l : kLimits)
        if (l.record == &row) return &l;
    return nullptr;
}

/// The window's rows, each its record's item.
const SettingRecord* const kRows[] = {
    &setting::kPhotoShowHeatMaps,  &setting::kPhotoHeatMapSource, &setting::kPhotoBrightness,  &setting::kPhotoContrast,
    &setting::kPhotoShowBaselines, &setting::kPhotoRawAutoY,      &setting::kPhotoRawMin,      &setting::kPhotoRawMax,
    &setting::kPhotoComputedAutoY, &setting::kPhotoComputedMin,   &setting::kPhotoComputedMax,
};

// Null for rows that only group others, such as "Scaling"; OnGridNotify then redraws and stores
// nothing.
const SettingRecord* RowOf(PropItemId id)
{
    for (const SettingRecord* r : kRows)
        if (r->item == id) return r;
    return nullptr;
}

// Decides which accessors a row needs: decimal kinds go through GetDecimalSetting and
// SetDecimalSetting, the others through GetSetting and SetSetting.
bool IsDecimal(const SettingRecord& row)
{
    return row.itemKind == settings::SettingItemKind::kDecimal ||
           row.itemKind == settings::SettingItemKind::kDecimalField;
}
}  // namespace

// The result is an index from 0 to 7, so 0 is a match and a caller must test for -1 to detect an
// unknown pane.
int PhotoVisualPaneSource(int paneId)
{
    for (int i = 0; i < 8; ++i)
        if (kPhotoVisualPaneIds[i] == paneId) return i;
    return -1;
}

// Empty for sources outside 1 to 3, including 0, which PhotoVisualPaneSource can return.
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
    // The handler captures this, so the window must stay at the same address for as long as its
    // grid can notify.
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

// Negative values get one decimal fewer, giving both signs the same width: 1.5 becomes "1.500" and
// -1.5 becomes "-1.50".
std::string PhotoVisualWindow::LimitText(double v) { return platform::formatC(v < 0 ? "%.2f" : "%.3f", v); }

void PhotoVisualWindow::BuildGrid()
{
    grid_.BeginUpdate();
    grid_.Clear();
    // Each item takes its record's own id, which lets RowOf and Find go from one to the other.
    auto add = [this](PropItem* parent, const SettingRecord& row) -> PropItem& {
        return AddSettingItem(grid_, parent, row.item, row);
    };
    PropItem& video = grid_.AddCategory(kVisualVideo, "Photometry Video");
    video.SetDescription("Settings for photometry Video view.");
    PropItem& heat = grid_.AddPlain(&video, kVisualHeatMaps, "Heat Maps");
    heat.SetDescription("Heat maps settings.");
    add(&heat, setting::kPhotoShowHeatMaps);
    add(&heat, setting::kPhotoHeatMapSource);
    add(&video, setting::kPhotoBrightness);
    add(&video, setting::kPhotoContrast);
    PropItem& raw = grid_.AddCategory(kVisualRawGraph, "Raw Data Graph");
    raw.SetDescription("Setting for the view with raw photometry data.");
    add(&raw, setting::kPhotoShowBaselines);
    PropItem& rawScaling = grid_.AddPlain(&raw, kVisualRawScaling, "Scaling");
    rawScaling.SetDescription(
        "Sets range for Y axis of raw photometry data graph and heat maps for fibers (auto or manual)");
    add(&rawScaling, setting::kPhotoRawAutoY);
    add(&rawScaling, setting::kPhotoRawMin);
    add(&rawScaling, setting::kPhotoRawMax);
    PropItem& norm = grid_.AddCategory(kVisualNormGraph, "(F - F0)/F0 Graph");
    norm.SetDescription("Setting for the view with computed photometry data.");
    PropItem& normScaling = grid_.AddPlain(&norm, kVisualNormScaling, "Scaling");
    normScaling.SetDescription("Sets range for Y axis of (F - F0)/F0 graph and Heat Maps for fibers (auto or manual)");
    add(&normScaling, setting::kPhotoComputedAutoY);
    add(&normScaling, setting::kPhotoComputedMin);
    add(&normScaling, setting::kPhotoComputedMax);
    grid_.EndUpdate();
}

void PhotoVisualWindow::Update()
{
    ChannelEngine* e = ports_.engine ? ports_.engine() : nullptr;
    if (!e) return;
    // Raised before any row is written: a notification during the refill could otherwise store the
    // rounded text of a limit, turning 0.12345 into 0.123.
    updating_ = true;
    for (const SettingRecord* row : kRows) {
        PropItem* i = grid_.Find(row->item);
        if (!i) continue;
        if (const Limit* l = LimitOf(*row)) {
            i->SetValueText(LimitText(GetDecimalSetting(*row, *e)));
            i->SetReadOnly(GetSetting(*l->autoY, *e) != 0);
        } else if (IsDecimal(*row)) {
            ShowDecimalSettingValue(*i, *row, GetDecimalSetting(*row, *e));
        } else {
            ShowSettingValue(*i, *row, GetSetting(*row, *e));
        }
    }
    if (PropItem* i = grid_.Find(kVisualDataSource)) i->SetReadOnly(GetSetting(setting::kPhotoShowHeatMaps, *e) == 0);
    // Comes after the rows' own read-only states, so that the lock overrides what auto-y and the
    // heat map check allow.
    if (ports_.locked && ports_.locked()) DisableAllItems();
    grid_.RedrawGrid();
    updating_ = false;
}

void PhotoVisualWindow::SetEditable(bool editable)
{
    for (const SettingRecord* row : kRows)
        if (PropItem* i = grid_.Find(row->item)) i->SetReadOnly(!editable);
    grid_.RedrawGrid();
}

void PhotoVisualWindow::EnableAllItems() { SetEditable(true); }
void PhotoVisualWindow::DisableAllItems() { SetEditable(false); }

void PhotoVisualWindow::SetRawAutoYCheck(bool on)
{
    PropItem* i = grid_.Find(kVisualRawAutoY);
    if (!i || i->GetCheck() == on) return;
    // A notification raised inside SetCheck still stores the setting and locks the limits, but
    // Changed skips graphAutoY and resetAutoRange.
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

// The record must be one of kLimits, since the lookup result is used without a null test;
// OnGridNotify checks this first.
void PhotoVisualWindow::ApplyLimit(const SettingRecord& limit, PropItem& item, ChannelEngine& engine)
{
    const Limit& l = *LimitOf(limit);
    const double value = item.GetDouble();
    const double other = GetDecimalSetting(*l.other, engine);
    // The negated comparisons refuse equal limits and NaN as well: with a maximum of 5, a minimum
    // of 5 is rejected and the stored value shown again.
    if (l.minimum ? !(value < other) : !(value > other)) {
        if (ports_.warn)
            ports_.warn(l.minimum ? "Y axis minimum value should be less than its maximum value."
                                  : "Y axis maximum value should exceed its maximum value.");
        const double stored = GetDecimalSetting(limit, engine);
        item.SetValueText(l.raw ? platform::formatC("%.2f", stored) : LimitText(stored));
        return;
    }
    SetDecimalSetting(limit, engine, value);
    // Reads the setting back, so the graph gets the value the engine holds and not the typed one.
    if (ports_.graphPreset) ports_.graphPreset(l.raw, l.minimum, GetDecimalSetting(limit, engine));
    if (ports_.graphAutoY) ports_.graphAutoY(l.raw, GetSetting(*l.autoY, engine) != 0);
}

// Runs the side effects of a whole-number row after its value is stored; the heat map source
// branch relies on that when it reads the setting back.
void PhotoVisualWindow::Changed(const SettingRecord& row, PropItem& item, ChannelEngine& engine)
{
    const bool on = item.GetCheck();
    if (&row == &setting::kPhotoShowHeatMaps) {
        if (!updating_ && ports_.renderViews) ports_.renderViews();
        // Outside the updating_ test, so a notification during a refill also sets the source row's
        // state.
        if (PropItem* s = grid_.Find(kVisualDataSource)) s->SetReadOnly(!on);
    } else if (&row == &setting::kPhotoHeatMapSource) {
        // The heat maps' range of the data they now show starts again.
        const bool raw = GetSetting(row, engine) == 0;
        const SettingRecord& autoY = raw ? setting::kPhotoRawAutoY : setting::kPhotoComputedAutoY;
        // A range under manual scaling is left alone: with source 0 (raw data), the reset happens
        // only if raw auto-y is on.
        if (ports_.resetAutoRange && GetSetting(autoY, engine) != 0) ports_.resetAutoRange(raw);
    } else if (&row == &setting::kPhotoShowBaselines) {
        if (ports_.showBaselines) ports_.showBaselines(on);
    } else if (&row == &setting::kPhotoRawAutoY || &row == &setting::kPhotoComputedAutoY) {
        const bool raw = &row == &setting::kPhotoRawAutoY;
        if (!updating_ && !fromGraph_) {
            if (ports_.graphAutoY) ports_.graphAutoY(raw, on);
            if (on && ports_.resetAutoRange) ports_.resetAutoRange(raw);
        }
        // Runs for refills and graph-driven changes too, keeping both limits read-only while their
        // auto-y is on.
        for (const Limit& l : kLimits)
            if (l.autoY == &row)
                if (PropItem* limit = grid_.Find(l.record->item)) limit->SetReadOnly(on);
    }
}

void PhotoVisualWindow::OnGridNotify(int code, PropItemId id)
{
    if (code != kNotifyValueChanged) return;
    ChannelEngine* e = ports_.engine ? ports_.engine() : nullptr;
    PropItem* item = grid_.Find(id);
    const SettingRecord* row = RowOf(id);
    if (!e || !item) return;
    if (!row) {
        grid_.RedrawGrid();
        return;
    }
    if (LimitOf(*row)) {
        // A refill shows the stored limits: nothing to apply.
        if (!updating_) ApplyLimit(*row, *item, *e);
    } else if (IsDecimal(*row)) {
        SetDecimalSetting(*row, *e, DecimalSettingValueOf(*item, *row));
    } else {
        // Must precede Changed, which would otherwise pick the range to reset from the previous
        // heat map source.
        SetSetting(*row, *e, SettingValueOf(*item, *row));
        Changed(*row, *item, *e);
    }
    // Every change is kept, not only the scaling ones.
    if (!updating_ && ports_.saveRecord) ports_.saveRecord();
    grid_.RedrawGrid();
}

}  // namespace brennot::properties

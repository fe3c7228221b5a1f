#pragma once
// The photometry visualisation window of one photometry source without Qt:
// the heat maps over the fibres, the raw graph's baselines and the y scaling
// (auto or preset limits) of the raw and the (F - F0)/F0 graphs, on a
// PropGridModel. Each row is a setting record of the source's photometry
// view (settings/SettingRecord.h), shown and set through the record on the
// source's engine. Every change is kept in the source's record 10104 of the
// current overlay.

#include <functional>
#include <string>

#include "properties/PropGridModel.h"

namespace brennot {
class ChannelEngine;
}
namespace brennot::settings {
struct SettingRecord;
}

namespace brennot::properties {

enum PhotoVisualItem : PropItemId {
    kVisualVideo = 11,
    kVisualHeatMaps = 12,
    kVisualShowHeatMaps = 13,
    kVisualDataSource = 14,
    kVisualBrightness = 15,
    kVisualContrast = 16,
    kVisualRawGraph = 17,
    kVisualShowBaselines = 18,
    kVisualRawScaling = 19,
    kVisualRawAutoY = 20,
    kVisualRawMin = 21,
    kVisualRawMax = 22,
    kVisualNormGraph = 23,
    kVisualNormScaling = 24,
    kVisualNormAutoY = 25,
    kVisualNormMin = 26,
    kVisualNormMax = 27,
};

/// The visualisation panes of sources 0-7; only 1, 2 and 3 have titles.
inline constexpr int kPhotoVisualPaneIds[8] = {1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057};
/// The source of a visualisation pane id, or -1.
int PhotoVisualPaneSource(int paneId);
/// "Visualizations 465nm" (1), "560nm" (2), "410nm" (3), else empty.
std::string PhotoVisualTitle(int source);

/// What the window needs of the program.
struct PhotoVisualPorts {
    /// The source's engine (null: none), whose photometry view values take
    /// its lock.
    std::function<ChannelEngine*()> engine;
    /// The video views render again (heat maps shown or hidden).
    std::function<void()> renderViews;
    /// The engine's heat-map range of raw or computed values starts again.
    std::function<void(bool raw)> resetAutoRange;
    /// The open graph of the kind takes the auto-y setting, and its pane's
    /// check box shows it.
    std::function<void(bool raw, bool on)> graphAutoY;
    /// The open graph of the kind takes a preset limit.
    std::function<void(bool raw, bool minimum, double value)> graphPreset;
    /// The open raw graph shows or hides the baselines of its visible fibres.
    std::function<void(bool on)> showBaselines;
    /// Rewrites the source's record 10104 in the current overlay's file.
    std::function<void()> saveRecord;
    /// A warning box with the program's title.
    std::function<void(const std::string&)> warn;
    /// The source's items may not change (it records, or another does).
    std::function<bool()> locked;
};

class PhotoVisualWindow {
public:
    PhotoVisualWindow(int source, PhotoVisualPorts ports);

    PropGridModel& Grid() { return grid_; }
    int Source() const { return source_; }
    void BuildGrid();
    /// Every item from the settings (under the updating flag).
    void Update();
    void EnableAllItems();
    void DisableAllItems();
    /// Set by the graph panes' check boxes (nothing when already so).
    void SetRawAutoYCheck(bool on);
    void SetNormalisedAutoYCheck(bool on);
    void OnGridNotify(int code, PropItemId id);

private:
    void SetEditable(bool editable);
    /// A typed limit kept when it stays on its side of the other limit, else
    /// refused with a warning (its text the stored limit again).
    void ApplyLimit(const settings::SettingRecord& limit, PropItem& item, ChannelEngine& engine);
    /// The side effects of a row's change.
    void Changed(const settings::SettingRecord& row, PropItem& item, ChannelEngine& engine);
    static std::string LimitText(double v);

    const int source_;
    PhotoVisualPorts ports_;
    PropGridModel grid_;
    bool updating_ = false;
    /// The item follows a graph pane's check box: the graph has it already.
    bool fromGraph_ = false;
};

}  // namespace brennot::properties

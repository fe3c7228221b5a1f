#pragma once
// The tracker window of one source without its widget: the property grid of
// the source's tracking parameters (object contour, LEDs, colour markers,
// their connections) and of how its tracks are drawn; the categories shown
// by tracking mode, the edit state, the handlers of every item and the
// refill from the engine. The Qt pane shows its grid (PropGridWidget).
//
// Changes made by the program (a refill, a value copied from another
// source's window) reach no handler: they change no other source and write
// no settings record. The one exception is a refill's repair of the engine
// (an object a dynamic zone follows is selected again), which is saved and
// logged.
//
// Threading: user-interface thread only. Engine accessors are called under
// the source's engine lock, which is left before any dialog, message box,
// other window or save.

#include <array>
#include <string>
#include <vector>

#include "properties/PropGridModel.h"
#include "properties/QuietScope.h"
#include "properties/TrackerHost.h"
#include "properties/TrackerItemIds.h"
#include "properties/TrackerRules.h"
#include "settings/SettingRecord.h"

namespace brennot::properties {

/// Settings records the window saves, by the settings file's record types.
enum TrackerRecord : int {
    kRecordLeds = 10016,              ///< per LED: colours, selection
    kRecordMarkers = 10018,           ///< per marker: colours, selection, threshold
    kRecordLedAverage = 10020,        ///< LEDs in the averaged centre of gravity
    kRecordMarkerAverage = 10021,     ///< markers in the averaged centre of gravity
    kRecordMarkerConnection = 10062,  ///< one marker connection (sub = its position)
    kRecordLedConnection = 10063,     ///< one LED connection (sub = its position)
    kRecordMarkerHsv = 10065,
    kRecordContour = 10072,
    kRecordLedTracker = 10073,
    kRecordMarkerTracker = 10092,
    kRecordMarkerSizes = 10093,
    kRecordVisualization = 10102,
};

class PropWndTracker {
public:
    PropWndTracker(int source, TrackerHost& host);
    PropWndTracker(const PropWndTracker&) = delete;
    PropWndTracker& operator=(const PropWndTracker&) = delete;

    int Source() const { return source_; }
    PropGridModel& Grid() { return grid_; }
    const PropGridModel& Grid() const { return grid_; }
    bool IsBuilt() const { return built_; }

    /// Builds every category (all but "No tracking mode" hidden until a mode
    /// shows them), then shows the mode's and refills them.
    void Create();
    /// Shows the categories and items of a tracking mode, then refills.
    void UpdateTrackerVisualizations(int mode);
    /// Refills every item from the engine and chooses the edit state.
    void UpdateTrackerProperties();
    void ApplyEditState(TrackerEditState state);
    TrackerEditState EditState() const { return editState_; }

    /// The grid's notification (3 a value changed, 4 typed text changed).
    void OnGridNotify(int code, zorvui::PropItemId id);

    /// The connection blocks of both lists again from the engine, or removed
    /// (the main frame, when settings are loaded or reset).
    void AddConnectionItems();
    void RemoveLedConnectionItems();
    void RemoveMarkerConnectionItems();
    /// The selected LED or marker connection: the one whose name row was
    /// selected last (a row of another kind keeps it); -1 none, also after
    /// a removal.
    int SelectedConnection(bool leds) const;

    /// The engine reported the background image ready: "Use Background" and
    /// the show and delete buttons enabled, "Ready".
    void BackgroundReady();

    // What another source's window changes here (no handler runs).
    /// A declared setting's item showing the engine's value (another source's
    /// window changed a setting every tracking source shares), quietly.
    void ShowSetting(const settings::SettingRecord& setting);
    /// "Static Zone Color" shown while the source's arena has zones.
    void ShowStaticZoneColor(bool shown);
    void ShowObjectSelected(bool led, int object, bool selected);
    void UpdateHsvIntersections();
    void RebuildConnectionBlocks(bool leds);

    /// The item the window built for a declared setting; null for a setting
    /// it does not show.
    PropItem* SettingItem(const settings::SettingRecord& setting, int index = 0) const;
    /// The plain check box the window built for a flag's `plainCheck`; null for none.
    PropItem* PlainCheckItem(const settings::SettingRecord& setting) const;

private:
    friend class QuietScope;
    using Quiet = QuietScope;
    ChannelEngine* Engine() const;
    PropItem* Item(std::uint32_t kind, int object, std::uint32_t property) const;

    // Building.
    void BuildContourCategory();
    void BuildLedCategories();
    void BuildMarkerCategories();
    void BuildMarkerItems(int marker, PropItem& category);
    void BuildConnectionCategory(bool leds);
    void BuildConnectionBlock(bool leds, int position);
    void BuildVisualizations();
    void PrepareSendButton(PropItem& item, const std::string& tooltip);
    /// A declared setting's slider in category `kind`.
    PropItem& AddSettingItem(PropItem* parent, std::uint32_t kind, const settings::SettingRecord& setting,
                             int index = 0);
    /// The plain check box of a flag's `plainCheck`, among the visualisations.
    void AddPlainCheckItem(PropItem* parent, const settings::SettingRecord& setting);

    // Refilling.
    void RefreshLedItems();
    void RefreshMarkerItems();
    void RefreshMarkerItem(int marker);
    void RefreshContourItems();
    /// The close-contour and detail-filter rows the treatment shows.
    void RefreshContourTreatment(int treatment);
    /// Object vs. Background hidden while the background is subtracted.
    void ShowObjectVsBackground(bool useBackground);
    void RefreshVisualizations();
    void RefreshConnectionBlocks(bool leds);
    void RefreshSendButtons();
    void LimitMarkerSendButtons();
    /// The declared settings' items (of object `index` only, when not -1)
    /// showing the engine's values.
    void RefreshSettingItems(int index = -1);

    // Handlers, by kind.
    void OnItemValueChanged(zorvui::PropItemId id);
    /// A declared setting's item changed: its value set and its record
    /// saved. False for any other item.
    bool OnSettingItemChanged(zorvui::PropItemId id);
    void OnContourValueChanged(std::uint32_t property);
    void OnBackgroundButton(int button);
    /// A setting every tracking source shares: `value` set on the others
    /// (their windows show it) and saved once every one carries it.
    void ShareWithTrackingSources(const settings::SettingRecord& setting, int value);
    /// A declared colour's swatch clicked: the colour dialog, the colour set,
    /// the track drawn afresh and the colour's record saved.
    void OnSettingColourClicked(const settings::SettingRecord& setting, int index, PropItem& item);
    /// What ticking the pure LED or the default marker colours does to the objects' colours.
    void ApplyPureLedColours(bool pure);
    void ApplyMarkerDefaultColours(bool defaults);
    void OnLedItemsValueChanged(int led, std::uint32_t property);
    void OnMarkerItemsValueChanged(int marker, std::uint32_t property);
    void OnObjectItemChanged(bool led, int object);
    void OnObjectSelectionChanged(bool led, int object, PropItem& item);
    void OnConnectionValueChanged(bool leds, int object, std::uint32_t property);
    void OnVisualizationValueChanged(int object, std::uint32_t property);
    void OnTextEdited(zorvui::PropItemId id);

    // Across sources.
    void ReapplyTracking(int source, bool leds);
    void PropagateSelection(bool led, int object, bool selected);
    void SaveSelection(bool led);
    void AddConnection(bool leds);
    void RemoveSelectedConnection(bool leds);

    const int source_;
    TrackerHost& host_;
    PropGridModel grid_;
    bool built_ = false;
    int quiet_ = 0;
    int mode_ = 0;
    /// The connections whose name rows were selected last (-1 none); the
    /// remove buttons take them.
    int selectedLedConnection_ = -1;
    int selectedMarkerConnection_ = -1;
    TrackerEditState editState_ = TrackerEditState::kEditable;
    /// The declared settings the window shows, with their items.
    struct BuiltSetting {
        const settings::SettingRecord* setting;
        zorvui::PropItemId id;
        int index;           ///< the object of an indexed setting, else 0
        bool plain = false;  ///< the flag's plain check box (`plainCheck`)
    };
    std::vector<BuiltSetting> settingItems_;
};

}  // namespace brennot::properties

#pragma once
// The main frame's toolbars as data: the "File", "Tracker" and "DVR" bars
// with their buttons and combo boxes in order, the icon each command takes
// from its icon set, and the items of the three combo boxes.

#include <cstdint>
#include <string>
#include <vector>

namespace brennot::frame {

struct ToolbarItem {
    int commandId = 0;
    bool separatorBefore = false;
    /// Combo boxes: their width in pixels; 0 for a button.
    int comboWidth = 0;
};

struct ToolbarSpec {
    const char* title;
    int resourceId;
    std::vector<ToolbarItem> items;
};

/// The bars left to right in one row: "File" 134, "Tracker" 156, "DVR" 337,
/// then "View" 323 with the global panes (the View menu may leave them out).
const std::vector<ToolbarSpec>& Toolbars();
inline constexpr int kToolbarTracker = 156;
inline constexpr int kToolbarView = 323;

/// Where a command's toolbar and menu icon comes from: the icon bitmap
/// resource and the position in it. A command listed in two sets takes its
/// icon from the later set. bitmap 0 when the command has no icon.
struct IconRef {
    int bitmap = 0;
    int index = -1;
    friend bool operator==(const IconRef&, const IconRef&) = default;
};
IconRef IconFor(int commandId);
/// The second resource loaded with an icon bitmap (282 with 281, ...); 0 for
/// a bitmap of no icon set.
int IconSecondResource(int bitmap);

/// What a command's toolbar and menu icon shows, drawn by the Qt layer: a
/// picture of what the command does, marked with the source's number or its
/// light's colour where commands differ only by those.
enum class IconGlyph {
    kNone,
    kCamera,
    kBehaviourCamera,
    kVideoFile,
    kBehaviourFile,
    kLoadSettings,
    kSaveSettings,
    kFactorySettings,
    kExtractor,
    kEquipment,
    kContour,
    kLed,
    kColourMarkers,
    kExtendedMarkers,
    kWizard,
    kArm,
    kRecord,
    kPause,
    kStop,
    kFileRecord,
    kFilePlay,
    kFilePause,
    kFileStop,
    kConditions,
    kLayoutReset,
    kLayoutApply,
    kLayoutLoad,
    kLayoutSave,
    kCloseFiles,
    kGlobalConfig,
    kGlobalCombo,
    kInputEvents,
    kStatistics,
    k3DProperties,
    k3DView,
    kVideoEdit,
    kBehaviourDefinitions,
    kBehaviourOccurrences,
    kExperiments,
    kSessions,
    kAnalysisParameters,
    kMessages,
    // The Experiments pane's own bar.
    kRecordingFolder,
    kNewExperiment,
    kDeleteExperiment,
    kOverlays,
    kOriginalOverlay,
    kExperimentOptions,
    kExperimentComment,
    kConvertExperiment,
    // The Sessions pane's exports of a session's data.
    kExportCoordinates,
    kExportEvents,
    kExportPhotometry,
    kExportPhotometryPerWavelength,
};
struct IconLook {
    IconGlyph glyph = IconGlyph::kNone;
    /// The source or layout number shown (1-8), 0 for none.
    int number = 0;
    /// The light of a photometry source (0xRRGGBB), 0 for none.
    std::uint32_t light = 0;
    friend bool operator==(const IconLook&, const IconLook&) = default;
};
/// kNone for a command that has no picture of its own. Covers the main
/// frame's bars and the Experiments and Sessions panes' bars.
IconLook IconLookOf(int commandId);

/// The combo box IDs.
inline constexpr int kComboVideoSource = 32992;
inline constexpr int kComboFileData = 33014;
inline constexpr int kComboSessionMode = 33353;

/// The items of a combo box. The video source combo lists the available
/// configurations in their stored order (1 "Cameras", 2 "Files"; any other
/// value is skipped).
std::vector<std::string> ComboItems(int comboId, const std::vector<int>& availableConfigs = {1, 2});

/// The top-level menus of the menu bar, left to right.
const std::vector<std::string>& TopMenuCaptions();

/// The menu caption of a command where the menu gives it an access key
/// ("&Object Contour", "E&xperiments", the per-source "&Arm" ...); the
/// command's own text otherwise.
std::string MenuCaption(int commandId, const std::string& text);

/// Positions of the View menu's popups: "Source &1" to "Source &8" (0-7),
/// the three LED sources (8-10), "&Behavioral Source" (11); the global
/// entries follow.
inline constexpr int kViewLedPopups = 8;
inline constexpr int kViewBehaviouralPopup = 11;
/// Whether the View popup at `position` shows: in photometry mode the
/// eight source popups are hidden, otherwise the LED and behavioural ones.
bool ViewPopupShown(int position, bool photometryMode);
/// Whether a global entry of the View menu (a command of the View group)
/// shows: all in photometry mode; otherwise only Experiments, Sessions and
/// Analysis Parameters (the View toolbar carries the others).
bool ViewGlobalEntryShown(int commandId, bool photometryMode);

/// Whether the DVR popup "Source &n" of source `source` (0-7) shows: none
/// without a video configuration or with cameras in photometry mode, else
/// those within the source count.
bool DvrSourcePopupShown(int source, int videoConfig, int sourceCount, bool photometryMode);

}  // namespace brennot::frame

// The tracker window: building its grid, the categories by tracking mode,
// the refill from the engine and the edit states. The handlers of the items
// are in PropWndTrackerChanges.cpp.

#include "properties/PropWndTracker.h"

#include <cstdio>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "engine/tracking/HZN_TrackingFunctionMarkers.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "properties/SettingItems.h"
#include "properties/TrackerVisibility.h"

namespace brennot::properties {

namespace {

// The format must hold exactly one int conversion, since n is the only argument passed on.
// snprintf cuts the result at 255 characters, which the captions and tooltips here stay well
// below.
std::string Format(const char* format, int n)
{
    char text[256];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// A null item is accepted, so the result of a lookup can be passed straight in.
void SetSwatch(PropItem* item, Rgb c)
{
    if (item) item->SetColor(c.r, c.g, c.b);
}

Rgb SwatchColour(settings::SettingRgb c) { return {c[0], c[1], c[2]}; }

/// The colours each LED and marker is drawn in, under its visualisations.
constexpr const settings::SettingRecord* kLedDrawColours[4] = {
    &settings::setting::kLedTrackColour, &settings::setting::kLedCentGravColour, &settings::setting::kLedContourColour,
    &settings::setting::kLedFillColour};
// Both arrays list track, centre of gravity, contour and fill, and the builders add the rows in
// array order, so reordering entries here reorders the rows under Visualizations.
constexpr const settings::SettingRecord* kMarkerDrawColours[4] = {
    &settings::setting::kMarkerTrackColour, &settings::setting::kMarkerCentGravColour,
    &settings::setting::kMarkerContourColour, &settings::setting::kMarkerFillColour};

}  // namespace

// Only the notification is connected here; the grid stays empty until Create. The lambda keeps
// this pointer, so the window must not move while its grid can still notify.
PropWndTracker::PropWndTracker(int source, TrackerHost& host) : source_(source), host_(host)
{
    grid_.SetNotify([this](int code, zorvui::PropItemId id) { OnGridNotify(code, id); });
}

ChannelEngine* PropWndTracker::Engine() const { return host_.Engine(source_); }

// Finds a row by the three parts of its id, or gives null when the grid has no such row. Rows
// built from a setting record are looked up with SettingItem instead, which knows under which kind
// each was built.
PropItem* PropWndTracker::Item(std::uint32_t kind, int object, std::uint32_t property) const
{
    return grid_.Find(TrackerId(kind, object, property));
}

// ---- Building ---------------------------------------------------------------------------

void PropWndTracker::Create()
{
    {
        // The inner block closes this quiet scope and the grid update before the mode is applied
        // below. Both nest: RebuildConnectionBlocks opens its own pair while this one is still
        // open.
        Quiet quiet(*this);
        grid_.BeginUpdate();
        grid_.Clear();
        // The list has to be emptied together with the grid. AddSettingItem appends without
        // looking for an earlier entry, so a second Create would otherwise list each row twice and
        // refresh it twice.
        settingItems_.clear();
        grid_.AddCategory(TrackerCategoryId(kTrkNoMode), "No tracking mode has been selected");
        // Must be set before the call at the end of this method, because
        // UpdateTrackerVisualizations and UpdateTrackerProperties return at once while it is
        // false.
        built_ = true;
        BuildContourCategory();
        BuildLedCategories();
        BuildMarkerCategories();
        BuildVisualizations();
        grid_.EndUpdate();
    }
    // The rows are built without their engine values. This call decides which are shown for the
    // mode, then fills them and applies the edit state.
    UpdateTrackerVisualizations(host_.TrackingMode());
}

void PropWndTracker::BuildContourCategory()
{
    PropItem& cat = grid_.AddCategory(TrackerCategoryId(kTrkContour), "Object Contour Tracker");
    cat.SetDescription("Tracker settings");
    auto id = [](std::uint32_t p) { return TrackerId(kTrkContour, 0, p); };

    AddSettingItem(&cat, kTrkContour, settings::setting::kObjectVsBackground);

    PropItem& bg = grid_.AddThreeButton(&cat, id(801), "Background Image");
    bg.SetDescription("Capture, show or delete background image.");
    bg.SetButtonCount(3);
    bg.SetIconSize(20, 11);
    const char* tips[3] = {"Capture background image", "Show background image in another window",
                           "Delete background image"};
    const char* icons[3] = {"capture", "show", "delete"};
    for (int b = 1; b <= 3; ++b) {
        bg.SetButtonTooltip(b, tips[b - 1]);
        bg.SetButtonIcon(b, icons[b - 1]);
        // Without an image only Capture makes sense. Show and Delete are enabled by
        // RefreshContourItems, ApplyEditState or BackgroundReady once a background exists.
        bg.EnableButton(b, b == 1);
    }
    bg.SetValueText("No image");

    // Starts read-only because there is nothing to subtract yet; the later refreshes open it when
    // the background is ready.
    AddSettingItem(&cat, kTrkContour, settings::setting::kUseBackground).SetReadOnly(true);

    AddSettingItem(&cat, kTrkContour, settings::setting::kBodyThreshold);
    AddSettingItem(&cat, kTrkContour, settings::setting::kContourTreatment);
    // This row and the next start hidden. Which of them is shown depends on the contour treatment
    // and is decided in RefreshContourTreatment.
    AddSettingItem(&cat, kTrkContour, settings::setting::kBodyCloseContour).SetHidden(true);
    AddSettingItem(&cat, kTrkContour, settings::setting::kBodyDetailFilter).SetHidden(true);
    AddSettingItem(&cat, kTrkContour, settings::setting::kBodyMinArea);
    PropItem& motion = AddSettingItem(&cat, kTrkContour, settings::setting::kMotionMeasure);
    // Send buttons exist for source 0 alone, and RefreshSendButtons and LimitMarkerSendButtons
    // return early for any other source.
    if (source_ == 0) PrepareSendButton(motion, "Press to send motion measure values to ZVR file");
}

// Builds the row of one setting and records it in settingItems_, which is how SettingItem and
// RefreshSettingItems find it later. A row added to the grid directly is not refilled by them. The
// index becomes the object part of the id: the check box of LED 3 is built with index 2 and gets
// TrackerId(kTrkLedColors, 2, setting.item).
PropItem& PropWndTracker::AddSettingItem(PropItem* parent, std::uint32_t kind, const settings::SettingRecord& setting,
                                         int index)
{
    const zorvui::PropItemId itemId = TrackerId(kind, index, setting.item);
    settingItems_.push_back({&setting, itemId, index});
    // The colour check boxes of the centre of gravity and of each LED and
    // marker have a send button as well.
    const bool sends = &setting == &settings::setting::kShowCentGrav || &setting == &settings::setting::kLedActive ||
                       &setting == &settings::setting::kMarkerActive;
    PropItem& item = sends ? grid_.AddColorCheckButton(parent, itemId, settings::SettingCaption(setting, index))
                           : properties::AddSettingItem(grid_, parent, itemId, setting, index);
    if (sends) item.SetDescription(settings::SettingDescription(setting, index));
    if (setting.itemKind == settings::SettingItemKind::kSlider) item.SetIntegerDisplay(true);
    return item;
}

// Adds a second row for a setting that also has a row with a colour. It gets its own item number
// from the record's plainCheck and is marked plain in the list, so that SettingItem keeps
// returning the coloured row and PlainCheckItem this one.
void PropWndTracker::AddPlainCheckItem(PropItem* parent, const settings::SettingRecord& setting)
{
    const zorvui::PropItemId itemId = TrackerId(kTrkVisualizations, 0, setting.plainCheck.item);
    settingItems_.push_back({&setting, itemId, 0, true});
    grid_.AddCheckBox(parent, itemId, setting.plainCheck.caption).SetDescription(setting.plainCheck.description);
}

void PropWndTracker::ShowStaticZoneColor(bool shown)
{
    if (PropItem* item = SettingItem(settings::setting::kStaticZoneColor)) item->SetHidden(!shown);
}

// Compares the address of the record, not its contents, so callers must pass the record object
// itself and never a copy. Gives null for a setting that was not built, which also covers each
// call made before Create.
PropItem* PropWndTracker::SettingItem(const settings::SettingRecord& setting, int index) const
{
    for (const BuiltSetting& b : settingItems_)
        if (b.setting == &setting && b.index == index && !b.plain) return grid_.Find(b.id);
    return nullptr;
}

// The index is not compared, because plain rows are registered with index 0 only.
PropItem* PropWndTracker::PlainCheckItem(const settings::SettingRecord& setting) const
{
    for (const BuiltSetting& b : settingItems_)
        if (b.setting == &setting && b.plain) return grid_.Find(b.id);
    return nullptr;
}

// Refills the registered rows from the engine. A negative index takes them all; otherwise only
// settings that exist once per object are taken, and of those the rows with that index. The filter
// does not look at the kind of object: index 2 refills the rows of marker 3 and also those of any
// LED setting built with index 2.
void PropWndTracker::RefreshSettingItems(int index)
{
    ChannelEngine* e = Engine();
    if (!e) return;
    for (const BuiltSetting& b : settingItems_) {
        if (index >= 0 && (b.setting->count == 0 || b.index != index)) continue;
        // The LEDs' and markers' own rows: RefreshLedItems and RefreshMarkerItem.
        if (b.setting == &settings::setting::kLedActive || b.setting == &settings::setting::kMarkerActive) continue;
        PropItem* item = grid_.Find(b.id);
        if (!item) continue;
        // A plain row shows just the on/off state; it has no colour to fill, so the value and
        // colour steps below are skipped.
        if (b.plain) {
            item->SetCheck(GetSetting(*b.setting, *e) != 0);
            continue;
        }
        if (settings::HasSettingValue(*b.setting))
            ShowSettingValue(*item, *b.setting, GetSetting(*b.setting, *e, b.index));
        // Tested apart from the value, since one record can have a value and a colour, and then
        // both are shown in the same row.
        if (settings::HasSettingColour(*b.setting)) {
            const settings::SettingRgb c = GetSettingColour(*b.setting, *e, b.index);
            item->SetColor(c[0], c[1], c[2]);
        }
    }
}

// Gives the button its looks and a neutral start: visible, enabled and not pushed. Whether it is
// really shown and pushed is settled by RefreshSendButtons from the engine's state.
void PropWndTracker::PrepareSendButton(PropItem& item, const std::string& tooltip)
{
    item.SetButtonPresent(true);
    item.SetButtonVisible(true);
    item.SetButtonIconSize(15, 11);
    item.SetButtonIcon("send");
    item.SetSendButtonTooltip(tooltip);
    item.EnableSendButton(true);
    item.SetButtonPushed(false);
}

void PropWndTracker::BuildLedCategories()
{
    PropItem& props = grid_.AddCategory(TrackerCategoryId(kTrkLedProperties), "LED Properties");
    props.SetDescription("Properties for LED Tacking");
    AddSettingItem(&props, kTrkLedProperties, settings::setting::kLedPureColours);
    AddSettingItem(&props, kTrkLedProperties, settings::setting::kLedMinArea);
    AddSettingItem(&props, kTrkLedProperties, settings::setting::kLedMaxArea);
    AddSettingItem(&props, kTrkLedProperties, settings::setting::kLedFilterDetails);
    AddSettingItem(&props, kTrkLedProperties, settings::setting::kLedThreshold);

    PropItem& colors = grid_.AddCategory(TrackerCategoryId(kTrkLedColors), "LED Colors");
    colors.SetDescription("LED colors");
    // Indexes count from 0 and captions from 1, so index 0 is shown as LED 1. The index is what
    // goes into the id and to the engine.
    for (int i = 0; i < kTrackerLeds; ++i) {
        PropItem& led = AddSettingItem(&colors, kTrkLedColors, settings::setting::kLedActive, i);
        if (source_ == 0) PrepareSendButton(led, Format("Press to send coordinates of LED %d to ZVR file", i + 1));
        PropItem& vis = grid_.AddPlain(&led, TrackerId(kTrkLedColors, i, 858), Format("LED %d Visualizations", i + 1));
        vis.SetDescription(Format("Colors to draw LED %d", i + 1));
        for (const settings::SettingRecord* colour : kLedDrawColours) AddSettingItem(&vis, kTrkLedColors, *colour, i);
        vis.SetExpanded(false);
        led.SetExpanded(false);
    }
    BuildConnectionCategory(true);
}

void PropWndTracker::BuildMarkerCategories()
{
    PropItem& props = grid_.AddCategory(TrackerCategoryId(kTrkMarkerProperties), "Marker Properties");
    props.SetDescription("Properties for Color Marker Tracker");
    AddSettingItem(&props, kTrkMarkerProperties, settings::setting::kMarkerDefaultColours);
    AddSettingItem(&props, kTrkMarkerProperties, settings::setting::kMarkerFilterDetails);
    PropItem& first = grid_.AddCategory(TrackerCategoryId(kTrkMarkerColors), "Marker Colors");
    first.SetDescription("Marker colors");
    PropItem& more = grid_.AddCategory(TrackerCategoryId(kTrkMoreMarkerColors), "Additional Marker Colors");
    more.SetDescription("Marker colors");
    more.SetExpanded(false);
    // Both categories are created before the loop so that they stand in this order above the
    // connections. Markers with index 0 to 4 go into the first one and the rest into the collapsed
    // one. The ids come from MarkerKind and not from the category passed in.
    for (int m = 0; m < kTrackerMarkers; ++m) BuildMarkerItems(m, m < 5 ? first : more);
    BuildConnectionCategory(false);
}

void PropWndTracker::BuildMarkerItems(int m, PropItem& category)
{
    const int n = m + 1;
    auto id = [m](std::uint32_t p) { return MarkerItemId(m, p); };
    const std::uint32_t kind = MarkerKind(m);
    namespace setting = settings::setting;
    PropItem& marker = AddSettingItem(&category, kind, setting::kMarkerActive, m);
    if (source_ == 0) PrepareSendButton(marker, Format("Press to send coordinates of Marker %d to ZVR file", n));
    AddSettingItem(&marker, kind, setting::kMarkerThreshold, m);
    AddSettingItem(&marker, kind, setting::kMarkerHueTolerance, m);
    AddSettingItem(&marker, kind, setting::kMarkerSaturationTolerance, m);
    AddSettingItem(&marker, kind, setting::kMarkerValueTolerance, m);
    // A text for reading only, written by UpdateHsvIntersections. ApplyEditState makes every row
    // of the category editable first and has to put this one back to read-only afterwards.
    PropItem& intersects = grid_.AddPlain(&marker, id(921), Format("Mrk %d HSV Intersects", n));
    intersects.SetDescription("HSV intersections with other markers");
    intersects.SetReadOnly(true);
    PropItem& hsv = grid_.AddPlain(&marker, id(914), "Adjust HSV");
    hsv.SetDescription(Format("Threshold for H, S and V for Mrk %d", n));
    if (host_.CommonSettings()) hsv.SetHidden(true);
    AddSettingItem(&hsv, kind, setting::kMarkerHue, m);
    AddSettingItem(&hsv, kind, setting::kMarkerSaturation, m);
    AddSettingItem(&hsv, kind, setting::kMarkerValue, m);
    PropItem& size = grid_.AddPlain(&marker, id(922), Format("Mrk %d Object Size (pixels)", n));
    size.SetDescription(Format("Allowable size - in pixels - for trackable object Marker %d", n));
    AddSettingItem(&size, kind, setting::kMarkerMinSize, m);
    AddSettingItem(&size, kind, setting::kMarkerMaxSize, m);
    size.SetExpanded(true);
    PropItem& vis = grid_.AddPlain(&marker, id(907), Format("Mrk %d Visualizations", n));
    vis.SetDescription(Format("Colors to draw Marker %d", n));
    for (const settings::SettingRecord* colour : kMarkerDrawColours) AddSettingItem(&vis, kind, *colour, m);
    vis.SetExpanded(false);
    marker.SetExpanded(false);
}

// Builds the category for LEDs or for markers from the same code; only the property numbers
// differ. For LEDs the counter is 863 and the blocks start at 864, for markers they are 925 and
// 926. The same pairs are repeated in the methods that rebuild, refresh, lock and remove the
// blocks, so they have to be changed together.
void PropWndTracker::BuildConnectionCategory(bool leds)
{
    const std::uint32_t kind = leds ? kTrkLedConnections : kTrkMarkerConnections;
    PropItem& cat = grid_.AddCategory(TrackerCategoryId(kind), leds ? "LED Connections" : "Marker Connections");
    cat.SetDescription(leds ? "Connections between LEDs" : "Connections between markers");
    cat.SetExpanded(false);
    PropItem& counter = grid_.AddThreeButton(&cat, TrackerId(kind, 0, leds ? 863 : 925), "Add/Remove Connection");
    counter.SetDescription(leds ? "Add or remove connection between LEDs" : "Add or remove connection between markers");
    counter.SetButtonCount(2);
    counter.SetButtonTooltip(1, "Add new connection");
    counter.SetButtonIcon(1, "add");
    counter.SetButtonTooltip(2, "Remove existing connection");
    counter.SetButtonIcon(2, "remove");
    counter.SetValueText("0");
    // This row hangs in the marker connections but carries the kind of the visualizations in its
    // id. It is therefore outside the range of ids that the rebuilding of blocks removes.
    if (!leds) AddSettingItem(&cat, kTrkVisualizations, settings::setting::kShowConnections);
    RebuildConnectionBlocks(leds);
}

// Adds the rows of connection n, counted from 0. The name row has the number base, the colour base
// + 1 and the two ends base + 2 and base + 3, so an LED connection uses 864, 865, 866 and 867. The
// colour and the ends are children of the name row.
void PropWndTracker::BuildConnectionBlock(bool leds, int n)
{
    const std::uint32_t kind = leds ? kTrkLedConnections : kTrkMarkerConnections;
    const std::uint32_t base = leds ? 864 : 926;
    ChannelEngine* e = Engine();
    std::string name;
    // Green and two unset ends are what the block shows when the source has no engine.
    Rgb color{0, 255, 0};
    int first = -1, second = -1;
    if (e) {
        // The connection is copied into locals under the engine lock, and the lock is left before
        // the grid is touched. listAccess has to live as long as list, which only refers to what
        // it gives access to.
        std::lock_guard<ChannelEngine> guard(*e);
        auto listAccess = leds ? e->Tracking().LedConnections() : e->Tracking().MarkerConnections();
        const CMrkConnect& list = *listAccess;
        name = list.GetName(n);
        list.GetColor(n, color.r, color.g, color.b);
        first = list.GetFirstMarker(n);
        second = list.GetSecondMarker(n);
    }
    PropItem* cat = grid_.Find(TrackerCategoryId(kind));
    if (!cat) return;
    PropItem& block = grid_.AddEditText(cat, TrackerId(kind, n, base), std::to_string(n + 1), 50, name);
    block.SetDescription(leds ? "Name of the connection between LEDs" : "Name of the connection between markers");
    PropItem& c = grid_.AddColorCheckBox(&block, TrackerId(kind, n, base + 1), "Color");
    c.SetShowCheckBox(false);
    c.SetDescription("Connection color.");
    SetSwatch(&c, color);
    const int objects = leds ? kTrackerLeds : kTrackerMarkers;
    for (int end = 1; end <= 2; ++end) {
        const std::string caption = leds ? Format("LED %d", end) : Format("Marker %d", end);
        PropItem& choice = grid_.AddEnum(&block, TrackerId(kind, n, base + 1 + static_cast<std::uint32_t>(end)),
                                         caption, 1);
        choice.SetDescription(Format(leds ? (end == 1 ? "LED 1 for Connection %d" : "LED 2 for Connection %d")
                                          : (end == 1 ? "Marker 1 for Connection %d" : "Marker 2 for Connection %d"),
                                     n + 1));
        // Choice values are shifted by two: 1 stands for no object and object k has the value k +
        // 2, so LED 1, with index 0, is choice 2. Code that reads the choice back has to subtract
        // the same two.
        choice.AddOption("Please Select", 1);
        for (int k = 0; k < objects; ++k) choice.AddOption(Format(leds ? "LED %d" : "Mrk %d", k + 1), k + 2);
        const int object = end == 1 ? first : second;
        // An end outside the known objects, such as -1 for an unset one, falls back to "Please
        // Select".
        choice.SetEnum(object >= 0 && object < objects ? object + 2 : 1);
    }
    block.SetExpanded(true);
}

// Throws away the blocks of one kind and builds them anew from the engine's list. Used when the
// number of connections changed; RefreshConnectionBlocks calls it only then and otherwise just
// refills the rows.
void PropWndTracker::RebuildConnectionBlocks(bool leds)
{
    Quiet quiet(*this);
    const std::uint32_t kind = leds ? kTrkLedConnections : kTrkMarkerConnections;
    const std::uint32_t base = leds ? 864 : 926;
    grid_.BeginUpdate();
    // Tries every number from 0 to 255 instead of the engine's count, because the grid may still
    // show more blocks than the engine now has.
    for (int n = 0; n <= 255; ++n)
        if (grid_.Find(TrackerId(kind, n, base))) grid_.Remove(TrackerId(kind, n, base));
    int count = 0;
    if (ChannelEngine* e = Engine()) {
        std::lock_guard<ChannelEngine> guard(*e);
        count = (leds ? e->Tracking().LedConnections() : e->Tracking().MarkerConnections())->GetCount();
    }
    // The lock was left after reading the count, and BuildConnectionBlock takes it again for each
    // block. No more than kMaxConnections blocks are built, while the counter below shows the
    // engine's full count.
    for (int n = 0; n < count && n < kMaxConnections; ++n) BuildConnectionBlock(leds, n);
    if (PropItem* counter = Item(kind, 0, leds ? 863 : 925)) counter->SetValueText(std::to_string(count));
    grid_.EndUpdate();
    // New rows are editable when they are created, so a locked or reviewing window has to apply
    // its state again, or the new ends could be edited.
    if (editState_ == TrackerEditState::kLocked || editState_ == TrackerEditState::kReview) ApplyEditState(editState_);
}

void PropWndTracker::AddConnectionItems()
{
    RebuildConnectionBlocks(true);
    RebuildConnectionBlocks(false);
}

// Clears only what is shown: the engine's list is left as it is. With no block left there can be
// no selected one, so the selection goes back to -1. RemoveMarkerConnectionItems does the same for
// markers.
void PropWndTracker::RemoveLedConnectionItems()
{
    for (int n = 0; n <= 255; ++n)
        if (grid_.Find(TrackerId(kTrkLedConnections, n, 864))) grid_.Remove(TrackerId(kTrkLedConnections, n, 864));
    if (PropItem* counter = Item(kTrkLedConnections, 0, 863)) counter->SetValueText("0");
    selectedLedConnection_ = -1;
}

void PropWndTracker::RemoveMarkerConnectionItems()
{
    for (int n = 0; n <= 255; ++n)
        if (grid_.Find(TrackerId(kTrkMarkerConnections, n, 926)))
            grid_.Remove(TrackerId(kTrkMarkerConnections, n, 926));
    if (PropItem* counter = Item(kTrkMarkerConnections, 0, 925)) counter->SetValueText("0");
    selectedMarkerConnection_ = -1;
}

// Gives -1 once the connection items of that kind have been removed; check for it before using the
// result as an index.
int PropWndTracker::SelectedConnection(bool leds) const
{
    return leds ? selectedLedConnection_ : selectedMarkerConnection_;
}

void PropWndTracker::BuildVisualizations()
{
    PropItem& cat = grid_.AddCategory(TrackerCategoryId(kTrkVisualizations), "Visualizations");
    cat.SetDescription("Visualization settings for tracking. Applicable for all objects in this source.");
    // The order of arguments differs from TrackerId: the property comes first, so that the object
    // can default to 0.
    auto id = [](std::uint32_t p, int object = 0) { return TrackerId(kTrkVisualizations, object, p); };
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kConnectTrackPoints);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kBodyTrackColour);
    // A row with fixed text and no setting behind it. It is not registered, so no refresh touches
    // it.
    grid_.AddPlain(&cat, id(1003), "Object Colors", "Under each LED or marker")
        .SetDescription(
            "The colors of the track, center of gravity, contour and fill of each LED or marker are set "
            "under its Visualizations.");
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kShowTrackPoints);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kShowWholeTrack);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kTrackPointsToShow);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kStaticZoneColor);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kShowTrackingWindow);
    // The centre of gravity's item carries the send button of its coordinates too.
    PropItem& centre = AddSettingItem(&cat, kTrkVisualizations, settings::setting::kShowCentGrav);
    if (source_ == 0) PrepareSendButton(centre, "Press to send coordinates of the center of gravity to ZVR file");
    // The same setting as the row above, this time as a plain check box. RefreshSettingItems fills
    // both from one engine value, so they cannot show different states after a refill.
    AddPlainCheckItem(&cat, settings::setting::kShowCentGrav);
    PropItem& average = AddSettingItem(&cat, kTrkVisualizations, settings::setting::kShowAveragedCentGrav);
    // The number of rows comes from each record's own count, so LEDs and markers can differ in
    // number. Their index is the object's index from 0.
    for (const settings::SettingRecord* inAverage :
         {&settings::setting::kLedInAverage, &settings::setting::kMarkerInAverage})
        for (int i = 0; i < inAverage->count; ++i) AddSettingItem(&average, kTrkVisualizations, *inAverage, i);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kCentGravShape);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kCentGravSize);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kShowContour);
    AddPlainCheckItem(&cat, settings::setting::kShowContour);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kFillContour);
    AddPlainCheckItem(&cat, settings::setting::kFillContour);
    AddSettingItem(&cat, kTrkVisualizations, settings::setting::kFillAllObjects);
    cat.SetExpanded(true);
    // Hidden from the start, so nothing of it shows before the visibility plan is applied at the
    // end of Create.
    cat.SetHidden(true);
}

// ---- Modes and edit states ---------------------------------------------------------------

void PropWndTracker::UpdateTrackerVisualizations(int mode)
{
    if (!built_) return;
    // Stored before the refill at the end, because ShowObjectVsBackground and
    // RefreshVisualizations read mode_ to decide whether their rows are hidden.
    mode_ = mode;
    TrackerVisibilityInputs in;
    in.mode = mode;
    in.commonSettings = host_.CommonSettings();
    ChannelEngine* e = Engine();
    in.hasEngine = e != nullptr;
    if (e) {
        // The engine is read into plain values under its lock. The plan is then worked out from
        // these values alone and applied without the lock. Without an engine the inputs keep their
        // defaults.
        std::lock_guard<ChannelEngine> guard(*e);
        in.arenaHasZones = e->Arena().Access() && e->Arena().Access()->ZoneCount() > 0;
        in.wholeTrackShown = e->Display().IsShowWholeTrack();
    }
    const TrackerVisibilityPlan plan = PlanTrackerVisibility(in);
    {
        Quiet quiet(*this);
        grid_.BeginUpdate();
        for (const auto& [id, shown] : plan.items)
            if (PropItem* item = grid_.Find(id)) item->SetHidden(!shown);
        // An empty caption in the plan means that the present one stays; the description below
        // follows the same rule. For the tracking window's check box a negative value means no
        // change, 1 shows it and 0 hides it.
        if (PropItem* cat = grid_.Find(TrackerCategoryId(kTrkVisualizations));
            cat && !plan.visualizationsCaption.empty())
            cat->SetCaption(plan.visualizationsCaption);
        if (PropItem* avg = SettingItem(settings::setting::kShowAveragedCentGrav);
            avg && !plan.averagedCentreDescription.empty())
            avg->SetDescription(plan.averagedCentreDescription);
        if (PropItem* window = SettingItem(settings::setting::kShowTrackingWindow);
            window && plan.trackingWindowCheckShown >= 0)
            window->SetShowCheckBox(plan.trackingWindowCheckShown == 1);
        grid_.EndUpdate();
    }
    // Has to follow the plan: the refill decides again about a few rows from the current values.
    // In mode 1, for example, the object-versus-background row is hidden again when the background
    // is subtracted.
    UpdateTrackerProperties();
}

// Refills every row from the engine and then applies the edit state. Does nothing before Create or
// without an engine, so the refresh methods called here can count on their rows being there.
void PropWndTracker::UpdateTrackerProperties()
{
    if (!built_) return;
    ChannelEngine* e = Engine();
    if (!e) return;
    {
        Quiet quiet(*this);
        grid_.BeginUpdate();
        RefreshLedItems();
        RefreshMarkerItems();
        RefreshContourItems();
        RefreshVisualizations();
        RefreshSettingItems();
        grid_.EndUpdate();
    }
    // Comes last because the refills set read-only flags and buttons by engine state alone. With a
    // background ready, RefreshContourItems opens the background rows even in a locked window, and
    // this call closes them again.
    ApplyEditState(ChooseTrackerEditState(host_.EditInputs(source_)));
}

void PropWndTracker::ApplyEditState(TrackerEditState state)
{
    // Set first, since RefreshSendButtons and LimitMarkerSendButtons, called further down, read
    // it.
    editState_ = state;
    Quiet quiet(*this);
    grid_.BeginUpdate();
    const bool lock = state == TrackerEditState::kLocked || state == TrackerEditState::kReview;
    // Sets a row and everything below it. Colour check boxes have separate switches for the box
    // and the swatch, and the kind with a button has one more for sending, so read-only alone
    // would not cover them. The lambda receives itself as an argument in order to recurse.
    auto setTree = [](auto& self, PropItem& item, bool readOnly) -> void {
        item.SetReadOnly(readOnly);
        if (item.Kind() == PropKind::kColorCheckBox || item.Kind() == PropKind::kColorCheckButton) {
            item.SetCheckBoxActive(!readOnly);
            item.SetSwatchActive(!readOnly);
        }
        if (item.Kind() == PropKind::kColorCheckButton) item.EnableSendButton(!readOnly);
        for (const auto& child : item.Children()) self(self, *child, readOnly);
    };
    // Everything is opened first and then closed selectively, so the result depends on the new
    // state only and not on the one before. Rows that must stay closed even in an open window are
    // closed again in the last branch.
    for (std::uint32_t kind : {kTrkContour, kTrkLedProperties, kTrkLedColors, kTrkMarkerProperties, kTrkMarkerColors,
                               kTrkMoreMarkerColors, kTrkLedConnections, kTrkMarkerConnections, kTrkVisualizations})
        if (PropItem* cat = grid_.Find(TrackerCategoryId(kind))) setTree(setTree, *cat, false);
    ChannelEngine* e = Engine();
    const bool ready = e && e->Background().IsBackgroundReady();
    if (lock) {
        // Here the children are locked and not the category rows themselves.
        for (std::uint32_t kind : {kTrkContour, kTrkLedProperties, kTrkLedColors, kTrkMarkerProperties,
                                   kTrkMarkerColors, kTrkMoreMarkerColors})
            if (PropItem* cat = grid_.Find(TrackerCategoryId(kind)))
                for (const auto& child : cat->Children()) setTree(setTree, *child, true);
        // Only the counter and the two ends of each connection are locked. The name and the colour
        // stay editable, as they do not change what is connected.
        for (bool leds : {true, false}) {
            const std::uint32_t kind = leds ? kTrkLedConnections : kTrkMarkerConnections;
            const std::uint32_t base = leds ? 864 : 926;
            if (PropItem* counter = Item(kind, 0, leds ? 863 : 925)) counter->SetReadOnly(true);
            for (int n = 0; n <= 255; ++n)
                for (std::uint32_t p : {base + 2, base + 3})
                    if (PropItem* end = Item(kind, n, p)) end->SetReadOnly(true);
        }
        namespace setting = settings::setting;
        // The visualizations are locked row by row, not as a whole: settings not named here, such
        // as the number of track points, can still be changed.
        for (PropItem* item : {SettingItem(setting::kBodyTrackColour), SettingItem(setting::kShowTrackingWindow),
                               SettingItem(setting::kShowContour), PlainCheckItem(setting::kShowContour),
                               SettingItem(setting::kFillContour), PlainCheckItem(setting::kFillContour),
                               SettingItem(setting::kFillAllObjects)})
            if (item) setTree(setTree, *item, true);
        // One loop serves both lists; an index without a row gives null and is passed over.
        for (int i = 0; i < kTrackerMarkers; ++i)
            for (const settings::SettingRecord* inAverage : {&setting::kLedInAverage, &setting::kMarkerInAverage})
                if (PropItem* object = SettingItem(*inAverage, i)) object->SetReadOnly(true);
        // The check box of the centre of gravity stays usable; only its colour and its sending are
        // closed.
        if (PropItem* centre = SettingItem(setting::kShowCentGrav)) {
            centre->SetSwatchActive(false);
            centre->EnableSendButton(false);
        }
        // Filling all objects is switched off in the engine and the row is cleared to match, so
        // the two agree while the row cannot be edited. Nothing is saved here.
        if (e) {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Display().SetFillAllObjects(false);
        }
        if (PropItem* fill = SettingItem(setting::kFillAllObjects)) fill->SetCheck(false);
        // In review an existing background image may still be looked at, so the row is opened
        // again with only its Show button, and that only if an image is ready.
        if (state == TrackerEditState::kReview)
            if (PropItem* bg = Item(kTrkContour, 0, 801)) {
                bg->SetReadOnly(false);
                bg->EnableButton(1, false);
                bg->EnableButton(2, ready);
                bg->EnableButton(3, false);
            }
    } else {
        // The opening pass above made this row editable regardless of the background; without a
        // ready image it has to be closed again.
        if (PropItem* use = SettingItem(settings::setting::kUseBackground)) use->SetReadOnly(!ready);
        if (PropItem* bg = Item(kTrkContour, 0, 801)) {
            bg->EnableButton(1, true);
            bg->EnableButton(2, ready);
            bg->EnableButton(3, ready);
        }
        for (int m = 0; m < kTrackerMarkers; ++m)
            if (PropItem* text = Item(MarkerKind(m), m, 921)) text->SetReadOnly(true);
        // The opening pass enabled every send button. This restores what the engine's state
        // allows, including the limit on markers.
        RefreshSendButtons();
        // In this state colours and tolerances can still be edited, but motion measure, LEDs and
        // markers can no longer be switched on or off.
        if (state == TrackerEditState::kSessions) {
            if (PropItem* motion = SettingItem(settings::setting::kMotionMeasure)) motion->SetCheckBoxActive(false);
            for (int i = 0; i < kTrackerLeds; ++i)
                if (PropItem* led = SettingItem(settings::setting::kLedActive, i)) led->SetCheckBoxActive(false);
            for (int m = 0; m < kTrackerMarkers; ++m)
                if (PropItem* marker = SettingItem(settings::setting::kMarkerActive, m))
                    marker->SetCheckBoxActive(false);
        }
    }
    grid_.EndUpdate();
    grid_.RedrawGrid();
}

// ---- Refilling ---------------------------------------------------------------------------

void PropWndTracker::RefreshLedItems()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    std::array<bool, kTrackerLeds> repaired{};
    namespace setting = settings::setting;
    // With pure colours the swatch shows a fixed colour per LED instead of the stored one. That is
    // why RefreshSettingItems leaves these rows out: it would put the stored colour back.
    const bool pure = GetSetting(setting::kLedPureColours, *e) != 0;
    for (int i = 0; i < kTrackerLeds; ++i) {
        PropItem* led = SettingItem(setting::kLedActive, i);
        SetSwatch(led, pure ? PureLedColor(i) : SwatchColour(GetSettingColour(setting::kLedActive, *e, i)));
        bool selected = GetSetting(setting::kLedActive, *e, i) != 0;
        if (!selected && e->Tracking().IsLedUsedByDynamicZone(i)) {
            // A dynamic zone follows it: the engine must track it.
            SetSetting(setting::kLedActive, *e, i, 1);
            e->Tracking().UpdateLedColorVectors();
            selected = repaired[static_cast<std::size_t>(i)] = true;
        }
        led->SetCheck(selected);
    }
    bool any = false;
    // The repairs are logged after the loop and saved once for all LEDs, not once for each.
    for (int i = 0; i < kTrackerLeds; ++i)
        if (repaired[static_cast<std::size_t>(i)]) {
            any = true;
            host_.Log("C940", "LED " + std::to_string(i + 1) + " of source " + std::to_string(source_ + 1) +
                                  " is selected again, since a dynamic zone follows it");
        }
    if (any) host_.SaveRecord(kRecordLeds, source_);
    RefreshConnectionBlocks(true);
}

void PropWndTracker::RefreshMarkerItems()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    for (int m = 0; m < kTrackerMarkers; ++m) RefreshMarkerItem(m);
    // Runs after all markers are refreshed, because a repair can select a marker that then counts
    // in the texts of the others.
    UpdateHsvIntersections();
    RefreshConnectionBlocks(false);
}

// Refills the rows of one marker and selects it again when a dynamic zone follows it. Such a
// repair is logged and saved at once, for this marker alone. The intersection texts are not
// updated here, so a caller that refreshes a single marker has to run UpdateHsvIntersections
// itself.
void PropWndTracker::RefreshMarkerItem(int m)
{
    ChannelEngine* e = Engine();
    if (!e) return;
    bool repaired = false;
    namespace setting = settings::setting;
    PropItem* marker = SettingItem(setting::kMarkerActive, m);
    const bool defaults = GetSetting(setting::kMarkerDefaultColours, *e) != 0;
    SetSwatch(marker, defaults ? DefaultMarkerColor(m) : SwatchColour(GetSettingColour(setting::kMarkerActive, *e, m)));
    // Fills the rows below the marker. It skips the marker's own row, whose swatch and check are
    // therefore set in this method.
    RefreshSettingItems(m);
    bool selected = GetSetting(setting::kMarkerActive, *e, m) != 0;
    if (!selected && e->Tracking().IsMarkerUsedByDynamicZone(m)) {
        SetSetting(setting::kMarkerActive, *e, m, 1);
        e->Tracking().MarkerTables().UpdateMarkerColorTable(m);
        selected = repaired = true;
    }
    marker->SetCheck(selected);
    if (repaired) {
        host_.Log("C940", "Marker " + std::to_string(m + 1) + " of source " + std::to_string(source_ + 1) +
                              " is selected again, since a dynamic zone follows it");
        host_.SaveRecord(kRecordMarkers, source_);
    }
}

// Writes for each selected marker which others its HSV ranges overlap. States and texts are
// collected under the engine lock and written to the grid after it is left. A marker that is not
// selected keeps its former text, and without an animal no text changes. The arrays have 12
// places, so kTrackerMarkers must not exceed 12.
void PropWndTracker::UpdateHsvIntersections()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    std::array<bool, 12> selected{};
    std::array<std::string, 12> texts;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        const auto rat = e->GetAnimal();
        if (!rat) return;
        for (int m = 0; m < kTrackerMarkers; ++m)
            selected[static_cast<std::size_t>(m)] = GetSetting(settings::setting::kMarkerActive, *e, m) != 0;
        for (int m = 0; m < kTrackerMarkers; ++m)
            if (selected[static_cast<std::size_t>(m)])
                texts[static_cast<std::size_t>(m)] = HsvIntersectionText(m, selected, [&rat](int a, int b) {
                    return HZN_TrackingFunctionMarkers::ColorsOverlap(*rat, a, b);
                });
    }
    for (int m = 0; m < kTrackerMarkers; ++m)
        if (selected[static_cast<std::size_t>(m)])
            if (PropItem* item = Item(MarkerKind(m), m, 921)) item->SetValueText(texts[static_cast<std::size_t>(m)]);
}

// Refills the blocks in place when their number still fits, which spares the removal and
// rebuilding of rows; otherwise it hands over to RebuildConnectionBlocks.
void PropWndTracker::RefreshConnectionBlocks(bool leds)
{
    int count = 0;
    if (ChannelEngine* e = Engine()) {
        std::lock_guard<ChannelEngine> guard(*e);
        count = (leds ? e->Tracking().LedConnections() : e->Tracking().MarkerConnections())->GetCount();
    }
    const std::uint32_t kind = leds ? kTrkLedConnections : kTrkMarkerConnections;
    const std::uint32_t base = leds ? 864 : 926;
    // Blocks are numbered from 0 without gaps, so two lookups suffice: for a count of 3, block 2
    // must exist and block 3 must not. With a count of 0 only the absence of block 0 matters. A
    // count above kMaxConnections always leads to a rebuild.
    const bool same = count <= kMaxConnections && (count == 0 || Item(kind, count - 1, base)) &&
                      !Item(kind, count, base);
    if (!same) {
        RebuildConnectionBlocks(leds);
        return;
    }
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    auto listAccess = leds ? e->Tracking().LedConnections() : e->Tracking().MarkerConnections();
    const CMrkConnect& list = *listAccess;
    const int objects = leds ? kTrackerLeds : kTrackerMarkers;
    // The rows are used without a null check because the comparison above has shown that blocks 0
    // to count - 1 are there.
    for (int n = 0; n < count; ++n) {
        Item(kind, n, base)->SetValueText(list.GetName(n));
        Rgb c;
        list.GetColor(n, c.r, c.g, c.b);
        SetSwatch(Item(kind, n, base + 1), c);
        // The ends use the same shift by two as in BuildConnectionBlock, so object 0 is choice 2
        // and an unset end is choice 1.
        const int ends[2] = {list.GetFirstMarker(n), list.GetSecondMarker(n)};
        for (int k = 0; k < 2; ++k)
            Item(kind, n, base + 2 + static_cast<std::uint32_t>(k))
                ->SetEnum(ends[k] >= 0 && ends[k] < objects ? ends[k] + 2 : 1);
    }
    Item(kind, 0, leds ? 863 : 925)->SetValueText(std::to_string(count));
}

// Needs the rows made by Create, since it uses them without a check; UpdateTrackerProperties makes
// sure of that. It looks at the engine only and not at the edit state, which has to be applied
// afterwards.
void PropWndTracker::RefreshContourItems()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    namespace setting = settings::setting;
    const bool ready = e->Background().IsBackgroundReady();
    SettingItem(setting::kUseBackground)->SetReadOnly(!ready);
    ShowObjectVsBackground(GetSetting(setting::kUseBackground, *e) != 0);
    PropItem* bg = Item(kTrkContour, 0, 801);
    bg->EnableButton(2, ready);
    bg->EnableButton(3, ready);
    bg->SetValueText(ready ? "Ready" : "No image");
    RefreshContourTreatment(GetSetting(setting::kContourTreatment, *e));
    RefreshSendButtons();
}

// The row is shown only in mode 1 and only while the background is not used. mode_ must therefore
// be up to date before this is called.
void PropWndTracker::ShowObjectVsBackground(bool useBackground)
{
    // The background subtracted leaves no object and background to compare.
    if (PropItem* polarity = SettingItem(settings::setting::kObjectVsBackground))
        polarity->SetHidden(useBackground || mode_ != 1);
}

// Shows or hides the two rows that depend on the contour treatment. The first one can also change
// its caption with the treatment; a null caption leaves the present one.
void PropWndTracker::RefreshContourTreatment(int treatment)
{
    const std::optional<TreatmentView> view = TreatmentViewOf(treatment);
    if (!view) return;  // a value the engine should not hold: the items stay
    PropItem* level = SettingItem(settings::setting::kBodyCloseContour);
    level->SetHidden(!view->show806);
    if (view->caption806) level->SetCaption(view->caption806);
    SettingItem(settings::setting::kBodyDetailFilter)->SetHidden(!view->show807);
}

// Shows the send buttons only for a live camera and a send mode other than 2, and sets each pushed
// or not from its own send setting, which is separate from the check box in the same row. A hidden
// button still gets its pushed state, so it is right when shown again.
void PropWndTracker::RefreshSendButtons()
{
    if (source_ != 0) return;
    ChannelEngine* e = Engine();
    if (!e) return;
    const bool live = host_.IsLiveCamera(source_);
    std::lock_guard<ChannelEngine> guard(*e);
    const bool shown = live && e->Source().GetCoordsSendMode() != 2;
    auto set = [shown](PropItem* item, bool pushed) {
        if (!item) return;
        item->SetButtonVisible(shown);
        item->SetButtonPushed(pushed);
    };
    set(SettingItem(settings::setting::kMotionMeasure), GetSetting(settings::setting::kSendMotionMeasure, *e) != 0);
    set(SettingItem(settings::setting::kShowCentGrav), GetSetting(settings::setting::kSendBodyCentGrav, *e) != 0);
    for (int i = 0; i < kTrackerLeds; ++i) {
        set(SettingItem(settings::setting::kLedActive, i), GetSetting(settings::setting::kSendLed, *e, i) != 0);
        if (PropItem* led = SettingItem(settings::setting::kLedActive, i))
            led->EnableSendButton(editState_ != TrackerEditState::kLocked);
    }
    for (int m = 0; m < kTrackerMarkers; ++m)
        set(SettingItem(settings::setting::kMarkerActive, m), GetSetting(settings::setting::kSendMarker, *e, m) != 0);
    // Called with the engine lock still held, and the method takes that lock once more, so the
    // lock has to be one that the same thread can take repeatedly.
    LimitMarkerSendButtons();
}

// Decides from the set of markers now sending which send buttons may be used. It has to run again
// after each change of a marker's sending, because one marker can affect the buttons of the
// others. A locked or reviewing window disables them all, whatever the rule allows.
void PropWndTracker::LimitMarkerSendButtons()
{
    if (source_ != 0) return;
    ChannelEngine* e = Engine();
    if (!e) return;
    std::array<bool, 12> sending{};
    {
        std::lock_guard<ChannelEngine> guard(*e);
        for (int m = 0; m < kTrackerMarkers; ++m)
            sending[static_cast<std::size_t>(m)] = GetSetting(settings::setting::kSendMarker, *e, m) != 0;
    }
    const std::array<bool, 12> enabled = MarkerSendButtonsEnabled(sending);
    const bool locked = editState_ == TrackerEditState::kLocked || editState_ == TrackerEditState::kReview;
    for (int m = 0; m < kTrackerMarkers; ++m)
        if (PropItem* marker = SettingItem(settings::setting::kMarkerActive, m))
            marker->EnableSendButton(!locked && enabled[static_cast<std::size_t>(m)]);
}

void PropWndTracker::RefreshVisualizations()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    EngineDisplay& d = e->Display();
    // The number of points means nothing while the whole track is shown, and in mode 0 there is no
    // track.
    SettingItem(settings::setting::kTrackPointsToShow)->SetHidden(d.IsShowWholeTrack() || mode_ == 0);
}

// ---- From the main frame and other windows ------------------------------------------------

void PropWndTracker::BackgroundReady()
{
    if (!built_) return;
    Quiet quiet(*this);
    const bool locked = editState_ == TrackerEditState::kLocked;
    if (PropItem* use = SettingItem(settings::setting::kUseBackground)) use->SetReadOnly(locked);
    if (PropItem* bg = Item(kTrkContour, 0, 801)) {
        // Show is enabled in every edit state, while Delete stays closed in a locked or reviewing
        // window. The Capture button is left as it was.
        bg->EnableButton(2, true);
        bg->EnableButton(3, !locked && editState_ != TrackerEditState::kReview);
        bg->SetValueText("Ready");
    }
    grid_.RedrawGrid();
}

// Puts the engine's present value into the row of one setting, for changes made outside this
// window. Only the value is shown anew, not a colour. Before Create there is no row and the call
// does nothing.
void PropWndTracker::ShowSetting(const settings::SettingRecord& setting)
{
    ChannelEngine* e = Engine();
    PropItem* item = SettingItem(setting);
    if (!e || !item) return;
    Quiet quiet(*this);
    ShowSettingValue(*item, setting, GetSetting(setting, *e));
}

// Changes only the check mark shown. The engine must already hold the new selection, because for a
// marker the intersection texts are worked out again from the engine and not from the argument.
void PropWndTracker::ShowObjectSelected(bool led, int object, bool selected)
{
    Quiet quiet(*this);
    PropItem* item = SettingItem(led ? settings::setting::kLedActive : settings::setting::kMarkerActive, object);
    if (item) item->SetCheck(selected);
    if (!led) UpdateHsvIntersections();
}

}  // namespace brennot::properties

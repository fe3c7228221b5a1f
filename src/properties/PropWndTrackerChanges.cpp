// The tracker window's handlers: a changed item routed by its kind, what
// each change does in the engine, the copies to the other sources that
// track, and the settings records saved.

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "properties/PropWndTracker.h"
#include "properties/SettingItems.h"
#include "properties/TrackerConnections.h"

namespace brennot::properties {

namespace {

// Routes each notification of the property grid into engine changes. OnGridNotify drops what
// arrives during a quiet scope; OnSettingItemChanged then gets the first look at a changed item
// and serves those built from a declared setting, and the rest is split by the kind in its id. A
// handler typically reads the item, changes the engine, corrects related rows quietly and saves a
// record. Where a value is spread to the other tracking sources, the saving waits until they
// agree. Engine locks are held in short scopes that end before a warning, a dialog or another
// window is called.
constexpr int kSourceSlots = 8;
// Compared with the string's size in OnTextEdited: a name of 50 passes, one of 51 is cut back to
// 50.
constexpr std::size_t kMaxNameLength = 50;

Rgb SwatchOf(const PropItem& item) { return {item.GetRed(), item.GetGreen(), item.GetBlue()}; }

// A caller that uses the list for more than one expression keeps the returned access in a local
// variable for as long as it holds the reference to the list.
platform::ScopedAccess<CMrkConnect> Connections(ChannelEngine& e, bool leds)
{
    return leds ? e.Tracking().LedConnections() : e.Tracking().MarkerConnections();
}

// Takes the engine lock for the read alone, so the result is a snapshot that callers compare after
// the lock is gone.
int ConnectionCount(ChannelEngine& e, bool leds)
{
    std::lock_guard<ChannelEngine> guard(e);
    return Connections(e, leds)->GetCount();
}

// With common settings, a connection added or removed at `source` goes to
// every other source that tracks: one whose count differs from `count` takes
// `change`(its engine, its slot), which returns its new count; its window and
// connection choices follow. True when every such source ends with `count`
// (or the settings are not common).
template <class Change>
bool SpreadConnectionChange(TrackerHost& host, int source, bool leds, int count, Change&& change)
{
    // Without common settings there is nobody to agree with, so the caller goes on to save its own
    // change.
    if (!host.CommonSettings()) return true;
    bool agree = true;
    for (int k = 0; k < kSourceSlots; ++k) {
        if (k == source || !host.SourceSupportsTracking(k)) continue;
        ChannelEngine* other = host.Engine(k);
        if (!other) continue;
        int theirs = ConnectionCount(*other, leds);
        // Say this source went from 3 connections to 4. A source with 3 takes the change and
        // agrees with 4; one that already has 4 is left as it is; one with 1 only reaches 2, so
        // the result is false and the callers save nothing. The loop still goes on to the
        // remaining sources.
        if (theirs != count) theirs = change(*other, k);
        agree = agree && theirs == count;
        if (PropWndTracker* w = host.TrackerWindow(k)) w->RebuildConnectionBlocks(leds);
        host.RefreshConnectionChoices(k);
    }
    return agree;
}

}  // namespace

void PropWndTracker::OnGridNotify(int code, zorvui::PropItemId id)
{
    // The engine is tested here once for the handlers below, which dereference Engine() without a
    // test of their own. A new way into them has to make the same check. The quiet count is what
    // keeps a refill from being taken for the user's input.
    if (quiet_ > 0 || !built_ || Engine() == nullptr) return;
    if (code == kNotifyValueChanged) {
        OnItemValueChanged(id);
        // Drawn after the handler has finished, so rows it corrected quietly, or a value it
        // refused and put back, are covered by the same redraw.
        grid_.RedrawGrid();
    } else if (code == kNotifyTextEdited) {
        OnTextEdited(id);
    } else if (code == kNotifySelectionChanged) {
        // A connection is chosen by its name row; the other rows (the
        // counter with its buttons among them) leave the choice as it is.
        const std::uint32_t kind = zorvui::ItemIdGroup(id), property = zorvui::ItemIdIndex(id);
        const int object = static_cast<int>(zorvui::ItemIdCode(id));
        if (kind == kTrkLedConnections && property == 864) selectedLedConnection_ = object;
        if (kind == kTrkMarkerConnections && property == 926) selectedMarkerConnection_ = object;
    }
}

void PropWndTracker::OnItemValueChanged(zorvui::PropItemId id)
{
    // Declared settings come first. A false result also covers clicks on a declared item that
    // belong to the window itself, such as a send button, and these go on to the switch below.
    if (OnSettingItemChanged(id)) return;
    // An item id carries three parts: the group selects the handler, the code is the LED, marker
    // or connection position, and the index is the property within that group.
    const std::uint32_t kind = zorvui::ItemIdGroup(id);
    const int object = static_cast<int>(zorvui::ItemIdCode(id));
    const std::uint32_t property = zorvui::ItemIdIndex(id);
    switch (kind) {
    case kTrkContour: OnContourValueChanged(property); break;
    case kTrkLedColors: OnLedItemsValueChanged(object, property); break;
    case kTrkMarkerColors:
    case kTrkMoreMarkerColors: OnMarkerItemsValueChanged(object, property); break;
    case kTrkLedConnections: OnConnectionValueChanged(true, object, property); break;
    case kTrkMarkerConnections: OnConnectionValueChanged(false, object, property); break;
    case kTrkVisualizations: OnVisualizationValueChanged(object, property); break;
    default: break;
    }
}

// Looks the id up in settingItems_ and sorts out which part of the item was used: a send button
// goes back to the caller as false, a colour swatch goes to OnSettingColourClicked, and only then
// is a value read. After the value is set, the follow-up work runs in order: dependent rows,
// sharing, the twin check box, colours, redraw, tracking, and the save last. True means nobody
// else should handle the id, even if nothing was changed.
bool PropWndTracker::OnSettingItemChanged(zorvui::PropItemId id)
{
    for (const BuiltSetting& b : settingItems_) {
        if (b.id != id) continue;
        PropItem* item = grid_.Find(id);
        // A listed setting whose item is no longer in the grid counts as handled, so the routing
        // by kind does not try it again.
        if (!item) return true;
        // A send button beside the check box is the window's own.
        if (b.setting->itemKind == settings::SettingItemKind::kCheckButton && item->IsButtonClicked()) return false;
        ChannelEngine& e = *Engine();
        namespace setting = settings::setting;
        // An LED's or marker's row: its check, its colour picked from the
        // video and its send button (OnObjectItemChanged).
        if (b.setting == &setting::kLedActive || b.setting == &setting::kMarkerActive) return false;
        // The centre of gravity's send button is no drawing setting.
        if (b.setting == &setting::kShowCentGrav && !b.plain && !item->IsColorClicked() && item->IsButtonClicked())
            return false;
        // The swatch is tested before the value is read, so a colour click never writes the item's
        // value. The plain check box of a flag is left out because the colour belongs to the
        // flag's other item.
        if (!b.plain && settings::HasSettingColour(*b.setting) && item->IsColorClicked()) {
            OnSettingColourClicked(*b.setting, b.index, *item);
            return true;
        }
        // A declared item without a value has nothing to set or save here, yet it is still this
        // method's item.
        if (!settings::HasSettingValue(*b.setting)) return true;
        const int value = b.plain ? (item->GetCheck() ? 1 : 0) : SettingValueOf(*item, *b.setting);
        const int index = b.index;
        // A smallest and largest object size: the smallest stays at most the
        // largest, and the other one follows.
        const settings::SettingRecord* minSize = nullptr;
        const settings::SettingRecord* maxSize = nullptr;
        if (b.setting == &setting::kLedMinArea || b.setting == &setting::kLedMaxArea) {
            minSize = &setting::kLedMinArea;
            maxSize = &setting::kLedMaxArea;
        } else if (b.setting == &setting::kMarkerMinSize || b.setting == &setting::kMarkerMaxSize) {
            minSize = &setting::kMarkerMinSize;
            maxSize = &setting::kMarkerMaxSize;
        }
        if (minSize) {
            const bool minimum = b.setting == minSize;
            // The side the user moved supplies the new value and the engine supplies the other.
            // With the minimum moved to 40 while the engine's maximum is 30, the call gets 40, 30
            // and true, the flag saying which of the two was moved.
            const SizeLimits s = KeepMinBelowMax(minimum ? value : GetSetting(*minSize, e, index),
                                                 minimum ? GetSetting(*maxSize, e, index) : value, minimum);
            SetSetting(*minSize, e, index, s.minimum);
            SetSetting(*maxSize, e, index, s.maximum);
            // Both sliders are rewritten from what the engine now holds. Without the quiet scope,
            // showing the partner's value could come back as a user change and start this handler
            // again.
            Quiet quiet(*this);
            for (const settings::SettingRecord* size : {minSize, maxSize})
                if (PropItem* shown = SettingItem(*size, index))
                    ShowSettingValue(*shown, *size, GetSetting(*size, e, index));
        } else {
            SetSetting(*b.setting, e, index, value);
        }
        // A list's description tells what its value does.
        if (b.setting->itemKind == settings::SettingItemKind::kChoice)
            if (const char* description = SettingValueDescription(*b.setting, GetSetting(*b.setting, e, index)))
                item->SetDescription(description);
        // The contour rows that these show or hide.
        if (b.setting == &setting::kUseBackground) ShowObjectVsBackground(value != 0);
        if (b.setting == &setting::kContourTreatment) {
            Quiet quiet(*this);
            RefreshContourTreatment(GetSetting(setting::kContourTreatment, e));
        }
        // A shared setting ends here, because ShareWithTrackingSources does its own saving. None
        // of the steps below run for it, so a follow-up that a shared setting needs has to stand
        // above this line. The value passed on is read back from the engine, not taken from the
        // item.
        if (b.setting->copiedToTrackingSources) {
            ShareWithTrackingSources(*b.setting, GetSetting(*b.setting, e, index));
            return true;
        }
        // The whole track has no number of points to show.
        if (b.setting == &setting::kShowWholeTrack)
            if (PropItem* points = SettingItem(setting::kTrackPointsToShow)) points->SetHidden(value != 0);
        // A flag's two items show it alike.
        if (PropItem* other = b.plain ? SettingItem(*b.setting) : PlainCheckItem(*b.setting)) {
            // Quiet, because ticking the twin item would otherwise bring the same change through
            // this handler a second time.
            Quiet quiet(*this);
            other->SetCheck(value != 0);
        }
        // Pure LED or default marker colours: the objects take those colours.
        if (b.setting == &setting::kLedPureColours) ApplyPureLedColours(value != 0);
        if (b.setting == &setting::kMarkerDefaultColours) ApplyMarkerDefaultColours(value != 0);
        // A drawing setting: the track drawn afresh with it.
        if (b.setting->binaryRecord == kRecordVisualization && e.Source().IsVideoViewOpen()) {
            std::lock_guard<ChannelEngine> guard(e);
            e.Display().RedrawTrack();
        }
        // A marker's threshold or colour model: the markers tracked afresh.
        if (b.setting->binaryRecord == kRecordMarkers || b.setting->binaryRecord == kRecordMarkerHsv)
            ReapplyTracking(source_, false);
        if (b.setting->binaryRecord == kRecordMarkerHsv) UpdateHsvIntersections();
        // Saves the setting's own record. The object colours that a ticked pure or default flag
        // assigns have already been saved by the two Apply methods.
        host_.SaveRecord(b.setting->binaryRecord, source_);
        return true;
    }
    return false;
}

void PropWndTracker::OnSettingColourClicked(const settings::SettingRecord& setting, int index, PropItem& item)
{
    // The click mark is cleared before the dialog opens, so a cancelled dialog leaves none behind
    // and the next change of this item is not read as another colour click.
    item.SetColorClicked(false);
    // The id is copied while the item certainly exists. After the dialog only the id is used,
    // never the reference.
    const zorvui::PropItemId id = item.Id();
    const std::optional<Rgb> color = host_.ChooseColor(SwatchOf(item));
    if (!color) return;
    ChannelEngine& e = *Engine();
    SetSettingColour(setting, e, index, {color->r, color->g, color->b});
    // The colour is read back so that the swatch and the 3D view show what the engine kept rather
    // than what was picked.
    const settings::SettingRgb kept = GetSettingColour(setting, e, index);
    // The dialog may have let the grid be rebuilt: the item found again.
    if (PropItem* again = grid_.Find(id)) again->SetColor(kept[0], kept[1], kept[2]);
    if (e.Source().IsVideoViewOpen()) {
        std::lock_guard<ChannelEngine> guard(e);
        e.Display().RedrawTrack();
    }
    // An object's track and centre colours are its colours in the 3D view
    // (a marker's centre is its point there); the group view draws the tracks.
    namespace declared = settings::setting;
    const Rgb shown{kept[0], kept[1], kept[2]};
    if (&setting == &declared::kLedTrackColour || &setting == &declared::kLedCentGravColour ||
        &setting == &declared::kMarkerTrackColour)
        host_.Set3DMarkerColor(index, shown);
    if (&setting == &declared::kMarkerCentGravColour) host_.Set3DMarkerPointColor(index, shown);
    if (&setting == &declared::kLedTrackColour || &setting == &declared::kMarkerTrackColour)
        host_.RepaintGroupTrackView();
    // A colour may live in another record than the setting's value, so the record is asked for by
    // colour and not taken from binaryRecord.
    host_.SaveRecord(settings::SettingColourRecord(setting), source_);
}

// Unticking gives no earlier colours back: with `pure` false the loop only unhides the rows, the
// LEDs keep the colours they have, and nothing is saved here. An LED without a row still gets its
// colour in the engine.
void PropWndTracker::ApplyPureLedColours(bool pure)
{
    ChannelEngine& e = *Engine();
    Quiet quiet(*this);
    for (int i = 0; i < kTrackerLeds; ++i) {
        PropItem* led = SettingItem(settings::setting::kLedActive, i);
        if (led) led->SetHidden(false);
        if (!pure) continue;
        const Rgb c = PureLedColor(i);
        SetSettingColour(settings::setting::kLedActive, e, i, {c.r, c.g, c.b});
        if (led) led->SetColor(c.r, c.g, c.b);
    }
    // The call takes no LED number, so one call after the loop serves all the colours set in it.
    // The marker counterpart takes a number and therefore runs inside its loop.
    e.Tracking().UpdateLedColorVectors();
    if (pure) host_.SaveRecord(kRecordLeds, source_);  // the colours live there
}

void PropWndTracker::ApplyMarkerDefaultColours(bool defaults)
{
    ChannelEngine& e = *Engine();
    Quiet quiet(*this);
    for (int m = 0; m < kTrackerMarkers; ++m) {
        PropItem* marker = SettingItem(settings::setting::kMarkerActive, m);
        if (marker) marker->SetHidden(false);
        if (defaults) {
            const Rgb c = DefaultMarkerColor(m);
            SetSettingColour(settings::setting::kMarkerActive, e, m, {c.r, c.g, c.b});
            if (marker) marker->SetColor(c.r, c.g, c.b);
        }
        // Runs for each marker whether the flag was ticked or unticked, while the colours
        // themselves change only when it was ticked.
        e.Tracking().MarkerTables().UpdateMarkerColorTable(m);
    }
    if (defaults) host_.SaveRecord(kRecordMarkers, source_);  // the colours live there
}

void PropWndTracker::OnTextEdited(zorvui::PropItemId id)
{
    const std::uint32_t kind = zorvui::ItemIdGroup(id), property = zorvui::ItemIdIndex(id);
    if (!((kind == kTrkLedConnections && property == 864) || (kind == kTrkMarkerConnections && property == 926)))
        return;
    PropItem* item = grid_.Find(id);
    // Text of up to the maximum length is left untouched, so the beep and the rewrite happen only
    // when there is something to cut.
    if (!item || item->EditText().size() <= kMaxNameLength) return;
    host_.Beep();
    item->SetEditText(item->EditText().substr(0, kMaxNameLength));
}

// ---- Object contour -----------------------------------------------------------------------

void PropWndTracker::OnContourValueChanged(std::uint32_t property)
{
    ChannelEngine& e = *Engine();
    PropItem* item = Item(kTrkContour, 0, property);
    if (!item) return;
    if (property == kTrackerBackgroundImage) OnBackgroundButton(item->GetPressedButton());
    // The motion measure's send button (its check box is the record's).
    if (property == settings::setting::kMotionMeasure.item && item->IsButtonClicked()) {
        // The button has a setting and a record of its own, separate from the check box on the
        // same row. The sent values are recounted after the setting is changed, so the count sees
        // the new state.
        SetSetting(settings::setting::kSendMotionMeasure, e, item->IsButtonPushed() ? 1 : 0);
        e.Tracking().RecountSentValues();
        host_.SaveRecord(settings::setting::kSendMotionMeasure.binaryRecord, source_);
    }
}

void PropWndTracker::OnBackgroundButton(int button)
{
    ChannelEngine& e = *Engine();
    PropItem* bg = Item(kTrkContour, 0, 801);
    switch (button) {
    case 1: {
        // The engine learns the background from its next frames and then
        // tells the main frame (BackgroundReady).
        e.Background().SetBackgroundLearning(true);
        break;
    }
    case 2: host_.ShowBackgroundImage(source_); break;
    case 3: {
        // Deleting the image withdraws everything that depends on it: the engine's ready flag, the
        // show and delete buttons (2 and 3), and the use of the background.
        e.Background().SetBackgroundReady(false);
        bg->EnableButton(2, false);
        bg->EnableButton(3, false);
        bg->SetValueText("No Image");
        PropItem* use = SettingItem(settings::setting::kUseBackground);
        {
            // Only the read-only change is quiet. The scope closes before the box is unticked, so
            // that untick can pass through OnSettingItemChanged, which turns the setting off in
            // the engine and updates the Object vs. Background row.
            Quiet quiet(*this);
            use->SetReadOnly(true);
        }
        use->SetCheck(false);  // its unchecking is a change of its own
        break;
    }
    default: break;
    }
}

// Works in two passes: the first sets the value on the other tracking sources, the second reads it
// back from all of them, this one included. Common settings are not asked for here, unlike for
// selections and connections. A source that does not track saves only its own record.
void PropWndTracker::ShareWithTrackingSources(const settings::SettingRecord& setting, int value)
{
    if (!host_.SourceSupportsTracking(source_)) {
        host_.SaveRecord(setting.binaryRecord, source_);
        return;
    }
    for (int k = 0; k < kSourceSlots; ++k) {
        if (k == source_ || !host_.SourceSupportsTracking(k)) continue;
        ChannelEngine* other = host_.Engine(k);
        // A source that already has the value is skipped together with its window; the second pass
        // still counts it.
        if (!other || GetSetting(setting, *other) == value) continue;
        SetSetting(setting, *other, value);
        if (PropWndTracker* w = host_.TrackerWindow(k)) w->ShowSetting(setting);
    }
    // Saved once every source that tracks carries the value.
    std::vector<int> tracking;
    for (int k = 0; k < kSourceSlots; ++k) {
        ChannelEngine* other = host_.Engine(k);
        if (!other || !host_.SourceSupportsTracking(k)) continue;
        // One deviating source stops the saving for all. If sources 0 and 2 hold 12 but source 5
        // kept 10, no record is written, not even for 0 and 2.
        if (GetSetting(setting, *other) != value) return;
        tracking.push_back(k);
    }
    for (int k : tracking) host_.SaveRecord(setting.binaryRecord, k);
}

// ---- LED and marker properties ------------------------------------------------------------

// ---- LED and marker items -----------------------------------------------------------------

void PropWndTracker::OnLedItemsValueChanged(int led, std::uint32_t property)
{
    if (led < 0 || led >= kTrackerLeds) return;
    if (property == settings::setting::kLedActive.item) {
        OnObjectItemChanged(true, led);
        ReapplyTracking(source_, true);
    }
}

void PropWndTracker::OnMarkerItemsValueChanged(int m, std::uint32_t property)
{
    // Markers are spread over two categories, so the kind has to be derived from the marker number
    // before the row can be found.
    if (m < 0 || m >= kTrackerMarkers || !Item(MarkerKind(m), m, property)) return;
    if (property == settings::setting::kMarkerActive.item) {
        OnObjectItemChanged(false, m);
        ReapplyTracking(source_, false);
    }
}

// One row holds three controls: the colour swatch, the send button and the check box. The clicked
// marks of the first two are tested in that order, and a change with neither mark is taken as a
// change of the check box.
void PropWndTracker::OnObjectItemChanged(bool led, int object)
{
    ChannelEngine& e = *Engine();
    const settings::SettingRecord& active = led ? settings::setting::kLedActive : settings::setting::kMarkerActive;
    PropItem* item = SettingItem(active, object);
    if (!item) return;
    const int record = led ? kRecordLeds : kRecordMarkers;
    if (item->IsColorClicked()) {
        item->SetColorClicked(false);
        bool fixed = false;
        fixed = GetSetting(led ? settings::setting::kLedPureColours : settings::setting::kMarkerDefaultColours, e) != 0;
        // While pure LED colours or default marker colours are on, the object's colour is fixed,
        // so the click is used up without opening the picker.
        if (fixed) return;
        // The callback changes only the swatch, and it finds the row anew on each call instead of
        // keeping a pointer. The engine gets a colour once, after the pick has been accepted.
        const std::optional<Rgb> picked = host_.PickColorFromVideo(
            source_, SwatchOf(*item), [this, &active, object](Rgb c) {
                if (PropItem* shown = SettingItem(active, object)) shown->SetColor(c.r, c.g, c.b);
            });
        if (!picked) return;
        item->SetColor(picked->r, picked->g, picked->b);
        SetSettingColour(active, e, object, {picked->r, picked->g, picked->b});
        if (led)
            e.Tracking().UpdateLedColorVectors();
        else
            e.Tracking().MarkerTables().UpdateMarkerColorTable(object);
        if (!led) {
            Quiet quiet(*this);
            RefreshMarkerItem(object);
        }
        host_.RefreshObjectChoices(source_);
        host_.SaveRecord(record, source_);
        return;
    }
    if (item->IsButtonClicked()) {
        const bool on = item->IsButtonPushed();
        const settings::SettingRecord& send = led ? settings::setting::kSendLed : settings::setting::kSendMarker;
        bool refused = false;
        {
            // The count and the change under one hold of the engine.
            std::lock_guard<ChannelEngine> guard(e);
            int sending = 0;
            for (int k = 0; k < send.count; ++k)
                if (k != object && GetSetting(send, e, k) != 0) ++sending;
            // The object itself is not counted, so kMaxSenders is the total allowed for its kind:
            // with one fewer of the others sending it may still be switched on, with kMaxSenders
            // of them it is refused. Switching off is not refused.
            refused = on && sending >= kMaxSenders;
            if (!refused) SetSetting(send, e, object, on ? 1 : 0);
        }
        if (refused) {
            Quiet quiet(*this);
            // The engine was not touched, so releasing the button is enough to bring the row back
            // in line, and nothing is saved.
            item->SetButtonPushed(false);
            return;
        }
        e.Tracking().RecountSentValues();
        {
            Quiet quiet(*this);
            LimitMarkerSendButtons();
        }
        host_.SaveRecord(send.binaryRecord, source_);
        return;
    }
    OnObjectSelectionChanged(led, object, *item);
}

void PropWndTracker::OnObjectSelectionChanged(bool led, int object, PropItem& item)
{
    ChannelEngine& e = *Engine();
    const bool selected = item.GetCheck();
    const bool common = host_.CommonSettings();
    // Only unticking can be refused, since an event or a dynamic zone may still use the object.
    // This is settled before the engine is changed, so a refusal only has to tick the box again.
    if (!selected) {
        std::string refusal;
        refusal = led ? UntickRefusal(true, e.Tracking().IsLedUsedByEvent(object),
                                      e.Tracking().IsLedUsedByDynamicZone(object))
                      : UntickRefusal(false, e.Tracking().IsMarkerUsedByEvent(object),
                                      e.Tracking().IsMarkerUsedByDynamicZone(object));
        if (!refusal.empty()) {
            host_.Warn(refusal);
            Quiet quiet(*this);
            item.SetCheck(true);
            return;
        }
    }
    if (!led) item.SetExpanded(selected);
    const Rgb c = SwatchOf(item);
    const settings::SettingRecord& active = led ? settings::setting::kLedActive : settings::setting::kMarkerActive;
    SetSetting(active, e, object, selected ? 1 : 0);
    if (led) {
        // A newly selected LED takes the colour its row shows, which has to be in the engine
        // before the colour vectors are updated.
        if (selected) SetSettingColour(active, e, object, {c.r, c.g, c.b});
        e.Tracking().UpdateLedColorVectors();
    } else {
        e.Tracking().MarkerTables().UpdateMarkerColorTable(object);
    }
    if (!led) UpdateHsvIntersections();
    e.Tracking().RecountSentValues();
    host_.RefreshObjectChoices(source_);
    if (common) {
        // Has to come before SaveSelection, which compares the selections of all tracking sources
        // and saves none of them while one still differs.
        PropagateSelection(led, object, selected);
        host_.RefillAnalysisObjectChoices();
    }
    host_.Set3DConnection(source_, object, selected);
    SaveSelection(led);
}

void PropWndTracker::SaveSelection(bool led)
{
    const int record = led ? kRecordLeds : kRecordMarkers;
    if (!host_.CommonSettings()) {
        host_.SaveRecord(record, source_);
        return;
    }
    // Saved once every source that tracks has the same selection.
    std::vector<int> tracking;
    // Optional, so that "no source looked at yet" differs from a source with nothing selected,
    // which is a valid selection to compare with.
    std::optional<std::vector<bool>> first;
    for (int k = 0; k < kSourceSlots; ++k) {
        ChannelEngine* other = host_.Engine(k);
        if (!other || !host_.SourceSupportsTracking(k)) continue;
        std::vector<bool> selection;
        selection.reserve(led ? kTrackerLeds : kTrackerMarkers);
        for (int i = 0; i < (led ? kTrackerLeds : kTrackerMarkers); ++i)
            selection.push_back(
                GetSetting(led ? settings::setting::kLedActive : settings::setting::kMarkerActive, *other, i) != 0);
        // Whole selections are compared, not just the object that changed. If source 0 has LEDs 0
        // and 1 selected and source 2 only LED 0, the method returns without saving any record or
        // the analysis parameters.
        if (!first)
            first = selection;
        else if (*first != selection)
            return;
        tracking.push_back(k);
    }
    for (int k : tracking) host_.SaveRecord(record, k);
    host_.RefillAnalysisObjectChoices();
    host_.SaveAnalysisParameters();
}

void PropWndTracker::PropagateSelection(bool led, int object, bool selected)
{
    for (int k = 0; k < kSourceSlots; ++k) {
        if (k == source_ || !host_.SourceSupportsTracking(k)) continue;
        ChannelEngine* other = host_.Engine(k);
        if (!other) continue;
        const settings::SettingRecord& active = led ? settings::setting::kLedActive : settings::setting::kMarkerActive;
        // A source already in the wanted state is passed over, which also spares it the tracking
        // reset below. Only the selection is copied; the object's colour in the other source stays
        // its own.
        if ((GetSetting(active, *other, object) != 0) == selected) continue;
        SetSetting(active, *other, object, selected ? 1 : 0);
        if (led)
            other->Tracking().UpdateLedColorVectors();
        else
            other->Tracking().MarkerTables().UpdateMarkerColorTable(object);
        ReapplyTracking(k, led);
        if (PropWndTracker* w = host_.TrackerWindow(k)) w->ShowObjectSelected(led, object, selected);
        host_.RefreshObjectChoices(k);
    }
}

void PropWndTracker::ReapplyTracking(int source, bool leds)
{
    ChannelEngine* e = host_.Engine(source);
    if (!e) return;
    // One hold of the lock covers the areas, the reset and the overlay, so other users of this
    // lock do not see the new areas with the old tracking state.
    std::lock_guard<ChannelEngine> guard(*e);
    if (leds) {
        e->Tracking().UpdateLedColorVectors();
        e->Tracking().ApplyTrackingAreaToLeds();
    } else {
        e->Tracking().ApplyTrackingAreaToMarkers();
    }
    e->Tracking().ResetTracking();
    e->Display().ClearOverlay(e->Source().IsVideoViewOpen());
}

// ---- Connections --------------------------------------------------------------------------

void PropWndTracker::OnConnectionValueChanged(bool leds, int n, std::uint32_t property)
{
    const std::uint32_t kind = leds ? kTrkLedConnections : kTrkMarkerConnections;
    // The rows of a connection count up from its name row: base is the name, +1 the colour, +2 the
    // first end and +3 the second. For LEDs that makes 864 to 867, for markers 926 to 929. The row
    // just below the base, 863 or 925, holds the add and remove buttons.
    const std::uint32_t base = leds ? 864 : 926;
    PropItem* item = Item(kind, n, property);
    if (!item) return;
    if (property == (leds ? 863u : 925u)) {
        if (item->GetPressedButton() == 1) AddConnection(leds);
        if (item->GetPressedButton() == 2) RemoveSelectedConnection(leds);
        return;
    }
    ChannelEngine& e = *Engine();
    const int record = leds ? kRecordLedConnection : kRecordMarkerConnection;
    if (property == base) {
        const std::string name = item->ValueText();
        std::string refusal, old;
        {
            // The name is checked and set under one hold, so the list cannot change in between.
            // The list access is declared after the guard and is therefore released before it; the
            // warning comes after both.
            std::lock_guard<ChannelEngine> guard(e);
            auto listAccess = Connections(e, leds);
            CMrkConnect& list = *listAccess;
            old = list.GetName(n);
            refusal = ConnectionNameRefusal(list, n, name);
            if (refusal.empty()) list.SetName(n, name);
        }
        if (!refusal.empty()) {
            host_.Warn(refusal);
            item->SetValueText(old);
            return;
        }
        host_.RefreshConnectionChoices(source_);
    } else if (property == base + 1) {
        if (!item->IsColorClicked()) return;
        item->SetColorClicked(false);
        Rgb initial;
        {
            std::lock_guard<ChannelEngine> guard(e);
            Connections(e, leds)->GetColor(n, initial.r, initial.g, initial.b);
        }
        // Opened between two separate holds of the lock, so the engine is not blocked while the
        // user is choosing.
        const std::optional<Rgb> c = host_.ChooseColor(initial);
        if (!c) return;
        {
            std::lock_guard<ChannelEngine> guard(e);
            Connections(e, leds)->SetColor(n, c->r, c->g, c->b);
        }
        item->SetColor(c->r, c->g, c->b);
    } else if (property == base + 2 || property == base + 3) {
        const int end = property == base + 2 ? 1 : 2;
        // The choice list is offset by two from the object number: entry 2 is object 0 and entry 5
        // is object 3, while entry 1 gives -1, no object. The refusal branch below maps back the
        // same way, with entry 1 for an end that was not set.
        const int object = item->GetEnum() - 2;
        std::string refusal;
        int old = -1;
        {
            std::lock_guard<ChannelEngine> guard(e);
            auto listAccess = Connections(e, leds);
            CMrkConnect& list = *listAccess;
            old = end == 1 ? list.GetFirstMarker(n) : list.GetSecondMarker(n);
            refusal = ConnectionEndRefusal(list, n, end, object);
            if (refusal.empty()) end == 1 ? list.SetFirstMarker(n, object) : list.SetSecondMarker(n, object);
        }
        if (!refusal.empty()) {
            host_.Warn(refusal);
            Quiet quiet(*this);
            item->SetEnum(old >= 0 ? old + 2 : 1);
            return;
        }
        // Only the ends of a connection go to the other sources; its name and colour are changed
        // for this source alone.
        if (host_.CommonSettings()) {
            for (int k = 0; k < kSourceSlots; ++k) {
                if (k == source_ || !host_.SourceSupportsTracking(k)) continue;
                ChannelEngine* other = host_.Engine(k);
                if (!other) continue;
                {
                    std::lock_guard<ChannelEngine> guard(*other);
                    auto listAccess = Connections(*other, leds);
                    CMrkConnect& list = *listAccess;
                    // Positions run from 0 to the count less one, so a source with 3 connections
                    // has no position 3 and is skipped, without a window refresh or a save.
                    if (n >= list.GetCount()) continue;
                    end == 1 ? list.SetFirstMarker(n, object) : list.SetSecondMarker(n, object);
                }
                if (PropWndTracker* w = host_.TrackerWindow(k)) {
                    // The quiet scope is opened on the other window, because it is that window's
                    // rows that are refilled.
                    Quiet quiet(*w);
                    w->RefreshConnectionBlocks(leds);
                }
                host_.SaveRecord(record, k, n);
            }
        }
    } else {
        return;
    }
    // Reached only after an accepted change: refusals, cancelled dialogs and unknown rows have
    // returned before. The connection's position selects which record of that type is saved.
    host_.SaveRecord(record, source_, n);
}

void PropWndTracker::AddConnection(bool leds)
{
    ChannelEngine& e = *Engine();
    // The qualified name calls the free function that changes the engine; without it the name
    // would find this member.
    if (!properties::AddConnection(e, leds, source_)) {
        host_.Warn("No more connections can be added: a source holds at most " + std::to_string(kMaxConnections) +
                   " connections of a kind.");
        return;
    }
    // Counted after the addition, as this is the number the other sources have to reach.
    const int count = ConnectionCount(e, leds);
    RebuildConnectionBlocks(leds);
    host_.RefreshConnectionChoices(source_);
    const bool agree = SpreadConnectionChange(host_, source_, leds, count, [leds](ChannelEngine& other, int k) {
        properties::AddConnection(other, leds, k);
        return ConnectionCount(other, leds);
    });
    // The whole file: the new connection has no record of its own yet.
    if (agree) host_.SaveExperimentSettings();
}

void PropWndTracker::RemoveSelectedConnection(bool leds)
{
    const int n = SelectedConnection(leds);
    if (n < 0) return;
    // Runs once for this source and then for each other source that needs it. The position is
    // captured by value because the stored selection is cleared before the first removal. A
    // missing engine gives -1, which no real count equals.
    auto removeOn = [this, leds, n](int source) {
        ChannelEngine* e = host_.Engine(source);
        if (!e) return -1;
        // The removal returns the events it affected, and their statistics are cleared for the
        // source it ran on.
        for (int event : RemoveConnection(*e, leds, n)) host_.ClearEventStatistics(source, event);
        {
            std::lock_guard<ChannelEngine> guard(*e);
            if (e->Source().IsVideoViewOpen()) e->Display().RedrawTrack();
        }
        return ConnectionCount(*e, leds);
    };
    (leds ? selectedLedConnection_ : selectedMarkerConnection_) = -1;
    const int count = removeOn(source_);
    grid_.ClearSelection();
    RebuildConnectionBlocks(leds);
    host_.RefreshConnectionChoices(source_);
    const bool agree = SpreadConnectionChange(host_, source_, leds, count,
                                              [&](ChannelEngine&, int k) { return removeOn(k); });
    if (agree) host_.SaveExperimentSettings();
}

// ---- Visualisations -----------------------------------------------------------------------

void PropWndTracker::OnVisualizationValueChanged(int object, std::uint32_t property)
{
    // The drawing settings are declared (OnSettingItemChanged); this row is
    // the centre of gravity's send button.
    if (property != settings::setting::kShowCentGrav.item) return;
    ChannelEngine& e = *Engine();
    PropItem* item = Item(kTrkVisualizations, object, property);
    if (!item || !item->IsButtonClicked()) return;
    // The send button has a setting and a record of its own, so sending the centre of gravity can
    // be switched without changing whether it is drawn.
    SetSetting(settings::setting::kSendBodyCentGrav, e, item->IsButtonPushed() ? 1 : 0);
    e.Tracking().RecountSentValues();
    host_.SaveRecord(settings::setting::kSendBodyCentGrav.binaryRecord, source_);
}

}  // namespace brennot::properties

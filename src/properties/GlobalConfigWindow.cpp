/*
 * Builds the grid of global settings, fills it from the program's state and carries each change
 * back to the sources, the saved records and the equipment connection. Create builds the rows,
 * then fills them, and only then sets which are visible and enabled. Edits come back through
 * OnGridNotify, which sends rows with a declared setting record to the two Apply methods and
 * handles the remaining rows itself. The flag updating_ marks values written by the code, so that
 * their notifications are not taken for edits. Values that a source may adjust, such as rates and
 * the averaging interval, are read back after a change, so the row shows what is in force.
 */
#include "properties/GlobalConfigWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <span>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/sources/SourceChannel.h"
#include "properties/SettingItems.h"
#include "settings/SettingRecord.h"

namespace brennot::properties {

namespace {

// A NetBIOS name has 16 bytes, the last of which is the service type, so 15 are left for the text.
// The limit is applied while typing, by the row's validator and once more when the value is taken.
constexpr std::size_t kNetBiosNameLength = 15;
constexpr const char* kEquipmentName = "TDT";

// The records a change rewrites.
constexpr std::uint16_t kRecordSender = 10060;

std::string Format(const char* format, int a, int b)
{
    // Two integers of at most 11 characters each and the " x " between them need 25 characters,
    // well within the buffer.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

void Category(PropItem& c) { c.SetColors(kCategoryCaptionRgb, kCategoryValueRgb, 0x000000); }

using settings::SettingRecord;
using settings::SettingScope;
namespace setting = settings::setting;

/// The declared setting whose row is `id`, or null.
const SettingRecord* GlobalSetting(std::span<const SettingRecord* const> all, PropItemId id)
{
    // Window and row must both match, so a record that belongs to another window is passed over
    // even if its row has the same number.
    for (const SettingRecord* s : all)
        if (s->window == settings::SettingWindow::kGlobalConfig && s->item == id) return s;
    return nullptr;
}

/// The layer transparencies, in the order of the drawn layers (arenas and
/// zones, trajectories, objects).
constexpr std::array<const SettingRecord*, 3> kLayerTransparencies{
    &setting::kSceneTransparency, &setting::kTrajectoryTransparency, &setting::kObjectTransparency};

template <typename F>
void ForEveryEngine(const settings::SettingsContext& ctx, F&& f)
{
    // Source slots may have gaps, so an empty one is skipped and does not end the loop. No engine
    // lock is taken here; a function that needs one takes it itself.
    for (int s = 0; s < kMaxSources; ++s) {
        if (ChannelEngine* e = ctx.Engine(s)) {
            f(*e, s);
        }
    }
}

}  // namespace

// Option 1 has no case of its own: it and every number outside 2 to 6 give 30.
int RecordingRateOfOption(int option)
{
    switch (option) {
    case 2: return 15;
    case 3: return 10;
    case 4: return 5;
    case 5: return 2;
    case 6: return 1;
    default: return 30;
    }
}

// The inverse of RecordingRateOfOption, found by trying its options: 10 fps matches at option 3. A
// rate that is not listed, such as 25, gives option 1, which stands for 30; a caller that must
// tell the two apart converts the option back and compares.
int OptionOfRecordingRate(int fps)
{
    for (int option = 1; option <= 6; ++option) {
        if (RecordingRateOfOption(option) == fps) {
            return option;
        }
    }
    return 1;
}

GlobalConfigWindow::GlobalConfigWindow(GlobalConfigPorts& ports) : ports_(ports)
{
    // The callback keeps a pointer to this window, so the window must stay at its address for as
    // long as the grid can notify.
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

void GlobalConfigWindow::Create(int trackingMode)
{
    updating_ = true;
    Build();
    // While the ports are not ready the rows exist but hold no values, and OnGridNotify ignores
    // changes to them.
    if (ports_.Ready()) {
        Update();
        updating_ = true;
        // Runs after Update because it reads the check mark of the interrupt row, which Update has
        // just filled in, to decide whether the delay row shows.
        UpdateItemsForTrackingMode(trackingMode);
        LockExperimentBoundItems();
    }
    updating_ = false;
}

// Clears the grid and adds the rows without the current values, which Update supplies. Which rows
// exist depends on the configuration, so code that looks up a row from only one of the branches
// must expect null.
void GlobalConfigWindow::Build()
{
    const bool photometry = ports_.PhotometryMode();
    const bool cameras = ports_.CameraConfiguration();
    grid_.BeginUpdate();
    grid_.Clear();

    PropItem& file = grid_.AddCategory(kGlobalFile, "File");
    file.SetDescription("File global parameters");
    Category(file);
    // With cameras the rate and the resolution can be chosen; with files they are plain rows that
    // show what the file has. The two kinds have different row ids, and only one pair exists at a
    // time.
    if (cameras) {
        AddSettingItem(grid_, &file, setting::kCameraFrameRate.item, setting::kCameraFrameRate);
        grid_.AddEnum(&file, kGlobalResolution, "Frame Resolution", 0).SetDescription("Frame Resolution");
    } else {
        grid_.AddPlain(&file, kGlobalFileRate, "Frame Rate, fps").SetDescription("File frame rate");
        grid_.AddPlain(&file, kGlobalFileResolution, "Frame Resolution").SetDescription("Frame resolution");
    }
    PropItem& folder = grid_.AddThreeButton(&file, kGlobalRecFolder, "Rec Folder");
    folder.SetButtonCount(1);
    folder.SetButtonText(1, "...");
    folder.SetButtonTooltip(1, "Choose recording folder");
    folder.SetDescription("Change recording folder.");
    PropItem& rate = grid_.AddEnum(&file, kGlobalRecordingRate, "Recording Rate (fps)", 1);
    // The order must match RecordingRateOfOption, as the option number is the position plus one:
    // "5" is at index 3, so it becomes option 4, which that function turns back into 5.
    const char* rates[] = {"30", "15", "10", "5", "2", "1"};
    for (int i = 0; i < 6; ++i) {
        rate.AddOption(rates[i], i + 1);
    }
    rate.SetDescription(
        "Frame rate for recording .AVI and .DVT files and for sending coordinates to external "
        "equipment.");
    // The choices are added by Update, which asks the ports for them.
    PropItem& threads = grid_.AddEnum(&file, kGlobalRestartOption, "Processing Threads", 0);
    threads.SetDescription(
        "Number of threads that process each video frame (tracking and image filters). The change takes effect "
        "when the program is started again.");

    PropItem& comp = grid_.AddCategory(kGlobalCompression, "Compression");
    comp.SetDescription("Video compression");
    Category(comp);
    PropItem& quality = AddSettingItem(grid_, &comp, setting::kMpeg4Quality.item, setting::kMpeg4Quality);
    std::string qualityText = setting::kMpeg4Quality.description;
    if (photometry) {
        qualityText +=
            " Applicable for behavioral videos only. Photometry videos are recorded with the highest "
            "compression quality.";
    }
    quality.SetDescription(qualityText);

    PropItem& layers = grid_.AddCategory(kGlobalLayers, "Layers Transparency");
    layers.SetDescription("Global settings for visual transparency of video layers");
    Category(layers);
    for (const SettingRecord* s : kLayerTransparencies) AddSettingItem(grid_, &layers, s->item, *s);
    if (photometry) {
        // The fibres are drawn on the same layers.
        PropItem* scenes = grid_.Find(setting::kSceneTransparency.item);
        scenes->SetCaption("Scenes/Fiber Boundaries");
        scenes->SetDescription(
            "Change transparency of all layers with arenas and zones of interest or fiber boundaries");
        PropItem* objects = grid_.Find(setting::kObjectTransparency.item);
        objects->SetCaption("Objects/Fiber Heat Maps");
        objects->SetDescription(
            "Adjust transparency of all object layers (center of gravity, tracking window, contour and body) and "
            "fiber heat maps");
    }

    PropItem& exp = grid_.AddCategory(kGlobalExperiment, "Experiment");
    exp.SetDescription("Experiment settings.");
    Category(exp);
    // Stays hidden until UpdateItemsForTrackingMode is given a mode from 1 to 4; the same goes for
    // the events category below.
    exp.SetHidden(true);
    AddSettingItem(grid_, &exp, setting::kSpeedAveraging.item, setting::kSpeedAveraging);
    AddSettingItem(grid_, &exp, setting::kSingleAnimal.item, setting::kSingleAnimal);

    PropItem& events = grid_.AddCategory(kGlobalEvents, "Events");
    events.SetDescription("Global settings for events.");
    Category(events);
    events.SetHidden(true);
    for (const SettingRecord* s :
         {&setting::kComputeEventsWhenArmed, &setting::kInterruptEventsWhenLost, &setting::kInterruptWait})
        AddSettingItem(grid_, &events, s->item, *s);

    PropItem& coords = grid_.AddCategory(kGlobalCoordinates, "Tracking Coordinates");
    coords.SetDescription("Global settings for tracking coordinates.");
    Category(coords);
    grid_.AddCheckBox(&coords, kGlobalSendArmed, "Send when Armed")
        .SetDescription(
            "If selected, tracking coordinates will be sent to Ruvo when Wendrik is armed but not "
            "recording yet.");

    PropItem& equip = grid_.AddCategory(kGlobalEquipmentCat, "Non-Vantor Equipment");
    equip.SetDescription("Settings to send data to external equipment.");
    Category(equip);
    PropItem& which = grid_.AddEnum(&equip, kGlobalEquipment, "Equipment", 1);
    which.AddOption("Please Select", 1);
    which.AddOption(kEquipmentName, 2);
    which.SetDescription("Select equipment to send data using UDP protocol.");
    PropItem& name = grid_.AddPlain(&equip, kGlobalNetBiosName, "NetBIOS Name");
    name.SetPlainEdit(true);
    name.SetDescription("Enter Net BIOS name for TDT computer.");
    // A name that is too long is cut, not refused, so the validator accepts every text.
    name.SetValidator([](std::string& text) {
        if (text.size() > kNetBiosNameLength) {
            text.resize(kNetBiosNameLength);
        }
        return true;
    });
    // Update shows the row when the sender record says that equipment is in use.
    name.SetHidden(true);
    grid_.EndUpdate();
}

// Fills every row from the current state and may be called again at any time after Build. Without
// a first source, the rows that show a source's values keep what they had, while the program's own
// settings are still shown.
void GlobalConfigWindow::Update()
{
    const settings::SettingsContext ctx = ports_.Settings();
    ChannelEngine* first = ctx.Engine(0);
    // The frame size and rate change on the frame threads (a camera's first
    // frame): read them under the engine lock.
    int frameWidth = 0;
    int frameHeight = 0;
    int cameraRate = 0;
    if (first != nullptr) {
        // The values are copied out and the lock is released at the end of this block, before any
        // work on the grid.
        std::lock_guard<ChannelEngine> lock(*first);
        frameWidth = first->GetFrameWidth();
        frameHeight = first->GetFrameHeight();
        cameraRate = GetSetting(setting::kCameraFrameRate, *first);
    }
    // The old value is put back at the end instead of false, so a caller that had already set the
    // flag, as Create does, stays protected after this returns.
    const bool was = updating_;
    updating_ = true;
    grid_.BeginUpdate();
    // The rates the cameras offer, before the declared settings show theirs.
    if (PropItem* rate = grid_.Find(setting::kCameraFrameRate.item)) {
        rate->ClearOptions();
        for (int fps : ports_.CameraFrameRates()) {
            rate->AddOption(std::to_string(fps), fps);
        }
    }
    if (PropItem* res = grid_.Find(kGlobalResolution)) {
        // The list is kept because the options only carry positions in it: option 2 stands for
        // sizes_[1], and OnGridNotify uses the same list to turn the choice back into a width and
        // a height.
        sizes_ = ports_.FrameSizes();
        res->ClearOptions();
        int chosen = 0;
        for (std::size_t i = 0; i < sizes_.size(); ++i) {
            res->AddOption(Format("%d x %d", sizes_[i].first, sizes_[i].second), static_cast<int>(i) + 1);
            if (first != nullptr && sizes_[i].first == frameWidth && sizes_[i].second == frameHeight) {
                chosen = static_cast<int>(i) + 1;
            }
        }
        // Option 0 is what stays chosen when the source's frame size is none of those offered, or
        // when there is no source.
        res->AddOption("Please Select", 0);
        res->SetEnum(chosen);
    }
    if (first != nullptr) {
        if (PropItem* r = grid_.Find(kGlobalFileRate)) {
            r->SetValueText(std::to_string(cameraRate));
        }
        if (PropItem* r = grid_.Find(kGlobalFileResolution)) {
            r->SetValueText(Format("%d x %d", frameWidth, frameHeight));
        }
        ShowRecordingRate(first->Recording().GetRecordingRate());
        ShowSpeedAveraging();
        // Only mode 1 shows as checked. Clearing the box writes 3, and any other stored value also
        // shows as unchecked.
        grid_.Find(kGlobalSendArmed)->SetCheck(GetSetting(setting::kCoordsSendMode, *first) == 1);
    }
    // The declared settings: the program's own, and the first source's of the others.
    for (const SettingRecord* s : settings::AllSettings()) {
        // Settings of other windows, and those whose row was not built in this configuration, have
        // no item here and are passed over.
        PropItem* item = s->window == settings::SettingWindow::kGlobalConfig ? grid_.Find(s->item) : nullptr;
        if (item == nullptr) continue;
        if (s->scope == SettingScope::kProgram)
            ShowSettingValue(*item, *s, GetSetting(*s, ctx));
        else if (first != nullptr)
            ShowSettingValue(*item, *s, GetSetting(*s, *first));
    }
    if (PropItem* threads = grid_.Find(kGlobalRestartOption)) {
        threads->ClearOptions();
        for (int n : ports_.ProcessingThreadOptions()) threads->AddOption(std::to_string(n), n);
        threads->SetEnum(ports_.ProcessingThreadsAtNextStart());
    }
    // This row and those below are added by Build in every configuration, hence no test for null.
    grid_.Find(kGlobalRecFolder)->SetValueText(ports_.RecordingFolder());
    for (const SettingRecord* s : kLayerTransparencies) grid_.Find(s->item)->SetFloatValue(GetDecimalSetting(*s, ctx));
    grid_.Find(setting::kInterruptWait.item)->SetHidden(GetSetting(setting::kInterruptEventsWhenLost, ctx) == 0);
    // The record must exist and also name a kind; choosing no equipment sets the kind to -1.
    const bool used = ctx.records.sender.exists && ctx.records.sender.kind >= 0;
    grid_.Find(kGlobalEquipment)->SetEnum(used ? 2 : 1);
    PropItem* name = grid_.Find(kGlobalNetBiosName);
    name->SetValueText(ctx.records.sender.peer);
    name->SetHidden(!used);
    grid_.EndUpdate();
    updating_ = was;
}

// Modes 1 to 4 reveal the experiment and event rows. Any other mode leaves those rows as they are,
// so it does not hide again what an earlier call has shown. The coordinate rows are set on every
// call, whatever the mode.
void GlobalConfigWindow::UpdateItemsForTrackingMode(int mode)
{
    grid_.BeginUpdate();
    if (mode >= 1 && mode <= 4) {
        for (PropItemId id : std::initializer_list<PropItemId>{
                 kGlobalExperiment, setting::kSpeedAveraging.item, setting::kTrajectoryTransparency.item,
                 setting::kObjectTransparency.item, kGlobalEvents, setting::kComputeEventsWhenArmed.item,
                 setting::kInterruptEventsWhenLost.item}) {
            grid_.Find(id)->SetHidden(false);
        }
        // The delay has a meaning only while events are interrupted, so its row follows the check
        // mark and is not simply shown with the others.
        grid_.Find(setting::kInterruptWait.item)
            ->SetHidden(!grid_.Find(setting::kInterruptEventsWhenLost.item)->GetCheck());
        grid_.Find(setting::kSingleAnimal.item)->SetHidden(mode == 1);
    }
    // Both conditions are needed: with files, or without the older recording system, the rows are
    // hidden.
    const bool coords = ports_.CameraConfiguration() && ports_.OlderRecordingSystem();
    grid_.Find(kGlobalCoordinates)->SetHidden(!coords);
    grid_.Find(kGlobalSendArmed)->SetHidden(!coords);
    grid_.EndUpdate();
}

// Shows a rate that need not be one of the six. For 25 fps, OptionOfRecordingRate falls back to
// option 1, which converts to 30 and not 25, so a seventh option labelled "25" is added and
// chosen. For 10 fps the conversion agrees and the six options are enough.
void GlobalConfigWindow::ShowRecordingRate(int fps)
{
    PropItem* row = grid_.Find(kGlobalRecordingRate);
    if (row == nullptr) {
        return;
    }
    // The six rates, and the rate in force when it is none of them.
    const bool listed = RecordingRateOfOption(OptionOfRecordingRate(fps)) == fps;
    const std::size_t wanted = listed ? 6 : 7;
    // The options are rebuilt only when they differ from those needed. The count alone does not
    // tell: going from 25 to 12 fps needs seven both times, so the last label is compared as well.
    if (row->Options().size() != wanted || (!listed && row->Options().back().first != std::to_string(fps))) {
        row->ClearOptions();
        for (int option = 1; option <= 6; ++option) {
            row->AddOption(std::to_string(RecordingRateOfOption(option)), option);
        }
        if (!listed) {
            row->AddOption(std::to_string(fps), kRecordingRateOfSource);
        }
    }
    row->SetEnum(listed ? OptionOfRecordingRate(fps) : kRecordingRateOfSource);
}

namespace {
/// The rows of what the current experiment's sessions were recorded with.
std::span<const PropItemId> ExperimentBoundRows()
{
    // The array is static because the returned span only points at it.
    static const PropItemId kRows[] = {setting::kCameraFrameRate.item, kGlobalResolution, setting::kSingleAnimal.item};
    return kRows;
}

bool IsExperimentBound(PropItemId id)
{
    return std::ranges::find(ExperimentBoundRows(), id) != ExperimentBoundRows().end();
}
}  // namespace

void GlobalConfigWindow::SetRecordingLock(bool locked)
{
    // Remembered because LockExperimentBoundItems can run on its own later and must not enable a
    // row during a recording.
    recordingLocked_ = locked;
    grid_.BeginUpdate();
    for (PropItemId id : std::initializer_list<PropItemId>{
             setting::kCameraFrameRate.item, kGlobalRestartOption, kGlobalResolution, kGlobalRecFolder,
             kGlobalRecordingRate, setting::kMpeg4Quality.item, setting::kSpeedAveraging.item,
             setting::kSingleAnimal.item, setting::kInterruptEventsWhenLost.item, setting::kInterruptWait.item}) {
        if (PropItem* item = grid_.Find(id)) {
            item->SetEnabled(!locked);
        }
    }
    // Must follow the loop: on unlocking, the loop enables the rows bound to the experiment too,
    // and this disables them again if the experiment already has sessions.
    LockExperimentBoundItems();
    grid_.EndUpdate();
}

void GlobalConfigWindow::LockExperimentBoundItems()
{
    const bool bound = ports_.ExperimentHasSessions();
    grid_.BeginUpdate();
    for (PropItemId id : ExperimentBoundRows()) {
        if (PropItem* item = grid_.Find(id)) {
            // Either reason alone keeps the row disabled; it opens only when there are no sessions
            // and no recording lock.
            item->SetEnabled(!bound && !recordingLocked_);
        }
    }
    grid_.EndUpdate();
}

// Writes one record of this type for each source that exists, numbered by its slot. Empty slots
// are skipped, so the numbers of later sources do not shift.
void GlobalConfigWindow::SaveForEverySource(std::uint16_t type)
{
    const settings::SettingsContext ctx = ports_.Settings();
    for (int s = 0; s < kMaxSources; ++s) {
        if (ctx.Engine(s) != nullptr) {
            ports_.SaveRecord(type, s);
        }
    }
}

void GlobalConfigWindow::ShowSpeedAveraging()
{
    // The engines use at least one frame period, and a rate change changes
    // that: the item shows the interval in use, read back from the first
    // source, not the one asked for.
    ChannelEngine* first = ports_.Settings().Engine(0);
    PropItem* item = grid_.Find(setting::kSpeedAveraging.item);
    if (first == nullptr || item == nullptr) {
        return;
    }
    double seconds = 0;
    {
        std::lock_guard<ChannelEngine> lock(*first);
        // At 25 fps one frame period is 0.04 s, so an interval of 0 asked for is shown as 0.04.
        seconds = GetDecimalSetting(setting::kSpeedAveraging, *first);
    }
    const bool was = updating_;
    updating_ = true;
    item->SetFloatValue(seconds);
    updating_ = was;
}

// Takes every notification of the grid. A change passes three gates before it is applied: it must
// not come from the code's own updates, its row must exist, and it must not alter something that
// recorded sessions depend on. Rows with a setting record are then handled by the Apply methods,
// and the switch deals with those that have none.
void GlobalConfigWindow::OnGridNotify(int code, PropItemId id)
{
    // Sent while the user is still typing: only the visible text is cut here, nothing is applied
    // or saved until the value itself changes.
    if (code == kNotifyTextEdited) {
        if (id == kGlobalNetBiosName) {
            if (PropItem* name = grid_.Find(id); name != nullptr && name->EditText().size() > kNetBiosNameLength) {
                ports_.Beep();
                name->SetEditText(name->EditText().substr(0, kNetBiosNameLength));
            }
        }
        return;
    }
    // Without the test of updating_, filling the grid would apply and save every value it shows.
    if (code != kNotifyValueChanged || updating_ || !ports_.Ready()) {
        return;
    }
    PropItem* item = grid_.Find(id);
    if (item == nullptr) {
        return;
    }
    if (IsExperimentBound(id) && ports_.ExperimentHasSessions()) {
        // The sessions were recorded with the value the row showed: it comes
        // back, and nothing is applied or saved.
        Update();
        // Keeps the rows disabled, so that the same edit is not offered again.
        LockExperimentBoundItems();
        return;
    }
    const settings::SettingsContext ctx = ports_.Settings();
    // Whole-number and decimal settings are declared in separate lists and are searched one after
    // the other. A row found in either one never reaches the switch.
    if (const SettingRecord* s = GlobalSetting(settings::AllSettings(), id)) {
        ApplySetting(*s, *item);
        grid_.RedrawGrid();
        return;
    }
    if (const SettingRecord* s = GlobalSetting(settings::AllDecimalSettings(), id)) {
        ApplyDecimalSetting(*s, *item);
        grid_.RedrawGrid();
        return;
    }
    switch (id) {
    case kGlobalResolution: {
        const int option = item->GetEnum();
        // Option 0 is "Please Select" and changes nothing. The upper bound keeps the index inside
        // the list that the last Update stored.
        if (option >= 1 && option <= static_cast<int>(sizes_.size())) {
            const auto [w, h] = sizes_[static_cast<std::size_t>(option - 1)];
            ports_.ApplyFrameResolution(w, h);
        }
        break;
    }
    case kGlobalRecFolder: ChooseRecordingFolder(); break;
    case kGlobalRecordingRate:
        if (ChannelEngine* first = ctx.Engine(0)) {
            // A rate above the source's own is held to it: the row shows it.
            const int option = item->GetEnum();
            int inForce = 0;
            {
                std::lock_guard<ChannelEngine> lock(*first);
                // The option for the source's own rate has to be tested first, because
                // RecordingRateOfOption knows only the six fixed rates and would turn an unknown
                // number into 30.
                first->Recording().SetRecordingRate(option == kRecordingRateOfSource ? first->Source().GetFrameRate()
                                                                                     : RecordingRateOfOption(option));
                // Read back under the same lock as the change, so that no other thread can alter
                // the rate in between.
                inForce = first->Recording().GetRecordingRate();
            }
            ShowRecordingRate(inForce);
        }
        break;
    case kGlobalRestartOption:
        // Choosing the number that is already stored neither writes it again nor shows the notice.
        if (item->GetEnum() == ports_.ProcessingThreadsAtNextStart()) break;
        ports_.SetProcessingThreadsAtNextStart(item->GetEnum());
        ports_.Warn("This change will only take effect after Dorvena is restarted.");
        break;
    case kGlobalEquipment: {
        // A reference, so the assignments below change the program's own record, which SaveRecord
        // then stores.
        settings::ExtSenderRecord& sender = ctx.records.sender;
        PropItem* name = grid_.Find(kGlobalNetBiosName);
        if (item->GetEnum() == 1) {
            // The peer name is left in the record, so choosing the equipment again brings it back
            // and connects to it.
            sender.exists = false;
            sender.kind = -1;
            DisconnectEquipment();
            if (name != nullptr) {
                name->SetHidden(true);
            }
        } else {
            if (!ports_.SenderConnected() && name != nullptr) {
                name->SetValueText(sender.peer);
                if (!sender.peer.empty()) {
                    // The result is only logged. The record is marked as in use below even when
                    // the connection fails, so the choice and the name are kept.
                    ReportConnection(ports_.ConnectSender(sender.peer), sender.peer);
                }
            }
            sender.exists = true;
            sender.kind = 0;
            if (name != nullptr) {
                name->SetHidden(false);
            }
        }
        ports_.SaveRecord(kRecordSender);
        break;
    }
    case kGlobalNetBiosName: {
        std::string node = item->ValueText();
        if (node.size() > kNetBiosNameLength) {
            node.resize(kNetBiosNameLength);
        }
        // Confirming the same name leaves a working connection alone; only a different one
        // disconnects and connects again.
        if (node != ctx.records.sender.peer) {
            ChangeEquipmentNode(node);
        }
        ports_.SaveRecord(kRecordSender);
        break;
    }
    case kGlobalSendArmed:
        SetSettingOnEverySource(setting::kCoordsSendMode, ctx, item->GetCheck() ? 1 : 3);
        ports_.SaveRecord(setting::kCoordsSendMode.binaryRecord);
        break;
    default: break;
    }
    grid_.RedrawGrid();
}

// Applies a whole-number setting, saves its records and then brings dependent rows up to date. The
// scope decides whether the value goes to the program or to every source. Two settings leave
// early: the video quality has a record call of its own, and the camera rate has follow-up work
// after saving. Special cases are recognised by the address of the record, so the caller must pass
// the declared object and not a copy.
void GlobalConfigWindow::ApplySetting(const SettingRecord& s, PropItem& item)
{
    const settings::SettingsContext ctx = ports_.Settings();
    const int value = SettingValueOf(item, s, SliderValue::kRounded);
    if (&s == &setting::kMpeg4Quality) {
        // Behaviour videos only: a photometry source records at its top
        // quality whatever the row says.
        ForEveryEngine(ctx, [&](ChannelEngine& e, int k) {
            if (!ctx.Slot(k)->IsPhotometrySource()) SetSetting(s, e, value);
        });
        // Saved once after the loop, not once for each source.
        ports_.SaveMpegQualityRecord();
        ports_.RefreshRecordingControls();
        return;
    }
    if (s.scope == SettingScope::kProgram)
        SetSetting(s, ctx, value);
    else
        SetSettingOnEverySource(s, ctx, value);
    if (&s == &setting::kCameraFrameRate) {
        // The file's common record carries the rate a load gives the box
        // first: the rate now in force, or a restart would bring the old
        // pulse rate back.
        SaveSettingRecords(s);
        ports_.CameraFrameRateApplied();
        FrameRateApplied(item);
        return;
    }
    if (&s == &setting::kInterruptEventsWhenLost) {
        // The delay shows while events are interrupted.
        if (PropItem* delay = grid_.Find(setting::kInterruptWait.item)) {
            const bool was = updating_;
            // Showing the delay is not an edit by the user; without the flag its notification
            // could come back here and save it.
            updating_ = true;
            ShowSettingValue(*delay, setting::kInterruptWait, GetSetting(setting::kInterruptWait, ctx));
            updating_ = was;
            delay->SetHidden(value == 0);
        }
    }
    SaveSettingRecords(s);
}

void GlobalConfigWindow::SaveSettingRecords(const SettingRecord& s)
{
    // Some settings are also kept in a record for each source; 0 as its type means that there is
    // none.
    if (s.binaryEachSource.binaryRecord != 0) SaveForEverySource(s.binaryEachSource.binaryRecord);
    ports_.SaveRecord(s.binaryRecord);
}

void GlobalConfigWindow::FrameRateApplied(PropItem& item)
{
    ShowSpeedAveraging();  // at least one period of the new rate
    ChannelEngine* first = ports_.Settings().Engine(0);
    // The rate is asked from the first source, as the camera may have settled on a lower one: with
    // 60 chosen and 30 in force, the log says 30. Only without a source is the row's own choice
    // used.
    const int rate = first != nullptr ? GetSetting(setting::kCameraFrameRate, *first) : item.GetEnum();
    char text[64];
    std::snprintf(text, sizeof text, "Camera framerate changed to %d fps", rate);
    ports_.LogBoth("C162", text);
    // The rows show the rates now in force: the camera's (at most its
    // highest) and the recording's, which follows it.
    if (first != nullptr) {
        const bool was = updating_;
        updating_ = true;
        item.SetEnum(rate);
        updating_ = was;
        ShowRecordingRate(first->Recording().GetRecordingRate());
    }
}

void GlobalConfigWindow::ApplyDecimalSetting(const SettingRecord& s, PropItem& item)
{
    // The value that the setter returns, and not the row's own, is what goes on to the layers.
    const double value = SetDecimalSettingOnEverySource(s, ports_.Settings(), item.GetFloatValue());
    if (&s == &setting::kSpeedAveraging) ShowSpeedAveraging();  // 0 is one frame period
    // The position in the array is the layer number that the ports expect, so the order there
    // matters: the trajectory record is second and gives layer 1. Decimal settings that are not
    // transparencies are not found and touch no layer.
    const auto layer = std::ranges::find(kLayerTransparencies, &s);
    if (layer != kLayerTransparencies.end())
        ports_.SetLayerTransparency(static_cast<int>(layer - kLayerTransparencies.begin()), static_cast<float>(value));
    // A setting kept for each source is saved once per existing source, any other just once.
    if (s.decimal.eachSource)
        SaveForEverySource(s.binaryRecord);
    else
        ports_.SaveRecord(s.binaryRecord);
}

void GlobalConfigWindow::ChooseRecordingFolder()
{
    const std::string title = ports_.HasExperimentStore() ? "Select folder with experiments:"
                                                          : "Select Recording Folder:";
    std::string folder = ports_.ChooseFolder(title, ports_.RecordingFolder());
    // An empty answer means that no folder was chosen; the old one stays and nothing is logged.
    if (folder.empty()) {
        return;
    }
    // The folder is handed on with exactly one slash added when it lacks one: "/data/rec" becomes
    // "/data/rec/", while "/" stays as it is.
    if (folder.back() != '/') {
        folder += '/';
    }
    ports_.SetRecordingFolder(folder);
    ports_.LogBoth("C157", "Recording folder changed to " + folder);
    if (PropItem* row = grid_.Find(kGlobalRecFolder)) {
        row->SetValueText(folder);
    }
}

// Turns the status of a connection attempt into a log line. Only 0 is a success and names the
// node; a status outside 0 to 3 logs nothing.
void GlobalConfigWindow::ReportConnection(int status, const std::string& node)
{
    switch (status) {
    case 0: ports_.LogBoth("C214", std::string("Connected to ") + kEquipmentName + " " + node); break;
    case 1: ports_.LogBoth("C985", "Open socket failed"); break;
    case 2: ports_.LogBoth("C986", "No network connection found"); break;
    case 3: ports_.LogBoth("C987", "Cannot connect to selected node."); break;
    default: break;
    }
}

void GlobalConfigWindow::DisconnectEquipment()
{
    if (!ports_.SenderConnected()) {
        return;
    }
    ports_.DisconnectSender();
    // The name comes from the stored record, so this has to run before the record is given a new
    // peer.
    ports_.LogBoth("C213",
                   std::string("Disconnected from ") + kEquipmentName + " " + ports_.Settings().records.sender.peer);
}

// Disconnects first, so the log names the old node, then stores the new name and connects to it.
// An empty name is stored too and leaves the equipment disconnected. Writing the record to the
// file is left to the caller.
void GlobalConfigWindow::ChangeEquipmentNode(const std::string& node)
{
    DisconnectEquipment();
    ports_.Settings().records.sender.peer = node;
    if (!node.empty()) {
        ReportConnection(ports_.ConnectSender(node), node);
    }
}

}  // namespace brennot::properties

// The current experiment's settings file: loading it, rewriting one record
// of it after a single change, and reading photometry event values back
// from the current overlay's copy.

#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "platform/FileOps.h"
#include "settings/BinarySettingsReader.h"
#include "settings/TextSettingsWriter.h"

namespace brennot::frame {

namespace {

/// Raises a flag of the experiment list for a scope and gives it back its
/// value after, so that nested users keep it raised.
class ListFlag {
public:
    // The old value is read in the initialiser list, before the body raises the flag. If an outer
    // scope had already raised it, was_ is true and the destructor writes true again, so an inner
    // scope never lowers the flag under an outer one.
    ListFlag(HZN_ExperimentList& list, bool (HZN_ExperimentList::*get)() const, void (HZN_ExperimentList::*set)(bool))
        : list_(list), set_(set), was_((list.*get)())
    {
        (list_.*set_)(true);
    }
    ~ListFlag() { (list_.*set_)(was_); }
    // A copy would write the old value back at its own end, while the first holder still needs the
    // flag raised.
    ListFlag(const ListFlag&) = delete;
    ListFlag& operator=(const ListFlag&) = delete;

private:
    HZN_ExperimentList& list_;
    void (HZN_ExperimentList::*set_)(bool);
    bool was_;
};

}  // namespace

// Gathers afresh, for one save, where the settings go and whether they may. Without a current
// experiment, experimentCurrent and wholeTextFile are both false, and the callers have to look at
// the former before they write.
settings::OverlaySettingsTarget FrameSettingsFiles::OverlayTarget() const
{
    const HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    settings::OverlaySettingsTarget target;
    target.experimentCurrent = e != nullptr;
    target.updatesBlocked = list.IsSettingsUpdateBlocked() || rebuildingLayout;
    // Experiments older than 4.1.3 keep their settings as text, which is rewritten whole; from
    // 4.1.3 on the file is binary. LoadOverlayEventValues draws its line at the same version.
    target.wholeTextFile = e && !e->IsVersionAtLeast4_1_3();
    target.file = OverlaySettingsFile();
    return target;
}

// Only kFailed is logged here. Every other result goes back unsaid, so a caller that needs to know
// whether the record was written must look at the value.
settings::RecordSaveResult FrameSettingsFiles::SaveSettingsRecord(std::uint16_t type, int view, int sub, int third)
{
    std::string error;
    const settings::RecordSaveResult r = settings::SaveSettingsRecord(
        OverlayTarget(), core_.Settings(), app_.settingsIndex, type, view, sub, third, &error);
    if (r == settings::RecordSaveResult::kFailed)
        core_.LogBoth("C270", "Settings record %u could not be saved in \"%s\": %s", static_cast<unsigned>(type),
                      OverlaySettingsFile().string().c_str(), error.c_str());
    return r;
}

settings::RecordSaveResult FrameSettingsFiles::SaveMpegQualityRecord()
{
    return SaveSettingsRecord(settings::MpegQualityRecordType(app_.settingsIndex));
}

// Rewrites the whole file in the format its experiment version uses, lifting the write protection
// just for the write. False without an experiment or a file name, and then nothing is logged.
bool FrameSettingsFiles::SaveExperimentSettings()
{
    const settings::OverlaySettingsTarget target = OverlayTarget();
    if (!target.experimentCurrent || target.file.empty()) return false;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as not
    // existing.
    const bool exists = std::filesystem::exists(target.file, ec);
    std::string error;
    // A file that does not exist yet has no protection to lift. When lifting fails, ok is false,
    // the write is skipped and the error text is logged below.
    bool ok = !exists || platform::markWritable(target.file, &error);
    if (ok)
        ok = target.wholeTextFile
                 ? settings::WriteTextSettingsFile(target.file, core_.Settings(), &error)
                 : settings::WriteBinarySettingsFile(target.file, core_.Settings(), app_.settingsIndex, &error);
    // An existing file is protected again even when the write failed, as it may have been made
    // writable above. When the file was new and the write failed, nothing is marked.
    if (exists || ok) platform::markReadOnly(target.file);
    if (!ok)
        core_.LogBoth("C270", "Settings could not be saved in \"%s\": %s", target.file.string().c_str(), error.c_str());
    if (ok) ReportOverlaySaved();
    return ok;
}

void FrameSettingsFiles::ReportOverlaySaved()
{
    const HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    const int overlay = list.GetCurrentOverlay();
    // The index is checked against the list before it is used: with two overlays only 0 and 1
    // pass, and -1 or 2 ends here without a message.
    if (!e || overlay < 0 || overlay >= static_cast<int>(e->overlays.size())) return;
    const std::string name = e->overlays[static_cast<std::size_t>(overlay)]->GetName();
    ports_.SetStatusText(kStatusPaneMessage, "Current Overlay: " + name);
    app_.log.SetLocation("mainfrm", __LINE__, 0);
    app_.log.WriteCoded("C116", "Overlay \"%s\" has been saved", name.c_str());
}

// Makes the Master overlay current where the version calls for it, then loads the experiment's
// settings file with the loading flag raised.
bool FrameSettingsFiles::LoadExperimentSettings(bool startup)
{
    HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e) return false;
    // Done before the path is asked for, and not taken back: overlay 0 stays current even when the
    // file turns out to be missing.
    if (e->IsVersionAtLeast4_1_2()) list.SetCurrentOverlay(0);
    const std::filesystem::path path = ExperimentSettingsFile();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        ports_.ShowMessage("Cannot apply Master overlay, since some of its files are missing");
        return false;
    }
    // Raised only once the file is known to exist, and held until LoadSettingsAndRefresh has
    // returned, so whatever the refresh calls still sees the list as loading.
    const ListFlag loading(list, &HZN_ExperimentList::IsLoadingSettings, &HZN_ExperimentList::SetLoadingSettings);
    return LoadSettingsAndRefresh(path, startup);
}

// Returns 0 with nothing read when there is no experiment or it is older than 4.1.3. The list is
// marked busy for the length of the read.
int FrameSettingsFiles::LoadOverlayEventValues(int source)
{
    HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e || !e->IsVersionAtLeast4_1_3()) return 0;
    const ListFlag busy(list, &HZN_ExperimentList::IsBusy, &HZN_ExperimentList::SetBusy);
    return settings::LoadOverlayEventValues(OverlaySettingsFile(), core_.Settings(), app_.settingsIndex, source);
}

// Reads the event values, then the session's layout, and last checks the events against the arena.
// The check has to follow both loads, since it compares the zones of the one with the zone count
// of the other.
void FrameSettingsFiles::LoadPhotometrySessionEvents(int session, int source)
{
    LoadOverlayEventValues(source);
    app_.experiments.LoadSessionPhotometryLayout(session);
    ChannelEngine* e = core_.Settings().Engine(source);
    if (!e) return;
    // Taken after the loads and held to the end of the loop, so the arena and the event list stay
    // the same while they are compared.
    std::lock_guard<ChannelEngine> lock(*e);
    const auto arena = e->Arena().Access();
    const int zones = arena ? arena->ZoneCount() : 0;
    // With 3 zones, an event on zone 2 is kept and one on zone 3 becomes -1; an event already at
    // -1 passes untouched. Without an arena the count is 0, so every event loses its zone.
    for (int i = 0; i < e->Events().GetEventCount(); ++i)
        if (e->Events().Params().GetEventZone(i) >= zones) e->Events().Params().SetEventZone(i, -1);
}

}  // namespace brennot::frame

/*
 * Serves the experiment store by finding the engine behind a source number at the moment of each
 * call. The per-source methods go through EngineOf, and when it finds no engine they return a
 * fallback value or do nothing. Those that touch the arena, the frame size, the zone sequences or
 * the fibre layout hold the engine's lock while they work. GetCalibration and SetCalibration
 * mirror each other, field for field.
 */
#include "app/frame/ChannelExperimentSources.h"

#include <algorithm>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "settings/SettingRecord.h"

namespace brennot::frame {

// Null for a source number outside the slots, an empty slot or a slot without an engine, so
// callers test one pointer for all three cases.
ChannelEngine* ChannelExperimentSources::EngineOf(int source) const
{
    if (source < 0 || source >= SourceChannels::kSlots) return nullptr;
    SourceChannel* slot = channels_.Slot(source);
    return slot ? slot->Engine() : nullptr;
}

int ChannelExperimentSources::SourceCount() const { return std::clamp(channels_.SourceCount(), 0, kMaxSources); }

// At least 1 for an existing engine, so a rate of 0 comes back as 1.0 and callers can divide by
// it; 30 stands in when there is no engine.
double ChannelExperimentSources::FrameRate(int source) const
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return 30.0;
    return static_cast<double>(std::max(e->Source().GetFrameRate(), 1));
}

brennot::TrackingType ChannelExperimentSources::TrackingType(int source) const
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return brennot::TrackingType::kNone;
    return e->Source().GetTrackingType();
}

void ChannelExperimentSources::SetSkipEventEvaluation(int source, bool skip)
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return;
    e->Events().Evaluation().SetSkipEventEvaluation(skip);
}

bool ChannelExperimentSources::HasSourceViews(int source) const
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return false;
    return e->Source().IsVideoViewOpen();
}

// True means f ran. It runs with the engine locked, and ApplyFiberLayout replaces the arena under
// that same lock, so f must not keep the pointer for later.
bool ChannelExperimentSources::WithArena(int source, const std::function<void(HZN_Arena*, int, int)>& f)
{
    ChannelEngine* e = EngineOf(source);
    if (!e || !f) return false;
    std::lock_guard<ChannelEngine> lock(*e);
    f(e->Arena().Access().Get(), e->GetFrameWidth(), e->GetFrameHeight());
    return true;
}

// Leaves `out` untouched when it returns false.
bool ChannelExperimentSources::GetCalibration(int source, SessionCalibration& out) const
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return false;
    const EngineCalibration& cal = e->Calibration();
    out.useCalibration = cal.IsUseCalibration();
    out.units = cal.GetCalibUnits();
    out.type = cal.GetCalibType();
    out.barRgb = GetSettingColour(settings::setting::kCalibBarColour, *e);
    out.singleBar = cal.GetCalibBarEnds();
    out.singleLength = GetDecimalSetting(settings::setting::kCalibBarLength, *e);
    out.horizontalBar = cal.GetCalibHorizBarEnds();
    out.horizontalLength = GetDecimalSetting(settings::setting::kCalibHorzBarLength, *e);
    out.verticalBar = cal.GetCalibVertBarEnds();
    out.verticalLength = GetDecimalSetting(settings::setting::kCalibVertBarLength, *e);
    return true;
}

void ChannelExperimentSources::SetCalibration(int source, const SessionCalibration& c)
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return;
    EngineCalibration& cal = e->Calibration();
    // Units first: switching them converts the bar lengths already set.
    cal.SetCalibrated(false);
    SetSetting(settings::setting::kUseCalibration, *e, c.useCalibration ? 1 : 0);
    SetSettingFromFile(settings::setting::kCalibUnits, *e, c.units);
    SetSettingFromFile(settings::setting::kCalibType, *e, c.type);
    SetSettingColour(settings::setting::kCalibBarColour, *e, c.barRgb);
    // The bar lengths are written after the units, so they stand as the session stored them
    // instead of being converted from the previous unit.
    cal.SetCalibBar(c.singleBar[0], c.singleBar[1], c.singleBar[2], c.singleBar[3]);
    SetDecimalSetting(settings::setting::kCalibBarLength, *e, c.singleLength);
    cal.SetCalibHorzBar(c.horizontalBar[0], c.horizontalBar[1], c.horizontalBar[2], c.horizontalBar[3]);
    SetDecimalSetting(settings::setting::kCalibHorzBarLength, *e, c.horizontalLength);
    cal.SetCalibVertBar(c.verticalBar[0], c.verticalBar[1], c.verticalBar[2], c.verticalBar[3]);
    SetDecimalSetting(settings::setting::kCalibVertBarLength, *e, c.verticalLength);
    // Raised again only once the last length is in, whatever c.useCalibration says: that choice is
    // kept apart, in kUseCalibration.
    cal.SetCalibrated(true);
}

double ChannelExperimentSources::CalibUnitsPerPixel(int source) const
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return 1.0;
    return e->Calibration().GetCalibUnitsPerPixel();
}

int ChannelExperimentSources::FrameHeight(int source) const
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return 480;
    std::lock_guard<ChannelEngine> lock(*e);
    return e->GetFrameHeight();
}

// False covers three cases the caller can't tell apart: no engine, a background that is not ready,
// and a failed save.
bool ChannelExperimentSources::SaveBackground(int source, const std::filesystem::path& path)
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return false;
    if (!e->Background().IsBackgroundReady()) return false;
    return e->Background().SaveBackgroundFile(path.string());
}

bool ChannelExperimentSources::IsPhotometryRole(int source) const
{
    return EngineOf(source) != nullptr && channels_.IsPhotometryRoleAt(source);
}

// Takes the arena over in any case: without an engine it is destroyed on return and nothing
// changes. The reset comes before the loop so that it can't undo the windows set there. Entry n
// belongs to fibre n and holds its averaging, minimum and denoising windows in that order; two
// entries set fibres 0 and 1 only.
void ChannelExperimentSources::ApplyFiberLayout(int source, std::unique_ptr<HZN_Arena> arena,
                                                const std::vector<std::array<double, 3>>& windows)
{
    ChannelEngine* e = EngineOf(source);
    if (!e || !arena) return;
    std::lock_guard<ChannelEngine> lock(*e);
    e->Arena().AdoptArena(std::move(arena));
    e->Photometry().ResetPhotometry();
    // A window the filters refuse (not positive) keeps the fibre's default.
    for (std::size_t n = 0; n < windows.size(); ++n) {
        const int fibre = static_cast<int>(n);
        e->Photometry().SetFiberF0AveragingWindow(static_cast<float>(windows[n][0]), fibre);
        e->Photometry().SetFiberF0MinimumWindow(static_cast<float>(windows[n][1]), fibre);
        e->Photometry().SetFiberDenoisingWindow(static_cast<float>(windows[n][2]), fibre);
    }
}

// Returns copies made under the lock, so the caller can go on using them after the engine's
// sequences change.
std::vector<std::vector<std::int32_t>> ChannelExperimentSources::ZoneSequences(int source) const
{
    std::vector<std::vector<std::int32_t>> out;
    ChannelEngine* e = EngineOf(source);
    if (!e) return out;
    std::lock_guard<ChannelEngine> lock(*e);
    for (int q = 0; q < e->Events().GetZoneSeqCount(); ++q) out.push_back(e->Events().GetZoneSeq(q)->zones);
    return out;
}

// Program-wide settings, hence no source number and no engine lock; a negative delay is given out
// as 0.
void ChannelExperimentSources::InterruptSettings(bool& on, double& delay) const
{
    const HZN_EventGlobal& settings = channels_.Context().events.settings;
    on = settings.interruptWhenLost.load();
    delay = std::max(settings.interruptDelay.load(), 0.0);
}

}  // namespace brennot::frame

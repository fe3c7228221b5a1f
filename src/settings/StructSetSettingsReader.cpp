// Applying a recording's settings record set to a source.

#include "settings/StructSetSettingsReader.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "engine/video/StructSet.h"

namespace brennot::settings {

namespace {

constexpr std::int32_t kFrameSizeRecord = 1039;
constexpr std::int32_t kOldViewRecord = 1004;
constexpr std::int32_t kViewRecord = 1101;
constexpr std::int32_t kBackgroundRecord = 1036;

/// The record of `id` when the set holds exactly one.
const StructSetRecord* Single(const StructSet& set, std::int32_t id)
{
    return set.GetRecordCount(id) == 1 ? set.GetRecord(id, 0) : nullptr;
}

struct ViewValues {
    int viewNumber = -1;
    int frameRate = 0;
    bool arena = false;
    float transparency = 0.0f;
    int zoneSequences = 0;
    int trackingEvents = 0;
};

}  // namespace

std::string_view StructSetApplyMessage(StructSetApplyResult result)
{
    switch (result) {
    case StructSetApplyResult::Applied: return {};
    case StructSetApplyResult::WrongSource:
        return "This file has been recorded from the camera having different number than this source and cannot be "
               "opened here. \n Please load this AVI file to source with mathcing number to restore 3D calibration.";
    case StructSetApplyResult::NoSourceInformation: return "This file doesn't have information on source number.";
    }
    return {};
}

void StructSetSettingsReader::Reset()
{
    *this = StructSetSettingsReader{};
}

StructSetApplyResult StructSetSettingsReader::ApplyToSource(SettingsContext ctx, int source, const StructSet& set,
                                                            bool filesWithExperiment)
{
    ChannelEngine* engine = ctx.Engine(source);
    if (!engine) return StructSetApplyResult::WrongSource;

    // The source check comes before anything of the source changes.
    ViewValues view;
    if (const StructSetRecord* r = Single(set, kOldViewRecord)) {
        view.viewNumber = r->I32(4);
        view.arena = r->I32(12) != 0;
        view.transparency = r->F32(16);
        view.zoneSequences = r->I32(20);
        view.trackingEvents = r->I32(24);
    } else if (const StructSetRecord* r = Single(set, kViewRecord)) {
        view.viewNumber = r->I32(4);
        view.frameRate = r->I32(12);
        view.arena = r->I32(16) != 0;
        view.transparency = r->F32(20);
        view.zoneSequences = r->I32(24);
        view.trackingEvents = r->I32(28);
    } else {
        return StructSetApplyResult::NoSourceInformation;
    }
    if (view.viewNumber != source && !filesWithExperiment) return StructSetApplyResult::WrongSource;

    if (const StructSetRecord* r = Single(set, kFrameSizeRecord)) {
        frameWidth_ = r->I32(4);
        frameHeight_ = r->I32(8);
    }
    // Counts come from outside: keep them within what a source can hold.
    zoneSequences_ = view.zoneSequences > 0 ? view.zoneSequences : 0;
    trackingEvents_ = view.trackingEvents > 0 ? view.trackingEvents : 0;

    std::lock_guard<ChannelEngine> guard(*engine);
    if (view.frameRate > 0) engine->SetFrameRate(view.frameRate);
    // The recording's scene replaces the source's.
    engine->DeleteAllComboEvents();
    engine->DeleteAllTrackEvents();
    engine->DeleteAllZoneSequences();
    engine->DeleteArena();
    if (view.arena) engine->CreateArena();
    engine->SetSceneTransparency(view.transparency);
    const float transparency = VisualizSettings(source).transparency;
    for (int i = 0; i < kVisualizChannels; ++i) VisualizSettings(i).transparency = transparency;
    return StructSetApplyResult::Applied;
}

bool StructSetSettingsReader::ApplyBackground(SettingsContext ctx, int source, const StructSet& set)
{
    ChannelEngine* engine = ctx.Engine(source);
    const StructSetRecord* r = Single(set, kBackgroundRecord);
    if (!engine || !r) return false;
    std::lock_guard<ChannelEngine> guard(*engine);
    if (!engine->SetBackgroundFromRecord(*r)) return false;
    engine->SetBackgroundReady(true);
    engine->SetUseBackground(true);
    return true;
}

}  // namespace brennot::settings

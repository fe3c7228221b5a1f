// The settings record set ("ZVST") of a recording: reading it and walking
// its records as the appliers do, decoding them and applying the rig's;
// then restoring it on a source, where a set refused as damaged changes
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "engine/video/StructSet.h"
#include "settings/SettingsTextDump.h"
#include "settings/StructSetRigRecords.h"
#include "settings/StructSetSections.h"
#include "settings/StructSetSettingsReader.h"
#include "support/SettingsSources.h"
#include "support/SettingsState.h"

namespace {

brennot::fuzz::SettingsSources& Sources()
{
    return brennot::fuzz::SharedSettingsSources({.filesConfiguration = true, .sender = false, .rig = true});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> block(data, size);
    brennot::StructSet set;
    const std::uint64_t end = set.ReadAll(block);
    if (end > size) std::abort();
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const brennot::StructSetRecord& r = set.At(i);
        total += r.Size();
        for (int k = 0; k < 8; ++k) (void)r.Piece(k);
        (void)r.I32(4);
        (void)r.F64(r.Size() - 1);
        (void)r.Text(8, 512);
        if (set.GetFollowingRecord(&r, 1) == nullptr && i + 1 < set.size()) std::abort();
    }
    // Records are read back to back from the start.
    if (total != end) std::abort();
    for (std::int32_t id = brennot::StructSet::kFirstId; id <= brennot::StructSet::kLastId; ++id) {
        const int n = set.GetRecordCount(id);
        if (n > 0 && set.GetRecord(id, n - 1) == nullptr) std::abort();
        (void)set.FindRecordAfter(id, 1, 1025, 1028, 2);
    }
    // Each record decoded as the text section it stands for, and the camera
    // rig's records applied.
    for (std::size_t i = 0; i < set.size(); ++i) (void)brennot::settings::RecordToText(set.At(i));
    // The readable dump of the set starts with its header whatever the records hold.
    if (brennot::settings::BuildSettingsDump(set).rfind("//Dorvena Application Settings\r\n", 0) != 0) std::abort();
    brennot::settings::CameraRigRecord rig;
    (void)brennot::settings::ApplyRigRecords(set, 8, rig);
    if (rig.cameras.size() > static_cast<std::size_t>(set.GetRecordCount(1056))) std::abort();

    auto& s = Sources();
    const brennot::settings::SettingsContext ctx{s.channels, s.records};
    // A set refused as damaged changes nothing. The state before is the one
    // the last input left: kept while sets are refused, taken again after
    // one was applied.
    static std::string before;
    static bool known = false;
    if (!known) before = brennot::fuzz::SettingsState(ctx);
    brennot::settings::RecordingSettingsOptions options;
    options.experimentOpen = true;
    const brennot::settings::RecordingSettingsResult r = brennot::settings::ApplyRecordingSettings(ctx, 0, block,
                                                                                                   options);
    known = r.result == brennot::settings::StructSetApplyResult::kDamaged;
    if (known && brennot::fuzz::SettingsState(ctx) != before) std::abort();
    return 0;
}

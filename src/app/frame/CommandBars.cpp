/*
 * Holds the fixed tables behind the toolbars, icons and menus, and answers questions about them by
 * command number. IconSets lists which commands share a bitmap; IconFor turns that into a lookup
 * from command to bitmap and position, and IconSecondResource finds a bitmap's partner in the same
 * list. Toolbars, IconLookOf and MenuCaption keep tables of their own, so a new command may need
 * an entry in several of them. The tables are built on first use and never change afterwards; the
 * last three functions decide from their arguments alone which menu entries are shown.
 */
#include "app/frame/CommandBars.h"

#include <initializer_list>
#include <map>

namespace brennot::frame {
namespace {

// Both ends are included: Range(33033, 33040) gives eight ids. A last below first gives none.
std::vector<int> Range(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// The order of `commands` is data: a command's position in it is the index of its picture on the
// bitmap, as IconFor hands it out.
struct IconSet {
    int bitmap;
    int second;
    std::vector<int> commands;
};

// Keeps the order of the parts and any duplicates, since positions in the result count.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::vector<IconSet>& IconSets()
{
    static const std::vector<IconSet> sets = [] {
        std::vector<IconSet> s;
        // An id must stay in its place even if no toolbar here uses it. 33365 holds index 27;
        // taking it out would move 32776 from 28 to 27 and give it, and the ids after it, the
        // wrong picture.
        s.push_back({282, 281,
                     Join({{32992},
                           Range(33033, 33040),
                           {33403, 33456, 33406, 33407},
                           Range(33041, 33048),
                           {33457, 33458, 33459, 33460, 32775, 32773, 33365, 32776, 32973, 32830}})});
        s.push_back({271, 270,
                     Join({{914},
                           Range(33049, 33056),
                           {915, 1015, 913, 33242, 33244, 33253, 33249, 33260, 1010, 1011, 1016, 46063}})});
        // One set per source: Video, Source, Tracking, Scene, Zone Sequences,
        // Tracking Events, Combination Events, All Windows.
        const int bitmaps[8] = {303, 305, 307, 309, 312, 314, 316, 318};
        const int seconds[8] = {302, 304, 306, 308, 310, 313, 315, 317};
        // The first two sources have ids in a block of their own (901 to 912), so n < 2 uses other
        // bases than the rest. For n = 2 the set is 922, 934, 916, 928, 1003, 940, 1022, 33051.
        for (int n = 0; n < 8; ++n) {
            const int video = n < 2 ? 903 + n : 920 + n;
            const int source = n < 2 ? 907 + n : 932 + n;
            const int tracking = n < 2 ? 901 + n : 914 + n;
            const int scene = n < 2 ? 905 + n : 926 + n;
            const int zoneSeq = n < 2 ? 911 + n : 1001 + n;
            const int events = n < 2 ? 909 + n : 938 + n;
            s.push_back(
                {bitmaps[n], seconds[n], {video, source, tracking, scene, zoneSeq, events, 1020 + n, 33049 + n}});
        }
        s.push_back({424, 423, Join({Range(33462, 33469), {33480}})});
        s.push_back({426, 425, Join({Range(33472, 33479), {33481}})});
        s.push_back({428, 262, Range(33482, 33490)});
        s.push_back({161, 229, {32820, 32821, 32822, 33272, 32823}});
        s.push_back({284, 283, Join({Range(32812, 32815), Range(32938, 32941), {33278}})});
        // The per-source Arm, Record, Pause, Stop: eight sets on one bitmap.
        const int firsts[8] = {33146, 33151, 33157, 33162, 33171, 33176, 33181, 33186};
        for (int n = 0; n < 8; ++n) {
            const int f = firsts[n];
            // The second source's ids have a gap at 33153, so they are written out; a plain range
            // would put 33153 at index 2, where 33154 belongs. MenuCaption repeats these first ids
            // and the gap, so change both together.
            s.push_back({330, 327, n == 1 ? std::vector<int>{33151, 33152, 33154, 33155} : Range(f, f + 3)});
        }
        s.push_back({220, 219, {46011, 46014, 46015, 46013, 46065, 46066, 46012}});
        s.push_back({291, 290, {33015, 33016}});
        return s;
    }();
    return sets;
}

}  // namespace

// The items stand in display order and the list is shared by reference. Combo boxes carry a
// non-zero third value (100 or 160), command items 0.
const std::vector<ToolbarSpec>& Toolbars()
{
    static const std::vector<ToolbarSpec> bars = [] {
        std::vector<ToolbarSpec> b;
        ToolbarSpec file{"File", 134, {}};
        file.items.push_back({kComboVideoSource, false, 100});
        // The second value is worked out per id, so in this run it is set for 33033 alone.
        // Replacing or removing that id means changing the comparison too; the loops below work
        // the same way.
        for (int id : Join({Range(33033, 33040),
                            {33403, 33456, 33406, 33407},
                            Range(33041, 33048),
                            {33457, 33458, 33459, 33460}}))
            file.items.push_back({id, id == 33033, 0});
        file.items.push_back({kComboSessionMode, true, 160});
        for (int id : {32775, 32773, 32776, 32973, 32830}) file.items.push_back({id, id == 32775, 0});
        b.push_back(std::move(file));

        ToolbarSpec tracker{"Tracker", 156, {}};
        tracker.items.push_back({kComboFileData, false, 100});
        for (int id : {32820, 32821, 32822, 33272, 32823}) tracker.items.push_back({id, id == 32820, 0});
        b.push_back(std::move(tracker));

        ToolbarSpec dvr{"DVR", 337, {}};
        for (int id : Join({Range(32812, 32815), Range(32938, 32941), {33278}}))
            dvr.items.push_back({id, id == 32938 || id == 33278, 0});
        for (int id : {46011, 46014, 46015, 46013, 46012}) dvr.items.push_back({id, id == 46011, 0});
        dvr.items.push_back({33016, true, 0});
        b.push_back(std::move(dvr));

        ToolbarSpec view{"View", kToolbarView, {}};
        for (int id : {914, 915, 1015, 913, 33242, 33244, 33253, 33249, 33260, 1010, 1011, 1016, 46063})
            view.items.push_back({id, id == 33242 || id == 1010 || id == 46063, 0});
        b.push_back(std::move(view));
        return b;
    }();
    return bars;
}

// A command without a picture gets a default IconRef.
IconRef IconFor(int commandId)
{
    static const std::map<int, IconRef> icons = [] {
        std::map<int, IconRef> m;
        // A command listed in two sets keeps the later one, so the order of IconSets matters.
        // 33049 stands at index 1 of bitmap 271 and again at index 7 of bitmap 303, and ends up as
        // 303, 7.
        for (const IconSet& set : IconSets())
            for (std::size_t i = 0; i < set.commands.size(); ++i)
                m[set.commands[i]] = IconRef{set.bitmap, static_cast<int>(i)};
        return m;
    }();
    const auto it = icons.find(commandId);
    return it == icons.end() ? IconRef{} : it->second;
}

// Separate from IconFor: a command can have a bitmap position and no look. 32992 is such a one and
// gets the default IconLook.
IconLook IconLookOf(int commandId)
{
    // The lights of the photometry sources: 465 nm blue, 410 nm violet,
    // 560 nm yellow-green.
    constexpr std::uint32_t k465 = 0x1E88E5, k410 = 0x8E24AA, k560 = 0xC0CA33;
    using G = IconGlyph;
    // The sources' numbers start at 1 here: 33033 gives camera 1 and 33040 camera 8.
    if (commandId >= 33033 && commandId <= 33040) return {G::kCamera, commandId - 33033 + 1, 0};
    if (commandId >= 33041 && commandId <= 33048) return {G::kVideoFile, commandId - 33041 + 1, 0};
    // Values left out of an entry keep IconLook's defaults.
    static const std::map<int, IconLook> looks = {
        {33403, {G::kCamera, 0, k465}},
        {33456, {G::kCamera, 0, k410}},
        {33406, {G::kCamera, 0, k560}},
        {33407, {G::kBehaviourCamera}},
        {33457, {G::kVideoFile, 0, k465}},
        {33458, {G::kVideoFile, 0, k410}},
        {33459, {G::kVideoFile, 0, k560}},
        {33460, {G::kBehaviourFile}},
        {32775, {G::kLoadSettings}},
        {32773, {G::kSaveSettings}},
        {32776, {G::kFactorySettings}},
        {32973, {G::kExtractor}},
        {32830, {G::kEquipment}},
        {32820, {G::kContour}},
        {32821, {G::kLed}},
        {32822, {G::kColourMarkers}},
        {33272, {G::kExtendedMarkers}},
        {32823, {G::kWizard}},
        {32812, {G::kArm}},
        {32813, {G::kRecord}},
        {32814, {G::kPause}},
        {32815, {G::kStop}},
        {32938, {G::kFileRecord}},
        {32939, {G::kFilePlay}},
        {32940, {G::kFilePause}},
        {32941, {G::kFileStop}},
        {33278, {G::kConditions}},
        {46011, {G::kLayoutReset}},
        {46014, {G::kLayoutApply, 1}},
        {46015, {G::kLayoutApply, 2}},
        {46013, {G::kLayoutLoad}},
        {46012, {G::kLayoutSave}},
        {33016, {G::kCloseFiles}},
        {914, {G::kGlobalConfig}},
        {915, {G::kGlobalCombo}},
        {1015, {G::kInputEvents}},
        {913, {G::kStatistics}},
        {33242, {G::k3DProperties}},
        {33244, {G::k3DView}},
        {33253, {G::kVideoEdit}},
        {33249, {G::kBehaviourDefinitions}},
        {33260, {G::kBehaviourOccurrences}},
        {1010, {G::kExperiments}},
        {1011, {G::kSessions}},
        {1016, {G::kAnalysisParameters}},
        {46063, {G::kMessages}},
        {33364, {G::kRecordingFolder}},
        {33289, {G::kNewExperiment}},
        {33290, {G::kDeleteExperiment}},
        {33363, {G::kOverlays}},
        {33359, {G::kOriginalOverlay}},
        {33354, {G::kExperimentOptions}},
        {1144, {G::kExperimentComment}},
        {33300, {G::kSessions}},
        {33301, {G::kVideoEdit}},
        {33355, {G::kExperimentComment}},
        {33360, {G::kConvertExperiment}},
        {33376, {G::kExportCoordinates}},
        {33404, {G::kExportEvents}},
        {33377, {G::kExportPhotometry}},
        {33461, {G::kExportPhotometryPerWavelength}},
    };
    const auto it = looks.find(commandId);
    return it == looks.end() ? IconLook{} : it->second;
}

// The first match is enough although eight sets share bitmap 330, because they all name 327 as its
// partner. 0 means that no set uses the bitmap.
int IconSecondResource(int bitmap)
{
    for (const IconSet& set : IconSets())
        if (set.bitmap == bitmap) return set.second;
    return 0;
}

// For the video source box the rows follow availableConfigs, so a row number is not a
// configuration number: with only configuration 2 available, row 0 is "Files". Values other than 1
// and 2 add no row, and an unknown box gets an empty list.
std::vector<std::string> ComboItems(int comboId, const std::vector<int>& availableConfigs)
{
    switch (comboId) {
    case kComboVideoSource: {
        std::vector<std::string> items;
        for (int config : availableConfigs) {
            if (config == 1) items.emplace_back("Cameras");
            if (config == 2) items.emplace_back("Files");
        }
        return items;
    }
    case kComboFileData: return {"Data from AVI", "Retrack AVI"};
    case kComboSessionMode: return {"View Sessions As Recorded", "Analyze Session Data", "Add New Sessions"};
    default: return {};
    }
}

// The ampersand marks each menu's access key; the seven letters differ, with Tracker on its r
// because Tools has the T.
const std::vector<std::string>& TopMenuCaptions()
{
    static const std::vector<std::string> captions = {"&File",  "&View",   "&DVR", "T&racker",
                                                      "&Tools", "&Window", "&Help"};
    return captions;
}

// Tries the fixed captions first, then the per-source DVR commands, and otherwise returns the
// caller's text unchanged.
std::string MenuCaption(int commandId, const std::string& text)
{
    static const std::map<int, const char*> captions = {
        {32820, "&Object Contour"},         {32821, "&LED"},          {32822, "Color &Markers"},
        {33272, "&Extended Color Markers"}, {32823, "&Wizard"},       {33278, "Start/Stop &Conditions"},
        {914, "&Global Configuration"},     {1010, "E&xperiments"},   {1011, "&Sessions"},
        {1016, "&Analysis Parameters"},     {46063, "&Messages"},     {46010, "&Vantor Blue"},
        {46062, "Vantor &Blue Vista"},      {46009, "&Icy Gray"},     {46005, "&Text Below Toolbar Icons"},
        {46067, "&Hide Window Title Bars"}, {46004, "&Customize..."},
    };
    if (const auto it = captions.find(commandId); it != captions.end()) return it->second;
    // The per-source DVR commands: arm, record, pause, stop.
    static const int kFirsts[8] = {33146, 33151, 33157, 33162, 33171, 33176, 33181, 33186};
    static const char* kVerbs[4] = {"&Arm", "&Record", "&Pause", "&Stop"};
    for (int n = 0; n < 8; ++n) {
        const int f = kFirsts[n];
        // Source 2's four skip 33153.
        const int ids[4] = {f, f + 1, n == 1 ? f + 3 : f + 2, n == 1 ? f + 4 : f + 3};
        // k indexes the ids and the verbs alike. 33154 is the third id of the second source and
        // gives "&Pause"; 33153 matches nothing and falls through to the text.
        for (int k = 0; k < 4; ++k)
            if (ids[k] == commandId) return kVerbs[k];
    }
    return text;
}

// Positions fall into three bands: those before kViewLedPopups show only outside photometry mode,
// those from there up to and including kViewBehaviouralPopup only in it, and later ones in both.
// The order of the View menu's popups must therefore agree with these constants.
bool ViewPopupShown(int position, bool photometryMode)
{
    if (position < 0) return false;
    if (position < kViewLedPopups) return !photometryMode;
    if (position <= kViewBehaviouralPopup) return photometryMode;
    return true;
}

// Outside photometry mode only the experiments, sessions and analysis parameters entries remain.
bool ViewGlobalEntryShown(int commandId, bool photometryMode)
{
    return photometryMode || commandId == 1010 || commandId == 1011 || commandId == 1016;
}

// `source` counts from 0. videoConfig has the values ComboItems uses, 1 for cameras and 2 for
// files. With four sources, 0 to 3 are shown for files in either mode, but for cameras only
// outside photometry mode; any other configuration shows none.
bool DvrSourcePopupShown(int source, int videoConfig, int sourceCount, bool photometryMode)
{
    if (source < 0 || source >= 8) return false;
    if (videoConfig == 1) return !photometryMode && source < sourceCount;
    if (videoConfig == 2) return source < sourceCount;
    return false;
}

}  // namespace brennot::frame

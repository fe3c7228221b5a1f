/*
 * Decides, from plain values alone, what the tracker window allows, shows and refuses. The
 * functions keep no state and do not call each other, so they can be used in any order. Refusals
 * and the intersection list come back as text, where an empty string means there is nothing to
 * report. Out-of-range input gives an empty optional or a default colour instead of an error.
 */
#include "properties/TrackerRules.h"

#include "properties/TrackerItemIds.h"

namespace brennot::properties {

std::optional<int> TrackerPaneSource(int paneId)
{
    // The index in the pane table is the source, so the order of kTrackerPaneIds matters: pane 916
    // stands third and gives source 2.
    for (std::size_t i = 0; i < kTrackerPaneIds.size(); ++i)
        if (kTrackerPaneIds[i] == paneId) return static_cast<int>(i);
    return std::nullopt;
}

std::string TrackerPaneTitle(int source, bool photometryMode)
{
    return photometryMode ? std::string("Tracking") : "Tracking " + std::to_string(source + 1);
}

TrackerEditState ChooseTrackerEditState(const TrackerEditInputs& in)
{
    // The order of the tests sets the priority: a lock wins over everything, even in an experiment
    // without sessions.
    if (in.sourceEditLocked || in.otherSourceRecording) return TrackerEditState::kLocked;
    if (!in.experimentHasSessions) return TrackerEditState::kEditable;
    // Tested before reviewMode, so review mode counts only in the video file configuration; with
    // cameras the result is kSessions.
    if (in.cameras) return TrackerEditState::kSessions;
    if (in.reviewMode) return TrackerEditState::kReview;
    return TrackerEditState::kSessions;  // Add New Sessions, and any other mode with sessions
}

std::optional<TreatmentView> TreatmentViewOf(int treatment)
{
    // A null caption means the slider keeps its present one, which is harmless for 0 and 2 because
    // they hide slider 806.
    switch (treatment) {
    case 0: return TreatmentView{false, false, nullptr};
    case 1: return TreatmentView{true, false, "\t     Close Contour"};
    case 2: return TreatmentView{false, true, nullptr};
    case 3: return TreatmentView{true, false, "\t     Advanced Filter"};
    default: return std::nullopt;
    }
}

Rgb PureLedColor(int led)
{
    static constexpr Rgb kPure[kTrackerLeds] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // An index outside the table gives Rgb{}, which is black.
    return led >= 0 && led < kTrackerLeds ? kPure[led] : Rgb{};
}

Rgb DefaultMarkerColor(int marker)
{
    static constexpr Rgb kDefault[kTrackerMarkers] = {{255, 0, 0},     {0, 255, 0},     {0, 0, 255},   {255, 0, 255},
                                                      {255, 255, 0},   {0, 255, 255},   {128, 0, 128}, {0, 128, 128},
                                                      {128, 255, 128}, {255, 128, 128}, {128, 128, 0}, {128, 128, 255}};
    return marker >= 0 && marker < kTrackerMarkers ? kDefault[marker] : Rgb{};
}

std::string UntickRefusal(bool led, bool usedByEvent, bool usedByDynamicZone)
{
    // When both uses apply, only the event text is returned; the zone text can appear once the
    // event no longer uses the object.
    if (usedByEvent)
        return led ? "C935 Can't uncheck selected LED since it is used for generation of tracking event(s). Modify "
                     "the event(s) first."
                   : "C936 Can't uncheck selected marker since it is used for generation of tracking event(s). "
                     "Modify the event(s) first.";
    if (usedByDynamicZone)
        return led ? "C810 Can't uncheck selected LED since it is used for one of dynamic zones."
                   : "C809 Can't uncheck selected marker since it is used for one of dynamic zones.";
    return {};
}

std::array<bool, 12> MarkerSendButtonsEnabled(const std::array<bool, 12>& sending)
{
    int count = 0;
    for (bool s : sending) count += s ? 1 : 0;
    std::array<bool, 12> enabled{};
    // A sending marker keeps its button so that it can be switched off. With markers 0, 4 and 7
    // sending, only those three are enabled; once 4 stops, the count is 2 and all twelve are
    // enabled again.
    for (std::size_t i = 0; i < enabled.size(); ++i) enabled[i] = count < kMaxSenders || sending[i];
    return enabled;
}

std::string HsvIntersectionText(int marker, const std::array<bool, 12>& selected,
                                const std::function<bool(int, int)>& intersect)
{
    std::string text;
    for (int j = 0; j < kTrackerMarkers; ++j) {
        // The marker itself and unselected markers are skipped before `intersect` is called. For
        // marker 0 with 2 and 5 selected and intersecting, the text is "#3, #6".
        if (j == marker || !selected[static_cast<std::size_t>(j)] || !intersect(marker, j)) continue;
        text += (text.empty() ? "#" : ", #") + std::to_string(j + 1);
    }
    return text;
}

SizeLimits KeepMinBelowMax(int minimum, int maximum, bool minimumChanged)
{
    // Equal limits are valid. For minimum 50 and maximum 30, the result is 50/50 if the minimum
    // was just set, otherwise 30/30.
    if (minimum <= maximum) return {minimum, maximum};
    return minimumChanged ? SizeLimits{minimum, minimum} : SizeLimits{maximum, maximum};
}

}  // namespace brennot::properties

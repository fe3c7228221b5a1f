/*
 * Answers the tracker windows' questions about engines, modes and edit locks, and carries their
 * changes to the settings files, the analysis pane, the scene and events windows and the 3D
 * reconstruction. In the other direction the frame's messages, such as a finished background or a
 * recording lock, reach the open windows through a table indexed by source. Direct work on shared
 * data is done under its owner's lock: the engine's while a background is copied, the
 * reconstruction's while colours are set. At most one background dialog is tracked at a time.
 */
#include "app/frame/ui/FrameTrackerHost.h"

#include <QApplication>
#include <QColorDialog>

#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameReconstruction.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/AnalysisPanes.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "properties/PropWndEvents.h"
#include "properties/PropWndScene.h"
#include "properties/PropWndTracker.h"
#include "properties/ui/BackgroundImageDialog.h"
#include "views/ui/ColorPick.h"
#include "views/ui/VideoView.h"

namespace brennot::frame {

FrameTrackerHost::FrameTrackerHost(AppContext& app, FrameCore& core, MainWindow& window,
                                   views::VideoViewRegistry& views)
    : app_(app), core_(core), window_(window), views_(views)
{
}

// The guarded pointer turns null when the dialog has already deleted itself, and deleting null
// does nothing, so the dialog is freed once.
FrameTrackerHost::~FrameTrackerHost() { delete backgroundDialog_.data(); }

ChannelEngine* FrameTrackerHost::Engine(int source)
{
    SourceChannel* slot = app_.channels.Slot(source);
    return slot ? slot->Engine() : nullptr;
}

bool FrameTrackerHost::SourceSupportsTracking(int source) const
{
    // The enabled state is not asked, so a disabled source with a slot can still answer true.
    return app_.channels.Slot(source) != nullptr && app_.channels.SourceSupportsTracking(source);
}

bool FrameTrackerHost::IsLiveCamera(int source) const
{
    const SourceChannel* slot = app_.channels.Slot(source);
    return slot && slot->GetInputKind() == kInputCamera;
}

int FrameTrackerHost::TrackingMode() const { return StoredValue(app_.control.GetTrackingMode()); }

// Photometry mode forces common settings, whatever the separate flag says.
bool FrameTrackerHost::CommonSettings() const { return core_.photometryMode || core_.commonSettingsMode; }

properties::TrackerEditInputs FrameTrackerHost::EditInputs(int source) const
{
    properties::TrackerEditInputs in;
    const bool files = core_.SourceModes().VideoConfiguration() == kVideoConfigFiles;
    const bool sessions = app_.experiments.CurrentExperimentHasSessions();
    // Any one of these locks editing: no current experiment, all sources recording, an armed
    // control, or video files under review in view-sessions mode with sessions present. With files
    // and that mode but no sessions yet, the last condition is false and does not lock.
    in.sourceEditLocked = !core_.Experiments().HasCurrentExperiment() || app_.control.AreAllSourcesRecording() ||
                          app_.control.IsArmed() || (files && app_.experiments.IsViewSessionsMode() && sessions);
    // The control answers the opposite question, hence the negation; the result is about sources
    // other than this one.
    in.otherSourceRecording = !app_.control.IsNoOtherSourceRecording(source);
    in.experimentHasSessions = sessions;
    in.cameras = !files;
    in.reviewMode = app_.experiments.IsReviewMode();
    in.addNewSessionsMode = app_.experiments.IsAddNewSessionsMode();
    return in;
}

void FrameTrackerHost::SaveRecord(int type, int source, int sub)
{
    // The type is stored in 16 bits, so values outside 0 to 65535 would wrap.
    core_.SettingsFiles().SaveSettingsRecord(static_cast<std::uint16_t>(type), source, sub);
}

void FrameTrackerHost::SaveExperimentSettings() { core_.SettingsFiles().SaveExperimentSettings(); }

void FrameTrackerHost::SaveAnalysisParameters() { core_.SettingsFiles().SaveAnalysisParameters(); }

void FrameTrackerHost::RefillAnalysisObjectChoices()
{
    // The pane may be absent, of another type or without its window; in each case there are no
    // choices to refill.
    if (auto* pane = dynamic_cast<AnalysisParametersPane*>(window_.FindPane(kPaneAnalysisParameters)))
        if (AnalysisParametersWindow* w = pane->Window()) w->RefreshAvailableObjects();
}

// A track colour changed: the groups' tracks are drawn again in it.
void FrameTrackerHost::RepaintGroupTrackView() { window_.ResetGroupTrackView(); }

void FrameTrackerHost::Log(const char* code, const std::string& text) { core_.LogBoth(code, "%s", text.c_str()); }

void FrameTrackerHost::Warn(const std::string& text) { window_.ShowMessage(text); }

std::optional<properties::Rgb> FrameTrackerHost::ChooseColor(properties::Rgb initial)
{
    if (!dialogsShown) return chosenColor ? chosenColor() : std::nullopt;
    const QColor c = QColorDialog::getColor(QColor(initial.r, initial.g, initial.b), &window_);
    if (!c.isValid()) return std::nullopt;
    return properties::Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                           static_cast<std::uint8_t>(c.blue())};
}

void FrameTrackerHost::Beep() { QApplication::beep(); }

void FrameTrackerHost::RefreshObjectChoices(int source)
{
    // The dynamic zones' objects follow the LEDs and markers tracked.
    if (properties::PropWndScene* w = window_.SceneHost().SceneWindow(source)) w->RefreshObjectChoices();
    // The events' object and head-point lists too.
    if (properties::PropWndEvents* w = window_.SceneHost().EventsWindow(source)) w->RefreshObjectLists();
}

void FrameTrackerHost::RefreshConnectionChoices(int source)
{
    if (properties::PropWndEvents* w = window_.SceneHost().EventsWindow(source)) w->RefreshConnectionLists();
}

std::optional<properties::Rgb> FrameTrackerHost::PickColorFromVideo(int source, properties::Rgb initial,
                                                                    std::function<void(properties::Rgb)> show)
{
    views::VideoView* view = views_.View(source);
    ChannelEngine* engine = Engine(source);
    // A source without a view or an engine gives the same empty answer as a pick that was given
    // up, so the caller keeps its colour.
    if (!view || !engine) return std::nullopt;
    // The callback holds its own copy of `show` and converts each colour on the way. A colour
    // passed to `show` is not yet accepted: if Run returns false the result is empty, whatever was
    // shown before.
    views::ColorPick pick(*view, *engine, {initial.r, initial.g, initial.b}, [show](views::PickedColor c) {
        show({c.r, c.g, c.b});
    });
    if (!pick.Run()) return std::nullopt;
    const views::PickedColor c = pick.Color();
    return properties::Rgb{c.r, c.g, c.b};
}

void FrameTrackerHost::ShowBackgroundImage(int source)
{
    // A dialog still open from an earlier call is removed before the new one is made. If it was
    // closed, the pointer is already null.
    delete backgroundDialog_.data();
    auto* dialog = new properties::BackgroundImageDialog(&window_);
    // The dialog deletes itself when closed, so `dialog` must not be used after exec() returns;
    // the guarded pointer then reads null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    backgroundDialog_ = dialog;
    if (ChannelEngine* e = Engine(source)) {
        // The lock is held from reading the size to the end of the copy, so that both belong to
        // the same state of the engine. It ends with this block, before exec(), or the engine
        // would stay locked for as long as the dialog is open.
        std::lock_guard<ChannelEngine> guard(*e);
        const int w = e->GetFrameWidth(), h = e->GetFrameHeight();
        // Three bytes per pixel: 640 x 480 needs 921600. Widening before the multiplication keeps
        // a large frame from overflowing int.
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
        // The order matters: the buffer is allocated only for a ready background, and the copy
        // needs that buffer. The body runs only when the copy fails, and it drops the buffer
        // again.
        if (e->Background().IsBackgroundReady() && dialog->AllocateImage(bytes, w, h) &&
            !e->Background().GetBackgroundImageBottomUp(dialog->Buffer(), bytes))
            dialog->AllocateImage(0, 0, 0);  // not ready after all: the dialog says so
    }
    dialog->PlaceOnScreen();
    // exec() waits until the dialog is closed, show() returns at once and leaves it open for
    // LastBackgroundDialog.
    if (dialogsShown)
        dialog->exec();
    else
        dialog->show();
}

void FrameTrackerHost::BackgroundReady(int source)
{
    if (properties::PropWndTracker* w = windows_.At(source)) w->BackgroundReady();
}

void FrameTrackerHost::LockWindows(int source, bool locked)
{
    for (int s = 0; s < FrameCore::kSourceCount; ++s) {
        properties::PropWndTracker* w = windows_.At(s);
        // A negative source lets every open window through; LockWindows(1, true) locks window 1
        // and leaves the others as they are.
        if (!w || (source >= 0 && s != source)) continue;
        if (locked)
            w->ApplyEditState(properties::TrackerEditState::kLocked);
        else
            w->UpdateTrackerProperties();
    }
}

void FrameTrackerHost::RefreshWindows()
{
    for (int s = 0; s < FrameCore::kSourceCount; ++s)
        if (properties::PropWndTracker* w = windows_.At(s)) {
            w->AddConnectionItems();
            w->UpdateTrackerVisualizations(TrackingMode());
        }
}

void FrameTrackerHost::ClearEventStatistics(int source, int event)
{
    // The event number is passed with the track kind, so the highlights cleared are those of a
    // track event.
    if (properties::EventStatView* v = window_.CombHost().Statistics())
        v->ClearEventHighlights(source, event, kEventKindTrack);
}

void FrameTrackerHost::Set3DMarkerColor(int object, properties::Rgb color)
{
    threed::CMetr3D& metr = core_.Reconstruction3D().Metr();
    // The lock is recursive, so a thread that already holds it can come through here without
    // blocking itself.
    std::lock_guard<platform::RecursiveLock> l(metr.Lock());
    metr.SetMarkerColor(object, color.r, color.g, color.b);
}

void FrameTrackerHost::Set3DMarkerPointColor(int object, properties::Rgb color)
{
    threed::CMetr3D& metr = core_.Reconstruction3D().Metr();
    // Taken for the point colour just as for the trajectory colour, since both change the same
    // reconstruction object.
    std::lock_guard<platform::RecursiveLock> l(metr.Lock());
    metr.SetPointColor(object, color.r, color.g, color.b);
}

void FrameTrackerHost::Set3DConnection(int source, int object, bool selected)
{
    // The first argument is true in LED mode and false in every other tracking mode, so the mode
    // at the time of the call decides how the object number is passed on.
    core_.Reconstruction3D().SetItemSelected(app_.control.GetTrackingMode() == TrackingType::kLed, source, object,
                                             selected);
}

}  // namespace brennot::frame

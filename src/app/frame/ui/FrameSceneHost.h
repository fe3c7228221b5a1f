#pragma once
// What the main window gives the sources' scene windows (arena and zones,
// zone sequences): their engines and roles, the state that allows editing,
// the saving of records (held while a change spans several sources), the
// sessions' scene jobs, the dialogs, each source's video view with its
// editing state, and the tables of open scene and sequence windows. It is
// also the arena editor the video views and the frame's scene design tell
// of drawn, selected and removed shapes: each notice reaches the scene
// window of its source.

#include <functional>
#include <optional>

#include "properties/SceneHost.h"
#include "views/ArenaEditController.h"

namespace brennot::views {
class VideoViewRegistry;
}

namespace brennot::frame {

class AppContext;
class FrameCore;
class FrameSceneDesign;
class MainWindow;

class FrameSceneHost : public properties::SceneHost, public views::ArenaEditorLink {
public:
    FrameSceneHost(AppContext& app, FrameCore& core, MainWindow& window, views::VideoViewRegistry& views,
                   FrameSceneDesign& scene);
    ~FrameSceneHost() override;

    properties::SourceWindowTable<properties::PropWndScene>& SceneWindows() { return scenes_; }
    properties::SourceWindowTable<properties::PropWndZoneSeq>& SequenceWindows() { return sequences_; }
    properties::SourceWindowTable<properties::PropWndEvents>& EventWindows() { return events_; }

    /// Every open scene and sequence window shows its source again (after
    /// settings were loaded, a mode or calibration change).
    void RefreshWindows();
    /// A video view of `source` (-1: any) is drawing a shape.
    bool IsDrawing(int source) const;
    /// The colour dialog is shown (tests turn it off; it then answers `chosenColor`).
    bool dialogsShown = true;
    std::function<std::optional<properties::Rgb>()> chosenColor;

    // SceneHost.
    ChannelEngine* Engine(int source) override;
    bool SourceSupportsTracking(int source) const override;
    bool IsPhotometrySource(int source) const override;
    bool PhotometryMode() const override;
    int TrackingMode() const override;
    properties::SceneEditInputs EditInputs(int source) const override;
    void HoldSaves(bool on) override;
    void SaveRecord(int type, int source, int sub, int third) override;
    void SaveExperimentSettings() override;
    void SaveArenaRecords() override;
    void SaveZoneAdded(bool dynamic, bool behavioural) override;
    void StartSceneJob(int kind, int zone) override;
    void SaveReviewedSessionScene() override;
    void Log(const char* code, const std::string& text) override;
    void Warn(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    std::optional<properties::Rgb> ChooseColor(properties::Rgb initial) override;
    void Beep() override;
    views::ArenaEditController* ViewEditor(int source) override;
    void RedrawView(int source) override;
    bool DeleteArenaShape(int source, int shape) override;
    bool DeleteZoneShape(int source, int zone, int shape) override;
    bool DeleteAllArenaShapes(int source) override;
    bool DeleteAllZoneShapes(int source, int zone) override;
    bool CopyZone(int target, int source, int zone) override;
    properties::PropWndScene* SceneWindow(int source) override { return scenes_.At(source); }
    properties::PropWndZoneSeq* SequenceWindow(int source) override { return sequences_.At(source); }
    /// The source's events window, when its pane's window is open.
    properties::PropWndEvents* EventsWindow(int source) override;
    void RefreshEventChoices(int source) override;
    EngineContext* SharedContext() override;
    void FiberAdded(int source, int fiber) override;
    void FiberRemoved(int source, int fiber) override;
    void FiberLook(int source, int fiber, properties::Rgb colour, bool shown) override;
    void EventLineAdded(int source, int event) override;
    void EventLineRemoved(int source, int event) override;
    void EventLineChanged(int source, int event) override;
    void EventStatisticsChanged(int source, int event) override;
    void RepaintTrackViews() override;
    void ShowStaticZoneColor(int source, bool shown) override;
    void NamesChanged(int source) override;
    void AnalysisElementAdded(int kind, int index) override;
    void AnalysisElementRemoved(int kind, int index) override;

    // ArenaEditorLink: the views' and the scene design's notices.
    void ShapeAdded(int source, int zone, int shape) override;
    void ItemSelected(int source, int zone, int shape) override;
    void ShapeRemoved(int source, int zone, int shape) override;
    void ZoneAdded(int source, int zone) override;
    void Rebuild(int source) override;
    void Readout(int, const std::string&) override {}

private:
    AppContext& app_;
    FrameCore& core_;
    MainWindow& window_;
    views::VideoViewRegistry& views_;
    FrameSceneDesign& scene_;
    properties::SourceWindowTable<properties::PropWndScene> scenes_;
    properties::SourceWindowTable<properties::PropWndZoneSeq> sequences_;
    properties::SourceWindowTable<properties::PropWndEvents> events_;
};

}  // namespace brennot::frame

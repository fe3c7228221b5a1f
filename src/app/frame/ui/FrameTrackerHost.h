#pragma once
// What the main window gives the sources' tracker windows: their engines
// and roles, the frame's modes and edit locks, the saving of settings
// records, the dialogs (message boxes, the colour dialog, the colour pick on
// a video view, the background image), and the table of open tracker
// windows that the frame's messages reach.

#include <QPointer>

#include <functional>

#include "properties/TrackerHost.h"

namespace brennot::views {
class VideoViewRegistry;
}

#include "properties/ui/BackgroundImageDialog.h"

namespace brennot::frame {

class AppContext;
class FrameCore;
class MainWindow;

class FrameTrackerHost : public properties::TrackerHost {
public:
    FrameTrackerHost(AppContext& app, FrameCore& core, MainWindow& window, views::VideoViewRegistry& views);
    ~FrameTrackerHost() override;

    properties::TrackerWindowTable& Windows() { return windows_; }

    /// The engine has the source's background image ready.
    void BackgroundReady(int source);
    /// Every open tracker window shows the tracking mode and the values of
    /// its source again (after a mode switch, a settings load, the defaults).
    void RefreshWindows();
    /// A recording locks the window of `source` (-1: every window); unlocked,
    /// each chooses again what may be edited.
    void LockWindows(int source, bool locked);

    /// Dialogs are shown (tests turn them off: the colour dialog then
    /// answers `chosenColor`, the background image opens without waiting).
    bool dialogsShown = true;
    std::function<std::optional<properties::Rgb>()> chosenColor;
    properties::BackgroundImageDialog* LastBackgroundDialog() const { return backgroundDialog_; }

    // TrackerHost.
    ChannelEngine* Engine(int source) override;
    bool SourceSupportsTracking(int source) const override;
    bool IsLiveCamera(int source) const override;
    int TrackingMode() const override;
    bool CommonSettings() const override;
    properties::TrackerEditInputs EditInputs(int source) const override;
    void SaveRecord(int type, int source, int sub) override;
    void SaveExperimentSettings() override;
    void SaveAnalysisParameters() override;
    void RefillAnalysisObjectChoices() override;
    void RepaintGroupTrackView() override;
    void Log(const char* code, const std::string& text) override;
    void Warn(const std::string& text) override;
    std::optional<properties::Rgb> ChooseColor(properties::Rgb initial) override;
    void Beep() override;
    std::optional<properties::Rgb> PickColorFromVideo(int source, properties::Rgb initial,
                                                      std::function<void(properties::Rgb)> show) override;
    void ShowBackgroundImage(int source) override;
    properties::PropWndTracker* TrackerWindow(int source) override { return windows_.At(source); }
    void RefreshObjectChoices(int source) override;
    void RefreshConnectionChoices(int source) override;
    /// The event's row in the statistics table loses its marks and value.
    void ClearEventStatistics(int source, int event) override;
    /// The reconstruction's trajectory and point colours of an object, and
    /// whether a source's object takes part in it.
    void Set3DMarkerColor(int object, properties::Rgb color) override;
    void Set3DMarkerPointColor(int object, properties::Rgb color) override;
    void Set3DConnection(int source, int object, bool selected) override;

private:
    AppContext& app_;
    FrameCore& core_;
    MainWindow& window_;
    views::VideoViewRegistry& views_;
    properties::TrackerWindowTable windows_;
    QPointer<properties::BackgroundImageDialog> backgroundDialog_;
};

}  // namespace brennot::frame

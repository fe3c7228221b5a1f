#pragma once
// The video view of one source and its docking pane. The view paints its
// source's cell of the compositor's last composition, fitted into the view
// with the frame's aspect ratio; it never touches the compositor's layers
// while the render thread composes (it copies the composed picture). The
// render thread only asks for a repaint (VideoViewRegistry).

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "views/ArenaEditController.h"
#include "views/CalibrationBarAdjust.h"
#include "views/LayerCompositor.h"
#include "views/VideoLayout.h"
#include "zorvui/ui/ZorvPane.h"

class QMenu;

namespace brennot {
class ChannelEngine;
}

namespace brennot::views {

/// Pane IDs of the eight sources' video panes.
inline constexpr std::array<int, 8> kVideoPaneIds{903, 904, 922, 923, 924, 925, 926, 927};
/// The source of a video pane ID, or -1.
int VideoPaneSource(int paneId);

/// The program's transparencies of the trajectory and object layers (0 to 1).
struct LayerTransparencies {
    float trajectory = 0.0f;
    float objects = 0.0f;
};

/// What a video view needs of the program: the compositor and each source's
/// engine (null when the source does not exist).
struct VideoSources {
    std::function<LayerCompositor*()> compositor;
    std::function<ChannelEngine*(int source)> engine;
    /// The trajectory and object layers' transparencies the settings hold
    /// (without it both layers are opaque).
    std::function<LayerTransparencies()> layerTransparencies;
    /// Shape editing: what the controller needs of the source now, and what
    /// follows an edit beyond the view's own source (records, propagation,
    /// the experiment list's job). Without them the view edits with the
    /// frame's size and nothing is saved.
    std::function<EditContext(int source)> editContext;
    std::function<void(int source, const EditEffects& effects)> editApplied;
    /// The Delete key: the selected shape of the arena (zone -1) or a zone.
    std::function<void(int source, int zone, int shape)> deleteShape;
    /// A command of the view's context menu (kCmdDeleteArenaShape ...) on the
    /// selected zone and shape.
    std::function<void(int source, int command, int zone, int shape)> sceneCommand;
};

/// The commands of a video view's context menu.
inline constexpr int kCmdDeleteArenaShape = 32906;
inline constexpr int kCmdDeleteZoneShape = 32908;
inline constexpr int kCmdCopyZone = 33284;
inline constexpr int kCmdCopyFiber = 33395;
inline constexpr int kCmdClearTrack = 32883;

class VideoView : public QWidget {
    Q_OBJECT
public:
    VideoView(int source, VideoSources sources, QWidget* parent = nullptr);
    ~VideoView() override;

    int Source() const { return source_; }
    const FittedImage& Image() const { return fitted_; }
    /// Registers with the compositor, opens the engine's view, passes the
    /// transparencies and draws the arena (the view's initial update).
    void Attach();
    /// Draws the source's arena into its cell again.
    void RedrawArena();
    /// No shape of the source's arena or zones stays selected, no zone or
    /// arena shows its handles, and no shape is the one being edited.
    void ForgetEditSelection();
    /// The shape editor of this view (the arena editor sets its target and
    /// creation mode).
    ArenaEditController& Editor() { return edit_; }
    /// The cursor the editor asked for last.
    EditCursor LastCursor() const { return cursor_; }
    /// The context menu of the view: a behaviour source's shape commands
    /// (delete from the arena or a zone, copy the zone, clear the track), a
    /// photometry source's Copy Fiber, each enabled by the selection.
    void BuildContextMenu(QMenu& menu);
    /// Shows the built menu at a global position (tests take it here).
    std::function<void(QMenu& menu, const QPoint& at)> showMenu;
    /// A mode that takes the mouse (the calibration bars' adjustment); null
    /// gives it back to the shape editor. The view does not own the mode.
    void SetMouseMode(ViewMouseMode* mode) { mouseMode_ = mode; }
    ViewMouseMode* MouseMode() const { return mouseMode_; }
    /// The view point of a frame pixel.
    QPoint ViewPointOf(int x, int y) const;

signals:
    /// A mouse press inside the frame, in frame pixels.
    void FramePressed(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void Detach();
    enum class MouseStep { kPress, kMove, kRelease, kRightRelease };
    void Edit(MouseStep step, QMouseEvent* event);
    void ApplyCursor(EditCursor cursor);
    int FrameWidth() const;
    int FrameHeight() const;

    const int source_;
    VideoSources sources_;
    FittedImage fitted_;
    std::vector<std::uint8_t> pixels_;
    bool attached_ = false;
    ArenaEditController edit_;
    EditCursor cursor_ = EditCursor::kArrow;
    ViewMouseMode* mouseMode_ = nullptr;
    bool MouseModeStep(int step, QMouseEvent* event);
};

class VideoPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    VideoPane(int paneId, VideoSources sources);
    QString GetPaneTitle() const override;
    QSize GetDefaultSize() const override { return {440, 450}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    VideoView* View() const { return view_; }
    int Source() const { return source_; }

private:
    int source_;
    VideoSources sources_;
    QPointer<VideoView> view_;
};

/// Hands the compositor's presentation to the views: the render thread
/// calls Present(view), which schedules a repaint on the views' thread.
class VideoViewRegistry : public QObject {
    Q_OBJECT
public:
    explicit VideoViewRegistry(QObject* parent = nullptr) : QObject(parent) {}
    /// Views register themselves; the registry only keeps guarded pointers.
    void SetView(int source, VideoView* view);
    VideoView* View(int source) const;
    /// Any thread.
    void Present(int source);

private:
    std::array<QPointer<VideoView>, 8> views_;
};

}  // namespace brennot::views

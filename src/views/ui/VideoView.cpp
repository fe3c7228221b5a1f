/*
 * Shows one source's composed picture and turns mouse and key input on it into arena edits.
 * Painting copies the finished cell from the compositor and scales it into a fitted rectangle, and
 * the same fit maps mouse points back to frame pixels. Input goes to a mouse mode if one is set,
 * otherwise to the edit controller. The effects it returns are applied to the engine under the
 * engine's lock, then to the cursor, the arena layer and the owner's callback once the lock is
 * released. Compositor and engine are fetched through callbacks at each use and may be null. The
 * registry lets another thread request a repaint through a queued call.
 */
#include "views/ui/VideoView.h"

#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "views/ArenaDrawing.h"
#include "zorvui/ui/QueuedCall.h"

namespace brennot::views {

// The position in kVideoPaneIds is the source number: 903 gives 0, 922 gives 2, and an ID not in
// the list gives -1.
int VideoPaneSource(int paneId)
{
    for (std::size_t i = 0; i < kVideoPaneIds.size(); ++i)
        if (kVideoPaneIds[i] == paneId) return static_cast<int>(i);
    return -1;
}

// ---- View ----------------------------------------------------------------------------

VideoView::VideoView(int source, VideoSources sources, QWidget* parent)
    : QWidget(parent), source_(source), sources_(std::move(sources))
{
    // Holds because paintEvent fills the whole widget before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);
    // Move events arrive without a button held, so the editor can change the cursor while the
    // mouse hovers.
    setMouseTracking(true);
    // The view needs the keyboard focus for the Delete key to reach keyReleaseEvent.
    setFocusPolicy(Qt::ClickFocus);
    // The right button is the view's own: its release opens the view's menu,
    // so the press must not hand a context-menu event to the pane around it.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

VideoView::~VideoView() { Detach(); }

// Takes the first width that is positive: the engine's, then the compositor's cell width, then
// 640. It locks the engine itself, so Edit calls it before taking that lock.
int VideoView::FrameWidth() const
{
    LayerCompositor* c = sources_.compositor ? sources_.compositor() : nullptr;
    ChannelEngine* e = sources_.engine ? sources_.engine(source_) : nullptr;
    if (e) {
        std::lock_guard<ChannelEngine> guard(*e);
        if (e->GetFrameWidth() > 0) return e->GetFrameWidth();
    }
    return c && c->CellWidth() > 0 ? c->CellWidth() : 640;
}

// Same order of choice as FrameWidth, ending at 480.
int VideoView::FrameHeight() const
{
    LayerCompositor* c = sources_.compositor ? sources_.compositor() : nullptr;
    ChannelEngine* e = sources_.engine ? sources_.engine(source_) : nullptr;
    if (e) {
        std::lock_guard<ChannelEngine> guard(*e);
        if (e->GetFrameHeight() > 0) return e->GetFrameHeight();
    }
    return c && c->CellHeight() > 0 ? c->CellHeight() : 480;
}

void VideoView::Attach()
{
    LayerCompositor* c = sources_.compositor ? sources_.compositor() : nullptr;
    // Leaves before attached_ is set, so Detach has nothing to undo.
    if (!c) return;
    ChannelEngine* e = sources_.engine ? sources_.engine(source_) : nullptr;
    attached_ = true;
    c->RegisterView(source_, true);
    c->SetViewPresent(source_, true);
    // Without an engine the view stays registered with the compositor, but there is no arena to
    // draw.
    if (!e) return;
    // Held to the end of the function, because DrawArena reads the engine's arena through a raw
    // pointer.
    std::lock_guard<ChannelEngine> guard(*e);
    e->Source().SetVideoViewOpen(c->IsDeviceReady());
    // The scene transparency the engine keeps is the arena layer's.
    const HZN_VisualizStruct& vis = VisualizSettings(source_);
    c->SetArenaTransparency(vis.transparency);
    const LayerTransparencies layers = sources_.layerTransparencies ? sources_.layerTransparencies()
                                                                    : LayerTransparencies{};
    c->SetTrajectoryTransparency(layers.trajectory);
    c->SetContourTransparency(layers.objects);
    DrawArena(*c, source_, e->Arena().Access().Get(), e->GetFrameWidth(), e->GetFrameHeight());
}

// Locks the engine itself, so Edit calls it only after its own lock has ended. It schedules no
// repaint; the caller does that.
void VideoView::RedrawArena()
{
    LayerCompositor* c = sources_.compositor ? sources_.compositor() : nullptr;
    ChannelEngine* e = sources_.engine ? sources_.engine(source_) : nullptr;
    if (!c || !e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    c->SetArenaTransparency(VisualizSettings(source_).transparency);
    DrawArena(*c, source_, e->Arena().Access().Get(), e->GetFrameWidth(), e->GetFrameHeight());
}

void VideoView::ForgetEditSelection()
{
    ChannelEngine* e = sources_.engine ? sources_.engine(source_) : nullptr;
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    auto arena = e->Arena().Access();
    if (!arena) return;
    arena->ClearSelection();
    // -1 stands for no shape. The arena, each of its zones and the editor keep separate
    // selections, so all of them are reset.
    arena->selectedShape = -1;
    for (auto& zone : arena->zones) zone->selectedShape = -1;
    edit_.ResetEditState();
}

void VideoView::Detach()
{
    // Makes a second call, or a call on a view that never attached, do nothing.
    if (!attached_) return;
    attached_ = false;
    LayerCompositor* c = sources_.compositor ? sources_.compositor() : nullptr;
    ChannelEngine* e = sources_.engine ? sources_.engine(source_) : nullptr;
    if (e) {
        std::lock_guard<ChannelEngine> guard(*e);
        e->Source().SetVideoViewOpen(false);
        // Done under the engine's lock, so code holding that lock never finds the view closed but
        // still registered here.
        if (c) {
            c->RegisterView(source_, false);
            c->SetViewPresent(source_, false);
        }
    } else if (c) {
        // Attach registers a view even when its source has no engine, so it is taken out here
        // without a lock.
        c->RegisterView(source_, false);
        c->SetViewPresent(source_, false);
    }
}

void VideoView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Fills the bars beside the fitted picture, and the whole view when there is no picture to
    // show.
    p.fillRect(rect(), QColor(32, 32, 32));
    LayerCompositor* c = sources_.compositor ? sources_.compositor() : nullptr;
    int w = 0, h = 0;
    if (!c || !c->CopyComposedCell(source_, pixels_, &w, &h) || w <= 0 || h <= 0) return;
    // BGRA bytes: a 32-bit image whose alpha is ignored.
    const QImage cell(pixels_.data(), w, h, w * 4, QImage::Format_RGB32);
    // The image borrows pixels_ without copying, so the buffer must stay unchanged until drawImage
    // has returned.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, fitted_.width, fitted_.height), cell);
    if (mouseMode_) {
        // The mode's marks (the calibration bar being adjusted) over the picture.
        p.setPen(QPen(QColor(255, 64, 255), 2));
        // Each overlay segment holds x and y of its start, then of its end, in frame pixels.
        for (const auto& s : mouseMode_->Overlay()) p.drawLine(ViewPointOf(s[0], s[1]), ViewPointOf(s[2], s[3]));
    }
    // A colour pick marks the pixel it reads.
    if (ChannelEngine* e = sources_.engine ? sources_.engine(source_) : nullptr;
        e && e->Tracking().ColourPick().IsColorPickMode()) {
        // -1 means no point; the mark is drawn only when both coordinates are set.
        int x = -1, y = -1;
        e->Tracking().ColourPick().GetColorPickPoint(x, y);
        if (x >= 0 && y >= 0) {
            const QPoint q = ViewPointOf(x, y);
            p.setPen(QPen(QColor(255, 255, 255), 1));
            // The arms are 6 view pixels long, so the cross keeps its size however far the picture
            // is scaled.
            p.drawLine(q - QPoint(6, 0), q + QPoint(6, 0));
            p.drawLine(q - QPoint(0, 6), q + QPoint(0, 6));
        }
    }
}

void VideoView::resizeEvent(QResizeEvent*)
{
    // Painting, ViewPointOf and the mouse mapping all read this one fit, which keeps marks and
    // clicks on the same frame pixels.
    fitted_ = FitImage(FrameWidth(), FrameHeight(), width(), height());
    update();
}

// Step 0 is a press, 1 a move and 2 a release. While a mode is set the result is true even for a
// button the mode ignores, so the shape editor sees none of these events.
bool VideoView::MouseModeStep(int step, QMouseEvent* event)
{
    if (!mouseMode_) return false;
    // Points outside the picture count at its edge.
    const int x = std::clamp(static_cast<int>(event->position().x()), 0, std::max(0, fitted_.width - 1));
    // With a fitted height of 330, a point at 400 counts as 329. The inner max keeps the upper
    // bound from falling below 0 while the picture has no size, which std::clamp requires.
    const int y = std::clamp(static_cast<int>(event->position().y()), 0, std::max(0, fitted_.height - 1));
    const FramePoint p = MapToFrame(x, y, fitted_);
    if (step == 0 && event->button() == Qt::LeftButton) mouseMode_->Press(p.x, p.y);
    if (step == 1) mouseMode_->Move(p.x, p.y);
    if (step == 2 && event->button() == Qt::LeftButton) mouseMode_->Release();
    // Must stay the last use of mouseMode_ in this method, since the pointer can be null
    // afterwards.
    if (step == 2 && event->button() == Qt::RightButton) mouseMode_->End();  // may clear the mode
    update();
    return true;
}

QPoint VideoView::ViewPointOf(int x, int y) const
{
    // The half aims at the middle of the frame pixel: at scale 2, pixel 3 maps to 7, between its
    // edges 6 and 8.
    return {static_cast<int>(std::lround((x + 0.5) * fitted_.scaleX)),
            static_cast<int>(std::lround((y + 0.5) * fitted_.scaleY))};
}

void VideoView::mousePressEvent(QMouseEvent* event)
{
    if (MouseModeStep(0, event)) return;
    const FramePoint p = MapToFrame(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()),
                                    fitted_);
    // Emitted for any button and before the edit starts. A press beside the picture emits nothing,
    // though a left press still reaches the editor.
    if (InsideFrame(p, FrameWidth(), FrameHeight())) emit FramePressed(p.x, p.y);
    if (event->button() == Qt::LeftButton) Edit(MouseStep::kPress, event);
}

void VideoView::mouseMoveEvent(QMouseEvent* event)
{
    if (MouseModeStep(1, event)) return;
    Edit(MouseStep::kMove, event);
}

void VideoView::mouseReleaseEvent(QMouseEvent* event)
{
    if (MouseModeStep(2, event)) return;
    if (event->button() == Qt::LeftButton) Edit(MouseStep::kRelease, event);
    if (event->button() == Qt::RightButton) {
        // The editor sees the release first, because it may finish a polygon and so decide whether
        // a menu follows.
        Edit(MouseStep::kRightRelease, event);
        // The release that finished a polygon shows no menu, nor does one
        // while a polygon is drawn.
        if (edit_.State().suppressMenu) {
            // The flag holds back one menu only; the next right release may open it again.
            edit_.State().suppressMenu = false;
            return;
        }
        if (edit_.State().drawingPolygon) return;
        // Fetched after the edit above, so the menu follows the state that edit left behind.
        const EditContext context = sources_.editContext ? sources_.editContext(source_) : EditContext{};
        // A photometry source whose zones are locked gets no menu at all.
        if (context.photometry && context.zonesLocked) return;
        // The menu lives on the stack, so a showMenu handler may use it only during the call.
        QMenu menu(this);
        BuildContextMenu(menu);
        const QPoint at = mapToGlobal(event->position().toPoint());
        if (showMenu)
            showMenu(menu, at);
        else
            menu.exec(at);
        edit_.State().menuShown = true;
    }
}

void VideoView::BuildContextMenu(QMenu& menu)
{
    const ArenaEditState& s = edit_.State();
    ChannelEngine* e = sources_.engine ? sources_.engine(source_) : nullptr;
    const EditContext context = sources_.editContext ? sources_.editContext(source_) : EditContext{};
    bool arenaShape = false, zoneShape = false, copyable = false, track = false;
    if (e) {
        // The answers are copied into flags under the lock, which ends before the menu is built.
        std::lock_guard<ChannelEngine> lock(*e);
        const auto arena = e->Arena().Access();
        const HZN_BasicZOI* zone = arena && s.zoneTarget ? arena->Zone(s.zone) : nullptr;
        arenaShape = arena && s.arenaTarget && arena->Shape(s.arenaShape);
        zoneShape = zone && zone->Shape(s.zoneShape);
        // Only a zone of the basic kind with at least one shape can be copied.
        copyable = zone && zone->kind == kZoneBasic && zone->ShapeCount() > 0;
        track = e->Source().GetTrackingType() != TrackingType::kNone;
    }
    const bool editable = !context.blocked && !context.fileWithoutRetrack;
    // Adds an entry whose handler reads the selection when it is triggered, not when the menu is
    // built.
    auto add = [&](const QString& text, int command, bool enabled) {
        QAction* a = menu.addAction(text);
        a->setData(command);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, [this, command] {
            edit_.State().menuShown = false;
            const ArenaEditState& now = edit_.State();
            // Only the arena deletion takes the arena's shape; the other commands pass the zone's
            // shape along with the zone.
            const int shape = command == kCmdDeleteArenaShape ? now.arenaShape : now.zoneShape;
            if (sources_.sceneCommand) sources_.sceneCommand(source_, command, now.zone, shape);
        });
    };
    // A photometry source gets this single entry and none of the shape or track commands.
    if (context.photometry) {
        add(tr("Copy &Fiber"), kCmdCopyFiber, editable && copyable && !context.analysisRunning);
        return;
    }
    add(tr("Delete Shape from Arena"), kCmdDeleteArenaShape, editable && arenaShape);
    add(tr("Delete Shape from Zone"), kCmdDeleteZoneShape, editable && zoneShape);
    add(tr("Copy Zone"), kCmdCopyZone, editable && copyable && !context.analysisRunning);
    menu.addSeparator();
    // Depends on the tracking type alone, so it stays enabled while editing is blocked.
    add(tr("Clear Track"), kCmdClearTrack, track);
}

void VideoView::keyReleaseEvent(QKeyEvent* event)
{
    // Other keys, and Delete without a handler, go on to the base class.
    if (event->key() != Qt::Key_Delete || !sources_.deleteShape) return QWidget::keyReleaseEvent(event);
    // The key deletes what the context menu would: nothing while editing
    // is blocked or the file source does not track its video again.
    if (sources_.editContext) {
        const EditContext context = sources_.editContext(source_);
        if (context.blocked || context.fileWithoutRetrack) return;
    }
    const ArenaEditState& s = edit_.State();
    // A selected zone shape wins over an arena shape, so one key press deletes at most one shape.
    // Zone -1 names the arena itself.
    if (s.zoneTarget && s.zoneShape >= 0)
        sources_.deleteShape(source_, s.zone, s.zoneShape);
    else if (s.arenaTarget && s.arenaShape >= 0)
        sources_.deleteShape(source_, -1, s.arenaShape);
}

void VideoView::Edit(MouseStep step, QMouseEvent* event)
{
    const FramePoint p = MapToFrame(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()),
                                    fitted_);
    EditContext context;
    if (sources_.editContext) {
        context = sources_.editContext(source_);
    } else {
        // Without a context callback the editor gets just the source and frame size. These calls
        // lock the engine, so they come before the lock below.
        context.source = source_;
        context.frameWidth = FrameWidth();
        context.frameHeight = FrameHeight();
    }
    ChannelEngine* e = sources_.engine ? sources_.engine(source_) : nullptr;
    EditEffects fx;
    {
        // Stays empty when there is no engine; the editor then runs with a null arena.
        std::unique_lock<ChannelEngine> lock;
        if (e) lock = std::unique_lock<ChannelEngine>(*e);
        HZN_Arena* arena = e ? e->Arena().Access().Get() : nullptr;
        // The first shape drawn on a source without an arena makes one.
        if (e && !arena && step == MouseStep::kPress && edit_.State().arenaTarget &&
            edit_.State().mode >= kCreateCircle && edit_.State().mode <= kCreatePolygon && !context.blocked)
            arena = e->Arena().CreateArena().Get();
        switch (step) {
        case MouseStep::kPress: fx = edit_.Press(p, arena, context); break;
        case MouseStep::kMove: fx = edit_.Move(p, arena, context); break;
        case MouseStep::kRelease: fx = edit_.Release(p, arena, context); break;
        case MouseStep::kRightRelease: fx = edit_.RightRelease(p, arena, context); break;
        }
        // The engine learns of the changed arena first, then the trackers take it over, and
        // tracking is reset last, so it starts again with the new arena.
        if (e && fx.arenaChanged) e->Arena().ArenaChanged();
        if (e && fx.applyToTrackers) {
            e->Tracking().ApplyArenaToTracker();
            e->Tracking().ResetTracking();
        }
        // Fibre 0 counts as a change; only a negative number means none.
        if (e && fx.fibreChanged >= 0) e->Photometry().RestartPhotometryChain(fx.fibreChanged);
    }
    // From here on the lock is released: RedrawArena takes it again, and editApplied runs the
    // owner's code, which must not be called with the engine held.
    ApplyCursor(fx.cursor);
    if (fx.redraw) {
        RedrawArena();
        update();
    }
    // An ignored step is not reported, so the owner does no follow-up work for it.
    if (sources_.editApplied && !fx.ignored) sources_.editApplied(source_, fx);
}

void VideoView::ApplyCursor(EditCursor cursor)
{
    // Keeps both the cursor on screen and the one LastCursor returns.
    if (cursor == EditCursor::kUnchanged) return;
    cursor_ = cursor;
    switch (cursor) {
    case EditCursor::kCross: setCursor(Qt::CrossCursor); break;
    case EditCursor::kForbidden: setCursor(Qt::ForbiddenCursor); break;
    case EditCursor::kSizeAll: setCursor(Qt::SizeAllCursor); break;
    case EditCursor::kSizeNWSE: setCursor(Qt::SizeFDiagCursor); break;
    case EditCursor::kSizeNS: setCursor(Qt::SizeVerCursor); break;
    case EditCursor::kSizeNESW: setCursor(Qt::SizeBDiagCursor); break;
    case EditCursor::kSizeWE: setCursor(Qt::SizeHorCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

// ---- Pane ----------------------------------------------------------------------------

VideoPane::VideoPane(int paneId, VideoSources sources)
    : ZorvPane(paneId), source_(std::max(0, VideoPaneSource(paneId))), sources_(std::move(sources))
{
}

// Sources count from 0 and titles from 1, so source 0 is "Video 1".
QString VideoPane::GetPaneTitle() const { return tr("Video %1").arg(source_ + 1); }

QWidget* VideoPane::CreateClientWindow(QWidget* parent)
{
    // The view is only created here, not attached. Its QPointer turns null once the view is
    // destroyed, so View() never returns a dangling pointer.
    view_ = new VideoView(source_, sources_, parent);
    return view_;
}

// ---- Registry ------------------------------------------------------------------------

void VideoViewRegistry::SetView(int source, VideoView* view)
{
    // A source outside the table is ignored; a null view empties its slot.
    if (source >= 0 && source < static_cast<int>(views_.size())) views_[static_cast<std::size_t>(source)] = view;
}

VideoView* VideoViewRegistry::View(int source) const
{
    if (source < 0 || source >= static_cast<int>(views_.size())) return nullptr;
    return views_[static_cast<std::size_t>(source)];
}

void VideoViewRegistry::Present(int source)
{
    // The view is looked up inside the queued call, not before it. A view destroyed between the
    // request and the call is then found null and skipped.
    zorvui::QueueCall(this, [this, source] {
        if (VideoView* v = View(source)) v->update();
    });
}

}  // namespace brennot::views

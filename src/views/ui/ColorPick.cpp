/*
 * Start switches the engine into colour-pick mode and lets eventFilter take over the view's input.
 * From there mouse moves go to Track, which samples the frame, and the ending events go to Finish,
 * which undoes Start's setup and emits Finished. Run is the blocking form and waits for that
 * signal in a nested event loop. The engine is used only under its lock, while show_ is called
 * with this class's lock released.
 */
#include "views/ui/ColorPick.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "views/VideoLayout.h"
#include "views/ui/VideoView.h"

namespace brennot::views {

ColorPick::ColorPick(VideoView& view, ChannelEngine& engine, PickedColor initial, std::function<void(PickedColor)> show)
    : view_(&view), engine_(engine), initial_(initial), color_(initial), show_(std::move(show))
{
}

ColorPick::~ColorPick()
{
    // Without this the view would keep its mouse and keyboard grabs and the engine its pick mode.
    // Finish calls show_, so whatever that callback refers to must outlive this object.
    if (running_) Finish(false);
}

void ColorPick::Start()
{
    if (running_ || !view_) return;
    running_ = true;
    kept_ = false;
    color_ = initial_;
    {
        std::lock_guard<ChannelEngine> guard(engine_);
        // The frame shows without the overlay while its colours are picked.
        engine_.Display().ClearOverlay(engine_.Source().IsVideoViewOpen());
        engine_.Tracking().ColourPick().SetColorPickPoint(-1, -1);
        engine_.Tracking().ColourPick().SetColorPickMode(true);
    }
    view_->installEventFilter(this);
    view_->setMouseTracking(true);
    view_->setCursor(Qt::CrossCursor);
    view_->setFocus(Qt::OtherFocusReason);
    view_->grabMouse(Qt::CrossCursor);
    view_->grabKeyboard();
}

bool ColorPick::Run()
{
    Start();
    // Start does nothing once the view is gone, and the loop would then wait for a Finished that
    // never comes. If a pick is already running, Run passes this check and waits for that one.
    if (!running_) return false;
    QEventLoop loop;
    connect(this, &ColorPick::Finished, &loop, &QEventLoop::quit);
    loop.exec();
    return kept_;
}

void ColorPick::Track(int x, int y)
{
    if (!view_) return;
    const FittedImage& fit = view_->Image();
    if (fit.width <= 0 || fit.height <= 0) return;
    // The size check above keeps the upper bounds from going below 0. With a 640 pixel wide frame
    // shown 666 wide, x = 700 becomes 665 and maps to column 639, the last one.
    x = std::clamp(x, 0, fit.width - 1);
    y = std::clamp(y, 0, fit.height - 1);
    const FramePoint p = MapToFrame(x, y, fit);
    PickedColor c;
    {
        std::lock_guard<ChannelEngine> guard(engine_);
        // The fit comes from the view and the frame size from the engine, so the two can disagree.
        // A point outside leaves color_ as it was.
        if (!InsideFrame(p, engine_.GetFrameWidth(), engine_.GetFrameHeight())) return;
        engine_.Tracking().ColourPick().SetColorPickPoint(p.x, p.y);
        // The row goes first here, unlike in SetColorPickPoint.
        if (!engine_.Tracking().ColourPick().GetPixelColor(p.y, p.x, c.r, c.g, c.b)) return;
    }
    color_ = c;
    if (show_) show_(c);
    view_->update();  // the view marks the point
}

void ColorPick::Finish(bool keep)
{
    // Cleared first, so that events arriving during the steps below, such as a loss of focus
    // caused by show_, cannot enter Finish again through eventFilter.
    running_ = false;
    kept_ = keep;
    if (!keep) {
        color_ = initial_;
        if (show_) show_(initial_);
    }
    {
        std::lock_guard<ChannelEngine> guard(engine_);
        engine_.Tracking().ColourPick().SetColorPickMode(false);
        engine_.Files().SetLastFileFrame(-1);  // a file's current frame is processed again
    }
    if (view_) {
        view_->removeEventFilter(this);
        view_->releaseMouse();
        view_->releaseKeyboard();
        view_->unsetCursor();
        view_->RedrawArena();
    }
    // Emitted last, when kept_ and color_ are settled and the grabs are released.
    emit Finished(keep);
}

bool ColorPick::eventFilter(QObject* watched, QEvent* event)
{
    if (!running_ || watched != view_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* m = static_cast<QMouseEvent*>(event);
        Track(static_cast<int>(m->position().x()), static_cast<int>(m->position().y()));
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* m = static_cast<QMouseEvent*>(event);
        // The press takes no sample itself: the colour kept is that of the last successful Track,
        // or the initial one if there was none.
        if (m->button() == Qt::LeftButton) Finish(true);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The left release belongs to the click that opened the pick.
        const auto* m = static_cast<QMouseEvent*>(event);
        // Waiting for the release keeps it from reaching the view as an ordinary event after the
        // pick has ended.
        if (m->button() == Qt::RightButton) Finish(false);
        return true;
    }
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Finish(false);
        return true;
    // Returning false lets the view still handle its own loss of focus.
    case QEvent::FocusOut: Finish(false); return false;
    default: return QObject::eventFilter(watched, event);
    }
}

}  // namespace brennot::views

/*
 * A view over a player that is reached only through hooks_. UpdateControls reads a state snapshot,
 * has ComputePlayerControls turn it into control values and writes them to the widgets. In the
 * other direction, buttons and slider call the play, pause, seek, repeat and holdClock hooks.
 * Hooks are tested before each call, so any may be left empty. Frames are counted from 0 in the
 * seek hook but from 1 on the slider and in the frame field.
 */
#include "views/ui/PlayerWidget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace brennot::views {

namespace {

QToolButton* MakeButton(QWidget* parent, QStyle::StandardPixmap icon, const char* tip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(QString::fromUtf8(tip));
    b->setAutoRaise(false);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(11);
    e->setFont(f);
    e->setMinimumWidth(90);
    return e;
}

}  // namespace

PlayerWidget::PlayerWidget(Hooks hooks, QWidget* parent) : QWidget(parent), hooks_(std::move(hooks))
{
    slider_ = new QSlider(Qt::Horizontal, this);
    back_ = MakeButton(this, QStyle::SP_MediaSeekBackward, "One frame backward");
    forward_ = MakeButton(this, QStyle::SP_MediaSeekForward, "One frame forward");
    play_ = MakeButton(this, QStyle::SP_MediaPlay, "Play");
    repeat_ = MakeButton(this, QStyle::SP_BrowserReload, "Turn repeat on");
    repeat_->setCheckable(true);
    frame_ = MakeEdit(this);
    count_ = MakeEdit(this);

    auto* rows = new QVBoxLayout(this);
    rows->addStretch(1);
    rows->addWidget(slider_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QToolButton* b : {back_, forward_, play_, repeat_}) buttons->addWidget(b);
    buttons->addStretch(1);
    rows->addLayout(buttons);
    auto* edits = new QHBoxLayout;
    edits->addStretch(1);
    edits->addWidget(frame_);
    edits->addWidget(count_);
    edits->addStretch(1);
    rows->addLayout(edits);
    rows->addStretch(1);

    connect(back_, &QToolButton::clicked, this, [this] { StepBackward(); });
    connect(forward_, &QToolButton::clicked, this, [this] { StepForward(); });
    connect(play_, &QToolButton::clicked, this, [this] {
        // The hook runs first, so that the refresh reads the state it leaves behind.
        if (hooks_.play) hooks_.play();
        UpdateControls();
    });
    // toggled also fires when code changes the check state, so the tooltip and the hook follow in
    // that case too.
    connect(repeat_, &QToolButton::toggled, this, [this](bool on) {
        repeat_->setToolTip(on ? QStringLiteral("Turn repeat off") : QStringLiteral("Turn repeat on"));
        if (hooks_.repeat) hooks_.repeat(on);
    });
    // Reports every kind of slider action, such as groove clicks and keys as well as drags. The
    // queued call has this widget as its context, so it is dropped if the widget is destroyed
    // first.
    connect(slider_, &QSlider::actionTriggered, this, [this](int) {
        dragging_ = true;
        // The action's new position is applied after this signal.
        QMetaObject::invokeMethod(
            this, [this] { OnSliderAction(); }, Qt::QueuedConnection);
    });
    // Fires only while the handle is held, so a drag seeks at once and does not wait for the
    // queued call.
    connect(slider_, &QSlider::sliderMoved, this, [this](int) { OnSliderAction(); });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        // Ends the hold that OnSliderAction leaves in place as long as the handle is down.
        if (hooks_.holdClock) hooks_.holdClock(false);
        dragging_ = false;
    });
    // Needs all the child widgets to exist. It calls the state hook, which must therefore be
    // usable while this constructor is still running.
    UpdateControls();
}

// 0 to 2 are back, forward and play, the order from left to right. Any other index gives the
// repeat button.
QToolButton* PlayerWidget::Button(int i) const
{
    switch (i) {
    case 0: return back_;
    case 1: return forward_;
    case 2: return play_;
    default: return repeat_;
    }
}

bool PlayerWidget::IsRepeat() const { return repeat_->isChecked(); }

void PlayerWidget::UpdateControls()
{
    const PlayerState s = hooks_.state ? hooks_.state() : PlayerState{};
    const PlayerControls c = ComputePlayerControls(s);
    // Makes OnSliderAction return early if it is reached during the refresh, so that showing a
    // position never turns into a seek.
    updating_ = true;
    {
        QSignalBlocker block(slider_);
        // The range goes first because setValue clamps to the current one: with an old maximum of
        // 100, position 250 of a new 300 would stop at 100.
        slider_->setRange(c.sliderMin, c.sliderMax);
        slider_->setValue(c.sliderPos);
    }
    frame_->setText(QString::fromStdString(c.frameText));
    count_->setText(QString::fromStdString(c.countText));
    back_->setEnabled(c.backEnabled);
    forward_->setEnabled(c.forwardEnabled);
    play_->setEnabled(c.playEnabled);
    repeat_->setEnabled(c.repeatEnabled);
    slider_->setEnabled(c.sliderEnabled);
    // Outside a file configuration the icon and tooltip stay as they were.
    if (s.fileConfiguration) {
        play_->setIcon(style()->standardIcon(c.playShowsStop ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
        play_->setToolTip(QString::fromStdString(c.playTooltip));
    }
    updating_ = false;
}

void PlayerWidget::ShowFrame(int frame)
{
    // The light path for a new position: no hook is called and no range or enabling changes. Frame
    // 0 shows as 1, and the blocked slider sends nothing back.
    frame_->setText(QString::number(frame + 1));
    QSignalBlocker block(slider_);
    slider_->setValue(frame + 1);
}

void PlayerWidget::EnablePlayerControls(bool on)
{
    const PlayerState s = hooks_.state ? hooks_.state() : PlayerState{};
    for (QWidget* w : {static_cast<QWidget*>(back_), static_cast<QWidget*>(play_), static_cast<QWidget*>(forward_),
                       static_cast<QWidget*>(slider_)})
        w->setEnabled(on);
    // Repeat has a condition of its own, so turning the controls on leaves it disabled for a file
    // without recorded data.
    repeat_->setEnabled(on && !s.fileWithoutRecordedData);
}

void PlayerWidget::EnableWhilePlaying(bool on)
{
    // The argument reaches only the play button. The other controls are disabled for either value,
    // until UpdateControls or EnablePlayerControls turns them on again.
    for (QWidget* w : {static_cast<QWidget*>(back_), static_cast<QWidget*>(repeat_), static_cast<QWidget*>(forward_),
                       static_cast<QWidget*>(slider_)})
        w->setEnabled(false);
    play_->setEnabled(on);
}

void PlayerWidget::SetPlayIcon()
{
    const PlayerState s = hooks_.state ? hooks_.state() : PlayerState{};
    if (!s.fileConfiguration) return;
    play_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    play_->setToolTip(QStringLiteral("Play"));
}

void PlayerWidget::Step(bool forward)
{
    const PlayerState s = hooks_.state ? hooks_.state() : PlayerState{};
    if (!s.fileConfiguration) return;
    // Stepping needs all files open, whereas the slider is content with any one of them.
    if (!s.allFilesOpen) {
        if (hooks_.warn) hooks_.warn(StepRefusal(forward));
        return;
    }
    // The hold spans the whole step and is released at the end even when StepTarget gives no
    // target. An early return added in between would leave the clock held.
    if (hooks_.holdClock) hooks_.holdClock(true);
    if (const auto target = StepTarget(s.position, slider_->maximum(), forward)) {
        if (hooks_.pause) hooks_.pause();
        if (hooks_.seek) hooks_.seek(*target);
        SetPlayIcon();
        UpdateControls();
    }
    if (hooks_.holdClock) hooks_.holdClock(false);
}

void PlayerWidget::OnSliderAction()
{
    if (updating_) return;
    const PlayerState s = hooks_.state ? hooks_.state() : PlayerState{};
    if (!s.fileConfiguration || !s.anyFileOpen) return;
    // s was read before the seek, so the hold here and the release below test the same playState
    // and stay paired even if seeking changes it.
    if ((s.playState == 0 || s.playState == 3) && hooks_.holdClock) hooks_.holdClock(true);
    // A drag reports its position before the slider's value follows it.
    const int p = slider_->sliderPosition();
    // The slider starts at 1, so position 1 seeks to frame 0.
    if (hooks_.seek) hooks_.seek(p - 1);
    frame_->setText(QString::number(p));
    // With the handle still down the clock stays held between moves, and sliderReleased lets it
    // go. Keys and groove clicks have no such release, so they end their hold here.
    if (!slider_->isSliderDown()) {
        if ((s.playState == 0 || s.playState == 3) && hooks_.holdClock) hooks_.holdClock(false);
        dragging_ = false;
    }
}

}  // namespace brennot::views

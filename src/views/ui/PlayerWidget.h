#pragma once
// The player of the loaded video files: a position slider over a row of
// buttons (one frame back, one frame forward, play or stop, repeat) and the
// current frame and the frame count. It shows the shared playback state and
// asks its owner to move it; a Qt layout keeps the rows centred.

#include <QWidget>

#include <functional>
#include <string>

#include "views/PlayerControls.h"

class QLineEdit;
class QSlider;
class QToolButton;

namespace brennot::views {

class PlayerWidget : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<PlayerState()> state;
        /// Moves the shared position (0-based).
        std::function<void(int frame)> seek;
        std::function<void()> play;
        std::function<void()> pause;
        std::function<void(bool on)> repeat;
        /// Holds back (true) and restarts (false) the playback clock around a move.
        std::function<void(bool hold)> holdClock;
        std::function<void(const std::string&)> warn;
    };

    explicit PlayerWidget(Hooks hooks, QWidget* parent = nullptr);

    /// Every control from the shared state.
    void UpdateControls();
    /// The frame the files show now (0-based).
    void ShowFrame(int frame);
    void EnablePlayerControls(bool on);
    void EnableWhilePlaying(bool on);
    void SetPlayIcon();

    void StepBackward() { Step(false); }
    void StepForward() { Step(true); }
    bool IsRepeat() const;

    QSlider* Slider() const { return slider_; }
    QLineEdit* FrameEdit() const { return frame_; }
    QLineEdit* CountEdit() const { return count_; }
    QToolButton* Button(int i) const;  // 0 back, 1 forward, 2 play, 3 repeat

private:
    void Step(bool forward);
    void OnSliderAction();

    Hooks hooks_;
    QSlider* slider_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* play_ = nullptr;
    QToolButton* repeat_ = nullptr;
    QLineEdit* frame_ = nullptr;
    QLineEdit* count_ = nullptr;
    bool updating_ = false;
    bool dragging_ = false;
};

}  // namespace brennot::views

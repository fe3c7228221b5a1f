#pragma once
// Picking a colour from a source's video: while the pick runs, the video
// view holds the mouse and the keyboard and shows the cross cursor; moving
// over the picture shows the colour of the frame pixel under the cursor
// (the engine's current frame), a left press keeps it, and a right click,
// Escape or the view losing the focus give the colour back the pick began
// with. Positions outside the picture count as its nearest edge.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace brennot {
class ChannelEngine;
}

namespace brennot::views {

class VideoView;

struct PickedColor {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const PickedColor&, const PickedColor&) = default;
};

class ColorPick : public QObject {
    Q_OBJECT
public:
    /// `show` gets every colour to show, the one given back at a cancel too.
    ColorPick(VideoView& view, ChannelEngine& engine, PickedColor initial, std::function<void(PickedColor)> show);
    ~ColorPick() override;

    /// Begins the pick and returns at once; `finished` tells its end.
    void Start();
    /// Begins the pick and returns when it ends: true when a colour was kept.
    bool Run();
    bool IsRunning() const { return running_; }
    bool Kept() const { return kept_; }
    PickedColor Color() const { return color_; }

signals:
    void Finished(bool kept);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Track(int x, int y);
    void Finish(bool keep);

    QPointer<VideoView> view_;
    ChannelEngine& engine_;
    PickedColor initial_;
    PickedColor color_;
    std::function<void(PickedColor)> show_;
    bool running_ = false;
    bool kept_ = false;
};

}  // namespace brennot::views

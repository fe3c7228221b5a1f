#pragma once
// "Video Edit": the player of the loaded video files over the shared
// playback position of the file sources.

#include "views/ui/PlayerWidget.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::frame {

class MainWindow;

class PlayerPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    explicit PlayerPane(MainWindow& main);
    QString GetPaneTitle() const override { return QStringLiteral("Video Edit"); }
    QSize GetDefaultSize() const override { return {250, 200}; }
    QWidget* CreateClientWindow(QWidget* parent) override;

    /// Null until the pane's window is made.
    views::PlayerWidget* Player() const { return player_; }
    /// The shared playback state as the player reads it.
    views::PlayerState State() const;
    /// Moves every open file to `frame` (0-based, clamped to the files) as
    /// the shared position, through the playback's seek.
    void Seek(int frame);
    bool IsRepeat() const { return repeat_; }

private:
    MainWindow& main_;
    views::PlayerWidget* player_ = nullptr;
    bool repeat_ = false;
    /// The playback clock ticked when a step or the slider held it.
    bool heldClockRunning_ = false;
};

}  // namespace brennot::frame

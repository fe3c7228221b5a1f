#pragma once
// The track views: "Track View" (1012: the current session's track over
// its own arena and zones) and "Track Group View" (1013: a tile per group,
// black or white, the group's name in a corner). Each draws its picture
// (TrackViews) only when the session, the groups or the options change and
// paints the kept picture stretched over the view.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "app/frame/TrackViews.h"
#include "app/frame/ui/MainWindow.h"
#include "zorvui/ui/ZorvPane.h"

class QMenu;

namespace brennot::frame {

/// The picture of a bottom-up BGRX bitmap, the right way up.
QImage ImageOf(const TrackBitmap& b);

class SingleTrackView : public QWidget {
    Q_OBJECT
public:
    SingleTrackView(MainWindow& main, QWidget* parent);
    /// The picture drawn again at the next paint.
    void Reset();
    /// What the view shows now ("" for the picture, else its text).
    QString Text() const { return text_; }
    const QImage& Picture() const { return image_; }
    /// Draws the picture when the current session changed since the last one.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MainWindow& main_;
    int cachedExperiment_ = -1;
    int cachedSession_ = -1;
    bool cached_ = false;
    QImage image_;
    QString text_ = QStringLiteral("No data.");
};

class GroupTrackView : public QWidget, public GroupTrackTarget {
    Q_OBJECT
public:
    GroupTrackView(MainWindow& main, QWidget* parent);
    void SetFrameGeometry(int bufferBytes, int width, int height) override;
    void ResetDrawing() override;
    /// The groups drawn again when their drawing was reset.
    void Refresh();
    QString Text() const { return text_; }
    const QImage& Picture() const { return image_; }
    const TileGrid& Grid() const { return grid_; }
    /// The context menu with the corner and background choices.
    QMenu* MakeMenu(QWidget* parent);
    /// A corner or background command (33309, 33311, 33371, 33372): the
    /// option set, saved, and the groups drawn again.
    void RunCommand(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MainWindow& main_;
    int tileWidth_ = 640, tileHeight_ = 480;
    bool drawn_ = false;
    int drawnSession_ = -1;  ///< the session whose group has tracks; -1 for all
    QImage image_;
    TileGrid grid_;
    QString text_ = QStringLiteral("No data.");
};

class TrackViewPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    TrackViewPane(MainWindow& main, int paneId) : ZorvPane(paneId), main_(main) {}
    QString GetPaneTitle() const override;
    QSize GetDefaultSize() const override;
    QWidget* CreateClientWindow(QWidget* parent) override;

private:
    MainWindow& main_;
};

}  // namespace brennot::frame

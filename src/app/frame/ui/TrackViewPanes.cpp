/*
 * Shows recorded tracks as a picture that is built on demand and kept. A paint calls Refresh,
 * which returns at once while the kept result still matches; otherwise it loads the tracks, draws
 * them into a TrackBitmap and turns that into image_. Whenever there is nothing to draw, text_
 * holds a message instead, and an empty text_ is what tells PaintPicture to show the image. The
 * views notice a change of session by themselves, but other changes, such as new options, need
 * Reset or ResetDrawing first. TrackViewPane picks the view to create from its pane id.
 */
#include "app/frame/ui/TrackViewPanes.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameSettingsFiles.h"
#include "app/frame/FrameSourceModes.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/HZN_Experiment.h"

namespace brennot::frame {

namespace {

/// Source 0's frame size (640 x 480 without its engine).
std::pair<int, int> FrameSizeOf(FrameCore& core)
{
    const int w = core.Views().FrameWidth(), h = core.Views().FrameHeight();
    // Each side falls back by itself: a width of 0 with a height of 600 gives 640 x 600.
    return {w > 0 ? w : 640, h > 0 ? h : 480};
}

/// The track colours of a source's recorded objects (green, red, blue
/// without its engine).
std::vector<std::uint32_t> TrackColours(FrameCore& core, int source, const RecordedObjects& recorded)
{
    std::vector<std::uint32_t> fallback = {0x00FF00u, 0xFF0000u, 0x0000FFu};
    SourceChannel* slot = core.App().channels.Slot(source);
    ChannelEngine* e = slot ? slot->Engine() : nullptr;
    if (!e) return fallback;
    // Held over all the colour reads below, so that they come from one state of the engine. The
    // lock is recursive, so the display's getters may take it again.
    std::lock_guard<ChannelEngine> hold(*e);
    auto pack = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // Red ends up in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: (255, 128, 0) gives
        // 0xFF8000.
        return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
    };
    std::uint8_t r = 0, g = 0, b = 0;
    std::vector<std::uint32_t> colours;
    if (recorded.kind == RecordedObjects::kBody) {
        e->Display().GetBodyTrackColor(r, g, b);
        colours.push_back(pack(r, g, b));
        return colours;
    }
    const bool leds = recorded.kind == RecordedObjects::kLeds;
    // The result is packed: its n-th colour belongs to the n-th active object, not to slot n. With
    // slots 2 and 5 active and an activeCount of 2, colours[0] is slot 2's and colours[1] slot
    // 5's, and the loop ends there.
    for (int i = 0; i < 12 && static_cast<int>(colours.size()) < recorded.activeCount; ++i) {
        if (!recorded.active[static_cast<std::size_t>(i)]) continue;
        // Only the slots 0 to 2 are asked for an LED colour.
        if (leds && i >= 3) break;
        leds ? e->Display().GetLedTrackColor(i, r, g, b) : e->Display().GetMarkerTrackColor(i, r, g, b);
        colours.push_back(pack(r, g, b));
    }
    return colours.empty() ? fallback : colours;
}

TrackColourSource ColoursOf(FrameCore& core)
{
    // Holds core by reference, so the returned function must not be kept longer than core lives.
    return [&core](int source, const RecordedObjects& recorded) { return TrackColours(core, source, recorded); };
}

void PaintPicture(QWidget& w, const QImage& image, const QString& text, const QColor& background)
{
    QPainter p(&w);
    // A text wins over an image. With neither, the plain background is painted. The image below is
    // stretched to the whole widget without keeping its proportions.
    if (!text.isEmpty() || image.isNull()) {
        p.fillRect(w.rect(), background);
        p.setPen(QColor(192, 192, 192));
        p.drawText(w.rect(), Qt::AlignCenter, text);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(w.rect(), image);
}

}  // namespace

QImage ImageOf(const TrackBitmap& b)
{
    if (b.width <= 0 || b.height <= 0) return {};
    // Little-endian RGB32 is blue, green, red, unused: the bitmap's bytes, rows turned.
    QImage image(b.pixels.data(), b.width, b.height, b.width * 4, QImage::Format_RGB32);
    return image.mirrored(false, true);
}

// ---- Track View ------------------------------------------------------------------------------

SingleTrackView::SingleTrackView(MainWindow& main, QWidget* parent) : QWidget(parent), main_(main) {}

void SingleTrackView::Reset()
{
    cached_ = false;
    update();
}

void SingleTrackView::Refresh()
{
    const HZN_ExperimentList& list = main_.Core().App().experiments;
    const int experiment = list.GetCurrentExperiment(), session = list.GetCurrentSession();
    if (cached_ && experiment == cachedExperiment_ && session == cachedSession_) return;
    // Set before the early returns below, so that a "no data" outcome is kept as well and the
    // files are not read again at every paint. Reset is needed to look again for the same session.
    cached_ = true;
    cachedExperiment_ = experiment;
    cachedSession_ = session;
    image_ = QImage();
    text_ = QStringLiteral("No data.");
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return;
    const auto [fw, fh] = FrameSizeOf(main_.Core());
    const SessionPicture pic = LoadSessionPicture(list, session);
    if (!pic.trackFound) {
        text_ = QStringLiteral("No track file available.");
        return;
    }
    if (pic.objects <= 0) {
        text_ = QStringLiteral("No tracking data available.");
        return;
    }
    TrackBitmap b;
    b.Reset(fw, fh);
    // Without arena shapes the track keeps its frame pixels.
    const bool scaled = pic.arena && pic.arena->ShapeCount() > 0;
    TrackMapping m = scaled ? TrackMapping(0, 0, fw, fh, fw, fh) : TrackMapping(0, 0, fw + 6, fh + 6, fw, fh);
    if (!scaled) m.margin = 0;
    // Arena and zones go first so that the tracks lie over them; both use the same mapping m and
    // therefore line up.
    if (scaled) DrawArenaAndZones(b, *pic.arena, m);
    DrawTracks(b, pic.records, pic.objects, TrackColours(main_.Core(), pic.source, pic.recorded), m);
    image_ = ImageOf(b);
    text_.clear();
}

void SingleTrackView::paintEvent(QPaintEvent*)
{
    Refresh();
    PaintPicture(*this, image_, text_, QColor(128, 128, 128));
}

// ---- Track Group View ------------------------------------------------------------------------

GroupTrackView::GroupTrackView(MainWindow& main, QWidget* parent) : QWidget(parent), main_(main)
{
    const auto [w, h] = FrameSizeOf(main_.Core());
    tileWidth_ = w;
    tileHeight_ = h;
}

// Sets the tile size for the next drawing and keeps the old one when either side is not positive.
// The kept picture is not dropped here; that takes ResetDrawing.
void GroupTrackView::SetFrameGeometry(int, int width, int height)
{
    if (width > 0 && height > 0) {
        tileWidth_ = width;
        tileHeight_ = height;
    }
}

void GroupTrackView::ResetDrawing()
{
    drawn_ = false;
    update();
}

void GroupTrackView::Refresh()
{
    FrameCore& core = main_.Core();
    const HZN_ExperimentList& list = core.App().experiments;
    // Sessions viewed as recorded: the tracks of the current session's group alone.
    const bool asRecorded = core.SourceModes().VideoConfiguration() == kVideoConfigFiles && list.IsViewSessionsMode();
    // -1 stands for all groups, so a missing current session, itself negative, is raised to 0 and
    // cannot be taken for it.
    const int only = asRecorded ? std::max(0, list.GetCurrentSession()) : -1;
    if (drawn_ && only == drawnSession_) return;
    // While the session files are rewritten the groups wait for the job's end.
    if (list.IsBusy() || core.Jobs().IsJobRunning()) return;
    drawn_ = true;
    drawnSession_ = only;
    image_ = QImage();
    text_ = QStringLiteral("No data.");
    const std::vector<AnalysisGroup> groups = CurrentGroups(list);
    // Stored before the empty check, so that Grid() matches the current groups even when there are
    // none.
    grid_ = TileGridOf(static_cast<int>(groups.size()));
    if (groups.empty()) return;
    const settings::ProgramRecords& records = core.App().settingsRecords;
    const GroupOptions options{records.groupNameBottomLeft, records.groupBackgroundWhite};
    const auto [fw, fh] = FrameSizeOf(core);
    GroupPicture pic = DrawGroups(list, groups, tileWidth_, tileHeight_, fw, fh, options, ColoursOf(core), only);
    if (!pic.tracksFound) {
        text_ = QStringLiteral("No track data available.");
        return;
    }
    image_ = ImageOf(pic.bitmap);
    text_.clear();
}

void GroupTrackView::paintEvent(QPaintEvent*)
{
    FrameCore& core = main_.Core();
    // Read at each paint, while the picture holds the background it was drawn with; a changed
    // option therefore needs ResetDrawing and not just a repaint.
    const QColor background = core.App().settingsRecords.groupBackgroundWhite ? Qt::white : Qt::black;
    // While a job works on the session files the background alone shows;
    // the first paint after it draws the groups.
    if (core.App().experiments.IsBusy() || core.Jobs().IsJobRunning()) {
        QPainter(this).fillRect(rect(), background);
        return;
    }
    Refresh();
    PaintPicture(*this, image_, text_, background);
}

// The check marks show the options as they are now and do not follow later changes, so a new menu
// is made for each opening. The menu belongs to parent.
QMenu* GroupTrackView::MakeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const settings::ProgramRecords& r = main_.Core().App().settingsRecords;
    const std::tuple<int, const char*, bool> items[] = {
        {33309, "Group Name at the Top Left Corner", !r.groupNameBottomLeft},
        {33311, "Group Name at the Bottom Left Corner", r.groupNameBottomLeft},
        {33371, "Black Background", !r.groupBackgroundWhite},
        {33372, "White Background", r.groupBackgroundWhite},
    };
    for (const auto& [id, text, checked] : items) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setData(id);
        a->setCheckable(true);
        a->setChecked(checked);
        // The view is the connection's context, so a menu that outlives it no longer calls it. id
        // = id makes a real variable of the structured binding, which a lambda could not capture
        // before C++20.
        connect(a, &QAction::triggered, this, [this, id = id] { RunCommand(id); });
    }
    return menu;
}

void GroupTrackView::RunCommand(int id)
{
    settings::ProgramRecords& r = main_.Core().App().settingsRecords;
    switch (id) {
    case 33309: r.groupNameBottomLeft = false; break;
    case 33311: r.groupNameBottomLeft = true; break;
    case 33371: r.groupBackgroundWhite = false; break;
    case 33372: r.groupBackgroundWhite = true; break;
    // An unknown id changes nothing, so it neither saves nor redraws.
    default: return;
    }
    main_.Core().SettingsFiles().SaveSettingsRecord(10091);
    ResetDrawing();
}

void GroupTrackView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = MakeMenu(this);
    // Runs its own event loop until the menu closes; deleteLater then frees the menu only after
    // control is back in an event loop, when its signals are done.
    menu->exec(event->globalPos());
    menu->deleteLater();
}

// ---- The panes -------------------------------------------------------------------------------

QString TrackViewPane::GetPaneTitle() const
{
    return PaneId() == kPaneSingleTrack ? QStringLiteral("Track View") : QStringLiteral("Track Group View");
}

QSize TrackViewPane::GetDefaultSize() const { return PaneId() == kPaneSingleTrack ? QSize(300, 300) : QSize(440, 400); }

// Every id other than kPaneSingleTrack gets the group view, as in the title and the default size.
// The parent owns the new widget.
QWidget* TrackViewPane::CreateClientWindow(QWidget* parent)
{
    if (PaneId() == kPaneSingleTrack) return new SingleTrackView(main_, parent);
    return new GroupTrackView(main_, parent);
}

}  // namespace brennot::frame

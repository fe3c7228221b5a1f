/*
 * Paints command icons with QPainter calls instead of loading image files. CommandIcon asks Render
 * for a pixmap at four sizes; Render scales a fresh painter, lets Draw paint the picture for the
 * glyph, then adds the light and number marks on top. Draw builds its pictures from shared shape
 * helpers and small marks placed at the bottom right. The helpers share one painter whose pen and
 * brush are never saved or restored, so a helper leaves its last colours behind and the next step
 * has to set what it needs. Later calls paint over earlier ones, so the order of calls decides
 * what stays visible.
 */
#include "app/frame/ui/CommandIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace brennot::frame {
namespace {

// Every picture is drawn on a 24 x 24 grid and scaled to the size asked for.
const QColor kInk(0x37, 0x47, 0x4f);
const QColor kRed(0xd3, 0x2f, 0x2f);
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kBlue(0x15, 0x65, 0xc0);
const QColor kAmber(0xf9, 0xa8, 0x25);
const QColor kPaper(0xfa, 0xfa, 0xfa);
const QColor kGrey(0x90, 0xa4, 0xae);

// Round caps reach half the width past both end points: a 1.8 wide line from y 15 to 21 covers
// 14.1 to 21.9. Leave that margin when placing a line near the edge of the grid or of a mark.
QPen Line(const QColor& c, double width = 1.5)
{
    QPen pen(c, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Sets the pen and brush and draws nothing itself; they stay in force for the drawing calls that
// follow. A default QColor() is invalid and switches that part off, so Shape(p, QColor(), kBlue)
// gives a fill without an outline.
void Shape(QPainter& p, const QColor& outline, const QColor& fill, double width = 1.5)
{
    p.setPen(outline.isValid() ? Line(outline, width) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
}

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    // Closing adds the edge back to the first point and joins the outline there, so callers list
    // each corner once and don't repeat the first.
    path.closeSubpath();
    return path;
}

// ---- Shapes the pictures share ---------------------------------------------------

void Camera(QPainter& p)
{
    // The body ends at x 16, where the hood begins with the same x, so the two outlines meet
    // without a gap. The lens comes last because it lies on the body.
    Shape(p, kInk, kGrey);
    p.drawRoundedRect(QRectF(2, 7, 14, 11), 2, 2);
    p.drawPath(Polygon({{16, 10.5}, {22, 7.5}, {22, 17.5}, {16, 14.5}}));
    Shape(p, kInk, kPaper, 1.2);
    p.drawEllipse(QPointF(9, 12.5), 3, 3);
}

// A strip of film; `inner` gets the frame's window for a symbol.
void Film(QPainter& p, QRectF* inner = nullptr)
{
    Shape(p, kInk, kInk);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    // Four holes along both edges, at x 5.5, 9.5, 13.5 and 17.5; the last ends at 19.5, inside the
    // strip's right edge at 21.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(5.5 + 4 * i, 4.5, 2, 2));
        p.drawRect(QRectF(5.5 + 4 * i, 17.5, 2, 2));
    }
    const QRectF window(5, 8, 14, 8);
    p.setBrush(QColor(0xcf, 0xd8, 0xdc));
    p.drawRect(window);
    // Callers that only want the strip pass nothing and the pointer stays null. The window is
    // centred on (12, 12), so symbols fitted to it sit in the middle of the icon.
    if (inner) *inner = window;
}

// Draws the back with its tab, then the lighter front flap over it. The flap's upper right corner
// reaches 5% of the width past `r`: a folder 10 wide at x 12.5 extends to 23, not 22.5, so keep
// that room free on the right.
void Folder(QPainter& p, const QRectF& r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    Shape(p, kInk, kAmber);
    p.drawPath(Polygon(
        {{x, y + h}, {x, y}, {x + w * 0.35, y}, {x + w * 0.45, y + h * 0.18}, {x + w, y + h * 0.18}, {x + w, y + h}}));
    Shape(p, kInk, QColor(0xff, 0xd5, 0x4f));
    p.drawPath(Polygon({{x, y + h}, {x + w * 0.15, y + h * 0.4}, {x + w * 1.05, y + h * 0.4}, {x + w, y + h}}));
}

// The shutter and the label are fractions of `r`, so the same disk serves as a full picture 17
// wide and as a mark 9 or 10 wide.
void Disk(QPainter& p, const QRectF& r)
{
    Shape(p, kInk, kBlue, 1.2);
    p.drawRoundedRect(r, 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.x() + r.width() * 0.22, r.y() + r.height() * 0.08, r.width() * 0.56, r.height() * 0.32));
    p.drawRect(QRectF(r.x() + r.width() * 0.2, r.y() + r.height() * 0.58, r.width() * 0.6, r.height() * 0.34));
}

// Walks round the rim in 16 steps of 22.5 degrees, even steps at the full radius and odd ones at
// 0.72 of it. A step ends at the angle where the next begins, so the line between them runs
// straight in or out and forms the side of a tooth.
void Gear(QPainter& p, QPointF c, double r, const QColor& fill)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i - 0.5) * std::numbers::pi / teeth;
        const double a1 = (i + 0.5) * std::numbers::pi / teeth;
        const double rr = i % 2 == 0 ? r : r * 0.72;
        const QPointF p0 = c + QPointF(std::cos(a0), std::sin(a0)) * rr;
        const QPointF p1 = c + QPointF(std::cos(a1), std::sin(a1)) * rr;
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    path.addEllipse(c, r * 0.3, r * 0.3);
    // The odd-even rule turns the inner circle into a hole, through which whatever was painted
    // before the gear shows. It must be set before the path is drawn.
    path.setFillRule(Qt::OddEvenFill);
    Shape(p, kInk, fill, 1.2);
    p.drawPath(path);
}

// A circular arrow turning back (reset), around `c`.
void TurnBack(QPainter& p, QPointF c, double r, const QColor& colour)
{
    p.setPen(Line(colour, r * 0.32));
    p.setBrush(Qt::NoBrush);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock: this arc
    // starts at 100 degrees and spans 280, leaving 80 degrees open.
    p.drawArc(box, 100 * 16, 280 * 16);
    const double a = 100 * std::numbers::pi / 180;
    // The sine is negated because y grows downwards on the painter while the arc's angles run
    // counter-clockwise; without it the head would land at the bottom. With r 8 the point lies
    // about 1.4 left of and 7.9 above the centre.
    const QPointF tip = c + QPointF(std::cos(a) * r, -std::sin(a) * r);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(Polygon(
        {tip + QPointF(-r * 0.55, -r * 0.05), tip + QPointF(r * 0.35, -r * 0.55), tip + QPointF(r * 0.35, r * 0.5)}));
}

// The head grows with the line width and passes `to` by 0.6 of its size: width 2 gives a head size
// of 3.6 and a point 2.16 beyond `to`. An arrow to x 21 thus ends near 23.2, so `to` must stay
// clear of the grid's edge.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width = 2)
{
    p.setPen(Line(colour, width));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Equal end points have no direction; leaving here avoids dividing by zero, and no head is
    // drawn.
    if (length <= 0) return;
    // `u` points along the arrow and `n` at a right angle to it, both of length 1, so the head is
    // right for any slant.
    const QPointF u = d / length, n(-u.y(), u.x());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double head = width * 1.8;
    p.drawPath(Polygon({to + u * head * 0.6, to - u * head + n * head, to - u * head - n * head}));
}

// A small mouse: the animal a behaviour source watches.
void Mouse(QPainter& p, QPointF at, double s)
{
    // The outline stays 1 wide whatever `s` is; only the shapes scale. Around `at` the animal
    // reaches 6.5 * s to the left, the tail's end, and 4.8 * s to the right, the head.
    Shape(p, kInk, QColor(0xbc, 0xaa, 0xa4), 1);
    p.drawEllipse(at, 3.2 * s, 2.2 * s);
    p.drawEllipse(at + QPointF(3.2 * s, -1.0 * s), 1.6 * s, 1.4 * s);
    p.drawEllipse(at + QPointF(2.6 * s, -2.6 * s), 1.0 * s, 1.0 * s);
    // QPainter fills an open path as if it were closed, so without this the tail would become a
    // brown patch instead of a curve.
    p.setBrush(Qt::NoBrush);
    QPainterPath tail(at + QPointF(-3.2 * s, 0));
    tail.cubicTo(at + QPointF(-5 * s, -1 * s), at + QPointF(-5.5 * s, 2 * s), at + QPointF(-6.5 * s, 1 * s));
    p.drawPath(tail);
}

// Paints a window with a title bar, a left column and two panes on the right. The load, save and
// reset pictures put their marks over its lower right corner.
void Layout(QPainter& p)
{
    Shape(p, kInk, kPaper);
    p.drawRect(QRectF(2.5, 3.5, 19, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(2.5, 3.5, 19, 3.5));
    p.setPen(Line(kInk, 1.2));
    p.drawLine(QPointF(9, 7), QPointF(9, 19.5));
    p.drawLine(QPointF(9, 13), QPointF(21.5, 13));
}

// Three faces that share their corner points, so the edges coincide. Shaded, they go from light on
// top to dark on the right; otherwise they are plain paper with only the ink edges showing.
void Cube(QPainter& p, bool shaded)
{
    const QPointF top(12, 3), left(4, 7.5), right(20, 7.5), centre(12, 12), bottom(12, 21), bl(4, 16.5), br(20, 16.5);
    Shape(p, kInk, shaded ? QColor(0x90, 0xca, 0xf9) : kPaper);
    p.drawPath(Polygon({top, right, centre, left}));
    Shape(p, kInk, shaded ? QColor(0x42, 0xa5, 0xf5) : kPaper);
    p.drawPath(Polygon({left, centre, bottom, bl}));
    Shape(p, kInk, shaded ? kBlue : kPaper);
    p.drawPath(Polygon({centre, right, br, bottom}));
}

void Page(QPainter& p, const QRectF& r)
{
    Shape(p, kInk, kPaper);
    // The same length is cut from the top edge and from the right edge, which keeps the corner's
    // slope at 45 degrees whatever the page's height. A page 14 wide loses 4.2.
    const double fold = r.width() * 0.3;
    p.drawPath(Polygon({r.topLeft(), r.topRight() - QPointF(fold, 0), r.topRight() + QPointF(0, fold), r.bottomRight(),
                        r.bottomLeft()}));
}

// Three grey lines of text, 3 apart, the first at `top`, from `left` to `right`.
void TextLines(QPainter& p, double left, double right, double top)
{
    p.setPen(Line(kGrey, 1.2));
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(left, top + 3 * i), QPointF(right, top + 3 * i));
}

// The symbols of recording and playback, centred in `r`.
void RecordDot(QPainter& p, const QRectF& r, bool filled)
{
    const double radius = std::min(r.width(), r.height()) / 2;
    if (filled)
        Shape(p, QColor(0xb7, 0x1c, 0x1c), kRed, 1);
    else
        Shape(p, kRed, QColor(), radius * 0.45);
    p.drawEllipse(r.center(), filled ? radius : radius * 0.78, filled ? radius : radius * 0.78);
}

void PauseBars(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // Two bars of 32% leave a gap of 36%: in a box 12 wide, the bars are 3.84 and the gap 4.32.
    const double w = r.width() * 0.32;
    p.drawRect(QRectF(r.left(), r.top(), w, r.height()));
    p.drawRect(QRectF(r.right() - w, r.top(), w, r.height()));
}

void StopSquare(QPainter& p, const QRectF& r)
{
    Shape(p, QColor(), kInk);
    p.drawRoundedRect(r, 1, 1);
}

void PlayTriangle(QPainter& p, const QRectF& r)
{
    Shape(p, QColor(0x1b, 0x5e, 0x20), kGreen, 1);
    p.drawPath(Polygon({r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()}));
}

// A flask: an experiment.
void Flask(QPainter& p)
{
    Shape(p, kInk, kPaper, 1.5);
    p.drawPath(Polygon({{9, 3}, {15, 3}, {15, 9}, {20.5, 20}, {3.5, 20}, {9, 9}}));
    Shape(p, QColor(), QColor(0x4f, 0xc3, 0xf7));
    // The liquid has no outline and stops just inside the glass: at y 14.5 the right wall is at x
    // 17.75 and the liquid ends at 17.6.
    p.drawPath(Polygon({{6.4, 14.5}, {17.6, 14.5}, {19.5, 19}, {4.5, 19}}));
}

// Three sheets laid one over another, the top one the overlay in use.
void Layers(QPainter& p)
{
    const QColor fills[] = {kGrey, QColor(0xcf, 0xd8, 0xdc), QColor(0x90, 0xca, 0xf9)};
    // Goes from the lowest sheet up, with centres at y 16.5, 12 and 7.5. A sheet is 9 high and
    // they lie 4.5 apart, so each later one hides the upper half of the one before; reversing the
    // loop would put the grey sheet on top.
    for (int i = 0; i < 3; ++i) {
        const double y = 16.5 - 4.5 * i;
        Shape(p, kInk, fills[i], 1.2);
        p.drawPath(Polygon({{2, y}, {12, y - 4.5}, {22, y}, {12, y + 4.5}}));
    }
}

// Its place is fixed: the point at (12, 20), the blunt end at the upper right. Callers draw it
// after the picture it should lie across.
void Pencil(QPainter& p)
{
    Shape(p, kInk, kAmber, 1);
    p.drawPath(Polygon({{12, 20}, {13, 16}, {21, 8}, {23, 10}, {15, 18}}));
}

// Gives a square around the centre of `r`; `size` isn't limited to `r`. The film's window, 14 by 8
// at (5, 8), with size 7 gives the square from (8.5, 8.5) to (15.5, 15.5).
QRectF Centred(const QRectF& r, double size)
{
    return QRectF(r.center().x() - size / 2, r.center().y() - size / 2, size, size);
}

// ---- Marks over a picture: a number, a light's colour, a mouse, a cross ----------

void NumberMark(QPainter& p, int number)
{
    Shape(p, kPaper, kInk, 1);
    p.drawEllipse(QPointF(18, 18), 5.5, 5.5);
    QFont font = p.font();
    // The font size is in grid units and the painter's scale applies to it: 6 pixels in the 16
    // pixel icon, 18 in the 48 pixel one. It doesn't shrink for longer numbers, so the room is for
    // one or two digits.
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kPaper);
    p.drawText(QRectF(12.5, 12.5, 11, 11), Qt::AlignCenter, QString::number(number));
}

void LightMark(QPainter& p, std::uint32_t rgb)
{
    // This QColor constructor ignores the alpha bits and makes the colour opaque, so a plain
    // 0xRRGGBB value works: 0xff0000 is full red.
    const QColor light(static_cast<QRgb>(rgb));
    // Its rays, then the light itself.
    p.setPen(Line(light, 1.2));
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        const QPointF d(std::cos(a), std::sin(a));
        p.drawLine(QPointF(18, 18) + d * 4.3, QPointF(18, 18) + d * 5.8);
    }
    // Painted after the rays so that it covers their inner ends: the round caps reach back to 3.7
    // from the centre, and the disc with its border goes out to 4.1.
    Shape(p, kPaper, light, 1);
    p.drawEllipse(QPointF(18, 18), 3.6, 3.6);
}

// Uses a wide oval of its own instead of the round patch, since the mouse is long: at scale 0.8 it
// measures about 9 from tail to head, from x 11.8 to 20.8.
void MouseMark(QPainter& p)
{
    Shape(p, kInk, kPaper, 1);
    p.drawEllipse(QPointF(17.5, 18), 6, 5);
    Mouse(p, QPointF(17, 18.5), 0.8);
}

// The marks below sit on a round paper patch at the bottom right.
void MarkPatch(QPainter& p, const QColor& fill)
{
    Shape(p, kPaper, fill, 1);
    p.drawEllipse(QPointF(18, 18), 5.5, 5.5);
}

void TurnBackMark(QPainter& p)
{
    MarkPatch(p, kPaper);
    // Radius 3.6 and a stroke of about 1.15 put the arc's outer edge near 4.2, inside the patch's
    // 5.5.
    TurnBack(p, QPointF(18, 18), 3.6, kGreen);
}

void GearMark(QPainter& p)
{
    MarkPatch(p, kPaper);
    Gear(p, QPointF(18, 18), 4.8, kAmber);
}

void PlusMark(QPainter& p)
{
    MarkPatch(p, kGreen);
    // MarkPatch leaves its own thin border pen and the fill brush behind, so the pen for the sign
    // has to be set after it; the cross and the arrow up do the same.
    p.setPen(Line(kPaper, 1.8));
    p.drawLine(QPointF(18, 15), QPointF(18, 21));
    p.drawLine(QPointF(15, 18), QPointF(21, 18));
}

// A newer version: an arrow up.
void UpMark(QPainter& p)
{
    MarkPatch(p, kBlue);
    p.setPen(Line(kPaper, 1.6));
    p.drawLine(QPointF(18, 21), QPointF(18, 15.5));
    p.drawLine(QPointF(15.5, 17.5), QPointF(18, 15));
    p.drawLine(QPointF(20.5, 17.5), QPointF(18, 15));
}

void RecordMark(QPainter& p)
{
    MarkPatch(p, kPaper);
    // Size 8 gives a dot of radius 4, which leaves a paper rim of about 1 between its border and
    // the edge of the patch.
    RecordDot(p, Centred(QRectF(12.5, 12.5, 11, 11), 8), true);
}

void CrossMark(QPainter& p)
{
    MarkPatch(p, kRed);
    p.setPen(Line(kPaper, 1.8));
    p.drawLine(QPointF(15.7, 15.7), QPointF(20.3, 20.3));
    p.drawLine(QPointF(20.3, 15.7), QPointF(15.7, 20.3));
}

// A page of a session's data being saved: `line` draws what the page holds
// (within x 5-13, y 6-17), a disk over the page's corner.
template <typename Lines>
void ExportPage(QPainter& p, Lines line)
{
    // The page comes first, then its content, then the disk, which hides whatever the content
    // draws under it from x 12.5 and y 12.5 on. `line` is called at once and not kept, so callers
    // can capture the painter by reference.
    Page(p, QRectF(2.5, 2.5, 14, 18));
    line();
    Disk(p, QRectF(12.5, 12.5, 10, 10));
}

// A signal's trace across the page, `phase` shifting its waves.
QPainterPath Trace(double middle, double height, double phase)
{
    QPainterPath trace(QPointF(4.5, middle));
    // 18 steps of 0.5 run from x 4.5 to 13.5, and a step turns the wave by 40 degrees, which makes
    // two full waves. The sine is subtracted so that positive values go up: with middle 11, height
    // 3 and phase 0 the first step lands at about y 9.1.
    for (int i = 1; i <= 18; ++i) {
        const double x = 4.5 + i * 0.5;
        trace.lineTo(x, middle - height * std::sin(phase + i * std::numbers::pi / 4.5));
    }
    return trace;
}

// ---- The pictures --------------------------------------------------------------------

void Draw(QPainter& p, IconGlyph glyph)
{
    QRectF window;
    switch (glyph) {
    case IconGlyph::kNone: return;
    case IconGlyph::kCamera: Camera(p); return;
    case IconGlyph::kBehaviourCamera:
        Camera(p);
        MouseMark(p);
        return;
    case IconGlyph::kVideoFile: Film(p); return;
    case IconGlyph::kBehaviourFile:
        Film(p);
        MouseMark(p);
        return;
    case IconGlyph::kLoadSettings:
        Folder(p, QRectF(2, 5, 17, 14));
        Arrow(p, QPointF(17, 15), QPointF(17, 5), kGreen);
        return;
    case IconGlyph::kSaveSettings: Disk(p, QRectF(3.5, 3.5, 17, 17)); return;
    case IconGlyph::kFactorySettings:
        // The arc's inner edge lies at about 6.7 from the centre, which leaves room for the gear
        // of radius 4.5 inside it.
        TurnBack(p, QPointF(12, 12), 8, kInk);
        Gear(p, QPointF(12, 12), 4.5, kAmber);
        return;
    case IconGlyph::kExtractor:
        Page(p, QRectF(3, 3, 12, 17));
        TextLines(p, 5.5, 11.5, 9);
        Arrow(p, QPointF(10, 15), QPointF(21, 15), kGreen);
        return;
    case IconGlyph::kEquipment:
        // A plug on its cable.
        Shape(p, kInk, kGrey);
        p.drawRoundedRect(QRectF(6, 8, 12, 8), 1.5, 1.5);
        p.setPen(Line(kInk, 2));
        p.drawLine(QPointF(9, 8), QPointF(9, 3));
        p.drawLine(QPointF(15, 8), QPointF(15, 3));
        p.setPen(Line(kInk, 1.8));
        // The plug's grey brush is still set here and would fill the bend of the open cable path.
        p.setBrush(Qt::NoBrush);
        {
            QPainterPath cable(QPointF(12, 16));
            cable.cubicTo(QPointF(12, 20), QPointF(6, 19), QPointF(4, 22));
            p.drawPath(cable);
        }
        return;
    case IconGlyph::kContour: {
        // The outline of a tracked animal and its centre.
        QPainterPath blob(QPointF(4, 9));
        blob.cubicTo(QPointF(6, 3), QPointF(14, 3), QPointF(16, 7));
        blob.cubicTo(QPointF(18, 10), QPointF(22, 12), QPointF(20, 17));
        blob.cubicTo(QPointF(18, 21), QPointF(12, 20), QPointF(10, 17));
        // The last curve ends at the starting point (4, 9), so the outline is whole without
        // closing the path.
        blob.cubicTo(QPointF(8, 14), QPointF(2, 15), QPointF(4, 9));
        Shape(p, kGreen, QColor(0xc8, 0xe6, 0xc9), 1.8);
        p.drawPath(blob);
        p.setPen(Line(kRed, 1.6));
        p.drawLine(QPointF(9.5, 11), QPointF(15.5, 11));
        p.drawLine(QPointF(12.5, 8), QPointF(12.5, 14));
        return;
    }
    case IconGlyph::kLed:
        Shape(p, QColor(0xb7, 0x1c, 0x1c), kRed, 1.2);
        p.drawPath([] {
            QPainterPath dome(QPointF(8, 15));
            dome.lineTo(8, 9);
            // Starts at 180 degrees, the point (8, 9) where the line before it ended, and sweeps
            // 180 degrees clockwise over the top to (16, 9). A positive sweep would go round the
            // bottom instead.
            dome.arcTo(QRectF(8, 5, 8, 8), 180, -180);
            dome.lineTo(16, 15);
            dome.closeSubpath();
            return dome;
        }());
        Shape(p, kInk, kGrey, 1);
        p.drawRect(QRectF(7, 15, 10, 2));
        p.setPen(Line(kInk, 1.4));
        p.drawLine(QPointF(10, 17), QPointF(10, 22));
        p.drawLine(QPointF(14, 17), QPointF(14, 21));
        p.setPen(Line(kAmber, 1.4));
        p.drawLine(QPointF(4, 6), QPointF(6, 7.5));
        p.drawLine(QPointF(20, 6), QPointF(18, 7.5));
        p.drawLine(QPointF(12, 1.5), QPointF(12, 3));
        return;
    case IconGlyph::kColourMarkers:
        p.setPen(Line(kInk, 1.4));
        // The connecting line comes before the dots so that they cover its ends.
        p.drawLine(QPointF(7, 16), QPointF(17, 8));
        Shape(p, kInk, kRed, 1);
        p.drawEllipse(QPointF(7, 16), 4, 4);
        Shape(p, kInk, kGreen, 1);
        p.drawEllipse(QPointF(17, 8), 4, 4);
        return;
    case IconGlyph::kExtendedMarkers:
        p.setPen(Line(kInk, 1.4));
        // Only the triangle's outline appears, because Render's new painter starts without a brush
        // and nothing has set one yet. A fill set earlier in this case would colour the triangle.
        p.drawPath(Polygon({{6, 17}, {12, 6}, {18, 17}}));
        Shape(p, kInk, kRed, 1);
        p.drawEllipse(QPointF(6, 17), 3.5, 3.5);
        Shape(p, kInk, kGreen, 1);
        p.drawEllipse(QPointF(12, 6), 3.5, 3.5);
        Shape(p, kInk, kBlue, 1);
        p.drawEllipse(QPointF(18, 17), 3.5, 3.5);
        return;
    case IconGlyph::kWizard: {
        p.setPen(Line(kInk, 2.4));
        p.drawLine(QPointF(4, 20), QPointF(14, 10));
        QPainterPath star;
        // Ten points 36 degrees apart, alternating between radius 6 and 2.5, make five tips. The
        // start at -90 degrees is straight up, as y grows downwards: the first tip is at (16.5,
        // 1.5), the next inner point at about (18, 5.5).
        for (int i = 0; i < 10; ++i) {
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double r = i % 2 == 0 ? 6 : 2.5;
            const QPointF pt(16.5 + std::cos(a) * r, 7.5 + std::sin(a) * r);
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        Shape(p, QColor(0xf5, 0x7f, 0x17), kAmber, 1);
        p.drawPath(star);
        return;
    }
    case IconGlyph::kArm: RecordDot(p, QRectF(4, 4, 16, 16), false); return;
    case IconGlyph::kRecord: RecordDot(p, QRectF(4, 4, 16, 16), true); return;
    case IconGlyph::kPause: PauseBars(p, QRectF(6, 5, 12, 14)); return;
    case IconGlyph::kStop: StopSquare(p, QRectF(5.5, 5.5, 13, 13)); return;
    case IconGlyph::kFileRecord:
        // Film fills in `window`, which is empty until then, so the strip must be drawn before the
        // symbol is placed; this also puts the symbol on top.
        Film(p, &window);
        RecordDot(p, Centred(window, 7), true);
        return;
    case IconGlyph::kFilePlay:
        Film(p, &window);
        PlayTriangle(p, Centred(window, 7));
        return;
    case IconGlyph::kFilePause:
        Film(p, &window);
        PauseBars(p, Centred(window, 6.5));
        return;
    case IconGlyph::kFileStop:
        Film(p, &window);
        StopSquare(p, Centred(window, 6));
        return;
    case IconGlyph::kConditions:
        // A stopwatch: recordings that start and stop by themselves.
        Shape(p, kInk, kPaper, 1.6);
        p.drawEllipse(QPointF(12, 13.5), 8, 8);
        Shape(p, kInk, kInk, 1);
        p.drawRect(QRectF(10.5, 2, 3, 2.5));
        p.setPen(Line(kRed, 1.6));
        p.drawLine(QPointF(12, 13.5), QPointF(12, 8));
        p.drawLine(QPointF(12, 13.5), QPointF(16, 15.5));
        return;
    case IconGlyph::kLayoutReset:
        Layout(p);
        TurnBackMark(p);
        return;
    case IconGlyph::kLayoutApply: Layout(p); return;
    case IconGlyph::kLayoutLoad:
        Layout(p);
        Folder(p, QRectF(12.5, 13.5, 10, 8));
        return;
    case IconGlyph::kLayoutSave:
        Layout(p);
        Disk(p, QRectF(13, 13, 9, 9));
        return;
    case IconGlyph::kCloseFiles:
        Film(p);
        CrossMark(p);
        return;
    case IconGlyph::kGlobalConfig: Gear(p, QPointF(12, 12), 9.5, kGrey); return;
    case IconGlyph::kGlobalCombo: {
        // Two events and where both hold.
        QPainterPath a, b;
        a.addEllipse(QPointF(9, 12), 6.5, 6.5);
        b.addEllipse(QPointF(15, 12), 6.5, 6.5);
        Shape(p, QColor(), QColor(0xff, 0xb3, 0x00));
        // The shared part is filled first and the two circles are stroked over its edges. With
        // centres 6 apart and radius 6.5, the overlap runs from x 8.5 to 15.5.
        p.drawPath(a.intersected(b));
        Shape(p, kBlue, QColor(), 1.6);
        p.drawPath(a);
        Shape(p, kRed, QColor(), 1.6);
        p.drawPath(b);
        return;
    }
    case IconGlyph::kInputEvents:
        // A pulse on an input line, arriving.
        p.setPen(Line(kGreen, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath([] {
            QPainterPath pulse(QPointF(2, 17));
            pulse.lineTo(6, 17);
            pulse.lineTo(6, 7);
            pulse.lineTo(11, 7);
            pulse.lineTo(11, 17);
            pulse.lineTo(14, 17);
            return pulse;
        }());
        Shape(p, kInk, kGrey, 1.2);
        p.drawRoundedRect(QRectF(17, 9, 5, 11), 1, 1);
        Arrow(p, QPointF(13, 13), QPointF(16, 13), kInk, 1.6);
        return;
    case IconGlyph::kStatistics:
        p.setPen(Line(kInk, 1.4));
        p.drawLine(QPointF(3, 3), QPointF(3, 21));
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        Shape(p, QColor(), kBlue);
        // In the three bars, top plus height comes to 20, so they stand on one level just above
        // the axis at 21. Change y and height together.
        p.drawRect(QRectF(6, 12, 3.5, 8));
        Shape(p, QColor(), kGreen);
        p.drawRect(QRectF(11, 6, 3.5, 14));
        Shape(p, QColor(), kAmber);
        p.drawRect(QRectF(16, 9, 3.5, 11));
        return;
    case IconGlyph::k3DProperties:
        Cube(p, false);
        GearMark(p);
        return;
    case IconGlyph::k3DView: Cube(p, true); return;
    case IconGlyph::kVideoEdit:
        Film(p);
        Pencil(p);  // across it
        return;
    case IconGlyph::kBehaviourDefinitions:
        Page(p, QRectF(3, 2, 15, 20));
        TextLines(p, 6, 14, 8);
        MouseMark(p);
        return;
    case IconGlyph::kBehaviourOccurrences:
        // Bouts of a behaviour on a time line.
        p.setPen(Line(kInk, 1.4));
        p.drawLine(QPointF(2, 8), QPointF(22, 8));
        Shape(p, QColor(), kGreen);
        p.drawRect(QRectF(4, 5, 4, 6));
        p.drawRect(QRectF(13, 5, 2.5, 6));
        p.drawRect(QRectF(18, 5, 3, 6));
        MouseMark(p);
        return;
    case IconGlyph::kExperiments: Flask(p); return;
    case IconGlyph::kSessions:
        // A calendar: the sessions of an experiment, day by day.
        Shape(p, kInk, kPaper);
        p.drawRect(QRectF(3, 4, 18, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRect(QRectF(3, 4, 18, 4));
        p.setBrush(kInk);
        // Four columns and three rows of day marks, 4 and 3.5 apart; the last ends at (19.5, 19),
        // inside the sheet that ends at (21, 21).
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) p.drawRect(QRectF(5.5 + 4 * col, 10 + 3.5 * row, 2, 2));
        return;
    case IconGlyph::kAnalysisParameters:
        // Three sliders.
        for (int i = 0; i < 3; ++i) {
            const double y = 6 + 6 * i;
            p.setPen(Line(kInk, 1.4));
            p.drawLine(QPointF(3, y), QPointF(21, y));
            Shape(p, kInk, i == 1 ? kAmber : kBlue, 1);
            // The knobs stand at different places on their tracks, at x 8, 16 and 11, and the
            // middle one is amber.
            const double x = i == 0 ? 8 : i == 1 ? 16 : 11;
            p.drawRect(QRectF(x - 2, y - 2.5, 4, 5));
        }
        return;
    case IconGlyph::kMessages:
        Shape(p, kInk, kPaper);
        p.drawPath(Polygon({{3, 4}, {21, 4}, {21, 16}, {11, 16}, {6, 21}, {7, 16}, {3, 16}}));
        TextLines(p, 6, 18, 7.5);
        return;
    case IconGlyph::kRecordingFolder:
        // The folder recordings go to.
        Folder(p, QRectF(2, 4, 19, 15));
        RecordMark(p);
        return;
    case IconGlyph::kNewExperiment:
        Flask(p);
        PlusMark(p);
        return;
    case IconGlyph::kDeleteExperiment:
        Flask(p);
        CrossMark(p);
        return;
    case IconGlyph::kOverlays: Layers(p); return;
    case IconGlyph::kOriginalOverlay:
        Layers(p);
        TurnBackMark(p);
        return;
    case IconGlyph::kExperimentOptions:
        Flask(p);
        GearMark(p);
        return;
    case IconGlyph::kExperimentComment:
        // A note being written.
        Shape(p, kInk, QColor(0xff, 0xf5, 0x9d), 1.2);
        p.drawPath(Polygon({{3, 3}, {19, 3}, {19, 14}, {14, 20}, {3, 20}}));
        TextLines(p, 6, 15, 7.5);
        Pencil(p);
        return;
    case IconGlyph::kConvertExperiment:
        Flask(p);
        UpMark(p);
        return;
    case IconGlyph::kExportCoordinates:
        // The animal's path, x and y.
        ExportPage(p, [&] {
            p.setPen(Line(kBlue, 1.4));
            p.setBrush(Qt::NoBrush);
            QPainterPath path(QPointF(5, 16));
            path.cubicTo(QPointF(6, 8), QPointF(10, 14), QPointF(11, 7));
            p.drawPath(path);
            Shape(p, QColor(), kRed);
            // The dot has the same centre as the path's last point, (11, 7); move both together.
            p.drawEllipse(QPointF(11, 7), 1.6, 1.6);
        });
        return;
    case IconGlyph::kExportEvents:
        // An event's pulses.
        ExportPage(p, [&] {
            p.setPen(Line(kGreen, 1.4));
            p.setBrush(Qt::NoBrush);
            QPainterPath pulses(QPointF(4.5, 15));
            for (const QPointF& to : {QPointF(6, 15), QPointF(6, 8), QPointF(8.5, 8), QPointF(8.5, 15), QPointF(10, 15),
                                      QPointF(10, 8), QPointF(12, 8)})
                pulses.lineTo(to);
            p.drawPath(pulses);
        });
        return;
    case IconGlyph::kExportPhotometry:
        // A fibre's signal.
        ExportPage(p, [&] {
            p.setPen(Line(QColor(0x1e, 0x88, 0xe5), 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawPath(Trace(11, 3, 0));
        });
        return;
    case IconGlyph::kExportPhotometryPerWavelength:
        // The signals of two lights, each its own.
        ExportPage(p, [&] {
            p.setBrush(Qt::NoBrush);
            p.setPen(Line(QColor(0x1e, 0x88, 0xe5), 1.2));
            p.drawPath(Trace(8, 1.8, 0));
            p.setPen(Line(QColor(0x8e, 0x24, 0xaa), 1.2));
            // Height 1.8 around y 8 and y 14 keeps the traces apart: one stays within 6.2 to 9.8,
            // the other within 12.2 to 15.8. The phase of 1.5 radians keeps them from looking like
            // copies.
            p.drawPath(Trace(14, 1.8, 1.5));
        });
        return;
    }
}

QPixmap Render(const IconLook& look, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so it has to be cleared before painting; transparent
    // lets the button's background show around the picture.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The scale must be set before anything is drawn. The divisor is floating point on purpose:
    // size 16 gives 0.67, where a whole-number division would give 0 and an empty icon.
    p.scale(size / 24.0, size / 24.0);
    Draw(p, look.glyph);
    // Zero means no mark, for the light as for the number. Both marks are centred on (18, 18), so
    // when a look has both, the number's disc, painted last, covers the light.
    if (look.light != 0) LightMark(p, look.light);
    if (look.number != 0) NumberMark(p, look.number);
    return pixmap;
}

}  // namespace

// Draws the picture anew at four pixel sizes instead of shrinking one, which keeps the lines sharp
// at 16 as well as at 48. Nothing is cached here, so a call paints four pixmaps; like any use of
// QPixmap it needs a running QGuiApplication.
QIcon CommandIcon(const IconLook& look)
{
    // A look without a glyph gives a null icon, even when its light or number is set, so a caller
    // can test the result with isNull().
    if (look.glyph == IconGlyph::kNone) return QIcon();
    QIcon icon;
    for (int size : {16, 24, 32, 48}) icon.addPixmap(Render(look, size));
    return icon;
}

}  // namespace brennot::frame

/*
 * Gives 3D views a base widget with a fixed table of display lists and text laid over the scene.
 * paintGL runs a frame: it sets the projection, clears, calls the virtual DrawScene, then paints
 * with QPainter whatever text the scene queued. BeginList, EndList and ClearLists work inside and
 * outside a paint, because they release the context only if they made it current themselves.
 * CallLists and GLListObject leave the context to their caller.
 */
#include "threed/ui/GLEnableView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>

namespace brennot::threed {

// Recording again reuses the name and replaces the old content. If OpenGL hands out no name,
// recording_ stays false and the matching End does nothing.
void GLListObject::Begin(bool execute)
{
    if (name_ == 0) name_ = glGenLists(1);
    if (name_ == 0) return;
    glNewList(name_, execute ? GL_COMPILE_AND_EXECUTE : GL_COMPILE);
    recording_ = true;
}

void GLListObject::End()
{
    if (!recording_) return;
    glEndList();
    recording_ = false;
}

void GLListObject::Draw() const
{
    if (name_ != 0) glCallList(name_);
}

// Must be called by the owner, as there is no destructor and copies share the name. Zeroing the
// name turns a later Draw or Delete on this object into a no-op.
void GLListObject::Delete()
{
    if (name_ != 0) glDeleteLists(name_, 1);
    name_ = 0;
}

GLEnableView::GLEnableView(QWidget* parent) : QOpenGLWidget(parent)
{
    // The format has to be set before the widget creates its context; later changes would not
    // reach it.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(16);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(format);
    setCursor(Qt::SizeAllCursor);
}

GLEnableView::~GLEnableView()
{
    if (context()) {
        makeCurrent();
        for (unsigned& l : lists_)
            if (l) glDeleteLists(l, 1), l = 0;
        doneCurrent();
    }
}

// True only if this call made the context current, which obliges the caller to release it. Inside
// paintGL it returns false, so the paint keeps its context.
bool GLEnableView::MakeCurrentIfNeeded()
{
    if (!context()) return false;
    if (QOpenGLContext::currentContext() == context()) return false;
    makeCurrent();
    return true;
}

bool GLEnableView::BeginList()
{
    if (building_ || !context()) return false;
    for (unsigned& slot : lists_) {
        if (slot != 0) continue;
        // On success the context stays current until EndList, so the caller can issue its drawing
        // calls in between; the flag tells EndList whether to release it.
        madeCurrentForBuilding_ = MakeCurrentIfNeeded();
        slot = glGenLists(1);
        if (slot == 0) {
            if (madeCurrentForBuilding_) doneCurrent();
            return false;
        }
        building_ = true;
        glNewList(slot, GL_COMPILE);
        return true;
    }
    return false;
}

void GLEnableView::EndList()
{
    if (!building_) return;
    glEndList();
    building_ = false;
    if (madeCurrentForBuilding_) doneCurrent();
    madeCurrentForBuilding_ = false;
}

void GLEnableView::ClearLists()
{
    if (!context()) return;
    const bool made = MakeCurrentIfNeeded();
    for (unsigned& l : lists_)
        if (l) glDeleteLists(l, 1), l = 0;
    if (made) doneCurrent();
}

void GLEnableView::CallLists()
{
    for (unsigned l : lists_)
        if (l) glCallList(l);
}

int GLEnableView::ListCount() const
{
    int n = 0;
    for (unsigned l : lists_) n += l ? 1 : 0;
    return n;
}

void GLEnableView::InitScene()
{
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
}

// The step back by 4 goes into the projection, which leaves the modelview matrix for the scene's
// own turns and scaling. The shape comes from aspect_, set in resizeGL, not from the arguments.
void GLEnableView::ResizeScene(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, aspect_, 0.1, 10.0);
    glTranslatef(0.0f, 0.0f, -4.0f);
    glMatrixMode(GL_MODELVIEW);
}

void GLEnableView::DrawScene()
{
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex3f(0, 0, 0), glVertex3f(1, 0, 0);
    glVertex3f(1, 0, 0), glVertex3f(0.9f, 0.1f, 0);
    glVertex3f(1, 0, 0), glVertex3f(0.9f, -0.1f, 0);
    glColor3f(0, 1, 0);
    glVertex3f(0, 0, 0), glVertex3f(0, 1, 0);
    glVertex3f(0, 1, 0), glVertex3f(0.1f, 0.9f, 0);
    glVertex3f(0, 1, 0), glVertex3f(-0.1f, 0.9f, 0);
    glColor3f(0, 0, 1);
    glVertex3f(0, 0, 0), glVertex3f(0, 0, 1);
    glVertex3f(0, 0, 1), glVertex3f(0, 0.1f, 0.9f);
    glVertex3f(0, 0, 1), glVertex3f(0, -0.1f, 0.9f);
    glEnd();
}

void GLEnableView::DrawText(const Vector3& at, const std::string& text, const Colour3& colour)
{
    if (text.empty()) return;
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    if (gluProject(at.x, at.y, at.z, model, projection, viewport, &wx, &wy, &wz) != GL_TRUE) return;
    // Window coordinates grow upwards in OpenGL, in device pixels.
    const double ratio = devicePixelRatioF();
    // Flips y and converts to the logical pixels QPainter uses: with a viewport 800 high, wy = 600
    // and a ratio of 2, the text lands at y = (800 - 600) / 2 = 100.
    texts_.push_back({static_cast<float>(wx / ratio), static_cast<float>((viewport[3] - wy) / ratio), text, colour});
}

void GLEnableView::initializeGL() { InitScene(); }

void GLEnableView::resizeGL(int w, int h)
{
    // Keeps the last good aspect when a side is zero, and avoids dividing by a zero height.
    if (w <= 0 || h <= 0) return;
    width_ = w;
    height_ = h;
    aspect_ = static_cast<double>(w) / h;
    ResizeScene(w, h);
}

void GLEnableView::paintGL()
{
    // A nested paint would empty texts_ while the outer one is still filling or walking it.
    if (painting_) return;
    painting_ = true;
    texts_.clear();
    // Qt may have changed the viewport and the projection since the resize.
    const double ratio = devicePixelRatioF();
    const int w = static_cast<int>(width() * ratio), h = static_cast<int>(height() * ratio);
    if (w > 0 && h > 0) ResizeScene(w, h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawScene();
    if (!texts_.empty()) {
        // Text waits until the scene is finished because QPainter changes OpenGL state that the
        // scene's drawing relies on.
        QPainter painter(this);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(25);
        painter.setFont(font);
        for (const QueuedText& t : texts_) {
            painter.setPen(QColor::fromRgbF(t.colour.r, t.colour.g, t.colour.b));
            painter.drawText(QPointF(t.x, t.y), QString::fromStdString(t.text));
        }
    }
    painting_ = false;
}

}  // namespace brennot::threed

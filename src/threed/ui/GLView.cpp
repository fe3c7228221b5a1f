/*
 * Replays a View3DModel in OpenGL and feeds mouse and wheel input back into it. Axes and
 * trajectories are recorded into display lists by InitScene and RebuildScene, whereas spheres,
 * connections, labels and guides are issued anew at each paint. DrawScene nests everything under
 * the ball's rotation and the zoom, and notes where each sphere landed on screen. Input handlers
 * only alter the model and ask for a repaint, so no drawing happens outside the paint.
 */
#include "threed/ui/GLView.h"

#include <GL/gl.h>

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace brennot::threed {

GLView::GLView(CMetr3D* metr, HZN_VisualizStruct3D& drawing, std::function<View3DModel::Mode()> mode, QWidget* parent)
    : GLEnableView(parent), metr_(metr), model_(drawing), mode_(std::move(mode))
{
    model_.SetPointRadius(drawing.pointSize);
    model_.SetConnectionWidth(drawing.connectionWidth);
    // Move events then arrive with no button held too, so the ball keeps receiving the pointer's
    // position.
    setMouseTracking(true);
}

GLView::~GLView()
{
    // Without a context nothing was recorded. The axes list is in the base table and is freed by
    // the base destructor, which runs after this one.
    if (context()) {
        makeCurrent();
        if (quadric_) gluDeleteQuadric(quadric_);
        for (GLListObject& l : trajectories_) l.Delete();
        if (guideList_) glDeleteLists(guideList_, 1);
        doneCurrent();
    }
}

void GLView::ShowFrame(int index)
{
    if (model_.ShowFrame(metr_, index)) update();
}

void GLView::SetTrajectoryShown(bool on) { model_.SetTrajectoryShown(on); }
void GLView::SetTrajectoryListsShown(bool on) { model_.SetTrajectoryListsShown(on); }
void GLView::SetLivePointsShown(bool on) { model_.SetLivePointsShown(on); }

void GLView::SetPointRadius(float r)
{
    model_.SetPointRadius(r);
    update();
}

void GLView::SetConnectionWidth(float w)
{
    model_.SetConnectionWidth(w);
    update();
}

// Before the context exists only the counter and the repaint request take effect; InitScene later
// does the same building. The axes are recorded again only when UpdateAxisLength returns true.
void GLView::RebuildScene()
{
    ++rebuilds_;
    if (context()) {
        makeCurrent();
        if (model_.UpdateAxisLength(mode_ ? mode_() : View3DModel::Mode::kOther, metr_)) BuildAxes();
        BuildTrajectoryLists();
        doneCurrent();
    }
    update();
}

void GLView::InitScene()
{
    GLEnableView::InitScene();
    if (model_.UpdateAxisLength(mode_ ? mode_() : View3DModel::Mode::kOther, metr_)) BuildAxes();
    quadric_ = gluNewQuadric();
    gluQuadricDrawStyle(quadric_, GLU_FILL);
    BuildTrajectoryLists();
}

void GLView::ResizeScene(int width, int height)
{
    const double ratio = devicePixelRatioF();
    // The ball works in logical pixels because mouse positions arrive in them, while OpenGL passes
    // device pixels: a width of 1000 at ratio 2 becomes 500.
    model_.Ball().SetWindowSize(static_cast<int>(width / ratio), static_cast<int>(height / ratio));
    GLEnableView::ResizeScene(width, height);
}

// Emptying the table first keeps the axes its only list. If there is no length or recording cannot
// start, axesBuilt_ stays false and DrawScene leaves the axes out.
void GLView::BuildAxes()
{
    ClearLists();
    axesBuilt_ = false;
    if (!model_.AxisLength() || !BeginList()) return;
    glBegin(GL_LINES);
    for (const Segment3D& s : AxisSegments(*model_.AxisLength())) {
        glColor3f(s.colour.r, s.colour.g, s.colour.b);
        glVertex3f(s.from.x, s.from.y, s.from.z);
        glVertex3f(s.to.x, s.to.y, s.to.z);
    }
    glEnd();
    EndList();
    axesBuilt_ = true;
}

// Needs the context current, as GLListObject does not see to it. Showing the lists is switched off
// first and comes back only if something was built; with no metr_ the old lists stay recorded but
// switched off.
void GLView::BuildTrajectoryLists()
{
    model_.SetTrajectoryListsShown(false);
    if (!metr_) return;
    for (GLListObject& l : trajectories_) l.Delete();
    trajectories_.clear();
    const auto built = BuildTrajectories(*metr_);
    for (const Trajectory3D& t : built) {
        GLListObject list;
        list.Begin();
        glColor3f(t.colour.r, t.colour.g, t.colour.b);
        // Each run gets its own strip, so no line bridges the gap between two runs.
        for (const auto& run : t.runs) {
            glBegin(GL_LINE_STRIP);
            for (const Vector3& p : run) glVertex3f(p.x, p.y, p.z);
            glEnd();
        }
        list.End();
        // Storing a copy is enough: it carries the list's name, and the local object deletes
        // nothing when it goes out of scope.
        trajectories_.push_back(list);
    }
    if (!built.empty()) model_.SetTrajectoryListsShown(true);
}

void GLView::DrawSphere(const Sphere3D& s)
{
    if (!quadric_) return;
    glPushMatrix();
    glTranslatef(s.at.x, s.at.y, s.at.z);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    // The modelview already includes the sphere's translation, so projecting the origin gives its
    // centre. y is flipped to grow downwards: in a viewport 600 high, wy = 450 is stored as 150. A
    // failed projection skips the record but not the sphere.
    if (gluProject(0, 0, 0, model, projection, viewport, &wx, &wy, &wz) == GL_TRUE)
        drawn_.push_back({s.point, wx, viewport[3] - wy});
    glColor3f(s.colour.r, s.colour.g, s.colour.b);
    gluSphere(quadric_, model_.PointRadius(), 10, 5);
    glPopMatrix();
}

// Has to run while the rotation and zoom are on the matrix stack, since DrawText projects with the
// current matrices.
void GLView::DrawLabels()
{
    if (!model_.AxisLength()) return;
    for (const Label3D& l : AxisLabels(*model_.AxisLength())) DrawText(l.at, l.text, l.colour);
}

void GLView::DrawGuides()
{
    const BallController& ball = model_.Ball();
    if (ball.Constraint() == BallConstraint::kNone) return;
    // With both matrices at identity the guides are drawn straight in the -1 to 1 range of the
    // viewport, free of perspective, zoom and the scene's rotation. Both are saved here and
    // restored at the end.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float r = ball.Radius();
    if (guideList_ == 0) {
        guideList_ = glGenLists(1);
        glNewList(guideList_, GL_COMPILE);
        glBegin(GL_LINE_LOOP);
        // 24 points, 15 degrees apart; i = 6 gives (0, r). The loop closes itself, so the first
        // point is not repeated.
        for (int i = 0; i < 24; ++i) {
            const double a = 2 * M_PI * i / 24;
            glVertex3f(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0);
        }
        glEnd();
        glEndList();
    }
    glPushAttrib(0x2B71);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(0, 0.75f, 0);
    if (ball.Constraint() == BallConstraint::kCameraAxes) {
        glCallList(guideList_);
        glBegin(GL_LINES);
        glVertex3f(-r, 0, 0), glVertex3f(r, 0, 0);
        glVertex3f(0, -r, 0), glVertex3f(0, r, 0);
        glEnd();
    } else {
        // The rotations accumulate: the circle is drawn in the body's xy plane, then in xz after
        // the turn about x, then in yz after the further turn about y.
        glMultMatrixf(ball.BodyMatrix().data());
        glCallList(guideList_);
        glRotatef(90, 1, 0, 0);
        glCallList(guideList_);
        glRotatef(90, 0, 1, 0);
        glCallList(guideList_);
    }
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Ends in modelview mode, which DrawScene's own glPopMatrix calls depend on.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void GLView::DrawScene()
{
    // DrawSphere appends to this, so without the clear old positions would pile up from paint to
    // paint.
    drawn_.clear();
    glPushMatrix();
    glMultMatrixf(model_.Ball().RotationMatrix().data());
    const float z = model_.Zoom();
    glScalef(z, z, z);
    glPushMatrix();
    if (metr_ && (model_.TrajectoryListsShown() || model_.LivePointsShown())) {
        DrawLabels();
        if (model_.DrawsTrajectories())
            for (const GLListObject& l : trajectories_) l.Draw();
        for (const Sphere3D& s : model_.Spheres(*metr_)) DrawSphere(s);
        const auto links = model_.Connections(*metr_);
        if (!links.empty()) {
            // The width must be set outside glBegin and glEnd, and goes back to 1 so the guides
            // and axes do not inherit it.
            glLineWidth(model_.ConnectionWidth());
            glBegin(GL_LINES);
            for (const Segment3D& s : links) {
                glColor3f(s.colour.r, s.colour.g, s.colour.b);
                glVertex3f(s.from.x, s.from.y, s.from.z);
                glVertex3f(s.to.x, s.to.y, s.to.z);
            }
            glEnd();
            glLineWidth(1);
        }
    }
    DrawGuides();
    glPopMatrix();
    // With the depth test off and the axes last, they show through the spheres. The outer matrix
    // is still in place, so they turn and zoom with the scene.
    glDisable(GL_DEPTH_TEST);
    if (axesBuilt_) CallLists();
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

void GLView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return GLEnableView::mousePressEvent(e);
    BallController& ball = model_.Ball();
    const auto mods = e->modifiers();
    // Ctrl is tested first and wins when Shift is held as well. Each left press sets the
    // constraint anew, so a press without keys clears it.
    ball.SetConstraint(mods & Qt::ControlModifier ? BallConstraint::kCameraAxes
                       : mods & Qt::ShiftModifier ? BallConstraint::kBodyAxes
                                                  : BallConstraint::kNone);
    ball.BeginDrag(static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
    // Keeps move and release events coming when the pointer leaves the view in mid-drag; the left
    // button's release gives the mouse back.
    grabMouse();
    update();
}

void GLView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return GLEnableView::mouseReleaseEvent(e);
    model_.Ball().EndDrag();
    releaseMouse();
    update();
}

void GLView::mouseMoveEvent(QMouseEvent* e)
{
    BallController& ball = model_.Ball();
    ball.Drag(static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
    // Moves without a drag reach the ball as well but cost no repaint.
    if (ball.Dragging()) update();
}

void GLView::wheelEvent(QWheelEvent* e)
{
    model_.Wheel(e->angleDelta().y());
    update();
    e->accept();
}

}  // namespace brennot::threed

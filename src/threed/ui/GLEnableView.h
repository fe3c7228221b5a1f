#pragma once
// The OpenGL view base: a QOpenGLWidget with a compatibility-profile context
// (display lists, attribute stacks and GLU quadrics), a table of display
// lists, the perspective of the 3D scene, and text drawn with QPainter at
// projected scene positions.
//
// Qt chooses the pixel format and double-buffers the widget; the palette
// and colour-index modes of 8-bit displays are not kept (no display of
// ours has them). Threading: user-interface thread; the context is current
// only inside the GL callbacks and the list operations below.

#include <QOpenGLWidget>
#include <array>
#include <string>
#include <vector>

#include "threed/Arcball.h"
#include "threed/Reconstruction.h"

namespace brennot::threed {

/// A display list kept outside the table (a trajectory): recorded, drawn,
/// deleted with the context current.
class GLListObject {
public:
    void Begin(bool execute = false);
    void End();
    void Draw() const;
    void Delete();
    unsigned Name() const { return name_; }

private:
    unsigned name_ = 0;
    bool recording_ = false;
};

class GLEnableView : public QOpenGLWidget {
    Q_OBJECT
public:
    static constexpr int kListSlots = 20;

    explicit GLEnableView(QWidget* parent = nullptr);
    ~GLEnableView() override;

    /// Records a new list into the first free slot (nothing while one is
    /// being recorded or with every slot taken); false then.
    bool BeginList();
    void EndList();
    void ClearLists();
    void CallLists();
    int ListCount() const;
    double AspectRatio() const { return aspect_; }

protected:
    virtual void InitScene();
    /// Viewport, then perspective 40 degrees, 0.1 to 10, looking from 4 back.
    virtual void ResizeScene(int width, int height);
    /// Three arrows from the origin.
    virtual void DrawScene();

    /// Queues `text` at scene point `at` in `colour` (under the current
    /// matrices); drawn over the scene after it. Empty text draws nothing.
    void DrawText(const Vector3& at, const std::string& text, const Colour3& colour);

    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    struct QueuedText {
        float x, y;
        std::string text;
        Colour3 colour;
    };
    bool MakeCurrentIfNeeded();

    double aspect_ = 1.0;
    int width_ = 0;
    int height_ = 0;
    std::array<unsigned, kListSlots> lists_{};
    bool building_ = false;
    bool madeCurrentForBuilding_ = false;
    bool painting_ = false;
    std::vector<QueuedText> texts_;
};

}  // namespace brennot::threed

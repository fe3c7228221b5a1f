// OpenGL under the virtual X server with Mesa's software renderer, in the
// sanitised test build.

#include <gtest/gtest.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

namespace {

// The flag proves that a context was created and made current, because Qt calls initializeGL only
// then.
class ClearWidget : public QOpenGLWidget {
protected:
    void initializeGL() override { initialised = true; }
    void paintGL() override
    {
        auto* f = context()->functions();
        f->glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }

public:
    bool initialised = false;
};

}  // namespace

TEST(ToolchainGl, OpenGlWidgetRendersUnderXvfb)
{
    // QApplication refers to argc and argv for its whole lifetime, so they are static.
    static int argc = 1;
    static char name[] = "test_toolchain_gl";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ClearWidget w;
    w.resize(64, 64);
    w.show();
    QApplication::processEvents();
    // This renders the widget and reads the pixels back; without a working context the image is
    // null, which is checked before pixels are read.
    const QImage frame = w.grabFramebuffer();
    ASSERT_TRUE(w.initialised);
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(qGreen(frame.pixel(32, 32)), 255);
    EXPECT_EQ(qRed(frame.pixel(32, 32)), 0);
}

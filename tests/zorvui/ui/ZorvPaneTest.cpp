#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include "support/QtWait.h"
#include "zorvui/ui/ZorvMainFrame.h"

namespace brennot::zorvui {
namespace {

/// A client that counts the keys it gets; like a label or a picture it
/// wants none of them unless told to.
class KeyCountingView : public QWidget {
public:
    int presses = 0;
    int releases = 0;
    bool wantsKeys = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++presses;
        event->setAccepted(wantsKeys);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        ++releases;
        event->setAccepted(wantsKeys);
    }
};

class KeyPane : public ZorvPane {
public:
    explicit KeyPane(bool toolbar) : ZorvPane(7)
    {
        if (toolbar) SetToolbar(500, QStringLiteral("Keys"));
    }
    QString GetPaneTitle() const override { return QStringLiteral("Keys"); }
    QWidget* CreateClientWindow(QWidget* parent) override
    {
        view = new KeyCountingView;
        view->setParent(parent);
        return view;
    }
    QPointer<KeyCountingView> view;
};

/// Counts the keys that reach the frame itself.
class KeyFrame : public ZorvMainFrame {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++presses;
        ZorvMainFrame::keyPressEvent(event);
    }
};

TEST(ZorvPane, AKeyPressedInAPaneReachesItsHostedWidgetOnce)
{
    struct Case {
        bool toolbar;   // the client sits in the pane's own small frame
        bool floating;  // closed and shown again: it comes back floating
        bool wantsKeys;
    };
    const Case cases[] = {{false, true, false}, {true, true, false}, {false, false, false}, {false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toolbar << c.floating << c.wantsKeys);
        KeyFrame frame;
        frame.resize(800, 600);
        frame.show();
        auto* pane = new KeyPane(c.toolbar);
        frame.AddPane(pane, kDockLeft);
        ASSERT_NE(pane->view, nullptr);
        pane->view->wantsKeys = c.wantsKeys;
        if (c.floating) {
            pane->hide();
            frame.PresentPane(pane);
            ASSERT_TRUE(pane->isFloating());
        }
        QApplication::processEvents();
        // Clicked into the pane outside its client: the pane has the focus.
        pane->setFocusPolicy(Qt::StrongFocus);
        pane->activateWindow();
        pane->setFocus();
        EXPECT_TRUE(test::WaitUntil([&] { return pane->hasFocus(); }, 60000));
        QTest::keyClick(pane, Qt::Key_A);
        EXPECT_EQ(pane->view->presses, 1);
        EXPECT_EQ(pane->view->releases, 1);
        // A key nobody wants goes on to the frame once while the pane is docked.
        EXPECT_EQ(frame.presses, c.floating || c.wantsKeys ? 0 : 1);
        // With the focus in the client the key goes there as usual, once.
        pane->view->setFocusPolicy(Qt::StrongFocus);
        pane->view->setFocus();
        EXPECT_TRUE(test::WaitUntil([&] { return pane->view->hasFocus(); }, 60000));
        QTest::keyClick(pane->view, Qt::Key_B);
        EXPECT_EQ(pane->view->presses, 2);
        EXPECT_EQ(pane->view->releases, 2);
    }
}

}  // namespace
}  // namespace brennot::zorvui

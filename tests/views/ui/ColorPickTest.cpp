#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "views/ui/ColorPick.h"
#include "views/ui/VideoView.h"

namespace brennot::views {
namespace {

constexpr int kW = 64, kH = 48;

/// A mouse move to `p` that the view sees even when the cursor stood there
/// already (the cursor moves beside it first).
void MoveTo(QWidget* view, QPoint p)
{
    QTest::mouseMove(view, p + QPoint(p.x() > 0 ? -1 : 1, 0));
    QTest::mouseMove(view, p);
}

/// A view of 320 x 240 over a 64 x 48 frame whose pixel (x, y) has red x,
/// green y and blue 200: a view pixel covers 5 x 5 frame pixels.
struct PickRig {
    PickRig()
    {
        EXPECT_TRUE(engine.Init(0, kW, kH));
        {
            std::lock_guard<ChannelEngine> guard(engine);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    std::uint8_t* p = engine.WorkingBuffer()->data() + (y * kW + x) * 4;
                    p[0] = 200, p[1] = static_cast<std::uint8_t>(y), p[2] = static_cast<std::uint8_t>(x);
                }
        }
        VideoSources sources;
        sources.engine = [this](int) { return &engine; };
        view = std::make_unique<VideoView>(0, sources);
        view->resize(320, 240);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        pick = std::make_unique<ColorPick>(*view, engine, PickedColor{1, 2, 3}, [this](PickedColor c) { swatch = c; });
    }
    EngineContext context;
    ChannelEngine engine{context};
    std::unique_ptr<VideoView> view;
    std::unique_ptr<ColorPick> pick;
    PickedColor swatch{1, 2, 3};
};

TEST(ColorPick, TheSwatchTakesThePixelUnderTheCursorAndALeftPressKeepsIt)
{
    PickRig rig;
    rig.pick->Start();
    EXPECT_TRUE(rig.engine.Tracking().ColourPick().IsColorPickMode());
    MoveTo(rig.view.get(), QPoint(52, 27));
    EXPECT_EQ(rig.swatch, (PickedColor{10, 5, 200}));
    int x = 0, y = 0;
    rig.engine.Tracking().ColourPick().GetColorPickPoint(x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(10, 5));
    // The release of the click that opened the pick changes nothing.
    QTest::mouseRelease(rig.view.get(), Qt::LeftButton, {}, QPoint(52, 27));
    EXPECT_TRUE(rig.pick->IsRunning());
    // Beyond the picture the nearest edge pixel is taken.
    MoveTo(rig.view.get(), QPoint(319, 239));
    EXPECT_EQ(rig.swatch, (PickedColor{63, 47, 200}));
    QTest::mousePress(rig.view.get(), Qt::LeftButton, {}, QPoint(319, 239));
    EXPECT_FALSE(rig.pick->IsRunning());
    EXPECT_TRUE(rig.pick->Kept());
    EXPECT_EQ(rig.pick->Color(), (PickedColor{63, 47, 200}));
    EXPECT_FALSE(rig.engine.Tracking().ColourPick().IsColorPickMode());
}

TEST(ColorPick, ARightClickOrEscapeGivesTheOldColourBack)
{
    for (bool escape : {false, true}) {
        PickRig rig;
        rig.pick->Start();
        MoveTo(rig.view.get(), QPoint(100, 100));
        EXPECT_EQ(rig.swatch, (PickedColor{20, 20, 200}));
        if (escape)
            QTest::keyClick(rig.view.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(rig.view.get(), Qt::RightButton, {}, QPoint(100, 100));
        EXPECT_FALSE(rig.pick->IsRunning()) << escape;
        EXPECT_FALSE(rig.pick->Kept());
        EXPECT_EQ(rig.swatch, (PickedColor{1, 2, 3})) << escape;
        EXPECT_FALSE(rig.engine.Tracking().ColourPick().IsColorPickMode());
    }
}

}  // namespace
}  // namespace brennot::views

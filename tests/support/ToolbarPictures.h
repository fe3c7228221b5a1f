#pragma once
// The check a pane's tool bar gets in the program tests: each command shows
// a picture of its own, icon only, with its long name as the tooltip.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QString>
#include <QToolBar>
#include <QToolButton>

#include <utility>
#include <vector>

namespace brennot::test {

/// The pictures already met, by the caption of their command.
using SeenPictures = std::vector<std::pair<QString, QImage>>;

/// Action `a` of `bar` has a picture unlike every one in `seen` (it joins
/// them), its button shows the picture alone, and its tooltip is a long
/// name, not the caption.
inline void ExpectAPictureOfItsOwn(QToolBar& bar, QAction& a, SeenPictures& seen)
{
    SCOPED_TRACE(a.text().toStdString());
    ASSERT_FALSE(a.icon().isNull());
    const QImage image = a.icon().pixmap(24, 24).toImage();
    for (const auto& [other, earlier] : seen) EXPECT_NE(image, earlier) << "the same as " << other.toStdString();
    seen.emplace_back(a.text(), image);
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(&a));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(button->toolTip().isEmpty());
    EXPECT_NE(button->toolTip(), a.text());
}

}  // namespace brennot::test

// A picture at a scale that the build did not draw is drawn from its SVG however Qt's image reading
// is set up: with no image format plugin to be found, and under a lowered allocation limit.
#include "window/pictures.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Whether every pixel of the image is transparent: nothing was drawn.
bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

TEST(PictureLibraries, aScaleNotDrawnAheadIsDrawnWithoutImagePluginsAndPastTheReadersLimit) {
    const QTemporaryDir noPlugins;
    ASSERT_TRUE(noPlugins.isValid());
    QCoreApplication::setLibraryPaths({noPlugins.path()});
    QImageReader::setAllocationLimit(1);

    for (const qreal scale : {1.75, 3.0}) {
        const QImage background = pictures::renderImage("background.svg", QSize(674, 396), scale);
        EXPECT_EQ(background.size(), QSize(674, 396) * scale) << scale;
        EXPECT_FALSE(blank(background)) << scale;
        EXPECT_FALSE(blank(pictures::renderImage("login.svg", QSize(32, 32), scale))) << scale;
    }
}

} // namespace

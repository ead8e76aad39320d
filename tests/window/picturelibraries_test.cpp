// The pictures drawn ahead spare the window's start Qt SVG: it is mapped only once a picture is
// asked for at a scale that the build did not draw.
#include "window/pictures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

bool qtSvgMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        throw std::runtime_error("the process's maps cannot be read");
    return maps.readAll().contains("libQt6Svg");
}

TEST(PictureLibraries, qtSvgIsMappedOnlyForAScaleThatWasNotDrawnAhead) {
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0}) {
        pictures::renderImage("background.svg", QSize(674, 396), scale);
        pictures::render("login.svg", QSize(32, 32), scale);
        pictures::render("download.svg", QSize(32, 32), scale);
        pictures::handPointer(scale);
    }
    for (const int side : {16, 24, 32, 48, 64, 128, 256})
        pictures::windowIcon().pixmap(side);
    EXPECT_FALSE(qtSvgMapped());

    const QImage picture = pictures::renderImage("login.svg", QSize(32, 32), 1.75);
    EXPECT_EQ(picture.size(), QSize(56, 56));
    EXPECT_TRUE(qtSvgMapped());
}

} // namespace

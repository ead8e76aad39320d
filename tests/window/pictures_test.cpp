// The pictures the build draws ahead look as the SVG drawn at the same size and scale, and any
// other scale still gets a sharp picture of its own.
#include "window/pictures.h"

#include <QApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// The SVG files, for drawing them here; the window names only what it needs of them.
static void loadSvgFiles() {
    Q_INIT_RESOURCE(resources);
}

namespace {

struct PictureCase {
    const char* name;
    QSize size;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name << ' ' << c.size.width() << 'x' << c.size.height();
}

// The SVG drawn straight onto an image at its logical size and the scale.
QImage svgDrawn(const char* name, QSize size, qreal scale) {
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/pictures/") + QLatin1String(name));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

// The largest difference in any channel of any pixel.
int largestDifference(const QImage& one, const QImage& other) {
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(one.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(other.constScanLine(y));
        for (int x = 0; x < one.width(); ++x)
            largest = std::max(
                {largest, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                 std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
    }
    return largest;
}

class PicturesTest : public ::testing::TestWithParam<PictureCase> {
protected:
    static void SetUpTestSuite() { loadSvgFiles(); }
};

TEST_P(PicturesTest, looksAsTheSvgDrawnAtTheSameScale) {
    const PictureCase& c = GetParam();
    // 1.33 and 1.75 are drawn by no build, so their pictures are drawn from the SVG when asked for.
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0, 1.33, 1.75}) {
        const QImage picture = pictures::renderImage(c.name, c.size, scale);
        const QImage expected = svgDrawn(c.name, c.size, scale);
        ASSERT_EQ(picture.size(), expected.size()) << scale;
        EXPECT_EQ(picture.devicePixelRatio(), scale);
        EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_LE(largestDifference(picture, expected), 2) << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryPicture, PicturesTest,
    ::testing::Values(PictureCase{"background.svg", {674, 396}}, PictureCase{"login.svg", {32, 32}},
                      PictureCase{"download.svg", {32, 32}}, PictureCase{"hand.svg", {32, 32}},
                      PictureCase{"icon.svg", {16, 16}}, PictureCase{"icon.svg", {48, 48}},
                      PictureCase{"icon.svg", {256, 256}}));

using WindowIconTest = PicturesTest;

TEST_F(WindowIconTest, looksAsTheSvgAtEveryIconSize) {
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon = pictures::windowIcon().pixmap(side).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        const QImage expected = svgDrawn("icon.svg", QSize(side, side), 1.0);
        ASSERT_EQ(icon.size(), expected.size()) << side;
        EXPECT_LE(largestDifference(icon, expected), 2) << side;
    }
    // Sizes between and beyond the drawn ones.
    for (const int side : {20, 40, 300})
        EXPECT_EQ(pictures::windowIcon().pixmap(side).size(), QSize(side, side)) << side;
}

} // namespace

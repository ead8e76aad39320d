#include "window/pictures.h"

#include "window/svgimage.h"

#include <QIconEngine>
#include <QPainter>
#include <QResource>

#include <algorithm>
#include <cmath>
#include <iterator>

// The pictures are compiled into a static library; the linker keeps them only when they are named.
static void loadPictureResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

constexpr int kWindowIconSides[] = {16, 24, 32, 48, 64, 128, 256};
const QString kWindowIconName = QStringLiteral("icon.svg");

QString resourcePath(const QString& name) {
    loadPictureResources();
    return QStringLiteral(":/pictures/") + name;
}

// Where the build put the picture drawn ahead at that size and scale, if it drew one.
QString prerenderedPath(const QString& name, QSize size, int scaleHundredths) {
    return QStringLiteral(":/prerendered/%1-%2x%3@%4.argb")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(scaleHundredths);
}

// The pixels as the build wrote them, used where they lie in the program, so that nothing is read
// or copied; a null image for a size or scale that the build did not draw.
QImage prerenderedImage(const QString& name, QSize size, qreal devicePixelRatio) {
    const qreal hundredths = devicePixelRatio * 100;
    if (hundredths != std::round(hundredths))
        return {};
    const QResource pixels(prerenderedPath(name, size, qRound(hundredths)));
    const QSize pixelSize = size * devicePixelRatio;
    // Qt reads an image's pixels as whole 32-bit words.
    if (!pixels.isValid() || pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64(pixelSize.width()) * pixelSize.height() * 4 ||
        quintptr(pixels.data()) % sizeof(QRgb) != 0)
        return {};
    QImage image(pixels.data(), pixelSize.width(), pixelSize.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// The window icon at the icon theme's sizes, read only when the desktop asks for one: X11 does as
// the window is first shown, others never.
class WindowIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        // The smallest side that covers the size asked for, else the largest.
        const int wanted = std::max(size.width(), size.height());
        const int* side = std::find_if(std::cbegin(kWindowIconSides), std::cend(kWindowIconSides),
                                       [wanted](int drawn) { return drawn >= wanted; });
        if (side == std::cend(kWindowIconSides))
            side = std::prev(side);
        const QPixmap drawn =
            QPixmap::fromImage(prerenderedImage(kWindowIconName, QSize(*side, *side), 1));
        return drawn.size() == size
                   ? drawn
                   : drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : kWindowIconSides)
            sizes << QSize(side, side);
        return sizes;
    }

    bool isNull() override { return false; }

    QIconEngine* clone() const override { return new WindowIconEngine; }
};

} // namespace

namespace pictures {

QPixmap render(const QString& name, QSize size, qreal devicePixelRatio) {
    return QPixmap::fromImage(renderImage(name, size, devicePixelRatio));
}

QImage renderImage(const QString& name, QSize size, qreal devicePixelRatio) {
    const QImage prerendered = prerenderedImage(name, size, devicePixelRatio);
    return prerendered.isNull() ? svgImage(resourcePath(name), size, devicePixelRatio)
                                : prerendered;
}

QIcon windowIcon() {
    return QIcon(new WindowIconEngine);
}

QCursor handPointer(qreal devicePixelRatio) {
    return QCursor(render(QStringLiteral("hand.svg"), QSize(32, 32), devicePixelRatio), 4, 0);
}

} // namespace pictures

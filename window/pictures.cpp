#include "window/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures are compiled into a static library; the linker keeps them only when they are named.
static void loadPictureResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace pictures {

namespace {

QString resourcePath(const QString& name) {
    loadPictureResources();
    return QStringLiteral(":/pictures/") + name;
}

} // namespace

QPixmap render(const QString& name, QSize size, qreal devicePixelRatio) {
    return QPixmap::fromImage(renderImage(name, size, devicePixelRatio));
}

QImage renderImage(const QString& name, QSize size, qreal devicePixelRatio) {
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

QIcon windowIcon() {
    return QIcon(resourcePath(QStringLiteral("icon.svg")));
}

QCursor handPointer(qreal devicePixelRatio) {
    return QCursor(render(QStringLiteral("hand.svg"), QSize(32, 32), devicePixelRatio), 4, 0);
}

} // namespace pictures

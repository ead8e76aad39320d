/*
 * Renders an SVG file into a transparent premultiplied image at a given scale.
 */
#include "window/svgimage.h"

#include <QPainter>
#include <QSvgRenderer>

QImage svgImage(const QString& path, QSize size, qreal devicePixelRatio) {
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    // The rectangle is in logical pixels; the painter scales it by the image's ratio to cover
    // every pixel.
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

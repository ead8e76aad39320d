#include "window/svgimage.h"

#include <QImageReader>

QImage svgImage(const QString& path, QSize size, qreal devicePixelRatio) {
    QImageReader reader(path, "svg");
    reader.setScaledSize(size * devicePixelRatio);
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

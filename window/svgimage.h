#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// `path` is an SVG file, drawn at `size` logical pixels and `devicePixelRatio` onto a transparent
// image of the size times the ratio.
QImage svgImage(const QString& path, QSize size, qreal devicePixelRatio);

#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// `path` is an SVG file, drawn to fill `size` logical pixels at `devicePixelRatio`, stretched to a
// last column or row that the scale cuts through (842.5 pixels at 1.25 make 843). Drawn through
// Qt's SVG image plugin, which is loaded only when a picture is drawn, so a start that finds every
// picture drawn ahead does not map Qt SVG. A null image when the file cannot be drawn.
QImage svgImage(const QString& path, QSize size, qreal devicePixelRatio);

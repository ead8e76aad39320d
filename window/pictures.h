#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The program's pictures are SVG files; they are rendered at the device pixel ratio of the screen
// they are shown on, so they stay sharp at any scale. The build draws them ahead at the sizes the
// window shows and the common scales (1, 1.25, 1.5 and 2); other sizes and scales draw the SVG.
namespace pictures {

// `name` is a file of the picture resources, e.g. "login.svg"; `size` is in logical pixels.
QPixmap render(const QString& name, QSize size, qreal devicePixelRatio);
// The same as an image, which unlike a pixmap may be drawn on any thread.
QImage renderImage(const QString& name, QSize size, qreal devicePixelRatio);

// Reads its pictures only when one is asked for.
QIcon windowIcon();

// The white pointing hand, 32 x 32 with its hot spot on the finger tip at (4, 0).
QCursor handPointer(qreal devicePixelRatio);

} // namespace pictures

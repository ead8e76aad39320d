/*
 * Draws an unfilled one-pixel frame in its colour and never takes input.
 */
#include "window/outlineshape.h"

#include <QPainter>

OutlineShape::OutlineShape(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void OutlineShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(m_color, 1));
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so that the right and bottom lines fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

/*
 * Paints the panel colour over its whole area and then the background picture at its top left. The
 * picture is rendered once and cached, and rendered again when the scale changes.
 */
#include "app/picturepanel.h"

#include "app/panelcolor.h"
#include "app/pictures.h"

#include <QPainter>

namespace {

const QSize kBackgroundSize(674, 396);

} // namespace

PicturePanel::PicturePanel(QWidget* parent)
    : QWidget(parent) {
    // The fill covers every pixel, so Qt need not clear the panel before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicturePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPanelColor);
    painter.drawPixmap(0, 0, backgroundPicture());
}

const QPixmap& PicturePanel::backgroundPicture() {
    // Rendered again only when the panel moves to a screen of another scale.
    if (m_background.isNull() || m_background.devicePixelRatio() != devicePixelRatioF())
        m_background = pictures::render(QStringLiteral("background.svg"), kBackgroundSize,
                                        devicePixelRatioF());
    return m_background;
}

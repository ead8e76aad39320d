#include "window/picturepanel.h"

#include "window/panelcolor.h"
#include "window/pictures.h"

#include <QPainter>

namespace {

const QSize kBackgroundSize(674, 396);
const QString kBackgroundName = QStringLiteral("background.svg");

} // namespace

PicturePanel::PicturePanel(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicturePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPanelColor);
    painter.drawImage(0, 0, backgroundPicture());
}

const QImage& PicturePanel::backgroundPicture() {
    // Rendered again only when the panel moves to a screen of another scale.
    if (m_background.isNull() || m_background.devicePixelRatio() != devicePixelRatioF())
        m_background = pictures::renderImage(kBackgroundName, kBackgroundSize, devicePixelRatioF());
    return m_background;
}

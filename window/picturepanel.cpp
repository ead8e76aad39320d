#include "window/picturepanel.h"

#include "window/panelcolor.h"
#include "window/pictures.h"

#include <QPainter>

namespace {

const QSize kBackgroundSize(674, 396);
const QString kBackgroundName = QStringLiteral("background.svg");

// At a scale that the build did not draw, drawing the background takes a good part of the start,
// so it is drawn once for every panel, on another core while the window is built.
std::shared_future<QImage> firstBackground(qreal devicePixelRatio) {
    static const std::shared_future<QImage> background =
        std::async(std::launch::async, pictures::renderImage, kBackgroundName, kBackgroundSize,
                   devicePixelRatio)
            .share();
    return background;
}

} // namespace

PicturePanel::PicturePanel(QWidget* parent)
    : QWidget(parent)
    , m_firstBackground(firstBackground(devicePixelRatioF())) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicturePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPanelColor);
    painter.drawImage(0, 0, backgroundPicture());
}

const QImage& PicturePanel::backgroundPicture() {
    if (m_background.isNull())
        m_background = m_firstBackground.get();
    // Rendered again only when the panel moves to a screen of another scale.
    if (m_background.devicePixelRatio() != devicePixelRatioF())
        m_background = pictures::renderImage(kBackgroundName, kBackgroundSize, devicePixelRatioF());
    return m_background;
}

/*
 * Shows a request's progress as a bar along the window's bottom edge, filled to the received
 * percent and labelled with text. A Watch calls begin, which sets nothing received of an unknown
 * total and starts a single-shot timer; only the timer's timeout raises and shows the bar.
 * setProgress rebuilds the text, gives it to screen readers and repaints. end stops the timer and
 * hides the bar, so a request that ends before the timer fires never shows it.
 */
#include "window/requestprogress.h"

#include "translations/language.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

QString dataSize(qint64 bytes) {
    return textLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// Whole percent of the announced length, or -1 when there is none to count against.
int percentOf(qint64 received, qint64 total) {
    if (total <= 0)
        return -1;
    // Clamping keeps the result in 0..100: 300 of 1200 bytes gives 25, and 1500 of 1200 gives 100.
    return static_cast<int>(std::clamp(received, qint64{0}, total) * 100 / total);
}

QString progressText(qint64 received, qint64 total) {
    QString text;
    // This is the state that begin sets: nothing received yet and no length announced.
    if (received <= 0 && total < 0)
        text = RequestProgress::tr("Waiting for the service");
    else if (const int percent = percentOf(received, total); percent >= 0)
        //: %1 and %2 are sizes such as "1.2 MB", %3 the whole percent received.
        text = RequestProgress::tr("Receiving %1 of %2 (%3 %)")
                   .arg(dataSize(received), dataSize(total), textLocale().toString(percent));
    else
        text = RequestProgress::tr("Receiving %1").arg(dataSize(received));
    //: Follows each of the texts above, after a space and a dash.
    return text + RequestProgress::tr(" — Esc cancels");
}

} // namespace

RequestProgress::RequestProgress(QWidget* window)
    : QWidget(window) {
    setObjectName(QStringLiteral("requestProgress"));
    setAccessibleName(tr("Request progress"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QRect area = window->rect();
    setGeometry(area.left(), area.bottom() + 1 - kBarHeight, area.width(), kBarHeight);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowAfter);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        raise();
        show();
    });
    hide();
}

void RequestProgress::setProgress(qint64 receivedBytes, qint64 totalBytes) {
    m_received = receivedBytes;
    m_total = totalBytes;
    m_shownText = progressText(m_received, m_total);
    setAccessibleDescription(m_shownText);
    update();
}

void RequestProgress::begin() {
    setProgress(0, -1);
    m_showTimer.start();
}

void RequestProgress::end() {
    m_showTimer.stop();
    hide();
}

void RequestProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(20, 45, 75));
    // Zero percent draws no fill; 25 % of a 400-pixel bar fills 100 pixels.
    if (const int percent = percentOf(m_received, m_total); percent > 0)
        painter.fillRect(QRect(0, 0, width() * percent / 100, height()), QColor(116, 132, 255));
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, m_shownText);
}

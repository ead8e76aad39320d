/*
 * Shows one line of progress on the standard error, and only when that stream is a terminal whose
 * TERM is not "dumb". The constructor starts a single-shot timer. When the timer fires after
 * kShowAfter, the line is marked shown and drawn for the first time. setProgress() always stores
 * the latest numbers but redraws only once the line is shown and at most every kRedrawInterval.
 * The destructor erases the line only if it was ever drawn.
 */
#include "commands/terminalprogress.h"

#include "translations/language.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// A fast reply calls often; the line is redrawn at most this often.
constexpr std::chrono::milliseconds kRedrawInterval{100};

// Back to the line's start; erase to its end.
constexpr char kLineStart[] = "\r";
constexpr char kEraseRest[] = "\x1b[K";

bool canRedrawALine() {
    return isatty(STDERR_FILENO) == 1 && qgetenv("TERM") != "dumb";
}

QString dataSize(qint64 bytes) {
    return textLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// With nothing received and no length announced, it reports waiting. A total of 0 or less gives
// only the bytes received, which also keeps the division below from dividing by zero.
QString progressLine(qint64 received, qint64 total) {
    if (received <= 0 && total < 0)
        return QCoreApplication::translate("TerminalProgress", "Waiting for the service");
    if (total <= 0)
        return QCoreApplication::translate("TerminalProgress", "Receiving %1")
            .arg(dataSize(received));
    // The clamp keeps the share within 0 to 100 when more arrives than was announced, and integer
    // division rounds down: 1500 of 1000 gives 100, 999 of 1000 gives 99.
    const qint64 percent = std::clamp(received, qint64{0}, total) * 100 / total;
    return QCoreApplication::translate("TerminalProgress", "Receiving %1 of %2 (%3 %)")
        .arg(dataSize(received), dataSize(total), textLocale().toString(percent));
}

} // namespace

TerminalProgress::TerminalProgress()
    : m_onTerminal(canRedrawALine()) {
    // Off a terminal the timer never starts, so m_shown stays false, setProgress() never draws and
    // the destructor writes nothing.
    if (!m_onTerminal)
        return;
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowAfter);
    QObject::connect(&m_showTimer, &QTimer::timeout, [this] {
        m_shown = true;
        draw();
    });
    m_showTimer.start();
}

TerminalProgress::~TerminalProgress() {
    if (!m_shown)
        return;
    // Erases the drawn line so that later output starts on an empty line.
    std::fputs(kLineStart, stderr);
    std::fputs(kEraseRest, stderr);
    std::fflush(stderr);
}

void TerminalProgress::setProgress(qint64 received, qint64 total) {
    m_received = received;
    m_total = total;
    if (m_shown && m_sinceDrawn.hasExpired(kRedrawInterval.count()))
        draw();
}

void TerminalProgress::draw() {
    const QString line = progressLine(m_received, m_total) +
                         QCoreApplication::translate("TerminalProgress", " \u2014 Ctrl+C cancels");
    // The line is rewritten from its start and the rest erased, so a shorter line leaves no tail
    // of the longer one before it.
    std::fputs(kLineStart, stderr);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fputs(kEraseRest, stderr);
    std::fflush(stderr);
    m_sinceDrawn.start();
}

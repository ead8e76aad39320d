#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>

// Measures the longest time the thread's event loop went without handling events: a timer that
// should tick every 10 ms notes each gap between its ticks. The window stalls for as long.
class PauseMeter : public QObject {
public:
    PauseMeter() {
        m_ticker.setTimerType(Qt::PreciseTimer);
        connect(&m_ticker, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_sinceTick.start();
        m_ticker.start(10);
    }

    // Read as soon as the measured work ends: the gap under way counts too.
    qint64 longestPauseMs() const { return std::max(m_longest, m_sinceTick.elapsed()); }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

// The longest pause of an event loop that has nothing to do, over the given time: what the machine
// itself costs, for comparison.
inline qint64 idleLongestPauseMs(int milliseconds) {
    const PauseMeter pauses;
    QEventLoop idle;
    QTimer::singleShot(milliseconds, &idle, &QEventLoop::quit);
    idle.exec();
    return pauses.longestPauseMs();
}

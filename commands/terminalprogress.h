#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <chrono>

// A command's counterpart of the window's progress bar: once a request has waited half a second,
// one line on the standard error tells how much of the reply has arrived (and what share of it
// when the reply announced its length), redrawn in place and cleared when the request ends. Only
// on a terminal that can redraw a line (TERM is not "dumb"): a script's or cron's captured
// standard error stays free of it.
class TerminalProgress {
public:
    static constexpr std::chrono::milliseconds kShowAfter{500};

    TerminalProgress();
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // received bytes of the reply body so far, of total (-1 when not announced).
    void setProgress(qint64 received, qint64 total);

private:
    void draw();

    const bool m_onTerminal;
    QTimer m_showTimer;
    QElapsedTimer m_sinceDrawn;
    bool m_shown = false;
    qint64 m_received = 0;
    qint64 m_total = -1;
};

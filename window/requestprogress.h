#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>

// A thin bar along the bottom edge of the window that shows, once a request has waited a moment,
// how much of its reply has arrived. It lies below the lowest control and covers none.
class RequestProgress : public QWidget {
    Q_OBJECT
public:
    // Quick requests come and go without it.
    static constexpr std::chrono::milliseconds kShowAfter{500};
    static constexpr int kBarHeight = 14;

    explicit RequestProgress(QWidget* window);

    // Shows the bar, after the wait above, until the request ends.
    class Watch {
    public:
        explicit Watch(RequestProgress& bar)
            : m_bar(bar) {
            m_bar.begin();
        }
        ~Watch() { m_bar.end(); }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        RequestProgress& m_bar;
    };

    // received bytes of the reply body so far, of total (-1 when not announced).
    void setProgress(qint64 received, qint64 total);
    QString text() const { return m_shownText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void begin();
    void end();

    QTimer m_showTimer;
    qint64 m_received = 0;
    qint64 m_total = -1;
    QString m_shownText;
};

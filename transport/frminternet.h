#pragma once

#include "transport/transfercomponent.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <limits>
#include <memory>

// Hosts one request: starts it, guards it with a watchdog and keeps its reply until PostRequest
// takes it. Nothing is shown; one object serves exactly one request.
class frmInternet : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the transfer; without one it uses the network.
    explicit frmInternet(std::unique_ptr<TransferComponent> transfer = nullptr,
                         QObject* parent = nullptr);

    // A reply larger than this many bytes ends as a failed transfer; applies to the next Query.
    void setReplyLimit(qint64 bytes);
    // Resets the reply, arms the watchdog for Timeout + 2 seconds from the last data received and
    // starts the POST; returns at once. A negative Timeout counts as 0.
    void Query(const QString& URL, const QByteArray& Query, int Timeout, bool NoErrors);
    bool Done() const { return m_done; }
    QByteArray Response() const { return m_response; }
    // Ends the request as a failed transfer; whatever arrives afterwards is ignored. Logged, it
    // leaves a warning with what had arrived and after how long.
    void Abort(bool logged = true);

    const QTimer& watchdog() const { return Timer1; }

    // The most a piece of the body may hold. The body is already in memory when it is collected,
    // so one piece carries any reply the limit allows, without a copy.
    static constexpr int kPieceSize = std::numeric_limits<int>::max();

signals:
    // Every time an ending of the request is settled. Until PostRequest takes the reply, a later
    // ending may still replace it (see settle()).
    void finished();
    // Something of the reply arrived: received bytes of the body so far, of total (-1 when the
    // reply did not announce its length).
    void progress(qint64 received, qint64 total);

public slots:
    void onInet1StateChanged(int state);
    void onTimer1Expired();
    void onInet1Progress(qint64 received, qint64 total);

private:
    // The ways a request can end. The transfer's own failures (refused, too large, out of memory
    // while receiving, cut short, timed out) all arrive as Failed, with its description.
    enum class Ending { Completed, Failed, OutOfMemory, TimedOut, Aborted };

    void takeBody();
    QByteArray collectBody();
    void settle(Ending ending, QByteArray body = {});
    void recordFailure();
    // What arrived and how long it took, for the log of a request ended before its reply.
    QString howFarItGot() const;

    TransferComponent* Inet1;
    QTimer Timer1;
    QByteArray m_response;
    bool m_done = false;
    bool m_quiet = false;
    bool m_aborted = false;
    bool m_abortLogged = true;
    int m_timeoutSeconds = 0;
    qint64 m_bodyReceived = 0;
    QElapsedTimer m_started;
    qint64 m_replyLimit = TransferComponent::kDefaultMaximumBodySize;
};

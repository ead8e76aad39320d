#pragma once

#include "transport/transfercomponent.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// Hosts one request: starts it, guards it with a watchdog and keeps its reply until PostRequest
// takes it. Nothing is shown; one object serves exactly one request.
class frmInternet : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the transfer; without one it uses the network.
    explicit frmInternet(std::unique_ptr<TransferComponent> transfer = nullptr,
                         QObject* parent = nullptr);

    // Resets the reply, arms the watchdog for Timeout + 2 seconds and starts the POST; returns at
    // once. A negative Timeout counts as 0.
    void Query(const QString& URL, const QByteArray& Query, int Timeout, bool NoErrors);
    bool Done() const { return bDone; }
    QByteArray Response() const { return sResponse; }
    // Ends the request as a failed transfer; whatever arrives afterwards is ignored.
    void Abort();

    const QTimer& watchdog() const { return Timer1; }

    // The most a piece of the body may hold. The body is already in memory when it is collected,
    // so pieces are large: one piece carries a reply of tens of megabytes without a copy.
    static constexpr int PieceSize = 64 * 1024 * 1024;

signals:
    // Every time the request is marked finished; the reply may still be replaced afterwards.
    void finished();

public slots:
    void onInet1StateChanged(int state);
    void onTimer1Expired();

private:
    void recordError();
    void collectResponse();
    void collectPieces();
    void markDone();

    TransferComponent* Inet1;
    QTimer Timer1;
    QByteArray sResponse;
    bool bDone = false;
    bool bQuiet = false;
    bool bAborted = false;
};

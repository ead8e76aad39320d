#pragma once

#include "transport/transfercomponent.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopedPointer>

// The transfer component of the running program, over QNetworkAccessManager with the system's proxy
// configuration. Any HTTP response counts as received, whatever its status; only a failed transfer
// is an error.
class NetworkTransfer : public TransferComponent {
    Q_OBJECT
public:
    explicit NetworkTransfer(QObject* parent = nullptr);

    void setRequestTimeout(qint32 seconds) override;
    void execute(const QString& url, const QString& verb, const QByteArray& body,
                 const QString& headers) override;
    QByteArray getChunk(int maxSize) override;
    QString responseInfo() const override;
    qint32 responseCode() const override;
    void abort() override;

private:
    void takeArrivedData();
    void makeRoomFor(qsizetype size);
    bool bodyCutShort() const;
    void reportOutcome();

    QNetworkAccessManager manager;
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply;
    // The body received so far, and how much of it getChunk() has handed out.
    QByteArray received;
    qsizetype handedOut = 0;
    bool cutShort = false;
    qint32 timeoutSeconds = 0;
};

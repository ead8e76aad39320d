#pragma once

#include "transport/transfercomponent.h"

#include "transport/onetimeupload.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QScopedPointer>
#include <QTimer>

// The transfer component of the running program, over the process's one QNetworkAccessManager with
// the system's proxy configuration. Any HTTP response counts as received, whatever its status; only
// a failed transfer is an error.
class NetworkTransfer : public TransferComponent {
    Q_OBJECT
public:
    explicit NetworkTransfer(QObject* parent = nullptr);
    // A large body given up is handed back to the system elsewhere, so the window does not wait.
    ~NetworkTransfer() override;

    void setRequestTimeout(qint32 seconds) override;
    void setMaximumBodySize(qint64 bytes) override;
    void execute(const QString& url, const QString& verb, const QByteArray& body,
                 const QString& headers) override;
    QByteArray getChunk(int maxSize) override;
    QString responseInfo() const override;
    qint32 responseCode() const override;
    void abort() override;

private:
    // The failures this component finds itself, rather than Qt.
    enum class Failure { None, CutShort, TooLarge, NoMemory, TimedOut, BadLength, HeadTooLarge };

    void limitReadBuffer();
    qint64 bytesReadSinceStart() const;
    void checkBytesRead();
    void checkAnnouncedSize();
    void takeArrivedData();
    void append(qint64 arrived);
    void makeRoomFor(qsizetype size);
    void fail(Failure reason);
    bool bodyCutShort() const;
    void restartStallTimer();
    void reportOutcome();
    void logOutcome(bool whole) const;
    void stopWatching();

    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> m_reply;
    QPointer<OneTimeUpload> m_upload;
    // The body received so far, and how much of it getChunk() has handed out.
    QByteArray m_received;
    qsizetype m_handedOut = 0;
    Failure m_failure = Failure::None;
    // The request time-out, counted from the last sign of life of the transfer.
    QTimer m_stallTimer;
    // Looks at what the process has read while the transfer runs, also when none of it arrives.
    QTimer m_readWatch;
    qint64 m_readAtStart = -1;
    // The body bytes received, also those of a body given up.
    qint64 m_bodyBytes = 0;
    bool m_headArrived = false;
    QElapsedTimer m_started;
    qint32 m_timeoutSeconds = 0;
    qint64 m_maximumBodySize = kDefaultMaximumBodySize;
};

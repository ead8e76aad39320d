#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body that can be read once only. Qt sends a request again when the service closes
// the connection without answering; from this body it cannot, and the request fails instead
// (QNetworkReply::ContentReSendError), so a request never reaches the service twice.
class OneTimeUpload : public QIODevice {
    Q_OBJECT
public:
    explicit OneTimeUpload(QByteArray body, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    // Refused until the service has begun to answer: Qt also rewinds the body of a request answered
    // by a redirect that keeps it (307, 308), although the redirect is not followed.
    bool reset() override;
    void answerBegun() { m_answerBegun = true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_body;
    qsizetype m_read = 0;
    bool m_answerBegun = false;
};

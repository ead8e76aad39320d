#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// An asynchronous HTTP transfer as frmInternet drives it: start a request, hear once how it ended,
// then read the body piece by piece.
class TransferComponent : public QObject {
    Q_OBJECT
public:
    // The two states frmInternet acts on; a component may report others, which are ignored.
    enum State : int { StateError = 11, StateResponseCompleted = 12 };

    // The most a response body may hold unless set otherwise.
    static constexpr qint64 kDefaultMaximumBodySize = qint64(1) << 30;

    using QObject::QObject;

    // Applies to the next execute(); 0 means no limit of the component's own.
    virtual void setRequestTimeout(qint32 seconds) = 0;
    // Applies to the next execute(): a response body larger than this many bytes ends the
    // transfer as an error while it arrives.
    virtual void setMaximumBodySize(qint64 bytes) = 0;
    // Returns at once; the outcome arrives later through stateChanged().
    virtual void execute(const QString& url, const QString& verb, const QByteArray& body,
                         const QString& headers) = 0;
    // The next piece of the received body, at most maxSize bytes; empty when used up.
    virtual QByteArray getChunk(int maxSize) = 0;
    // What went wrong with the last request, read after StateError.
    virtual QString responseInfo() const = 0;
    virtual qint32 responseCode() const = 0;
    // Stops a running request; it then ends as StateError.
    virtual void abort() = 0;

signals:
    // Delivered from the event loop, never from inside execute() or abort().
    void stateChanged(int state);
    // Something of the response arrived: its head, or more of its body. total is the length the
    // response announced, or -1.
    void bodyProgress(qint64 received, qint64 total);
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// A real HTTP server on 127.0.0.1 and a free port, answering each path as a test scripts it and
// recording every request. It runs from construction to destruction; unscripted paths get 404.
class TestServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers; // as received, in order
        QByteArray body;

        // The value of the first header of that name (names compare case-insensitively).
        QByteArray header(const QByteArray& name) const;
    };

    TestServer();
    // On the given port instead, for a client whose address is fixed; throws when it is taken.
    explicit TestServer(quint16 port);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // "http://127.0.0.1:PORT/"; a path is appended without a leading slash.
    QString baseUrl() const;
    QString url(const QString& path) const { return baseUrl() + path; }

    // How trickle() sends a body.
    struct Trickle {
        QByteArray body{};
        int pieces = 1;                          // the body is cut into this many pieces
        std::chrono::milliseconds pause{0};      // before each piece after the first
        bool announceLength = true;              // Content-Length, else chunked
        std::optional<qint64> announcedLength{}; // instead of the body's own length
        bool finish = true; // else nothing more is sent after the pieces, until the server stops
    };

    // path is the request path as sent, e.g. "/api/listmailings.php". A status of 204 or 304
    // gets no body, only a Content-Length header naming the body's length.
    void answer(const QByteArray& path, const QByteArray& body, int status = 200,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Answers the coming requests to path with the bodies in turn (status 200); the last body
    // answers every request after them.
    void answerInTurn(const QByteArray& path, const QList<QByteArray>& bodies);
    // Accepts the request and never answers it (until the server stops).
    void stayQuiet(const QByteArray& path);
    // Announces the whole body's length, or the length given, sends the body's first half and
    // closes the connection.
    void closeMidBody(const QByteArray& path, const QByteArray& body,
                      std::optional<qint64> announcedLength = std::nullopt);
    // Answers with the redirect status, a Location header naming location, and the body.
    void redirect(const QByteArray& path, const QByteArray& location, int status = 302,
                  const QByteArray& body = {});
    // Answers status 200 with the body in pieces, as the trickle says.
    void trickle(const QByteArray& path, Trickle trickle);
    // Answers status 200 with an endless chunked body, as fast as the client takes it, until the
    // client goes away, the server stops or `most` bytes were sent.
    void flood(const QByteArray& path, qint64 most);
    // The bytes the floods have sent so far.
    qint64 floodedBytes() const;

    QList<Request> requests() const;

private:
    // Listens on the port, or on a free one for 0.
    void listen(quint16 port);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

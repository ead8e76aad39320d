#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <thread>

// Servers on 127.0.0.1 that fail in ways the scriptable TestServer cannot.

// A 127.0.0.1 address where nothing listens: the port was free a moment ago.
QString refusingUrl();

// Whether a raw server speaks TLS, with a certificate for 127.0.0.1 issued by the test CA.
enum class Tls { Off, On };

// While it lives, this process's requests trust the test CA, as a test build may; the real one
// trusts only the system's.
class TestCaTrusted {
public:
    TestCaTrusted();
    ~TestCaTrusted();
    TestCaTrusted(const TestCaTrusted&) = delete;
    TestCaTrusted& operator=(const TestCaTrusted&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// One accepted connection of a raw server, in the clear or inside TLS.
class RawConnection {
public:
    virtual ~RawConnection() = default;
    virtual int socket() const = 0;
    // As send() and recv() on the socket: the count, or 0 or less when the connection is over.
    virtual long send(const char* data, long size) = 0;
    virtual long receive(char* buffer, long size) = 0;
    // Ends the sending side in order, so the peer reads an end of the stream.
    virtual void finishSending() = 0;
};

// Reads each request's head on its own socket and answers it as a subclass says, byte for byte.
class RawServer {
public:
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    // "http://127.0.0.1:PORT/" (https with TLS) followed by path.
    QString url(const QString& path) const;
    // Connections accepted, each carrying one request.
    int connections() const { return m_accepted; }
    // Connections answered and closed: the client went away or the answer ended.
    int connectionsClosed() const { return m_closed; }

protected:
    // On a free port, or on the given one for a client whose address is fixed.
    explicit RawServer(quint16 fixedPort = 0, Tls tls = Tls::Off);
    ~RawServer();
    // Called by the subclass's constructor once it can respond, and stop() by its destructor,
    // since the serving thread calls respond().
    void start();
    void stop();
    // Whether stop() was called: a long answer ends then.
    const std::atomic<bool>& stopping() const { return m_stopping; }
    // Answers the connection, which is closed afterwards.
    virtual void respond(RawConnection& connection) = 0;

private:
    void serve();

    int m_listener = -1;
    int m_port = 0;
    std::shared_ptr<void> m_tlsContext;
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_closed{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// Resets the connection (RST, not an orderly close).
class ResettingServer : public RawServer {
public:
    explicit ResettingServer(quint16 fixedPort = 0);
    ~ResettingServer() { stop(); }

private:
    void respond(RawConnection& connection) override;
};

// Sends the same bytes to every request and closes the connection in order.
class FixedReplyServer : public RawServer {
public:
    explicit FixedReplyServer(QByteArray bytes, Tls tls = Tls::Off);
    ~FixedReplyServer() { stop(); }

private:
    void respond(RawConnection& connection) override;

    QByteArray m_bytes;
};

// Answers every request with head and then piece again and again, as fast as the client takes
// them, until the client goes away, the server stops or `most` bytes of pieces were sent.
class FloodServer : public RawServer {
public:
    FloodServer(QByteArray head, QByteArray piece, qint64 most, Tls tls = Tls::Off);
    ~FloodServer() { stop(); }

    // The bytes of pieces sent so far, to all clients.
    qint64 sentBytes() const { return m_sent; }

private:
    void respond(RawConnection& connection) override;

    QByteArray m_head;
    QByteArray m_piece;
    qint64 m_most;
    std::atomic<qint64> m_sent{0};
};

// HTTPS with a self-signed certificate for 127.0.0.1, which no client should trust. Any request
// that gets through is answered with a successful mailing list.
class UntrustedTlsServer {
public:
    UntrustedTlsServer();
    ~UntrustedTlsServer();
    UntrustedTlsServer(const UntrustedTlsServer&) = delete;
    UntrustedTlsServer& operator=(const UntrustedTlsServer&) = delete;

    // "https://127.0.0.1:PORT/" followed by path.
    QString url(const QString& path) const;
    // Requests that passed the TLS handshake.
    int requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

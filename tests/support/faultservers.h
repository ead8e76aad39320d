#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <thread>

// Servers on 127.0.0.1 that fail in ways the scriptable TestServer cannot.

// Reads each request's head on its own socket and answers it as a subclass says, byte for byte.
// A 127.0.0.1 address where nothing listens: the port was free a moment ago.
QString refusingUrl();

class RawServer {
public:
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    // "http://127.0.0.1:PORT/" followed by path.
    QString url(const QString& path) const;
    int connections() const { return m_accepted; }

protected:
    // On a free port, or on the given one for a client whose address is fixed.
    explicit RawServer(quint16 fixedPort = 0);
    ~RawServer();
    // Called by the subclass's constructor once it can respond, and stop() by its destructor,
    // since the serving thread calls respond().
    void start();
    void stop();
    // Answers the connection and closes it.
    virtual void respond(int connection) = 0;

private:
    void serve();

    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

// Resets the connection (RST, not an orderly close).
class ResettingServer : public RawServer {
public:
    explicit ResettingServer(quint16 fixedPort = 0);
    ~ResettingServer() { stop(); }

private:
    void respond(int connection) override;
};

// Sends the same bytes to every request and closes the connection in order.
class FixedReplyServer : public RawServer {
public:
    explicit FixedReplyServer(QByteArray bytes);
    ~FixedReplyServer() { stop(); }

private:
    void respond(int connection) override;

    QByteArray m_bytes;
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

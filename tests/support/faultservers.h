#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// Servers on 127.0.0.1 that fail in ways the scriptable TestServer cannot.

// Reads each request's head, then resets the connection (RST, not an orderly close).
class ResettingServer {
public:
    ResettingServer();
    ~ResettingServer();
    ResettingServer(const ResettingServer&) = delete;
    ResettingServer& operator=(const ResettingServer&) = delete;

    // "http://127.0.0.1:PORT/" followed by path.
    QString url(const QString& path) const;
    int connections() const { return accepted; }

private:
    void serve();

    int listener = -1;
    int port = 0;
    std::atomic<int> accepted{0};
    std::thread thread;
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
    std::unique_ptr<Impl> impl;
};

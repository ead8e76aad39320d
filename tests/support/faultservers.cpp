#include "tests/support/faultservers.h"

#include <QTcpServer>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Reads until the blank line that ends the request head, the peer closes, or a limit is reached.
// A client that sends nothing is given up on after a while, so the server can always stop.
void readRequestHead(int connection) {
    const timeval patience{5, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 64 * 1024) {
        const ssize_t received = recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            return;
        head.append(buffer, size_t(received));
    }
}

// A zero linger time makes close() send RST and drop whatever is still unsent or unread.
void resetConnection(int connection) {
    const linger abortive{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close(connection);
}

// Sends the bytes, then closes in order: whatever the client still sends is read first, so the
// close does not turn into a reset.
void answerAndClose(int connection, const QByteArray& bytes) {
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t written =
            send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written <= 0)
            break;
        sent += written;
    }
    shutdown(connection, SHUT_WR);
    char buffer[4096];
    while (recv(connection, buffer, sizeof buffer, 0) > 0) {
    }
    close(connection);
}

} // namespace

RawServer::RawServer(quint16 fixedPort) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A fixed port is taken again at once, while the last test's connections linger in TIME_WAIT.
    const int reuse = 1;
    if (listener >= 0 && fixedPort != 0)
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(fixedPort);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            close(listener);
        throw std::runtime_error("the raw test server cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
}

RawServer::~RawServer() {
    close(listener);
}

void RawServer::stop() {
    // Wakes the blocked accept(), which then fails and ends the loop.
    shutdown(listener, SHUT_RDWR);
    thread.join();
}

void RawServer::start() {
    thread = std::thread([this] { serve(); });
}

QString RawServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port) + path;
}

void RawServer::serve() {
    for (;;) {
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        ++accepted;
        readRequestHead(connection);
        respond(connection);
    }
}

ResettingServer::ResettingServer(quint16 fixedPort)
    : RawServer(fixedPort) {
    start();
}

void ResettingServer::respond(int connection) {
    resetConnection(connection);
}

FixedReplyServer::FixedReplyServer(QByteArray bytes)
    : bytes(std::move(bytes)) {
    start();
}

void FixedReplyServer::respond(int connection) {
    answerAndClose(connection, bytes);
}

struct UntrustedTlsServer::Impl {
    httplib::SSLServer server{VELTRANO_TEST_TLS_DIR "/selfsigned.crt",
                              VELTRANO_TEST_TLS_DIR "/selfsigned.key"};
    std::thread thread;
    int port = 0;
    std::atomic<int> requests{0};
};

UntrustedTlsServer::UntrustedTlsServer()
    : impl(std::make_unique<Impl>()) {
    if (!impl->server.is_valid())
        throw std::runtime_error("the TLS test server cannot load " VELTRANO_TEST_TLS_DIR);
    impl->server.Post(".*", [this](const httplib::Request&, httplib::Response& response) {
        ++impl->requests;
        response.set_content("00\r\n1\r\nA|Through untrusted TLS\r\n", "text/plain");
    });
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    if (impl->port <= 0)
        throw std::runtime_error("the TLS test server cannot listen on 127.0.0.1");
    impl->thread = std::thread([this] { impl->server.listen_after_bind(); });
    // stop() is only heard once the accept loop runs.
    while (!impl->server.is_running())
        std::this_thread::yield();
}

UntrustedTlsServer::~UntrustedTlsServer() {
    impl->server.stop();
    impl->thread.join();
}

QString UntrustedTlsServer::url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1/").arg(impl->port) + path;
}

int UntrustedTlsServer::requests() const {
    return impl->requests;
}

QString refusingUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/api/listmailings.php").arg(port);
}

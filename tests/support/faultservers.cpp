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
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A fixed port is taken again at once, while the last test's connections linger in TIME_WAIT.
    const int reuse = 1;
    if (m_listener >= 0 && fixedPort != 0)
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(fixedPort);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listener, 8) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_listener >= 0)
            close(m_listener);
        throw std::runtime_error("the raw test server cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
}

RawServer::~RawServer() {
    close(m_listener);
}

void RawServer::stop() {
    // Wakes the blocked accept(), which then fails and ends the loop.
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
}

void RawServer::start() {
    m_thread = std::thread([this] { serve(); });
}

QString RawServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port) + path;
}

void RawServer::serve() {
    for (;;) {
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        ++m_accepted;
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
    : m_bytes(std::move(bytes)) {
    start();
}

void FixedReplyServer::respond(int connection) {
    answerAndClose(connection, m_bytes);
}

struct UntrustedTlsServer::Impl {
    httplib::SSLServer server{VELTRANO_TEST_TLS_DIR "/selfsigned.crt",
                              VELTRANO_TEST_TLS_DIR "/selfsigned.key"};
    std::thread thread;
    int port = 0;
    std::atomic<int> requests{0};
};

UntrustedTlsServer::UntrustedTlsServer()
    : m_impl(std::make_unique<Impl>()) {
    if (!m_impl->server.is_valid())
        throw std::runtime_error("the TLS test server cannot load " VELTRANO_TEST_TLS_DIR);
    m_impl->server.Post(".*", [this](const httplib::Request&, httplib::Response& response) {
        ++m_impl->requests;
        response.set_content("00\r\n1\r\nA|Through untrusted TLS\r\n", "text/plain");
    });
    m_impl->port = m_impl->server.bind_to_any_port("127.0.0.1");
    if (m_impl->port <= 0)
        throw std::runtime_error("the TLS test server cannot listen on 127.0.0.1");
    m_impl->thread = std::thread([this] { m_impl->server.listen_after_bind(); });
    // stop() is only heard once the accept loop runs.
    while (!m_impl->server.is_running())
        std::this_thread::yield();
}

UntrustedTlsServer::~UntrustedTlsServer() {
    m_impl->server.stop();
    m_impl->thread.join();
}

QString UntrustedTlsServer::url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_impl->port) + path;
}

int UntrustedTlsServer::requests() const {
    return m_impl->requests;
}

QString refusingUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/api/listmailings.php").arg(port);
}

/*
 * Loopback test servers that misbehave on purpose. RawServer binds a listening socket; the
 * subclass constructor calls start(), whose thread accepts one connection at a time, wraps it as
 * plain or TLS, reads the request head, and hands the connection to respond() before closing it.
 * The subclass destructor calls stop(), which sets the stopping flag, shuts the listener to end
 * accept(), and joins. UntrustedTlsServer uses an httplib server instead, TestCaTrusted swaps Qt's
 * default TLS configuration, and refusingUrl() names a port just freed.
 */
#include "tests/support/faultservers.h"

#include <QSslConfiguration>
#include <QTcpServer>
#include <httplib.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

class PlainConnection : public RawConnection {
public:
    explicit PlainConnection(int socket)
        : m_socket(socket) {}

    int socket() const override { return m_socket; }
    long send(const char* data, long size) override {
        // MSG_NOSIGNAL makes a send to a vanished client fail with an error instead of raising
        // SIGPIPE in the test process.
        const ssize_t sent = ::send(m_socket, data, size_t(size), MSG_NOSIGNAL);
        // A send timeout (EAGAIN) becomes 0, so sendAll() checks stop and tries again; a send of 0
        // bytes counts as the end. Example: a client that stops reading makes each send wait 100
        // ms and return 0 until the server stops.
        return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : (sent == 0 ? -1 : sent);
    }
    long receive(char* buffer, long size) override {
        return recv(m_socket, buffer, size_t(size), 0);
    }
    void finishSending() override { shutdown(m_socket, SHUT_WR); }

private:
    int m_socket;
};

class TlsConnection : public RawConnection {
public:
    TlsConnection(SSL_CTX* context, int socket)
        : m_socket(socket)
        , m_tls(SSL_new(context)) {
        SSL_set_fd(m_tls, socket);
    }
    ~TlsConnection() override { SSL_free(m_tls); }

    bool handshake() { return SSL_accept(m_tls) == 1; }
    int socket() const override { return m_socket; }
    long send(const char* data, long size) override {
        const int sent = SSL_write(m_tls, data, int(std::min<long>(size, INT_MAX)));
        if (sent > 0)
            return sent;
        const int error = SSL_get_error(m_tls, sent);
        // After a send timeout, WANT_WRITE or WANT_READ mean "try again" and map to 0, as EAGAIN
        // does in PlainConnection.
        return error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ ? 0 : -1;
    }
    long receive(char* buffer, long size) override {
        return SSL_read(m_tls, buffer, int(std::min<long>(size, INT_MAX)));
    }
    void finishSending() override {
        SSL_shutdown(m_tls);
        shutdown(m_socket, SHUT_WR);
    }

private:
    int m_socket;
    SSL* m_tls;
};

// Loads the test CA's server chain and key into a new server context and returns it type-erased,
// freed by SSL_CTX_free when the last owner goes. On any failure it frees the context and throws.
std::shared_ptr<void> testCaServerContext() {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context ||
        SSL_CTX_use_certificate_chain_file(context, VELTRANO_TEST_TLS_DIR "/testca-server.crt") !=
            1 ||
        SSL_CTX_use_PrivateKey_file(context, VELTRANO_TEST_TLS_DIR "/testca-server.key",
                                    SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("the raw test server cannot load " VELTRANO_TEST_TLS_DIR);
    }
    return std::shared_ptr<void>(context, [](void* c) { SSL_CTX_free(static_cast<SSL_CTX*>(c)); });
}

// Reads until the blank line that ends the request head, the peer closes, or a limit is reached.
// A client that sends nothing is given up on after a while, so the server can always stop.
void readRequestHead(RawConnection& connection) {
    const timeval patience{5, 0};
    setsockopt(connection.socket(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string head;
    char buffer[4096];
    // The 64 KiB cap ends a head that never finishes. The head is only read and dropped, never
    // parsed, and any body stays unread.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 64 * 1024) {
        const long received = connection.receive(buffer, sizeof buffer);
        if (received <= 0)
            return;
        head.append(buffer, size_t(received));
    }
}

// A zero linger time makes close() send RST and drop whatever is still unsent or unread.
void resetConnection(int connection) {
    // l_onoff 1 with l_linger 0 takes effect at the close() in serve(), after respond() returns.
    const linger abortive{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}

// Sends all the bytes unless the connection ends or the server stops; false then.
bool sendAll(RawConnection& connection, const QByteArray& bytes, const std::atomic<bool>& stop) {
    for (qsizetype sent = 0; sent < bytes.size();) {
        const long written = connection.send(bytes.constData() + sent, long(bytes.size() - sent));
        // stop is checked after every write, including a 0-byte one after a timeout, so a client
        // that reads nothing holds the loop only about 100 ms past stop().
        if (written < 0 || stop)
            return false;
        sent += written;
    }
    return true;
}

// Sends the bytes, then closes in order: whatever the client still sends is read first, so the
// close does not turn into a reset.
void answerAndClose(RawConnection& connection, const QByteArray& bytes,
                    const std::atomic<bool>& stop) {
    sendAll(connection, bytes, stop);
    connection.finishSending();
    char buffer[4096];
    // Drains until the client closes, an error occurs, or the client stays silent past the receive
    // timeout set while reading the head.
    while (connection.receive(buffer, sizeof buffer) > 0) {
    }
}

} // namespace

struct TestCaTrusted::Impl {
    QSslConfiguration before = QSslConfiguration::defaultConfiguration();
};

TestCaTrusted::TestCaTrusted()
    : m_impl(std::make_unique<Impl>()) {
    QSslConfiguration trusting = m_impl->before;
    // Only connections set up from the default configuration after this point trust the test CA.
    trusting.addCaCertificates(QStringLiteral(VELTRANO_TEST_TLS_DIR "/testca.crt"));
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TestCaTrusted::~TestCaTrusted() {
    QSslConfiguration::setDefaultConfiguration(m_impl->before);
}

RawServer::RawServer(quint16 fixedPort, Tls tls) {
    if (tls == Tls::On)
        m_tlsContext = testCaServerContext();
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A fixed port is taken again at once, while the last test's connections linger in TIME_WAIT.
    const int reuse = 1;
    // With port 0 the kernel picks a free port, so address reuse is only needed for a fixed one.
    if (m_listener >= 0 && fixedPort != 0)
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(fixedPort);
    socklen_t length = sizeof address;
    // The backlog of 8 lets further clients queue while serve() handles one connection at a time.
    // getsockname() reads back the chosen port, so fixedPort 0 still leaves a real port in m_port.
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
    // Set first, so a respond() that is still sending sees it and gives up.
    m_stopping = true;
    // Wakes the blocked accept(), which then fails and ends the loop.
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
}

void RawServer::start() {
    m_thread = std::thread([this] { serve(); });
}

QString RawServer::url(const QString& path) const {
    return QStringLiteral("%1://127.0.0.1:%2/").arg(m_tlsContext ? "https" : "http").arg(m_port) +
           path;
}

void RawServer::serve() {
    for (;;) {
        const int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            return;
        ++m_accepted;
        // A client that stops reading holds up a send only this long, so the server can stop.
        const timeval sendPatience{0, 100 * 1000};
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendPatience, sizeof sendPatience);
        if (m_tlsContext) {
            // A client that fails the handshake gets no response but is still closed and counted.
            TlsConnection connection(static_cast<SSL_CTX*>(m_tlsContext.get()), socket);
            if (connection.handshake()) {
                readRequestHead(connection);
                respond(connection);
            }
        } else {
            PlainConnection connection(socket);
            readRequestHead(connection);
            respond(connection);
        }
        close(socket);
        ++m_closed;
    }
}

ResettingServer::ResettingServer(quint16 fixedPort)
    : RawServer(fixedPort) {
    start();
}

void ResettingServer::respond(RawConnection& connection) {
    resetConnection(connection.socket());
}

FixedReplyServer::FixedReplyServer(QByteArray bytes, Tls tls)
    : RawServer(0, tls)
    , m_bytes(std::move(bytes)) {
    start();
}

void FixedReplyServer::respond(RawConnection& connection) {
    answerAndClose(connection, m_bytes, stopping());
}

FloodServer::FloodServer(QByteArray head, QByteArray piece, qint64 most, Tls tls)
    : RawServer(0, tls)
    , m_head(std::move(head))
    , m_piece(std::move(piece))
    , m_most(most) {
    start();
}

void FloodServer::respond(RawConnection& connection) {
    if (!sendAll(connection, m_head, stopping()))
        return;
    // m_sent is shared by every connection and checked before each piece, so most caps the total
    // for all clients but can be passed by less than one piece. Example: with most 1000 and piece
    // 300, pieces start at 0, 300, 600 and 900, ending at 1200.
    while (m_sent < m_most && sendAll(connection, m_piece, stopping()))
        m_sent += m_piece.size();
}

// requests is atomic because the handler runs on httplib's worker threads while a test reads the
// count.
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
    // Only POST requests, on any path, are handled and counted; each gets the same fixed body.
    m_impl->server.Post(".*", [this](const httplib::Request&, httplib::Response& response) {
        ++m_impl->requests;
        response.set_content("00\r\n1\r\nA|Through untrusted TLS\r\n", "text/plain");
    });
    // Binding first makes the chosen port known before the listening thread starts.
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
    // Listens on a port the system picks and closes it at once, so the URL names a port with
    // nothing behind it.
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/api/listmailings.php").arg(port);
}

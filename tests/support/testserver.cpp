/*
 * Runs a cpp-httplib server on its own thread and answers each request by the Script stored for
 * its exact path. Each handler call first records the request, then copies the script under the
 * mutex, advancing an answerInTurn queue, and serves the copy after unlocking. Waits that keep a
 * request open (delays, quiet paths, unfinished trickles, floods) sleep on the stopping condition,
 * so the destructor, which sets stopped and notifies before stopping the server and joining the
 * thread, ends them all. The listening thread starts only after binding succeeds, and listen()
 * spins until its accept loop runs.
 */
#include "tests/support/testserver.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// One path's scripted answer; which fields are read depends on kind, and set() replaces any
// earlier script for that path, pending bodies included.
struct Script {
    enum class Kind { Answer, Quiet, CloseMidBody, Redirect, Trickle, Flood };
    Kind kind = Kind::Answer;
    int status = 200;
    std::string body{};
    std::chrono::milliseconds delay{0};
    std::deque<std::string> laterBodies{}; // for the requests after this one, in turn
    std::size_t announcedLength = 0;       // of a body cut short
    std::string location{};                // of a redirect
    TestServer::Trickle trickle{};
    qint64 most = 0; // of a flood
};

// Copies by explicit length, so bodies with NUL bytes stay whole.
QByteArray toBytes(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Announces the length given but sends only the first half of the body; a content provider that
// returns false makes the server drop the connection.
void sendHalfThenDrop(httplib::Response& response, const std::string& body,
                      std::size_t announcedLength) {
    response.set_content_provider(
        announcedLength, "text/plain",
        [half = body.substr(0, body.size() / 2)](size_t offset, size_t, httplib::DataSink& sink) {
            // Writes only at offset 0, so the half goes out once before false drops the
            // connection: a 5-byte body sends 2 bytes against 5 announced.
            if (offset == 0)
                sink.write(half.data(), half.size());
            return false;
        });
}

} // namespace

// State shared by the handler threads and the test thread: mutex guards stopped, scripts and
// requests, and flooded is atomic so floodedBytes() reads it without locking.
struct TestServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::map<std::string, Script> scripts;
    QList<Request> requests;

    void handle(const httplib::Request& request, httplib::Response& response);
    void record(const httplib::Request& request);
    // Waits for the delay or until the server stops; false when it stopped.
    bool waitUnlessStopped(std::chrono::milliseconds delay);
    void set(const QByteArray& path, Script script);
    void sendTrickle(httplib::Response& response, const TestServer::Trickle& trickle);
    // Writes the pieces; false when the client or the server went away.
    bool writePieces(httplib::DataSink& sink, const TestServer::Trickle& trickle);
    void sendFlood(httplib::Response& response, qint64 most);

    std::atomic<qint64> flooded{0};
};

bool TestServer::Impl::writePieces(httplib::DataSink& sink, const TestServer::Trickle& trickle) {
    const std::string body = trickle.body.toStdString();
    // Zero or negative piece counts are treated as one piece.
    const std::size_t pieces = std::size_t(std::max(trickle.pieces, 1));
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        if (piece > 0 && !waitUnlessStopped(trickle.pause))
            return false;
        // Each piece's bounds come from integer division of the body: 10 bytes in 3 pieces give 0
        // to 3, 3 to 6 and 6 to 10.
        const std::size_t begin = body.size() * piece / pieces;
        const std::size_t end = body.size() * (piece + 1) / pieces;
        // With more pieces than bytes some pieces are empty; they are skipped, not written.
        if (end > begin && !sink.write(body.data() + begin, end - begin))
            return false;
    }
    // An unfinished trickle holds the connection open until the destructor sets stopped, then
    // returns false so the response is never completed.
    if (!trickle.finish) {
        std::unique_lock lock(mutex);
        stopping.wait(lock, [this] { return stopped; });
        return false;
    }
    return true;
}

void TestServer::Impl::sendTrickle(httplib::Response& response,
                                   const TestServer::Trickle& trickle) {
    // Without an announced length the body goes chunked, and done() ends the stream only after
    // every piece was written.
    if (!trickle.announceLength) {
        response.set_chunked_content_provider(
            "text/plain", [this, trickle](std::size_t, httplib::DataSink& sink) {
                if (!writePieces(sink, trickle))
                    return false;
                sink.done();
                return true;
            });
        return;
    }
    // The announced length defaults to the body's size, plus one for an unfinished trickle so the
    // client waits for a byte that never comes: a 4-byte body announces 5.
    const qint64 length =
        trickle.announcedLength.value_or(trickle.body.size() + (trickle.finish ? 0 : 1));
    response.set_content_provider(
        std::size_t(length), "text/plain",
        [this, trickle](std::size_t, std::size_t, httplib::DataSink& sink) {
            return writePieces(sink, trickle);
        });
}

void TestServer::Impl::sendFlood(httplib::Response& response, qint64 most) {
    response.set_chunked_content_provider(
        "text/plain", [this, most](std::size_t, httplib::DataSink& sink) {
            const std::string piece(64 * 1024, 'x');
            // flooded is one counter for every flood, so most is compared with the total all
            // floods sent; the check comes before each write, so the total can pass most by less
            // than one 64 KiB piece.
            while (flooded < most) {
                // A zero wait only tests stopped under the lock, so the flood ends promptly when
                // the server stops.
                if (!waitUnlessStopped(std::chrono::milliseconds(0)) ||
                    !sink.write(piece.data(), piece.size()))
                    return false;
                flooded += qint64(piece.size());
            }
            sink.done();
            return true;
        });
}

void TestServer::Impl::record(const httplib::Request& request) {
    Request recorded{toBytes(request.method), toBytes(request.path), {}, toBytes(request.body)};
    for (const auto& [name, value] : request.headers)
        recorded.headers.append({toBytes(name), toBytes(value)});
    std::lock_guard lock(mutex);
    requests.append(recorded);
}

bool TestServer::Impl::waitUnlessStopped(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex);
    // wait_for returns the predicate's value, true once stopped, which is negated so true means
    // the full delay passed.
    return !stopping.wait_for(lock, delay, [this] { return stopped; });
}

void TestServer::Impl::handle(const httplib::Request& request, httplib::Response& response) {
    // Recorded before the lookup, so requests to unscripted paths appear in requests() too.
    record(request);
    Script script;
    {
        std::lock_guard lock(mutex);
        const auto found = scripts.find(request.path);
        if (found == scripts.end()) {
            response.status = 404;
            return;
        }
        script = found->second;
        // For answerInTurn, the stored script takes the next queued body for the following
        // request; once the queue is empty, its last body answers every request after.
        if (!script.laterBodies.empty()) {
            found->second.body = script.laterBodies.front();
            found->second.laterBodies.pop_front();
        }
    }
    switch (script.kind) {
    // Blocks this handler thread until the destructor sets stopped, and only then sets a status.
    case Script::Kind::Quiet: {
        std::unique_lock lock(mutex);
        stopping.wait(lock, [this] { return stopped; });
        response.status = 503;
        break;
    }
    case Script::Kind::CloseMidBody:
        sendHalfThenDrop(response, script.body, script.announcedLength);
        break;
    case Script::Kind::Redirect:
        response.set_redirect(script.location, script.status);
        response.set_content(script.body, "text/plain");
        break;
    case Script::Kind::Trickle:
        sendTrickle(response, script.trickle);
        break;
    case Script::Kind::Flood:
        sendFlood(response, script.most);
        break;
    case Script::Kind::Answer:
        // When the server stops during the delay, neither status nor body is set.
        if (!waitUnlessStopped(script.delay))
            break;
        response.status = script.status;
        // 204 and 304 get a Content-Length naming the body's length but no body itself.
        if (script.status == 204 || script.status == 304)
            response.set_header("Content-Length", std::to_string(script.body.size()));
        else
            response.set_content(script.body, "text/plain");
        break;
    }
}

void TestServer::Impl::set(const QByteArray& path, Script script) {
    std::lock_guard lock(mutex);
    scripts[path.toStdString()] = std::move(script);
}

QByteArray TestServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

TestServer::TestServer()
    : m_impl(std::make_unique<Impl>()) {
    listen(0);
}

TestServer::TestServer(quint16 port)
    : m_impl(std::make_unique<Impl>()) {
    listen(port);
}

void TestServer::listen(quint16 port) {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        m_impl->handle(request, response);
    };
    // One handler serves all four methods on every path the regex matches.
    m_impl->server.Post(".*", handler).Get(".*", handler).Put(".*", handler).Delete(".*", handler);
    // Not cpp-httplib's SO_REUSEPORT: with it a second server on a fixed port, another checkout's
    // test, shares the port silently and answers half of the requests.
    m_impl->server.set_socket_options([](socket_t socket) {
        const int reuse = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    });
    // A failed bind leaves the port at zero or below, which the check below turns into an
    // exception naming the address.
    if (port == 0)
        m_impl->port = m_impl->server.bind_to_any_port("127.0.0.1");
    else if (m_impl->server.bind_to_port("127.0.0.1", port))
        m_impl->port = port;
    if (m_impl->port <= 0)
        throw std::runtime_error(
            port == 0 ? std::string("the test server cannot listen on 127.0.0.1")
                      : "the test server cannot listen on 127.0.0.1:" + std::to_string(port));
    m_impl->thread = std::thread([this] { m_impl->server.listen_after_bind(); });
    // stop() is only heard once the accept loop runs.
    while (!m_impl->server.is_running())
        std::this_thread::yield();
}

// stopped is set under the mutex and announced before server.stop(), so handlers parked on the
// condition return and the listening thread can end before the join.
TestServer::~TestServer() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopped = true;
    }
    m_impl->stopping.notify_all();
    m_impl->server.stop();
    m_impl->thread.join();
}

QString TestServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_impl->port);
}

void TestServer::answer(const QByteArray& path, const QByteArray& body, int status,
                        std::chrono::milliseconds delay) {
    // Positional fields follow Script's order: kind, status, body, delay, laterBodies.
    m_impl->set(path, {Script::Kind::Answer, status, body.toStdString(), delay, {}});
}

void TestServer::answerInTurn(const QByteArray& path, const QList<QByteArray>& bodies) {
    Script script;
    for (const QByteArray& body : bodies)
        script.laterBodies.push_back(body.toStdString());
    // An empty list leaves the default Script: status 200 with an empty body.
    if (!script.laterBodies.empty()) {
        script.body = script.laterBodies.front();
        script.laterBodies.pop_front();
    }
    m_impl->set(path, std::move(script));
}

void TestServer::stayQuiet(const QByteArray& path) {
    m_impl->set(path, {Script::Kind::Quiet, 0, {}, {}, {}});
}

void TestServer::closeMidBody(const QByteArray& path, const QByteArray& body,
                              std::optional<qint64> announcedLength) {
    // The announced length defaults to the whole body: for "abcdef", 6 is announced and "abc"
    // sent.
    m_impl->set(path, {Script::Kind::CloseMidBody,
                       200,
                       body.toStdString(),
                       {},
                       {},
                       std::size_t(announcedLength.value_or(body.size()))});
}

void TestServer::redirect(const QByteArray& path, const QByteArray& location, int status,
                          const QByteArray& body) {
    Script script{Script::Kind::Redirect, status, body.toStdString()};
    script.location = location.toStdString();
    m_impl->set(path, std::move(script));
}

void TestServer::trickle(const QByteArray& path, Trickle trickle) {
    Script script{Script::Kind::Trickle};
    script.trickle = std::move(trickle);
    m_impl->set(path, std::move(script));
}

void TestServer::flood(const QByteArray& path, qint64 most) {
    Script script{Script::Kind::Flood};
    script.most = most;
    m_impl->set(path, std::move(script));
}

qint64 TestServer::floodedBytes() const {
    return m_impl->flooded;
}

QList<TestServer::Request> TestServer::requests() const {
    std::lock_guard lock(m_impl->mutex);
    // Returns a copy taken under the lock, so handlers appending later cannot change what the test
    // reads.
    return m_impl->requests;
}

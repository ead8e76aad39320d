// bench-server MAILINGS PORT: a Veltrano service on PORT of 127.0.0.1 with generated data, for
// bench/run.sh; the program that the bench builds talks to that port. The mailing list holds
// MAILINGS mailings, or as many as the user name says when it is a number; a recipients request
// gets as many recipients as its mailing code says, so one server serves every size. Once it answers, it prints "listening BASE" with the service base
// address; it runs until SIGINT or SIGTERM.
#include "tools/demo-service/demoservice.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

using Body = std::shared_ptr<const std::string>;

// Lines end with CR LF, as the service ends them.
void appendLine(std::string& out, const std::string& line) {
    out += line;
    out += "\r\n";
}

std::string replyHead(long count) {
    std::string head;
    appendLine(head, "00");
    appendLine(head, std::to_string(count));
    return head;
}

// About 30 bytes a line, so a million recipients make a reply of about 30 MB.
Body recipientsReply(long count) {
    std::string reply = replyHead(count);
    reply.reserve(reply.size() + std::size_t(count) * 32);
    char line[64];
    for (long k = 1; k <= count; ++k) {
        std::snprintf(line, sizeof line, "recipient%07ld@example.com", k);
        appendLine(reply, line);
    }
    return std::make_shared<const std::string>(std::move(reply));
}

Body mailingsReply(long count) {
    std::string reply = replyHead(count);
    char line[64];
    for (long k = 1; k <= count; ++k) {
        std::snprintf(line, sizeof line, "M%07ld|Mailing %ld", k, k);
        appendLine(reply, line);
    }
    return std::make_shared<const std::string>(std::move(reply));
}

// Replies are made once per size and then only sent, so the server's own work stays out of what
// the benchmark compares.
class Replies {
public:
    explicit Replies(Body (*make)(long count))
        : make(make) {}

    Body forCount(long count) {
        std::lock_guard lock(mutex);
        Body& reply = replies[count];
        if (!reply)
            reply = make(count);
        return reply;
    }

private:
    Body (*make)(long count);
    std::mutex mutex;
    std::map<long, Body> replies;
};

void send(httplib::Response& response, Body body) {
    response.set_content_provider(
        body->size(), "text/plain",
        [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(body->data() + offset, length);
        });
}

long parseCount(const std::string& text) {
    try {
        std::size_t used = 0;
        const long count = std::stol(text, &used);
        return used == text.size() && count >= 0 ? count : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const long mailings = argc == 3 ? parseCount(argv[1]) : -1;
    const long port = argc == 3 ? parseCount(argv[2]) : -1;
    if (mailings < 0 || port <= 0 || port > 65535) {
        std::fprintf(stderr, "Usage: bench-server MAILINGS PORT\n");
        return 2;
    }
    // Blocked before any thread starts, so that only the main thread takes them.
    const sigset_t stopSignals = DemoService::blockStopSignals();

    Replies mailingLists(mailingsReply);
    mailingLists.forCount(mailings);
    Replies recipients(recipientsReply);
    httplib::Server server;
    // A user named by a number gets that many mailings.
    server.Post("/api/listmailings.php",
                [&](const httplib::Request& request, httplib::Response& response) {
                    const long count = parseCount(request.get_param_value("l"));
                    send(response, mailingLists.forCount(count < 0 ? mailings : count));
                });
    server.Post("/api/getmailingrecipients.php",
                [&](const httplib::Request& request, httplib::Response& response) {
                    const long count = parseCount(request.get_param_value("m"));
                    if (count < 0) {
                        response.set_content("1\r\nUnknown mailing\r\n", "text/plain");
                        return;
                    }
                    send(response, recipients.forCount(count));
                });
    if (!server.bind_to_port("127.0.0.1", int(port))) {
        std::fprintf(stderr, "bench-server: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    const DemoService::ServingThread serving(server, int(port));
    std::printf("listening http://127.0.0.1:%ld/api/\n", port);
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}

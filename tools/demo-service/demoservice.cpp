#include "tools/demo-service/demoservice.h"

#include "service/exportkinds.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace DemoService {

namespace {

// `recipients` is indexed by the position that exportKindIndex gives a kind of export.
struct Mailing {
    std::string code;
    std::string name;
    // One list a kind of export, in the table's order.
    std::array<std::vector<std::string>, VeltranoService::kExportKinds.size()> recipients;
};

const std::vector<Mailing>& mailings() {
    // Built once, on the first call. The last mailing leaves every list empty, so asking for its
    // recipients gives "00" and "0" alone.
    static const std::vector<Mailing> data = {
        {"SPR26",
         "Spring newsletter 2026",
         {{{"anna.schmidt@example.com", "j.novak@example.org", "maria.rossi@example.net",
            "peter.lindqvist@example.com", "sofia.garcia@example.org", "tom.baker@example.com",
            "li.wei@example.net"},
           {"j.novak@example.org", "sofia.garcia@example.org", "li.wei@example.net"}}}},
        {"SALE0426",
         "April sale: 20% off all plans",
         {{{"anna.schmidt@example.com", "maria.rossi@example.net", "tom.baker@example.com",
            "olga.petrova@example.org", "k.tanaka@example.com"},
           {"tom.baker@example.com", "k.tanaka@example.com"}}}},
        {"WEB0526",
         "Webinar invitation: Tracking that works",
         {{{"peter.lindqvist@example.com", "sofia.garcia@example.org", "li.wei@example.net",
            "olga.petrova@example.org"},
           {"li.wei@example.net"}}}},
        {"PROD0626",
         "Product update June 2026",
         {{{"anna.schmidt@example.com", "j.novak@example.org", "maria.rossi@example.net",
            "peter.lindqvist@example.com", "tom.baker@example.com", "k.tanaka@example.com"},
           {"anna.schmidt@example.com", "peter.lindqvist@example.com"}}}},
        {"SUM26",
         "Summer newsletter 2026",
         {{{"j.novak@example.org", "olga.petrova@example.org", "li.wei@example.net"},
           {"olga.petrova@example.org"}}}},
        {"SURV0726", "Customer survey 2026", {}},
    };
    return data;
}

// Every line of a reply ends with CR LF, as the real service writes them.
std::string replyBody(const std::vector<std::string>& lines) {
    // For example {"00", "2"} becomes "00\r\n2\r\n".
    std::string body;
    for (const std::string& line : lines)
        body += line + "\r\n";
    return body;
}

void answer(httplib::Response& response, const std::vector<std::string>& lines) {
    response.set_content(replyBody(lines), "text/plain; charset=utf-8");
}

bool hasDemoCredentials(const httplib::Request& request) {
    return request.get_param_value("l") == kDemoUser &&
           request.get_param_value("p") == kDemoPassword;
}

void answerSignInFailure(httplib::Response& response) {
    // Status "1" marks a failed sign-in; the message follows on the next line.
    answer(response, {"1", "Invalid user name or password."});
}

void listMailings(const httplib::Request& request, httplib::Response& response) {
    if (!hasDemoCredentials(request)) {
        answerSignInFailure(response);
        return;
    }
    response.set_content(mailingListReply(), "text/plain; charset=utf-8");
}

void mailingRecipients(const httplib::Request& request, httplib::Response& response) {
    if (!hasDemoCredentials(request)) {
        answerSignInFailure(response);
        return;
    }
    const std::string code = request.get_param_value("m");
    const auto mailing = std::find_if(mailings().begin(), mailings().end(),
                                      [&](const Mailing& m) { return m.code == code; });
    if (mailing == mailings().end()) {
        // Status "2" is an unknown mailing code.
        answer(response, {"2", "Unknown mailing."});
        return;
    }
    const std::vector<std::string>& recipients =
        mailing->recipients[VeltranoService::exportKindIndex(request.get_param_value("t"))];
    // For SPR26 at index 1 this gives "00", "3", then the three addresses.
    std::vector<std::string> lines = {"00", std::to_string(recipients.size())};
    lines.insert(lines.end(), recipients.begin(), recipients.end());
    answer(response, lines);
}

} // namespace

std::string mailingListReply() {
    // With the six mailings above: "00", "6", then lines such as "SPR26|Spring newsletter 2026".
    std::vector<std::string> lines = {"00", std::to_string(mailings().size())};
    for (const Mailing& mailing : mailings())
        lines.push_back(mailing.code + "|" + mailing.name);
    return replyBody(lines);
}

void addRoutes(httplib::Server& server) {
    // ServingThread's constructor requests this path to learn that the server is answering.
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("Veltrano demo service", "text/plain");
    });
    server.Post("/api/listmailings.php", listMailings);
    server.Post("/api/getmailingrecipients.php", mailingRecipients);
}

ServingThread::ServingThread(httplib::Server& server, int port)
    : m_server(server)
    , m_thread([&server] { server.listen_after_bind(); }) {
    // The request waits until the serving thread accepts and answers it, so the constructor
    // returns only with the server listening.
    httplib::Client("127.0.0.1", port).Get("/");
}

ServingThread::~ServingThread() {
    // stop() must come before join(), which would otherwise wait forever on a thread that keeps
    // serving.
    m_server.stop();
    m_thread.join();
}

sigset_t blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // The set is returned so that the caller can pass it to sigwait().
    return signals;
}

} // namespace DemoService

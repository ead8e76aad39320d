// Transfers that fail on the way: the reply tells a failed transfer apart from any answer.
#include "transport/postrequest.h"

#include "tests/support/faultservers.h"
#include "tests/support/testserver.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

constexpr int Timeout = 30;

// Public, so the fault table can script the servers.
class TransferFaultTest : public ::testing::Test {
public:
    TestServer server;
    ResettingServer resetting;
    UntrustedTlsServer untrustedTls;
};

struct FailedTransfer {
    const char* name;
    int timeout;
    // Scripts the fault and gives the address to post to.
    std::function<QString(TransferFaultTest&)> arrange;
};

void PrintTo(const FailedTransfer& c, std::ostream* out) {
    *out << c.name;
}

class FailedTransferTest : public TransferFaultTest,
                           public ::testing::WithParamInterface<FailedTransfer> {};

TEST_P(FailedTransferTest, isEmptyWhenQuietAndAnAlertOtherwise) {
    const QString url = GetParam().arrange(*this);

    EXPECT_EQ(PostRequest(url, "l=a&p=b", GetParam().timeout, true), "");
    const QByteArray alert = PostRequest(url, "l=a&p=b", GetParam().timeout, false);
    EXPECT_TRUE(alert.startsWith("ALERT=")) << alert.toStdString();
    EXPECT_FALSE(requestPending());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedTransferTest,
    ::testing::Values(
        FailedTransfer{"connectionReset", Timeout,
                       [](TransferFaultTest& t) {
                           return t.resetting.url("api/listmailings.php");
                       }},
        // Verification stays on: a certificate nobody vouches for ends the request unsent.
        FailedTransfer{"untrustedCertificate", Timeout,
                       [](TransferFaultTest& t) {
                           return t.untrustedTls.url("api/listmailings.php");
                       }},
        // The answer comes, but only after the transfer time-out has ended the request.
        FailedTransfer{"answerSlowerThanTheTimeOut", 1,
                       [](TransferFaultTest& t) {
                           t.server.answer("/api/listmailings.php", "00\r\n0\r\n", 200, 2500ms);
                           return t.server.url("api/listmailings.php");
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferFaultTest, anUntrustedCertificateLetsNoRequestThrough) {
    PostRequest(untrustedTls.url("api/listmailings.php"), "l=a&p=secret", Timeout, true);
    EXPECT_EQ(untrustedTls.requests(), 0);

    // A client that skips verification does get through: the server itself works.
    httplib::SSLClient careless("127.0.0.1", QUrl(untrustedTls.url({})).port());
    careless.enable_server_certificate_verification(false);
    const httplib::Result result =
        careless.Post("/api/listmailings.php", "l=a&p=b", "application/x-www-form-urlencoded");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(untrustedTls.requests(), 1);
}

TEST_F(TransferFaultTest, aRedirectIsTheReplyAndIsNotFollowed) {
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        server.redirect("/api/listmailings.php", "/api/moved.php", status);
        server.answer("/api/moved.php", "00\r\n1\r\nA|Moved\r\n");

        EXPECT_EQ(PostRequest(server.url("api/listmailings.php"), "l=a&p=b", Timeout, true), "");
    }
    for (const TestServer::Request& request : server.requests())
        EXPECT_EQ(request.path, "/api/listmailings.php");
}

TEST_F(TransferFaultTest, aTenMegabyteLineComesBackWhole) {
    const QByteArray line = "00" + QByteArray(10 * 1024 * 1024, 'x');
    server.answer("/api/listmailings.php", line);

    const QByteArray reply =
        PostRequest(server.url("api/listmailings.php"), "l=a&p=b", Timeout, true);
    EXPECT_TRUE(reply == line) << "a reply of " << reply.size() << " bytes";
}

} // namespace

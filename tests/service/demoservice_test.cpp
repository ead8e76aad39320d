// The demo service, driven through the service protocol functions over real HTTP.
#include "tools/demo-service/demoservice.h"

#include "service/mailingtable.h"
#include "service/protocol.h"
#include "service/recipientexport.h"

#include "tests/service/bytesprinter.h"

#include <QList>
#include <httplib.h>

#include <gtest/gtest.h>

#include <optional>

using namespace VeltranoService;

namespace {

// Each test gets its own server carrying the demo service's routes, bound to a free loopback port
// and run by a ServingThread, so tests share no state and need no fixed port.
class DemoServiceTest : public testing::Test {
protected:
    // Routes are added before binding, and the serving thread is made only after bind_to_any_port
    // has chosen the port it is given.
    DemoServiceTest() {
        DemoService::addRoutes(m_server);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_serving.emplace(m_server, m_port);
    }

    // Opens a fresh client per request and sends the body as a form to /api/ plus the endpoint. A
    // transport error records a non-fatal failure and yields an empty reply, so the caller's own
    // checks then fail.
    QByteArray post(const char* endpoint, const QByteArray& body) {
        httplib::Client client("127.0.0.1", m_port);
        const httplib::Result result =
            client.Post(std::string("/api/") + endpoint, body.toStdString(),
                        "application/x-www-form-urlencoded");
        if (!result)
            ADD_FAILURE() << httplib::to_string(result.error());
        return result ? QByteArray::fromStdString(result->body) : QByteArray();
    }

    QByteArray listMailings(const char* user, const char* password) {
        return post("listmailings.php", listMailingsBody(user, password));
    }

    // Always signs in with the demo account, so only the mailing code and the list type vary.
    QByteArray recipients(QByteArrayView code, RecipientList list) {
        return post(
            "getmailingrecipients.php",
            mailingRecipientsBody(DemoService::kDemoUser, DemoService::kDemoPassword, code, list));
    }

    // An empty export is reported with the code shown through the byte printer, so its leading LF
    // is visible.
    QByteArray exportFor(QByteArrayView code, RecipientList list) {
        const QByteArray text = recipientExportText(recipients(code, list));
        EXPECT_FALSE(text.isEmpty()) << "code " << testing::PrintToString(code);
        return text;
    }

    int port() const { return m_port; }

private:
    httplib::Server m_server;
    int m_port = 0;
    // Declared last, so it is destroyed before the server and port it was built from.
    std::optional<DemoService::ServingThread> m_serving;
};

TEST_F(DemoServiceTest, answersTheStartupProbe) {
    const httplib::Result result = httplib::Client("127.0.0.1", port()).Get("/");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "Veltrano demo service");
}

// Codes keep the LF of the CR LF break before them, so a code holding only that LF would trim to
// empty.
TEST_F(DemoServiceTest, listsTheDemoAccountsMailings) {
    const QByteArray reply = listMailings("demo", "veltrano");
    ASSERT_TRUE(isSuccessStatus(replyStatus(reply))) << testing::PrintToString(reply);
    const MailingTable table = parseMailingTable(reply);
    ASSERT_GE(table.mailingCount(), 5);
    EXPECT_EQ(table.name(1), "Spring newsletter 2026");
    EXPECT_EQ(table.code(2), "\nSALE0426");
    for (qsizetype k = 1; k <= table.mailingCount(); ++k) {
        EXPECT_FALSE(table.code(k).trimmed().isEmpty()) << "mailing " << k;
        EXPECT_FALSE(table.name(k).isEmpty()) << "mailing " << k;
    }
}

TEST_F(DemoServiceTest, everyMailingExportsItsReadersAndFewerClickersAmongThem) {
    const MailingTable table = parseMailingTable(listMailings("demo", "veltrano"));
    for (qsizetype k = 1; k <= table.mailingCount(); ++k) {
        SCOPED_TRACE(table.name(k).toByteArray().toStdString());
        const QByteArray read = exportFor(table.code(k), RecipientList::WhoRead);
        const QByteArray clicked = exportFor(table.code(k), RecipientList::WhoClicked);
        // Replies end with CR LF, so every recipient is followed by one in the file body.
        EXPECT_EQ(savedRecipientCount(read), exportFileBody(read).count("\r\n"));
        EXPECT_EQ(savedRecipientCount(clicked), exportFileBody(clicked).count("\r\n"));
        EXPECT_LE(savedRecipientCount(clicked), savedRecipientCount(read));
        // Splitting on LF leaves the CR at the end of each line in both lists alike, so a
        // clicker's line matches the same reader's line exactly.
        const QList<QByteArray> readers = exportFileBody(read).toByteArray().split('\n');
        for (const QByteArray& clicker : exportFileBody(clicked).toByteArray().split('\n'))
            EXPECT_TRUE(readers.contains(clicker)) << clicker.toStdString();
    }
}

// The pairs cover a wrong password, an unknown user, a password with an untrimmed trailing space,
// and both fields empty. Each pair must get the same message on both endpoints and no export text.
TEST_F(DemoServiceTest, wrongCredentialsGetTheServiceMessageOnEveryEndpoint) {
    const char* const message = "\nInvalid user name or password.";
    for (const auto& [user, password] :
         {std::pair{"demo", "wrong"}, std::pair{"nobody", "veltrano"},
          std::pair{"demo", "veltrano "}, std::pair{"", ""}}) {
        SCOPED_TRACE(std::string(user) + "/" + password);
        EXPECT_EQ(serverErrorText(listMailings(user, password)), message);
        const QByteArray reply =
            post("getmailingrecipients.php",
                 mailingRecipientsBody(user, password, "\nSPR26", RecipientList::WhoRead));
        EXPECT_EQ(serverErrorText(reply), message);
        EXPECT_TRUE(recipientExportText(reply).isEmpty());
    }
}

// An unknown code must get a failure status carrying its own message rather than the generic text,
// and no export.
TEST_F(DemoServiceTest, unknownMailingIsAServiceFailure) {
    const QByteArray reply = recipients("\nNO-SUCH-MAILING", RecipientList::WhoRead);
    EXPECT_TRUE(recipientExportText(reply).isEmpty());
    EXPECT_EQ(serverErrorText(reply), "\nUnknown mailing.");
}

} // namespace

// The request bodies decoded by a real form parser on the far side of a real HTTP connection.
#include "service/protocol.h"

#include "tests/service/bytesprinter.h"
#include "tools/demo-service/demoservice.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

using namespace VeltranoService;

namespace {

using Fields = std::multimap<std::string, std::string>;

// Answers every POST and keeps the form fields the server decoded from it.
class FieldRecorder : public testing::Test {
protected:
    // The handler runs on the serving thread. It replaces the recorded fields with the params
    // httplib decoded from the form body, so only the latest request's fields are kept.
    FieldRecorder() {
        m_server.Post(".*", [this](const httplib::Request& request, httplib::Response&) {
            const std::lock_guard lock(m_mutex);
            m_fields = Fields(request.params.begin(), request.params.end());
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_serving.emplace(m_server, m_port);
    }

    // Post returns only once the reply has arrived, so the handler has already recorded this
    // body's fields when they are read under the lock.
    Fields decodedFields(const QByteArray& body) {
        httplib::Client client("127.0.0.1", m_port);
        const httplib::Result result =
            client.Post("/api/any.php", body.toStdString(), "application/x-www-form-urlencoded");
        EXPECT_TRUE(result) << httplib::to_string(result.error());
        const std::lock_guard lock(m_mutex);
        return m_fields;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::optional<DemoService::ServingThread> m_serving;
    // Guards m_fields between the server's handler thread and the test thread.
    std::mutex m_mutex;
    Fields m_fields;
};

struct Credentials {
    std::string user;
    std::string password;
    std::string code;
};

// Names a case by its password alone, with control and non-ASCII bytes escaped.
void PrintTo(const Credentials& c, std::ostream* os) {
    ::PrintTo(QByteArrayView(c.password.data(), c.password.size()), os);
}

class BodyFields : public FieldRecorder, public testing::WithParamInterface<Credentials> {};

// Views the string's bytes without copying, so the string must outlive the view; here the strings
// belong to the test parameter.
QByteArrayView bytes(const std::string& text) {
    return QByteArrayView(text.data(), text.size());
}

// The code goes out without LFs, so the expected m field has every LF erased; a code of two LFs
// becomes an empty field.
std::string withoutLineFeeds(std::string text) {
    std::erase(text, '\n');
    return text;
}

// Comparing whole multimaps checks the decoded values, and also that no field was added, split off
// or duplicated.
TEST_P(BodyFields, reachTheServiceExactlyAsTypedAndAddNoFields) {
    const Credentials& c = GetParam();
    EXPECT_EQ(decodedFields(listMailingsBody(bytes(c.user), bytes(c.password))),
              (Fields{{"l", c.user}, {"p", c.password}}));
    EXPECT_EQ(
        decodedFields(mailingRecipientsBody(bytes(c.user), bytes(c.password), bytes(c.code),
                                            RecipientList::WhoClicked)),
        (Fields{{"l", c.user}, {"p", c.password}, {"m", withoutLineFeeds(c.code)}, {"t", "1"}}));
}

// The cases hold & and = that would split into extra fields if left unescaped. They also hold
// spaces, plus signs and percent sequences the decoder would change, values made only of = or LF,
// and non-ASCII bytes.
INSTANTIATE_TEST_SUITE_P(Cases, BodyFields,
                         testing::Values(Credentials{"demo", "veltrano", "\nSPR26"},
                                         Credentials{"u&p=x", "p&l=evil&t=9", "A&t=1"},
                                         Credentials{"first last", "a+b%41 c%", "x y"},
                                         Credentials{"=", "==", "\n\n"},
                                         Credentials{"j\xc3\xbcrgen",
                                                     "\xd0\xbf\xd0\xb0\xd1\x80\xe2\x82\xac~*'!",
                                                     "\nM|1"}));

} // namespace

#pragma once

// The service's replies as the window meets them, and what the user is to see: one list of cases
// for the window's tests and the command-line tests, so that both are held to the same outcomes.

#include "service/protocol.h"
#include "tests/support/testserver.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <ostream>

inline const QByteArray kListMailingsPath = "/api/listmailings.php";
inline const QByteArray kRecipientsPath = "/api/getmailingrecipients.php";

inline const QString kGenericFailure = QString::fromLatin1(VeltranoService::kGenericFailureText);
inline const QByteArray kTenMegabytes(10 * 1024 * 1024, 'x');

// A successful recipients reply: the file it makes and the confirmation.
struct ExportCase {
    const char* name;
    QByteArray reply;
    QByteArray file;
    QString message;
};

inline void PrintTo(const ExportCase& c, std::ostream* out) {
    *out << c.name;
}

inline const ExportCase kExportCases[] = {
    {"linesEndedByCrLf", "00\r\n3\r\nr1\r\nr2\r\nr3\r\n", "r1\r\nr2\r\nr3\r\n\r\n",
     "3 recipients were saved"},
    {"noFinalBreak", "00\r\n3\r\nr1\r\nr2\r\nr3", "r1\r\nr2\r\nr3\r\n", "3 recipients were saved"},
    {"statusAlone", "00", "\r\n", "0 recipients were saved"},
    {"countBeyondTheLines", "00\r\n5\r\na\r\nb\r\nc", "a\r\nb\r\nc\r\n", "5 recipients were saved"},
    {"oneRecipient", "00\r\n1\r\nr1", "r1\r\n", "1 recipients were saved"},
    {"spacesGoTabsStay", "00\r\n2\r\n  a@x.org  \r\n\tb@y.org\t \r\n",
     "a@x.org\r\n\tb@y.org\t\r\n\r\n", "2 recipients were saved"},
    {"emptyLineBetween", "00\r\n3\r\na\r\n\r\nc", "a\r\n\r\nc\r\n", "3 recipients were saved"},
    {"bytesAsSent", "00\r\n2\r\nj\xC3\xB6rg@x.org\r\n\xFF\xFE", "j\xC3\xB6rg@x.org\r\n\xFF\xFE\r\n",
     "2 recipients were saved"},
    {"countHalfRoundsToEven", "00\r\n2.5\r\na", "a\r\n", "2 recipients were saved"},
    {"negativeCountShowsZero", "00\r\n-3\r\na", "a\r\n", "0 recipients were saved"},
    {"countBeyondTenDigitsIsClamped", "00\r\n123456789012\r\na", "a\r\n",
     "9999999999 recipients were saved"},
};

// A failed reply, whichever request it answers, and the warning it gives.
struct FailureCase {
    const char* name;
    QByteArray reply;
    QString message;
};

inline void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

inline const FailureCase kFailureCases[] = {
    {"serviceMessageInUtf8", "7\r\nKein Zugang f\xC3\xBCr J\xC3\xB6rg\r\n",
     QStringLiteral("\nKein Zugang f\u00FCr J\u00F6rg")},
    {"statusAlone", "5", "5"},
    // One line whose leading number, LFs skipped, is 1: the line is its own message.
    {"linesSeparatedByLfAlone", "00\n1\nA|First\n", "00\n1\nA|First\n"},
    {"emptyReply", "", kGenericFailure},
    {"timeoutWord", "Timeout", kGenericFailure},
};

// The servers a fault case sets up; each gives the base address (ending with "api/") that the
// client is to talk to.
class FaultScene {
public:
    virtual ~FaultScene() = default;
    virtual QString scriptedService(const std::function<void(TestServer&)>& script) = 0;
    virtual QString resettingService() = 0;
    // Nothing where the client cannot be pointed at another server than its own.
    virtual std::optional<QString> untrustedTlsService() = 0;
};

// A fault of the transfer or of HTTP at sign-in, and the warning it gives.
struct SignInFault {
    const char* name;
    std::function<std::optional<QString>(FaultScene&)> arrange;
    QString message;
};

inline void PrintTo(const SignInFault& c, std::ostream* out) {
    *out << c.name;
}

inline const SignInFault kSignInFaults[] = {
    {"connectionReset", [](FaultScene& s) { return s.resettingService(); }, kGenericFailure},
    {"closedMidBody",
     [](FaultScene& s) {
         return s.scriptedService([](TestServer& t) {
             t.closeMidBody(kListMailingsPath, "00\r\n1\r\nA|" + kTenMegabytes);
         });
     },
     kGenericFailure},
    // An error status is still the service's answer: its body says what went wrong.
    {"http500WithServiceMessage",
     [](FaultScene& s) {
         return s.scriptedService([](TestServer& t) {
             t.answer(kListMailingsPath, "9\r\nService under maintenance\r\n", 500);
         });
     },
     QStringLiteral("\nService under maintenance")},
    {"http404Page",
     [](FaultScene& s) {
         return s.scriptedService([](TestServer& t) {
             t.answer(kListMailingsPath, "<html><h1>Not Found</h1></html>", 404);
         });
     },
     kGenericFailure},
    // Followed, the redirect would sign in at the place it names.
    {"redirect",
     [](FaultScene& s) {
         return s.scriptedService([](TestServer& t) {
             t.redirect(kListMailingsPath, "/api/moved.php");
             t.answer("/api/moved.php", "00\r\n1\r\nA|Moved\r\n");
         });
     },
     kGenericFailure},
    {"untrustedCertificate", [](FaultScene& s) { return s.untrustedTlsService(); },
     kGenericFailure},
    {"tenMegabyteSingleLine",
     [](FaultScene& s) {
         return s.scriptedService(
             [](TestServer& t) { t.answer(kListMailingsPath, kTenMegabytes); });
     },
     kGenericFailure},
};

// A recipients request that fails, scripted on the service; the warning it gives.
struct DownloadFault {
    const char* name;
    std::function<void(TestServer&)> script;
    QString message;
};

inline const QByteArray kRecipientsReply = "00\r\n2\r\nnew@example.com\r\nother@example.com\r\n";

inline const DownloadFault kDownloadFaults[] = {
    {"closedMidBody",
     [](TestServer& s) { s.closeMidBody(kRecipientsPath, kRecipientsReply + kTenMegabytes); },
     kGenericFailure},
    {"http500Page",
     [](TestServer& s) { s.answer(kRecipientsPath, "<h1>Internal Server Error</h1>", 500); },
     kGenericFailure},
    {"redirect",
     [](TestServer& s) {
         s.redirect(kRecipientsPath, "/api/moved.php");
         s.answer("/api/moved.php", kRecipientsReply);
     },
     kGenericFailure},
    {"serviceMessage", [](TestServer& s) { s.answer(kRecipientsPath, "3\r\nNo such mailing\r\n"); },
     QStringLiteral("\nNo such mailing")},
    // One line whose leading number, LFs skipped, is 1: the line is its own message.
    {"linesSeparatedByLfAlone", [](TestServer& s) { s.answer(kRecipientsPath, "00\n1\nr1\n"); },
     "00\n1\nr1\n"},
    {"emptyReply", [](TestServer& s) { s.answer(kRecipientsPath, ""); }, kGenericFailure},
};

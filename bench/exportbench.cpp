// bench-export BASE COUNT FILE: what a Download click does, without its dialogs. Asks the service
// at BASE (ending with "/api/") for the COUNT recipients of the bench server, makes the export text
// and writes FILE, then says how long each step took. Exits with 1, saying why, when the service
// fails or the file cannot be written.
#include "app/exportfile.h"
#include "service/protocol.h"
#include "service/recipientexport.h"
#include "transport/postrequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace VeltranoService;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "Usage: bench-export BASE COUNT FILE\n");
        return 2;
    }
    // The bench server takes the mailing code for the number of recipients to send.
    const QByteArray url = mailingRecipientsUrl(arguments[1].toUtf8());
    const QByteArray body =
        mailingRecipientsBody("bench", "bench", arguments[2].toUtf8(), RecipientList::WhoRead);

    QElapsedTimer step;
    step.start();
    const QByteArray reply =
        PostRequest(QString::fromUtf8(url), body, kRequestTimeoutSeconds, true);
    const qint64 requestNs = step.nsecsElapsed();
    const QByteArray exportText = recipientExportText(reply);
    const qint64 exportTextNs = step.nsecsElapsed() - requestNs;
    if (exportText.isEmpty()) {
        std::fprintf(stderr, "bench-export: the service failed: %.200s\n", reply.constData());
        return 1;
    }
    const qint64 saved = savedRecipientCount(exportText);
    const QString failure = saveExportFile(arguments[3], exportFileBody(exportText));
    const qint64 fileNs = step.nsecsElapsed() - requestNs - exportTextNs;
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "bench-export: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("%lld recipients were saved; request %.4f s, export text %.4f s, file %.4f s\n",
                saved, requestNs / 1e9, exportTextNs / 1e9, fileNs / 1e9);
    return 0;
}

// bench-export BASE COUNT FILE: what a Download click does, without its dialogs. Asks the service
// at BASE (ending with "/api/") for the COUNT recipients of the bench server, makes the export text
// and writes FILE, then prints the figures recipients (as saved) and the seconds of each step:
// request_s, export_text_s and file_s. Exits with 1, saying why, when the service fails or the file
// cannot be written.
#include "bench/figures.h"
#include "client/exportfile.h"
#include "service/protocol.h"
#include "service/recipientexport.h"
#include "transport/postrequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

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
    QByteArray reply = PostRequest(QString::fromUtf8(url), body, kRequestTimeoutSeconds, true);
    const qint64 requestNs = step.nsecsElapsed();
    if (!isSuccessStatus(cleanedReplyStatus(reply))) {
        std::fprintf(stderr, "bench-export: the service failed: %.200s\n", reply.constData());
        return 1;
    }
    // As the Download click makes it: in the reply's buffer.
    const QByteArray exportText = recipientExportText(std::move(reply));
    const qint64 exportTextNs = step.nsecsElapsed() - requestNs;
    const qint64 saved = savedRecipientCount(exportText);
    const Outcome<Done> file = saveExportFile(QFile::encodeName(arguments[3]),
                                              exportFileBody(exportText), ExistingFile::Replace);
    const qint64 fileNs = step.nsecsElapsed() - requestNs - exportTextNs;
    if (!file.succeeded()) {
        std::fprintf(stderr, "bench-export: %s\n", qPrintable(file.failure().cause()));
        return 1;
    }
    printCount("recipients", saved);
    printFigure("request_s", requestNs / 1e9);
    printFigure("export_text_s", exportTextNs / 1e9);
    printFigure("file_s", fileNs / 1e9);
    return 0;
}

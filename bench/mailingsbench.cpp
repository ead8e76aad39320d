// bench-mailings BASE: signs in through the window, as a user would, to the bench server at BASE
// (ending with "/api/"), and prints how long LoadMailings takes to fill the mailing list and how
// long the list then takes to be shown, as the figures mailings (the rows), request_s (the list
// request alone), loadmailings_s, switched_s and shown_s. Exits with 1 when the sign-in did not
// show the list.
#include "bench/figures.h"
#include "bench/firstpaint.h"
#include "bench/privatesession.h"
#include "service/protocol.h"
#include "tests/support/recordinguserprompts.h"
#include "transport/postrequest.h"
#include "window/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>

#include <cstdio>

using namespace VeltranoService;

namespace {

double secondsSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

void waitForFirstPaint(QWidget& widget) {
    QEventLoop loop;
    afterFirstPaint(widget, [&loop] { loop.quit(); });
    loop.exec();
}

// One mailing-list request alone: the sign-in's CheckLogin makes exactly this request before
// LoadMailings makes it again.
double mailingListRequestSeconds(const QByteArray& base) {
    QElapsedTimer timer;
    timer.start();
    PostRequest(QString::fromUtf8(listMailingsUrl(base)), listMailingsBody("bench", "bench"),
                kRequestTimeoutSeconds, true);
    return secondsSince(timer);
}

} // namespace

int main(int argc, char** argv) {
    if (!runsInPrivateSession("bench-mailings"))
        return 1;
    if (argc != 2) {
        std::fprintf(stderr, "Usage: bench-mailings BASE\n");
        return 2;
    }
    const QByteArray base = argv[1];
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrano Helper"));
    RecordingUserPrompts prompts;
    Form1 window(prompts, base);
    window.show();
    waitForFirstPaint(window);

    const double request = mailingListRequestSeconds(base);
    auto* list = window.findChild<QListView*>(QStringLiteral("lstMailingCodes"));
    for (const char* name : {"txtUsername", "txtPassword"})
        window.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("bench"));

    QElapsedTimer timer;
    double filled = 0;
    QObject::connect(list->model(), &QAbstractItemModel::modelReset,
                     [&] { filled = secondsSince(timer); });
    timer.start();
    window.findChild<QAbstractButton*>(QStringLiteral("cmdLogin"))->click();
    const double switched = secondsSince(timer);
    waitForFirstPaint(*list);
    const double shown = secondsSince(timer);

    if (!list->isVisible() || list->model()->rowCount() == 0 || !prompts.messages().empty()) {
        std::fprintf(stderr, "bench-mailings: the sign-in did not show the mailing list\n");
        return 1;
    }
    printCount("mailings", list->model()->rowCount());
    printFigure("request_s", request);
    printFigure("loadmailings_s", filled - request);
    printFigure("switched_s", switched - request);
    printFigure("shown_s", shown - switched);
    return 0;
}

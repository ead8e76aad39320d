// bench-mailings: signs in to the bench server through the window, as a user would, and prints how
// long LoadMailings takes to fill the mailing list and how long the list then takes to be shown.
// Prints one line of "name seconds" pairs; exits with 1 when the sign-in did not show the list.
#include "app/form1.h"
#include "app/servicebase.h"
#include "bench/firstpaint.h"
#include "service/protocol.h"
#include "tests/support/recordinguserprompts.h"
#include "transport/postrequest.h"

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
double mailingListRequestSeconds() {
    QElapsedTimer timer;
    timer.start();
    PostRequest(QString::fromUtf8(listMailingsUrl(serviceBase)), listMailingsBody("bench", "bench"),
                kRequestTimeoutSeconds, true);
    return secondsSince(timer);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrano Helper"));
    RecordingUserPrompts prompts;
    Form1 window(prompts);
    window.show();
    waitForFirstPaint(window);

    const double request = mailingListRequestSeconds();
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
    std::printf("mailings %d request %.4f loadmailings %.4f switched %.4f shown %.4f\n",
                list->model()->rowCount(), request, filled - request, switched - request,
                shown - switched);
    return 0;
}

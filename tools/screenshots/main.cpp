// Draws the window offscreen with each panel showing and saves the pictures used in the
// documentation: <folder>/login<suffix>.png and <folder>/mailings<suffix>.png. The scale comes from
// the environment (QT_SCALE_FACTOR).
#include "service/mailingtable.h"
#include "tools/demo-service/demoservice.h"
#include "window/form1.h"
#include "window/mailinglistmodel.h"
#include "window/userprompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <cstdio>

namespace {

template <typename Control> Control& control(const Form1& window, const char* name) {
    // qFatal ends the program when no control has the name, so a reference is returned only for a
    // found control.
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no control %s", name);
    return *found;
}

// The window is grabbed as it is drawn now, and the .png suffix picks the file format.
bool save(Form1& window, const QString& path) {
    if (window.grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

void showSignedIn(Form1& window) {
    control<QWidget>(window, "picLogin").hide();
    control<QWidget>(window, "picMailings").show();
    // The rows the demo service gives its account, as a sign-in would show them.
    auto& list = control<QListView>(window, "lstMailingCodes");
    auto* rows = qobject_cast<MailingListModel*>(list.model());
    // The rows are parsed from the same reply the demo service sends, so the picture matches a
    // real sign-in to the demo account.
    rows->setTable(VeltranoService::parseMailingTable(
        QByteArray::fromStdString(DemoService::mailingListReply())));
    // Selects the second mailing, as if a person had picked it.
    list.setCurrentIndex(rows->index(1));
    window.EnableButton(control<PictureButton>(window, "cmdDownload"), -1);
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the program run with no display unless the caller chose a
    // platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: %s <folder> <suffix>\n", argv[0]);
        return 2;
    }
    const QString prefix = arguments[1] + '/';
    const QString suffix = arguments[2] + QStringLiteral(".png");

    DialogPrompts prompts;
    Form1 window(prompts);
    window.show();
    // The same user name and password as kDemoUser and kDemoPassword.
    control<QLineEdit>(window, "txtUsername").setText(QStringLiteral("demo"));
    control<QLineEdit>(window, "txtPassword").setText(QStringLiteral("veltrano"));
    window.EnableButton(control<PictureButton>(window, "cmdLogin"), -1);
    if (!save(window, prefix + QStringLiteral("login") + suffix))
        return 1;

    // The login picture is already saved, so the same window can now be switched to its signed-in
    // panel.
    showSignedIn(window);
    return save(window, prefix + QStringLiteral("mailings") + suffix) ? 0 : 1;
}

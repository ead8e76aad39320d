#include "window/openwindow.h"

#include "settings/credentialjobs.h"
#include "translations/language.h"
#include "window/form1.h"
#include "window/nodisplaywatch.h"
#include "window/userprompts.h"

#include <QApplication>

#include <optional>

int openWindow(int& argc, char** argv, const std::function<void(QWidget&)>& beforeShow) {
    // The Wayland app id, which lets the desktop match the window to its menu entry and icon. Not
    // applicationDisplayName: Qt would append it to every window title.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.veltrano.Helper"));
    std::optional<NoDisplayWatch> noDisplay(std::in_place, argv[0]);
    QApplication application(argc, argv);
    noDisplay.reset();
    const ProgramLanguage language;
    const CredentialJobsAtExit credentialJobs;
    DialogPrompts prompts;
    Form1 window(prompts);
    prompts.setWindow(&window);
    if (beforeShow)
        beforeShow(window);
    window.show();
    return application.exec();
}

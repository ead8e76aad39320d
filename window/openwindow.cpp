#include "window/openwindow.h"

#include "window/form1.h"
#include "window/userprompts.h"
#include "settings/credentialjobs.h"

#include <QApplication>

int openWindow(int& argc, char** argv, const std::function<void(QWidget&)>& beforeShow) {
    QApplication application(argc, argv);
    const CredentialJobsAtExit credentialJobs;
    DialogPrompts prompts;
    Form1 window(prompts);
    prompts.setWindow(&window);
    if (beforeShow)
        beforeShow(window);
    window.show();
    return application.exec();
}

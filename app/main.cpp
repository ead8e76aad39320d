#include "app/coredumps.h"
#include "app/form1.h"
#include "app/userprompts.h"
#include "settings/credentialjobs.h"

#include <QApplication>

int main(int argc, char** argv) {
    refuseCoreDumps();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrano Helper"));
    const CredentialJobsAtExit credentialJobs;
    DialogPrompts prompts;
    Form1 window(prompts);
    prompts.setWindow(&window);
    window.show();
    return application.exec();
}

// One run of the program whose sign-in remembers USER and PASSWORD (the box ticked) or, without
// them, forgets what is remembered (the box unticked), and that then ends as the program does: the
// credential store gets the exit wait and no more.
// Usage: signininstance [USER PASSWORD]
#include "settings/credentialjobs.h"
#include "settings/credentialstore.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const CredentialJobsAtExit credentialJobs;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3)
        rememberCredentials(arguments[1], arguments[2]);
    else if (arguments.size() == 1)
        forgetCredentials();
    else
        return 2;
    return 0;
}

// One instance of the program remembering its credentials on every Login click, as fast as it can.
// Usage: rememberinstance USER PASSWORD ROUNDS; exits with 0 once all rounds are done.
#include "tests/support/settledcredentials.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool isNumber = false;
    const int rounds = arguments.value(3).toInt(&isNumber);
    if (arguments.size() != 4 || !isNumber)
        return 2;
    // A click's credential-store job finishes before the next click, as the clicks' requests let
    // it.
    for (int round = 0; round < rounds; ++round) {
        rememberCredentials(arguments[1], arguments[2]);
        if (!finishCredentialJobs(kCredentialStoreAnswers))
            return 1;
    }
    return 0;
}

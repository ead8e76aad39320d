#include "tests/support/privatekeyring.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test process gets a home of its own, so settings written by one test never reach another
// and nothing touches the real user's files.
void useHome(const QString& home) {
    qputenv("HOME", home.toLocal8Bit());
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home + '/' + QString::fromLatin1(variable).toLower();
        QDir().mkpath(path);
        qputenv(variable, path.toLocal8Bit());
    }
    // Where a program that lost its bus address would look for the user's session bus.
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

// Outside the private keyring session, the session bus is the user's own: nothing in a test may
// reach it, whether or not the program means to use the keyring.
void cutOffUserSessionBus() {
    if (!onPrivateKeyringBus())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/veltrano-test-no-bus");
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) {
        fprintf(stderr, "cannot create a temporary home: %s\n", qPrintable(home.errorString()));
        return 2;
    }
    useHome(home.path());
    cutOffUserSessionBus();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

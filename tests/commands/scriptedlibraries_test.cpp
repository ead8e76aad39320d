// What a command maps into its process, read from /proc/PID/maps while its request waits and once
// it waits at its end: none of the window's libraries and no Qt plugin, so a script pays only for
// what it uses.
#include "tests/commands/scriptedfixture.h"

#include <QFile>
#include <QThread>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The window's libraries, and Qt's plugins (platforms, styles, image formats, ...).
constexpr const char* kWindowLibraries[] = {"libQt6Gui", "libQt6Widgets", "libQt6Svg",
                                            "libOpenGL", "libGLX",        "libEGL",
                                            "libxcb",    "libX11",        "/qt6/plugins/"};

QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("a file of the process cannot be read");
    return file.readAll();
}

// The mapped files of the process that are one of the above.
QStringList windowLibrariesMappedBy(qint64 pid) {
    QStringList found;
    for (const QByteArray& line : procFile(pid, "maps").split('\n')) {
        for (const char* library : kWindowLibraries) {
            if (line.contains(library))
                found << QString::fromUtf8(line.mid(line.indexOf('/')));
        }
    }
    found.removeDuplicates();
    return found;
}

// The process waits in write() on its standard output, which nobody reads yet.
bool waitsWritingItsOutput(qint64 pid) {
    return procFile(pid, "syscall").startsWith("1 0x1 ");
}

bool waitFor(const std::function<bool()>& condition) {
    for (int tries = 0; tries < 6000; ++tries) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return false;
}

using CommandLibrariesTest = ScriptedTest;

TEST_F(CommandLibrariesTest, aListMapsNoneOfTheWindowsLibrariesWhileItsRequestWaitsNorAtItsEnd) {
    // More lines than a pipe holds, so that the command stays at its end until they are read.
    constexpr int kMailings = 20000;
    QByteArray reply = "00\r\n" + QByteArray::number(kMailings) + "\r\n";
    for (int mailing = 0; mailing < kMailings; ++mailing)
        reply +=
            "M" + QByteArray::number(mailing) + "|Mailing " + QByteArray::number(mailing) + "\r\n";
    service().answer(kListMailingsPath, reply, 200, 3s);

    QProcess program;
    start(program, {"list", "--user", "demo", "--password-stdin"}, "veltrano\n");
    const qint64 pid = program.processId();
    ASSERT_TRUE(waitFor([this] { return !requestsTo(kListMailingsPath).isEmpty(); }));
    EXPECT_EQ(windowLibrariesMappedBy(pid), QStringList()) << "while the request waits";
    ASSERT_TRUE(waitFor([pid] { return waitsWritingItsOutput(pid); }));
    EXPECT_EQ(windowLibrariesMappedBy(pid), QStringList()) << "at its end";

    const Finished finished = finish(program);
    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(finished.output.count('\n'), kMailings);
}

} // namespace

// The program holds the user's password in memory: a crash must not write it into a core file.
#include "client/coredumps.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Crashes a child process in `folder` after it has allowed core files as far as its hard limit
// goes and then called `prepare`; returns its wait status.
template <typename Prepare> int crashInFolder(const QString& folder, Prepare prepare) {
    const QByteArray path = QFile::encodeName(folder);
    const pid_t child = fork();
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_CORE, &limit);
        if (chdir(path.constData()) != 0)
            _exit(3);
        prepare();
        signal(SIGABRT, SIG_DFL);
        raise(SIGABRT);
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(CoreDumpTest, aCrashAfterTheRefusalWritesNoCore) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    const int status = crashInFolder(folder.path(), [] { refuseCoreDumps(); });

    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

} // namespace

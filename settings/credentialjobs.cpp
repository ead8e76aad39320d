#include "settings/credentialjobs.h"

#include "settings/credentiallog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <utility>

namespace {

// Only the thread of the event loop starts jobs and hears them finish.
QList<QKeychain::Job*>& unfinishedJobs() {
    static QList<QKeychain::Job*> jobs;
    return jobs;
}

constexpr std::chrono::seconds kExitWait(3);

// A read finds no entry whenever nothing is remembered, which is no failure.
void logFailure(const QKeychain::Job& job) {
    if (job.error() == QKeychain::NoError)
        return;
    const char* kind = job.metaObject()->className();
    if (job.error() == QKeychain::EntryNotFound)
        qCDebug(lcCredentials) << kind << "found no entry";
    else
        qCWarning(lcCredentials).noquote()
            << QStringLiteral("%1 failed: %2 (QKeychain error %3)")
                   .arg(QLatin1String(kind), job.errorString(), QString::number(job.error()));
}

// The loop of finishCredentialJobs while it runs; a job that finishes may start another.
QEventLoop* loopAwaitingJobs = nullptr;

} // namespace

void startCredentialJob(QKeychain::Job* job) {
    job->setAutoDelete(true);
    unfinishedJobs().append(job);
    QObject::connect(job, &QKeychain::Job::finished, [job] {
        logFailure(*job);
        unfinishedJobs().removeOne(job);
        if (unfinishedJobs().isEmpty() && loopAwaitingJobs)
            loopAwaitingJobs->quit();
    });
    job->start();
}

bool finishCredentialJobs(std::chrono::milliseconds timeLimit) {
    if (!unfinishedJobs().isEmpty()) {
        QEventLoop loop;
        QEventLoop* const outer = std::exchange(loopAwaitingJobs, &loop);
        QTimer::singleShot(timeLimit, &loop, &QEventLoop::quit);
        loop.exec();
        loopAwaitingJobs = outer;
    }
    // A finished job has only asked to be deleted; after the application's loop nobody else would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return unfinishedJobs().isEmpty();
}

CredentialJobsAtExit::~CredentialJobsAtExit() {
    const qsizetype started = unfinishedJobs().size();
    if (!finishCredentialJobs(kExitWait))
        qCWarning(lcCredentials) << "The keyring did not answer within" << kExitWait.count()
                                 << "s at exit;" << unfinishedJobs().size() << "of" << started
                                 << "jobs are left unfinished";
}

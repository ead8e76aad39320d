#include "settings/credentialjobs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Only the thread of the event loop starts jobs and hears them finish.
QList<QKeychain::Job*>& unfinishedJobs() {
    static QList<QKeychain::Job*> jobs;
    return jobs;
}

constexpr std::chrono::seconds exitWait(3);

} // namespace

void startCredentialJob(QKeychain::Job* job) {
    job->setAutoDelete(true);
    unfinishedJobs().append(job);
    QObject::connect(job, &QKeychain::Job::finished, [job] { unfinishedJobs().removeOne(job); });
    job->start();
}

bool finishCredentialJobs(std::chrono::milliseconds timeLimit) {
    if (!unfinishedJobs().isEmpty()) {
        QEventLoop loop;
        for (QKeychain::Job* job : std::as_const(unfinishedJobs()))
            QObject::connect(job, &QKeychain::Job::finished, &loop, [&loop] {
                if (unfinishedJobs().isEmpty())
                    loop.quit();
            });
        QTimer::singleShot(timeLimit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A finished job has only asked to be deleted; after the application's loop nobody else would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return unfinishedJobs().isEmpty();
}

CredentialJobsAtExit::~CredentialJobsAtExit() {
    finishCredentialJobs(exitWait);
}

#pragma once

// The credential store as a test needs it: its jobs run from the event loop, so a test lets them
// finish before it looks.

#include "settings/credentialjobs.h"
#include "settings/credentialstore.h"

#include <QEventLoop>
#include <QObject>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <stdexcept>

// Far beyond any answer of a running keyring; only reached when something is wrong.
inline constexpr std::chrono::seconds kCredentialStoreAnswers(60);

inline void finishCredentialJobsOrThrow() {
    if (!finishCredentialJobs(kCredentialStoreAnswers))
        throw std::runtime_error("the credential store did not answer");
}

// What is remembered once the credential store has answered.
inline RememberedCredentials settledRememberedCredentials() {
    QObject receiver;
    QString late;
    RememberedCredentials remembered =
        readRememberedCredentials(&receiver, [&late](const QString& password) { late = password; });
    finishCredentialJobsOrThrow();
    if (!late.isEmpty())
        remembered.password = late;
    return remembered;
}

// The password as another program sees it in the credential store; empty when there is none.
inline QString passwordInCredentialStore() {
    QKeychain::ReadPasswordJob job(QStringLiteral("Veltrano Helper"));
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("OstradaInt2/Veltrano/Password"));
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.textData();
}

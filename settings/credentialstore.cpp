#include "settings/credentialstore.h"

#include "settings/settingsaction.h"
#include "settings/usersettings.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

const std::string kAppName = "OstradaInt2";
const std::string kSection = "Veltrano";
const std::string kLoginKey = "Login";
const std::string kPasswordKey = "Password";
const QString kKeychainService = QStringLiteral("Veltrano Helper");
// The service name is ignored on Windows, so the key carries the application name itself.
const QString kKeychainKey = QStringLiteral("OstradaInt2/Veltrano/Password");
// A credential store that has not answered by then counts as not there.
constexpr int kJobTimeLimitMs = 3000;

template <class Job> std::unique_ptr<Job> newJob() {
    auto job = std::make_unique<Job>(kKeychainService);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(kKeychainKey);
    return job;
}

// Runs the job until it finishes or the time limit passes; true when it finished without error.
bool runToCompletion(QKeychain::Job& job) {
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kJobTimeLimitMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

bool storePassword(const QString& password) {
    auto job = newJob<QKeychain::WritePasswordJob>();
    job->setTextData(password);
    return runToCompletion(*job);
}

void removeStoredPassword() {
    auto job = newJob<QKeychain::DeletePasswordJob>();
    runToCompletion(*job);
}

// "Entry not found", no credential store and any other failure all mean nothing is remembered.
QString storedPassword() {
    auto job = newJob<QKeychain::ReadPasswordJob>();
    return runToCompletion(*job) ? job->textData() : QString();
}

void saveSetting(const std::string& key, const QString& text) {
    SaveUserSetting(kAppName, kSection, key, text.toUtf8().toStdString());
}

QString readSetting(const std::string& key) {
    return QString::fromStdString(GetUserSetting(kAppName, kSection, key));
}

} // namespace

void rememberCredentials(const QString& userName, const QString& password) {
    const SettingsAction signIn;
    saveSetting(kLoginKey, userName);
    saveSetting(kPasswordKey, QString());
    if (password.isEmpty())
        removeStoredPassword();
    else
        storePassword(password);
}

void forgetCredentials() {
    const SettingsAction signIn;
    saveSetting(kLoginKey, QString());
    saveSetting(kPasswordKey, QString());
    removeStoredPassword();
}

RememberedCredentials readRememberedCredentials() {
    const SettingsAction start;
    RememberedCredentials remembered{readSetting(kLoginKey), readSetting(kPasswordKey)};
    if (!remembered.password.isEmpty()) {
        // Left in the clear by an older version: blanked even when the credential store is not
        // there, since the registry is no place for it; it still serves this session.
        storePassword(remembered.password);
        saveSetting(kPasswordKey, QString());
    } else if (!remembered.userName.isEmpty()) {
        // A password is only ever remembered with a user name. Asking for it only then spares a
        // start with nothing remembered the credential store's session set-up, and a password
        // whose removal failed cannot come back once the user name is forgotten.
        remembered.password = storedPassword();
    }
    return remembered;
}

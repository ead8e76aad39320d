#include "settings/credentialstore.h"

#include "settings/credentialjobs.h"
#include "settings/settingsaction.h"
#include "settings/usersettings.h"

#include <qt6keychain/keychain.h>

namespace {

const std::string kAppName = "OstradaInt2";
const std::string kSection = "Veltrano";
const std::string kLoginKey = "Login";
const std::string kPasswordKey = "Password";
const QString kKeychainService = QStringLiteral("Veltrano Helper");
// The service name is ignored on Windows, so the key carries the application name itself.
const QString kKeychainKey = QStringLiteral("OstradaInt2/Veltrano/Password");

template <class Job> Job* newJob() {
    auto* job = new Job(kKeychainService);
    job->setInsecureFallback(false);
    job->setKey(kKeychainKey);
    return job;
}

void storePassword(const QString& password) {
    auto* job = newJob<QKeychain::WritePasswordJob>();
    job->setTextData(password);
    startCredentialJob(job);
}

void removeStoredPassword() {
    startCredentialJob(newJob<QKeychain::DeletePasswordJob>());
}

// "Entry not found", no credential store and any other failure all mean nothing is remembered.
void askForStoredPassword(const QObject* receiver,
                          std::function<void(const QString&)> passwordArrived) {
    auto* job = newJob<QKeychain::ReadPasswordJob>();
    QObject::connect(job, &QKeychain::Job::finished, receiver,
                     [job, passwordArrived = std::move(passwordArrived)] {
                         if (job->error() == QKeychain::NoError && !job->textData().isEmpty())
                             passwordArrived(job->textData());
                     });
    startCredentialJob(job);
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

RememberedCredentials
readRememberedCredentials(const QObject* receiver,
                          std::function<void(const QString&)> passwordArrived) {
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
        askForStoredPassword(receiver, std::move(passwordArrived));
    }
    return remembered;
}

RememberedReading readRememberedCredentialsUnchanged(bool withPassword,
                                                     std::chrono::milliseconds timeLimit) {
    RememberedReading reading;
    {
        const SettingsAction start;
        reading.credentials = {readSetting(kLoginKey), readSetting(kPasswordKey)};
    }
    if (!withPassword || reading.credentials.userName.isEmpty())
        reading.credentials.password.clear();
    else if (reading.credentials.password.isEmpty()) {
        // The receiver ends with this call, so an answer after the time limit reaches nobody.
        const QObject receiver;
        askForStoredPassword(&receiver, [&reading](const QString& password) {
            reading.credentials.password = password;
        });
        reading.answered = finishCredentialJobs(timeLimit);
    }
    return reading;
}

#include "settings/credentialstore.h"

#include "settings/credentialjobs.h"
#include "settings/credentiallog.h"
#include "settings/settingsaction.h"
#include "settings/storelog.h"
#include "settings/usersettings.h"

#include <qt6keychain/keychain.h>

namespace {

const std::string kAppName = "OstradaInt2";
const std::string kSection = "Veltrano";
const std::string kLoginKey = "Login";
const std::string kPasswordKey = "Password";
// "1" while a change of the stored password has not finished.
const std::string kForgetMarkKey = "ForgetPassword";
const QString kKeychainService = QStringLiteral("Veltrano Helper");
// The service name is ignored on Windows, so the key carries the application name itself.
const QString kKeychainKey = QStringLiteral("OstradaInt2/Veltrano/Password");

template <class Job> Job* newJob() {
    auto* job = new Job(kKeychainService);
    job->setInsecureFallback(false);
    job->setKey(kKeychainKey);
    return job;
}

// True when the store kept the text: SaveUserSetting reports nothing, what reads back tells.
bool saveSetting(const std::string& key, const QString& text) {
    const std::string bytes = text.toUtf8().toStdString();
    SaveUserSetting(kAppName, kSection, key, bytes);
    return GetUserSetting(kAppName, kSection, key) == bytes;
}

// The setting, or the empty text for one of more than `longest` bytes.
QString readSetting(const std::string& key, qsizetype longest = kLongestRememberedPassword) {
    // The size counts the text's terminator.
    const std::size_t size = UserSettingSize(kAppName, kSection, key);
    if (size > std::size_t(longest) + 1) {
        storeLog("The remembered \"" + key + "\" setting holds " + std::to_string(size - 1) +
                 " bytes, more than the " + std::to_string(longest) +
                 " it may have; it is not loaded");
        return {};
    }
    return QString::fromStdString(GetUserSetting(kAppName, kSection, key));
}

// The keyring takes its jobs in the order they start, so the change started last decides what it
// holds in the end.
quint64 latestPasswordChange = 0;
int passwordChangesUnderway = 0;

void startPasswordChange(QKeychain::Job* job);

void forgetStoredPassword() {
    startPasswordChange(newJob<QKeychain::DeletePasswordJob>());
}

// Once the latest change is done, the keyring holds what the user asked for and the mark goes. A
// new password that the keyring did not take must not leave the old one to the new user name.
void passwordChangeFinished(const QKeychain::Job& job, quint64 change) {
    --passwordChangesUnderway;
    if (change != latestPasswordChange)
        return;
    const bool writing = qobject_cast<const QKeychain::WritePasswordJob*>(&job) != nullptr;
    if (job.error() == QKeychain::NoError ||
        (!writing && job.error() == QKeychain::EntryNotFound)) {
        const SettingsAction settled;
        saveSetting(kForgetMarkKey, QString());
    } else if (writing) {
        forgetStoredPassword();
    }
}

void startPasswordChange(QKeychain::Job* job) {
    const quint64 change = ++latestPasswordChange;
    ++passwordChangesUnderway;
    QObject::connect(job, &QKeychain::Job::finished,
                     [job, change] { passwordChangeFinished(*job, change); });
    startCredentialJob(job);
}

// Marked first, so that a change the keyring does not finish in this run is finished as a forget
// by the next start or command.
void changeStoredPassword(const QString& password) {
    saveSetting(kForgetMarkKey, QStringLiteral("1"));
    if (password.isEmpty()) {
        forgetStoredPassword();
        return;
    }
    auto* job = newJob<QKeychain::WritePasswordJob>();
    job->setTextData(password);
    startPasswordChange(job);
}

// Finishes a change of the stored password that an earlier run left unfinished, as a forget;
// true when there was one. The mark of a change that this run has underway is its own.
bool finishUnfinishedForget() {
    if (passwordChangesUnderway > 0 || readSetting(kForgetMarkKey).isEmpty())
        return false;
    forgetStoredPassword();
    return true;
}

// "Entry not found", no credential store and any other failure all mean nothing is remembered.
void askForStoredPassword(const QObject* receiver,
                          std::function<void(const QString&)> passwordArrived) {
    auto* job = newJob<QKeychain::ReadPasswordJob>();
    QObject::connect(job, &QKeychain::Job::finished, receiver,
                     [job, passwordArrived = std::move(passwordArrived)] {
                         if (job->error() != QKeychain::NoError || job->textData().isEmpty())
                             return;
                         if (job->textData().toUtf8().size() > kLongestRememberedPassword) {
                             qCWarning(lcCredentials)
                                 << "The remembered password is longer than"
                                 << kLongestRememberedPassword << "bytes; it is not loaded";
                             return;
                         }
                         passwordArrived(job->textData());
                     });
    startCredentialJob(job);
}

} // namespace

void rememberCredentials(const QString& userName, const QString& password) {
    const SettingsAction signIn;
    // A password stored for a user name that the store did not keep would come back with the
    // old name.
    if (!saveSetting(kLoginKey, userName))
        return;
    saveSetting(kPasswordKey, QString());
    changeStoredPassword(password);
}

void forgetCredentials() {
    const SettingsAction signIn;
    // Without a remembered user name a password counts for nothing; a machine that never
    // remembered anything is left without a store.
    const bool remembered = !GetUserSetting(kAppName, kSection, kLoginKey).empty();
    saveSetting(kLoginKey, QString());
    saveSetting(kPasswordKey, QString());
    if (remembered)
        saveSetting(kForgetMarkKey, QStringLiteral("1"));
    forgetStoredPassword();
}

RememberedCredentials
readRememberedCredentials(const QObject* receiver,
                          std::function<void(const QString&)> passwordArrived) {
    const SettingsAction start;
    RememberedCredentials remembered{readSetting(kLoginKey, kLongestRememberedUserName),
                                     readSetting(kPasswordKey)};
    const bool forgetting = finishUnfinishedForget();
    if (!remembered.password.isEmpty()) {
        // Left in the clear by an older version: blanked even when the credential store is not
        // there, since the registry is no place for it; it still serves this session.
        changeStoredPassword(remembered.password);
        saveSetting(kPasswordKey, QString());
    } else if (!remembered.userName.isEmpty() && !forgetting) {
        // A password is only ever remembered with a user name. Asking for it only then spares a
        // start with nothing remembered the credential store's session set-up, and a password
        // whose removal failed cannot come back once the user name is forgotten.
        askForStoredPassword(receiver, std::move(passwordArrived));
    }
    return remembered;
}

RememberedReading readRememberedCredentialsWaiting(bool withPassword,
                                                   std::chrono::milliseconds timeLimit) {
    RememberedReading reading;
    bool forgetting = false;
    {
        const SettingsAction start;
        reading.credentials = {readSetting(kLoginKey, kLongestRememberedUserName),
                               readSetting(kPasswordKey)};
        if (withPassword)
            forgetting = finishUnfinishedForget();
        reading.storeHeld = start.gaveUpOnLock();
    }
    // The receiver ends with this call, so an answer after the time limit reaches nobody.
    const QObject receiver;
    const bool asking = withPassword && !reading.credentials.userName.isEmpty() &&
                        reading.credentials.password.isEmpty() && !forgetting;
    if (!withPassword || reading.credentials.userName.isEmpty())
        reading.credentials.password.clear();
    if (asking)
        askForStoredPassword(&receiver, [&reading](const QString& password) {
            reading.credentials.password = password;
        });
    if (asking || forgetting)
        reading.answered = finishCredentialJobs(timeLimit);
    return reading;
}

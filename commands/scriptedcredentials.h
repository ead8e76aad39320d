#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

// The user name and password of a command, as the service gets them: UTF-8, trimmed of spaces as
// the window trims its boxes. The user name is --user or the remembered one; the password is a
// line of the standard input (--password-stdin) or the remembered one. Nothing is remembered or
// moved here, and the password is never shown; a forget that the window could not finish is
// finished before the remembered password is read.
struct ScriptedCredentials {
    QByteArray user;
    QByteArray password;
};

// Why there are no credentials; `usageError` when the command line or its input is at fault.
struct CredentialsRefusal {
    QString reason;
    bool usageError = false;
};

// The credentials, or why there are none.
using CredentialsReading = std::variant<ScriptedCredentials, CredentialsRefusal>;

// The most a command waits for the credential store, which under cron may be a locked keyring
// whose prompt nobody sees.
inline constexpr std::chrono::seconds kCredentialStoreWait(5);

class CredentialsReader {
public:
    CredentialsReader(std::optional<QString> user, bool passwordFromStandardInput);

    // Reads the standard input first, so that an unusable line is refused before the keyring is
    // asked anything.
    CredentialsReading read();

private:
    std::variant<QByteArray, CredentialsRefusal> passwordFromStandardInput();

    std::optional<QString> m_user;
    bool m_passwordFromStandardInput;
};

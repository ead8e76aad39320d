#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

struct ScriptedCommand;

// The user name and password of a command, as the service gets them: UTF-8, trimmed of spaces as
// the window trims its boxes. The user name is --user or the remembered one; the password is a
// line of the standard input (--password-stdin), of a file (--password-file) or the remembered
// one. At a terminal, what is neither given nor remembered is asked for, and --password-stdin asks
// too, without showing what is typed. Nothing is remembered or moved here, and the password is
// never shown; a forget that the window could not finish is finished before the remembered
// password is read.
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
    explicit CredentialsReader(const ScriptedCommand& command);

    // Reads the standard input or the password file first, so that an unusable line is refused
    // before the keyring is asked anything. A prompt ended by Ctrl+C or SIGTERM reads nothing, so
    // it is refused too: the caller looks for the interrupt first.
    CredentialsReading read();

private:
    // Where the password comes from, for its checks and their messages.
    struct PasswordInput;
    // A password or a user name as read, or why there is none.
    using LineReading = std::variant<QByteArray, CredentialsRefusal>;

    LineReading givenPassword() const;
    static LineReading passwordFromFile(const QByteArray& path);
    static LineReading acceptedPassword(const std::optional<QByteArray>& line,
                                        const PasswordInput& input);
    static CredentialsReading withTypedPassword(const QByteArray& user);
    static LineReading typedUser();

    const ScriptedCommand& m_command;
    // Whether a person at a terminal can be asked.
    const bool m_atTerminal;
};

#include "commands/scriptedcredentials.h"

#include "commands/commandline.h"
#include "commands/interruption.h"
#include "commands/passwordfile.h"
#include "commands/passwordline.h"
#include "commands/rememberedcredentials.h"
#include "commands/terminalprompt.h"
#include "commands/terminaltext.h"
#include "service/replylines.h"

#include <unistd.h>

struct CredentialsReader::PasswordInput {
    QString from;  // as in "No password could be read from the standard input."
    QString where; // as in "The password on the standard input is empty."
    bool usageError;
};

namespace {

const QString kUseOptions = QStringLiteral(
    "Give the user name with --user and the password on the standard input with --password-stdin.");

QByteArray trimmed(const QString& text) {
    return VeltranoService::trimSpaces(text.toUtf8()).toByteArray();
}

CredentialsRefusal refused(QString reason) {
    return {std::move(reason), false};
}

} // namespace

CredentialsReader::CredentialsReader(const ScriptedCommand& command)
    : m_command(command)
    , m_atTerminal(isatty(STDIN_FILENO) == 1) {}

CredentialsReading CredentialsReader::read() {
    // At a terminal --password-stdin asks once the user name is known.
    const bool passwordTyped = m_command.passwordFromStandardInput && m_atTerminal;
    std::optional<QByteArray> password;
    if (m_command.passwordFile || (m_command.passwordFromStandardInput && !passwordTyped)) {
        LineReading given = givenPassword();
        if (auto* refusal = std::get_if<CredentialsRefusal>(&given))
            return std::move(*refusal);
        password = std::get<QByteArray>(std::move(given));
    }
    const bool passwordGiven = password || passwordTyped;
    if (passwordGiven && m_command.user) {
        const QByteArray user = trimmed(*m_command.user);
        return password ? ScriptedCredentials{user, *password} : withTypedPassword(user);
    }
    const ModuleReading reading = readRememberedThroughModule(!passwordGiven, kCredentialStoreWait);
    // At a terminal, what could not be read is asked for.
    if (reading.moduleFailure && !m_atTerminal)
        return refused(QStringLiteral("What is remembered could not be read: %1. ")
                           .arg(*reading.moduleFailure) +
                       kUseOptions);
    const RememberedReading& remembered = reading.remembered;
    if (remembered.storeHeld && !m_atTerminal)
        return refused(QStringLiteral("Another program is holding the settings store, so what is "
                                      "remembered could not be read. ") +
                       kUseOptions);
    const QByteArray rememberedUser =
        remembered.storeHeld ? QByteArray() : trimmed(remembered.credentials.userName);
    QByteArray user = m_command.user ? trimmed(*m_command.user) : rememberedUser;
    if (user.isEmpty()) {
        if (!m_atTerminal)
            return refused(QStringLiteral("No user name is remembered. ") + kUseOptions);
        LineReading typed = typedUser();
        if (auto* refusal = std::get_if<CredentialsRefusal>(&typed))
            return std::move(*refusal);
        user = std::get<QByteArray>(std::move(typed));
    }
    if (password)
        return ScriptedCredentials{user, *password};
    if (passwordTyped)
        return withTypedPassword(user);
    // The remembered password belongs to the remembered user name; it is never sent with another.
    const QByteArray rememberedPassword =
        remembered.answered ? trimmed(remembered.credentials.password) : QByteArray();
    if (!rememberedPassword.isEmpty() && user == rememberedUser)
        return ScriptedCredentials{user, rememberedPassword};
    if (m_atTerminal)
        return withTypedPassword(user);
    if (!remembered.answered)
        return refused(QStringLiteral("The keyring did not answer within %1 s. ")
                           .arg(kCredentialStoreWait.count()) +
                       kUseOptions);
    return refused(QStringLiteral("No password is remembered for this user name. ") + kUseOptions);
}

CredentialsReader::LineReading CredentialsReader::givenPassword() const {
    if (m_command.passwordFile)
        return passwordFromFile(*m_command.passwordFile);
    std::optional<QByteArray> line;
    {
        const EndAtOnceOnInterrupt whileWaitingForTheLine;
        line = readPasswordLine(STDIN_FILENO);
    }
    return acceptedPassword(line, {QStringLiteral("the standard input"),
                                   QStringLiteral("on the standard input"), true});
}

CredentialsReader::LineReading CredentialsReader::passwordFromFile(const QByteArray& path) {
    const PasswordFile file = openPasswordFile(path);
    if (!file.descriptor.isOpen())
        return CredentialsRefusal{file.refusal, true};
    const QString quoted = '"' + QString::fromLocal8Bit(path) + '"';
    return acceptedPassword(readPasswordLine(file.descriptor.get()),
                            {quoted, QStringLiteral("in ") + quoted, true});
}

CredentialsReader::LineReading
CredentialsReader::acceptedPassword(const std::optional<QByteArray>& line,
                                    const PasswordInput& input) {
    if (!line)
        return CredentialsRefusal{
            QStringLiteral("No password could be read from %1.").arg(input.from), input.usageError};
    if (line->size() > kLongestPassword)
        return CredentialsRefusal{QStringLiteral("The password %1 is longer than %2 bytes.")
                                      .arg(input.where)
                                      .arg(kLongestPassword),
                                  input.usageError};
    QByteArray password = VeltranoService::trimSpaces(*line).toByteArray();
    if (password.isEmpty())
        return CredentialsRefusal{QStringLiteral("The password %1 is empty.").arg(input.where),
                                  input.usageError};
    return password;
}

CredentialsReading CredentialsReader::withTypedPassword(const QByteArray& user) {
    LineReading password = acceptedPassword(
        askAtTerminal("Password for " + escapedForTerminal(user) + ": ", Echo::Off),
        {QStringLiteral("the terminal"), QStringLiteral("typed"), false});
    if (auto* refusal = std::get_if<CredentialsRefusal>(&password))
        return std::move(*refusal);
    return ScriptedCredentials{user, std::get<QByteArray>(std::move(password))};
}

CredentialsReader::LineReading CredentialsReader::typedUser() {
    const std::optional<QByteArray> line = askAtTerminal("User name: ", Echo::On);
    QByteArray user = line ? trimmed(QString::fromUtf8(*line)) : QByteArray();
    if (user.isEmpty())
        return refused(QStringLiteral("No user name was typed."));
    return user;
}

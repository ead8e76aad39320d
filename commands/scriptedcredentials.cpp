#include "commands/scriptedcredentials.h"

#include "commands/commandline.h"
#include "commands/interruption.h"
#include "commands/passwordfile.h"
#include "commands/passwordline.h"
#include "commands/terminalprompt.h"
#include "service/replylines.h"
#include "settings/credentialstore.h"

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

// A remembered user name is outside input: it shows in the prompt without driving the terminal.
QByteArray shownInPrompt(const QByteArray& user) {
    QString shown = QString::fromUtf8(user);
    for (QChar& character : shown) {
        const char16_t unit = character.unicode();
        const bool bidiControl =
            (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
        if (character.category() == QChar::Other_Control || bidiControl)
            character = QLatin1Char('?');
    }
    return shown.toUtf8();
}

} // namespace

CredentialsReader::CredentialsReader(const ScriptedCommand& command)
    : m_command(command)
    , m_atTerminal(isatty(STDIN_FILENO) == 1) {}

std::optional<ScriptedCredentials> CredentialsReader::read() {
    // At a terminal --password-stdin asks once the user name is known.
    const bool passwordTyped = m_command.passwordFromStandardInput && m_atTerminal;
    std::optional<QByteArray> password;
    if (m_command.passwordFile || (m_command.passwordFromStandardInput && !passwordTyped)) {
        password = givenPassword();
        if (!password)
            return std::nullopt;
    }
    const bool passwordGiven = password || passwordTyped;
    if (passwordGiven && m_command.user) {
        const QByteArray user = trimmed(*m_command.user);
        return password ? ScriptedCredentials{user, *password} : withTypedPassword(user);
    }
    const RememberedReading remembered =
        readRememberedCredentialsWaiting(!passwordGiven, kCredentialStoreWait);
    if (remembered.storeHeld && !m_atTerminal)
        return refuse(QStringLiteral("Another program is holding the settings store, so what is "
                                     "remembered could not be read. ") +
                          kUseOptions,
                      false);
    const QByteArray rememberedUser =
        remembered.storeHeld ? QByteArray() : trimmed(remembered.credentials.userName);
    std::optional<QByteArray> user = m_command.user ? trimmed(*m_command.user) : rememberedUser;
    if (user->isEmpty()) {
        if (!m_atTerminal)
            return refuse(QStringLiteral("No user name is remembered. ") + kUseOptions, false);
        user = typedUser();
        if (!user)
            return std::nullopt;
    }
    if (password)
        return ScriptedCredentials{*user, *password};
    if (passwordTyped)
        return withTypedPassword(*user);
    // The remembered password belongs to the remembered user name; it is never sent with another.
    const QByteArray rememberedPassword =
        remembered.answered ? trimmed(remembered.credentials.password) : QByteArray();
    if (!rememberedPassword.isEmpty() && *user == rememberedUser)
        return ScriptedCredentials{*user, rememberedPassword};
    if (m_atTerminal)
        return withTypedPassword(*user);
    if (!remembered.answered)
        return refuse(QStringLiteral("The keyring did not answer within %1 s. ")
                              .arg(kCredentialStoreWait.count()) +
                          kUseOptions,
                      false);
    return refuse(QStringLiteral("No password is remembered for this user name. ") + kUseOptions,
                  false);
}

std::optional<QByteArray> CredentialsReader::givenPassword() {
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

std::optional<QByteArray> CredentialsReader::passwordFromFile(const QByteArray& path) {
    const PasswordFile file = openPasswordFile(path);
    if (!file.descriptor.isOpen()) {
        refuse(file.refusal, true);
        return std::nullopt;
    }
    const QString quoted = '"' + QString::fromLocal8Bit(path) + '"';
    return acceptedPassword(readPasswordLine(file.descriptor.get()),
                            {quoted, QStringLiteral("in ") + quoted, true});
}

std::optional<QByteArray> CredentialsReader::acceptedPassword(const std::optional<QByteArray>& line,
                                                              const PasswordInput& input) {
    if (!line) {
        refuse(QStringLiteral("No password could be read from %1.").arg(input.from),
               input.usageError);
        return std::nullopt;
    }
    if (line->size() > kLongestPassword) {
        refuse(QStringLiteral("The password %1 is longer than %2 bytes.")
                   .arg(input.where)
                   .arg(kLongestPassword),
               input.usageError);
        return std::nullopt;
    }
    QByteArray password = VeltranoService::trimSpaces(*line).toByteArray();
    if (password.isEmpty()) {
        refuse(QStringLiteral("The password %1 is empty.").arg(input.where), input.usageError);
        return std::nullopt;
    }
    return password;
}

std::optional<ScriptedCredentials> CredentialsReader::withTypedPassword(const QByteArray& user) {
    const std::optional<QByteArray> password =
        acceptedPassword(askAtTerminal("Password for " + shownInPrompt(user) + ": ", Echo::Off),
                         {QStringLiteral("the terminal"), QStringLiteral("typed"), false});
    if (!password)
        return std::nullopt;
    return ScriptedCredentials{user, *password};
}

std::optional<QByteArray> CredentialsReader::typedUser() {
    const std::optional<QByteArray> line = askAtTerminal("User name: ", Echo::On);
    const QByteArray user = line ? trimmed(QString::fromUtf8(*line)) : QByteArray();
    if (user.isEmpty()) {
        refuse(QStringLiteral("No user name was typed."), false);
        return std::nullopt;
    }
    return user;
}

std::optional<ScriptedCredentials> CredentialsReader::refuse(QString reason, bool usageError) {
    m_refusal = {std::move(reason), usageError};
    return std::nullopt;
}

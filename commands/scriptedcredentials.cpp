/*
 * Settles the user name and password a scripted command signs in with. read() takes a password
 * from --password-file or a piped standard input first. Unless a user name came with it, read()
 * then asks the credential module for what is remembered, and it fills remaining gaps by prompting
 * at a terminal or refuses elsewhere. Every password source passes through acceptedPassword, which
 * applies the same length limit, trimming and emptiness check and fills its messages from the
 * PasswordInput's phrases. Refusals from a given password input carry usageError true; those about
 * remembered values or typed input carry false.
 */
#include "commands/scriptedcredentials.h"

#include "commands/commandline.h"
#include "commands/interruption.h"
#include "commands/passwordfile.h"
#include "commands/passwordline.h"
#include "commands/rememberedcredentials.h"
#include "commands/terminalprompt.h"
#include "commands/terminaltext.h"
#include "service/replylines.h"

#include <QCoreApplication>

#include <unistd.h>

struct CredentialsReader::PasswordInput {
    QString from;  // as in "No password could be read from the standard input."
    QString where; // as in "The password on the standard input is empty."
    // Copied into every refusal that acceptedPassword makes for this input.
    bool usageError;
};

namespace {

QString useOptions() {
    return QCoreApplication::translate(
        "Credentials", "Give the user name with --user and the password on the standard input with "
                       "--password-stdin.");
}

// Converted to UTF-8 first, then trimmed of spaces as trimSpaces defines them.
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
    // givenPassword looks at the file first, so --password-file wins over --password-stdin.
    if (m_command.passwordFile || (m_command.passwordFromStandardInput && !passwordTyped)) {
        LineReading given = givenPassword();
        if (auto* refusal = std::get_if<CredentialsRefusal>(&given))
            return std::move(*refusal);
        password = std::get<QByteArray>(std::move(given));
    }
    const bool passwordGiven = password || passwordTyped;
    // With both given, the module is never loaded.
    if (passwordGiven && m_command.user) {
        const QByteArray user = trimmed(*m_command.user);
        return password ? ScriptedCredentials{user, *password} : withTypedPassword(user);
    }
    // The keyring's password is asked for only when no password came from elsewhere.
    const ModuleReading reading = readRememberedThroughModule(!passwordGiven, kCredentialStoreWait);
    // At a terminal, what could not be read is asked for.
    if (reading.moduleFailure && !m_atTerminal)
        return refused(
            QCoreApplication::translate("Credentials", "What is remembered could not be read: %1. ")
                .arg(*reading.moduleFailure) +
            useOptions());
    const RememberedReading& remembered = reading.remembered;
    if (remembered.storeHeld && !m_atTerminal)
        return refused(
            QCoreApplication::translate("Credentials",
                                        "Another program is holding the settings store, so what is "
                                        "remembered could not be read. ") +
            useOptions());
    // A held store's user name is ignored, leaving rememberedUser empty.
    const QByteArray rememberedUser =
        remembered.storeHeld ? QByteArray() : trimmed(remembered.credentials.userName);
    QByteArray user = m_command.user ? trimmed(*m_command.user) : rememberedUser;
    if (user.isEmpty()) {
        if (!m_atTerminal)
            return refused(
                QCoreApplication::translate("Credentials", "No user name is remembered. ") +
                useOptions());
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
    // With "ann" remembered and --user bob, the names differ, so bob is prompted at a terminal and
    // refused elsewhere.
    if (!rememberedPassword.isEmpty() && user == rememberedUser)
        return ScriptedCredentials{user, rememberedPassword};
    if (m_atTerminal)
        return withTypedPassword(user);
    // Tells a keyring that did not answer apart from one that had no password.
    if (!remembered.answered)
        return refused(
            QCoreApplication::translate("Credentials", "The keyring did not answer within %1 s. ")
                .arg(kCredentialStoreWait.count()) +
            useOptions());
    return refused(QCoreApplication::translate("Credentials",
                                               "No password is remembered for this user name. ") +
                   useOptions());
}

CredentialsReader::LineReading CredentialsReader::givenPassword() const {
    if (m_command.passwordFile)
        return passwordFromFile(*m_command.passwordFile);
    std::optional<QByteArray> line;
    {
        // Held only while the read blocks; the braces end it before acceptedPassword runs.
        const EndAtOnceOnInterrupt whileWaitingForTheLine;
        line = readPasswordLine(STDIN_FILENO);
    }
    //: The two are put into "No password could be read from %1." and "The password %1 is empty."
    return acceptedPassword(
        line, {QCoreApplication::translate("Credentials", "the standard input"),
               QCoreApplication::translate("Credentials", "on the standard input"), true});
}

CredentialsReader::LineReading CredentialsReader::passwordFromFile(const QByteArray& path) {
    const PasswordFile file = openPasswordFile(path);
    // The refusal already names the file and states the reason.
    if (!file.descriptor.isOpen())
        return CredentialsRefusal{file.refusal, true};
    const QString quoted = '"' + QString::fromLocal8Bit(path) + '"';
    return acceptedPassword(
        readPasswordLine(file.descriptor.get()),
        //: %1 is the password file's name in quotes; the whole goes into "The password %1 is
        //: empty."
        {quoted, QCoreApplication::translate("Credentials", "in %1").arg(quoted), true});
}

CredentialsReader::LineReading
CredentialsReader::acceptedPassword(const std::optional<QByteArray>& line,
                                    const PasswordInput& input) {
    if (!line)
        return CredentialsRefusal{
            QCoreApplication::translate("Credentials", "No password could be read from %1.")
                .arg(input.from),
            input.usageError};
    // Checked before trimming, so surrounding spaces count toward the limit.
    if (line->size() > kLongestPassword)
        return CredentialsRefusal{
            QCoreApplication::translate("Credentials", "The password %1 is longer than %n bytes.",
                                        nullptr, int(kLongestPassword))
                .arg(input.where),
            input.usageError};
    QByteArray password = VeltranoService::trimSpaces(*line).toByteArray();
    if (password.isEmpty())
        return CredentialsRefusal{
            QCoreApplication::translate("Credentials", "The password %1 is empty.")
                .arg(input.where),
            input.usageError};
    return password;
}

CredentialsReading CredentialsReader::withTypedPassword(const QByteArray& user) {
    // The user name may come from the keyring or the command line, so it is escaped before it is
    // put into the prompt.
    LineReading password = acceptedPassword(
        askAtTerminal(QCoreApplication::translate("Credentials", "Password for %1: ")
                          .toUtf8()
                          .replace("%1", escapedForTerminal(user)),
                      Echo::Off),
        //: Put into "No password could be read from %1." and "The password %1 is empty."
        {QCoreApplication::translate("Credentials", "the terminal"),
         QCoreApplication::translate("Credentials", "typed"), false});
    if (auto* refusal = std::get_if<CredentialsRefusal>(&password))
        return std::move(*refusal);
    return ScriptedCredentials{user, std::get<QByteArray>(std::move(password))};
}

CredentialsReader::LineReading CredentialsReader::typedUser() {
    const std::optional<QByteArray> line =
        askAtTerminal(QCoreApplication::translate("Credentials", "User name: ").toUtf8(), Echo::On);
    // Decoded from UTF-8 and encoded back, so invalid bytes come out as U+FFFD.
    QByteArray user = line ? trimmed(QString::fromUtf8(*line)) : QByteArray();
    if (user.isEmpty())
        return refused(QCoreApplication::translate("Credentials", "No user name was typed."));
    return user;
}

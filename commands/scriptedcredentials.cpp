#include "commands/scriptedcredentials.h"

#include "commands/interruption.h"
#include "service/replylines.h"
#include "settings/credentialstore.h"

#include <cstdio>
#include <cstring>

namespace {

const QString kUseOptions = QStringLiteral(
    "Give the user name with --user and the password on the standard input with --password-stdin.");

QByteArray trimmed(const QString& text) {
    return VeltranoService::trimSpaces(text.toUtf8()).toByteArray();
}

// Longer than any password; a line is read no further, so an endless input takes no more memory.
constexpr qsizetype kLongestPassword = 65536;

// One line without its line end (LF or CR LF), of at most kLongestPassword bytes and its CR: a
// longer one comes back longer than that and unfinished. Nothing when not even an empty line could
// be read. The buffer that held the password is cleared before it is freed.
std::optional<QByteArray> readLine(std::FILE* input) {
    QByteArray buffer(kLongestPassword + 2, '\0');
    qsizetype length = 0;
    int byte = EOF;
    while (length < buffer.size() && (byte = std::getc(input)) != EOF && byte != '\n')
        buffer[length++] = char(byte);
    std::optional<QByteArray> line;
    if (!std::ferror(input) && (length > 0 || byte == '\n')) {
        line = buffer.first(length);
        if (byte == '\n' && line->endsWith('\r'))
            line->chop(1);
    }
    explicit_bzero(buffer.data(), std::size_t(buffer.size()));
    return line;
}

CredentialsRefusal refused(QString reason) {
    return {std::move(reason), false};
}

CredentialsRefusal usageError(QString reason) {
    return {std::move(reason), true};
}

} // namespace

CredentialsReader::CredentialsReader(std::optional<QString> user, bool passwordFromStandardInput)
    : m_user(std::move(user))
    , m_passwordFromStandardInput(passwordFromStandardInput) {}

CredentialsReading CredentialsReader::read() {
    std::optional<QByteArray> password;
    if (m_passwordFromStandardInput) {
        std::variant<QByteArray, CredentialsRefusal> line = passwordFromStandardInput();
        if (auto* refusal = std::get_if<CredentialsRefusal>(&line))
            return std::move(*refusal);
        password = std::get<QByteArray>(std::move(line));
        if (m_user)
            return ScriptedCredentials{trimmed(*m_user), *password};
    }
    const RememberedReading remembered =
        readRememberedCredentialsWaiting(!password, kCredentialStoreWait);
    if (remembered.storeHeld)
        return refused(QStringLiteral("Another program is holding the settings store, so what is "
                                      "remembered could not be read. ") +
                       kUseOptions);
    const QByteArray rememberedUser = trimmed(remembered.credentials.userName);
    const QByteArray user = m_user ? trimmed(*m_user) : rememberedUser;
    if (user.isEmpty())
        return refused(QStringLiteral("No user name is remembered. ") + kUseOptions);
    if (password)
        return ScriptedCredentials{user, *password};
    if (!remembered.answered)
        return refused(QStringLiteral("The keyring did not answer within %1 s. ")
                           .arg(kCredentialStoreWait.count()) +
                       kUseOptions);
    // The remembered password belongs to the remembered user name; it is never sent with another.
    const QByteArray rememberedPassword = trimmed(remembered.credentials.password);
    if (rememberedPassword.isEmpty() || user != rememberedUser)
        return refused(QStringLiteral("No password is remembered for this user name. ") +
                       kUseOptions);
    return ScriptedCredentials{user, rememberedPassword};
}

std::variant<QByteArray, CredentialsRefusal> CredentialsReader::passwordFromStandardInput() {
    std::optional<QByteArray> line;
    {
        const EndAtOnceOnInterrupt whileWaitingForTheLine;
        line = readLine(stdin);
    }
    if (!line)
        return usageError(QStringLiteral("No password could be read from the standard input."));
    if (line->size() > kLongestPassword)
        return usageError(
            QStringLiteral("The password on the standard input is longer than %1 bytes.")
                .arg(kLongestPassword));
    QByteArray password = VeltranoService::trimSpaces(*line).toByteArray();
    if (password.isEmpty())
        return usageError(QStringLiteral("The password on the standard input is empty."));
    return password;
}

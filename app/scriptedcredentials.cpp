/*
 * Gathers the user name and password for a scripted command from --user, the standard input and
 * the remembered credentials. read() is the entry point; when it returns nothing, the reason and
 * whether it is a usage error are left in m_refusal through refuse(). Problems with the standard
 * input count as usage errors, and problems with remembered credentials do not.
 */
#include "app/scriptedcredentials.h"

#include "service/replylines.h"
#include "settings/credentialstore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QString kUseOptions = QStringLiteral(
    "Give the user name with --user and the password on the standard input with --password-stdin.");

QByteArray trimmed(const QString& text) {
    return VeltranoService::trimSpaces(text.toUtf8()).toByteArray();
}

// One line without its line end (LF or CR LF); nothing when not even an empty line could be read.
// The buffer that held the password is cleared before it is freed.
std::optional<QByteArray> readLine(std::FILE* input) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = getline(&buffer, &capacity, input);
    std::optional<QByteArray> line;
    // getline() returns -1 at end of input or on error, so empty input gives nothing, while a lone
    // line feed gives an empty line. "secret\r\n" becomes "secret".
    if (length >= 0) {
        line = QByteArray(buffer, length);
        if (line->endsWith('\n'))
            line->chop(1);
        if (line->endsWith('\r'))
            line->chop(1);
    }
    // Clears the whole allocated capacity, not only the bytes read.
    if (buffer)
        explicit_bzero(buffer, capacity);
    std::free(buffer);
    return line;
}

} // namespace

CredentialsReader::CredentialsReader(std::optional<QString> user, bool passwordFromStandardInput)
    : m_user(std::move(user))
    , m_passwordFromStandardInput(passwordFromStandardInput) {}

std::optional<ScriptedCredentials> CredentialsReader::read() {
    std::optional<QByteArray> password;
    // With both a password on the standard input and --user, the remembered credentials are never
    // read.
    if (m_passwordFromStandardInput) {
        password = passwordFromStandardInput();
        if (!password)
            return std::nullopt;
        if (m_user)
            return ScriptedCredentials{trimmed(*m_user), *password};
    }
    const RememberedReading remembered =
        readRememberedCredentialsUnchanged(!password, kCredentialStoreWait);
    const QByteArray rememberedUser = trimmed(remembered.credentials.userName);
    // A user name from --user wins over the remembered one.
    const QByteArray user = m_user ? trimmed(*m_user) : rememberedUser;
    if (user.isEmpty())
        return refuse(QStringLiteral("No user name is remembered. ") + kUseOptions, false);
    if (password)
        return ScriptedCredentials{user, *password};
    if (!remembered.answered)
        return refuse(QStringLiteral("The keyring did not answer within %1 s. ")
                              .arg(kCredentialStoreWait.count()) +
                          kUseOptions,
                      false);
    // The remembered password belongs to the remembered user name; it is never sent with another.
    const QByteArray rememberedPassword = trimmed(remembered.credentials.password);
    // For example, --user bob while alice is remembered is refused, even when alice has a password
    // stored.
    if (rememberedPassword.isEmpty() || user != rememberedUser)
        return refuse(
            QStringLiteral("No password is remembered for this user name. ") + kUseOptions, false);
    return ScriptedCredentials{user, rememberedPassword};
}

std::optional<QByteArray> CredentialsReader::passwordFromStandardInput() {
    const std::optional<QByteArray> line = readLine(stdin);
    if (!line) {
        refuse(QStringLiteral("No password could be read from the standard input."), true);
        return std::nullopt;
    }
    QByteArray password = VeltranoService::trimSpaces(*line).toByteArray();
    // A line that trims to nothing is refused like a missing one.
    if (password.isEmpty()) {
        refuse(QStringLiteral("The password on the standard input is empty."), true);
        return std::nullopt;
    }
    return password;
}

// Always returns nothing, so callers can return its result directly.
std::optional<ScriptedCredentials> CredentialsReader::refuse(QString reason, bool usageError) {
    m_refusal = {std::move(reason), usageError};
    return std::nullopt;
}

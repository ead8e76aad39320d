#include "app/scriptedcommands.h"

#include "app/commandline.h"
#include "app/displaytext.h"
#include "app/exportfile.h"
#include "app/exportlog.h"
#include "app/interruption.h"
#include "app/scriptedcredentials.h"
#include "app/standardstreams.h"
#include "app/terminalprogress.h"
#include "service/mailingtable.h"
#include "service/protocol.h"
#include "service/recipientexport.h"
#include "transport/postrequest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace {

using namespace VeltranoService;

constexpr int kFailureStatus = 1;
// The list goes out in pieces of about this size.
constexpr qsizetype kOutputChunk = 64 * 1024;

int fail(const QByteArray& reason) {
    std::fputs((reason + '\n').constData(), stderr);
    return kFailureStatus;
}

int fail(const QString& reason) {
    return fail(reason.toLocal8Bit());
}

// The file name as the user gave it, bytes that need not be UTF-8, in quotes.
QByteArray quoted(const QByteArray& fileName) {
    return '"' + fileName + '"';
}

int outputFailure(const char* what, int error) {
    return fail(QStringLiteral("%1 could not be written: %2")
                    .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error))));
}

// Whether the standard output leads to the file or pipe at `path`: /dev/stdout, or the very file
// written in place.
bool isStandardOutput(const QByteArray& path) {
    struct stat output {};
    struct stat file {};
    return fstat(STDOUT_FILENO, &output) == 0 && stat(path.constData(), &file) == 0 &&
           output.st_dev == file.st_dev && output.st_ino == file.st_ino;
}

// The message the window shows for a failed reply, its line breaks as a terminal wants them.
int serviceFailure(const QByteArray& reply) {
    const std::optional<QByteArray> text = serverErrorText(reply);
    const QString shown = textForDisplay(text.value_or(kGenericFailureText), kShownMessageLength);
    return fail(QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
}

// A code or name on one line of the list: a tab would end its field, a line feed its line.
QByteArray oneLineField(QByteArrayView field) {
    return field.toByteArray().replace('\t', ' ').replace('\n', ' ');
}

bool somethingAt(const QByteArray& path) {
    struct stat status {};
    return lstat(path.constData(), &status) == 0 && ownDescriptorNamed(path) < 0;
}

class Command {
public:
    Command(const CommandLine& commandLine, const QByteArray& serviceBaseAddress,
            const Interruption& interruption)
        : m_commandLine(commandLine)
        , m_command(commandLine.command())
        , m_base(serviceBaseAddress)
        , m_interruption(interruption) {}

    std::optional<int> run();

private:
    std::optional<int> list(const ScriptedCredentials& credentials);
    std::optional<int> exportRecipients(const ScriptedCredentials& credentials);
    std::optional<QByteArray> post(const QByteArray& url, const QByteArray& body);
    bool interrupted() const { return m_interruption.signal() != 0; }
    int writeOut(QByteArrayView bytes) const {
        return writeToStandardOutput(bytes, [this] { return interrupted(); });
    }

    const CommandLine& m_commandLine;
    const ScriptedCommand& m_command;
    const QByteArray m_base;
    const Interruption& m_interruption;
};

std::optional<int> Command::run() {
    const bool exporting = m_commandLine.request() == CommandLine::Request::Export;
    // Checked before anything is asked of the keyring or the service.
    if (exporting && !m_command.force && somethingAt(m_command.output))
        return fail(quoted(m_command.output) + " already exists; --force replaces it.");
    CredentialsReader reader(m_command.user, m_command.passwordFromStandardInput);
    const std::optional<ScriptedCredentials> credentials = reader.read();
    if (interrupted())
        return std::nullopt;
    if (!credentials)
        return reader.refusal().usageError ? m_commandLine.refuse(reader.refusal().reason)
                                           : fail(reader.refusal().reason);
    return exporting ? exportRecipients(*credentials) : list(*credentials);
}

std::optional<int> Command::list(const ScriptedCredentials& credentials) {
    const std::optional<QByteArray> reply =
        post(listMailingsUrl(m_base), listMailingsBody(credentials.user, credentials.password));
    if (!reply)
        return std::nullopt;
    if (!isSuccessStatus(replyStatus(*reply)))
        return serviceFailure(*reply);
    const MailingTable table = parseMailingTable(*reply);
    QByteArray lines;
    for (qsizetype slot = 1; slot <= table.mailingCount(); ++slot) {
        lines += oneLineField(table.code(slot).toByteArray().replace('\n', "")) + '\t' +
                 oneLineField(table.name(slot)) + '\n';
        if (lines.size() < kOutputChunk && slot < table.mailingCount())
            continue;
        if (const int error = writeOut(lines); error != 0)
            return interrupted() ? std::nullopt : std::optional(outputFailure("The list", error));
        lines.clear();
    }
    return 0;
}

std::optional<int> Command::exportRecipients(const ScriptedCredentials& credentials) {
    std::optional<QByteArray> reply = post(
        mailingRecipientsUrl(m_base), mailingRecipientsBody(credentials.user, credentials.password,
                                                            m_command.mailingCode, m_command.list));
    if (!reply)
        return std::nullopt;
    // As the window's Download: made in the reply's own buffer, which a failure leaves as it was.
    const QByteArray exportText = recipientExportText(std::move(*reply));
    if (exportText.isEmpty())
        return serviceFailure(*reply);
    const QString failure =
        saveExportFile(m_command.output, exportFileBody(exportText),
                       m_command.force ? ExistingFile::Replace : ExistingFile::Keep,
                       [this] { return interrupted(); });
    // Ctrl+C or SIGTERM while the text was made or written: the old file stays, the signal ends it.
    if (interrupted())
        return std::nullopt;
    if (!failure.isEmpty()) {
        qCWarning(lcExport).noquote() << "Could not save the recipients to"
                                      << QString::fromLocal8Bit(m_command.output) << "-" << failure;
        return fail("The recipients could not be saved to " + quoted(m_command.output) + ": " +
                    failure.toLocal8Bit());
    }
    const QByteArray saved =
        QByteArray::number(savedRecipientCount(exportText)) + " recipients were saved\n";
    // Not among the recipients when they went to the standard output.
    if (isStandardOutput(m_command.output)) {
        std::fputs(saved.constData(), stderr);
        return 0;
    }
    if (const int error = writeOut(saved); error != 0)
        return interrupted() ? std::nullopt
                             : std::optional(outputFailure("The count of saved recipients", error));
    return 0;
}

// The reply, or nothing when an interrupt ended the request.
std::optional<QByteArray> Command::post(const QByteArray& url, const QByteArray& body) {
    TerminalProgress progress;
    QByteArray reply = PostRequest(
        QString::fromUtf8(url), body, kRequestTimeoutSeconds, true,
        [&progress](qint64 received, qint64 total) { progress.setProgress(received, total); });
    if (interrupted())
        return std::nullopt;
    // The network is done with; what follows is output.
    restoreBrokenPipeAction();
    return reply;
}

} // namespace

std::optional<int> runScriptedCommand(const CommandLine& commandLine,
                                      const QByteArray& serviceBaseAddress,
                                      const Interruption& interruption) {
    return Command(commandLine, serviceBaseAddress, interruption).run();
}

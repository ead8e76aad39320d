#include "commands/scriptedcommands.h"

#include "client/recipientsfile.h"
#include "client/requestwatch.h"
#include "client/serviceclient.h"
#include "commands/commandline.h"
#include "commands/interruption.h"
#include "commands/scriptedcredentials.h"
#include "commands/terminalprogress.h"
#include "service/mailingtable.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

using namespace VeltranoService;

constexpr int kFailureStatus = 1;

void printLine(std::FILE* stream, const QString& text) {
    std::fputs((text + '\n').toLocal8Bit().constData(), stream);
}

int fail(const QString& reason) {
    printLine(stderr, reason);
    return kFailureStatus;
}

// The window's message for a failure of the service, its line breaks as a terminal wants them;
// nothing for an interrupted one.
int fail(const Failure& failure) {
    if (failure.isCancelled())
        return kFailureStatus;
    return fail(QString(failure.userText())
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .trimmed());
}

// A code or name on one line of the list: a tab would end its field, a line feed its line.
QByteArray oneLineField(QByteArrayView field) {
    return field.toByteArray().replace('\t', ' ').replace('\n', ' ');
}

bool somethingAt(const QString& path) {
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0;
}

class Command : private RequestWatch {
public:
    Command(const CommandLine& commandLine, const QByteArray& serviceBaseAddress,
            const Interruption& interruption)
        : m_commandLine(commandLine)
        , m_command(commandLine.command())
        , m_client(serviceBaseAddress, *this)
        , m_interruption(interruption) {}

    int run();

private:
    int list(const SignIn& signIn);
    int exportRecipients(const SignIn& signIn);

    bool cancelled() const override { return m_interruption.signal() != 0; }
    void requestStarts() override { m_progress.emplace(); }
    void requestProgress(qint64 received, qint64 total) override {
        m_progress->setProgress(received, total);
    }
    void requestEnds() override { m_progress.reset(); }

    const CommandLine& m_commandLine;
    const ScriptedCommand& m_command;
    ServiceClient m_client;
    const Interruption& m_interruption;
    std::optional<TerminalProgress> m_progress;
};

int Command::run() {
    const bool exporting = m_commandLine.request() == CommandLine::Request::Export;
    // Checked before anything is asked of the keyring or the service.
    if (exporting && !m_command.force && somethingAt(m_command.output))
        return fail(QStringLiteral("\"%1\" already exists; --force replaces it.")
                        .arg(QDir::toNativeSeparators(m_command.output)));
    CredentialsReader reader(m_command.user, m_command.passwordFromStandardInput);
    const std::optional<ScriptedCredentials> credentials = reader.read();
    if (cancelled())
        return fail(Failure::cancelled());
    if (!credentials)
        return reader.refusal().usageError ? m_commandLine.refuse(reader.refusal().reason)
                                           : fail(reader.refusal().reason);
    const SignIn signIn{credentials->user, credentials->password};
    return exporting ? exportRecipients(signIn) : list(signIn);
}

int Command::list(const SignIn& signIn) {
    const Outcome<MailingTable> table = m_client.loadMailings(signIn);
    if (!table.succeeded())
        return fail(table.failure());
    for (qsizetype slot = 1; slot <= table.value().mailingCount(); ++slot) {
        const QByteArray line =
            oneLineField(table.value().code(slot).toByteArray().replace('\n', "")) + '\t' +
            oneLineField(table.value().name(slot)) + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    }
    if (std::fflush(stdout) != 0)
        return fail(QStringLiteral("The list could not be written: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return 0;
}

int Command::exportRecipients(const SignIn& signIn) {
    const Outcome<QByteArray> exportText =
        m_client.fetchRecipients(signIn, m_command.mailingCode, m_command.list);
    if (!exportText.succeeded())
        return fail(exportText.failure());
    const Outcome<qint64> saved = saveRecipients(m_command.output, exportText.value());
    if (!saved.succeeded())
        return fail(saved.failure().userText());
    printLine(stdout, savedRecipientsText(saved.value()));
    return 0;
}

} // namespace

int runScriptedCommand(const CommandLine& commandLine, const QByteArray& serviceBaseAddress,
                       const Interruption& interruption) {
    return Command(commandLine, serviceBaseAddress, interruption).run();
}

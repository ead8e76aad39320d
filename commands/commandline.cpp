#include "commands/commandline.h"

#include "service/replylines.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

// What command-line programs conventionally return for a line they cannot use.
constexpr int kUsageStatus = 2;

const QString kDescription = QStringLiteral(
    "Saves who read or clicked your Veltrano mailings to a text file.\n"
    "Without a command it opens the window; the commands need no window and no display:\n"
    "\n"
    "  list    [--user NAME] [--password-stdin | --password-file FILE]\n"
    "          Prints your mailings, one a line: the code, a tab and the name.\n"
    "  export  --mailing CODE (--who-read | --who-clicked) --output FILE\n"
    "          [--user NAME] [--password-stdin | --password-file FILE] [--force]\n"
    "          Saves who read or who clicked the mailing to FILE, as the window's Download.\n"
    "\n"
    "The user name and password are the remembered ones unless --user and --password-stdin\n"
    "(one line of the standard input) or --password-file give them; at a terminal, what is\n"
    "neither given nor remembered is asked for. Exit status: 0 done, 1 the service or the file\n"
    "failed (the reason is on the standard error), 2 a wrong command line.");

// Bytes that are no UTF-8 stand as lone low surrogates U+DC80..U+DCFF (Python's
// "surrogateescape"), which no valid UTF-8 gives, so a file name comes back byte for byte.
constexpr char16_t kEscapedByte = 0xDC00;

// The length of the valid UTF-8 sequence at `at`, 0 when there is none.
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) {
        return uchar(bytes[at + i]);
    };
    const auto follows = [&](qsizetype i) {
        return at + i < bytes.size() && (byte(i) & 0xC0) == 0x80;
    };
    if (byte(0) < 0x80)
        return 1;
    if (byte(0) >= 0xC2 && byte(0) <= 0xDF)
        return follows(1) ? 2 : 0;
    if (byte(0) >= 0xE0 && byte(0) <= 0xEF && follows(1) && follows(2)) {
        const bool overlong = byte(0) == 0xE0 && byte(1) < 0xA0;
        const bool surrogate = byte(0) == 0xED && byte(1) >= 0xA0;
        return overlong || surrogate ? 0 : 3;
    }
    if (byte(0) >= 0xF0 && byte(0) <= 0xF4 && follows(1) && follows(2) && follows(3)) {
        const bool overlong = byte(0) == 0xF0 && byte(1) < 0x90;
        const bool beyond = byte(0) == 0xF4 && byte(1) >= 0x90;
        return overlong || beyond ? 0 : 4;
    }
    return 0;
}

QString escapedArgument(QByteArrayView bytes) {
    QString text;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (const qsizetype length = utf8SequenceAt(bytes, at); length > 0) {
            text += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        } else {
            text += QChar(char16_t(kEscapedByte + uchar(bytes[at++])));
        }
    }
    return text;
}

QByteArray argumentBytes(const QString& text) {
    QByteArray bytes;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        // The low half of a pair is taken with its high half below, so it never stands here.
        if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF) {
            bytes += char(unit - kEscapedByte);
        } else {
            const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            bytes += text.sliced(at, length).toUtf8();
            at += length - 1;
        }
    }
    return bytes;
}

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(escapedArgument(argv[i]));
    return arguments;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

QString dashed(const QCommandLineOption& option) {
    return QStringLiteral("--") + option.names().constLast();
}

QList<QCommandLineOption> exportKindOptions() {
    QList<QCommandLineOption> options;
    for (const VeltranoService::ExportKind& kind : VeltranoService::kExportKinds)
        options.append(
            QCommandLineOption(QString::fromUtf8(kind.option), QString::fromUtf8(kind.optionHelp)));
    return options;
}

// "--a or --b", "--a, --b or --c".
QString eitherOf(const QList<QCommandLineOption>& options) {
    QStringList names;
    for (const QCommandLineOption& option : options)
        names.append(dashed(option));
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

} // namespace

CommandLine::CommandLine(int argc, char** argv)
    : m_help({QStringLiteral("h"), QStringLiteral("help")},
             QStringLiteral("Shows this help and exits."))
    , m_version({QStringLiteral("v"), QStringLiteral("version")},
                QStringLiteral("Shows the version and exits."))
    , m_user(QStringLiteral("user"), QStringLiteral("The Veltrano user name."),
             QStringLiteral("NAME"))
    , m_passwordStdin(QStringLiteral("password-stdin"),
                      QStringLiteral("Reads the password from the first line of the standard "
                                     "input."))
    , m_passwordFile(QStringLiteral("password-file"),
                     QStringLiteral("Reads the password from the first line of FILE, which only "
                                    "you may read or change."),
                     QStringLiteral("FILE"))
    , m_mailing(QStringLiteral("mailing"),
                QStringLiteral("export: the mailing's code, as list prints it."),
                QStringLiteral("CODE"))
    , m_kinds(exportKindOptions())
    , m_output(QStringLiteral("output"), QStringLiteral("export: the file to save to."),
               QStringLiteral("FILE"))
    , m_force(QStringLiteral("force"), QStringLiteral("export: replaces an existing FILE.")) {
    m_parser.setApplicationDescription(kDescription);
    for (const QCommandLineOption* option :
         QList<const QCommandLineOption*>{&m_help, &m_version, &m_user, &m_passwordStdin,
                                          &m_passwordFile} +
             exportOptions())
        m_parser.addOption(*option);
    m_parser.addPositionalArgument(QStringLiteral("command"),
                                   QStringLiteral("list or export; none opens the window."),
                                   QStringLiteral("[list | export]"));
    const QStringList arguments = argumentsOf(argc, argv);
    m_programName = QFileInfo(arguments.value(0, QStringLiteral("veltrano-helper"))).fileName();
    m_request = read(arguments);
}

CommandLine::Request CommandLine::read(const QStringList& arguments) {
    // parse(), not process(): process() needs an application object and exits with status 1.
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText();
        return Request::Refuse;
    }
    if (m_parser.isSet(m_help))
        return Request::ShowHelp;
    if (m_parser.isSet(m_version))
        return Request::ShowVersion;
    const QStringList positional = m_parser.positionalArguments();
    if (positional.size() > 1) {
        m_error = QStringLiteral("Unexpected argument '%1'.").arg(positional.at(1));
        return Request::Refuse;
    }
    if (positional.isEmpty()) {
        if (refusesOptions(
                QList<const QCommandLineOption*>{&m_user, &m_passwordStdin, &m_passwordFile} +
                    exportOptions(),
                QStringLiteral("the window")))
            return Request::Refuse;
        return Request::OpenWindow;
    }
    return readCommand(positional.first());
}

CommandLine::Request CommandLine::readCommand(const QString& name) {
    if (name != QLatin1String("list") && name != QLatin1String("export")) {
        m_error = QStringLiteral("Unknown command '%1'.").arg(name);
        return Request::Refuse;
    }
    if (m_parser.isSet(m_user)) {
        const std::optional<QString> user = singleValue(m_user);
        if (!user)
            return Request::Refuse;
        if (VeltranoService::trimSpaces(user->toUtf8()).isEmpty()) {
            m_error = QStringLiteral("The user name is empty.");
            return Request::Refuse;
        }
        // Bytes that are no UTF-8 read as U+FFFD, as in the window's box.
        m_command.user = QString::fromUtf8(argumentBytes(*user));
    }
    m_command.passwordFromStandardInput = m_parser.isSet(m_passwordStdin);
    if (!readPasswordFile())
        return Request::Refuse;
    return name == QLatin1String("list") ? readList() : readExport();
}

bool CommandLine::readPasswordFile() {
    if (!m_parser.isSet(m_passwordFile))
        return true;
    if (m_command.passwordFromStandardInput) {
        m_error = QStringLiteral("The options --password-stdin and --password-file exclude each "
                                 "other.");
        return false;
    }
    const std::optional<QString> file = singleValue(m_passwordFile);
    if (!file)
        return false;
    if (file->isEmpty()) {
        m_error = QStringLiteral("The password file name is empty.");
        return false;
    }
    m_command.passwordFile = argumentBytes(*file);
    return true;
}

CommandLine::Request CommandLine::readList() {
    if (refusesOptions(exportOptions(), QStringLiteral("the list command")))
        return Request::Refuse;
    return Request::List;
}

CommandLine::Request CommandLine::readExport() {
    const auto given = [this](const QCommandLineOption& kind) {
        return m_parser.isSet(kind);
    };
    const auto kind = std::find_if(m_kinds.cbegin(), m_kinds.cend(), given);
    if (kind == m_kinds.cend() || std::count_if(m_kinds.cbegin(), m_kinds.cend(), given) > 1) {
        m_error = QStringLiteral("The export command needs either %1.").arg(eitherOf(m_kinds));
        return Request::Refuse;
    }
    const std::optional<QString> code = singleValue(m_mailing);
    const std::optional<QString> output = code ? singleValue(m_output) : std::nullopt;
    if (!code || !output)
        return Request::Refuse;
    if (code->isEmpty() || output->isEmpty()) {
        m_error = code->isEmpty() ? QStringLiteral("The mailing code is empty.")
                                  : QStringLiteral("The output file name is empty.");
        return Request::Refuse;
    }
    m_command.mailingCode = argumentBytes(*code);
    m_command.list = VeltranoService::kExportKinds.at(std::size_t(kind - m_kinds.cbegin())).list;
    m_command.output = argumentBytes(*output);
    m_command.force = m_parser.isSet(m_force);
    return Request::Export;
}

std::optional<QString> CommandLine::singleValue(const QCommandLineOption& option) {
    const QStringList values = m_parser.values(option);
    if (values.size() == 1)
        return values.first();
    m_error = values.isEmpty()
                  ? QStringLiteral("The export command needs %1 %2.")
                        .arg(dashed(option), option.valueName())
                  : QStringLiteral("The option %1 is given more than once.").arg(dashed(option));
    return std::nullopt;
}

QList<const QCommandLineOption*> CommandLine::exportOptions() const {
    QList<const QCommandLineOption*> options{&m_mailing};
    for (const QCommandLineOption& kind : m_kinds)
        options.append(&kind);
    return options << &m_output << &m_force;
}

bool CommandLine::refusesOptions(const QList<const QCommandLineOption*>& options,
                                 const QString& where) {
    for (const QCommandLineOption* option : options) {
        if (m_parser.isSet(*option)) {
            m_error =
                QStringLiteral("The option %1 does not belong to %2.").arg(dashed(*option), where);
            return true;
        }
    }
    return false;
}

QString CommandLine::usage() const {
    // Without an application object Qt cannot know the program's name and writes a placeholder.
    return m_parser.helpText().replace(QStringLiteral("<executable_name>"), m_programName);
}

int CommandLine::refuse(const QString& reason) const {
    print(stderr, m_programName + QStringLiteral(": ") + reason + QStringLiteral("\n\n") + usage());
    return kUsageStatus;
}

int CommandLine::answer() const {
    switch (m_request) {
    case Request::ShowHelp:
        print(stdout, usage());
        return 0;
    case Request::ShowVersion:
        print(stdout, QCoreApplication::applicationName() + ' ' +
                          QCoreApplication::applicationVersion() + '\n');
        return 0;
    case Request::Refuse:
        return refuse(m_error);
    case Request::OpenWindow:
    case Request::List:
    case Request::Export:
        break;
    }
    return 0;
}

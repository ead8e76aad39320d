/*
 * Turns the program's arguments into a Request and, for list and export, a ScriptedCommand; it
 * also prints the help, the version and refusals itself. The constructor builds every option, adds
 * them to one QCommandLineParser and calls read(). read() settles parse errors, help and version
 * first. It then checks the command word and hands on to readCommand(), which reads the shared
 * options before readList() or readExport(). Every path that returns Refuse leaves its reason in
 * m_error. Arguments are escaped by escapedArgument() so bytes that are not UTF-8 survive parsing,
 * and argumentBytes() turns a value back into the exact bytes of the line.
 */
#include "commands/commandline.h"

#include "commands/failuremessage.h"
#include "commands/utf8sequence.h"
#include "service/replylines.h"
#include "translations/language.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// What command-line programs conventionally return for a line they cannot use.
constexpr int kUsageStatus = 2;
// And for an answer they could not write.
constexpr int kFailureStatus = 1;

// Qt's usage line, which Qt's own translations translate.
constexpr char kQtUsageLine[] = "Usage: %1";

// A year: longer than anyone waits, short enough for any timer.
constexpr double kLongestMaxTime = 365.0 * 24 * 60 * 60;

// Translated where the help is made.
constexpr char kDescription[] = QT_TRANSLATE_NOOP(
    "CommandLine",
    "Saves who read or clicked your Veltrano mailings to a text file.\n"
    "Without a command it opens the window; the commands need no window and no display:\n"
    "\n"
    "  list    [--json] [--user NAME] [--password-stdin | --password-file FILE]\n"
    "          Prints your mailings, one a line: the code, a tab and the name.\n"
    "  export  --mailing CODE (--who-read | --who-clicked) --output FILE\n"
    "          [--user NAME] [--password-stdin | --password-file FILE] [--force]\n"
    "          Saves who read or who clicked the mailing to FILE, as the window's Download;\n"
    "          --output - writes it to the standard output.\n"
    "\n"
    "Both commands also take --max-time SECONDS, -q (--quiet) and -v (--verbose).\n"
    "The user name and password are the remembered ones unless --user and --password-stdin\n"
    "(one line of the standard input) or --password-file give them; at a terminal, what is\n"
    "neither given nor remembered is asked for. Exit status: 0 done, 1 the service or the file\n"
    "failed or --max-time passed (the reason is on the standard error), 2 a wrong command line.");

// Bytes that are no UTF-8 stand as lone low surrogates U+DC80..U+DCFF (Python's
// "surrogateescape"), which no valid UTF-8 gives, so a file name comes back byte for byte.
constexpr char16_t kEscapedByte = 0xDC00;

// Walks the bytes, appending each whole sequence that utf8SequenceAt() accepts as UTF-8 and
// escaping every other byte on its own. For example, a byte 0xE9 that starts no accepted sequence
// becomes the single unit U+DCE9.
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

// Undoes escapedArgument(): a unit in U+DC80..U+DCFF becomes its low byte, for example U+DCE9
// gives 0xE9, and everything else is encoded as UTF-8.
QByteArray argumentBytes(const QString& text) {
    QByteArray bytes;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        // The low half of a pair is taken with its high half below, so it never stands here.
        if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF) {
            bytes += char(unit - kEscapedByte);
        } else {
            // A high surrogate is encoded together with the unit after it, so toUtf8() sees a
            // whole code point; `at` then skips that partner. A high surrogate that ends the text
            // is encoded alone.
            const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            bytes += text.sliced(at, length).toUtf8();
            at += length - 1;
        }
    }
    return bytes;
}

// argv[0] is kept as the first entry, as QCommandLineParser::parse() expects the program name
// there.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(escapedArgument(argv[i]));
    return arguments;
}

// Converts to the local 8-bit encoding; printAnswer() learns of a failed write only through
// fflush() and ferror().
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The last name is the long one wherever the options here list two, so -h/--help is shown as
// "--help".
QString dashed(const QCommandLineOption& option) {
    return QStringLiteral("--") + option.names().constLast();
}

// One flag option per table entry, in the table's order, so an option's index in m_kinds is its
// entry's index in kExportKinds, as readExport() relies on.
QList<QCommandLineOption> exportKindOptions() {
    QList<QCommandLineOption> options;
    for (const VeltranoService::ExportKind& kind : VeltranoService::kExportKinds)
        options.append(
            QCommandLineOption(QString::fromUtf8(kind.option),
                               QCoreApplication::translate("CommandLine", kind.optionHelp)));
    return options;
}

// "--a or --b", "--a, --b or --c".
QString eitherOf(const QList<QCommandLineOption>& options) {
    // With names a and b, the join of the remaining single name is just "--a", giving "--a or
    // --b".
    QStringList names;
    for (const QCommandLineOption& option : options)
        names.append(dashed(option));
    const QString last = names.takeLast();
    //: The last two of a list of options, as in "--a, --b or --c".
    return CommandLine::tr("%1 or %2").arg(names.join(QStringLiteral(", ")), last);
}

} // namespace

// Every tr() text here is translated in whatever language is loaded at construction, which is why
// answer() builds a second CommandLine once the translations are in place.
CommandLine::CommandLine(int argc, char** argv)
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, tr("Shows this help and exits."))
    , m_version({QStringLiteral("V"), QStringLiteral("version")},
                tr("Shows the version and exits."))
    , m_user(QStringLiteral("user"), tr("The Veltrano user name."), QStringLiteral("NAME"))
    , m_passwordStdin(QStringLiteral("password-stdin"),
                      tr("Reads the password from the first line of the standard input."))
    , m_passwordFile(QStringLiteral("password-file"),
                     tr("Reads the password from the first line of FILE, which only "
                        "you may read or change."),
                     QStringLiteral("FILE"))
    , m_verbose({QStringLiteral("v"), QStringLiteral("verbose")},
                tr("Shows each request (address, HTTP status, size and time) and the "
                   "log's warnings on the standard error."))
    , m_quiet({QStringLiteral("q"), QStringLiteral("quiet")},
              tr("Prints no count of saved recipients and no progress."))
    , m_maxTime(QStringLiteral("max-time"),
                tr("Gives up when the service has not finished within SECONDS, "
                   "counted from the first request to the saved file."),
                QStringLiteral("SECONDS"))
    , m_json(QStringLiteral("json"),
             tr("list: prints the mailings as one JSON array of {\"code\", \"name\"} "
                "objects, the texts exact."))
    , m_mailing(QStringLiteral("mailing"), tr("export: the mailing's code, as list prints it."),
                QStringLiteral("CODE"))
    , m_kinds(exportKindOptions())
    , m_output(QStringLiteral("output"),
               tr("export: the file to save to; - for the standard output."),
               QStringLiteral("FILE"))
    , m_force(QStringLiteral("force"), tr("export: replaces an existing FILE."))
    , m_argc(argc)
    , m_argv(argv) {
    m_parser.setApplicationDescription(tr(kDescription));
    // The order of addOption() calls is the order of the options in the help.
    for (const QCommandLineOption* option :
         QList<const QCommandLineOption*>{&m_help, &m_version, &m_user, &m_passwordStdin,
                                          &m_passwordFile, &m_verbose, &m_quiet, &m_maxTime,
                                          &m_json} +
             exportOptions())
        m_parser.addOption(*option);
    m_parser.addPositionalArgument(QStringLiteral("command"),
                                   tr("list or export; none opens the window."),
                                   QStringLiteral("[list | export]"));
    const QStringList arguments = argumentsOf(argc, argv);
    // Only the file name is kept: "/opt/bin/veltrano-helper" becomes "veltrano-helper". With argc
    // 0 the default name stands in.
    m_programName = QFileInfo(arguments.value(0, QStringLiteral("veltrano-helper"))).fileName();
    // Runs last, once every option is added to m_parser.
    m_request = read(arguments);
}

// Help and version are checked before the command word, so "frobnicate --help" still shows the
// help.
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
    // Only one command word is allowed: "list extra" is refused, naming 'extra'.
    if (positional.size() > 1) {
        m_error = tr("Unexpected argument '%1'.").arg(positional.at(1));
        return Request::Refuse;
    }
    if (positional.isEmpty()) {
        // Without a command, the first command option given, in this list's order, is named in the
        // refusal.
        if (refusesOptions(QList<const QCommandLineOption*>{&m_user, &m_passwordStdin,
                                                            &m_passwordFile, &m_verbose, &m_quiet,
                                                            &m_maxTime, &m_json} +
                               exportOptions(),
                           tr("The option %1 does not belong to the window.")))
            return Request::Refuse;
        return Request::OpenWindow;
    }
    return readCommand(positional.first());
}

// Reads the options both commands share, then leaves the command's own options to readList() or
// readExport().
CommandLine::Request CommandLine::readCommand(const QString& name) {
    if (name != QLatin1String("list") && name != QLatin1String("export")) {
        m_error = tr("Unknown command '%1'.").arg(name);
        return Request::Refuse;
    }
    if (m_parser.isSet(m_user)) {
        const std::optional<QString> user = singleValue(m_user);
        if (!user)
            return Request::Refuse;
        // A name made only of spaces, as trimSpaces() judges it on the UTF-8 bytes, counts as
        // empty.
        if (VeltranoService::trimSpaces(user->toUtf8()).isEmpty()) {
            m_error = tr("The user name is empty.");
            return Request::Refuse;
        }
        // Bytes that are no UTF-8 read as U+FFFD, as in the window's box.
        m_command.user = QString::fromUtf8(argumentBytes(*user));
    }
    m_command.passwordFromStandardInput = m_parser.isSet(m_passwordStdin);
    if (!readPasswordFile())
        return Request::Refuse;
    m_command.verbose = m_parser.isSet(m_verbose);
    m_command.quiet = m_parser.isSet(m_quiet);
    if (m_parser.isSet(m_maxTime) && !readMaxTime())
        return Request::Refuse;
    return name == QLatin1String("list") ? readList() : readExport();
}

// Returns true when the option is absent. The name is kept as raw bytes, since a file name need
// not be UTF-8.
bool CommandLine::readPasswordFile() {
    if (!m_parser.isSet(m_passwordFile))
        return true;
    if (m_command.passwordFromStandardInput) {
        m_error = tr("The options --password-stdin and --password-file exclude each other.");
        return false;
    }
    const std::optional<QString> file = singleValue(m_passwordFile);
    if (!file)
        return false;
    if (file->isEmpty()) {
        m_error = tr("The password file name is empty.");
        return false;
    }
    m_command.passwordFile = argumentBytes(*file);
    return true;
}

CommandLine::Request CommandLine::readList() {
    // The export options would otherwise be silently ignored by list.
    if (refusesOptions(exportOptions(), tr("The option %1 does not belong to the list command.")))
        return Request::Refuse;
    m_command.json = m_parser.isSet(m_json);
    return Request::List;
}

CommandLine::Request CommandLine::readExport() {
    if (refusesOptions({&m_json}, tr("The option %1 does not belong to the export command.")))
        return Request::Refuse;
    const auto given = [this](const QCommandLineOption& kind) {
        return m_parser.isSet(kind);
    };
    const auto kind = std::find_if(m_kinds.cbegin(), m_kinds.cend(), given);
    // Both no kind and two kinds get the same message naming every kind.
    if (kind == m_kinds.cend() || std::count_if(m_kinds.cbegin(), m_kinds.cend(), given) > 1) {
        m_error = tr("The export command needs either %1.").arg(eitherOf(m_kinds));
        return Request::Refuse;
    }
    const std::optional<QString> code = singleValue(m_mailing);
    // The output is read only after the code is found, so m_error names the first thing missing,
    // the mailing before the output.
    const std::optional<QString> output = code ? singleValue(m_output) : std::nullopt;
    if (!code || !output)
        return Request::Refuse;
    if (code->isEmpty() || output->isEmpty()) {
        // When both are empty, only the mailing code is named.
        m_error = code->isEmpty() ? tr("The mailing code is empty.")
                                  : tr("The output file name is empty.");
        return Request::Refuse;
    }
    m_command.mailingCode = argumentBytes(*code);
    // The iterator's distance from the start of m_kinds is its index in the table, as
    // exportKindOptions() keeps the same order.
    m_command.list = VeltranoService::kExportKinds.at(std::size_t(kind - m_kinds.cbegin())).list;
    m_command.output = argumentBytes(*output);
    m_command.force = m_parser.isSet(m_force);
    return Request::Export;
}

bool CommandLine::readMaxTime() {
    const std::optional<QString> text = singleValue(m_maxTime);
    if (!text)
        return false;
    bool isNumber = false;
    const double seconds = text->toDouble(&isNumber);
    // Written as a negated range so NaN, which fails every comparison, is refused too; infinity
    // fails the upper bound of one year.
    if (!isNumber || !(seconds > 0 && seconds <= kLongestMaxTime)) {
        //: 0.5 as the option takes it, with a point in any language.
        m_error = tr("The option --max-time needs a number of seconds above 0, such as 30 or 0.5.");
        return false;
    }
    // Rounded up to whole milliseconds: 0.5 gives 500 ms, and 0.0004 gives 1 ms rather than 0, so
    // a tiny positive limit never becomes none.
    m_command.maxTime = std::chrono::milliseconds(qint64(std::ceil(seconds * 1000)));
    m_command.maxTimeSeconds = seconds;
    return true;
}

std::optional<QString> CommandLine::singleValue(const QCommandLineOption& option) {
    const QStringList values = m_parser.values(option);
    if (values.size() == 1)
        return values.first();
    // No value reads as missing and two or more as repeated; for example, "--mailing a --mailing
    // b" is refused as given more than once.
    m_error = values.isEmpty()
                  ? tr("The export command needs %1 %2.").arg(dashed(option), option.valueName())
                  : tr("The option %1 is given more than once.").arg(dashed(option));
    return std::nullopt;
}

QList<const QCommandLineOption*> CommandLine::exportOptions() const {
    QList<const QCommandLineOption*> options{&m_mailing};
    for (const QCommandLineOption& kind : m_kinds)
        options.append(&kind);
    // The mailing, then the kinds, then the output and force, matching the help's order.
    return options << &m_output << &m_force;
}

bool CommandLine::refusesOptions(const QList<const QCommandLineOption*>& options,
                                 const QString& refusal) {
    for (const QCommandLineOption* option : options) {
        if (m_parser.isSet(*option)) {
            // Copies the refusal so its %1 can be filled with the first option given, in the
            // list's order.
            m_error = QString(refusal).arg(dashed(*option));
            return true;
        }
    }
    return false;
}

QString CommandLine::usage() const {
    // Qt's usage line names the program by the whole of argv[0]; the help names it as it was run.
    const QString named = QCoreApplication::arguments().constFirst();
    // The offset of %1 in the translated usage line is where Qt's help text starts naming the
    // program. It is replaced only when the name is really found there: "Usage:
    // /opt/bin/veltrano-helper" becomes "Usage: veltrano-helper".
    const qsizetype at = QCommandLineParser::tr(kQtUsageLine).indexOf(QLatin1String("%1"));
    QString text = m_parser.helpText();
    if (at >= 0 && QStringView(text).sliced(at).startsWith(named))
        text.replace(at, named.size(), m_programName);
    return text;
}

// An answer that the standard output did not take is a failure, as with GNU tools.
int CommandLine::printAnswer(const QString& text) const {
    print(stdout, text);
    // A write error can show only at the flush, or be left on the stream by an earlier fputs();
    // either one fails the answer.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    // errno is read at once, before printFailure() can change it.
    const int error = errno;
    printFailure(tr("the answer could not be written: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(error)))
                     .toUtf8());
    return kFailureStatus;
}

int CommandLine::refuse(const QString& reason) const {
    // The reason comes first, then the hint; the hint names kProgramName and not the name the
    // program was run by.
    printFailure((reason + u'\n' +
                  tr("Try '%1 --help' for more information.").arg(QLatin1String(kProgramName)))
                     .toUtf8());
    return kUsageStatus;
}

// Help and refusal texts are already made at construction; here they are made again in the user's
// language.
int CommandLine::answer() const {
    // Only the help and a refusal have words to translate: the version stays quick.
    if (m_request != Request::ShowHelp && m_request != Request::Refuse)
        return answerAsRead();
    // The texts are made as the line is read: it is read again in the user's language.
    const TranslatedApplication inLanguage(m_argv);
    return CommandLine(m_argc, m_argv).answerAsRead();
}

// OpenWindow, List and Export print nothing and return 0: main() runs List and Export itself and
// calls answer() only for the other requests.
int CommandLine::answerAsRead() const {
    switch (m_request) {
    case Request::ShowHelp:
        return printAnswer(usage());
    case Request::ShowVersion:
        return printAnswer(QCoreApplication::applicationName() + ' ' +
                           QCoreApplication::applicationVersion() + '\n');
    case Request::Refuse:
        return refuse(m_error);
    case Request::OpenWindow:
    case Request::List:
    case Request::Export:
        break;
    }
    return 0;
}

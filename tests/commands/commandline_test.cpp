// The program's command line, run as a user runs it: the real binary, no display, no Qt platform.
#include "app/version.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One run of the program and what it must answer. The test compares standard output only up to the
// length of `output`, but compares standard error whole, so `error` must hold every byte the
// program writes there.
struct CommandLineCase {
    const char* name;
    QStringList arguments;
    // The exit code expected. The cases use 0 for help and version and 2 for every refused line.
    int status;
    QString output; // the start of standard output
    QString error;  // the start of standard error
};

// Lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

// Only the first line of the help. The help cases match it as the start of standard output.
const QString usage = QStringLiteral("Usage: veltrano-helper [options] [list | export]\n");

// The reason, and where to read more; not the whole usage.
QString refusal(const char* reason) {
    // Builds the two-line refusal around `reason`. For example, refusal("Unknown option 'x'.")
    // gives "veltrano-helper: Unknown option 'x'.\nTry 'veltrano-helper --help' for more
    // information.\n". The reason goes in through QLatin1String, so a non-ASCII reason would not
    // survive. The escape-sequence case therefore passes the escaped text with literal
    // backslashes.
    return QStringLiteral("veltrano-helper: %1\n"
                          "Try 'veltrano-helper --help' for more information.\n")
        .arg(QLatin1String(reason));
}

// The machine's environment without a display, in the locale `lang` and no other: the program
// speaks the locale's language.
QProcessEnvironment environmentIn(const char* lang, const char* language = nullptr) {
    // Starts from the test's own environment so that PATH, HOME and the rest stay as they are.
    // Only the variables below change.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The display variables go so the window cannot open and no Qt platform is forced. LANGUAGE,
    // LC_ALL and LC_MESSAGES go because they override LANG for messages. With them removed, LANG
    // alone picks the language unless `language` is given.
    for (const char* variable :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QLatin1String(variable));
    // LANG is set to `lang`, and the removed locale variables above can no longer override it.
    environment.insert("LANG", QLatin1String(lang));
    // A null `language` leaves LANGUAGE unset. A given one restores it on top of LANG, as the
    // German-from-Polish case needs.
    if (language)
        environment.insert("LANGUAGE", QLatin1String(language));
    return environment;
}

// The C locale with UTF-8 bytes. Every English-only test runs in it, so the messages compared are
// the untranslated ones.
const char* const kEnglish = "C.UTF-8";

// An empty fixture: every case runs the binary fresh and needs no set-up.
class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// Runs the real binary once with the case's arguments and checks the exit, both streams, and that
// only one stream was written.
TEST_P(CommandLineTest, isAnsweredWithoutAWindowOrADisplay) {
    const CommandLineCase& c = GetParam();
    QProcess program;
    program.setProcessEnvironment(environmentIn(kEnglish));
    // No working directory or standard input is set, so nothing is piped in.
    program.start(QStringLiteral(VELTRANO_HELPER_PROGRAM), c.arguments);
    // Sixty seconds is the limit. On timeout the assertion ends the case and prints Qt's reason.
    ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();

    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // Standard error is printed on a wrong exit code so the refusal shows in the failure.
    EXPECT_EQ(program.exitCode(), c.status) << error.toStdString();
    // Prefix comparison: help may go on past its first line. When the expected output is empty,
    // left(0) is empty and this check always passes; the one-stream check below then requires the
    // output to be empty.
    EXPECT_EQ(output.left(c.output.size()), c.output);
    // A refusal is printed whole, once.
    EXPECT_EQ(error, c.error);
    // Each answer goes to one stream only.
    EXPECT_TRUE(c.output.isEmpty() ? output.isEmpty() : error.isEmpty());
}

// String-literal concatenation happens at compile time, so VELTRANO_HELPER_VERSION has to expand
// to a literal.
const QString version = QStringLiteral("Veltrano Helper " VELTRANO_HELPER_VERSION "\n");

// One message for every rejected --max-time value: zero, negative, a word, nan, inf and 1e9 all
// give this same text.
const char* const kMaxTimeNeeds =
    "The option --max-time needs a number of seconds above 0, such as 30 or 0.5.";

// The generated test names come from the case names. gtest accepts only letters, digits and
// underscores there and needs them unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"help", {"--help"}, 0, usage, ""},
        CommandLineCase{"shortHelp", {"-h"}, 0, usage, ""},
        CommandLineCase{"version", {"--version"}, 0, version, ""},
        CommandLineCase{"shortVersion", {"-V"}, 0, version, ""},
        // -v is --verbose, as in curl, and belongs to the commands.
        CommandLineCase{"verboseForTheWindow",
                        {"-v"},
                        2,
                        "",
                        refusal("The option --verbose does not belong to the window.")},
        CommandLineCase{"quietForTheWindow",
                        {"--quiet"},
                        2,
                        "",
                        refusal("The option --quiet does not belong to the window.")},
        CommandLineCase{"maxTimeZero", {"list", "--max-time", "0"}, 2, "", refusal(kMaxTimeNeeds)},
        CommandLineCase{
            "maxTimeNegative", {"list", "--max-time=-1"}, 2, "", refusal(kMaxTimeNeeds)},
        CommandLineCase{
            "maxTimeWord", {"list", "--max-time", "soon"}, 2, "", refusal(kMaxTimeNeeds)},
        CommandLineCase{
            "maxTimeNotANumber", {"list", "--max-time", "nan"}, 2, "", refusal(kMaxTimeNeeds)},
        CommandLineCase{
            "maxTimeEndless", {"list", "--max-time", "inf"}, 2, "", refusal(kMaxTimeNeeds)},
        CommandLineCase{
            "maxTimeBeyondAYear", {"list", "--max-time", "1e9"}, 2, "", refusal(kMaxTimeNeeds)},
        CommandLineCase{"maxTimeTwice",
                        {"list", "--max-time", "5", "--max-time", "6"},
                        2,
                        "",
                        refusal("The option --max-time is given more than once.")},
        CommandLineCase{"unknownOption", {"--bogus"}, 2, "", refusal("Unknown option 'bogus'.")},
        CommandLineCase{"unknownShortOption", {"-x"}, 2, "", refusal("Unknown option 'x'.")},
        CommandLineCase{"valueForAFlag",
                        {"--version=3"},
                        2,
                        "",
                        refusal("Unexpected value after '--version'.")},
        CommandLineCase{
            "unknownCommand", {"frobnicate"}, 2, "", refusal("Unknown command 'frobnicate'.")},
        CommandLineCase{
            "extraArgument", {"list", "more"}, 2, "", refusal("Unexpected argument 'more'.")},
        // The line may hold what a script took from the service: it never drives the terminal.
        CommandLineCase{"commandThatWouldSetTheTitle",
                        {"\x1b]0;T\x07"},
                        2,
                        "",
                        refusal("Unknown command '\\x1B]0;T\\x07'.")},
        CommandLineCase{"commandOptionForTheWindow",
                        {"--user", "bob"},
                        2,
                        "",
                        refusal("The option --user does not belong to the window.")},
        CommandLineCase{"exportOptionForList",
                        {"list", "--output", "f"},
                        2,
                        "",
                        refusal("The option --output does not belong to the list command.")},
        CommandLineCase{"jsonForExport",
                        {"export", "--json", "--mailing", "A", "--who-read", "--output", "f"},
                        2,
                        "",
                        refusal("The option --json does not belong to the export command.")},
        CommandLineCase{"jsonForTheWindow",
                        {"--json"},
                        2,
                        "",
                        refusal("The option --json does not belong to the window.")},
        CommandLineCase{"exportWithoutList",
                        {"export", "--mailing", "A", "--output", "f"},
                        2,
                        "",
                        refusal("The export command needs either --who-read or --who-clicked.")},
        CommandLineCase{
            "exportWithBothLists",
            {"export", "--mailing", "A", "--who-read", "--who-clicked", "--output", "f"},
            2,
            "",
            refusal("The export command needs either --who-read or --who-clicked.")},
        CommandLineCase{"exportWithoutCode",
                        {"export", "--who-read", "--output", "f"},
                        2,
                        "",
                        refusal("The export command needs --mailing CODE.")},
        CommandLineCase{"exportWithEmptyCode",
                        {"export", "--mailing=", "--who-read", "--output", "f"},
                        2,
                        "",
                        refusal("The mailing code is empty.")},
        CommandLineCase{"exportWithoutFile",
                        {"export", "--mailing", "A", "--who-clicked"},
                        2,
                        "",
                        refusal("The export command needs --output FILE.")},
        CommandLineCase{"exportWithEmptyFile",
                        {"export", "--mailing", "A", "--who-clicked", "--output="},
                        2,
                        "",
                        refusal("The output file name is empty.")},
        CommandLineCase{
            "codeGivenTwice",
            {"export", "--mailing", "A", "--mailing", "B", "--who-read", "--output", "f"},
            2,
            "",
            refusal("The option --mailing is given more than once.")},
        CommandLineCase{
            "userOfBlanks", {"list", "--user", "  "}, 2, "", refusal("The user name is empty.")},
        CommandLineCase{"passwordFromTwoPlaces",
                        {"list", "--password-stdin", "--password-file", "f"},
                        2,
                        "",
                        refusal("The options --password-stdin and --password-file exclude each "
                                "other.")},
        CommandLineCase{"passwordFileGivenTwice",
                        {"list", "--password-file", "f", "--password-file", "g"},
                        2,
                        "",
                        refusal("The option --password-file is given more than once.")},
        CommandLineCase{"emptyPasswordFileName",
                        {"list", "--password-file="},
                        2,
                        "",
                        refusal("The password file name is empty.")},
        CommandLineCase{"passwordFileForTheWindow",
                        {"--password-file", "f"},
                        2,
                        "",
                        refusal("The option --password-file does not belong to the window.")},
        CommandLineCase{
            "missingValue", {"list", "--user"}, 2, "", refusal("Missing value after '--user'.")},
        // A wrong line is refused even when it also asks for help.
        CommandLineCase{"helpWithAnUnknownOption",
                        {"--help", "--bogus"},
                        2,
                        "",
                        refusal("Unknown option 'bogus'.")}),
    [](const auto& info) { return std::string(info.param.name); });

// /dev/full fails every write with "No space left on device". Help and version then end with
// status 1 and a message on standard error, which is still a pipe here.
TEST(CommandLineAnswerTest, anAnswerTheOutputDoesNotTakeIsAFailure) {
    for (const char* option : {"--version", "--help"}) {
        SCOPED_TRACE(option);
        QProcess program;
        program.setProcessEnvironment(environmentIn(kEnglish));
        // Only standard output is redirected. Standard error stays readable below.
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(QStringLiteral(VELTRANO_HELPER_PROGRAM), {QLatin1String(option)});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        // The system's reason text follows the colon. It appears in English because the
        // environment is C.UTF-8.
        EXPECT_EQ(program.readAllStandardError(),
                  "veltrano-helper: the answer could not be written: No space left on device\n");
    }
}

// Each expected fragment is searched anywhere in the help, so their order and surroundings are
// free. The two-line export synopsis must appear with its line break and indent exactly.
TEST(CommandLineHelpTest, documentsBothCommands) {
    QProcess program;
    program.setProcessEnvironment(environmentIn(kEnglish));
    program.start(QStringLiteral(VELTRANO_HELPER_PROGRAM), {"--help"});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString help = QString::fromLocal8Bit(program.readAllStandardOutput());
    for (const char* line :
         {"  list    [--json] [--user NAME] [--password-stdin | --password-file FILE]\n",
          "  export  --mailing CODE (--who-read | --who-clicked) --output FILE\n"
          "          [--user NAME] [--password-stdin | --password-file FILE] [--force]\n",
          "--password-stdin", "--password-file FILE", "--force", "Exit status: 0 done, 1 ",
          "--output - writes it to the standard output", "  --max-time <SECONDS>", "  -q, --quiet",
          "  -v, --verbose", "  -V, --version"})
        EXPECT_TRUE(help.contains(QLatin1String(line))) << line;
}

// The locale set-up for one language and the texts it must produce. A null `language` means
// LANGUAGE stays unset.
struct FrontLanguageCase {
    const char* name;
    const char* lang;
    const char* language;
    const char* helpLine;  // a line of --help
    const char* unknown;   // the refusal of the command "frobnicate", whole
    const char* noDisplay; // the line without a display, whole
    // Only a fragment: the test looks for it inside standard error, because the system's reason
    // follows it.
    const char* cannotRun; // the words of a face that cannot be run
};

void PrintTo(const FrontLanguageCase& c, std::ostream* out) {
    *out << c.name;
}

// The English cases share these pointers. The test recognises an English case by pointer equality
// with this one.
const char* const kEnglishHelpLine = "Shows this help and exits.";
const char* const kEnglishUnknown = "veltrano-helper: Unknown command 'frobnicate'.\n"
                                    "Try 'veltrano-helper --help' for more information.\n";
const char* const kEnglishNoDisplay =
    "veltrano-helper: No display is set (DISPLAY is empty), so the window cannot open; the list "
    "and export commands need none.\n";

// Matched as a substring, since the program's path comes before it and the system's reason after
// it.
const char* const kEnglishCannotRun = " could not be run: ";

// unknownLocale expects an unknown LANG to fall back to English. cLocaleIgnoresLanguage expects
// LANG=C to keep English even with LANGUAGE=de. germanFromTheLanguageList expects LANGUAGE to win
// over a Polish LANG.
const FrontLanguageCase kFrontLanguageCases[] = {
    {"american", "en_US.UTF-8", nullptr, kEnglishHelpLine, kEnglishUnknown, kEnglishNoDisplay,
     kEnglishCannotRun},
    {"unknownLocale", "xx_YY.UTF-8", nullptr, kEnglishHelpLine, kEnglishUnknown, kEnglishNoDisplay,
     kEnglishCannotRun},
    {"cLocaleIgnoresLanguage", "C", "de", kEnglishHelpLine, kEnglishUnknown, kEnglishNoDisplay,
     kEnglishCannotRun},
    {"czech", "cs_CZ.UTF-8", nullptr, "Zobrazí tuto nápovědu a skončí.",
     "veltrano-helper: Neznámý příkaz „frobnicate“.\n"
     "Více informací vypíše „veltrano-helper --help“.\n",
     "veltrano-helper: Není nastaven žádný displej (DISPLAY je prázdná), takže okno nelze otevřít; "
     "příkazy list a export žádný nepotřebují.\n",
     " nelze spustit: "},
    {"polish", "pl_PL.UTF-8", nullptr, "Wyświetla tę pomoc i kończy działanie.",
     "veltrano-helper: Nieznane polecenie „frobnicate”.\n"
     "Więcej informacji wyświetli „veltrano-helper --help”.\n",
     "veltrano-helper: Nie ustawiono ekranu (DISPLAY jest pusta), więc nie można otworzyć okna; "
     "polecenia list i export go nie potrzebują.\n",
     "Nie udało się uruchomić "},
    {"germanFromTheLanguageList", "pl_PL.UTF-8", "de", "Zeigt diese Hilfe an und beendet sich.",
     "veltrano-helper: Unbekannter Befehl „frobnicate“.\n"
     "Weitere Informationen gibt „veltrano-helper --help“.\n",
     "veltrano-helper: Es ist keine Anzeige gesetzt (DISPLAY ist leer), daher kann sich das "
     "Fenster nicht öffnen; die Befehle list und export brauchen keine.\n",
     " konnte nicht ausgeführt werden: "},
};

// The help, a refusal and the missing display in the locale's language; --version has no words.
class FrontLanguageTest : public ::testing::TestWithParam<FrontLanguageCase> {
protected:
    // The output is decoded to compare with QString texts. The error stays as raw bytes so it can
    // be compared with the UTF-8 literals and searched with find.
    struct Answer {
        QString output;
        std::string error;
    };

    // Static, so it can be called inside the test body, and it reads the current parameter through
    // the static GetParam. It throws rather than asserting because ASSERT_* only works in
    // functions returning void; gtest reports the uncaught exception as a failure.
    static Answer run(const QStringList& arguments,
                      const QString& path = QStringLiteral(VELTRANO_HELPER_PROGRAM)) {
        QProcess program;
        program.setProcessEnvironment(environmentIn(GetParam().lang, GetParam().language));
        program.start(path, arguments);
        if (!program.waitForFinished(60000))
            throw std::runtime_error("the program did not end");
        // UTF-8 decoding fits because every case's locale is UTF-8 or C, and the expected help
        // lines hold non-ASCII letters.
        return {QString::fromUtf8(program.readAllStandardOutput()),
                program.readAllStandardError().toStdString()};
    }
};

TEST_P(FrontLanguageTest, answersInTheLocalesLanguage) {
    const FrontLanguageCase& c = GetParam();
    // A pointer comparison, not a text comparison. A new English case must reuse kEnglishHelpLine,
    // or it would be taken for a translation.
    const bool english = c.helpLine == kEnglishHelpLine;

    const QString help = run({"--help"}).output;
    EXPECT_TRUE(help.contains(QString::fromUtf8(c.helpLine))) << help.toStdString();
    // The English line may appear only in English cases, so a translation must replace the help
    // text rather than add to it.
    EXPECT_EQ(help.contains(QLatin1String(kEnglishHelpLine)), english);
    // The options and the commands' syntax are the same in every language.
    EXPECT_TRUE(help.contains(
        QLatin1String("  export  --mailing CODE (--who-read | --who-clicked) --output FILE\n")));
    EXPECT_TRUE(help.contains(QLatin1String("  --max-time <SECONDS>")));

    // The refusal must match whole, both lines translated, including the typographic quotes of
    // each language.
    EXPECT_EQ(run({"frobnicate"}).error, c.unknown);
    // No arguments means the window. With no display, it must answer in the locale's language.
    EXPECT_EQ(run({}).error, c.noDisplay);
    // The version line carries no words and stays the same in every locale.
    EXPECT_EQ(run({"--version"}).output, version);

    // A copy of the front program without its faces beside it. The reason after the words is the
    // system's, in the machine's locale data.
    const QTemporaryDir alone;
    // The copy sits alone in an empty temporary folder. Running "list" from there must fail with
    // the translated "cannot run" words.
    const QString copy = alone.filePath(QStringLiteral("veltrano-helper"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRANO_HELPER_PROGRAM), copy));
    const std::string cannotRun = run({"list"}, copy).error;
    EXPECT_NE(cannotRun.find(c.cannotRun), std::string::npos) << cannotRun;
    // The English fragment may appear only in English cases. This catches a translation that
    // leaves part of the line in English.
    EXPECT_EQ(cannotRun.find(kEnglishCannotRun) != std::string::npos, english) << cannotRun;
}

INSTANTIATE_TEST_SUITE_P(Locales, FrontLanguageTest, ::testing::ValuesIn(kFrontLanguageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An X display on 127.0.0.1 where nothing listens: a free port from 6000 on.
QString unreachableDisplay() {
    // X display N listens on TCP port 6000+N, so displays 100 to 199 probe ports 6100 to 6299.
    // Display 100 maps to port 6100.
    for (int display = 100; display < 200; ++display) {
        // SOCK_CLOEXEC keeps the probe from leaking into the child processes started later.
        const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(6000 + display));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A successful bind shows nothing holds the port at this moment. The probe is closed at
        // once, freeing the port before the program tries to connect to it.
        const bool free =
            bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (free)
            return QStringLiteral("127.0.0.1:%1").arg(display);
    }
    throw std::runtime_error("no free display port");
}

// The tail every no-window line shares, whatever the reason before it.
const char* const kNeedNone =
    ", so the window cannot open; the list and export commands need none.\n";

// Each way the window cannot start must give one line on standard error, nothing on standard
// output, and status 1, unlike the 2 of a refused command line.
TEST(WindowStartTest, withoutADisplaySaysSoInOneLineAndEndsWithOne) {
    // Chosen once, before the table, so the expected text and the DISPLAY value name the same
    // port.
    const QString unreachable = unreachableDisplay();
    const struct {
        const char* name;
        QString display;
        QString platform;
        QString line;
    } cases[] = {
        {"none", {}, {}, QStringLiteral("veltrano-helper: No display is set (DISPLAY is empty)")},
        {"unreachable",
         unreachable,
         {},
         QStringLiteral("veltrano-helper: The display \"%1\" cannot be reached").arg(unreachable)},
        {"unreachableNamingItsPlatform", unreachable, "xcb",
         QStringLiteral("veltrano-helper: The display \"%1\" cannot be reached").arg(unreachable)},
        {"unknownPlatform",
         {},
         "nonesuch",
         QStringLiteral("veltrano-helper: The Qt platform \"nonesuch\" could not be started")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = environmentIn(kEnglish);
        // An empty display leaves DISPLAY unset, as environmentIn removed it. The same holds for
        // the platform.
        if (!c.display.isEmpty())
            environment.insert("DISPLAY", c.display);
        if (!c.platform.isEmpty())
            environment.insert("QT_QPA_PLATFORM", c.platform);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VELTRANO_HELPER_PROGRAM), QStringList());
        ASSERT_TRUE(program.waitForFinished(60000));

        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        // The whole standard error is compared. A second line, such as Qt's own platform warnings,
        // would fail the case.
        EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardError()),
                  c.line + QLatin1String(kNeedNone));
        EXPECT_EQ(program.readAllStandardOutput(), "");
    }
}

// With the offscreen platform no display is needed. The window should open and stay open rather
// than end with the no-display line.
TEST(WindowStartTest, theOffscreenPlatformStillOpensTheWindow) {
    QProcessEnvironment environment = environmentIn(kEnglish);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The test's own HOME and XDG folders hold nothing remembered; no keyring is asked.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELTRANO_HELPER_PROGRAM), QStringList());
    // The start itself must succeed before the timing means anything.
    ASSERT_TRUE(program.waitForStarted(60000));
    // Three seconds of still running counts as the window being open. waitForFinished returns
    // false when the process has not ended.
    const bool ended = program.waitForFinished(3000);
    // The program is killed either way and then waited for, so no process outlives the test.
    program.kill();
    program.waitForFinished(60000);

    // If it did end, its standard error is printed to show why.
    EXPECT_FALSE(ended) << program.readAllStandardError().toStdString();
    // Even a run that stays up must not have printed the no-window line.
    EXPECT_FALSE(program.readAllStandardError().contains("need none"));
}

} // namespace

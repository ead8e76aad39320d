// The commands in the user's language: their messages translated, their data the same bytes in
// every language.
#include "tests/commands/scriptedfixture.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// One language's expected texts, each compared byte for byte with what the command writes to
// standard error under `lang`, so typographic quotes and spacing must match exactly.
struct CommandLanguageCase {
    const char* name;
    const char* lang;
    // With %1 for the quoted file name.
    const char* alreadyExists;
    // With %1 for the file's path.
    const char* openToOthers;
    // Expected on the line after the filled-in `openToOthers` text, inside the same failure line.
    const char* tryHelp;
    // The count of two saved recipients, which takes a plural form of its own in Czech and Polish.
    const char* twoSaved;
};

// googletest finds this overload by argument-dependent lookup and prints only the case name in
// failure reports, instead of a dump of the struct's bytes.
void PrintTo(const CommandLanguageCase& c, std::ostream* out) {
    *out << c.name;
}

// Each `name` also becomes the test's suffix through the lambda given to INSTANTIATE_TEST_SUITE_P,
// so names must be unique and valid identifiers.
const CommandLanguageCase kCommandLanguageCases[] = {
    {"american", "en_US.UTF-8", "%1 already exists; --force replaces it.",
     "The password file \"%1\" is open to other users (mode 0644); chmod 600 makes it yours alone.",
     "Try 'veltrano-helper --help' for more information.", "2 recipients were saved"},
    {"czech", "cs_CZ.UTF-8", "Soubor %1 již existuje; --force jej nahradí.",
     "Soubor s heslem „%1“ je přístupný i jiným uživatelům (režim 0644); po chmod 600 bude jen "
     "váš.",
     "Více informací vypíše „veltrano-helper --help“.", "Byli uloženi 2 příjemci"},
    {"polish", "pl_PL.UTF-8", "Plik %1 już istnieje; --force go zastąpi.",
     "Plik z hasłem „%1” jest dostępny dla innych użytkowników (tryb 0644); po chmod 600 będzie "
     "tylko twój.",
     "Więcej informacji wyświetli „veltrano-helper --help”.", "Zapisano 2 adresy"},
    {"german", "de_DE.UTF-8", "Die Datei %1 existiert bereits; --force ersetzt sie.",
     "Die Passwortdatei „%1“ ist für andere Benutzer offen (Modus 0644); chmod 600 macht sie zu "
     "Ihrer allein.",
     "Weitere Informationen gibt „veltrano-helper --help“.", "2 Empfänger wurden gespeichert"},
};

class CommandLanguageTest : public ScriptedTest,
                            public ::testing::WithParamInterface<CommandLanguageCase> {
protected:
    // LANG is set in the constructor, before the test body runs anything, so every command this
    // test starts sees the case's language.
    CommandLanguageTest() { environment.insert("LANG", QLatin1String(GetParam().lang)); }

    // Fills the single %1 with QString::arg and encodes the result as UTF-8. For example, "%1
    // already exists; --force replaces it." with "\"/f/recipients.txt\"" becomes
    // "\"/f/recipients.txt\" already exists; --force replaces it.".
    QByteArray translated(const char* text, const QString& value) const {
        return QString::fromUtf8(text).arg(value).toUtf8();
    }

    // Both exports use this one path, so the second finds the file the first wrote.
    const QString target = folder.filePath("recipients.txt");
};

TEST_P(CommandLanguageTest, tellsItsFailuresAndTheCountInTheLanguage) {
    const CommandLanguageCase& c = GetParam();
    service().answer(kRecipientsPath, kRecipientsReply);
    const QStringList exportLine{"export", "--mailing", "A1", "--who-read", "--output", target};

    // The first export succeeds, and its only standard-error output is the count line followed by
    // a newline.
    const Finished saved = runSignedIn(exportLine);
    EXPECT_EQ(saved.status, 0) << saved.error.toStdString();
    EXPECT_EQ(saved.error, QByteArray(c.twoSaved) + '\n');

    // The same line again, without --force, must fail with status 1. The straight double quotes
    // around the path are added here, not taken from the translation.
    const Finished kept = runSignedIn(exportLine);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.error, failureLine(translated(c.alreadyExists, '"' + target + '"')));

    const QString password = folder.filePath("password");
    QFile file(password);
    // Seven bytes are expected, which is the length of "s3cret\n", so a short write stops the
    // test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("s3cret\n") == 7);
    file.close();
    // The mode is set explicitly, so the outcome does not depend on the umask.
    ASSERT_EQ(chmod(QFile::encodeName(password).constData(), 0644), 0);
    // This run uses `run` rather than `runSignedIn`, with its own user and password file. A usage
    // failure is expected, so the status is 2 and the message is followed by the try-help line.
    const Finished refused = run({"list", "--user", "bob", "--password-file", password});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.error, failureLine(translated(c.openToOthers, password) + '\n' + c.tryHelp));
}

INSTANTIATE_TEST_SUITE_P(Languages, CommandLanguageTest, ::testing::ValuesIn(kCommandLanguageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Codes, names and recipients with digits, separators and letters beyond ASCII, which a
// localised number or text would change.
const QByteArray kMailingsReply = "00\r\n3\r\nA1|Fr\xC3\xBChling 2024: 1,234.5 "
                                  "%\r\nB2|Second\r\n1000000|\xC5\x81\xC3\xB3\xC5\xBA "
                                  "3.5\r\n";
// The addresses include digits and a comma, which a localised number or text would change.
const QByteArray kExportReply =
    "00\r\n3\r\n1234567@example.com\r\nj\xC3\xBCrgen@example.de\r\n3.5,2@example.cz\r\n";

// What each data output wrote under a locale.
struct DataOutputs {
    QByteArray list;
    QByteArray json;
    QByteArray exported;
    QByteArray file;
};

class DataOutputTest : public ScriptedTest {
protected:
    // Names the output file after `lang`, so each locale writes a new file and no --force is
    // needed.
    DataOutputs outputsUnder(const char* lang) {
        environment.insert("LANG", QLatin1String(lang));
        const QString file = folder.filePath(QLatin1String(lang));
        DataOutputs outputs{
            runSignedIn({"list"}).output,
            runSignedIn({"list", "--json"}).output,
            runSignedIn({"export", "--mailing", "A1", "--who-read", "--output", "-"}).output,
            {}};
        // The status of this export is not checked. A failure shows up only as a different or
        // empty `file` field.
        runSignedIn({"export", "--mailing", "A1", "--who-clicked", "--output", file});
        QFile saved(file);
        // If the file cannot be opened, `file` stays empty.
        if (saved.open(QIODevice::ReadOnly))
            outputs.file = saved.readAll();
        return outputs;
    }
};

TEST_F(DataOutputTest, isTheSameBytesInEveryLanguage) {
    service().answer(kListMailingsPath, kMailingsReply);
    service().answer(kRecipientsPath, kExportReply);
    // The C.UTF-8 outputs are the baseline that every language below must reproduce exactly.
    const DataOutputs english = outputsUnder("C.UTF-8");
    // These checks make sure the baseline really holds the numbers, so an empty output in every
    // locale cannot pass as equal.
    ASSERT_TRUE(english.list.contains("1,234.5")) << english.list.toStdString();
    ASSERT_TRUE(english.json.contains("1000000")) << english.json.toStdString();
    ASSERT_TRUE(english.exported.contains("1234567@")) << english.exported.toStdString();

    for (const char* lang : {"en_US.UTF-8", "cs_CZ.UTF-8", "pl_PL.UTF-8", "de_DE.UTF-8"}) {
        // Labels each failure with the locale that caused it.
        SCOPED_TRACE(lang);
        const DataOutputs outputs = outputsUnder(lang);
        EXPECT_EQ(outputs.list, english.list);
        EXPECT_EQ(outputs.json, english.json);
        EXPECT_EQ(outputs.exported, english.exported);
        EXPECT_EQ(outputs.file, english.file);
    }
}

} // namespace

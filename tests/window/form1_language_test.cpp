// The window in each language: translated captions and messages, English exactly as written under
// any locale the program does not translate, and every text fitting its control's fixed rectangle.
// Run at the screen's own scale and again at 2x (QT_SCALE_FACTOR, tests/window/CMakeLists.txt).
#include "tests/support/pinnedlocale.h"
#include "tests/window/form1fixture.h"
#include "translations/language.h"
#include "window/requestprogress.h"

#include <QFontInfo>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include <array>

namespace {

using Message = RecordingUserPrompts::Message;
using Icon = UserPrompts::Icon;

// One language's expected texts, with the locale variables that select it; the test compares each
// with what the window shows.
struct WindowTexts {
    const char* name;
    // From the cases: under lang "C" the language field is not followed and English shows, lcAll
    // alone yields Polish, and lcMessages yields German over an American lang.
    LocaleVariables locale;
    // Username and password labels, check box, Login, mailings label, the two options, Download.
    std::array<const char*, 8> captions;
    // The password box's accessible name, separate from the caption of its label.
    const char* passwordBox;
    // The information message after a save of two recipients.
    const char* savedTwo;
    // How a save into a folder fails, up to the reason, and the reason.
    const char* saveFailure;
    // Follows saveFailure with its %1 filled in, making the whole warning.
    const char* folderReason;
    // Only compared as a prefix, because the rest of that message is not fixed here.
    const char* genericFailureStart;
    // The progress bar at 1,234,567 of 2,469,134 bytes.
    const char* progress;
};

void PrintTo(const WindowTexts& texts, std::ostream* out) {
    *out << texts.name;
}

// Compared exactly, so the trailing blank of "Who read " must stay in the window's caption too.
constexpr std::array<const char*, 8> kEnglishCaptions = {
    "Username:",   "Password:",         "Save username and password for next time",
    "Login",       "Select a mailing:", "Who read ",
    "Who clicked", "Download"};

// Has an empty name and no locale variables; english() copies it under the name and variables of
// each locale that must show English.
constexpr WindowTexts kEnglish = {"",
                                  {},
                                  kEnglishCaptions,
                                  "Password",
                                  "2 recipients were saved",
                                  "The recipients could not be saved to \"%1\": ",
                                  "it is a folder, not a regular file",
                                  "An error occurred while comunicating with Veltrano server.\r\n",
                                  "Receiving 1.2 MB of 2.5 MB (50 %) — Esc cancels"};

constexpr WindowTexts english(const char* name, LocaleVariables locale) {
    WindowTexts texts = kEnglish;
    texts.name = name;
    texts.locale = locale;
    return texts;
}

// Three locales that must show English unchanged, then three translations; each needs its own
// name, since the name becomes the test's name.
const WindowTexts kWindowTexts[] = {
    english("cLocale", {.language = "de", .lang = "C"}),
    english("americanEnglish", {.lang = "en_US.UTF-8"}),
    english("unknownLocale", {.lang = "xx_YY.UTF-8"}),
    {"czech",
     {.lang = "cs_CZ.UTF-8"},
     {"Uživatelské jméno:", "Heslo:", "Zapamatovat si jméno a heslo", "Přihlásit",
      "Vyberte rozesílku:", "Kdo četl", "Kdo klikl", "Stáhnout"},
     "Heslo",
     "Byli uloženi 2 příjemci",
     "Příjemce se nepodařilo uložit do „%1“: ",
     "je to složka, ne obyčejný soubor",
     "Při komunikaci se serverem Veltrano došlo k chybě.\r\n",
     "Přijímá se 1,2 MB z 2,5 MB (50 %) — Esc zruší"},
    {"polish",
     {.lcAll = "pl_PL.UTF-8"},
     {"Nazwa użytkownika:", "Hasło:", "Zapamiętaj nazwę i hasło", "Zaloguj",
      "Wybierz wysyłkę:", "Kto przeczytał", "Kto kliknął", "Pobierz"},
     "Hasło",
     "Zapisano 2 adresy",
     "Nie udało się zapisać odbiorców do „%1”: ",
     "to jest folder, a nie zwykły plik",
     "Wystąpił błąd podczas komunikacji z serwerem Veltrano.\r\n",
     "Odbieranie 1,2 MB z 2,5 MB (50%) — Esc anuluje"},
    {"german",
     {.lcMessages = "de_DE.UTF-8", .lang = "en_US.UTF-8"},
     {"Benutzername:", "Passwort:", "Benutzername und Passwort merken", "Anmelden",
      "Mailing auswählen:", "Wer gelesen hat", "Wer geklickt hat", "Herunterladen"},
     "Passwort",
     "2 Empfänger wurden gespeichert",
     "Die Empfänger konnten nicht in „%1“ gespeichert werden: ",
     "es ist ein Ordner, keine normale Datei",
     "Bei der Verbindung mit dem Veltrano-Server ist ein Fehler aufgetreten.\r\n",
     "Empfange 1,2 MB von 2,5 MB (50 %) — Esc bricht ab"},
};

// Each control whose caption is checked, by name, in the order of WindowTexts::captions.
constexpr std::array<const char*, 8> kCaptionedControls = {
    "Label",  "Label1",   "chkSaveSettings", "cmdLogin",
    "Label3", "optType0", "optType1",        "cmdDownload"};

// Fixture that opens the window under one case's locale.
class Form1LanguageTest : public Form1Fixture, public ::testing::WithParamInterface<WindowTexts> {
protected:
    // The window as the program opens it in this language.
    Form1LanguageTest()
        : m_pinned(GetParam().locale) {
        // Members are built in declaration order before this body, so m_pinned and then m_language
        // exist when the window reopens and takes its texts.
        restart();
    }

    // A QLabel gives its text; anything else is read as a button.
    QString caption(const char* name) const {
        const QWidget& shown = control(name);
        if (const auto* label = qobject_cast<const QLabel*>(&shown))
            return label->text();
        return static_cast<const QAbstractButton&>(shown).text();
    }

    // The tables hold UTF-8 literals; fromUtf8 makes them comparable with the window's QStrings.
    static QString expected(const char* text) { return QString::fromUtf8(text); }

private:
    // Pins the case's locale variables while the fixture lives; declared before m_language, so it
    // is destroyed after it.
    PinnedLocale m_pinned;
    ProgramLanguage m_language;
};

// Pairs kCaptionedControls[i] with captions[i]; the streamed name tells which control differs.
TEST_P(Form1LanguageTest, showsTheCaptionsInItsLanguage) {
    for (std::size_t i = 0; i < kCaptionedControls.size(); ++i)
        EXPECT_EQ(caption(kCaptionedControls[i]), expected(GetParam().captions[i]))
            << kCaptionedControls[i];
    EXPECT_EQ(txtPassword().accessibleName(), expected(GetParam().passwordBox));
    // The Login button's accessible name must equal its caption, captions[3].
    EXPECT_EQ(cmdLogin().accessibleName(), expected(GetParam().captions[3]));
    // The title is the same in every language.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Veltrano Helper v2"));
}

// Worked numbers: 1,234,567 is exactly half of 2,469,134, hence 50 %; the sizes appear as 1.2 MB
// and 2.5 MB with the locale's decimal sign, "1,2" in Czech.
TEST_P(Form1LanguageTest, countsTheProgressInItsLanguage) {
    auto& progress = control<RequestProgress>("requestProgress");
    progress.setProgress(1234567, 2469134);
    EXPECT_EQ(progress.accessibleDescription(), expected(GetParam().progress));
}

// The rectangles the window was drawn with, whatever the language.
TEST_P(Form1LanguageTest, keepsTheEnglishRectangles) {
    // Positions within each control's parent; translations must fit these rather than move or grow
    // the controls.
    const std::pair<const char*, QRect> places[] = {
        {"cmdLogin", QRect(292, 204, 113, 41)},        {"cmdDownload", QRect(444, 96, 113, 41)},
        {"chkSaveSettings", QRect(172, 165, 232, 17)}, {"optType0", QRect(448, 37, 109, 25)},
        {"optType1", QRect(448, 60, 109, 21)},         {"txtUsername", QRect(168, 76, 237, 21)},
        {"txtPassword", QRect(168, 120, 237, 21)},     {"lstMailingCodes", QRect(20, 36, 405, 249)},
    };
    EXPECT_EQ(window->size(), QSize(576, 307));
    for (const auto& [name, place] : places)
        EXPECT_EQ(control(name).geometry(), place) << name;
}

// Measured in the font the pictures were drawn with, here Liberation Sans for Arial.
TEST_P(Form1LanguageTest, fitsEveryTextInItsControl) {
    // In the 2x run the window must really be drawn at that ratio, for example 2.0 when
    // QT_SCALE_FACTOR is "2", or the widths below would be measured at the wrong scale.
    if (const QByteArray scale = qgetenv("QT_SCALE_FACTOR"); !scale.isEmpty()) {
        ASSERT_EQ(window->devicePixelRatioF(), scale.toDouble());
    }
    // The widths below only mean something in the expected font family, so the test stops here
    // otherwise.
    ASSERT_EQ(QFontInfo(chkSaveSettings().font()).family(), QStringLiteral("Liberation Sans"));

    for (const char* name : kCaptionedControls) {
        const QWidget& shown = control(name);
        // The caption's width in the control's own font.
        const int textWidth = shown.fontMetrics().horizontalAdvance(caption(name));
        QRect textArea;
        // PictureButton is asked first for the area its caption is drawn in.
        if (const auto* button = qobject_cast<const PictureButton*>(&shown)) {
            textArea = button->captionArea();
        } else if (const auto* box = qobject_cast<const QAbstractButton*>(&shown)) {
            // For check and radio boxes the style computes the text area beside the indicator from
            // an option filled from the box and its text.
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const bool isCheckBox = box->inherits("QCheckBox");
            textArea = box->style()->subElementRect(isCheckBox ? QStyle::SE_CheckBoxContents
                                                               : QStyle::SE_RadioButtonContents,
                                                    &option, box);
        } else {
            // A label's text may use its whole rectangle, so its placement is checked instead.
            textArea = shown.rect();
            // A label stays inside its panel and overlaps no other control.
            const QWidget& panel = *shown.parentWidget();
            EXPECT_TRUE(window->rect().contains(shown.geometry())) << name;
            // Only direct siblings that would be shown are compared; hidden ones may overlap.
            for (const QWidget* other : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != &shown && other->isVisibleTo(&panel)) {
                    EXPECT_FALSE(other->geometry().intersects(shown.geometry()))
                        << name << " overlaps " << other->objectName().toStdString();
                }
            }
        }
        // Each text must fit both the width and one line's height of its area.
        EXPECT_LE(textWidth, textArea.width()) << name;
        EXPECT_LE(shown.fontMetrics().height(), textArea.height()) << name;
    }
}

// Three downloads in turn: a save of two recipients, a save aimed at a folder, and a reply the
// service reports as failed; each leaves one message, in that order.
TEST_P(Form1LanguageTest, tellsTheSaveAndItsFailuresInItsLanguage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    signIn("00\r\n1\r\nA1|First\r\n");
    clickRow(0);
    server.answer(kRecipientsPath, "00\r\n2\r\na@example.com\r\nb@example.com\r\n");
    // The next save prompt answers with this file path.
    prompts.answerSaveWith(folder.filePath("recipients.txt"));
    click(cmdDownload());
    // The folder's own path, which cannot be written as a file.
    prompts.answerSaveWith(folder.path());
    click(cmdDownload());
    server.answer(kRecipientsPath, "-1\r\n");
    click(cmdDownload());

    // The expected warning: saveFailure with %1 replaced by the folder's path, then the reason.
    const QString refused =
        expected(GetParam().saveFailure).arg(folder.path()) + expected(GetParam().folderReason);
    ASSERT_EQ(prompts.messages().size(), 3u);
    EXPECT_EQ(prompts.messages()[0], Message({expected(GetParam().savedTwo), Icon::Information}));
    EXPECT_EQ(prompts.messages()[1], Message({refused, Icon::Warning}));
    EXPECT_TRUE(prompts.messages()[2].text.startsWith(expected(GetParam().genericFailureStart)))
        << prompts.messages()[2].text.toStdString();
}

// The cases are named by their name field, which is why english() gives every English case a
// distinct one.
INSTANTIATE_TEST_SUITE_P(Languages, Form1LanguageTest, ::testing::ValuesIn(kWindowTexts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <vector>

// The program speaks English (its texts as written), Czech, Polish and German. The language
// follows the user's locale as gettext reads it: the list in LANGUAGE, unless the locale is C or
// POSIX, then the locale of LC_ALL, LC_MESSAGES or LANG, the first that is set.

// The locales asked for, best first, as written in the environment; empty under the C locale.
QStringList requestedLocales();

// While it lives, the texts are in the first requested language that the program speaks, with
// Qt's own translations for its standard dialogs and buttons from the system, and that language's
// locale is the default one. English, or a language the program does not speak, leaves the texts
// as written. Made after the application object.
class ProgramLanguage {
public:
    ProgramLanguage();
    ~ProgramLanguage();
    ProgramLanguage(const ProgramLanguage&) = delete;
    ProgramLanguage& operator=(const ProgramLanguage&) = delete;

private:
    bool install(const QString& name, const QString& folder);

    std::vector<std::unique_ptr<QTranslator>> m_translators;
    QLocale m_previousDefault;
};

// For a program that makes no application object of its own, only to tell the user something:
// one, with the user's language, while it lives.
class TranslatedApplication {
public:
    explicit TranslatedApplication(char** argv);

private:
    int m_argc = 1;
    QCoreApplication m_application;
    ProgramLanguage m_language;
};

// The locale of the numbers inside shown texts: the translation's, or C for the English texts,
// whose digits are never grouped.
QLocale textLocale();

#include "translations/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <optional>

namespace {

// The translation's locale while a ProgramLanguage has installed one.
std::optional<QLocale> translatedLocale;

// The locale of messages: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
QString messagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (QString value = qEnvironmentVariable(variable); !value.isEmpty())
            return value;
    }
    return {};
}

bool isCLocale(const QString& locale) {
    return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX") ||
           locale.startsWith(QLatin1String("C."));
}

} // namespace

QStringList requestedLocales() {
    const QString locale = messagesLocale();
    if (isCLocale(locale))
        return {};
    QStringList requested = qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts);
    requested.append(locale);
    return requested;
}

ProgramLanguage::ProgramLanguage() {
    for (const QString& requested : requestedLocales()) {
        // Reads language_TERRITORY.codeset@modifier; a name it does not know is the C locale.
        const QLocale locale(requested);
        if (locale.language() == QLocale::English)
            return;
        const QString code = QLocale::languageToCode(locale.language());
        if (!install(QStringLiteral("veltrano_") + code, QStringLiteral(":/translations")))
            continue;
        // Without the system's Qt translations its dialogs stay English; the program's texts
        // are translated all the same.
        install(QStringLiteral("qtbase_") + code,
                QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        QLocale::setDefault(locale);
        translatedLocale = locale;
        return;
    }
}

ProgramLanguage::~ProgramLanguage() {
    for (const auto& translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
    if (translatedLocale) {
        QLocale::setDefault(m_previousDefault);
        translatedLocale.reset();
    }
}

bool ProgramLanguage::install(const QString& name, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    m_translators.push_back(std::move(translator));
    return true;
}

TranslatedApplication::TranslatedApplication(char** argv)
    : m_application(m_argc, argv) {}

QLocale textLocale() {
    return translatedLocale.value_or(QLocale::c());
}

/*
 * Sets LANGUAGE, LC_ALL, LC_MESSAGES and LANG to exactly the values a test gives, unsetting any
 * given as null. On destruction each goes back to what it was, set or unset. The constructor saves
 * each variable before overwriting it, and the destructor writes the saved values back through the
 * same set helper.
 */
#pragma once

// The locale variables a test asks for, and no others, for as long as it lives; the program's
// language follows them. A test never inherits the machine's locale.

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>

struct LocaleVariables {
    const char* language = nullptr;
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lang = nullptr;
};

class PinnedLocale {
public:
    explicit PinnedLocale(const LocaleVariables& variables) {
        const std::array<const char*, 4> values = {variables.language, variables.lcAll,
                                                   variables.lcMessages, variables.lang};
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            // Only a variable that was set is saved; one left as nullopt is unset again on
            // restore, not set to empty.
            if (qEnvironmentVariableIsSet(kNames[i]))
                m_before[i] = qgetenv(kNames[i]);
            set(kNames[i], values[i] ? std::optional<QByteArray>(values[i]) : std::nullopt);
        }
    }
    ~PinnedLocale() {
        for (std::size_t i = 0; i < kNames.size(); ++i)
            set(kNames[i], m_before[i]);
    }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;

private:
    static constexpr std::array<const char*, 4> kNames = {"LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                                          "LANG"};

    static void set(const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    std::array<std::optional<QByteArray>, 4> m_before;
};

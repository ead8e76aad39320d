/*
 * Hands each message the settings store logs to the lcSettings warning log.
 */
#include "settings/settingslog.h"

#include "settings/storelog.h"

Q_LOGGING_CATEGORY(lcSettings, "veltrano.settings")

void logSettingsStore() {
    setStoreLogHook([](const char* message) { qCWarning(lcSettings).noquote() << message; });
}

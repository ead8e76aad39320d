#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// Passes what the settings store reports on to the log, under veltrano.settings.
void logSettingsStore();

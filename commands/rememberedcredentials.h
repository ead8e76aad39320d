#pragma once

// What is remembered, as a command reads it: through the credential module
// (settings/credentialmodule.h), loaded the first time it is needed from the folder of this
// executable and nowhere else, so that neither the current folder nor the environment can supply
// it. It stays loaded until the process ends.

#include "settings/credentialstore.h"

#include <QString>

#include <chrono>
#include <optional>

struct ModuleReading {
    // Nothing remembered when the module could not be loaded.
    RememberedReading remembered;
    // Why it could not be loaded: missing, broken or of another version.
    std::optional<QString> moduleFailure;
};

// readRememberedCredentialsWaiting() of settings/credentialstore.h, in the module.
ModuleReading readRememberedThroughModule(bool withPassword, std::chrono::milliseconds timeLimit);

// Safe in a signal handler: the settings store's waits and statements end at once, in a module
// loaded already or later.
void stopRememberedStore() noexcept;

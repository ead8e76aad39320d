#pragma once

// The credential store and the settings store behind it, as a module of their own
// (libexec/veltrano-helper/credentials.so) that the commands load only when something remembered is
// needed: it maps QtKeychain, Qt D-Bus and SQLite, which a command given its user name and password
// never uses. The module is built with the program that loads it; the version keeps one of another
// interface from being called.

#include "settings/credentialstore.h"

#include <chrono>

class CredentialModule {
public:
    // readRememberedCredentialsWaiting() of settings/credentialstore.h.
    virtual RememberedReading readRemembered(bool withPassword,
                                             std::chrono::milliseconds timeLimit) = 0;
    // SettingsAction::stopAll(): safe in a signal handler.
    virtual void stopSettingsStore() noexcept = 0;

protected:
    CredentialModule() = default;
    ~CredentialModule() = default;
    CredentialModule(const CredentialModule&) = delete;
    CredentialModule& operator=(const CredentialModule&) = delete;
};

// Raised whenever the class above or what it passes changes.
inline constexpr int kCredentialModuleVersion = 1;

// The module's one exported function: its interface, with the settings store's messages passed on
// to the log, or null when `version` is not its own.
inline constexpr char kCredentialModuleEntry[] = "veltranoCredentialModule";
using CredentialModuleEntry = CredentialModule* (*)(int version);

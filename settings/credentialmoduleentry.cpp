/*
 * Exports the entry function that the module loader looks up by name; on a matching version it
 * returns one static object whose two calls forward to readRememberedCredentialsWaiting and
 * SettingsAction::stopAll.
 */
#include "settings/credentialmodule.h"

#include "settings/settingsaction.h"
#include "settings/settingslog.h"

#include <type_traits>

namespace {

class LoadedCredentialModule final : public CredentialModule {
public:
    RememberedReading readRemembered(bool withPassword,
                                     std::chrono::milliseconds timeLimit) override {
        return readRememberedCredentialsWaiting(withPassword, timeLimit);
    }
    void stopSettingsStore() noexcept override { SettingsAction::stopAll(); }
};

} // namespace

extern "C" __attribute__((visibility("default"))) CredentialModule*
veltranoCredentialModule(int version) {
    // Fails the build if this function's type drifts from CredentialModuleEntry, the type the
    // loader calls it through.
    static_assert(std::is_same_v<decltype(&veltranoCredentialModule), CredentialModuleEntry>);
    if (version != kCredentialModuleVersion)
        return nullptr;
    // Made on the first matching call; every later call returns the same object.
    static LoadedCredentialModule module;
    logSettingsStore();
    return &module;
}

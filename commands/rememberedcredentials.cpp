#include "commands/rememberedcredentials.h"

#include "client/executablefolder.h"
#include "settings/credentialmodule.h"

#include <atomic>
#include <dlfcn.h>
#include <variant>

namespace {

std::atomic<bool> storeStopped{false};
std::atomic<CredentialModule*> loadedModule{nullptr};
static_assert(std::atomic<CredentialModule*>::is_always_lock_free, "read in a signal handler");

QString loaderError() {
    const char* error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QStringLiteral("unknown error");
}

std::variant<CredentialModule*, QString> loadModule() {
    const std::optional<QByteArray> folder = executableFolder();
    if (!folder)
        return QStringLiteral("the program's own folder is unknown");
    const QByteArray path = *folder + VELTRANO_CREDENTIAL_MODULE;
    // Never closed: the keyring may still call back into a job that outlived its wait.
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return loaderError();
    const auto entry =
        reinterpret_cast<CredentialModuleEntry>(dlsym(handle, kCredentialModuleEntry));
    if (!entry)
        return loaderError();
    CredentialModule* module = entry(kCredentialModuleVersion);
    if (!module)
        return QString::fromLocal8Bit(path) + QStringLiteral(" is of another version");
    return module;
}

// The module, loaded on first use; a failure is kept too, so that it is tried once.
const std::variant<CredentialModule*, QString>& credentialModule() {
    static const std::variant<CredentialModule*, QString> loaded = [] {
        std::variant<CredentialModule*, QString> module = loadModule();
        if (auto* const* loadedNow = std::get_if<CredentialModule*>(&module)) {
            // Published before the check: a signal in between sees one or the other.
            loadedModule.store(*loadedNow);
            if (storeStopped.load())
                (*loadedNow)->stopSettingsStore();
        }
        return module;
    }();
    return loaded;
}

} // namespace

ModuleReading readRememberedThroughModule(bool withPassword, std::chrono::milliseconds timeLimit) {
    const std::variant<CredentialModule*, QString>& module = credentialModule();
    if (const auto* failure = std::get_if<QString>(&module))
        return {{}, *failure};
    return {std::get<CredentialModule*>(module)->readRemembered(withPassword, timeLimit),
            std::nullopt};
}

void stopRememberedStore() noexcept {
    storeStopped.store(true);
    if (CredentialModule* module = loadedModule.load())
        module->stopSettingsStore();
}

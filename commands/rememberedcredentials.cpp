#include "commands/rememberedcredentials.h"

#include "client/executablefolder.h"
#include "commands/modulefile.h"
#include "settings/credentialmodule.h"

#include <QCoreApplication>

#include <atomic>
#include <dlfcn.h>
#include <variant>

namespace {

std::atomic<bool> storeStopped{false};
std::atomic<CredentialModule*> loadedModule{nullptr};
static_assert(std::atomic<CredentialModule*>::is_always_lock_free, "read in a signal handler");

// The loader's error, which names the module as it was opened, told of the module's own path.
QString loaderError(const QByteArray& opened, const QByteArray& path) {
    const char* error = dlerror();
    if (!error)
        return QCoreApplication::translate("CredentialModule", "%1: unknown error")
            .arg(QString::fromLocal8Bit(path));
    return QString::fromLocal8Bit(QByteArray(error).replace(opened, path));
}

std::variant<CredentialModule*, QString> loadModule() {
    const std::optional<QByteArray> folder = executableFolder();
    if (!folder)
        return QCoreApplication::translate("CredentialModule",
                                           "the program's own folder is unknown");
    const QByteArray path = *folder + VELTRANO_CREDENTIAL_MODULE;
    std::variant<FileDescriptor, QString> file = openModuleFile(path);
    if (auto* refusal = std::get_if<QString>(&file))
        return std::move(*refusal);
    // The file checked, not whatever the name leads to by now. The module is never closed: the
    // keyring may still call back into a job that outlived its wait.
    const QByteArray opened =
        "/proc/self/fd/" + QByteArray::number(std::get<FileDescriptor>(file).get());
    void* handle = dlopen(opened.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return loaderError(opened, path);
    const auto entry =
        reinterpret_cast<CredentialModuleEntry>(dlsym(handle, kCredentialModuleEntry));
    if (!entry)
        return loaderError(opened, path);
    CredentialModule* module = entry(kCredentialModuleVersion);
    if (!module)
        return QCoreApplication::translate("CredentialModule", "%1 is of another version")
            .arg(QString::fromLocal8Bit(path));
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

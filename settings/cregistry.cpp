#include "settings/cregistry.h"

#include "settings/codepage.h"
#include "settings/winreg.h"

#include <cstring>
#include <utility>

#ifndef _WIN32
#include <cerrno> // program_invocation_name
#endif

namespace {

constexpr REGSAM kWriteAccess = 0x3F; // query, set, create and enumerate subkeys, notify, link
constexpr DWORD kSubkeyNameBufferSize = 255;
const std::string kClassesUnderLocalMachine = "SOFTWARE\\Classes\\";

// Closes a key on every path out of the function that opened it. Predefined roots are never
// wrapped: only handles that an open, create or connect call handed out.
class KeyHandle {
public:
    KeyHandle() = default;
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    ~KeyHandle() {
        if (handle_ != nullptr)
            RegCloseKey(handle_);
    }

    HKEY get() const { return handle_; }
    PHKEY receive() { return &handle_; }

private:
    HKEY handle_ = nullptr;
};

HKEY toHkey(RegistryRoot root) {
    return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<std::int32_t>(root)));
}

std::string rootNumber(RegistryRoot root) {
    return std::to_string(static_cast<std::int32_t>(root));
}

std::string executablePath() {
#ifdef _WIN32
    std::string path(32768, '\0');
    path.resize(GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
#else
    // The name the program was started with: /proc/self/exe would read "name (deleted)" once the
    // running binary is replaced on disk.
    return program_invocation_name;
#endif
}

// The running program's file name without its extension, followed by ".cRegistry".
std::string errorSource() {
    std::string name = executablePath();
    name.erase(0, name.find_last_of("/\\") + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + ".cRegistry";
}

// Stored as REG_EXPAND_SZ when a "%" is followed, at least one character later, by another "%".
DWORD textTypeByPercentRule(const std::string& text) {
    const auto first = text.find('%');
    const bool expandable =
        first != std::string::npos && text.find('%', first + 2) != std::string::npos;
    return expandable ? REG_EXPAND_SZ : REG_SZ;
}

// Data shorter than four bytes reads as if zero-extended; bytes past the fourth are ignored.
std::int32_t littleEndianInt32(const ByteArray& data) {
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < 4 && i < data.size(); ++i)
        number |= std::uint32_t(data[i]) << (8 * i);
    return static_cast<std::int32_t>(number);
}

ByteArray littleEndianBytes(std::int32_t number) {
    const auto bits = static_cast<std::uint32_t>(number);
    return {BYTE(bits), BYTE(bits >> 8), BYTE(bits >> 16), BYTE(bits >> 24)};
}

std::string trimSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string quotedPath(const std::string& path) {
    std::string quoted = trimSpaces(path);
    if (quoted.empty() || quoted.front() != '"')
        quoted.insert(quoted.begin(), '"');
    if (quoted.back() != '"')
        quoted.push_back('"');
    return quoted;
}

LONG createKey(HKEY root, const std::string& path, KeyHandle& key) {
    char noClass[] = "";
    DWORD disposition = 0;
    return RegCreateKeyExA(root, path.c_str(), 0, noClass, REG_OPTION_NON_VOLATILE, kWriteAccess,
                           nullptr, key.receive(), &disposition);
}

// The root Value works under: the connected root of another computer, or ClassKey itself. False
// when the other computer's registry cannot be reached.
bool valueRoot(const std::string& machine, RegistryRoot classKey, KeyHandle& connected,
               HKEY& root) {
    root = toHkey(classKey);
    if (machine.empty())
        return true;
    if (RegConnectRegistryA(machine.c_str(), root, connected.receive()) != ERROR_SUCCESS)
        return false;
    root = connected.get();
    return true;
}

template <class T> std::int32_t countOf(const std::vector<T>& list) {
    return static_cast<std::int32_t>(list.size());
}

} // namespace

std::string TaggedValue::toText() const {
    struct TextForm {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(std::int16_t number) const { return std::to_string(number); }
        std::string operator()(std::int32_t number) const { return std::to_string(number); }
        std::string operator()(const ByteArray& bytes) const {
            return {bytes.begin(), bytes.end()};
        }
    };
    return std::visit(TextForm{}, content_);
}

void cRegistry::Machine(std::string sMachine) {
    if (utf16Length(sMachine) < 3)
        machine_.clear();
    else if (sMachine.starts_with("\\\\"))
        machine_ = std::move(sMachine);
    else
        machine_ = "\\\\" + sMachine;
}

bool cRegistry::KeyExists() const {
    KeyHandle key;
    return RegOpenKeyExA(toHkey(classKey_), sectionKey_.c_str(), 0, KEY_QUERY_VALUE,
                         key.receive()) == ERROR_SUCCESS;
}

bool cRegistry::CreateKey() {
    KeyHandle key;
    if (createKey(toHkey(classKey_), sectionKey_, key) != ERROR_SUCCESS)
        throw RegistryError(RegistryError::KeyOperationFailed, errorSource(),
                            "Failed to create registry Key: '" + sectionKey_);
    return true;
}

bool cRegistry::DeleteKey() {
    if (RegDeleteKeyA(toHkey(classKey_), sectionKey_.c_str()) != ERROR_SUCCESS)
        throw RegistryError(RegistryError::KeyOperationFailed, errorSource(),
                            "Failed to delete registry Key: '" + rootAndSection());
    return true;
}

bool cRegistry::DeleteValue() {
    LONG result = ERROR_SUCCESS;
    {
        KeyHandle key;
        if (RegOpenKeyExA(toHkey(classKey_), sectionKey_.c_str(), 0, kWriteAccess, key.receive()) !=
            ERROR_SUCCESS)
            throw RegistryError(RegistryError::KeyOperationFailed, errorSource(),
                                "Failed to open key '" + rootAndSection() + "' for delete access");
        result = RegDeleteValueA(key.get(), valueKey_.c_str());
    }
    if (result != ERROR_SUCCESS)
        throw RegistryError(RegistryError::KeyOperationFailed, errorSource(),
                            "Failed to delete registry Key: '" + rootAndSection() + "',Key: '" +
                                valueKey_);
    return true;
}

TaggedValue cRegistry::Value() {
    KeyHandle connected;
    HKEY root = nullptr;
    if (!valueRoot(machine_, classKey_, connected, root))
        return default_;
    KeyHandle key;
    if (RegOpenKeyExA(root, sectionKey_.c_str(), 0, KEY_QUERY_VALUE, key.receive()) !=
        ERROR_SUCCESS)
        return default_;

    DWORD type = 0;
    DWORD size = 0;
    const LONG sizeQuery =
        RegQueryValueExA(key.get(), valueKey_.c_str(), nullptr, &type, nullptr, &size);
    if (sizeQuery != ERROR_SUCCESS && sizeQuery != ERROR_MORE_DATA)
        return default_;
    valueType_ = static_cast<RegistryValueType>(type);

    // The value may have changed since the size query; then the read fails and Default stands.
    ByteArray data(size);
    if (RegQueryValueExA(key.get(), valueKey_.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
        return default_;
    data.resize(size);
    return convertData(type, std::move(data));
}

TaggedValue cRegistry::convertData(std::uint32_t type, ByteArray data) const {
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
        // The last stored byte is the terminator; a value of size 0 has none and reads as "".
        std::string text(data.begin(), data.empty() ? data.end() : data.end() - 1);
        if (type == REG_EXPAND_SZ && expandEnvironment_)
            return ExpandEnvironmentText(text);
        return text;
    }
    case REG_DWORD:
        return littleEndianInt32(data);
    case REG_DWORD_BIG_ENDIAN:
        return ReverseDwordBytes(littleEndianInt32(data));
    default:
        return data;
    }
}

void cRegistry::Value(const TaggedValue& vValue) {
    KeyHandle connected;
    HKEY root = nullptr;
    if (!valueRoot(machine_, classKey_, connected, root))
        return;
    KeyHandle key;
    if (const LONG created = createKey(root, sectionKey_, key); created != ERROR_SUCCESS)
        throw RegistryError(RegistryError::KeyOperationFailed, errorSource(),
                            failedWriteDescription(vValue), created);

    LONG result = ERROR_SUCCESS;
    const auto store = [&](DWORD type, const ByteArray& data) {
        result = RegSetValueExA(key.get(), valueKey_.c_str(), 0, type, data.data(),
                                static_cast<DWORD>(data.size()));
    };
    switch (valueType_) {
    case RegistryValueType::Sz:
    case RegistryValueType::ExpandSz: {
        const std::string text = vValue.toText();
        ByteArray data(text.begin(), text.end());
        data.push_back(0);
        store(textTypeByPercentRule(text), data);
        break;
    }
    case RegistryValueType::Binary:
        if (const auto* bytes = std::get_if<ByteArray>(&vValue.content()))
            store(REG_BINARY, *bytes);
        else
            throw RegistryError(RegistryError::KeyOperationFailed, {}, {});
        break;
    case RegistryValueType::Dword:
    case RegistryValueType::DwordBigEndian:
        // A value that is no integer is quietly not written.
        if (const auto* number16 = std::get_if<std::int16_t>(&vValue.content()))
            store(REG_DWORD, littleEndianBytes(*number16));
        else if (const auto* number32 = std::get_if<std::int32_t>(&vValue.content()))
            store(REG_DWORD, littleEndianBytes(*number32));
        break;
    default:
        result = ERROR_INVALID_DATA;
    }
    if (result != ERROR_SUCCESS)
        throw RegistryError(RegistryError::ValueWriteFailed, errorSource(),
                            failedWriteDescription(vValue), result);
}

std::string cRegistry::failedWriteDescription(const TaggedValue& vValue) const {
    return "Failed to set registry value Key: '" + rootAndSection() + "',Key: '" + valueKey_ +
           "' to value: '" + vValue.toText() + "'";
}

std::string cRegistry::rootAndSection() const {
    return rootNumber(classKey_) + "',Section: '" + sectionKey_;
}

bool cRegistry::EnumerateValues(std::vector<std::string>& sKeyNames, std::int32_t& iKeyCount) {
    iKeyCount = 0;
    sKeyNames.clear();
    KeyHandle key;
    if (RegOpenKeyExA(toHkey(classKey_), sectionKey_.c_str(), 0, KEY_QUERY_VALUE, key.receive()) !=
        ERROR_SUCCESS)
        return true;
    DWORD longestName = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    for (DWORD index = 0;; ++index) {
        std::string name(longestName + 1, '\0');
        DWORD length = longestName + 1;
        if (RegEnumValueA(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        name.resize(length);
        sKeyNames.push_back(std::move(name));
        iKeyCount = countOf(sKeyNames);
    }
    return true;
}

bool cRegistry::EnumerateSections(std::vector<std::string>& sSect, std::int32_t& iSectCount) {
    iSectCount = 0;
    sSect.clear();
    try {
        KeyHandle key;
        if (RegOpenKeyExA(toHkey(classKey_), sectionKey_.c_str(), 0, KEY_ENUMERATE_SUB_KEYS,
                          key.receive()) != ERROR_SUCCESS)
            return true;
        for (DWORD index = 0;; ++index) {
            std::string name(kSubkeyNameBufferSize, '\0');
            if (RegEnumKeyA(key.get(), index, name.data(), kSubkeyNameBufferSize) != ERROR_SUCCESS)
                break;
            if (const auto end = name.find('\0'); end != std::string::npos)
                name.resize(end);
            sSect.push_back(std::move(name));
            iSectCount = countOf(sSect);
        }
    } catch (const std::exception& error) {
        throw RegistryError(RegistryError::EnumerationFailed, errorSource(), error.what());
    }
    return true;
}

void cRegistry::CreateEXEAssociation(const std::string& sExePath, const std::string& sClassName,
                                     const std::string& sClassDescription,
                                     const std::string& sAssociation, std::string sOpenMenuText,
                                     bool bSupportPrint, std::string sPrintMenuText,
                                     bool bSupportNew, std::string sNewMenuText,
                                     bool bSupportInstall, std::string sInstallMenuText,
                                     std::int32_t lDefaultIconIndex) {
    const std::string exe = quotedPath(sExePath);
    const std::string documentArgument = " \"%1\"";

    valueType_ = RegistryValueType::Sz;
    writeClassRow("." + sAssociation, sClassName, OnWriteFailure::Report);
    writeClassRow(sClassName, sClassDescription, OnWriteFailure::Report);
    writeVerb(sClassName, "open", sOpenMenuText.empty() ? "&Open" : sOpenMenuText,
              exe + documentArgument, OnWriteFailure::Report);
    if (bSupportPrint)
        writeVerb(sClassName, "print", sPrintMenuText.empty() ? "&Print" : sPrintMenuText,
                  exe + " /p" + documentArgument, OnWriteFailure::Report);
    if (bSupportInstall)
        writeVerb(sClassName, "add",
                  sInstallMenuText.empty() ? "&Install " + sAssociation : sInstallMenuText,
                  exe + " /a" + documentArgument, OnWriteFailure::Report);
    if (bSupportNew)
        writeVerb(sClassName, "new", sNewMenuText.empty() ? "&New" : sNewMenuText,
                  exe + " /n" + documentArgument, OnWriteFailure::Report);
    if (lDefaultIconIndex >= 0)
        writeClassRow(sClassName + "\\DefaultIcon", exe + "," + std::to_string(lDefaultIconIndex),
                      OnWriteFailure::Report);
}

void cRegistry::CreateAdditionalEXEAssociations(const std::string& sClassName,
                                                const std::vector<TaggedValue>& vItems) {
    if (vItems.size() % 3 != 0)
        throw RegistryError(RegistryError::InvalidParameterList, errorSource(),
                            "Invalid parameter list passed to CreateAdditionalEXEAssociations - "
                            "expected Name/Text/Command");
    sectionKey_ = sClassName;
    if (!KeyExists())
        throw RegistryError(RegistryError::ClassNotDefined, errorSource(),
                            "Error - attempt to create additional associations before class "
                            "defined.");
    for (std::size_t item = 0; item + 2 < vItems.size(); item += 3) {
        valueType_ = RegistryValueType::Sz;
        writeVerb(sClassName, vItems[item].toText(), vItems[item + 1].toText(),
                  vItems[item + 2].toText(), OnWriteFailure::Skip);
    }
}

// A verb key holds its menu text, its "command" subkey the command line.
void cRegistry::writeVerb(const std::string& sClassName, const std::string& verbKey,
                          const std::string& menuText, const std::string& command,
                          OnWriteFailure onFailure) {
    const std::string verbPath = sClassName + "\\shell\\" + verbKey;
    writeClassRow(verbPath, menuText, onFailure);
    writeClassRow(verbPath + "\\command", command, onFailure);
}

// One row of an association: the unnamed default value of path, under both class roots.
void cRegistry::writeClassRow(const std::string& path, const std::string& text,
                              OnWriteFailure onFailure) {
    sectionKey_ = path;
    valueKey_.clear();
    try {
        SetClassValue(text);
    } catch (const RegistryError&) {
        if (onFailure == OnWriteFailure::Report)
            throw;
    }
}

TaggedValue cRegistry::ValueEx(RegistryRoot ClassKey, std::string SectionKey, std::string ValueKey,
                               RegistryValueType ValueType, TaggedValue Default) {
    this->ClassKey(ClassKey);
    this->SectionKey(std::move(SectionKey));
    this->ValueKey(std::move(ValueKey));
    this->ValueType(ValueType);
    this->Default(std::move(Default));
    return Value();
}

void cRegistry::ValueEx(RegistryRoot ClassKey, std::string SectionKey, std::string ValueKey,
                        RegistryValueType ValueType, TaggedValue Default, TaggedValue& NewValue) {
    this->ClassKey(ClassKey);
    this->SectionKey(std::move(SectionKey));
    this->ValueKey(std::move(ValueKey));
    this->ValueType(ValueType);
    this->Default(std::move(Default));
    if (valueType_ == RegistryValueType::Sz && NewValue.toText().empty())
        NewValue = default_;
    Value(NewValue);
}

void cRegistry::SetClassValue(const std::string& sText) {
    classKey_ = RegistryRoot::ClassesRoot;
    Value(sText);
    const std::string path = sectionKey_;
    classKey_ = RegistryRoot::LocalMachine;
    sectionKey_ = kClassesUnderLocalMachine + path;
    Value(sText);
    sectionKey_ = path;
}

std::int32_t cRegistry::ReverseDwordBytes(std::int32_t x) {
    const auto bits = static_cast<std::uint32_t>(x);
    return static_cast<std::int32_t>((bits >> 24) | ((bits >> 8) & 0xFF00u) |
                                     ((bits << 8) & 0xFF0000u) | (bits << 24));
}

std::string cRegistry::ExpandEnvironmentText(const std::string& s) {
    const DWORD needed = ExpandEnvironmentStringsA(s.c_str(), nullptr, 0);
    if (needed == 0)
        return s;
    std::string expanded(needed, '\0');
    const DWORD written = ExpandEnvironmentStringsA(s.c_str(), expanded.data(), needed);
    // The environment changed between the two calls: keep the text as stored.
    if (written == 0 || written > needed)
        return s;
    expanded.resize(std::strlen(expanded.c_str()));
    return expanded;
}

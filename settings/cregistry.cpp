/*
 * Reads and writes one registry value at a time through cRegistry's addressing fields, on the
 * registry calls of settings/winreg.h. Readers (Value, KeyExists and the two enumerations) open
 * keys through KeyHandle, which closes them on every way out, and fall back to Default or an empty
 * list instead of throwing. Writes go through writeValue, which connects to Machine when one is
 * set, creates the key and encodes the value by m_valueType. m_valueType is shared state: Value
 * sets it to the type it finds, so a read followed by a write stays in the same type family. The
 * association helpers write every shell row twice through SetClassValue.
 */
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
// Buffer length handed to RegEnumKeyA; EnumerateSections stops at the first name the call does not
// return successfully.
constexpr DWORD kSubkeyNameBufferSize = 255;
// Prefix for SetClassValue's second copy; its trailing backslash joins the class path directly.
const std::string kClassesUnderLocalMachine = "SOFTWARE\\Classes\\";

// Closes a key on every path out of the function that opened it. Predefined roots are never
// wrapped: only handles that an open, create or connect call handed out.
class KeyHandle {
public:
    KeyHandle() = default;
    // Without copying, no two wrappers can close the same handle twice.
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    ~KeyHandle() {
        if (m_handle != nullptr)
            RegCloseKey(m_handle);
    }

    HKEY get() const { return m_handle; }
    // The open call writes the new handle here, so each KeyHandle is meant to be filled once; a
    // second fill would replace the first handle without closing it.
    PHKEY receive() { return &m_handle; }

private:
    HKEY m_handle = nullptr;
};

// The root number is sign-extended through int32 to pointer width, the way the predefined roots
// are defined, so ClassesRoot (0x80000000) gives the same handle on 32-bit and 64-bit builds.
HKEY toHkey(RegistryRoot root) {
    return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<std::int32_t>(root)));
}

// Decimal form used in error texts, so ClassesRoot reads "-2147483648".
std::string rootNumber(RegistryRoot root) {
    return std::to_string(static_cast<std::int32_t>(root));
}

// On Windows the 32768-byte buffer is cut to the length GetModuleFileNameA reports; a failed call
// reports 0, and errorSource then yields just ".cRegistry".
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
    // With no separator find_last_of gives npos, and npos + 1 wraps to 0, so nothing is erased.
    // For example, "C:\App\tool.exe" becomes "tool.exe", then "tool", then "tool.cRegistry".
    name.erase(0, name.find_last_of("/\\") + 1);
    // The dot > 0 test keeps a name that only starts with a dot, such as ".hidden", whole.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + ".cRegistry";
}

// Stored as REG_EXPAND_SZ when a "%" is followed, at least one character later, by another "%".
DWORD textTypeByPercentRule(const std::string& text) {
    // The second search starts two past the first "%", so "%%" alone stays REG_SZ, while "%A%" and
    // "a%b%" become REG_EXPAND_SZ.
    const auto first = text.find('%');
    const bool expandable =
        first != std::string::npos && text.find('%', first + 2) != std::string::npos;
    return expandable ? REG_EXPAND_SZ : REG_SZ;
}

// Data shorter than four bytes reads as if zero-extended; bytes past the fourth are ignored.
std::int32_t littleEndianInt32(const ByteArray& data) {
    // For example, bytes {0x01, 0x02} give 0x0201 = 513.
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < 4 && i < data.size(); ++i)
        number |= std::uint32_t(data[i]) << (8 * i);
    return static_cast<std::int32_t>(number);
}

ByteArray littleEndianBytes(std::int32_t number) {
    // Shifting the unsigned copy keeps negative numbers well defined: -2 is 0xFFFFFFFE, giving
    // bytes FE FF FF FF.
    const auto bits = static_cast<std::uint32_t>(number);
    return {BYTE(bits), BYTE(bits >> 8), BYTE(bits >> 16), BYTE(bits >> 24)};
}

// Only the space character is trimmed; tabs stay, and a text of spaces only becomes empty.
std::string trimSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Adds only the quotes that are missing, so " C:\a b\x.exe " becomes "\"C:\a b\x.exe\"", and a
// path already in quotes is kept as it is.
std::string quotedPath(const std::string& path) {
    std::string quoted = trimSpaces(path);
    if (quoted.empty() || quoted.front() != '"')
        quoted.insert(quoted.begin(), '"');
    if (quoted.back() != '"')
        quoted.push_back('"');
    return quoted;
}

// RegCreateKeyExA opens the key when it exists and otherwise creates it with any missing parents.
// The class argument needs a writable char array, hence noClass.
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
    // For this computer the predefined root is used directly and is never put in a KeyHandle.
    // `connected` is declared before `key` by its callers, so the remote root closes after the key
    // opened under it.
    root = toHkey(classKey);
    if (machine.empty())
        return true;
    if (RegConnectRegistryA(machine.c_str(), root, connected.receive()) != ERROR_SUCCESS)
        return false;
    root = connected.get();
    return true;
}

// Produces the middle of an error text; the caller writes the opening "Key: '" before it and the
// closing part after it.
std::string rootAndSection(RegistryRoot classKey, const std::string& section) {
    return rootNumber(classKey) + "',Section: '" + section;
}

std::string failedWriteDescription(RegistryRoot classKey, const std::string& section,
                                   const std::string& valueName, const TaggedValue& vValue) {
    return "Failed to set registry value Key: '" + rootAndSection(classKey, section) + "',Key: '" +
           valueName + "' to value: '" + vValue.toText() + "'";
}

template <class T> std::int32_t countOf(const std::vector<T>& list) {
    return static_cast<std::int32_t>(list.size());
}

} // namespace

// A byte array is copied byte for byte, embedded zeros included, and a 16-bit integer is widened
// by std::to_string.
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
    return std::visit(TextForm{}, m_content);
}

// utf16Length counts UTF-16 units, so "" and "ab" mean this computer; "host" is stored as \\host,
// and \\host is kept as it is. Only Value and writeValue look at m_machine; every other operation
// works on the local registry.
void cRegistry::Machine(std::string sMachine) {
    if (utf16Length(sMachine) < 3)
        m_machine.clear();
    else if (sMachine.starts_with("\\\\"))
        m_machine = std::move(sMachine);
    else
        m_machine = "\\\\" + sMachine;
}

bool cRegistry::KeyExists() const {
    KeyHandle key;
    return RegOpenKeyExA(toHkey(m_classKey), m_sectionKey.c_str(), 0, KEY_QUERY_VALUE,
                         key.receive()) == ERROR_SUCCESS;
}

bool cRegistry::CreateKey() {
    KeyHandle key;
    if (createKey(toHkey(m_classKey), m_sectionKey, key) != ERROR_SUCCESS)
        throw RegistryError(RegistryError::kKeyOperationFailed, errorSource(),
                            "Failed to create registry Key: '" + m_sectionKey);
    return true;
}

bool cRegistry::DeleteKey() {
    if (RegDeleteKeyA(toHkey(m_classKey), m_sectionKey.c_str()) != ERROR_SUCCESS)
        throw RegistryError(RegistryError::kKeyOperationFailed, errorSource(),
                            "Failed to delete registry Key: '" +
                                rootAndSection(m_classKey, m_sectionKey));
    return true;
}

bool cRegistry::DeleteValue() {
    LONG result = ERROR_SUCCESS;
    {
        // The inner block closes the key before deciding whether to throw.
        KeyHandle key;
        if (RegOpenKeyExA(toHkey(m_classKey), m_sectionKey.c_str(), 0, kWriteAccess,
                          key.receive()) != ERROR_SUCCESS)
            throw RegistryError(RegistryError::kKeyOperationFailed, errorSource(),
                                "Failed to open key '" + rootAndSection(m_classKey, m_sectionKey) +
                                    "' for delete access");
        result = RegDeleteValueA(key.get(), m_valueKey.c_str());
    }
    if (result != ERROR_SUCCESS)
        throw RegistryError(RegistryError::kKeyOperationFailed, errorSource(),
                            "Failed to delete registry Key: '" +
                                rootAndSection(m_classKey, m_sectionKey) + "',Key: '" + m_valueKey);
    return true;
}

TaggedValue cRegistry::Value() {
    KeyHandle connected;
    HKEY root = nullptr;
    if (!valueRoot(m_machine, m_classKey, connected, root))
        return m_default;
    KeyHandle key;
    if (RegOpenKeyExA(root, m_sectionKey.c_str(), 0, KEY_QUERY_VALUE, key.receive()) !=
        ERROR_SUCCESS)
        return m_default;

    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer; besides success it accepts ERROR_MORE_DATA as a size
    // answer.
    const LONG sizeQuery =
        RegQueryValueExA(key.get(), m_valueKey.c_str(), nullptr, &type, nullptr, &size);
    if (sizeQuery != ERROR_SUCCESS && sizeQuery != ERROR_MORE_DATA)
        return m_default;
    // The type is recorded before the data read, so when that read fails and Default is returned,
    // ValueType still shows the type that is stored.
    m_valueType = static_cast<RegistryValueType>(type);

    // The value may have changed since the size query; then the read fails and Default stands.
    ByteArray data(size);
    if (RegQueryValueExA(key.get(), m_valueKey.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
        return m_default;
    // The second query puts the count of bytes actually written into size, which can be below the
    // first answer.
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
        if (type == REG_EXPAND_SZ && m_expandEnvironment)
            return ExpandEnvironmentText(text);
        return text;
    }
    case REG_DWORD:
        return littleEndianInt32(data);
    // The bytes are read little-endian and then swapped; stored 00 00 01 00 gives 0x00010000,
    // swapped to 256.
    case REG_DWORD_BIG_ENDIAN:
        return ReverseDwordBytes(littleEndianInt32(data));
    // Every other type, REG_BINARY included, comes back as its raw bytes.
    default:
        return data;
    }
}

void cRegistry::Value(const TaggedValue& vValue) {
    writeValue(m_classKey, m_sectionKey, m_valueKey, vValue);
}

// Value's write, to the key and value given instead of the addressing properties.
void cRegistry::writeValue(RegistryRoot classKey, const std::string& section,
                           const std::string& valueName, const TaggedValue& vValue) const {
    // This method is const: it writes to the key it is given and leaves the addressing fields
    // alone, which lets SetClassValue write two locations.
    KeyHandle connected;
    HKEY root = nullptr;
    if (!valueRoot(m_machine, classKey, connected, root))
        return;
    KeyHandle key;
    if (const LONG created = createKey(root, section, key); created != ERROR_SUCCESS)
        throw RegistryError(RegistryError::kKeyOperationFailed, errorSource(),
                            failedWriteDescription(classKey, section, valueName, vValue), created);

    LONG result = ERROR_SUCCESS;
    const auto store = [&](DWORD type, const ByteArray& data) {
        result = RegSetValueExA(key.get(), valueName.c_str(), 0, type, data.data(),
                                static_cast<DWORD>(data.size()));
    };
    switch (m_valueType) {
    case RegistryValueType::Sz:
    // With Sz or ExpandSz, the stored type follows the percent rule and not m_valueType, so an
    // ExpandSz write of "abc" is stored as REG_SZ. The text gets a terminating zero byte.
    case RegistryValueType::ExpandSz: {
        const std::string text = vValue.toText();
        ByteArray data(text.begin(), text.end());
        data.push_back(0);
        store(textTypeByPercentRule(text), data);
        break;
    }
    // Only a byte array is accepted here; any other content throws before anything is written.
    case RegistryValueType::Binary:
        if (const auto* bytes = std::get_if<ByteArray>(&vValue.content()))
            store(REG_BINARY, *bytes);
        else
            throw RegistryError(RegistryError::kKeyOperationFailed, {}, {});
        break;
    // Both types are stored as REG_DWORD in little-endian order, so reading the value back sets
    // ValueType to Dword. A 16-bit -1 is widened to FF FF FF FF.
    case RegistryValueType::Dword:
    case RegistryValueType::DwordBigEndian:
        // A value that is no integer is quietly not written.
        if (const auto* number16 = std::get_if<std::int16_t>(&vValue.content()))
            store(REG_DWORD, littleEndianBytes(*number16));
        else if (const auto* number32 = std::get_if<std::int32_t>(&vValue.content()))
            store(REG_DWORD, littleEndianBytes(*number32));
        break;
    // None, MultiSz and any other type write nothing and throw kValueWriteFailed with
    // ERROR_INVALID_DATA.
    default:
        result = ERROR_INVALID_DATA;
    }
    if (result != ERROR_SUCCESS)
        throw RegistryError(RegistryError::kValueWriteFailed, errorSource(),
                            failedWriteDescription(classKey, section, valueName, vValue), result);
}

// Always returns true: a key that cannot be opened or queried leaves the list empty with count 0.
bool cRegistry::EnumerateValues(std::vector<std::string>& sKeyNames, std::int32_t& iKeyCount) {
    iKeyCount = 0;
    sKeyNames.clear();
    KeyHandle key;
    if (RegOpenKeyExA(toHkey(m_classKey), m_sectionKey.c_str(), 0, KEY_QUERY_VALUE,
                      key.receive()) != ERROR_SUCCESS)
        return true;
    DWORD longestName = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    for (DWORD index = 0;; ++index) {
        // One more than the longest value name leaves room for the terminator; RegEnumValueA gets
        // the length in and returns the name length out.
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
    // The try turns a std::exception thrown while building the list, such as a failed allocation,
    // into kEnumerationFailed.
    try {
        KeyHandle key;
        if (RegOpenKeyExA(toHkey(m_classKey), m_sectionKey.c_str(), 0, KEY_ENUMERATE_SUB_KEYS,
                          key.receive()) != ERROR_SUCCESS)
            return true;
        for (DWORD index = 0;; ++index) {
            std::string name(kSubkeyNameBufferSize, '\0');
            if (RegEnumKeyA(key.get(), index, name.data(), kSubkeyNameBufferSize) != ERROR_SUCCESS)
                break;
            // The buffer keeps its full length, so the name is cut at its terminator.
            if (const auto end = name.find('\0'); end != std::string::npos)
                name.resize(end);
            sSect.push_back(std::move(name));
            iSectCount = countOf(sSect);
        }
    } catch (const std::exception& error) {
        throw RegistryError(RegistryError::kEnumerationFailed, errorSource(), error.what());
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

    // Every row is text. A command such as "\"C:\app.exe\" \"%1\"" has only one "%", so it is
    // stored as REG_SZ. With Report, the first failed row throws, and the rows after it are not
    // written.
    m_valueType = RegistryValueType::Sz;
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
    // Written as "path,index", e.g. "\"C:\app.exe\",0"; a negative index leaves no DefaultIcon
    // row.
    if (lDefaultIconIndex >= 0)
        writeClassRow(sClassName + "\\DefaultIcon", exe + "," + std::to_string(lDefaultIconIndex),
                      OnWriteFailure::Report);
}

void cRegistry::CreateAdditionalEXEAssociations(const std::string& sClassName,
                                                const std::vector<TaggedValue>& vItems) {
    if (vItems.size() % 3 != 0)
        throw RegistryError(RegistryError::kInvalidParameterList, errorSource(),
                            "Invalid parameter list passed to CreateAdditionalEXEAssociations - "
                            "expected Name/Text/Command");
    // The class name becomes SectionKey, so KeyExists looks it up under whatever ClassKey is at
    // this point.
    m_sectionKey = sClassName;
    if (!KeyExists())
        throw RegistryError(RegistryError::kClassNotDefined, errorSource(),
                            "Error - attempt to create additional associations before class "
                            "defined.");
    // Skip swallows each failed row, so later triples and a verb's command row are still attempted
    // after a failure.
    for (std::size_t item = 0; item + 2 < vItems.size(); item += 3) {
        m_valueType = RegistryValueType::Sz;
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

// One row of an association; a failed write ends it.
void cRegistry::writeClassRow(const std::string& path, const std::string& text,
                              OnWriteFailure onFailure) {
    // With Skip only RegistryError is swallowed; other exceptions pass through.
    try {
        SetClassValue(path, text);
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
    // Only Sz is checked. An empty TaggedValue, "" or an empty byte array counts as empty, while
    // an integer never does, since it always has digits.
    if (m_valueType == RegistryValueType::Sz && NewValue.toText().empty())
        NewValue = m_default;
    Value(NewValue);
}

// Writes text as the unnamed default value of path under both class roots, in this order. The
// addressing properties end as the last write attempted left them: at the key whose write failed,
// or at path under HKEY_LOCAL_MACHINE once both are written.
void cRegistry::SetClassValue(const std::string& path, const std::string& sText) {
    // The second entry is the same class path under HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
    const std::pair<RegistryRoot, std::string> copies[] = {
        {RegistryRoot::ClassesRoot, path},
        {RegistryRoot::LocalMachine, kClassesUnderLocalMachine + path},
    };
    for (const auto& [classKey, section] : copies) {
        try {
            // An empty value name addresses the key's unnamed default value.
            writeValue(classKey, section, {}, sText);
        } catch (const RegistryError&) {
            addressClassRow(classKey, section);
            throw;
        }
    }
    addressClassRow(RegistryRoot::LocalMachine, path);
}

void cRegistry::addressClassRow(RegistryRoot classKey, std::string section) {
    m_classKey = classKey;
    m_sectionKey = std::move(section);
    m_valueKey.clear();
}

// For example, 0x12345678 becomes 0x78563412.
std::int32_t cRegistry::ReverseDwordBytes(std::int32_t x) {
    const auto bits = static_cast<std::uint32_t>(x);
    return static_cast<std::int32_t>((bits >> 24) | ((bits >> 8) & 0xFF00u) |
                                     ((bits << 8) & 0xFF0000u) | (bits << 24));
}

std::string cRegistry::ExpandEnvironmentText(const std::string& s) {
    // Asked with no buffer, the call returns the size needed including the terminator, or 0 on
    // failure, and then the text is kept as stored.
    const DWORD needed = ExpandEnvironmentStringsA(s.c_str(), nullptr, 0);
    if (needed == 0)
        return s;
    std::string expanded(needed, '\0');
    const DWORD written = ExpandEnvironmentStringsA(s.c_str(), expanded.data(), needed);
    // The environment changed between the two calls: keep the text as stored.
    if (written == 0 || written > needed)
        return s;
    // Cutting at the first zero drops the terminator and any spare room that was sized but not
    // used.
    expanded.resize(std::strlen(expanded.c_str()));
    return expanded;
}

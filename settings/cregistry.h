#pragma once

// cRegistry: one registry value at a time through properties, written once against the Win32
// registry functions of settings/winreg.h (the platform's own on Windows, our store elsewhere).
//
// Mapping of the class's properties to C++: a property is a pair of overloads under its own name,
// the reader without arguments and the writer with the new value, e.g. Machine() / Machine(text).
// Texts are std::string holding bytes in the system code page (UTF-8 off Windows); lengths count
// those bytes, except Machine's, which counts characters. Failures are thrown as RegistryError;
// reading a value never throws.

#include <cstdint>
#include <exception>
#include <string>
#include <variant>
#include <vector>

using ByteArray = std::vector<std::uint8_t>;

// Empty, or exactly one of: text, 16-bit integer, 32-bit integer, byte array.
class TaggedValue {
public:
    using Content =
        std::variant<std::monostate, std::string, std::int16_t, std::int32_t, ByteArray>;

    TaggedValue() = default;
    TaggedValue(std::string text)
        : m_content(std::move(text)) {}
    TaggedValue(const char* text)
        : m_content(std::string(text)) {}
    TaggedValue(std::int16_t number)
        : m_content(number) {}
    TaggedValue(std::int32_t number)
        : m_content(number) {}
    TaggedValue(ByteArray bytes)
        : m_content(std::move(bytes)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_content); }
    const Content& content() const { return m_content; }

    // Empty gives "", text itself, an integer its decimal digits (with "-" when negative), a byte
    // array its bytes taken as code-page text.
    std::string toText() const;

    bool operator==(const TaggedValue&) const = default;

private:
    Content m_content;
};

// The predefined root keys; any other number is accepted and handed on unchanged.
enum class RegistryRoot : std::int32_t {
    None = 0,
    ClassesRoot = INT32_MIN,      // HKEY_CLASSES_ROOT, 0x80000000
    CurrentUser = INT32_MIN + 1,  // HKEY_CURRENT_USER, 0x80000001
    LocalMachine = INT32_MIN + 2, // HKEY_LOCAL_MACHINE, 0x80000002
};

// The platform's REG_ type codes; any other number is accepted.
enum class RegistryValueType : std::int32_t {
    None = 0,
    Sz = 1,
    ExpandSz = 2,
    Binary = 3,
    Dword = 4,
    DwordBigEndian = 5,
    MultiSz = 7,
};

class RegistryError : public std::exception {
public:
    static constexpr std::int32_t kKeyOperationFailed = 26001;
    static constexpr std::int32_t kValueWriteFailed = -2147194455;     // 0x800469A9
    static constexpr std::int32_t kEnumerationFailed = -2147194454;    // 0x800469AA
    static constexpr std::int32_t kInvalidParameterList = -2147194452; // 0x800469AC
    static constexpr std::int32_t kClassNotDefined = -2147194451;      // 0x800469AD

    RegistryError(std::int32_t number, std::string source, std::string description,
                  std::int32_t win32Error = 0)
        : m_number(number)
        , m_source(std::move(source))
        , m_description(std::move(description))
        , m_win32Error(win32Error) {}

    std::int32_t number() const { return m_number; }
    // The registry function's code behind a failed value write; 0 when there is none.
    std::int32_t win32Error() const { return m_win32Error; }
    const std::string& source() const { return m_source; }
    const std::string& description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::int32_t m_number;
    std::string m_source;
    std::string m_description;
    std::int32_t m_win32Error;
};

class cRegistry {
public:
    // The computer whose registry Value reads and writes: empty for this one, otherwise held with
    // a leading "\\". A name shorter than 3 characters (UTF-16 units of the code-page text) means
    // this computer.
    std::string Machine() const { return m_machine; }
    void Machine(std::string sMachine);

    // True when SectionKey opens under ClassKey for querying values (local registry, never throws).
    bool KeyExists() const;
    // Creates SectionKey with its missing parents, or opens it; throws 26001 on failure.
    bool CreateKey();
    bool DeleteKey();
    bool DeleteValue();

    // Reads ValueKey of SectionKey: Default when it cannot be read; sets ValueType to the type
    // found.
    TaggedValue Value();
    // Writes vValue as ValueType (text types follow the percent rule); creates the key when
    // missing.
    void Value(const TaggedValue& vValue);

    // The value names (EnumerateValues) or subkey names (EnumerateSections) of SectionKey in the
    // registry's order. The lists are 0-based: element i of the list is sKeyNames[i - 1], and the
    // count always equals the vector's size. Both replace what the vector held before.
    bool EnumerateValues(std::vector<std::string>& sKeyNames, std::int32_t& iKeyCount);
    bool EnumerateSections(std::vector<std::string>& sSect, std::int32_t& iSectCount);

    // Registers sExePath as the shell handler of ".sAssociation", under HKEY_CLASSES_ROOT and
    // again under HKEY_LOCAL_MACHINE\SOFTWARE\Classes. Leaves ClassKey at LocalMachine.
    void CreateEXEAssociation(const std::string& sExePath, const std::string& sClassName,
                              const std::string& sClassDescription, const std::string& sAssociation,
                              std::string sOpenMenuText = "&Open", bool bSupportPrint = false,
                              std::string sPrintMenuText = "&Print", bool bSupportNew = false,
                              std::string sNewMenuText = "&New", bool bSupportInstall = false,
                              std::string sInstallMenuText = "",
                              std::int32_t lDefaultIconIndex = -1);
    // Adds verbs given as (Name, Text, Command) triples to a class that exists under the current
    // ClassKey (set ClassKey to ClassesRoot first when the object just ran CreateEXEAssociation).
    // Failed writes are skipped.
    void CreateAdditionalEXEAssociations(const std::string& sClassName,
                                         const std::vector<TaggedValue>& vItems);

    RegistryValueType ValueType() const { return m_valueType; }
    void ValueType(RegistryValueType eValueType) { m_valueType = eValueType; }
    RegistryRoot ClassKey() const { return m_classKey; }
    void ClassKey(RegistryRoot eKey) { m_classKey = eKey; }
    std::string SectionKey() const { return m_sectionKey; }
    void SectionKey(std::string sSectionKey) { m_sectionKey = std::move(sSectionKey); }
    std::string ValueKey() const { return m_valueKey; }

    // Store the five addressing properties, then read Value.
    TaggedValue ValueEx(RegistryRoot ClassKey, std::string SectionKey, std::string ValueKey,
                        RegistryValueType ValueType, TaggedValue Default);
    // Store the five, then write NewValue; with ValueType Sz an empty NewValue is first replaced by
    // Default, in the caller's variable too.
    void ValueEx(RegistryRoot ClassKey, std::string SectionKey, std::string ValueKey,
                 RegistryValueType ValueType, TaggedValue Default, TaggedValue& NewValue);

    void ValueKey(std::string sValueKey) { m_valueKey = std::move(sValueKey); }
    TaggedValue Default() const { return m_default; }
    void Default(TaggedValue vDefault) { m_default = std::move(vDefault); }

    // Whether reading a REG_EXPAND_SZ value replaces its environment references (the default).
    // Switched off by callers that must get back exactly the text they stored.
    bool ExpandEnvironment() const { return m_expandEnvironment; }
    void ExpandEnvironment(bool bExpand) { m_expandEnvironment = bExpand; }

private:
    void writeValue(RegistryRoot classKey, const std::string& section, const std::string& valueName,
                    const TaggedValue& vValue) const;
    void SetClassValue(const std::string& path, const std::string& sText);
    void addressClassRow(RegistryRoot classKey, std::string section);
    static std::int32_t ReverseDwordBytes(std::int32_t x);
    static std::string ExpandEnvironmentText(const std::string& s);

    enum class OnWriteFailure { Report, Skip };
    void writeVerb(const std::string& sClassName, const std::string& verbKey,
                   const std::string& menuText, const std::string& command,
                   OnWriteFailure onFailure);
    void writeClassRow(const std::string& path, const std::string& text, OnWriteFailure onFailure);
    TaggedValue convertData(std::uint32_t type, ByteArray data) const;

    std::string m_machine;
    RegistryRoot m_classKey = RegistryRoot::None;
    std::string m_sectionKey;
    std::string m_valueKey;
    RegistryValueType m_valueType = RegistryValueType::None;
    TaggedValue m_default;
    bool m_expandEnvironment = true;
};

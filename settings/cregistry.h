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
        : content_(std::move(text)) {}
    TaggedValue(const char* text)
        : content_(std::string(text)) {}
    TaggedValue(std::int16_t number)
        : content_(number) {}
    TaggedValue(std::int32_t number)
        : content_(number) {}
    TaggedValue(ByteArray bytes)
        : content_(std::move(bytes)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(content_); }
    const Content& content() const { return content_; }

    // Empty gives "", text itself, an integer its decimal digits (with "-" when negative), a byte
    // array its bytes taken as code-page text.
    std::string toText() const;

    bool operator==(const TaggedValue&) const = default;

private:
    Content content_;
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
    static constexpr std::int32_t KeyOperationFailed = 26001;
    static constexpr std::int32_t ValueWriteFailed = -2147194455;     // 0x800469A9
    static constexpr std::int32_t EnumerationFailed = -2147194454;    // 0x800469AA
    static constexpr std::int32_t InvalidParameterList = -2147194452; // 0x800469AC
    static constexpr std::int32_t ClassNotDefined = -2147194451;      // 0x800469AD

    RegistryError(std::int32_t number, std::string source, std::string description,
                  std::int32_t win32Error = 0)
        : number_(number)
        , source_(std::move(source))
        , description_(std::move(description))
        , win32Error_(win32Error) {}

    std::int32_t number() const { return number_; }
    // The registry function's code behind a failed value write; 0 when there is none.
    std::int32_t win32Error() const { return win32Error_; }
    const std::string& source() const { return source_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
    std::int32_t win32Error_;
};

class cRegistry {
public:
    // The computer whose registry Value reads and writes: empty for this one, otherwise held with
    // a leading "\\". A name shorter than 3 characters (UTF-16 units of the code-page text) means
    // this computer.
    std::string Machine() const { return machine_; }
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

    RegistryValueType ValueType() const { return valueType_; }
    void ValueType(RegistryValueType eValueType) { valueType_ = eValueType; }
    RegistryRoot ClassKey() const { return classKey_; }
    void ClassKey(RegistryRoot eKey) { classKey_ = eKey; }
    std::string SectionKey() const { return sectionKey_; }
    void SectionKey(std::string sSectionKey) { sectionKey_ = std::move(sSectionKey); }
    std::string ValueKey() const { return valueKey_; }

    // Store the five addressing properties, then read Value.
    TaggedValue ValueEx(RegistryRoot ClassKey, std::string SectionKey, std::string ValueKey,
                        RegistryValueType ValueType, TaggedValue Default);
    // Store the five, then write NewValue; with ValueType Sz an empty NewValue is first replaced by
    // Default, in the caller's variable too.
    void ValueEx(RegistryRoot ClassKey, std::string SectionKey, std::string ValueKey,
                 RegistryValueType ValueType, TaggedValue Default, TaggedValue& NewValue);

    void ValueKey(std::string sValueKey) { valueKey_ = std::move(sValueKey); }
    TaggedValue Default() const { return default_; }
    void Default(TaggedValue vDefault) { default_ = std::move(vDefault); }

    // Whether reading a REG_EXPAND_SZ value replaces its environment references (the default).
    // Switched off by callers that must get back exactly the text they stored.
    bool ExpandEnvironment() const { return expandEnvironment_; }
    void ExpandEnvironment(bool bExpand) { expandEnvironment_ = bExpand; }

private:
    void SetClassValue(const std::string& sText);
    static std::int32_t ReverseDwordBytes(std::int32_t x);
    static std::string ExpandEnvironmentText(const std::string& s);

    enum class OnWriteFailure { Report, Skip };
    void writeVerb(const std::string& sClassName, const std::string& verbKey,
                   const std::string& menuText, const std::string& command,
                   OnWriteFailure onFailure);
    void writeClassRow(const std::string& path, const std::string& text, OnWriteFailure onFailure);
    TaggedValue convertData(std::uint32_t type, ByteArray data) const;
    std::string failedWriteDescription(const TaggedValue& vValue) const;
    std::string rootAndSection() const;

    std::string machine_;
    RegistryRoot classKey_ = RegistryRoot::None;
    std::string sectionKey_;
    std::string valueKey_;
    RegistryValueType valueType_ = RegistryValueType::None;
    TaggedValue default_;
    bool expandEnvironment_ = true;
};

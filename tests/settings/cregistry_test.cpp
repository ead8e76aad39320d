/*
 * Tests cRegistry, which reads and writes one registry value addressed by a root (ClassKey), a
 * section path (SectionKey) and a value name (ValueKey), all held as properties between calls.
 * Each fixture test sets these properties, calls Value, ValueEx, the key, enumeration or
 * association methods, and then checks the result through raw helpers that bypass cRegistry
 * (plantValue, storedValue, keyExists, deleteTree). Failures are checked as RegistryError number,
 * source and description through expectError. The properties left behind by a call are asserted
 * too, because later calls start from them. The tests at the end run only off Windows and cover
 * store limits, the error source after the program file is replaced, and a read-only store file.
 */
#include "settings/cregistry.h"
#include "settings/winreg.h"
#include "tests/settings/rawregistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Found by argument-dependent lookup, so failures show the value instead of its bytes.
void PrintTo(const TaggedValue& value, std::ostream* out) {
    // kinds is indexed by content().index(), so its order must follow the alternatives of
    // TaggedValue's content; for example, index 1 prints "text" followed by the quoted toText() of
    // the value.
    const char* kinds[] = {"empty", "text", "16-bit", "32-bit", "bytes"};
    *out << kinds[value.content().index()] << " " << ::testing::PrintToString(value.toText());
}

namespace {

using namespace std::string_literals;

// The Windows run of these tests writes to a real registry, so every test works below names of its
// own and removes them again.
std::string uniqueName(const std::string& prefix) {
    // A fresh random_device draw is made on every call, so names differ between tests and between
    // runs, and leftovers from an aborted run don't collide; for example, "vt" plus 12345 gives
    // "vt12345".
    return prefix + std::to_string(std::random_device{}());
}

// The source that every RegistryError carries in these tests: the name the program was started
// with, followed by ".cRegistry", as the replaced-file test checks with "p1copy.cRegistry".
const std::string kSource = "cregistry_test.cRegistry";
// The text that error descriptions use for the HKEY_CURRENT_USER root after "Key: '"; descriptions
// are compared as whole strings, so this must match exactly.
const std::string kCurrentUser = "-2147483647";

// Passes only if call throws RegistryError with all three fields equal. A call that returns
// normally records a failure without stopping the test, and exceptions of any other type propagate
// out of the test.
void expectError(const std::function<void()>& call, std::int32_t number, const std::string& source,
                 const std::string& description) {
    try {
        call();
        ADD_FAILURE() << "no RegistryError, expected " << number << " " << description;
    } catch (const RegistryError& error) {
        EXPECT_EQ(error.number(), number);
        EXPECT_EQ(error.source(), source);
        EXPECT_EQ(error.description(), description);
    }
}

// A cRegistry aimed at a key of this test's own under HKEY_CURRENT_USER.
class CRegistryTest : public ::testing::Test {
protected:
    // Aims the shared registry at this test's own section and the value "Setting", so every test
    // starts from the same address; tests then change single properties as they need.
    void SetUp() override {
        m_registry.ClassKey(RegistryRoot::CurrentUser);
        m_registry.SectionKey(m_section);
        m_registry.ValueKey("Setting");
    }
    // Removes the whole section tree with the raw helper, including subkeys that tests create,
    // such as Deeper\Deepest or A\B.
    void TearDown() override { deleteTree(HKEY_CURRENT_USER, m_section); }

    // Reads back through the raw helper instead of cRegistry, so a write is checked independently
    // of the class's own reader; nullopt means the value is absent.
    std::optional<StoredValue> stored(const std::string& name = "Setting") const {
        return storedValue(HKEY_CURRENT_USER, m_section, name);
    }

    // Initialised per fixture instance, so each test gets a different random section below a
    // common parent.
    const std::string m_section = uniqueName("Software\\VeltranoTests\\cRegistry");
    cRegistry m_registry;
};

// ---- Reading: conversion by stored type ------------------------------------------------------

struct ReadCase {
    // Used only to name the test instance and print the row.
    const char* name;
    // The raw registry type that is planted before the read.
    DWORD type;
    // The bytes exactly as planted, terminators included.
    ByteArray data;
    // What Value() must return for these bytes and this type.
    TaggedValue expected;
};

// Prints only the row name, so a failure names its row without dumping the bytes.
void PrintTo(const ReadCase& row, std::ostream* out) {
    *out << row.name;
}

class ReadConversion : public CRegistryTest, public ::testing::WithParamInterface<ReadCase> {};

// ValueType is set to Binary first to show that a read converts by the stored type rather than the
// requested one, and then replaces ValueType with the stored type.
TEST_P(ReadConversion, readsStoredBytesAsTheirTypeAndTakesOverTheType) {
    // Only the ExpandSz row uses this variable; it must be defined before the read for the
    // expansion to yield "Lyon".
    setEnvironment("VELTRANO_TEST_PLACE", "Lyon");
    plantValue(HKEY_CURRENT_USER, m_section, "Setting", GetParam().type, GetParam().data);
    m_registry.ValueType(RegistryValueType::Binary);

    EXPECT_EQ(m_registry.Value(), GetParam().expected);
    // The cast compares the enum's number with the raw type constant, so RegistryValueType values
    // must equal the REG_* numbers.
    EXPECT_EQ(static_cast<DWORD>(m_registry.ValueType()), GetParam().type);
}

// Worked rows: DWORD bytes FE FF FF FF read little-endian give 0xFFFFFFFE, which is -2 as signed;
// big-endian 00 00 01 02 gives 0x102 = 258. MULTI_SZ drops only the final zero, so "one\0two\0\0"
// becomes "one\0two\0". Undefined variables stay as written. NONE and QWORD come back as raw
// bytes. The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    ByType, ReadConversion,
    ::testing::Values(
        ReadCase{"SzDropsTerminator", REG_SZ, bytesOf("abc\0"s), "abc"},
        ReadCase{"SzOfSizeZeroIsEmptyText", REG_SZ, {}, ""},
        ReadCase{"SzKeepsUtf8Bytes", REG_SZ, bytesOf("J\xC3\xB6rg\0"s), "J\xC3\xB6rg"},
        ReadCase{"MultiSzKeepsInnerZeros", REG_MULTI_SZ, bytesOf("one\0two\0\0"s), "one\0two\0"s},
        ReadCase{"ExpandSzExpandsDefinedVariables", REG_EXPAND_SZ,
                 bytesOf("%VELTRANO_TEST_PLACE%/%VELTRANO_TEST_UNDEFINED%\0"s),
                 "Lyon/%VELTRANO_TEST_UNDEFINED%"},
        ReadCase{"DwordIsLittleEndianSigned", REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}, -2},
        ReadCase{"DwordBigEndianIsReversed", REG_DWORD_BIG_ENDIAN, {0x00, 0x00, 0x01, 0x02}, 258},
        ReadCase{"BinaryIsExactBytes", REG_BINARY, {1, 2, 0, 4, 5}, ByteArray{1, 2, 0, 4, 5}},
        ReadCase{"EmptyBinaryIsEmptyArray", REG_BINARY, {}, ByteArray{}},
        ReadCase{"NoneTypeIsBytes", REG_NONE, bytesOf("x\0"s), ByteArray{'x', 0}},
        ReadCase{"QwordIsBytes",
                 REG_QWORD,
                 {1, 0, 0, 0, 0, 0, 0, 0},
                 ByteArray{1, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CRegistryTest, unreadableValueGivesDefaultAndKeepsValueType) {
    // A default-constructed cRegistry has ClassKey 0, so its read fails, returns the empty default
    // and leaves ValueType at None.
    cRegistry fresh;
    EXPECT_TRUE(fresh.Value().isEmpty()) << "ClassKey 0 is no root";
    EXPECT_EQ(fresh.ValueType(), RegistryValueType::None);

    // A different name is planted so the key exists but "Setting" doesn't; the first read covers a
    // missing value, and the read after the SectionKey change covers a missing key.
    plantValue(HKEY_CURRENT_USER, m_section, "Other", REG_SZ, bytesOf("x\0"s));
    m_registry.Default("fallback");
    m_registry.ValueType(RegistryValueType::Dword);
    EXPECT_EQ(m_registry.Value(), TaggedValue("fallback")) << "missing value";
    m_registry.SectionKey(m_section + "\\Missing");
    EXPECT_EQ(m_registry.Value(), TaggedValue("fallback")) << "missing key";
    // Failed reads leave ValueType as it was set, whereas a successful read takes over the stored
    // type.
    EXPECT_EQ(m_registry.ValueType(), RegistryValueType::Dword);
}

TEST_F(CRegistryTest, anotherComputerThatCannotBeReachedReadsDefaultAndWritesNothing) {
    plantValue(HKEY_CURRENT_USER, m_section, "Setting", REG_SZ, bytesOf("local\0"s));
    // Names under ".invalid" never resolve, so both the read and the write fail to reach the
    // machine.
    m_registry.Machine("no-such-host.invalid");
    m_registry.Default(std::int32_t(7));
    m_registry.ValueType(RegistryValueType::Sz);

    EXPECT_EQ(m_registry.Value(), TaggedValue(std::int32_t(7)));
    // The write to the unreachable machine neither throws nor touches the local value of the same
    // name, which the raw read on the next line confirms.
    EXPECT_NO_THROW(m_registry.Value("remote"));
    EXPECT_EQ(stored(), textValue(REG_SZ, "local"));
}

TEST_F(CRegistryTest, expansionCanBeSwitchedOffForVerbatimReads) {
    setEnvironment("VELTRANO_TEST_PLACE", "Lyon");
    plantValue(HKEY_CURRENT_USER, m_section, "Setting", REG_EXPAND_SZ,
               bytesOf("%VELTRANO_TEST_PLACE%\0"s));
    // With expansion off, the REG_EXPAND_SZ text comes back verbatim, yet ValueType still reports
    // ExpandSz.
    m_registry.ExpandEnvironment(false);

    EXPECT_EQ(m_registry.Value(), TaggedValue("%VELTRANO_TEST_PLACE%"));
    EXPECT_EQ(m_registry.ValueType(), RegistryValueType::ExpandSz);
}

// ---- Writing ---------------------------------------------------------------------------------

struct TextWriteCase {
    const char* name;
    const char* text;
    // The type requested before the write.
    RegistryValueType valueType;
    // The raw type that the write must produce.
    DWORD storedType;
};

void PrintTo(const TextWriteCase& row, std::ostream* out) {
    *out << row.name;
}

class TextWrite : public CRegistryTest, public ::testing::WithParamInterface<TextWriteCase> {};

// Text is stored as REG_EXPAND_SZ only when it holds two percent signs with at least one character
// between them, whether Sz or ExpandSz was requested. For example, "%%" and "a%%b" stay REG_SZ,
// "%a%" becomes REG_EXPAND_SZ, and "%%%" pairs its first and third signs. ExpandSz text without
// such a pair is stored as REG_SZ.
TEST_P(TextWrite, storesTextWithTerminatorAndChoosesTypeByPercentPair) {
    m_registry.ValueType(GetParam().valueType);
    m_registry.Value(GetParam().text);

    EXPECT_EQ(stored(), textValue(GetParam().storedType, GetParam().text));
    // The write never changes ValueType, even when the stored type differs from the requested one.
    EXPECT_EQ(m_registry.ValueType(), GetParam().valueType) << "a write keeps ValueType";
}

// Short aliases keep the rows below on one line each.
constexpr auto kSz = RegistryValueType::Sz;
constexpr auto kExpandSz = RegistryValueType::ExpandSz;

INSTANTIATE_TEST_SUITE_P(
    PercentRule, TextWrite,
    ::testing::Values(TextWriteCase{"Empty", "", kSz, REG_SZ},
                      TextWriteCase{"NoPercent", "plain", kSz, REG_SZ},
                      TextWriteCase{"PercentLast", "50%", kSz, REG_SZ},
                      TextWriteCase{"AdjacentPair", "%%", kSz, REG_SZ},
                      TextWriteCase{"AdjacentPairInside", "a%%b", kSz, REG_SZ},
                      TextWriteCase{"PairAroundLetter", "%a%", kSz, REG_EXPAND_SZ},
                      TextWriteCase{"PairInsideText", "ab%c%de", kSz, REG_EXPAND_SZ},
                      TextWriteCase{"ThirdPercentMakesPair", "%%%", kSz, REG_EXPAND_SZ},
                      TextWriteCase{"ExpandSzWithoutPair", "plain", kExpandSz, REG_SZ},
                      TextWriteCase{"ExpandSzWithPair", "x%PATH%", kExpandSz, REG_EXPAND_SZ}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CRegistryTest, textWriteOfNumberStoresItsDigitsAndReadsBack) {
    m_registry.ValueType(RegistryValueType::Sz);
    // With type Sz, a number is written as its decimal text: 16-bit -12 is stored as "-12" and
    // reads back as text, not as a number.
    m_registry.Value(std::int16_t(-12));
    EXPECT_EQ(stored(), textValue(REG_SZ, "-12"));
    EXPECT_EQ(m_registry.Value(), TaggedValue("-12"));
}

TEST_F(CRegistryTest, numbersAreStoredAsLittleEndianDword) {
    // The requested big-endian type is ignored for numbers: 258 = 0x102 is stored little-endian as
    // 02 01 00 00 with type REG_DWORD.
    m_registry.ValueType(RegistryValueType::DwordBigEndian);
    m_registry.Value(std::int32_t(258));
    EXPECT_EQ(stored(), (StoredValue{REG_DWORD, {0x02, 0x01, 0x00, 0x00}}));
    EXPECT_EQ(m_registry.Value(), TaggedValue(std::int32_t(258)));
    // After the read, ValueType follows the stored REG_DWORD, not the DwordBigEndian that was
    // requested.
    EXPECT_EQ(m_registry.ValueType(), RegistryValueType::Dword);

    m_registry.ValueType(RegistryValueType::Dword);
    // A 16-bit -1 is sign-extended to 32 bits, so all four stored bytes are FF.
    m_registry.Value(std::int16_t(-1));
    EXPECT_EQ(stored(), (StoredValue{REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}}));
}

// Text with type Dword is not converted, even when it looks numeric like "7"; the write silently
// stores nothing.
TEST_F(CRegistryTest, dwordWriteOfNonNumberWritesNothingAndReportsNothing) {
    m_registry.ValueType(RegistryValueType::Dword);
    EXPECT_NO_THROW(m_registry.Value("7"));
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(CRegistryTest, binaryWriteStoresExactBytes) {
    m_registry.ValueType(RegistryValueType::Binary);
    m_registry.Value(ByteArray{0, 1, 2});
    EXPECT_EQ(stored(), (StoredValue{REG_BINARY, {0, 1, 2}}));
}

// A write to a section three levels below the test's key creates each missing key on the path.
TEST_F(CRegistryTest, writeCreatesMissingKeysOnThePath) {
    m_registry.SectionKey(m_section + "\\Deeper\\Deepest");
    m_registry.ValueType(RegistryValueType::Sz);
    m_registry.Value("x");
    EXPECT_EQ(storedValue(HKEY_CURRENT_USER, m_section + "\\Deeper\\Deepest", "Setting"),
              textValue(REG_SZ, "x"));
}

struct WriteErrorCase {
    const char* name;
    RegistryValueType valueType;
    TaggedValue value;
    // The expected error number.
    std::int32_t number;
    // When false, the source and description are expected to be empty.
    bool withDescription;
    // How the value appears in the description, rendered as text.
    const char* valueText;
};

void PrintTo(const WriteErrorCase& row, std::ostream* out) {
    *out << row.name;
}

class WriteError : public CRegistryTest, public ::testing::WithParamInterface<WriteErrorCase> {};

TEST_P(WriteError, reportsNumberSourceAndDescriptionAfterCreatingTheKey) {
    const auto& row = GetParam();
    m_registry.ValueType(row.valueType);
    // The description names the root, then the section, and then the value name, which is again
    // labelled "Key:"; it must match character for character.
    const std::string description = "Failed to set registry value Key: '" + kCurrentUser +
                                    "',Section: '" + m_section + "',Key: 'Setting' to value: '" +
                                    row.valueText + "'";
    expectError([&] { m_registry.Value(row.value); }, row.number,
                row.withDescription ? kSource : "", row.withDescription ? description : "");
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, m_section));
    EXPECT_EQ(stored(), std::nullopt);
}

// Binary with text fails with a bare number and empty source and description. The other rows share
// one number and a full description, with the value rendered as text: 32-bit -5 as "-5", bytes
// 'h','i' as "hi", and an empty value as "". One row uses a raw numeric type instead of a named
// enumerator.
INSTANTIATE_TEST_SUITE_P(
    UnsupportedWrites, WriteError,
    ::testing::Values(
        WriteErrorCase{"BinaryOfText", RegistryValueType::Binary, "x", 26001, false, ""},
        WriteErrorCase{"MultiSz", RegistryValueType::MultiSz, "one", -2147194455, true, "one"},
        WriteErrorCase{"TypeZeroNumber", RegistryValueType::None, std::int32_t(-5), -2147194455,
                       true, "-5"},
        WriteErrorCase{"TypeEightBytes", RegistryValueType{8}, ByteArray{'h', 'i'}, -2147194455,
                       true, "hi"},
        WriteErrorCase{"TypeZeroEmpty", RegistryValueType::None, TaggedValue{}, -2147194455, true,
                       ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no root, the value write reports the root as '0'. CreateKey's description ends right after
// the section, without a closing quote or a Key part.
TEST_F(CRegistryTest, keyThatCannotBeCreatedIsReported) {
    m_registry.ClassKey(RegistryRoot::None);
    m_registry.ValueType(RegistryValueType::Sz);
    expectError([&] { m_registry.Value("x"); }, 26001, kSource,
                "Failed to set registry value Key: '0',Section: '" + m_section +
                    "',Key: 'Setting' to value: 'x'");
    expectError([&] { m_registry.CreateKey(); }, 26001, kSource,
                "Failed to create registry Key: '" + m_section);
}

// ---- Properties, ValueEx, keys ----------------------------------------------------------------

// "äö" and "äöü" in the system code page: UTF-8 here, 1252 in the Windows run.
#ifdef _WIN32
const std::string kTwoCharacters = "\xE4\xF6";
const std::string kThreeCharacters = "\xE4\xF6\xFC";
#else
const std::string kTwoCharacters = "\xC3\xA4\xC3\xB6";
const std::string kThreeCharacters = "\xC3\xA4\xC3\xB6\xC3\xBC";
#endif

// The rule the cases trace: names shorter than three characters become empty, and longer names get
// a leading "\\" unless they already start with two backslashes. So "\x1", with one backslash,
// becomes three backslashes plus "x1". Length counts characters, not bytes: two UTF-8 characters
// (four bytes) are still cleared.
TEST(CRegistryMachine, namesAreNormalisedToLeadingDoubleBackslash) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"ab", ""},
        {"\\\\", ""},
        {"abc", "\\\\abc"},
        {"\\\\srv", "\\\\srv"},
        {"\\x1", "\\\\\\x1"},
        {kTwoCharacters, ""},
        {kThreeCharacters, "\\\\" + kThreeCharacters},
    };
    // Each case uses a fresh cRegistry, so no earlier Machine value carries over.
    for (const auto& [given, held] : cases) {
        cRegistry registry;
        registry.Machine(given);
        EXPECT_EQ(registry.Machine(), held) << "given " << given;
    }
}

// The ValueEx writer replaces empty text with the default only for Sz and also writes the
// replacement back into the caller's argument. With ExpandSz the text stays empty and is stored as
// REG_SZ, because it has no percent pair.
TEST_F(CRegistryTest, valueExWriterReplacesEmptyTextByDefaultOnlyForSz) {
    TaggedValue newValue{""};
    m_registry.ValueEx(RegistryRoot::CurrentUser, m_section, "Name", RegistryValueType::Sz,
                       "anonymous", newValue);
    EXPECT_EQ(newValue, TaggedValue("anonymous"));
    EXPECT_EQ(stored("Name"), textValue(REG_SZ, "anonymous"));

    TaggedValue emptyExpandable{""};
    m_registry.ValueEx(RegistryRoot::CurrentUser, m_section, "Other", RegistryValueType::ExpandSz,
                       "anonymous", emptyExpandable);
    EXPECT_EQ(emptyExpandable, TaggedValue(""));
    EXPECT_EQ(stored("Other"), textValue(REG_SZ, ""));
}

// The ValueEx reader first copies its five arguments into the properties and then reads, so
// ValueType ends as the stored Dword rather than the Sz that was passed, while Default keeps "d".
TEST_F(CRegistryTest, valueExReaderLeavesItsArgumentsInTheProperties) {
    plantValue(HKEY_CURRENT_USER, m_section, "Count", REG_DWORD, {5, 0, 0, 0});
    cRegistry fresh;

    EXPECT_EQ(
        fresh.ValueEx(RegistryRoot::CurrentUser, m_section, "Count", RegistryValueType::Sz, "d"),
        TaggedValue(std::int32_t(5)));
    EXPECT_EQ(fresh.ClassKey(), RegistryRoot::CurrentUser);
    EXPECT_EQ(fresh.SectionKey(), m_section);
    EXPECT_EQ(fresh.ValueKey(), "Count");
    EXPECT_EQ(fresh.ValueType(), RegistryValueType::Dword);
    EXPECT_EQ(fresh.Default(), TaggedValue("d"));
}

// CreateKey creates a nested path in one call and returns true again for a key that already
// exists. An empty section addresses the root itself, and the None root has no key at all.
TEST_F(CRegistryTest, keyExistsAndCreateKey) {
    EXPECT_FALSE(m_registry.KeyExists());
    m_registry.SectionKey(m_section + "\\A\\B");
    EXPECT_TRUE(m_registry.CreateKey());
    EXPECT_TRUE(m_registry.KeyExists());
    EXPECT_TRUE(m_registry.CreateKey()) << "an existing key is opened";

    m_registry.SectionKey("");
    EXPECT_TRUE(m_registry.KeyExists()) << "the root itself";
    m_registry.ClassKey(RegistryRoot::None);
    EXPECT_FALSE(m_registry.KeyExists());
}

// ---- Deletion and enumeration -----------------------------------------------------------------

TEST_F(CRegistryTest, deleteKeyRemovesKeyOrReportsWithoutClosingQuote) {
    // The key is created through cRegistry, so both the delete and the existence check below go
    // through the class.
    m_registry.SectionKey(m_section + "\\Leaf");
    m_registry.CreateKey();
    EXPECT_TRUE(m_registry.DeleteKey());
    EXPECT_FALSE(m_registry.KeyExists());

    // A second delete of the now-missing key throws; its description ends after the section,
    // without a closing quote.
    expectError([&] { m_registry.DeleteKey(); }, 26001, kSource,
                "Failed to delete registry Key: '" + kCurrentUser + "',Section: '" + m_section +
                    "\\Leaf");
}

// An empty value name addresses the key's unnamed default value; deleting it leaves the named
// values in place.
TEST_F(CRegistryTest, deleteValueRemovesNamedAndUnnamedValues) {
    plantValue(HKEY_CURRENT_USER, m_section, "", REG_SZ, bytesOf("default\0"s));
    plantValue(HKEY_CURRENT_USER, m_section, "Named", REG_SZ, bytesOf("x\0"s));

    m_registry.ValueKey("");
    EXPECT_TRUE(m_registry.DeleteValue());
    EXPECT_EQ(stored(""), std::nullopt);
    EXPECT_NE(stored("Named"), std::nullopt);
    m_registry.ValueKey("Named");
    EXPECT_TRUE(m_registry.DeleteValue());
    EXPECT_EQ(stored("Named"), std::nullopt);
}

// The two failures differ: a missing key fails when it is opened ("for delete access"), while a
// missing value in an existing key fails at the delete, with the value name in the description.
TEST_F(CRegistryTest, deleteValueReportsMissingKeyAndMissingValue) {
    m_registry.ValueKey("Missing");
    m_registry.SectionKey(m_section + "\\NoKey");
    expectError([&] { m_registry.DeleteValue(); }, 26001, kSource,
                "Failed to open key '" + kCurrentUser + "',Section: '" + m_section +
                    "\\NoKey' for delete access");

    m_registry.SectionKey(m_section);
    m_registry.CreateKey();
    expectError([&] { m_registry.DeleteValue(); }, 26001, kSource,
                "Failed to delete registry Key: '" + kCurrentUser + "',Section: '" + m_section +
                    "',Key: 'Missing");
}

// A missing key still returns true with count 0 and clears names, so the output vector is replaced
// rather than appended to, as the "stale" entry shows.
TEST_F(CRegistryTest, enumerateValuesListsEveryNameInTheRegistrysOrder) {
    std::vector<std::string> names{"stale"};
    std::int32_t count = -1;
    EXPECT_TRUE(m_registry.EnumerateValues(names, count)) << "missing key";
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.empty());

    // The unnamed default value is listed as an empty string.
    plantValue(HKEY_CURRENT_USER, m_section, "", REG_SZ, bytesOf("default\0"s));
    EXPECT_TRUE(m_registry.EnumerateValues(names, count));
    EXPECT_EQ(names, std::vector<std::string>{""});
    EXPECT_EQ(count, 1);

    // Created in name order: our store hands values out in creation order, Wine in name order.
    plantValue(HKEY_CURRENT_USER, m_section, "a much longer value name", REG_SZ, bytesOf("\0"s));
    plantValue(HKEY_CURRENT_USER, m_section, "Zeta", REG_DWORD, {1, 0, 0, 0});
    EXPECT_TRUE(m_registry.EnumerateValues(names, count));
    EXPECT_EQ(names, (std::vector<std::string>{"", "a much longer value name", "Zeta"}));
    EXPECT_EQ(count, 3);
}

// The subkeys are created as B then A but expected as A, B, so this relies on the registry's own
// order and not on the order of creation.
TEST_F(CRegistryTest, enumerateSectionsListsSubkeyNames) {
    std::vector<std::string> names{"stale"};
    std::int32_t count = -1;
    EXPECT_TRUE(m_registry.EnumerateSections(names, count)) << "missing key";
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.empty());

    for (const auto* name : {"B", "A"}) {
        m_registry.SectionKey(m_section + "\\" + name);
        m_registry.CreateKey();
    }
    m_registry.SectionKey(m_section);
    EXPECT_TRUE(m_registry.EnumerateSections(names, count));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(count, 2);
}

TEST_F(CRegistryTest, enumerateSectionsListsTheKeysBesideANameTooLongToCreate) {
    // A 300-character name is over the 255-character limit checked below, so creating it throws
    // and leaves no key; its neighbours A and Z must still be listed.
    for (const auto& name : {"A"s, std::string(300, 'n'), "Z"s}) {
        m_registry.SectionKey(m_section + "\\" + name);
        if (name.size() > 255)
            EXPECT_THROW(m_registry.CreateKey(), RegistryError);
        else
            m_registry.CreateKey();
    }
    m_registry.SectionKey(m_section);
    std::vector<std::string> names;
    std::int32_t count = -1;
    EXPECT_TRUE(m_registry.EnumerateSections(names, count));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Z"}));
    EXPECT_EQ(count, 2);
}

// ---- File-type associations -------------------------------------------------------------------

const std::string kClassesPrefix = "SOFTWARE\\Classes\\";

class AssociationTest : public CRegistryTest {
protected:
    // Associations write each row under HKEY_CLASSES_ROOT and under
    // HKEY_LOCAL_MACHINE\SOFTWARE\Classes, so both copies of the extension and class keys are
    // removed before the base teardown deletes the section.
    void TearDown() override {
        for (const auto& path : {"." + m_extension, m_className}) {
            deleteTree(HKEY_CLASSES_ROOT, path);
            deleteTree(HKEY_LOCAL_MACHINE, kClassesPrefix + path);
        }
        CRegistryTest::TearDown();
    }

    // The default value of path, which must be the same under both class roots.
    std::optional<std::string> classRow(const std::string& path) const {
        // Both copies are read so that a test fails whenever the two roots disagree.
        const auto classesRoot = storedValue(HKEY_CLASSES_ROOT, path, "");
        const auto localMachine = storedValue(HKEY_LOCAL_MACHINE, kClassesPrefix + path, "");
        EXPECT_EQ(classesRoot, localMachine) << path;
        if (!classesRoot)
            return std::nullopt;
        EXPECT_EQ(classesRoot->type, REG_SZ) << path;
        // Drops the last byte, the terminator of the REG_SZ text checked above.
        return std::string(classesRoot->data.begin(), classesRoot->data.end() - 1);
    }

    // Random names keep the test away from any real extension or class registration.
    const std::string m_extension = uniqueName("vt");
    const std::string m_className = uniqueName("VeltranoTest.Document");
};

TEST_F(AssociationTest, requiredArgumentsWriteExtensionClassAndOpenVerb) {
    // The spaces around the path are trimmed, and the path is quoted in the command; with only the
    // required arguments, only the open verb is written.
    m_registry.CreateEXEAssociation(" C:\\Tools\\app.exe ", m_className, "Veltrano test file",
                                    m_extension);

    EXPECT_EQ(classRow("." + m_extension), m_className);
    EXPECT_EQ(classRow(m_className), "Veltrano test file");
    EXPECT_EQ(classRow(m_className + "\\shell\\open"), "&Open");
    EXPECT_EQ(classRow(m_className + "\\shell\\open\\command"), "\"C:\\Tools\\app.exe\" \"%1\"");
    for (const auto* absent : {"\\shell\\print", "\\shell\\add", "\\shell\\new", "\\DefaultIcon"})
        EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, m_className + absent)) << absent;
    // The properties are left at the last row written, the HKEY_LOCAL_MACHINE copy of
    // shell\open\command, with an empty value name and type Sz, so the machine copy of each row
    // comes after the classes-root copy.
    EXPECT_EQ(m_registry.ClassKey(), RegistryRoot::LocalMachine);
    EXPECT_EQ(m_registry.SectionKey(), m_className + "\\shell\\open\\command");
    EXPECT_EQ(m_registry.ValueKey(), "");
    EXPECT_EQ(m_registry.ValueType(), RegistryValueType::Sz);
}

TEST_F(AssociationTest, everyOptionWritesItsVerbAndIcon) {
    // Print, install, new and icon are all switched on; empty verb texts take their defaults, such
    // as "&Open" and "&Print", and the install verb's text is built from the extension.
    m_registry.CreateEXEAssociation("C:\\app.exe", m_className, "Doc", m_extension, "", true, "",
                                    true, "Make &new", true, "", 0);
    const std::string exe = "\"C:\\app.exe\"";

    const std::vector<std::pair<std::string, std::string>> rows = {
        {"\\shell\\open", "&Open"},
        {"\\shell\\open\\command", exe + " \"%1\""},
        {"\\shell\\print", "&Print"},
        {"\\shell\\print\\command", exe + " /p \"%1\""},
        {"\\shell\\add", "&Install " + m_extension},
        {"\\shell\\add\\command", exe + " /a \"%1\""},
        {"\\shell\\new", "Make &new"},
        {"\\shell\\new\\command", exe + " /n \"%1\""},
        {"\\DefaultIcon", exe + ",0"},
    };
    for (const auto& [path, value] : rows)
        EXPECT_EQ(classRow(m_className + path), value) << path;
    // DefaultIcon is the last row written, so the address is left there.
    EXPECT_EQ(m_registry.SectionKey(), m_className + "\\DefaultIcon");
}

TEST_F(AssociationTest, theInstallVerbIsWrittenBeforeTheNewVerb) {
    // Both the install and the new verbs are enabled; the empty text for new falls back to "&New".
    m_registry.CreateEXEAssociation("C:\\app.exe", m_className, "Doc", m_extension, "", false, "",
                                    true, "", true);
    EXPECT_EQ(classRow(m_className + "\\shell\\add"), "&Install " + m_extension);
    EXPECT_EQ(classRow(m_className + "\\shell\\new"), "&New");
    EXPECT_EQ(m_registry.SectionKey(), m_className + "\\shell\\new\\command")
        << "the last row written";
}

// The path is trimmed, and a quote is added at each end that lacks one. An empty or blank path
// gets a quote at the start, which then also ends it, leaving a single quote character.
TEST_F(AssociationTest, executablePathIsQuotedAtEachEndThatLacksAQuote) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"C:\\quoted app.exe\"  ", "\"C:\\quoted app.exe\""},
        {"\"C:\\half.exe", "\"C:\\half.exe\""},
        {"C:\\half.exe\"", "\"C:\\half.exe\""},
        {"", "\""},
        {"   ", "\""},
    };
    // Every iteration reuses the same class and extension, so each call overwrites the rows of the
    // previous one.
    for (const auto& [given, exe] : cases) {
        m_registry.CreateEXEAssociation(given, m_className, "Doc", m_extension, "&Open", false, "",
                                        false, "", false, "", 3);
        EXPECT_EQ(classRow(m_className + "\\shell\\open\\command"), exe + " \"%1\"") << given;
        // Icon index 3 is appended after a comma, giving ",3".
        EXPECT_EQ(classRow(m_className + "\\DefaultIcon"), exe + ",3") << given;
    }
}

// The list is read in triples of name, text and command, and a non-text item such as 32-bit 42 is
// written as "42". Each row goes under both roots, and the address is left at the last row
// written.
TEST_F(AssociationTest, additionalVerbsGoUnderBothRootsOfARegisteredClass) {
    m_registry.CreateEXEAssociation("C:\\app.exe", m_className, "Doc", m_extension);
    // The class is looked for under the current root, which the association left at LocalMachine,
    // so it is set back to ClassesRoot first.
    m_registry.ClassKey(RegistryRoot::ClassesRoot);

    m_registry.CreateAdditionalEXEAssociations(
        m_className, {"edit", "&Edit", "notepad.exe %1", "view", std::int32_t(42), "viewer"});

    EXPECT_EQ(classRow(m_className + "\\shell\\edit"), "&Edit");
    EXPECT_EQ(classRow(m_className + "\\shell\\edit\\command"), "notepad.exe %1");
    EXPECT_EQ(classRow(m_className + "\\shell\\view"), "42");
    EXPECT_EQ(classRow(m_className + "\\shell\\view\\command"), "viewer");
    EXPECT_EQ(m_registry.ClassKey(), RegistryRoot::LocalMachine);
    EXPECT_EQ(m_registry.SectionKey(), m_className + "\\shell\\view\\command");
}

TEST_F(AssociationTest, additionalVerbsCheckTheirArgumentsBeforeWriting) {
    expectError(
        [&] {
            // Two items are not a whole triple, so the call fails before it checks the class or
            // writes anything.
            m_registry.CreateAdditionalEXEAssociations(m_className, {"edit", "&Edit"});
        },
        -2147194452, kSource,
        "Invalid parameter list passed to CreateAdditionalEXEAssociations - expected "
        "Name/Text/Command");
    m_registry.ClassKey(RegistryRoot::ClassesRoot);
    expectError(
        [&] {
            m_registry.CreateAdditionalEXEAssociations(m_className, {"edit", "&Edit", "x"});
        },
        -2147194451, kSource,
        "Error - attempt to create additional associations before class defined.");
    // The failed call wrote nothing, not even the class key.
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, m_className));

    // After this, the class exists under SOFTWARE\Classes, but ClassKey is left at LocalMachine,
    // where the class key itself is looked for, so the check fails again.
    m_registry.CreateEXEAssociation("C:\\app.exe", m_className, "Doc", m_extension);
    SCOPED_TRACE("the class is looked for under the current root, here LocalMachine");
    expectError(
        [&] {
            m_registry.CreateAdditionalEXEAssociations(m_className, {"edit", "&Edit", "x"});
        },
        -2147194451, kSource,
        "Error - attempt to create additional associations before class defined.");

    m_registry.ClassKey(RegistryRoot::ClassesRoot);
    // An empty list passes both checks, moves SectionKey to the class and writes no verb.
    EXPECT_NO_THROW(m_registry.CreateAdditionalEXEAssociations(m_className, {}));
    EXPECT_EQ(m_registry.SectionKey(), m_className);
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, m_className + "\\shell\\edit"));
}

#ifndef _WIN32
// ---- Cases that Wine's registry cannot hold --------------------------------------------------

// Wine's ANSI functions add a missing terminator themselves.
TEST_F(CRegistryTest, textWithoutTerminatorLosesItsLastCharacter) {
    plantValue(HKEY_CURRENT_USER, m_section, "Setting", REG_SZ, bytesOf("abc"));
    // With no terminator in the stored bytes, the reader still drops the last byte, turning "abc"
    // into "ab".
    EXPECT_EQ(m_registry.Value(), TaggedValue("ab"));
}

// Wine refuses key names near the 255 characters that Windows allows.
TEST_F(CRegistryTest, enumerateSectionsEndsAtANameThatFillsTheWholeBuffer) {
    // A 254-character name still fits and is listed, while the 255-character name fills the whole
    // buffer.
    const std::string longest(254, 'y');
    // "~after" sorts after the name of 'z' characters, because '~' comes after 'z', so its absence
    // shows that enumeration stops at the long name instead of skipping it.
    for (const auto& name : {"A"s, longest, std::string(255, 'z'), "~after"s}) {
        m_registry.SectionKey(m_section + "\\" + name);
        m_registry.CreateKey();
    }
    m_registry.SectionKey(m_section);
    std::vector<std::string> names;
    std::int32_t count = -1;
    EXPECT_TRUE(m_registry.EnumerateSections(names, count));
    EXPECT_EQ(names, (std::vector<std::string>{"A", longest}));
    EXPECT_EQ(count, 2);
}

// The extension key as deep as the store allows, so that its copy under
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes, two levels deeper, cannot be created. The test has a store
// of its own, left with the deep key instead of deleting it level by level.
TEST(AssociationEndState, aRowWhoseSecondCopyFailsLeavesTheAddressAtThatCopy) {
    // Saved so the store location can be restored at the end of the test.
    const std::string savedConfig = std::getenv("XDG_CONFIG_HOME");
    // A store of its own keeps the deep key away from the shared store, which would otherwise need
    // cleaning level by level.
    setEnvironment("XDG_CONFIG_HOME", savedConfig + "/deep-association");
    std::string extension = "vt";
    // "vt" plus 510 "\d" segments gives 511 levels, the depth that the classes-root copy can still
    // take.
    for (int level = 1; level < 511; ++level)
        extension += "\\d";
    const std::string machinePath = kClassesPrefix + "." + extension;
    const std::string className = "VeltranoTest.Document";
    cRegistry registry;

    // The classes-root copy of the extension row succeeds, and its machine copy, two levels
    // deeper, fails; the error names the machine path.
    expectError([&] { registry.CreateEXEAssociation("C:\\app.exe", className, "Doc", extension); },
                26001, kSource,
                "Failed to set registry value Key: '-2147483646',Section: '" + machinePath +
                    "',Key: '' to value: '" + className + "'");
    // The address is left at the failed copy, so the failing row can be read off the properties.
    EXPECT_EQ(registry.ClassKey(), RegistryRoot::LocalMachine);
    EXPECT_EQ(registry.SectionKey(), machinePath);
    EXPECT_EQ(registry.ValueKey(), "");
    EXPECT_EQ(storedValue(HKEY_CLASSES_ROOT, "." + extension, ""), textValue(REG_SZ, className))
        << "the first copy stays written";
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, className)) << "nothing after the failed write";
    setEnvironment("XDG_CONFIG_HOME", savedConfig);
}

// ---- The error source after the program's file is replaced ------------------------------------

// A copy of this test program, started as "p1copy", replaces its own file and then reports the
// source of an error.
TEST(CRegistryErrorSource, isTheNameTheProgramWasStartedWithAfterItsFileIsReplaced) {
    namespace fs = std::filesystem;
    // The child branch runs only in the copy started below, where this variable is set.
    if (std::getenv("VELTRANO_REPORT_ERROR_SOURCE")) {
        // /proc/self/exe resolves to the running program's file; it is deleted and recreated with
        // other content before the error is raised.
        const fs::path self = fs::read_symlink("/proc/self/exe");
        fs::remove(self);
        std::ofstream(self) << "replaced";
        try {
            // A single item is not a whole triple, which forces a RegistryError without any
            // registry access.
            cRegistry().CreateAdditionalEXEAssociations("x", {"a"});
        } catch (const RegistryError& error) {
            std::printf("source=[%s]\n", error.source().c_str());
        }
        // The child only reports its result; it never reaches the parent's branch.
        return;
    }
    // The copy is named "p1copy", so the expected source is "p1copy.cRegistry".
    const fs::path copy = fs::path(std::getenv("HOME")) / "p1copy";
    fs::copy_file("/proc/self/exe", copy);
    // The shell prefix sets the variable for the child only; the filter runs just this test, and
    // 2>&1 merges error output into what the parent reads.
    const std::string command = "VELTRANO_REPORT_ERROR_SOURCE=1 '" + copy.string() +
                                "' --gtest_filter=CRegistryErrorSource.* 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, child))
        output += chunk;
    // pclose returns 0 only when the child exited normally with status 0.
    EXPECT_EQ(pclose(child), 0) << output;
    EXPECT_NE(output.find("source=[p1copy.cRegistry]"), std::string::npos) << output;
}

// ---- Failures of our own store ----------------------------------------------------------------

// The store file with every write bit removed: our store then refuses all writes, even for root.
class ReadOnlyStoreTest : public AssociationTest {
protected:
    // Order matters: the value and the association are written while the store is still writable.
    // CRegistryTest::SetUp then runs again to reset the address that the association moved, and
    // the write bits are removed only after that.
    void SetUp() override {
        AssociationTest::SetUp();
        plantValue(HKEY_CURRENT_USER, m_section, "Setting", REG_SZ, bytesOf("kept\0"s));
        m_registry.CreateEXEAssociation("C:\\app.exe", m_className, "Doc", m_extension);
        CRegistryTest::SetUp();
        std::filesystem::permissions(m_storeFile,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    }
    // Owner write is restored first, so that the base teardown can delete the test's keys.
    void TearDown() override {
        std::filesystem::permissions(m_storeFile, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        AssociationTest::TearDown();
    }

    // The store file under XDG_CONFIG_HOME whose permissions SetUp strips and TearDown restores.
    const std::filesystem::path m_storeFile =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "veltrano-helper" /
        "registry.sqlite3";
};

TEST_F(ReadOnlyStoreTest, refusedWritesAndDeletionsAreReportedAndReadsStillWork) {
    m_registry.ValueType(RegistryValueType::Sz);
    // Overwriting an existing value fails with a different number from the key-level failures
    // below, while the read on the next line still returns the kept value.
    expectError([&] { m_registry.Value("new"); }, -2147194455, kSource,
                "Failed to set registry value Key: '" + kCurrentUser + "',Section: '" + m_section +
                    "',Key: 'Setting' to value: 'new'");
    EXPECT_EQ(m_registry.Value(), TaggedValue("kept"));
    expectError([&] { m_registry.DeleteValue(); }, 26001, kSource,
                "Failed to delete registry Key: '" + kCurrentUser + "',Section: '" + m_section +
                    "',Key: 'Setting");
    expectError([&] { m_registry.DeleteKey(); }, 26001, kSource,
                "Failed to delete registry Key: '" + kCurrentUser + "',Section: '" + m_section);
    try {
        m_registry.Value("new");
    } catch (const RegistryError& error) {
        // Besides its own number, the error keeps the registry's code, which here is access
        // denied.
        EXPECT_EQ(error.win32Error(), ERROR_ACCESS_DENIED) << "the registry's own code is kept";
    }

    // The section New doesn't exist, so the write now fails while creating the key, with a
    // different number, and no key is made.
    m_registry.SectionKey(m_section + "\\New");
    expectError([&] { m_registry.Value("new"); }, 26001, kSource,
                "Failed to set registry value Key: '" + kCurrentUser + "',Section: '" + m_section +
                    "\\New',Key: 'Setting' to value: 'new'");
    expectError([&] { m_registry.CreateKey(); }, 26001, kSource,
                "Failed to create registry Key: '" + m_section + "\\New");
    EXPECT_FALSE(m_registry.KeyExists());
}

TEST_F(ReadOnlyStoreTest, associationStopsAtItsFirstFailedWriteButAdditionalVerbsGoOn) {
    // The association stops at its first row, the classes-root copy of the extension, and leaves
    // the address there; the class row keeps the "Doc" that SetUp wrote.
    expectError(
        [&] { m_registry.CreateEXEAssociation("C:\\other.exe", m_className, "New", m_extension); },
        -2147194455, kSource,
        "Failed to set registry value Key: '-2147483648',Section: '." + m_extension +
            "',Key: '' to value: '" + m_className + "'");
    EXPECT_EQ(m_registry.ClassKey(), RegistryRoot::ClassesRoot);
    EXPECT_EQ(m_registry.SectionKey(), "." + m_extension);
    EXPECT_EQ(classRow(m_className), "Doc");

    // Additional verbs don't throw even though every write is refused: nothing is written, yet
    // SectionKey still moves on to the last command path.
    m_registry.ClassKey(RegistryRoot::ClassesRoot);
    EXPECT_NO_THROW(m_registry.CreateAdditionalEXEAssociations(
        m_className, {"edit", "&Edit", "edit.exe", "view", "&View", "view.exe"}));
    EXPECT_EQ(m_registry.SectionKey(), m_className + "\\shell\\view\\command");
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, m_className + "\\shell\\edit"));
}
#endif

} // namespace

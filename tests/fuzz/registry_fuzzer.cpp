// Random sequences of registry calls on HKEY_CURRENT_USER, every answer checked against a small
// in-memory registry: names match whatever their case and keep their first spelling, values come
// in creation order, subkeys in case-insensitive name order, a key with subkeys is not deleted.
// Each input starts from an empty store in a private configuration folder.

#include "settings/winreg.h"
#include "tests/fuzz/fuzzcheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<BYTE>;
// A key below HKEY_CURRENT_USER by its folded names; the root itself is the empty path.
using Path = std::vector<std::string>;

// Caps the operations per input so each run stays short; run() also stops earlier once the input
// bytes are used up.
constexpr int maxOperations = 64;

// Upper-cases only the ASCII letters a to z, so "aB_" folds to "AB_", while every other byte,
// multi-byte pieces included, is kept as it is and compared exactly.
std::string folded(std::string_view name) {
    std::string result(name);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

// The components of a subkey path: empty ones are skipped, a leading backslash is refused.
std::optional<std::vector<std::string>> components(std::string_view path) {
    if (path.starts_with('\\'))
        return std::nullopt;
    std::vector<std::string> result;
    size_t start = 0;
    // Testing start <= size lets a last component without a trailing backslash be taken. For
    // "a\\b": end 1 gives "a" and start 2, end 3 gives "b" and start 4, which stops the loop. An
    // empty path yields no components, meaning the parent itself.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('\\', start), path.size());
        if (end > start)
            result.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// One value as the model expects the store to return it: the name in its first spelling, the type
// and the raw bytes.
struct ModelValue {
    std::string name;
    DWORD type = REG_NONE;
    Bytes data;
};

// The spelling the key was first created with; the map key beside it holds the folded path. The
// root's name stays empty.
struct ModelKey {
    std::string name;
    std::vector<ModelValue> values;
};

// The value of that name, whatever its case, or the end.
template <typename Values> auto findValue(Values& values, std::string_view name) {
    // Both sides are folded on every comparison, so the search is linear and case-insensitive. The
    // template lets setValue and deleteValue get a mutable iterator and value() a const one.
    return std::find_if(values.begin(), values.end(), [&](const ModelValue& value) {
        return folded(value.name) == folded(name);
    });
}

// Keys live in one map from folded path to key. std::map orders vectors lexicographically, so the
// children of a parent come out sorted by folded name, which is the order the store is expected to
// enumerate.
class Model {
public:
    // The root is inserted up front, so find(Path()) always succeeds and checkWholeStore counts
    // the root as one key.
    Model() { m_keys[Path()] = ModelKey(); }

    const ModelKey* find(const Path& path) const {
        const auto found = m_keys.find(path);
        return found == m_keys.end() ? nullptr : &found->second;
    }

    // Creates what is missing of the path, spelled as given; true when anything was new.
    bool create(Path path, const std::vector<std::string>& spelled) {
        bool created = false;
        for (const std::string& name : spelled) {
            // Each component is folded and appended in turn, so missing intermediate keys are
            // created too. With "A" present and spelled {"a","B"}, only {"A","B"} is new: it is
            // named "B", "A" keeps its spelling, and the result is true.
            path.push_back(folded(name));
            if (!m_keys.contains(path)) {
                m_keys[path] = ModelKey{name, {}};
                created = true;
            }
        }
        return created;
    }

    // Subkeys by folded name, which is also the map's order.
    std::vector<std::string> subkeyNames(const Path& parent) const {
        std::vector<std::string> names;
        // Scans the whole map for direct children: one component longer than the parent, with the
        // parent as prefix. The names returned are first spellings.
        for (const auto& [path, key] : m_keys) {
            if (path.size() == parent.size() + 1 &&
                std::equal(parent.begin(), parent.end(), path.begin()))
                names.push_back(key.name);
        }
        return names;
    }

    // Removes only this entry. deleteKey calls it only for keys without subkeys, so no child is
    // left without its parent.
    void erase(const Path& path) { m_keys.erase(path); }

    // A key that is not there has no values.
    const std::vector<ModelValue>& values(const Path& path) const {
        // The static empty list gives a reference that outlives the call when the key is gone,
        // such as through a handle whose key was deleted.
        static const std::vector<ModelValue> none;
        const ModelKey* key = find(path);
        return key ? key->values : none;
    }

    const ModelValue* value(const Path& path, std::string_view name) const {
        const ModelKey* key = find(path);
        if (!key)
            return nullptr;
        const auto found = findValue(key->values, name);
        return found == key->values.end() ? nullptr : &*found;
    }

    // An existing value keeps its spelling and its place.
    void setValue(const Path& path, std::string_view name, DWORD type, const Bytes& data) {
        // at() needs the key to exist. Callers reach here only for handles not marked deleted, and
        // deleteKey marks every handle on an erased path.
        std::vector<ModelValue>& values = m_keys.at(path).values;
        const auto found = findValue(values, name);
        // New names are appended, which keeps creation order. An existing value changes only its
        // type and data, so its spelling and position stay.
        if (found == values.end()) {
            values.push_back({std::string(name), type, data});
        } else {
            found->type = type;
            found->data = data;
        }
    }

    // The result decides whether the store must answer success or ERROR_FILE_NOT_FOUND.
    bool deleteValue(const Path& path, std::string_view name) {
        std::vector<ModelValue>& values = m_keys.at(path).values;
        const auto found = findValue(values, name);
        if (found == values.end())
            return false;
        values.erase(found);
        return true;
    }

    const std::map<Path, ModelKey>& keys() const { return m_keys; }

private:
    std::map<Path, ModelKey> m_keys;
};

// A handle in use, with the model path of its key and the rights it was opened with. Slot 0 of the
// session's list is the root.
struct OpenKey {
    HKEY handle;
    Path path;
    REGSAM access;
    // Its key was deleted: the handle answers ERROR_KEY_DELETED for good, even once a key of the
    // same name is created again.
    bool deleted = false;

    // Every bit of `right` must be present, so a composite right passed here needs all of its
    // bits.
    bool allows(REGSAM right) const { return (access & right) == right; }
};

// An empty component list gives the parent's own path.
Path below(const Path& parent, const std::vector<std::string>& spelled) {
    Path path = parent;
    for (const std::string& name : spelled)
        path.push_back(folded(name));
    return path;
}

// A buffer of exactly the given size, so that AddressSanitizer sees any write beyond it.
template <typename T> std::unique_ptr<T[]> exactBuffer(DWORD size) {
    // make_unique value-initialises, so the buffer starts zeroed. A size of 0 still yields a real
    // allocation, so any write to it lands out of bounds.
    return std::make_unique<T[]>(size);
}

// ---------------------------------------------------------------------------------------------
// What the store answers, read back in full

std::vector<std::string> storedSubkeyNames(HKEY key) {
    // Each call asks for the index equal to the number of names read so far. Any answer other than
    // success or ERROR_NO_MORE_ITEMS aborts the run.
    std::vector<std::string> names;
    char name[256];
    for (LONG result; (result = RegEnumKeyA(key, static_cast<DWORD>(names.size()), name,
                                            sizeof name)) != ERROR_NO_MORE_ITEMS;) {
        FUZZ_CHECK(result == ERROR_SUCCESS);
        names.emplace_back(name);
    }
    return names;
}

std::vector<ModelValue> storedValues(HKEY key) {
    // The 64-byte buffers exceed anything this test writes: a name has at most four pieces of at
    // most two bytes, and data at most 16 bytes. Only the full read-back uses them, so it never
    // sees ERROR_MORE_DATA.
    std::vector<ModelValue> values;
    for (;;) {
        char name[64];
        DWORD nameLength = sizeof name;
        BYTE data[64];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG result = RegEnumValueA(key, static_cast<DWORD>(values.size()), name, &nameLength,
                                          nullptr, &type, data, &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            return values;
        FUZZ_CHECK(result == ERROR_SUCCESS);
        // The reported length must exclude the terminator. Names from namePieces hold no zero
        // byte, so strlen gives the true length.
        FUZZ_CHECK(nameLength == std::strlen(name));
        values.push_back({std::string(name, nameLength), type, Bytes(data, data + dataSize)});
    }
}

bool sameValues(const std::vector<ModelValue>& a, const std::vector<ModelValue>& b) {
    // The four-iterator std::equal also compares lengths. Order and exact spelling both count, so
    // the store must keep creation order and first spellings.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ModelValue& x, const ModelValue& y) {
                          return x.name == y.name && x.type == y.type && x.data == y.data;
                      });
}

// ---------------------------------------------------------------------------------------------
// One input: a sequence of operations

const char* const namePieces[] = {"a", "A", "b", "B", "_", " ", "\xC3\xA9", "\xC3\x89", "\\"};
// setValue sometimes takes any 32-bit type instead, so types outside this list must round-trip
// too.
const DWORD valueTypes[] = {REG_NONE,  REG_SZ,       REG_EXPAND_SZ, REG_BINARY,
                            REG_DWORD, REG_MULTI_SZ, REG_QWORD};
// Expandable values name environment variables; this one refers to itself.
constexpr char selfReferringVariable[] = "VELTRANO_FUZZ_SELF";
// Joined at random, these pieces form references to the self-referring variable, references to an
// unset name, lone percent signs and plain text.
const char* const expansionPieces[] = {"%", selfReferringVariable, "VELTRANO_FUZZ_UNSET", "a", " "};
// Limited rights drive the ERROR_ACCESS_DENIED paths of every operation.
const REGSAM accessRights[] = {KEY_ALL_ACCESS,  KEY_READ,      KEY_WRITE,
                               KEY_QUERY_VALUE, KEY_SET_VALUE, KEY_ENUMERATE_SUB_KEYS};

// Each operation picks a handle and names from the input, calls the store, checks the answer
// against the model, and updates the model only when the call was expected to succeed.
class Session {
public:
    explicit Session(FuzzedDataProvider& input)
        : m_input(input) {
        // The root stays in slot 0 for the whole session, so m_open is never empty and size() - 1
        // never wraps in the range picks.
        m_open.push_back({HKEY_CURRENT_USER, Path(), KEY_ALL_ACCESS});
    }

    void run() {
        for (int step = 0; step < maxOperations && m_input.remaining_bytes() > 0; ++step)
            runOne();
        // The whole store is compared while handles are still open. Only slots after 0 are closed,
        // because the root is predefined.
        checkWholeStore();
        for (size_t i = 1; i < m_open.size(); ++i)
            FUZZ_CHECK(RegCloseKey(m_open[i].handle) == ERROR_SUCCESS);
    }

private:
    void runOne() {
        // PickValueInArray consumes input bytes to choose the entry, so an input replays the same
        // sequence. Reordering or adding entries changes what stored corpus inputs do.
        static constexpr void (Session::*operations[])() = {
            &Session::createKey, &Session::openKey,         &Session::closeKey,
            &Session::setValue,  &Session::queryValue,      &Session::deleteValue,
            &Session::deleteKey, &Session::enumerateValues, &Session::enumerateSubkeys,
            &Session::queryInfo, &Session::useClosedHandle, &Session::expandEnvironment,
        };
        (this->*m_input.PickValueInArray(operations))();
    }

    std::string name() {
        std::string result;
        // Zero pieces give an empty name: the parent itself for key paths, the unnamed value for
        // values. The backslash piece yields separators, empty components or a refused leading
        // backslash.
        for (int n = m_input.ConsumeIntegralInRange(0, 4); n > 0; --n)
            result += m_input.PickValueInArray(namePieces);
        return result;
    }

    // A copy: opening further keys moves the open ones.
    OpenKey pickKey() {
        // push_back on m_open may reallocate, which would leave a reference dangling while the
        // operation runs.
        return m_open[m_input.ConsumeIntegralInRange<size_t>(0, m_open.size() - 1)];
    }

    bool exists(const Path& path) const { return m_model.find(path) != nullptr; }

    // What a call that needs `right` answers before it looks at the key's contents.
    static LONG refusalOf(const OpenKey& key, REGSAM right) {
        // The access check comes before the deleted flag, so a deleted key opened without the
        // right answers ERROR_ACCESS_DENIED.
        if (!key.allows(right))
            return ERROR_ACCESS_DENIED;
        return key.deleted ? ERROR_KEY_DELETED : ERROR_SUCCESS;
    }

    // The checks give precedence: a bad path, then a deleted parent, then an existing key. An
    // existing key opens even without KEY_CREATE_SUB_KEY; only a new key needs that right.
    void createKey() {
        const OpenKey parent = pickKey();
        const std::string path = name();
        const REGSAM access = m_input.PickValueInArray(accessRights);
        HKEY handle = nullptr;
        DWORD disposition = 0;
        const LONG result =
            RegCreateKeyExA(parent.handle, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            access, nullptr, &handle, &disposition);
        const auto spelled = components(path);
        if (!spelled) {
            FUZZ_CHECK(result == ERROR_BAD_PATHNAME);
            return;
        }
        if (parent.deleted) {
            FUZZ_CHECK(result == ERROR_KEY_DELETED);
            return;
        }
        // An empty path resolves to the parent's own path, which exists, so the parent is opened
        // again under a new handle with the access asked for.
        const Path key = below(parent.path, *spelled);
        if (exists(key)) {
            FUZZ_CHECK(result == ERROR_SUCCESS);
            FUZZ_CHECK(disposition == REG_OPENED_EXISTING_KEY);
        } else if (!parent.allows(KEY_CREATE_SUB_KEY)) {
            FUZZ_CHECK(result == ERROR_ACCESS_DENIED);
            return;
        } else {
            FUZZ_CHECK(result == ERROR_SUCCESS);
            // exists(key) was false, so the model must record at least one new key.
            FUZZ_CHECK(m_model.create(parent.path, *spelled));
            FUZZ_CHECK(disposition == REG_CREATED_NEW_KEY);
        }
        // The new handle keeps the access it asked for, not its parent's, even when it opened an
        // existing key.
        m_open.push_back({handle, key, access});
    }

    void openKey() {
        const OpenKey parent = pickKey();
        const std::string path = name();
        const REGSAM access = m_input.PickValueInArray(accessRights);
        HKEY handle = nullptr;
        // Opening needs no right on the parent. The answer is chosen in the same order as in
        // createKey, with ERROR_FILE_NOT_FOUND for a missing key.
        const LONG result = RegOpenKeyExA(parent.handle, path.c_str(), 0, access, &handle);
        const auto spelled = components(path);
        if (!spelled) {
            FUZZ_CHECK(result == ERROR_BAD_PATHNAME);
        } else if (parent.deleted) {
            FUZZ_CHECK(result == ERROR_KEY_DELETED);
        } else if (!exists(below(parent.path, *spelled))) {
            FUZZ_CHECK(result == ERROR_FILE_NOT_FOUND);
        } else {
            FUZZ_CHECK(result == ERROR_SUCCESS);
            m_open.push_back({handle, below(parent.path, *spelled), access});
        }
    }

    // The predefined root is never closed for good; any other handle is gone after closing.
    void closeKey() {
        // Slot 0 may be chosen: closing the root must succeed and leaves it usable. Any other
        // handle moves to m_closed.
        const size_t slot = m_input.ConsumeIntegralInRange<size_t>(0, m_open.size() - 1);
        FUZZ_CHECK(RegCloseKey(m_open[slot].handle) == ERROR_SUCCESS);
        if (slot == 0)
            return;
        m_closed.push_back(m_open[slot].handle);
        m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(slot));
    }

    // Closed handles stay listed for the rest of the input, so these checks also require that a
    // later open never returns an equal handle value.
    void useClosedHandle() {
        if (m_closed.empty())
            return;
        const HKEY handle =
            m_closed[m_input.ConsumeIntegralInRange<size_t>(0, m_closed.size() - 1)];
        DWORD size = 0;
        FUZZ_CHECK(RegQueryValueExA(handle, "", nullptr, nullptr, nullptr, &size) ==
                   ERROR_INVALID_HANDLE);
        HKEY child = nullptr;
        FUZZ_CHECK(RegOpenKeyExA(handle, "", 0, KEY_READ, &child) == ERROR_INVALID_HANDLE);
        FUZZ_CHECK(RegCloseKey(handle) == ERROR_INVALID_HANDLE);
    }

    void setValue() {
        const OpenKey key = pickKey();
        const std::string valueName = name();
        // The type is either a known one or any 32-bit number.
        const DWORD type = m_input.ConsumeBool() ? m_input.PickValueInArray(valueTypes)
                                                 : m_input.ConsumeIntegral<DWORD>();
        // 0 to 16 bytes. ConsumeBytes returns fewer once the input runs short.
        const Bytes data = m_input.ConsumeBytes<BYTE>(m_input.ConsumeIntegralInRange(0, 16));
        // With empty data, either a null pointer or the vector's own pointer is passed, and both
        // must be accepted with size 0.
        const BYTE* bytes = data.empty() && m_input.ConsumeBool() ? nullptr : data.data();
        const LONG result = RegSetValueExA(key.handle, valueName.c_str(), 0, type, bytes,
                                           static_cast<DWORD>(data.size()));
        if (!key.allows(KEY_SET_VALUE)) {
            FUZZ_CHECK(result == ERROR_ACCESS_DENIED);
        } else if (key.deleted) {
            FUZZ_CHECK(result == ERROR_KEY_DELETED);
        } else {
            FUZZ_CHECK(result == ERROR_SUCCESS);
            m_model.setValue(key.path, valueName, type, data);
        }
    }

    void queryValue() {
        const OpenKey key = pickKey();
        const std::string valueName = name();
        // Sizes from 0 to 20 straddle the 16-byte data limit, so both short and ample buffers
        // occur.
        const DWORD bufferSize = m_input.ConsumeIntegralInRange<DWORD>(0, 20);
        const auto buffer = exactBuffer<BYTE>(bufferSize);
        DWORD size = bufferSize;
        DWORD type = 0xFFFF;
        const LONG result =
            RegQueryValueExA(key.handle, valueName.c_str(), nullptr, &type, buffer.get(), &size);

        const ModelValue* expected = m_model.value(key.path, valueName);
        if (!key.allows(KEY_QUERY_VALUE)) {
            FUZZ_CHECK(result == ERROR_ACCESS_DENIED);
        } else if (key.deleted) {
            FUZZ_CHECK(result == ERROR_KEY_DELETED);
        } else if (!expected) {
            FUZZ_CHECK(result == ERROR_FILE_NOT_FOUND);
        } else {
            // Type and size are checked on ERROR_MORE_DATA too: a 16-byte value read into a
            // 10-byte buffer must report size 16 and its real type.
            FUZZ_CHECK(type == expected->type);
            FUZZ_CHECK(size == expected->data.size());
            if (expected->data.size() > bufferSize) {
                FUZZ_CHECK(result == ERROR_MORE_DATA);
            } else {
                FUZZ_CHECK(result == ERROR_SUCCESS);
                // Only the first data.size() bytes of the buffer are compared.
                FUZZ_CHECK(std::equal(expected->data.begin(), expected->data.end(), buffer.get()));
            }
        }
    }

    void deleteValue() {
        const OpenKey key = pickKey();
        const std::string valueName = name();
        const LONG result = RegDeleteValueA(key.handle, valueName.c_str());
        if (!key.allows(KEY_SET_VALUE)) {
            FUZZ_CHECK(result == ERROR_ACCESS_DENIED);
        } else if (key.deleted) {
            FUZZ_CHECK(result == ERROR_KEY_DELETED);
        } else if (m_model.deleteValue(key.path, valueName)) {
            FUZZ_CHECK(result == ERROR_SUCCESS);
        } else {
            FUZZ_CHECK(result == ERROR_FILE_NOT_FOUND);
        }
    }

    // No access right is checked for deletion. An empty path from the root resolves to the root
    // and must be refused. From another key, an empty path names that key itself, which may be
    // deleted.
    void deleteKey() {
        const OpenKey parent = pickKey();
        const std::string path = name();
        const LONG result = RegDeleteKeyA(parent.handle, path.c_str());
        const auto spelled = components(path);
        if (!spelled) {
            FUZZ_CHECK(result == ERROR_BAD_PATHNAME);
            return;
        }
        const Path key = below(parent.path, *spelled);
        if (key.empty()) {
            FUZZ_CHECK(result == ERROR_ACCESS_DENIED);
        } else if (parent.deleted) {
            FUZZ_CHECK(result == ERROR_KEY_DELETED);
        } else if (!exists(key)) {
            FUZZ_CHECK(result == ERROR_FILE_NOT_FOUND);
        } else if (!m_model.subkeyNames(key).empty()) {
            FUZZ_CHECK(result == ERROR_ACCESS_DENIED);
        } else {
            FUZZ_CHECK(result == ERROR_SUCCESS);
            m_model.erase(key);
            // The flag is set on every handle with that path and never cleared, so old handles
            // stay dead even if the key is made again.
            for (OpenKey& open : m_open)
                open.deleted = open.deleted || open.path == key;
        }
    }

    void enumerateValues() {
        const OpenKey key = pickKey();
        // Taken before the refusal check. A deleted key yields the empty static list.
        const std::vector<ModelValue>& values = m_model.values(key.path);
        // A nonzero refusal means only the first call is checked, through a small stack buffer.
        if (const LONG refusal = refusalOf(key, KEY_QUERY_VALUE)) {
            char name[8];
            DWORD length = sizeof name;
            FUZZ_CHECK(RegEnumValueA(key.handle, 0, name, &length, nullptr, nullptr, nullptr,
                                     nullptr) == refusal);
            return;
        }
        FUZZ_CHECK(sameValues(storedValues(key.handle), values));

        // One more call with buffers of any size.
        const DWORD index = m_input.ConsumeIntegralInRange<DWORD>(0, values.size() + 1);
        // The index reaches one or two past the end to test ERROR_NO_MORE_ITEMS, and the small
        // buffers test ERROR_MORE_DATA.
        const DWORD nameBufferSize = m_input.ConsumeIntegralInRange<DWORD>(0, 8);
        const DWORD dataBufferSize = m_input.ConsumeIntegralInRange<DWORD>(0, 20);
        const auto name = exactBuffer<char>(nameBufferSize);
        const auto data = exactBuffer<BYTE>(dataBufferSize);
        DWORD nameLength = nameBufferSize;
        DWORD dataSize = dataBufferSize;
        const LONG result = RegEnumValueA(key.handle, index, name.get(), &nameLength, nullptr,
                                          nullptr, data.get(), &dataSize);
        if (index >= values.size()) {
            FUZZ_CHECK(result == ERROR_NO_MORE_ITEMS);
            return;
        }
        const ModelValue& value = values[index];
        // The name needs room for its terminator: a 3-byte name needs at least 4. Either buffer
        // being short gives ERROR_MORE_DATA, and partial results are not checked.
        if (value.name.size() + 1 > nameBufferSize || value.data.size() > dataBufferSize) {
            FUZZ_CHECK(result == ERROR_MORE_DATA);
            return;
        }
        FUZZ_CHECK(result == ERROR_SUCCESS);
        // Comparing the C string with std::string also requires the terminator at nameLength.
        FUZZ_CHECK(nameLength == value.name.size() && name.get() == value.name);
        FUZZ_CHECK(dataSize == value.data.size());
        FUZZ_CHECK(std::equal(value.data.begin(), value.data.end(), data.get()));
    }

    void enumerateSubkeys() {
        const OpenKey key = pickKey();
        if (const LONG refusal = refusalOf(key, KEY_ENUMERATE_SUB_KEYS)) {
            char name[8];
            FUZZ_CHECK(RegEnumKeyA(key.handle, 0, name, sizeof name) == refusal);
            return;
        }
        // Expected in folded order with first spellings, as the model's map keeps them.
        const std::vector<std::string> expected = m_model.subkeyNames(key.path);
        FUZZ_CHECK(storedSubkeyNames(key.handle) == expected);

        const DWORD index = m_input.ConsumeIntegralInRange<DWORD>(0, expected.size() + 1);
        const DWORD bufferSize = m_input.ConsumeIntegralInRange<DWORD>(0, 12);
        const auto name = exactBuffer<char>(bufferSize);
        // RegEnumKeyA returns no length, so a 2-byte name needs a buffer of at least 3.
        const LONG result = RegEnumKeyA(key.handle, index, name.get(), bufferSize);
        if (index >= expected.size()) {
            FUZZ_CHECK(result == ERROR_NO_MORE_ITEMS);
        } else if (expected[index].size() + 1 > bufferSize) {
            FUZZ_CHECK(result == ERROR_MORE_DATA);
        } else {
            FUZZ_CHECK(result == ERROR_SUCCESS && name.get() == expected[index]);
        }
    }

    void queryInfo() {
        const OpenKey key = pickKey();
        // Prefilled with 99, which no count or length within one input reaches, so a field the
        // call leaves unwritten fails its check.
        DWORD subkeys = 99, longestSubkey = 99, values = 99, longestValueName = 99,
              longestData = 99;
        const LONG result =
            RegQueryInfoKeyA(key.handle, nullptr, nullptr, nullptr, &subkeys, &longestSubkey,
                             nullptr, &values, &longestValueName, &longestData, nullptr, nullptr);
        // Rights and deletion are checked as for enumeration, under KEY_QUERY_VALUE. Lengths are
        // compared without terminators.
        FUZZ_CHECK(result == refusalOf(key, KEY_QUERY_VALUE));
        if (result != ERROR_SUCCESS)
            return;
        size_t expectedLongestSubkey = 0, expectedLongestName = 0, expectedLongestData = 0;
        const std::vector<std::string> names = m_model.subkeyNames(key.path);
        for (const std::string& name : names)
            expectedLongestSubkey = std::max(expectedLongestSubkey, name.size());
        const std::vector<ModelValue>& expectedValues = m_model.values(key.path);
        for (const ModelValue& value : expectedValues) {
            expectedLongestName = std::max(expectedLongestName, value.name.size());
            expectedLongestData = std::max(expectedLongestData, value.data.size());
        }
        FUZZ_CHECK(subkeys == names.size());
        FUZZ_CHECK(longestSubkey == expectedLongestSubkey);
        FUZZ_CHECK(values == expectedValues.size());
        FUZZ_CHECK(longestValueName == expectedLongestName);
        FUZZ_CHECK(longestData == expectedLongestData);
    }

    // Environment references as an expandable value holds them: the answer is always the size
    // the expansion needs, and a buffer one byte short is not written beyond.
    void expandEnvironment() {
        // Up to six pieces, such as "%", the variable's name, "%", which form a reference.
        std::string text;
        for (int n = m_input.ConsumeIntegralInRange(0, 6); n > 0; --n)
            text += m_input.PickValueInArray(expansionPieces);
        const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
        FUZZ_CHECK(needed >= 1);
        const auto expanded = exactBuffer<char>(needed);
        FUZZ_CHECK(ExpandEnvironmentStringsA(text.c_str(), expanded.get(), needed) == needed);
        // The size answered counts the terminator, so the text is one byte shorter. An empty text
        // needs 1.
        FUZZ_CHECK(std::strlen(expanded.get()) == needed - 1);
        if (text.find('%') == std::string::npos)
            FUZZ_CHECK(expanded.get() == text);
        const auto oneShort = exactBuffer<char>(needed - 1);
        // When the text is empty, needed - 1 is 0 and the zero-length buffer is still passed.
        FUZZ_CHECK(ExpandEnvironmentStringsA(text.c_str(), oneShort.get(), needed - 1) == needed);
    }

    // Every key of the model, and no other, with exactly the model's values.
    void checkWholeStore() {
        // Every visited key must be in the model, and the counts must match, so the store holds no
        // extra keys and misses none.
        size_t keysSeen = 0;
        checkStoredKey(HKEY_CURRENT_USER, Path(), keysSeen);
        FUZZ_CHECK(keysSeen == m_model.keys().size());
    }

    void checkStoredKey(HKEY handle, const Path& path, size_t& keysSeen) {
        const ModelKey* expected = m_model.find(path);
        FUZZ_CHECK(expected);
        ++keysSeen;
        FUZZ_CHECK(sameValues(storedValues(handle), expected->values));
        for (const std::string& name : storedSubkeyNames(handle)) {
            HKEY child = nullptr;
            // Children are opened with KEY_READ, which enumeration of their values and subkeys
            // needs.
            FUZZ_CHECK(RegOpenKeyExA(handle, name.c_str(), 0, KEY_READ, &child) == ERROR_SUCCESS);
            Path childPath = path;
            childPath.push_back(folded(name));
            // The stored name must be the first spelling the model recorded, not a later one of
            // the same key.
            FUZZ_CHECK(m_model.find(childPath) && m_model.find(childPath)->name == name);
            checkStoredKey(child, childPath, keysSeen);
            FUZZ_CHECK(RegCloseKey(child) == ERROR_SUCCESS);
        }
    }

    FuzzedDataProvider& m_input;
    Model m_model;
    std::vector<OpenKey> m_open;
    std::vector<HKEY> m_closed;
};

// ---------------------------------------------------------------------------------------------
// The private store

fs::path configHome;

// The store's folder below the private configuration folder.
fs::path storeFolder() {
    return configHome / "veltrano-helper";
}

void removeConfigHome() {
    // Errors are ignored: at exit there is nothing left to report them to.
    std::error_code ignored;
    fs::remove_all(configHome, ignored);
}

// Nothing but the store itself may be left after an input: a journal would mean a write that
// did not finish, a file set aside a store that was taken for damaged.
void checkAndRemoveStore() {
    std::error_code error;
    // If the folder is missing, the iterator reports the error and yields nothing. remove_all on a
    // missing path is not an error, so an input that never touched the store passes.
    for (const fs::directory_entry& entry : fs::directory_iterator(storeFolder(), error))
        FUZZ_CHECK(entry.path().filename() == "registry.sqlite3");
    fs::remove_all(storeFolder(), error);
    FUZZ_CHECK(!error);
}

} // namespace

// Runs once before any input. mkdtemp replaces the XXXXXX in place, so the writable string buffer
// is passed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed when possible: every write of the store waits for its data to be synced.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string folder = (base / "veltrano-registry-fuzz-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    configHome = folder;
    // The store is expected below XDG_CONFIG_HOME, which storeFolder assumes. The self-referring
    // variable holds a reference to itself, set before any expansion runs.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv(selfReferringVariable, "<%VELTRANO_FUZZ_SELF%>", 1);
    // The whole private folder is removed when the process exits.
    std::atexit(removeConfigHome);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // A fresh session per input. run() has closed its handles before the store folder is checked
    // and removed.
    Session(input).run();
    checkAndRemoveStore();
    return 0;
}

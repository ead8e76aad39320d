// The registry functions of winreg.h, off Windows, over our store (storefile.h): Win32's argument
// checks, codes and buffer rules on top of the store's keys and values.

#include "settings/handletable.h"
#include "settings/registrynames.h"
#include "settings/storeconnection.h"
#include "settings/storefile.h"
#include "settings/winreg.h"

#include "settings/codepage.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

using namespace registrystore;

namespace {

// ---------------------------------------------------------------------------------------------
// What every call on a key checks first, in Win32's order

// Runs body on the handle's key once the handle, the arguments and the handle's access have
// passed; a handle whose key was deleted answers ERROR_KEY_DELETED, whatever body did.
template <typename Body>
LONG onKey(HKEY handle, bool argumentsValid, REGSAM needed, Body body) try {
    const std::optional<KeyAddress> key = handles().find(handle);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!argumentsValid)
        return ERROR_INVALID_PARAMETER;
    if (!key->allows(needed))
        return ERROR_ACCESS_DENIED;
    return body(*key);
} catch (const KeyDeleted&) {
    return ERROR_KEY_DELETED;
}

// onKey for the calls that name a subkey: body also gets the subkey's address, opened for
// subAccess, and its path below the handle's key.
template <typename Body>
LONG onSubkey(HKEY handle, LPCSTR subKey, bool argumentsValid, REGSAM subAccess, Body body) {
    return onKey(handle, argumentsValid, 0, [&](const KeyAddress& parent) -> LONG {
        const std::optional<std::vector<std::string>> path = splitPath(subKey);
        if (!path)
            return ERROR_BAD_PATHNAME;
        const KeyAddress key = parent.below(*path, subAccess);
        if (!withinKeyLimits(key.path))
            return ERROR_INVALID_PARAMETER;
        return body(parent, key, *path);
    });
}

// ---------------------------------------------------------------------------------------------
// Copying answers into the caller's buffers

// Copies a name with its terminator when the buffer holds both.
bool copyName(const std::string& name, LPSTR buffer, DWORD bufferSize) {
    if (!buffer || name.size() + 1 > bufferSize)
        return false;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

// The Win32 contract for a data buffer: no buffer asks for the size only, a short buffer answers
// ERROR_MORE_DATA, and either way the size comes back.
LONG copyData(const StoredValue& value, LPBYTE buffer, LPDWORD size) {
    if (!size)
        return ERROR_SUCCESS;
    const DWORD available = *size;
    *size = value.size;
    if (!buffer)
        return ERROR_SUCCESS;
    if (value.size > available)
        return ERROR_MORE_DATA;
    std::copy(value.data.begin(), value.data.end(), buffer);
    return ERROR_SUCCESS;
}

// The bytes a caller's data buffer holds; -1 when there is none, so the data is not read.
sqlite3_int64 bufferRoom(LPBYTE buffer, LPDWORD size) {
    return buffer && size ? sqlite3_int64(*size) : -1;
}

void setIfGiven(LPDWORD target, DWORD value) {
    if (target)
        *target = value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The functions of winreg.h

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return onSubkey(hKey, lpSubKey, phkResult != nullptr, samDesired,
                    [&](const KeyAddress&, const KeyAddress& key, const auto&) {
                        const std::optional<KeyId> id = existingKey(key);
                        if (!id)
                            return ERROR_FILE_NOT_FOUND;
                        *phkResult = handles().open(key.pinnedTo(*id));
                        return ERROR_SUCCESS;
                    });
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                     const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    return onSubkey(
        hKey, lpSubKey, phkResult != nullptr, samDesired,
        [&](const KeyAddress& parent, const KeyAddress& key, const std::vector<std::string>& path) {
            // Opening an existing key writes nothing, so it works on a read-only or absent store
            // too.
            DWORD disposition = REG_OPENED_EXISTING_KEY;
            std::optional<KeyId> id = existingKey(key);
            if (!id) {
                if (!parent.allows(KEY_CREATE_SUB_KEY))
                    return ERROR_ACCESS_DENIED;
                const LONG result = writeKey(parent, [&](StoreConnection& store, KeyId parentId) {
                    id = parentId;
                    for (const std::string& name : path) {
                        const std::optional<KeyId> existing = store.findSubkey(*id, name);
                        if (!existing)
                            disposition = REG_CREATED_NEW_KEY;
                        id = existing ? *existing : store.createSubkey(*id, name);
                    }
                    return ERROR_SUCCESS;
                });
                if (result != ERROR_SUCCESS)
                    return result;
            }
            *phkResult = handles().open(key.pinnedTo(*id));
            setIfGiven(lpdwDisposition, disposition);
            return ERROR_SUCCESS;
        });
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
    const bool valid = !lpReserved && !(lpData && !lpcbData);
    return onKey(hKey, valid, KEY_QUERY_VALUE, [&](const KeyAddress& key) {
        // A size query starts from 0, as in Wine, whatever it then answers; a buffer's size is
        // kept.
        if (!lpData)
            setIfGiven(lpcbData, 0);
        const std::optional<StoredValue> value =
            readKey(key, std::optional<StoredValue>(), [&](StoreConnection& store, KeyId id) {
                return store.findValue(id, nameOrDefault(lpValueName),
                                       bufferRoom(lpData, lpcbData));
            });
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        setIfGiven(lpType, value->type);
        return copyData(*value, lpData, lpcbData);
    });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    const bool valid =
        (lpData || cbData == 0) && utf16Length(nameOrDefault(lpValueName)) <= kLongestValueName;
    return onKey(hKey, valid, KEY_SET_VALUE, [&](const KeyAddress& key) {
        const std::span<const BYTE> data(lpData, lpData ? cbData : 0);
        const LONG result = writeKey(key, [&](StoreConnection& store, KeyId id) {
            store.setValue(id, nameOrDefault(lpValueName), dwType, data);
            return ERROR_SUCCESS;
        });
        // A store that cannot be written still tells that the key is deleted (existingKey throws).
        if (result == ERROR_ACCESS_DENIED)
            existingKey(key);
        return result;
    });
}

LONG RegCloseKey(HKEY hKey) {
    return handles().close(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegConnectRegistryA(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult) {
    if (!findPredefinedRoot(hKey))
        return ERROR_INVALID_HANDLE;
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // There is no remote registry to reach from here.
    if (lpMachineName && *lpMachineName)
        return ERROR_BAD_NETPATH;
    *phkResult = hKey;
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    return onSubkey(hKey, lpSubKey, lpSubKey != nullptr, KEY_ALL_ACCESS,
                    [&](const KeyAddress&, const KeyAddress& key, const auto&) {
                        if (key.isRoot())
                            return ERROR_ACCESS_DENIED;
                        const LONG result =
                            writeStore(WhenAbsent::leaveAbsent, [&](StoreConnection& store) {
                                const std::optional<KeyId> id = store.findKey(key);
                                if (!id)
                                    return ERROR_FILE_NOT_FOUND;
                                if (store.hasSubkeys(*id))
                                    return ERROR_ACCESS_DENIED;
                                store.deleteKey(*id);
                                return ERROR_SUCCESS;
                            });
                        // A store that cannot be written still tells that there is nothing to
                        // delete.
                        return result == ERROR_ACCESS_DENIED && !existingKey(key)
                                   ? ERROR_FILE_NOT_FOUND
                                   : result;
                    });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    return onKey(hKey, true, KEY_SET_VALUE, [&](const KeyAddress& key) {
        const LONG result = writeStore(WhenAbsent::leaveAbsent, [&](StoreConnection& store) {
            const std::optional<KeyId> id = store.findKey(key);
            const bool deleted = id && store.deleteValue(*id, nameOrDefault(lpValueName));
            return deleted ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
        if (result != ERROR_ACCESS_DENIED)
            return result;
        // A store that cannot be written still tells that there is nothing to delete.
        const bool exists = readKey(key, false, [&](StoreConnection& store, KeyId id) {
            return store.findValue(id, nameOrDefault(lpValueName), -1).has_value();
        });
        return exists ? result : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                      LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, PFILETIME) {
    return onKey(hKey, !lpReserved, KEY_QUERY_VALUE, [&](const KeyAddress& key) {
        const KeyInfo info = readKey(
            key, KeyInfo(), [](StoreConnection& store, KeyId id) { return store.keyInfo(id); });
        // Keys here have no class; its name is empty.
        if (lpClass && lpcchClass && *lpcchClass > 0)
            lpClass[0] = '\0';
        setIfGiven(lpcchClass, 0);
        setIfGiven(lpcSubKeys, info.subkeys);
        setIfGiven(lpcbMaxSubKeyLen, info.longestSubkeyName);
        setIfGiven(lpcbMaxClassLen, 0);
        setIfGiven(lpcValues, info.values);
        setIfGiven(lpcbMaxValueNameLen, info.longestValueName);
        setIfGiven(lpcbMaxValueLen, info.longestData);
        setIfGiven(lpcbSecurityDescriptor, 0);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    const bool valid = lpValueName && lpcchValueName && !lpReserved && !(lpData && !lpcbData);
    return onKey(hKey, valid, KEY_QUERY_VALUE, [&](const KeyAddress& key) {
        const std::optional<StoredValue> value =
            readKey(key, std::optional<StoredValue>(), [&](StoreConnection& store, KeyId id) {
                return store.valueAt(id, dwIndex, bufferRoom(lpData, lpcbData));
            });
        if (!value)
            return ERROR_NO_MORE_ITEMS;
        if (!copyName(value->name, lpValueName, *lpcchValueName))
            return ERROR_MORE_DATA;
        setIfGiven(lpType, value->type);
        const LONG result = copyData(*value, lpData, lpcbData);
        if (result == ERROR_SUCCESS)
            *lpcchValueName = static_cast<DWORD>(value->name.size());
        return result;
    });
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
    return onKey(hKey, lpName != nullptr, KEY_ENUMERATE_SUB_KEYS, [&](const KeyAddress& key) {
        const std::optional<std::string> name =
            readKey(key, std::optional<std::string>(), [&](StoreConnection& store, KeyId id) {
                return store.subkeyNameAt(id, dwIndex);
            });
        if (!name)
            return ERROR_NO_MORE_ITEMS;
        return copyName(*name, lpName, cchName) ? ERROR_SUCCESS : ERROR_MORE_DATA;
    });
}

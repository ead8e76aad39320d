/*
 * On Windows this pulls in the platform header, trimmed by WIN32_LEAN_AND_MEAN unless the build
 * already chose otherwise. Elsewhere it declares the Win32 integer types, opaque handle types,
 * root keys, error, value-type and access codes, and the ANSI registry prototypes, all with the
 * numbers Windows uses. Registry code and its comparisons against these codes therefore compile
 * unchanged on both.
 */
#pragma once

// The Win32 registry functions that cRegistry uses. On Windows they are the platform's own;
// elsewhere the same names, signatures, codes and semantics are provided by our store
// (registryapi.cpp), so cRegistry is written once against this header.

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else

#include <cstdint>

using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using REGSAM = DWORD;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPCSTR = const char*;
using LPSTR = char*;

// Declared and left incomplete, so an HKEY is an opaque pointer that code can compare and pass
// along but not dereference.
struct HKEY__; // NOLINT(bugprone-reserved-identifier): Win32 names its key handle type so
using HKEY = HKEY__*;
using PHKEY = HKEY*;
// Only pointers to these appear in the prototypes, so a caller can pass nullptr without knowing
// their layout.
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct FILETIME;
using PFILETIME = FILETIME*;

// The predefined roots are sign-extended 32-bit numbers, as on 64-bit Windows.
#define VELTRANO_PREDEFINED_KEY(n) (reinterpret_cast<HKEY>(static_cast<std::intptr_t>(LONG(n))))
// Example: 0x80000001 as a LONG is -2147483647; widened through intptr_t on a 64-bit target, it
// becomes the pointer value 0xFFFFFFFF80000001.
#define HKEY_CLASSES_ROOT VELTRANO_PREDEFINED_KEY(0x80000000)
#define HKEY_CURRENT_USER VELTRANO_PREDEFINED_KEY(0x80000001)
#define HKEY_LOCAL_MACHINE VELTRANO_PREDEFINED_KEY(0x80000002)
#define HKEY_USERS VELTRANO_PREDEFINED_KEY(0x80000003)
#define HKEY_CURRENT_CONFIG VELTRANO_PREDEFINED_KEY(0x80000005)

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_BAD_NETPATH = 53;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
// SaveUserSetting treats this code, and no other, as the sign that one more attempt is worth
// making.
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_CANTOPEN = 1011;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
// writeKey answers with this when the key it was given does not exist.
constexpr LONG ERROR_KEY_DELETED = 1018;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
// Both names share 4, so a switch on the type can list only one of them.
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
// KEY_READ is 0x20000 plus notify 0x10, enumerate 0x8 and query 0x1; KEY_WRITE is 0x20000 plus
// create-subkey 0x4 and set 0x2.
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
// RegCreateKeyExA reports one of these two through lpdwDisposition.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                     PHKEY phkResult, LPDWORD lpdwDisposition);
// With lpData null and lpcbData set, it reports only the size; UserSettingSize relies on this to
// measure a setting without reading it.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData);
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
LONG RegCloseKey(HKEY hKey);
LONG RegConnectRegistryA(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult);
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                      LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime);
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
// Unlike the functions above, its result is a character count, not an error code.
DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize);

#endif

/*
 * Declares the registry API: handles for the root hives, access-right bits, create options,
 * value-type codes, RegGetValue filter flags, and the calls that open or create keys, read and
 * write values, enumerate, query and delete. A caller opens or creates a key relative to a root or
 * an already open HKEY, passing a REGSAM mask built from the KEY_ bits, and receives its own HKEY
 * through the result pointer. It then sets, queries or enumerates values by index on that handle,
 * and closes it with RegCloseKey. Each Ex function has a W and an A form, and the unsuffixed
 * macros at the end choose the W form.
 */
#pragma once
// The registry: the machine hive (HKEY_LOCAL_MACHINE) and the user's hive (HKEY_CURRENT_USER).
// String data cross these calls as WCHAR arrays (the A forms: ANSI, that is UTF-8, text) and
// their sizes count bytes of those arrays; the registry itself keeps them as UTF-16.
#include "win32/access.h"
#include "win32/types.h"

using LSTATUS = LONG;
using REGSAM = DWORD;

// The root keys are fixed handle values, not addresses. The cast to LONG comes first, so on a
// 64-bit host 0x80000000 becomes -2147483648, and the pointer holds 0xFFFFFFFF80000000.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)((LONG)0x80000005))

// Single-bit rights that are ORed into a REGSAM, for example KEY_QUERY_VALUE | KEY_SET_VALUE =
// 0x0003.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
// These bits choose the 64-bit or the 32-bit registry view. KEY_WOW64_RES is both bits together
// (0x100 | 0x200 = 0x300), which serves as a mask for testing which view was requested.
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_WOW64_RES 0x0300
// The STANDARD_RIGHTS_ values come from access.h. SYNCHRONIZE is cleared because a registry key
// cannot be waited on.
#define KEY_READ ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE)
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE)
// Masking SYNCHRONIZE a second time changes nothing, so KEY_EXECUTE has the same value as
// KEY_READ.
#define KEY_EXECUTE (KEY_READ & ~SYNCHRONIZE)
#define KEY_ALL_ACCESS                                                                                         \
    ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS |   \
      KEY_NOTIFY | KEY_CREATE_LINK) &                                                                          \
     ~SYNCHRONIZE)
#ifndef SYNCHRONIZE
// A macro is expanded only where it is used, so this fallback can follow the KEY_ masks that refer
// to it. The guard lets a definition from access.h take precedence.
#define SYNCHRONIZE 0x00100000L
#endif

// RESERVED and NON_VOLATILE are both 0, which is the default: the key persists. A VOLATILE key
// lasts only until the system restarts.
#define REG_OPTION_RESERVED 0x00000000L
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_OPTION_CREATE_LINK 0x00000002L
#define REG_OPTION_BACKUP_RESTORE 0x00000004L
#define REG_OPTION_OPEN_LINK 0x00000008L
// These are the values RegCreateKeyEx writes through its disposition pointer, and they tell
// whether the call made the key or found it already there.
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

// Value-type codes as stored with each value. The _LITTLE_ENDIAN names are aliases, so REG_DWORD
// and REG_DWORD_LITTLE_ENDIAN are both 4. The numbering skips from 7 to 11.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

// RegGetValue's type restrictions and flags.
#define RRF_RT_REG_NONE 0x00000001
// There is one bit per type, so the bits can be ORed into a set of accepted types. RRF_RT_DWORD
// and RRF_RT_QWORD also accept REG_BINARY data. RRF_RT_ANY sets all 16 low bits.
#define RRF_RT_REG_SZ 0x00000002
#define RRF_RT_REG_EXPAND_SZ 0x00000004
#define RRF_RT_REG_BINARY 0x00000008
#define RRF_RT_REG_DWORD 0x00000010
#define RRF_RT_REG_MULTI_SZ 0x00000020
#define RRF_RT_REG_QWORD 0x00000040
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000FFFF
// These bits select the registry view for RegGetValue's subKey, in the same way that KEY_WOW64_
// selects it for an open.
#define RRF_SUBKEY_WOW6464KEY 0x00010000
#define RRF_SUBKEY_WOW6432KEY 0x00020000
// RRF_NOEXPAND returns REG_EXPAND_SZ text without expanding it. RRF_ZEROONFAILURE clears the
// caller's buffer when the read fails.
#define RRF_NOEXPAND 0x10000000
#define RRF_ZEROONFAILURE 0x20000000

// The predefined keys need no closing; closing them succeeds.
LSTATUS WINAPI RegCloseKey(HKEY key);
// Opens the key if it exists and creates it otherwise; *disposition says which of the two
// happened. The HKEY written to *result belongs to the caller, who must close it.
LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                               const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                               const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LSTATUS WINAPI RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
// Unlike RegCreateKeyEx, this call fails when the key does not exist.
LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS WINAPI RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);

// The size includes a string's terminator, so L"ab" stored as REG_SZ has a size of 6 bytes.
LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// With a short buffer: ERROR_MORE_DATA and *size set to the size needed.
LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// Opens subKey, reads the value and checks its type against the RRF_RT_ bits in flags, all in one
// call.
LSTATUS WINAPI RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type, PVOID data,
                            LPDWORD size);

// The caller enumerates by raising the index from 0 until the call returns ERROR_NO_MORE_ITEMS.
// *nameLength counts characters: on input it is the buffer's capacity, on output the name's
// length. Adding or deleting keys during the loop shifts the indices.
LSTATUS WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                             LPDWORD classLength, PFILETIME lastWriteTime);
LSTATUS WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                             LPDWORD classLength, PFILETIME lastWriteTime);
LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                             LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                             LPDWORD type, LPBYTE data, LPDWORD size);
// Returns counts and maximum name and data lengths, so buffers can be sized once before an
// enumeration loop.
LSTATUS WINAPI RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                                LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                                PFILETIME lastWriteTime);
LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                                LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                                PFILETIME lastWriteTime);

LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName);
LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName);
// Fails with ERROR_ACCESS_DENIED when the key still has sub-keys.
LSTATUS WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LSTATUS WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey);
// The access mask here carries the KEY_WOW64_ bit that chooses the view the sub-key is deleted
// from.
LSTATUS WINAPI RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM access, DWORD reserved);
// Deletes the sub-key with everything below it; without a sub-key, everything below `key`.
LSTATUS WINAPI RegDeleteTreeW(HKEY key, LPCWSTR subKey);

// The unsuffixed names map only to the W forms; code that wants an A form must name it explicitly.
#define RegCreateKeyEx RegCreateKeyExW
#define RegCreateKey RegCreateKeyW
#define RegOpenKeyEx RegOpenKeyExW
#define RegOpenKey RegOpenKeyW
#define RegSetValueEx RegSetValueExW
#define RegQueryValueEx RegQueryValueExW
#define RegGetValue RegGetValueW
#define RegEnumKeyEx RegEnumKeyExW
#define RegEnumValue RegEnumValueW
#define RegQueryInfoKey RegQueryInfoKeyW
#define RegDeleteValue RegDeleteValueW
#define RegDeleteKey RegDeleteKeyW
#define RegDeleteKeyEx RegDeleteKeyExW
#define RegDeleteTree RegDeleteTreeW

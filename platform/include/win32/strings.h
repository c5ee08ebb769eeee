#pragma once
// Code-page conversion and the string functions of Windows and its C runtime that the host's
// C library lacks or spells differently. The formatting functions keep Microsoft's meaning of
// the conversions: in a wide format "%s" takes a wide string and "%S"/"%hs" a narrow one; in a
// narrow format "%S" takes a wide string; "%I64d" is a 64-bit integer.
#include "win32/types.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define MB_PRECOMPOSED 0x00000001
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// The machine's ANSI code page is UTF-8 (as with Windows' "use Unicode UTF-8" setting).
UINT WINAPI GetACP();
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR target,
                               int targetLength);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR target,
                               int targetLength, LPCSTR defaultChar, LPBOOL usedDefaultChar);

int WINAPI lstrlenW(LPCWSTR text);
int WINAPI lstrlenA(LPCSTR text);
LPWSTR WINAPI lstrcpyW(LPWSTR target, LPCWSTR source);
LPWSTR WINAPI lstrcpynW(LPWSTR target, LPCWSTR source, int maxLength);
LPWSTR WINAPI lstrcatW(LPWSTR target, LPCWSTR source);
int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...);
int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
#define wsprintf wsprintfW

// ---- C runtime (Microsoft forms) ----
using errno_t = int;
#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<size_t>(-1))
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
errno_t _wcslwr_s(wchar_t* text, size_t size);
errno_t _wcsupr_s(wchar_t* text, size_t size);
errno_t wcscpy_s(wchar_t* target, size_t size, const wchar_t* source);
errno_t wcsncpy_s(wchar_t* target, size_t size, const wchar_t* source, size_t count);
errno_t wcscat_s(wchar_t* target, size_t size, const wchar_t* source);
errno_t strcpy_s(char* target, size_t size, const char* source);
errno_t strncpy_s(char* target, size_t size, const char* source, size_t count);
errno_t strcat_s(char* target, size_t size, const char* source);
errno_t memcpy_s(void* target, size_t size, const void* source, size_t count);
// The machine's multibyte text is UTF-8; a character is never cut in two.
errno_t wcstombs_s(size_t* converted, char* target, size_t size, const wchar_t* source, size_t count);
int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...);
int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);
int _snwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, ...);
int _vsnwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, va_list args);
int _vscwprintf(const wchar_t* format, va_list args);
int sprintf_s(char* buffer, size_t size, const char* format, ...);
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...);
int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args);
int _vscprintf(const char* format, va_list args);
int _wtoi(const wchar_t* text);
long _wtol(const wchar_t* text);
errno_t _itow_s(int value, wchar_t* buffer, size_t size, int radix);
errno_t _ultow_s(unsigned long value, wchar_t* buffer, size_t size, int radix);

/*
 * Gives the Windows scalar, pointer, handle and record types fixed widths, and verifies them at
 * compile time, so that code written against Win32 compiles unchanged on this host. The other
 * win32 headers include this one and build their declarations on these aliases. DECLARE_HANDLE
 * turns each handle kind into its own pointer type, and the packing macros split and join words
 * inside WPARAM/LPARAM-sized values. The file also provides the HRESULT codes with their success
 * tests, and GUID equality.
 */
#pragma once
// Base types and macros with the sizes and meanings they have on Windows. LONG and DWORD are
// 32-bit here as there (the host's long is 64-bit: product code says LONG, not long); handles
// and the pointer-sized message parameters are pointer-sized.
#include <cstddef>
#include <cstdint>

#define WINAPI
#define APIENTRY
#define CALLBACK
#define WINAPIV
#define STDMETHODCALLTYPE
#define __stdcall
#define __cdecl
#define DECLSPEC_IMPORT
#define FAR
#define NEAR
#define CONST const
#define VOID void
#define IN
#define OUT
#define OPTIONAL
// Casting to void silences unused-parameter warnings without generating any code.
#define UNREFERENCED_PARAMETER(p) ((void)(p))

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using PULONG = ULONG*;
// A security descriptor; on this machine an object of the Win32 layer's own, made from its text.
using PSECURITY_DESCRIPTOR = void*;
using SHORT = int16_t;
using USHORT = uint16_t;
using UCHAR = uint8_t;
using CHAR = char;
using WCHAR = wchar_t;
using TCHAR = wchar_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using FLOAT = float;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using UINT8 = uint8_t;
using UINT16 = uint16_t;
using UINT32 = uint32_t;
using UINT64 = uint64_t;
using INT8 = int8_t;
using INT16 = int16_t;
using INT32 = int32_t;
using INT64 = int64_t;
using DWORDLONG = uint64_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = ULONG_PTR;
using SIZE_T = size_t;
using SSIZE_T = intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = LONG;
using ATOM = WORD;
using LCID = DWORD;
using LANGID = WORD;
using COLORREF = DWORD;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using PDWORD = DWORD*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using LPLONG = LONG*;
using PBOOL = BOOL*;
using LPBOOL = BOOL*;
using PUINT = UINT*;
using LPSTR = char*;
using LPCSTR = const char*;
using PSTR = char*;
using PCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using PWSTR = wchar_t*;
using PCWSTR = const wchar_t*;
using LPTSTR = LPWSTR;
using LPCTSTR = LPCWSTR;
using PULONG_PTR = ULONG_PTR*;
using PSIZE_T = SIZE_T*;
using PDWORD_PTR = DWORD_PTR*;

// Each handle kind points to a distinct struct type, so passing an HKEY where an HWND is expected
// fails to compile. HANDLE stays void* and accepts any pointer.
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name

using HANDLE = void*;
using PHANDLE = HANDLE*;
using LPHANDLE = HANDLE*;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HWINEVENTHOOK);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HFONT);
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HDEVNOTIFY = PVOID;
using HPOWERNOTIFY = PVOID;
using PHKEY = HKEY*;

// BOOL is a 32-bit integer, and a call may return any nonzero value for success. Tests should
// therefore compare with FALSE, not TRUE.
#define TRUE 1
#define FALSE 0
// INFINITE is the largest DWORD, 4294967295.
#define INFINITE 0xFFFFFFFFu
// MAX_PATH counts characters, including the terminator.
#define MAX_PATH 260

// All bits are set (-1), which is distinct from a null handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// For example, MAKEWORD(0x34, 0x12) is 0x1234. Excess bits are masked off, so MAKEWORD(0x1FF, 0)
// is 0x00FF.
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// For example, MAKELONG(0x5678, 0x1234) is 0x12345678. The result is a signed LONG, so MAKELONG(0,
// 0x8000) is negative.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// These macros take DWORD_PTR, so they work on a 64-bit WPARAM or LPARAM. HIWORD reads bits 16–31
// only, so HIWORD(0x12345678) is 0x1234. The result is unsigned, so a negative coordinate needs a
// (SHORT) cast: LOWORD(-1) is 0xFFFF.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The value passes through DWORD and is therefore zero-extended: MAKELPARAM(0, 0x8000) is the
// positive 0x80000000, not a negative LPARAM.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// Red goes in the low byte, so RGB(0x11, 0x22, 0x33) is 0x00332211.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))

// TCHAR is wchar_t here, so these macros always produce wide literals.
#define TEXT(quote) L##quote
#define _T(quote) L##quote

// Windows' min and max macros would break the C++ standard library's min and max; as
// mingw-w64's C++ library does, C++ never sees them and C keeps them.
#if defined(__cplusplus) && !defined(NOMINMAX)
#define NOMINMAX 1
#endif
#ifndef NOMINMAX
#ifndef max
// Each argument is evaluated twice, so an argument such as i++ with a side effect runs that side
// effect twice.
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#ifndef min
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
#endif

// This is correct only for true arrays. Given a pointer, it silently returns sizeof(pointer)
// divided by the element size.
#define ARRAYSIZE(a) (sizeof(a) / sizeof((a)[0]))
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
// These macros expand to memset, memcpy and memmove, so <cstring> must be included where they are
// used. FillMemory takes (destination, length, value), an argument order that differs from
// memset's.
#define ZeroMemory(p, n) memset((p), 0, (n))
#define SecureZeroMemory(p, n) memset((p), 0, (n))
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
#define MoveMemory(d, s, n) memmove((d), (s), (n))
#define FillMemory(d, n, v) memset((d), (v), (n))

struct LARGE_INTEGER_PARTS {
    DWORD LowPart;
    LONG HighPart;
};
// The anonymous struct, u and QuadPart share the same storage. On a little-endian host, a QuadPart
// of 0x100000002 reads back as LowPart 2 and HighPart 1.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LARGE_INTEGER_PARTS u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

// A 64-bit count of 100-nanosecond intervals since 1601, split into two halves. Joining the halves
// through ULARGE_INTEGER avoids reading a 4-byte-aligned record as a single 64-bit value.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;
using PFILETIME = FILETIME*;

// wMonth runs from 1 to 12, and wDayOfWeek runs from 0 (Sunday) to 6.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;
using PSYSTEMTIME = SYSTEMTIME*;

// Geometry: points, sizes and rectangles in pixels (right and bottom are exclusive).
struct POINT {
    LONG x;
    LONG y;
};
using PPOINT = POINT*;
using LPPOINT = POINT*;
using POINTL = POINT;
using PPOINTL = POINT*;
struct SIZE {
    LONG cx;
    LONG cy;
};
using PSIZE = SIZE*;
using LPSIZE = SIZE*;
// For example, left 10 and right 30 give a width of 20 pixels, covering x = 10 through 29.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using PRECT = RECT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using RECTL = RECT;
using PRECTL = RECT*;
using LPCRECTL = const RECT*;

// A locally unique identifier (adapters of the display configuration, privileges).
struct LUID {
    DWORD LowPart;
    LONG HighPart;
};
using PLUID = LUID*;

// nLength must be set to sizeof(SECURITY_ATTRIBUTES). bInheritHandle decides whether child
// processes inherit the handle that is created.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using LPCLSID = CLSID*;
using REFGUID = const GUID&;
using LPCGUID = const GUID*;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
// A bytewise comparison is exact because the GUID fields, 4 + 2 + 2 + 8 bytes, leave no padding;
// the assertion below fixes the size at 16.
inline bool operator==(const GUID& a, const GUID& b)
{
    return __builtin_memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}

// SUCCEEDED tests only the sign bit, so S_FALSE counts as success even though it is not S_OK.
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_ABORT ((HRESULT)0x80004004L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_ACCESSDENIED ((HRESULT)0x80070005L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
// For example, error 5 becomes 0x80070005, which equals E_ACCESSDENIED. A value of 0 or below
// passes through unchanged, so 0 stays S_OK. x is evaluated more than once.
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))

// The build fails here if the host's integer widths or record layouts differ from the Windows ones
// that the declarations depend on.
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WORD) == 2, "Windows integer sizes");
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*), "message parameters are pointer-sized");
static_assert(sizeof(SYSTEMTIME) == 16 && sizeof(FILETIME) == 8 && sizeof(GUID) == 16, "record layouts");
static_assert(sizeof(POINT) == 8 && sizeof(RECT) == 16 && sizeof(LUID) == 8, "record layouts");

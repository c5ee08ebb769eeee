#pragma once
// What the program tells about the operating system it runs on: an id and name from the
// product's table of Windows versions (reported to the support pages), version checks and
// whether the 32-bit program runs on 64-bit Windows.
#include <windows.h>

#include <optional>
#include <string>

// The operating system's id (see OsIdentity); computed once per process, 0 when unknown.
int GetOsId();
// The id's name, "WIN11" / "WIN11_64" for Windows 11 (which reports itself as 10.0), and
// "UNKNOWN" for an id outside the table.
std::wstring GetOsName();
// Whether the system's version (major, minor, service pack 0) is at least the one given.
bool IsWindowsVersionOrGreater(WORD major, WORD minor);
// The major version the workstation information of `level` (100 or 102, which begin alike)
// reports; none when it cannot be had. Unlike the version calls of a program without a
// compatibility manifest, it tells the truth about Windows 10 and later.
std::optional<DWORD> WorkstationMajorVersion(DWORD level);
// Whether the process runs under WOW64; false when the system has no such query.
bool IsWow64();

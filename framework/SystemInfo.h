#pragma once
// What the program tells about the operating system it runs on: an id and name from the
// product's table of Windows versions (reported to the support pages), version checks and
// whether the 32-bit program runs on 64-bit Windows.
#include <windows.h>

#include <string>

// The operating system's id (see OsIdentity); computed once per process, 0 when unknown.
int GetOsId();
// The id's name, "WIN11" / "WIN11_64" for Windows 11 (which reports itself as 10.0), and
// "UNKNOWN" for an id outside the table.
std::wstring GetOsName();
// Whether the system's version (major, minor, service pack 0) is at least the one given.
bool IsWindowsVersionOrGreater(WORD major, WORD minor);
// Whether the process runs under WOW64; false when the system has no such query.
bool IsWow64();

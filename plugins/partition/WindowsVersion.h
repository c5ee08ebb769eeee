#pragma once
// Which Windows the program runs on, as the partition's window handling needs to know it.
namespace VMK {

// Windows 10 or later, asked once for the process: the workstation information (level 102),
// which reports the true version even to a program that Windows would tell an older one,
// else VerifyVersionInfoW.
bool isWindows10OrLater();

} // namespace VMK

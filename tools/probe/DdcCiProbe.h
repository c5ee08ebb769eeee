#pragma once
// The DDC/CI part of monovue-probe: for each physical monitor of the desktop, through dxva2,
// its capabilities string, its VCP version and the VCP codes asked for.
#include <windows.h>

#include <vector>

void printDdcCi(const std::vector<BYTE>& codes);

#pragma once
// The cryptography API; this platform has its data-protection part.
#include <windows.h>

#include "dpapi.h"

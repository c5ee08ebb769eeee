#pragma once
// Shared memory (file mappings) and the global and local heaps.
#include "win32/types.h"

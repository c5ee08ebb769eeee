#pragma once
// The registry.
#include "win32/types.h"

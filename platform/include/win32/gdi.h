#pragma once
// Device contexts and GDI gamma ramps.
#include "win32/types.h"

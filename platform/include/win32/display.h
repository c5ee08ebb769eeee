#pragma once
// Display devices and settings, monitors and the display-configuration (CCD) API.
#include "win32/types.h"

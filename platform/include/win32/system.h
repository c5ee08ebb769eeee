#pragma once
// The system profile: versions, languages, computer name, version resources.
#include "win32/types.h"

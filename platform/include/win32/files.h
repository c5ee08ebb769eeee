#pragma once
// Files, folders, known folders and paths.
#include "win32/types.h"

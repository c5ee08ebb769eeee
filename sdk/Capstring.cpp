#include "Capstring.h"

CCapstring* g_pCapstring = nullptr;

#pragma once
// The process's reader of MCCS capabilities strings (g_pCapstring), created with the display
// system. Reading and parsing come with the display protocol; here it owns its lock.
#include "WaitableObject.h"

class CCapstring : public CWaitableObject {
public:
    CCapstring() = default;
};

extern CCapstring* g_pCapstring;

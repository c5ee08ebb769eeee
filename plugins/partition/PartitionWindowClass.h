#pragma once
// The window classes of the partition's windows, registered once per process: each differs from
// the others only in how its windows look.
#include <windows.h>

namespace VMK {

// What tells one partition window class from another.
struct PartitionClassLook {
    UINT style = CS_HREDRAW | CS_VREDRAW;
    // The mouse pointer over its windows; none leaves the pointer as the window procedure sets it.
    HCURSOR cursor = nullptr;
    // The background erased behind painting: a system colour index + 1, or a brush of its own.
    HBRUSH background = nullptr;
    // A brush the caller made for this class alone, deleted here when the class does not take it.
    bool ownsBackground = false;
    // The title bar's icon, large and small; none for windows without a caption.
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    // Icons the caller loaded for this class alone, destroyed here when the class does not take them.
    bool ownsIcons = false;
};

// The background of a class painted in system colour `index` (COLOR_WINDOW, ...), as a class
// takes it in place of a brush.
inline HBRUSH systemColourBackground(int index)
{
    return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1));
}

// Registers `className` with `procedure` for `instance`. True when the class exists now, whether
// registered here or by an earlier window of the process.
bool registerPartitionClass(HINSTANCE instance, const wchar_t* className, WNDPROC procedure,
                            const PartitionClassLook& look);

} // namespace VMK

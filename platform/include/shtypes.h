#pragma once
// Shell item id lists and the string results of shell folders.
#include "win32/types.h"

#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb; // the size of the item with this field
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid; // items follow each other; a zero cb ends the list
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PIDLIST_RELATIVE = ITEMIDLIST*;
using PCUIDLIST_RELATIVE = const ITEMIDLIST*;
using PITEMID_CHILD = ITEMIDLIST*;
using PCUITEMID_CHILD = const ITEMIDLIST*;
using PCUITEMID_CHILD_ARRAY = const ITEMIDLIST* const*;

#define STRRET_WSTR 0x0000
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002

struct STRRET {
    UINT uType;
    union {
        LPWSTR pOleStr; // STRRET_WSTR: allocated with CoTaskMemAlloc
        UINT uOffset;
        char cStr[260];
    };
};
using LPSTRRET = STRRET*;

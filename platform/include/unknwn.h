/*
 * Declares IUnknown, the reference-counted base every interface here derives from.
 */
#pragma once
// IUnknown, the base of every COM interface.
#include <windows.h>

#ifndef interface
#define interface struct
#endif

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    // Protected, so nobody deletes through this pointer; Release ends the object's life.
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

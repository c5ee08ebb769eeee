#pragma once
// The process's global interface table. Every object handed out shares one table, so a cookie
// registered through one is found through any other, on any thread.
#include "com/ComObject.h"

#include <objidl.h>

namespace win32::com {

class GlobalInterfaceTable : public ComObject<IGlobalInterfaceTable> {
public:
    GlobalInterfaceTable() : ComObject(IID_IGlobalInterfaceTable) {}

    HRESULT STDMETHODCALLTYPE RegisterInterfaceInGlobal(IUnknown* pUnk, REFIID riid, DWORD* pdwCookie) override;
    HRESULT STDMETHODCALLTYPE RevokeInterfaceFromGlobal(DWORD dwCookie) override;
    HRESULT STDMETHODCALLTYPE GetInterfaceFromGlobal(DWORD dwCookie, REFIID riid, void** ppv) override;
};

} // namespace win32::com

#pragma once
// Internal to the shell area: what a drag of the machine carries, as the IDataObject the drop
// target receives; SHCreateShellItemArrayFromDataObject reads the items back from it.
#include "com/ComObject.h"

#include <objidl.h>

#include <sim/DragAndDrop.h>

#include <vector>

namespace win32::shell {

class DraggedData : public com::ComObject<IDataObject> {
public:
    explicit DraggedData(std::vector<sim::DraggedItem> items)
        : com::ComObject<IDataObject>(IID_IDataObject), items_(std::move(items))
    {
    }
    const std::vector<sim::DraggedItem>& items() const noexcept { return items_; }

    // The clipboard formats are not offered: the machine's drags carry shell items only.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ~DraggedData() override = default;

    const std::vector<sim::DraggedItem> items_;
};

} // namespace win32::shell

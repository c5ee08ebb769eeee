// The items of a drag as the shell hands them to a drop target: SHCreateShellItemArrayFromDataObject,
// its IShellItemArray and IShellItem objects (with IPersistIDList), and the shell's drag-image
// service (CLSID_DragDropHelper), which draws nothing on this machine.
#include "DraggedData.h"
#include "ShellItems.h"

#include "com/ComObject.h"

#include <shobjidl.h>

#include <sim/DragAndDrop.h>
#include <sim/Machine.h>

#include <vector>

namespace win32::shell {
namespace {

// An item's id list; fails for an item that has none.
class ItemIdList : public com::ComObject<IPersistIDList> {
public:
    explicit ItemIdList(std::wstring parsingName)
        : com::ComObject<IPersistIDList>(IID_IPersistIDList), parsingName_(std::move(parsingName))
    {
    }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
    // *list is written before the outcome is decided, so it is null on every failure: E_FAIL for
    // an item with no parsing name, E_OUTOFMEMORY when makeItemIdList answers null.
    HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE* list) override
    {
        if (!list)
            return E_POINTER;
        *list = parsingName_.empty() ? nullptr : makeItemIdList(parsingName_);
        if (parsingName_.empty())
            return E_FAIL;
        return *list ? S_OK : E_OUTOFMEMORY;
    }

private:
    const std::wstring parsingName_;
};

class ShellItem : public com::ComObject<IShellItem> {
public:
    explicit ShellItem(sim::DraggedItem item) : com::ComObject<IShellItem>(IID_IShellItem), item_(std::move(item)) {}

    // IPersistIDList is served by a separate ItemIdList made on each request rather than by this
    // object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (object && riid == IID_IPersistIDList) {
            *object = static_cast<IPersistIDList*>(new ItemIdList(item_.parsingName));
            return S_OK;
        }
        // With a null object pointer the IPersistIDList case is skipped and the request goes to
        // answer like any other.
        return answer(riid, object, {IID_IUnknown, IID_IShellItem});
    }
    HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx*, REFGUID, REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetParent(IShellItem** parent) override
    {
        if (parent)
            *parent = nullptr;
        return E_NOTIMPL;
    }
    // *name is cleared first, so it is null on every failure.
    HRESULT STDMETHODCALLTYPE GetDisplayName(SIGDN kind, LPWSTR* name) override
    {
        if (!name)
            return E_POINTER;
        *name = nullptr;
        // SIGDN_NORMALDISPLAY uses the display name; every other kind, SIGDN_FILESYSPATH for one,
        // answers the parsing name, and an empty text fails with E_FAIL.
        const std::wstring& text = kind == SIGDN_NORMALDISPLAY ? item_.displayName : item_.parsingName;
        if (text.empty())
            return E_FAIL;
        *name = taskMemoryText(text);
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    // Reports no attributes at all, whatever mask is asked, and still succeeds.
    HRESULT STDMETHODCALLTYPE GetAttributes(SFGAOF, SFGAOF* attributes) override
    {
        if (attributes)
            *attributes = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Compare(IShellItem*, SICHINTF, int*) override { return E_NOTIMPL; }

private:
    const sim::DraggedItem item_;
};

// Holds its own copy of the items, independent of the data object it came from.
class ShellItemArray : public com::ComObject<IShellItemArray> {
public:
    explicit ShellItemArray(std::vector<sim::DraggedItem> items)
        : com::ComObject<IShellItemArray>(IID_IShellItemArray), items_(std::move(items))
    {
    }
    HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx*, REFGUID, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyStore(GETPROPERTYSTOREFLAGS, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyDescriptionList(REFPROPERTYKEY, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributes(SIATTRIBFLAGS, SFGAOF, SFGAOF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override
    {
        if (!count)
            return E_POINTER;
        *count = static_cast<DWORD>(items_.size());
        return S_OK;
    }
    // Each call makes a new ShellItem from a copy of the item; an index past the end answers
    // E_INVALIDARG with *item null.
    HRESULT STDMETHODCALLTYPE GetItemAt(DWORD index, IShellItem** item) override
    {
        if (!item)
            return E_POINTER;
        *item = index < items_.size() ? new ShellItem(items_[index]) : nullptr;
        return *item ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE EnumItems(IEnumShellItems**) override { return E_NOTIMPL; }

private:
    const std::vector<sim::DraggedItem> items_;
};

// The drag image follows the cursor on Windows; here there is nothing to draw.
class DragImages : public com::ComObject<IDropTargetHelper> {
public:
    DragImages() : com::ComObject<IDropTargetHelper>(IID_IDropTargetHelper) {}
    HRESULT STDMETHODCALLTYPE DragEnter(HWND, IDataObject*, POINT*, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragOver(POINT*, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, POINT*, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Show(BOOL) override { return S_OK; }
};

} // namespace

// When the machine reports drag images unavailable the class behaves as if not registered;
// otherwise a new DragImages is handed out for riid.
HRESULT createDragImages(REFIID riid, void** object)
{
    if (!sim::Machine::current().component<sim::DragAndDrop>().dragImagesAvailable())
        return REGDB_E_CLASSNOTREG;
    return com::handOut(new DragImages(), riid, object);
}

} // namespace win32::shell

// *object is nulled before anything else, so it is null on every failure.
HRESULT WINAPI SHCreateShellItemArrayFromDataObject(IDataObject* data, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Only the machine's own drags carry shell items.
    auto* dragged = dynamic_cast<win32::shell::DraggedData*>(data);
    // dynamic_cast succeeds only for a DraggedData object; any other IDataObject fails with
    // E_INVALIDARG.
    if (!dragged)
        return E_INVALIDARG;
    // The array copies the dragged items, so it stays valid after the drag releases its data
    // object.
    return win32::com::handOut(new win32::shell::ShellItemArray(dragged->items()), riid, object);
}

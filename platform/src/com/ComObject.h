#pragma once
// The reference counting and interface lookup every COM object of the platform shares.
#include <unknwn.h>

#include <atomic>
#include <initializer_list>

namespace win32::com {

template <class Interface>
class ComObject : public Interface {
public:
    // Answers IUnknown and the one interface the object was made for; an object that answers
    // more (a newer interface and its ancestors) overrides this with its own list.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        return answer(riid, ppvObject, {IID_IUnknown, interfaceId_});
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Starts with one reference, the creator's.
    explicit ComObject(const IID& interfaceId) : interfaceId_(interfaceId) {}
    virtual ~ComObject() = default;

    // Hands out this object when `riid` is one of `iids`.
    HRESULT answer(REFIID riid, void** object, std::initializer_list<IID> iids)
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        for (const IID& iid : iids) {
            if (riid == iid) {
                *object = static_cast<Interface*>(this);
                AddRef();
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> references_{1};
    const IID interfaceId_;
};

// Hands out the new object's `riid`, dropping the creator's own reference: the object lives on
// only when the interface was given out.
template <class Object>
HRESULT handOut(Object* object, REFIID riid, void** ppv)
{
    const HRESULT result = object->QueryInterface(riid, ppv);
    object->Release();
    return result;
}

} // namespace win32::com

#pragma once
// The reference counting and interface lookup every COM object of the platform shares.
#include <unknwn.h>

#include <atomic>

namespace win32::com {

template <class Interface>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == interfaceId_) {
            *ppvObject = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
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

private:
    std::atomic<ULONG> references_{1};
    const IID interfaceId_;
};

} // namespace win32::com

#include "DXGI_API.h"

#include <dxgi1_6.h>

#include <cwchar>
#include <mutex>

namespace VMK {
namespace {

using CreateFactory = HRESULT(WINAPI*)(UINT, REFIID, void**);

// The interfaces asked for, by their ids (kept here, so that no import library must carry them).
// {1BC6EA02-EF36-464F-BF0C-21CA39E5168A}
constexpr IID kFactory4Id = {0x1BC6EA02, 0xEF36, 0x464F, {0xBF, 0x0C, 0x21, 0xCA, 0x39, 0xE5, 0x16, 0x8A}};
// {068346E8-AAEC-4B84-ADD7-137F513F77A1}
constexpr IID kOutput6Id = {0x068346E8, 0xAAEC, 0x4B84, {0xAD, 0xD7, 0x13, 0x7F, 0x51, 0x3F, 0x77, 0xA1}};

// CreateDXGIFactory2 of the loaded library, looked up once for the process.
CreateFactory factoryEntry(HMODULE module)
{
    static std::once_flag once;
    static CreateFactory entry = nullptr;
    std::call_once(once, [module] {
        if (module != nullptr)
            entry = reinterpret_cast<CreateFactory>(
                reinterpret_cast<void*>(GetProcAddress(module, "CreateDXGIFactory2")));
    });
    return entry;
}

// Releases a COM interface when the scope ends.
template <class Interface>
class Held {
public:
    Held() = default;
    ~Held()
    {
        if (m_pointer != nullptr)
            m_pointer->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    Interface** out() { return &m_pointer; }
    void** outVoid() { return reinterpret_cast<void**>(&m_pointer); }
    Interface* operator->() const { return m_pointer; }
    Interface& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

private:
    Interface* m_pointer = nullptr;
};

// Looks through an adapter's outputs for `adapterName`; true when found, with its HDR state.
bool findOutput(IDXGIAdapter1& adapter, const std::wstring& adapterName, bool& hdr)
{
    for (UINT index = 0;; ++index) {
        Held<IDXGIOutput> output;
        if (FAILED(adapter.EnumOutputs(index, output.out())) || !output)
            return false; // DXGI_ERROR_NOT_FOUND past the last one
        Held<IDXGIOutput6> output6;
        if (FAILED(output->QueryInterface(kOutput6Id, output6.outVoid())) || !output6)
            continue;
        DXGI_OUTPUT_DESC1 description{};
        if (FAILED(output6->GetDesc1(&description)) || _wcsicmp(description.DeviceName, adapterName.c_str()) != 0)
            continue;
        hdr = description.ColorSpace == DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020;
        return true;
    }
}

} // namespace

DXGI_API::DXGI_API() : m_module(LoadLibraryW(L"dxgi.dll")) {}

bool DXGI_API::isHdr(const std::wstring& adapterName)
{
    const CreateFactory create = factoryEntry(m_module);
    if (create == nullptr)
        return false;
    Held<IDXGIFactory4> factory;
    if (FAILED(create(0, kFactory4Id, factory.outVoid())) || !factory)
        return false;
    // Any failure other than the end of the list ends it too: an adapter list that cannot be
    // read is not read again and again.
    for (UINT index = 0;; ++index) {
        Held<IDXGIAdapter1> adapter;
        if (FAILED(factory->EnumAdapters1(index, adapter.out())) || !adapter)
            return false;
        DXGI_ADAPTER_DESC1 description{};
        if (FAILED(adapter->GetDesc1(&description)) || (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0)
            continue;
        bool hdr = false;
        if (findOutput(*adapter, adapterName, hdr))
            return hdr;
    }
}

} // namespace VMK

// dxgi.dll's factory over the machine's displays: its adapters with their desktop sources as
// outputs, and each output's colour space, which follows the HDR switch of the monitor showing
// it. A factory reads the displays once, as DXGI's own does.
#include <windows.h>
#include <dxgi1_6.h>

#include "com/ComObject.h"
#include "display/DisplayModel.h"
#include "system/Profile.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Windows 10 version 1703, where IDXGIOutput6 came.
constexpr uint32_t kFirstOutput6Build = 15063;

// The software rasteriser every Windows lists after the hardware adapters.
constexpr wchar_t kSoftwareAdapterName[] = L"Microsoft Basic Render Driver";
// These ids, with DXGI_ADAPTER_FLAG_SOFTWARE, describe the software adapter in DXGI_ADAPTER_DESC1.
constexpr UINT kMicrosoftVendorId = 0x1414;
constexpr UINT kSoftwareAdapterDeviceId = 0x8C;

bool outputsHaveColourSpaces()
{
    const sim::SystemProfile::WindowsVersion& windows = win32::system::profile().windows();
    // Windows 11 also reports major version 10, so its builds pass the build test.
    return windows.major > 10 || (windows.major == 10 && windows.build >= kFirstOutput6Build);
}

// Landscape, and any orientation not listed, maps to no rotation.
DXGI_MODE_ROTATION rotationOf(sim::Orientation orientation)
{
    switch (orientation) {
    case sim::Orientation::Portrait: return DXGI_MODE_ROTATION_ROTATE90;
    case sim::Orientation::LandscapeFlipped: return DXGI_MODE_ROTATION_ROTATE180;
    case sim::Orientation::PortraitFlipped: return DXGI_MODE_ROTATION_ROTATE270;
    default: return DXGI_MODE_ROTATION_IDENTITY;
    }
}

class Output : public win32::com::ComObject<IDXGIOutput6> {
public:
    // The description is built once from the snapshot it is given, so the output never sees later
    // display changes.
    Output(const sim::DisplayState& state, size_t source) : ComObject(IID_IDXGIOutput6)
    {
        const sim::DisplaySource& shown = state.sources[source];
        // DeviceName holds 32 characters.
        win32::display::copyText(description_.DeviceName, 32, shown.gdiName);
        description_.DesktopCoordinates = win32::display::desktopRect(shown.current);
        description_.AttachedToDesktop = TRUE;
        description_.Rotation = rotationOf(shown.current.orientation);
        description_.Monitor = win32::display::monitorHandle(source);
        const std::vector<size_t> monitors = state.monitorsOn(source);
        // HDR follows the first monitor showing the source; a clone group with mixed monitors
        // takes the first one's switch.
        const bool hdr = !monitors.empty() && state.monitors[monitors.front()].hdr;
        description_.BitsPerColor = hdr ? 10 : 8;
        description_.ColorSpace =
            hdr ? DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020 : DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709;
        // The sRGB primaries and white point; an HDR panel's luminance range is wider.
        description_.RedPrimary[0] = 0.64f;
        description_.RedPrimary[1] = 0.33f;
        description_.GreenPrimary[0] = 0.30f;
        description_.GreenPrimary[1] = 0.60f;
        description_.BluePrimary[0] = 0.15f;
        description_.BluePrimary[1] = 0.06f;
        description_.WhitePoint[0] = 0.3127f;
        description_.WhitePoint[1] = 0.3290f;
        description_.MinLuminance = hdr ? 0.01f : 0.5f;
        description_.MaxLuminance = hdr ? 600.0f : 270.0f;
        description_.MaxFullFrameLuminance = hdr ? 400.0f : 270.0f;
    }

    // IDXGIOutput6 is listed only on builds from kFirstOutput6Build on; earlier builds offer the
    // older interfaces alone.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (outputsHaveColourSpaces())
            return answer(riid, object, {IID_IUnknown, IID_IDXGIObject, IID_IDXGIOutput, IID_IDXGIOutput6});
        return answer(riid, object, {IID_IUnknown, IID_IDXGIObject, IID_IDXGIOutput});
    }
    // Copies the DXGI_OUTPUT_DESC part of the stored DXGI_OUTPUT_DESC1; the colour fields stay
    // out.
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_OUTPUT_DESC* description) override
    {
        if (description == nullptr)
            return DXGI_ERROR_INVALID_CALL;
        std::copy(std::begin(description_.DeviceName), std::end(description_.DeviceName), description->DeviceName);
        description->DesktopCoordinates = description_.DesktopCoordinates;
        description->AttachedToDesktop = description_.AttachedToDesktop;
        description->Rotation = description_.Rotation;
        description->Monitor = description_.Monitor;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_OUTPUT_DESC1* description) override
    {
        if (description == nullptr)
            return DXGI_ERROR_INVALID_CALL;
        *description = description_;
        return S_OK;
    }

private:
    DXGI_OUTPUT_DESC1 description_{};
};

class Adapter : public win32::com::ComObject<IDXGIAdapter1> {
public:
    // A hardware adapter of the machine with its sources on the desktop.
    Adapter(const sim::DisplayState& state, size_t adapter) : ComObject(IID_IDXGIAdapter1), state_(state)
    {
        const sim::DisplayAdapter& described = state.adapters[adapter];
        win32::display::copyText(description_.Description, 128, described.description);
        description_.VendorId = described.vendorId;
        description_.DeviceId = described.deviceId;
        description_.AdapterLuid = LUID{described.luidLow, described.luidHigh};
        // Only attached sources of this adapter count, in source index order, which EnumOutputs
        // indexes.
        for (size_t s = 0; s < state.sources.size(); ++s)
            if (state.sources[s].adapter == adapter && state.sources[s].current.attached)
                sources_.push_back(s);
    }
    // The software rasteriser.
    Adapter() : ComObject(IID_IDXGIAdapter1)
    {
        win32::display::copyText(description_.Description, 128, kSoftwareAdapterName);
        description_.VendorId = kMicrosoftVendorId;
        description_.DeviceId = kSoftwareAdapterDeviceId;
        description_.Flags = DXGI_ADAPTER_FLAG_SOFTWARE;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return answer(riid, object, {IID_IUnknown, IID_IDXGIObject, IID_IDXGIAdapter, IID_IDXGIAdapter1});
    }
    HRESULT STDMETHODCALLTYPE EnumOutputs(UINT index, IDXGIOutput** output) override
    {
        if (output == nullptr)
            return DXGI_ERROR_INVALID_CALL;
        *output = nullptr;
        // Indexes run from 0 up to the number of attached sources minus one; past that
        // DXGI_ERROR_NOT_FOUND.
        if (index >= sources_.size())
            return DXGI_ERROR_NOT_FOUND;
        *output = new Output(state_, sources_[index]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* description) override
    {
        if (description == nullptr)
            return DXGI_ERROR_INVALID_CALL;
        *description = description_;
        return S_OK;
    }

private:
    sim::DisplayState state_;
    DXGI_ADAPTER_DESC1 description_{};
    // The sources on the desktop, in source order.
    std::vector<size_t> sources_;
};

class Factory : public win32::com::ComObject<IDXGIFactory4> {
public:
    // The display state and the number of changes recorded so far are both taken at creation; the
    // factory answers from this snapshot for its lifetime.
    Factory()
        : ComObject(IID_IDXGIFactory4),
          state_(win32::display::displays().state()),
          changesSeen_(win32::display::displays().changes().size())
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return answer(riid, object,
                      {IID_IUnknown, IID_IDXGIObject, IID_IDXGIFactory, IID_IDXGIFactory1, IID_IDXGIFactory2,
                       IID_IDXGIFactory4});
    }
    HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT index, IDXGIAdapter1** adapter) override
    {
        if (adapter == nullptr)
            return DXGI_ERROR_INVALID_CALL;
        *adapter = nullptr;
        // Mirroring and remote adapters are left out of the hardware list.
        std::vector<size_t> hardware;
        for (size_t a = 0; a < state_.adapters.size(); ++a)
            if (!state_.adapters[a].mirroring && !state_.adapters[a].remote)
                hardware.push_back(a);
        // The software adapter follows the hardware ones: with two hardware adapters, indexes 0
        // and 1 are hardware, 2 is software and 3 gives DXGI_ERROR_NOT_FOUND.
        if (index < hardware.size())
            *adapter = new Adapter(state_, hardware[index]);
        else if (index == hardware.size())
            *adapter = new Adapter();
        else
            return DXGI_ERROR_NOT_FOUND;
        return S_OK;
    }
    BOOL STDMETHODCALLTYPE IsCurrent() override
    {
        // Any change recorded after creation makes the factory stale; only a new factory sees the
        // new state.
        return win32::display::displays().changes().size() == changesSeen_ ? TRUE : FALSE;
    }

private:
    sim::DisplayState state_;
    size_t changesSeen_;
};

} // namespace

HRESULT WINAPI CreateDXGIFactory2(UINT flags, REFIID riid, void** factory)
{
    if (factory == nullptr)
        return DXGI_ERROR_INVALID_CALL;
    *factory = nullptr;
    // Only the debug flag is accepted; any other bit fails.
    if ((flags & ~static_cast<UINT>(DXGI_CREATE_FACTORY_DEBUG)) != 0)
        return DXGI_ERROR_INVALID_CALL;
    return win32::com::handOut(new Factory(), riid, factory);
}

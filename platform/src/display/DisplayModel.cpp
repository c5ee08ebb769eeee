/*
 * Shared helpers for the display entry points: reaching the machine's display component, copying
 * text into fixed record fields, building the names, ids, registry keys and interface paths
 * Windows reports, and mapping sources to monitor handles. The naming functions only assemble
 * strings from the adapter, source and monitor records passed in. A monitor handle is a fixed base
 * plus a source index. sourceOfHandle reverses that mapping and accepts only indices in range
 * whose source is currently attached.
 */
#include "DisplayModel.h"

#include "display/PlugSchedule.h"

#include <sim/Machine.h>
#include <sim/Text.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace win32::display {
namespace {

// Appended as the last component of every adapter interface path.
const wchar_t kAdapterInterfaceGuid[] = L"{5b45201d-f2f2-4f3b-85bb-30ff1f953599}";
// Monitor handles are this base plus the source index; far from kernel handle values.
constexpr uintptr_t kMonitorHandleBase = 0x00650001;

} // namespace

// followPlugSchedule runs on every call before the component is returned, so each entry point that
// goes through here sees its effect first.
sim::Displays& displays()
{
    sim::Machine& machine = sim::Machine::current();
    sim::Displays& current = machine.component<sim::Displays>();
    followPlugSchedule(machine, current);
    return current;
}

void copyText(WCHAR* target, size_t capacity, std::wstring_view text)
{
    if (capacity == 0)
        return;
    // One slot is kept for the terminator, so capacity 4 with text "abcdef" writes "abc".
    const size_t length = std::min(text.size(), capacity - 1);
    std::wmemcpy(target, text.data(), length);
    target[length] = L'\0';
}

void copyText(CHAR* target, size_t capacity, std::wstring_view text)
{
    if (capacity == 0)
        return;
    std::string narrow;
    for (const wchar_t c : text) {
        const std::string encoded = sim::toUtf8(std::wstring_view(&c, 1));
        // Characters are encoded one at a time, and copying stops at the first one that would not
        // fit whole. With capacity 4 and "abé", only "ab" is written: é needs two bytes and only
        // one remains.
        if (narrow.size() + encoded.size() > capacity - 1)
            break;
        narrow += encoded;
    }
    std::memcpy(target, narrow.data(), narrow.size());
    target[narrow.size()] = '\0';
}

std::optional<size_t> sourceNamed(const sim::DisplayState& state, LPCWSTR deviceName)
{
    // A null or empty name means the primary source.
    if (!deviceName || !*deviceName)
        return state.primarySource();
    return state.findSource(deviceName);
}

std::wstring monitorDeviceName(const sim::DisplaySource& source, size_t index)
{
    return source.gdiName + L"\\Monitor" + std::to_wstring(index);
}

std::wstring monitorDeviceId(const sim::DisplayMonitor& monitor)
{
    return L"MONITOR\\" + monitor.registry.model + L"\\" + monitor.registry.driver;
}

std::wstring monitorInterfacePath(const sim::DisplayMonitor& monitor)
{
    return monitor.registry.interfacePath();
}

std::wstring monitorDeviceKey(const sim::DisplayMonitor& monitor)
{
    return L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class\\" + monitor.registry.driver;
}

std::wstring sourceDeviceKey(const sim::DisplayAdapter& adapter, const sim::DisplaySource& source)
{
    wchar_t index[8];
    // The source id is written with at least four digits, so id 1 gives "0001".
    std::swprintf(index, 8, L"%04u", source.id);
    return L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\" + adapter.videoKeyGuid + L"\\" + index;
}

std::wstring adapterInterfacePath(const sim::DisplayAdapter& adapter)
{
    std::wstring path = L"\\\\?\\" + adapter.pnpId;
    for (wchar_t& c : path)
        if (c == L'\\' && &c > path.data() + 3)
            c = L'#';
    return path + L"#" + adapter.instance + L"#" + kAdapterInterfaceGuid;
}

RECT desktopRect(const sim::SourceSettings& settings)
{
    return RECT{settings.x, settings.y, settings.x + LONG(settings.desktopWidth()),
                settings.y + LONG(settings.desktopHeight())};
}

HMONITOR monitorHandle(size_t source)
{
    return reinterpret_cast<HMONITOR>(kMonitorHandleBase + source);
}

std::optional<size_t> sourceOfHandle(const sim::DisplayState& state, HMONITOR monitor)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(monitor);
    // Values below the base or past the last source give none; with three sources, base + 3 fails.
    if (value < kMonitorHandleBase || value - kMonitorHandleBase >= state.sources.size())
        return std::nullopt;
    const size_t source = value - kMonitorHandleBase;
    if (!state.sources[source].current.attached)
        return std::nullopt;
    return source;
}

} // namespace win32::display

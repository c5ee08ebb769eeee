// The exports of the simulated control library: each a thin call into the current machine's
// library. Records and handles are untyped pointers, lists of handles pointers to them and counts
// std::uint32_t pointers: a caller must call them through exactly these types.
#include "sim/Modules.h"
#include "sim/intelcontrol/ControlLibrary.h"

#include <mutex>

namespace sim {
namespace {

// Looked up on every call, so an export acts on whichever machine is current when it is called.
ControlLibrary& controlLibrary()
{
    return Machine::current().component<ControlLibrary>();
}

std::uint32_t Init(void* args, void** apiHandle)
{
    // The caller's record is taken as ctl::InitArgs without a check here; init itself checks its
    // size field.
    return controlLibrary().init(static_cast<ctl::InitArgs*>(args), apiHandle);
}

std::uint32_t Close(void* apiHandle)
{
    return controlLibrary().close(apiHandle);
}

std::uint32_t EnumerateDevices(void* apiHandle, std::uint32_t* count, void** devices)
{
    return controlLibrary().enumerateDevices(apiHandle, count, devices);
}

std::uint32_t EnumerateDisplayOutputs(void* device, std::uint32_t* count, void** outputs)
{
    return controlLibrary().enumerateDisplayOutputs(device, count, outputs);
}

std::uint32_t GetDisplayProperties(void* output, void* properties)
{
    // This entry and the later record entries cast their record the same way and leave the size
    // checks to the library.
    return controlLibrary().displayProperties(output, static_cast<ctl::DisplayProperties*>(properties));
}

std::uint32_t PanelDescriptorAccess(void* output, void* access)
{
    return controlLibrary().panelDescriptorAccess(output, static_cast<ctl::PanelDescriptorAccess*>(access));
}

std::uint32_t I2CAccess(void* output, void* access)
{
    return controlLibrary().i2cAccess(output, static_cast<ctl::I2cAccess*>(access));
}

std::uint32_t PixelTransformationGetConfig(void* output, void* query)
{
    return controlLibrary().pixelTransformationGetConfig(output, static_cast<ctl::PipeGetConfig*>(query));
}

std::uint32_t PixelTransformationSetConfig(void* output, void* set)
{
    return controlLibrary().pixelTransformationSetConfig(output, static_cast<ctl::PipeSetConfig*>(set));
}

// There are no exports at all when the description has no intel-control section.
std::optional<EntryPoints> entriesOf(Machine& machine)
{
    const ControlLibrary& control = machine.component<ControlLibrary>();
    if (!control.installed())
        return std::nullopt;
    // These names must match ControlLibrary::entryNames, which the description's omitted and
    // failing entries are checked against.
    const EntryPoints all = {
        {"ctlInit", entryPoint(&Init)},
        {"ctlClose", entryPoint(&Close)},
        {"ctlEnumerateDevices", entryPoint(&EnumerateDevices)},
        {"ctlEnumerateDisplayOutputs", entryPoint(&EnumerateDisplayOutputs)},
        {"ctlGetDisplayProperties", entryPoint(&GetDisplayProperties)},
        {"ctlPanelDescriptorAccess", entryPoint(&PanelDescriptorAccess)},
        {"ctlI2CAccess", entryPoint(&I2CAccess)},
        {"ctlPixelTransformationGetConfig", entryPoint(&PixelTransformationGetConfig)},
        {"ctlPixelTransformationSetConfig", entryPoint(&PixelTransformationSetConfig)},
    };
    EntryPoints entries;
    // Names that the description omits are left out of the map.
    for (const auto& [name, entry] : all)
        if (!control.omits(name))
            entries[name] = entry;
    return entries;
}

} // namespace

void provideControlLibrary()
{
    static std::once_flag once;
    // call_once registers the module only once per process. entriesOf is handed over as a
    // function, so the exports are worked out from each machine passed to it, not here.
    std::call_once(once, [] { Modules::provide(L"ControlLib32.dll", entriesOf); });
}

} // namespace sim

// A machine description as a user writes it by hand: the machine boots every part from it, or
// refuses it with an error that says what is wrong.
#include "ScratchFolder.h"

#include <sim/AdapterDriverKeys.h>
#include <sim/Desktop.h>
#include <sim/Disk.h>
#include <sim/Displays.h>
#include <sim/Machine.h>
#include <sim/MousePointer.h>
#include <sim/NotificationArea.h>
#include <sim/Registry.h>
#include <sim/SystemProfile.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/nvapi/NvApiLibrary.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sim::Machine::Options options;
    options.descriptionText.assign(reinterpret_cast<const char*>(data), size);
    if (options.descriptionText.empty())
        return 0; // no text names the embedded default machine
    // Every input boots a first time: nothing kept on disk from the one before.
    options.root = fuzz::scratchFolder() / "machine";
    std::filesystem::remove_all(options.root);
    try {
        sim::Machine machine(options);
        machine.component<sim::SystemProfile>();
        machine.component<sim::Displays>();
        machine.component<sim::DdcCiMonitors>();
        machine.component<sim::NvApiLibrary>();
        machine.component<sim::Registry>();
        machine.component<sim::AdapterDriverKeys>();
        machine.component<sim::Disk>();
        machine.component<sim::Desktop>();
        machine.component<sim::MousePointer>();
        machine.component<sim::NotificationArea>();
    } catch (const std::runtime_error&) {
        // Refused with a message, as a malformed description must be.
    }
    return 0;
}

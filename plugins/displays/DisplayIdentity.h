#pragma once
// A display's identity (UID): the text under which per-display settings and files are kept.
// It is built from text the monitor sends (EDID model, serial); wherever it becomes a registry
// key or file-name component, it goes through safePathComponent (PathComponent.h), which the
// settings storage applies to every level of a sub-key, so no monitor can make it reach outside
// its key or folder. The identity itself stays as built here, so that stored choices still match it.
#include <DisplayInfo.h>

#include <string>

namespace VMK {

// "<model id> (<serial>)", with "Plug & Play Display" for a missing model id and "00000000"
// for a missing serial.
std::wstring displayUid(const std::wstring& modelId, const std::wstring& serialNumber);

// The identity of a record: displayUid of its model id and serial, the serial of a twin
// followed by its device instance (twinSerial).
std::wstring displayUidOf(const DisplayInfo& record);

// The serial text under which a monitor's settings are kept: `serial` itself, or for a twin
// `serial`, "#" and its device instance.
std::wstring twinSerial(const std::wstring& serial, const DisplayInfo& record);

} // namespace VMK

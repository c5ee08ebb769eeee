#pragma once
// The XML of the display preset file and of the preset export file, built from and read into a
// DisplayPresets. Files themselves are read and written elsewhere.
//
// Display preset file: top-level elements, no single root:
//   <preset name="N"><pair><vcp value="16"/><value value="50"/></pair>...</preset>...
//   <default_preset value="N"/>
// Export file: <presets pnp="MODEL"><preset name="N">...</preset>...</presets>
#include "DisplayPresets.h"

#include <pugixml.hpp>

#include <cstddef>
#include <list>
#include <string>

namespace VMK {

// One "preset" element appended to `parent`: its name, then one "pair" per pair in order.
pugi::xml_node appendPresetElement(pugi::xml_node parent, const std::wstring& name, const VcpPairs& pairs);
// The pairs of a "preset" element that read whole, in document order.
VcpPairs readPresetPairs(const pugi::xml_node& preset);

// The user presets in name order, then the default name when there is one.
void buildPresetFile(const DisplayPresets& presets, pugi::xml_document& document);

// A new set with the loaded flag, holding every readable preset of the file the set has room
// for. A preset without a readable pair is dropped, and a default naming no preset is ignored.
// `left`, when given, receives how many readable presets the set's caps left out.
DisplayPresets readPresetFile(const pugi::xml_document& document, size_t* left = nullptr);

// One "preset" per requested name but "Factory Default", in the order given; a name the set
// lacks gives a preset without pairs.
void buildExportFile(const DisplayPresets& presets, const std::wstring& modelId, const std::list<std::wstring>& names,
                     pugi::xml_document& document);

// Adds the file's presets to `presets`, replacing those of the same names, as far as the set's
// caps allow; `left`, when given, receives how many readable presets they left out. False, with
// `presets` untouched, when the document is no export file (first element not "presets", or no
// "pnp").
[[nodiscard]] bool importPresetFile(const pugi::xml_document& document, DisplayPresets& presets, size_t* left = nullptr);

} // namespace VMK

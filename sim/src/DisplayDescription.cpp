/*
 * Reads the displays section of a machine description into a DisplayState. Each adapter gets a
 * fixed count of sources, named \\.\DISPLAYn across all adapters in order. Monitors attach to
 * their adapter with ids, target ids, EDID, modes and registry identities, and stale-instance
 * entries add registry-only monitor records. A second pass puts each connected, active monitor on
 * a free source of its own adapter, or into the group of the monitor it clones, placing monitors
 * left to right by default; the layout is checked and applied before the state is returned.
 * readPlugSchedule walks the same monitor nodes in the same order and pairs them with
 * state.monitors by index, so it needs the state read from the same node. Every bad value throws a
 * runtime_error through fail.
 */
#include "DisplayDescription.h"

#include "DescriptionNumber.h"
#include "DeviceClasses.h"

#include "sim/Edid.h"
#include "sim/Text.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace sim {
namespace {

// Desktop coordinates stay within what GDI's 16-bit heritage allows.
constexpr int32_t kMaxCoordinate = 32767;

// Never returns, so the switch default and the catch blocks below need no return after calling it.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error("machine description: displays: " + what);
}

// The fallback is used only when the attribute is absent; an attribute that is present but empty
// gives an empty string.
std::wstring text(pugi::xml_node node, const char* attribute, const wchar_t* fallback = L"")
{
    const pugi::xml_attribute value = node.attribute(attribute);
    return value ? fromUtf8(value.value()) : std::wstring(fallback);
}

OutputTechnology outputTechnology(const std::string& name)
{
    // Lookup is exact and case-sensitive, so "HDMI" fails where "hdmi" is taken.
    static const std::map<std::string, OutputTechnology> names = {
        {"other", OutputTechnology::Other},
        {"vga", OutputTechnology::Hd15},
        {"dvi", OutputTechnology::Dvi},
        {"hdmi", OutputTechnology::Hdmi},
        {"lvds", OutputTechnology::Lvds},
        {"displayport", OutputTechnology::DisplayPortExternal},
        {"edp", OutputTechnology::DisplayPortEmbedded},
        {"miracast", OutputTechnology::Miracast},
        {"internal", OutputTechnology::Internal},
    };
    const auto found = names.find(name);
    if (found == names.end())
        fail("unknown output \"" + name + "\"");
    return found->second;
}

Orientation orientation(pugi::xml_node monitor)
{
    const uint32_t degrees = unsignedAttribute(monitor, "orientation", 0, 0, 270);
    // A value inside the allowed range but not one of the four angles, such as 45, reaches the
    // default branch and fails.
    switch (degrees) {
    case 0: return Orientation::Landscape;
    case 90: return Orientation::Portrait;
    case 180: return Orientation::LandscapeFlipped;
    case 270: return Orientation::PortraitFlipped;
    default: fail("orientation must be 0, 90, 180 or 270, not " + std::to_string(degrees));
    }
}

std::vector<uint8_t> edidOf(pugi::xml_node node)
{
    // Without an edid child the monitor has an empty EDID, which the registry copy in read then
    // skips.
    const pugi::xml_node edid = node.child("edid");
    if (!edid)
        return {};
    try {
        return edid::parseHex(edid.child_value());
    } catch (const std::runtime_error& error) {
        // The parse error is thrown again through fail with the node's kind and id, so the message
        // tells whether a monitor or a stale instance was wrong.
        fail(std::string(node.name()) + " \"" + node.attribute("id").value() + "\": " + error.what());
    }
}

std::vector<DisplayMode> modesOf(pugi::xml_node monitor, const std::vector<uint8_t>& edid)
{
    // An explicit modes list replaces the EDID-derived list entirely.
    if (const pugi::xml_node modes = monitor.child("modes")) {
        try {
            return parseDisplayModes(modes.child_value());
        } catch (const std::runtime_error& error) {
            fail(std::string("monitor \"") + monitor.attribute("id").value() + "\": " + error.what());
        }
    }
    // Without a list: the EDID's preferred timing and the modes every monitor takes.
    std::vector<DisplayMode> modes;
    if (const auto preferred = edid::firstDetailedTiming(edid))
        modes.push_back(*preferred);
    // Only the front mode is compared. Preferred 800x600 gives [800x600, 1024x768]; preferred
    // 1920x1080 gives three modes; no detailed timing gives both fallbacks.
    for (const DisplayMode fallback : {DisplayMode{1024, 768, 60, 32}, DisplayMode{800, 600, 60, 32}})
        if (modes.empty() || !(modes.front().width == fallback.width && modes.front().height == fallback.height))
            modes.push_back(fallback);
    return modes;
}

DisplayAdapter readAdapter(pugi::xml_node node, size_t index)
{
    DisplayAdapter adapter;
    adapter.description = text(node, "name", L"Microsoft Basic Display Adapter");
    adapter.vendorId = static_cast<uint16_t>(hexAttribute(node, "vendor-id", 0x1414, 0xFFFF));
    adapter.deviceId = static_cast<uint16_t>(hexAttribute(node, "device-id", 0x008c, 0xFFFF));
    const uint32_t subsystem = hexAttribute(node, "subsys", 0, 0xFFFFFFFF);
    const uint32_t revision = hexAttribute(node, "rev", 0, 0xFF);
    wchar_t pnp[96];
    std::swprintf(pnp, 96, L"PCI\\VEN_%04X&DEV_%04X&SUBSYS_%08X&REV_%02X", adapter.vendorId, adapter.deviceId,
                  subsystem, revision);
    adapter.pnpId = pnp;
    wchar_t instance[32];
    // The index keeps adapter instances apart: index 1 gives "4&1c6e21d6&0&0019".
    std::swprintf(instance, 32, L"4&%x&0&0019", 0x1c6e21d5u + unsigned(index));
    adapter.instance = instance;
    wchar_t guid[48];
    // The default GUID changes with the index in both its first and last groups; a video-key
    // attribute replaces it.
    std::swprintf(guid, 48, L"{%08X-5E3B-4C6A-9B1D-%012zX}", 0x7A1C0000u + unsigned(index), 0x3F00A5D1E200 + index);
    adapter.videoKeyGuid = text(node, "video-key", guid);
    // Each adapter's LUID low part is 0x140 above the last: 0xC3E0, 0xC520, and so on.
    adapter.luidLow = 0xC3E0 + static_cast<uint32_t>(index) * 0x140;
    adapter.sourceCount = unsignedAttribute(node, "sources", 4, 1, 16);
    adapter.mirroring = node.attribute("mirroring").as_bool(false);
    adapter.remote = node.attribute("remote").as_bool(false);
    adapter.inSession = node.attribute("in-session").as_bool(false);
    // in-session is allowed only together with remote.
    if (adapter.inSession && !adapter.remote)
        fail("only a remote-session adapter can be in a session");
    adapter.availability = static_cast<uint16_t>(unsignedAttribute(node, "availability", 3, 1, 21));
    // Left unset when the attribute is absent, so a missing value stays distinct from an explicit
    // 0.
    if (node.attribute("display-feature-control"))
        adapter.displayFeatureControl = hexAttribute(node, "display-feature-control", 0, 0xFFFFFFFF);
    for (pugi::xml_node value : node.children("driver-value"))
        adapter.driverValues.emplace_back(text(value, "name"), fromUtf8(value.child_value()));
    return adapter;
}

// The monitor class GUID, a backslash and the index as four decimal digits: index 3 ends in
// "\0003".
std::wstring driverKey(size_t index)
{
    wchar_t key[64];
    std::swprintf(key, 64, L"%ls\\%04zu", kMonitorClassGuid, index);
    return key;
}

// What the description asks of one monitor's place on the desktop.
struct Placement {
    size_t monitor;
    pugi::xml_node node;
};

} // namespace

DisplayState DisplayDescription::read(pugi::xml_node displays)
{
    DisplayState state;
    state.taskbarHeight = unsignedAttribute(displays, "taskbar-height", 48, 0, kMaxCoordinate);
    const std::string edge = displays.attribute("taskbar-edge").value();
    // An absent edge or "bottom" leaves taskbarEdge at its default; any other word fails.
    if (edge == "top")
        state.taskbarEdge = TaskbarEdge::Top;
    else if (edge == "left")
        state.taskbarEdge = TaskbarEdge::Left;
    else if (edge == "right")
        state.taskbarEdge = TaskbarEdge::Right;
    else if (!edge.empty() && edge != "bottom")
        fail("<displays> taskbar-edge=\"" + edge + "\" is not bottom, top, left or right");
    state.gammaRange = unsignedAttribute(displays, "gamma-range", 128, 0, 0xFFFF);
    state.dpi = unsignedAttribute(displays, "dpi", 96, kMinDescribedDpi, kMaxDescribedDpi);
    // Shared by monitors and stale instances, so driver keys never repeat: two monitors take 0000
    // and 0001, and the next stale instance takes 0002.
    size_t driverIndex = 0;
    std::vector<Placement> placements;
    for (pugi::xml_node adapterNode : displays.children("adapter")) {
        const size_t adapterIndex = state.adapters.size();
        state.adapters.push_back(readAdapter(adapterNode, adapterIndex));
        const DisplayAdapter& adapter = state.adapters.back();
        // Source names count across adapters: with 4 and then 2 sources, the second adapter's
        // sources are DISPLAY5 and DISPLAY6.
        for (uint32_t s = 0; s < adapter.sourceCount; ++s) {
            DisplaySource source;
            source.adapter = adapterIndex;
            source.id = s;
            source.gdiName = L"\\\\.\\DISPLAY" + std::to_wstring(state.sources.size() + 1);
            state.sources.push_back(source);
        }
        uint32_t output = 0;
        for (pugi::xml_node node : adapterNode.children("monitor")) {
            DisplayMonitor monitor;
            // The default id counts the monitors of all adapters read so far.
            monitor.id = text(node, "id", (L"monitor" + std::to_wstring(state.monitors.size() + 1)).c_str());
            if (state.findMonitor(monitor.id))
                fail("two monitors have the id \"" + toUtf8(monitor.id) + "\"");
            // Mirroring and remote adapters may not list monitors.
            if (adapter.mirroring || adapter.remote)
                fail("monitor \"" + toUtf8(monitor.id) + "\" on an adapter without outputs");
            monitor.adapter = adapterIndex;
            // output advances for every monitor, even when target is given, so the third monitor's
            // default is 0x1102.
            monitor.targetId = unsignedAttribute(node, "target", 0x1100 + output++, 0, 0xFFFFFFFF);
            monitor.outputTechnology = outputTechnology(node.attribute("output").as_string("hdmi"));
            monitor.edid = edidOf(node);
            monitor.modes = modesOf(node, monitor.edid);
            monitor.connected = node.attribute("connected").as_bool(true);
            monitor.hdr = node.attribute("hdr").as_bool(false);
            monitor.dpi = unsignedAttribute(node, "dpi", state.dpi, kMinDescribedDpi, kMaxDescribedDpi);
            MonitorInstance& registry = monitor.registry;
            // The attribute comes first, then the EDID's model name, then Default_Monitor when
            // both are empty.
            registry.model = text(node, "model", edid::modelName(monitor.edid).c_str());
            if (registry.model.empty())
                registry.model = L"Default_Monitor";
            wchar_t instance[64];
            std::swprintf(instance, 64, L"5&%x&0&UID%u", 0x2a8d8b8cu + unsigned(adapterIndex), monitor.targetId);
            registry.instance = text(node, "instance", instance);
            registry.driver = driverKey(driverIndex++);
            registry.deviceDesc = text(node, "description", L"Generic PnP Monitor");
            // registry-edid="false" keeps the EDID out of the registry while the monitor itself
            // still uses it.
            if (node.attribute("registry-edid").as_bool(true) && !monitor.edid.empty())
                registry.edid = monitor.edid;
            state.monitors.push_back(std::move(monitor));
            placements.push_back(Placement{state.monitors.size() - 1, node});
        }
    }
    for (pugi::xml_node node : displays.children("stale-instance")) {
        MonitorInstance stale;
        stale.model = text(node, "model");
        stale.instance = text(node, "instance");
        if (stale.model.empty() || stale.instance.empty())
            fail("stale-instance needs model and instance");
        // The default argument is built even when driver is given, so driverIndex advances for
        // every stale instance.
        stale.driver = text(node, "driver", driverKey(driverIndex++).c_str());
        stale.deviceDesc = text(node, "description", L"Generic PnP Monitor");
        if (node.child("edid"))
            stale.edid = edidOf(node);
        state.staleInstances.push_back(std::move(stale));
    }

    // Desktop: every connected, active monitor shows a source of its own, unless it clones
    // another monitor's; without a position it goes to the right of what is placed already.
    DisplayLayout layout;
    int32_t right = 0;
    // The next free source on each adapter, counted from the adapter's first source.
    std::vector<size_t> nextSource(state.adapters.size(), 0);
    for (const Placement& placement : placements) {
        DisplayMonitor& monitor = state.monitors[placement.monitor];
        const pugi::xml_node node = placement.node;
        // A disconnected monitor, or one marked active="false", gets no source and no place.
        if (!monitor.connected || !node.attribute("active").as_bool(true))
            continue;
        const std::wstring cloneOf = text(node, "clone-of");
        // Only groups already in the layout are searched, so the cloned monitor must be active and
        // described earlier. A clone of a clone works, because the first clone is already in its
        // group's list.
        if (!cloneOf.empty()) {
            const std::optional<size_t> other = state.findMonitor(cloneOf);
            SourceLayout* group = nullptr;
            for (SourceLayout& entry : layout)
                if (other && std::find(entry.monitors.begin(), entry.monitors.end(), *other) != entry.monitors.end())
                    group = &entry;
            if (!group)
                fail("monitor \"" + toUtf8(monitor.id) + "\" clones \"" + toUtf8(cloneOf) +
                     "\", which is not an active monitor described before it");
            group->monitors.push_back(placement.monitor);
            continue;
        }
        const size_t adapterSources = state.adapters[monitor.adapter].sourceCount;
        if (nextSource[monitor.adapter] >= adapterSources)
            fail("adapter of monitor \"" + toUtf8(monitor.id) + "\" has no source left");
        // Global source index: the source counts of earlier adapters plus this adapter's next free
        // one. With adapters of 4 and 2 sources, the second monitor on the second adapter gets 4 +
        // 1 = 5.
        size_t source = 0;
        for (size_t a = 0; a < monitor.adapter; ++a)
            source += state.adapters[a].sourceCount;
        source += nextSource[monitor.adapter]++;
        SourceSettings settings;
        settings.attached = true;
        settings.orientation = orientation(node);
        // A mode attribute must name exactly one mode. Without it the monitor's first mode is
        // used, and with no modes at all the SourceSettings default stays.
        if (const pugi::xml_attribute mode = node.attribute("mode")) {
            std::vector<DisplayMode> modes;
            try {
                modes = parseDisplayModes(mode.value());
            } catch (const std::runtime_error& error) {
                fail("monitor \"" + toUtf8(monitor.id) + "\": " + error.what());
            }
            if (modes.size() != 1)
                fail("monitor \"" + toUtf8(monitor.id) + "\": mode names one mode");
            settings.mode = modes.front();
        } else if (!monitor.modes.empty()) {
            settings.mode = monitor.modes.front();
        }
        // The default x is the right edge so far: a 1920-wide desktop at 0 puts the next monitor
        // at 1920. Taking the max means a monitor placed further left never pulls that edge back.
        settings.x = signedAttribute(node, "x", right, -kMaxCoordinate, kMaxCoordinate);
        settings.y = signedAttribute(node, "y", 0, -kMaxCoordinate, kMaxCoordinate);
        right = std::max<int32_t>(right, settings.x + int32_t(settings.desktopWidth()));
        layout.push_back(SourceLayout{source, settings, {placement.monitor}});
    }
    // Only a non-empty layout is checked; apply still runs when no monitor is shown.
    if (!layout.empty()) {
        const LayoutError error = state.check(layout);
        if (error != LayoutError::None)
            fail(std::string("the described desktop cannot be shown: ") + describe(error));
    }
    state.apply(layout, true);
    return state;
}

std::vector<PlugEvent> DisplayDescription::readPlugSchedule(pugi::xml_node displays, const DisplayState& state)
{
    std::vector<PlugEvent> events;
    size_t index = 0;
    for (pugi::xml_node adapter : displays.children("adapter"))
        for (pugi::xml_node monitor : adapter.children("monitor")) {
            // This break leaves only the inner loop; later adapters each stop at once on the same
            // test.
            if (index >= state.monitors.size())
                break;
            const std::wstring& id = state.monitors[index++].id;
            for (pugi::xml_node unplugged : monitor.children("unplugged")) {
                const uint32_t from = unsignedAttribute(unplugged, "from-ms", 0, 0, 0xFFFFFFFF);
                events.push_back(PlugEvent{from, id, false});
                // Without for-ms the monitor stays unplugged. The sum is taken in 64 bits so that
                // values near the 32-bit limit do not wrap, and for-ms of at least 1 puts the
                // replug after the unplug.
                if (unplugged.attribute("for-ms"))
                    events.push_back(PlugEvent{from + uint64_t{unsignedAttribute(unplugged, "for-ms", 0, 1, 0xFFFFFFFF)},
                                               id, true});
            }
        }
    // Stable: what happens at one time happens in the order the description gives it.
    std::stable_sort(events.begin(), events.end(),
                     [](const PlugEvent& a, const PlugEvent& b) { return a.atMs < b.atMs; });
    return events;
}

} // namespace sim

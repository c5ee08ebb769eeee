/*
 * Builds a DdcCiDescription from a ddcci XML element read with pugixml. Helpers in the anonymous
 * namespace each turn one attribute's text into a checked value: decimal-or-hex numbers, bare MCCS
 * hex, whitespace-separated hex lists, true/false flags and named choices. Each rejected value
 * goes to malformedElement with a message naming the attribute. parse reads the vcp children
 * first, then adds the version feature, then reads capabilities, timing, reply choices and fault
 * settings; attributes left out keep the defaults already held by DdcCiDescription and VcpFeature.
 */
#include "sim/ddcci/DdcCiDescription.h"

#include "../DescriptionNumber.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

// A number of at most `limit`: decimal, or hexadecimal with "0x".
uint32_t parseNumber(const std::string& text, uint32_t limit, const std::string& what)
{
    // The prefix counts only when digits follow, so "0x" alone is read in decimal and fails at the
    // 'x'; "0x1F" gives digits "1F" and the value 31.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    char* end = nullptr;
    const unsigned long value = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // An empty string is refused here, not read as zero, and end is only dereferenced once strtoul
    // has set it; any trailing character such as "12ms" fails the check.
    if (digits.empty() || *end != '\0' || value > limit)
        malformedElement("ddcci", what + " \"" + text + "\" is not a number up to " + std::to_string(limit));
    return static_cast<uint32_t>(value);
}

// A hexadecimal byte or word as MCCS writes them ("10", "DF", "0x60").
uint32_t parseHex(std::string text, uint32_t limit, const std::string& what)
{
    // Unlike parseNumber, the prefix is optional and the digits are always base 16, so "10" means
    // 16, not ten.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = text.substr(2);
    char* end = nullptr;
    const unsigned long value = text.empty() ? 0 : std::strtoul(text.c_str(), &end, 16);
    if (text.empty() || *end != '\0' || value > limit)
        malformedElement("ddcci", what + " \"" + text + "\" is not hexadecimal up to " + std::to_string(limit));
    return static_cast<uint32_t>(value);
}

template <class T>
std::vector<T> parseHexList(const char* text, uint32_t limit, const std::string& what)
{
    std::vector<T> values;
    std::istringstream words(text);
    // Each whitespace-separated word is checked against limit on its own; an empty or absent
    // attribute yields an empty vector.
    for (std::string word; words >> word;)
        values.push_back(static_cast<T>(parseHex(word, limit, what)));
    return values;
}

bool parseFlag(pugi::xml_attribute attribute, const std::string& what)
{
    const std::string text = attribute.value();
    // pugixml gives an empty value for an absent attribute, so a missing flag reads as false.
    if (text.empty() || text == "false")
        return false;
    if (text == "true")
        return true;
    malformedElement("ddcci", what + " must be \"true\" or \"false\"");
}

// One of the named choices; the first when the attribute is absent.
template <class T>
T parseChoice(pugi::xml_attribute attribute, const std::string& what,
              std::initializer_list<std::pair<const char*, T>> choices)
{
    // Only a missing attribute takes the first choice; one that is present but empty is compared
    // like any other text and is refused.
    if (!attribute)
        return choices.begin()->second;
    const std::string text = attribute.value();
    std::string names;
    for (const auto& [name, value] : choices) {
        if (text == name)
            return value;
        // Collects the accepted names, comma-separated, so the error lists every choice, e.g.
        // "no-reply, null-message".
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    malformedElement("ddcci", what + " \"" + text + "\" is not one of " + names);
}

VcpFeature parseFeature(pugi::xml_node vcp)
{
    VcpFeature feature;
    // The code attribute is required: when it is absent, parseHex sees an empty string and refuses
    // it.
    feature.code = static_cast<uint8_t>(parseHex(vcp.attribute("code").value(), 0xFF, "vcp code"));
    const std::string where = "vcp " + std::string(vcp.attribute("code").value());
    const std::string kind = vcp.attribute("kind").as_string("continuous");
    if (kind == "continuous")
        feature.kind = VcpFeature::Kind::Continuous;
    else if (kind == "non-continuous")
        feature.kind = VcpFeature::Kind::NonContinuous;
    else if (kind == "table")
        feature.kind = VcpFeature::Kind::Table;
    else
        malformedElement("ddcci", where + ": kind \"" + kind + "\" is not continuous, non-continuous or table");
    // max, current and busy-ms are assigned only when given, so the VcpFeature defaults stand
    // otherwise.
    if (const char* text = vcp.attribute("max").value(); *text)
        feature.maximum = static_cast<uint16_t>(parseNumber(text, 0xFFFF, where + " max"));
    if (const char* text = vcp.attribute("current").value(); *text)
        feature.current = static_cast<uint16_t>(parseNumber(text, 0xFFFF, where + " current"));
    feature.allowed = parseHexList<uint16_t>(vcp.attribute("values").value(), 0xFFFF, where + " value");
    feature.readOnly = parseFlag(vcp.attribute("read-only"), where + " read-only");
    feature.momentary = parseFlag(vcp.attribute("momentary"), where + " momentary");
    if (const char* text = vcp.attribute("busy-ms").value(); *text)
        feature.busyMs = parseNumber(text, 600000, where + " busy-ms");
    feature.table = parseHexList<uint8_t>(vcp.attribute("bytes").value(), 0xFF, where + " byte");
    // A current value above the maximum stays: some monitors answer so (a version of 2.1 with a
    // maximum of 0, a value whose maximum they report as 0xFF), and a host must cope with it.
    return feature;
}

uint32_t timingAttribute(pugi::xml_node timing, const char* name, uint32_t standard)
{
    const char* text = timing.attribute(name).value();
    // Passing the current field as standard keeps the struct's default when the attribute or the
    // whole timing element is missing, since a missing pugixml node has no attributes.
    return *text ? parseNumber(text, 60000, std::string("timing ") + name) : standard;
}

} // namespace

DdcCiDescription DdcCiDescription::parse(pugi::xml_node ddcci)
{
    DdcCiDescription description;
    for (pugi::xml_node vcp : ddcci.children("vcp")) {
        VcpFeature feature = parseFeature(vcp);
        const uint8_t code = feature.code;
        // emplace leaves the map unchanged for a repeated code, and its second member reports
        // that, so the duplicate is caught without a second lookup.
        if (!description.features.emplace(code, std::move(feature)).second)
            malformedElement("ddcci", "vcp " + std::string(vcp.attribute("code").value()) + " is listed twice");
    }

    // The VCP version is a read-only feature of its own (0xDF): major version in the high byte.
    if (const std::string version = ddcci.attribute("vcp-version").value(); !version.empty()) {
        unsigned major = 0, minor = 0;
        char tail = 0;
        // The %c catches trailing text, which makes sscanf return 3, while a missing minor returns
        // 1; only exactly two numbers pass.
        if (std::sscanf(version.c_str(), "%u.%u%c", &major, &minor, &tail) != 2 || major > 255 || minor > 255)
            malformedElement("ddcci", "vcp-version \"" + version + "\" is not MAJOR.MINOR");
        VcpFeature feature;
        feature.code = 0xDF;
        feature.kind = VcpFeature::Kind::NonContinuous;
        // Monitors differ in the maximum they send with the version (0xFFFF, 0xFF, 0).
        feature.maximum = 0xFFFF;
        if (const char* text = ddcci.attribute("vcp-version-max").value(); *text)
            feature.maximum = static_cast<uint16_t>(parseNumber(text, 0xFFFF, "vcp-version-max"));
        // For example, "2.1" becomes 0x0201, which is 513.
        feature.current = static_cast<uint16_t>(major << 8 | minor);
        feature.readOnly = true;
        // emplace does not overwrite, so a vcp element with code DF listed above takes precedence
        // over this synthesised one.
        description.features.emplace(feature.code, feature);
    }

    const pugi::xml_node capabilities = ddcci.child("capabilities");
    // A missing capabilities element gives an empty string.
    description.capabilities = capabilities.text().get();
    // A zero byte cannot stand in XML text: the description asks for one at the end.
    if (parseFlag(capabilities.attribute("trailing-nul"), "capabilities trailing-nul"))
        description.capabilities.push_back('\0');
    // Without an end attribute the capabilities string ends with an empty segment, the first
    // choice.
    description.capabilitiesEnd = parseChoice<CapabilitiesEnd>(
        capabilities.attribute("end"), "capabilities end",
        {{"empty-segment", CapabilitiesEnd::EmptySegment}, {"null-message", CapabilitiesEnd::NullMessage}});

    const pugi::xml_node timing = ddcci.child("timing");
    description.timing.getVcpMs = timingAttribute(timing, "get-vcp-ms", description.timing.getVcpMs);
    description.timing.setVcpMs = timingAttribute(timing, "set-vcp-ms", description.timing.setVcpMs);
    description.timing.saveSettingsMs = timingAttribute(timing, "save-settings-ms", description.timing.saveSettingsMs);
    description.timing.capabilitiesMs = timingAttribute(timing, "capabilities-ms", description.timing.capabilitiesMs);
    description.timing.tableReadMs = timingAttribute(timing, "table-read-ms", description.timing.tableReadMs);

    // early-read, unsupported-code and busy each fall back to their first listed choice when
    // absent.
    description.earlyRead = parseChoice<EarlyRead>(
        ddcci.attribute("early-read"), "early-read",
        {{"no-reply", EarlyRead::NoReply}, {"null-message", EarlyRead::NullMessage}});
    description.unsupportedCode = parseChoice<UnsupportedCode>(
        ddcci.attribute("unsupported-code"), "unsupported-code",
        {{"result-code", UnsupportedCode::ResultCode}, {"null-message", UnsupportedCode::NullMessage},
         {"no-reply", UnsupportedCode::NoReply}});
    description.busy = parseChoice<Busy>(ddcci.attribute("busy"), "busy",
                                         {{"no-reply", Busy::NoReply}, {"null-message", Busy::NullMessage}});

    if (const char* text = ddcci.attribute("colour-mode-code").value(); *text)
        description.colourModeCode = static_cast<uint8_t>(parseHex(text, 0xFF, "colour-mode-code"));
    // corrupt-every and stale-every are limited to 1000.
    if (const char* text = ddcci.attribute("corrupt-every").value(); *text)
        description.corruptEvery = parseNumber(text, 1000, "corrupt-every");
    if (const char* text = ddcci.attribute("stale-every").value(); *text)
        description.staleEvery = parseNumber(text, 1000, "stale-every");
    if (const char* text = ddcci.attribute("drop-writes-within-ms").value(); *text)
        description.dropWritesWithinMs = parseNumber(text, 60000, "drop-writes-within-ms");
    if (const char* text = ddcci.attribute("old-value-after-write-ms").value(); *text)
        description.oldValueAfterWriteMs = parseNumber(text, 60000, "old-value-after-write-ms");
    if (const char* text = ddcci.attribute("ramp-after-write-ms").value(); *text)
        description.rampAfterWriteMs = parseNumber(text, 60000, "ramp-after-write-ms");
    if (const char* text = capabilities.attribute("segment-bytes").value(); *text) {
        // The limit is kMaxSegmentBytes, and zero is refused separately.
        description.segmentBytes = parseNumber(text, kMaxSegmentBytes, "capabilities segment-bytes");
        if (description.segmentBytes == 0)
            malformedElement("ddcci", "capabilities segment-bytes must be at least 1");
    }
    for (pugi::xml_node asleep : ddcci.children("asleep")) {
        DdcCiAsleep period;
        // as_string("0") covers only an absent from-ms; a from-ms present but empty is refused.
        period.fromMs = parseNumber(asleep.attribute("from-ms").as_string("0"), 0xFFFFFFFF, "asleep from-ms");
        if (const char* text = asleep.attribute("for-ms").value(); *text)
            period.forMs = parseNumber(text, 0xFFFFFFFF, "asleep for-ms");
        // Periods are kept in document order and are not sorted or checked for overlap.
        description.asleep.push_back(period);
    }
    return description;
}

} // namespace sim

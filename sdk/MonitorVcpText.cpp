/*
 * Turns the monitor's answers to three VCP codes into display text. Each getter id maps to one
 * code, the packed current value from GetVCPPacked is split into bytes and formatted into a
 * 100-byte buffer, and the controller case names its maker through DisplayControllerVendor.
 */
#include "MonitorVcpText.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr int kVcpVersion = 0xDF;
constexpr int kDisplayController = 0xC8;
constexpr int kFirmwareVersion = 0xC9;
constexpr size_t kControllerTextSize = 100;

} // namespace

const char* DisplayControllerVendor(unsigned code)
{
    static const char* const kVendors[] = {"Conexant", "Genesis",    "Macronix",      "MRT",       "Mstar",
                                           "Myson",    "Philips",    "PixelWorks",    "RealTek",   "Sage",
                                           "Silicon Image", "SmartASIC", "STMicro", "Topro", "Trumpion", "Welltrend"};
    // Codes count from 1, so code 1 takes the first name; 0 and anything past the 16 names give
    // "Unknown".
    return code >= 1 && code <= std::size(kVendors) ? kVendors[code - 1] : "Unknown";
}

std::optional<std::string> MonitorVcpText(VMKSDK::IDisplay* display, int id)
{
    char text[kControllerTextSize];
    switch (id) {
    case 109: {
        // MCCS sends the version in the current value: major in its high byte, minor in its low.
        const DWORD value = display->GetVCPPacked(kVcpVersion);
        // For example 0x0202 gives "2.2"; an all-zero low word yields nothing here, where the
        // other two ids give "(n/a)".
        if ((value & 0xFFFF) == 0)
            return std::nullopt;
        std::snprintf(text, sizeof text, "%u.%u", unsigned(value >> 8 & 0xFF), unsigned(value & 0xFF));
        return text;
    }
    case 110: {
        const DWORD value = display->GetVCPPacked(kDisplayController);
        if ((value & 0xFFFFFF) == 0)
            return std::string("(n/a)");
        // For example 0x123409 takes maker code 0x09 from the low byte and prints bits 8 to 23 as
        // 1234 in hex.
        std::snprintf(text, sizeof text, "%s %X", DisplayControllerVendor(value & 0xFF), unsigned(value >> 8 & 0xFFFF));
        return text;
    }
    case 111: {
        const DWORD value = display->GetVCPPacked(kFirmwareVersion);
        if ((value & 0xFFFF) == 0)
            return std::string("(n/a)");
        // For example 0x010C gives "1.12"; a one-digit minor part is padded with a space to two
        // places.
        std::snprintf(text, sizeof text, "%lu.%2lu", static_cast<unsigned long>(value >> 8 & 0xFF),
                      static_cast<unsigned long>(value & 0xFF));
        return text;
    }
    default: return std::nullopt;
    }
}

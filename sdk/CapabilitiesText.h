#pragma once
// Reading an MCCS capabilities string: its keyword texts and the VCP codes it lists with their
// value lists. The text comes from a monitor and may be malformed in the ways real monitors'
// strings are; nothing in it is trusted and nothing beyond the tables' sizes is kept.
#include "DisplayCacheSection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CapabilitiesText {
    // The texts of "prot(" (else "port("), "model(", "type(", "mccs_ver(", "mpu_ver(",
    // "asset_eep(" and "mswhql("; nothing when the keyword is absent or its text empty.
    std::optional<std::string> protocol, model, type, mccsVersion, mpuVersion, assetEeprom, windowsCertification;
    // Codes listed with a value list (kind 0), in code order, at most 32 values each.
    std::vector<sCapEntry> discrete;
    // Codes listed without one (kind 1), in code order.
    std::vector<sCapEntry> continuous;
    // VCP code 00 is listed (it has no entry: code 0 ends a table).
    bool zeroCodeListed = false;
    // More ")" than "(": the text is read as it stands.
    bool missingOpenBrackets = false;
};

// Binary blocks ("bin(<n>(<n bytes>))") are removed first and brackets left open are closed.
// Codes and values are one byte each, two hexadecimal digits in either case, so hexadecimal
// written without blanks ("021012") is read two digits at a time; a lone last digit is a byte of
// its own. A list inside a value list ("DC(00(...) 01)") belongs to the value before it and is
// skipped. A segment name followed by "(" ends the VCP list where its ")" is missing. Keywords
// are found in either case.
CapabilitiesText ReadCapabilitiesText(std::string_view text);

#pragma once
// The part of the support address that describes the active monitors.
#include "DisplayInfo.h"

#include <cstddef>
#include <list>
#include <string>

namespace VMK {

// The longest display part, in characters; fields beyond it are left out.
inline constexpr size_t kDisplayQueryMaxLength = 1023;

// For each display k (from 0), in list order: "&MFG<k>=" manufacturer, "&PNP<k>=" model id,
// "&TIMING<k>=" native "WxH RRHz", "&RES<k>=" the current "WxHxBITS" of its adapter's device
// context; then "&COUNT=" the number of displays. Values escaped.
std::wstring BuildDisplayQuery(const std::list<DisplayInfo>& activeDisplays);

} // namespace VMK

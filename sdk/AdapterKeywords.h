#pragma once
// The words by which the SDK recognises a graphics adapter's vendor in its description.
#include "DisplayKey.h"

#include <cstdint>
#include <string>
#include <vector>

struct sAdapterKeyword {
    const char* word;
    std::int32_t vendor; // a driver family: kDriverIntelCui stands for Intel
};

// In the order in which an adapter's description is searched.
const std::vector<sAdapterKeyword>& AdapterKeywords();

// Whether `description` holds `word` as a whole word, without regard to case: "ati" is in
// "ATI Radeon" but not in "Corporation".
bool DescriptionHasWord(const std::string& description, const char* word);

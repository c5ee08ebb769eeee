#pragma once
// A display's base gamma ramp: the curve the emulated controls are applied to, and the content
// of its "<UID>gdi.gammaramp" file.
#include <cstddef>
#include <cstdint>

namespace VMK {

struct GammaRampRecord {
    static constexpr std::int32_t kSize = 1540;
    static constexpr int kEntries = 256;
    // The three tables as SetDeviceGammaRamp and IGdi::setCustomRamp take them.
    static constexpr int kTableBytes = 3 * kEntries * 2;

    // Entry i = i * 257 in every table.
    static GammaRampRecord identity();

    std::int32_t size = kSize;          // always kSize
    std::uint16_t red[kEntries] = {};   // 0 (black) to 65535 (full scale)
    std::uint16_t green[kEntries] = {};
    std::uint16_t blue[kEntries] = {};
};

static_assert(sizeof(GammaRampRecord) == GammaRampRecord::kSize);
static_assert(offsetof(GammaRampRecord, red) == 4 && offsetof(GammaRampRecord, green) == 516 &&
              offsetof(GammaRampRecord, blue) == 1028);

inline GammaRampRecord GammaRampRecord::identity()
{
    GammaRampRecord record;
    for (int i = 0; i < kEntries; ++i) {
        const auto value = static_cast<std::uint16_t>(i * 257);
        record.red[i] = value;
        record.green[i] = value;
        record.blue[i] = value;
    }
    return record;
}

} // namespace VMK

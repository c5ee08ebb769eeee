#include "BrandPanelPicture.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace test {
namespace {

constexpr uint32_t kBrandCell = 0xFF461414;
constexpr uint32_t kBrandOutline = 0xFFBC212C;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

} // namespace

std::optional<sim::LayeredLook> pictureWithTheDellsRightZoneLit(HWND panel)
{
    const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(panel));
    std::optional<sim::LayeredLook> found;
    const bool lit = waitUntil([&] {
        found = sim::Machine::current().component<sim::LayeredWindows>().lastPicture(handle);
        const POINT over = kOverTheDellsRightZone;
        return found && found->pixel(over.x, over.y) != kBrandCell && found->pixel(over.x, over.y) != 0;
    });
    return lit ? found : std::nullopt;
}

void expectTheBrandsPanelPicture(const sim::LayeredLook& look)
{
    EXPECT_EQ(look.constantAlpha, 192);
    EXPECT_TRUE(look.pixelAlpha);
    EXPECT_EQ(look.flags, static_cast<uint32_t>(ULW_ALPHA));
    EXPECT_EQ(look.pixel(6 + 8, 6 + 8), kBrandOutline);   // the DELL's slot
    EXPECT_EQ(look.pixel(276 + 8, 6 + 8), kBrandOutline); // the AOC's
    EXPECT_EQ(look.pixel(76, 86), kBrandCell);
    // The line between the DELL's columns: dashes of opaque white with the cell between them.
    int white = 0;
    int cell = 0;
    for (int y = 20; y < 150; ++y) {
        white += look.pixel(141, y) == kOpaqueWhite ? 1 : 0;
        cell += look.pixel(141, y) == kBrandCell ? 1 : 0;
    }
    EXPECT_GT(white, 60) << "dashes";
    EXPECT_GT(cell, 10) << "gaps";
    // The highlight ARGB(192, 177, 177, 177) over the cell: lighter, still opaque.
    const uint32_t lit = look.pixel(kOverTheDellsRightZone.x, kOverTheDellsRightZone.y);
    EXPECT_EQ(lit >> 24, 0xFFu);
    EXPECT_GT((lit >> 16) & 0xFF, 0x46u);
    EXPECT_GT(lit & 0xFF, 0x14u);
}

} // namespace test

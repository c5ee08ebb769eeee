#pragma once
// The brand's shell context menu: "TAVO Monovue" with "Tune Display" and, for each brand
// monitor that offers colour modes, its modes with the current one checked. Reads the product's
// preferences, displays and DDC/CI plug-ins at every build; builds are exclusive.
#include "ContextMenuBuilder2.h"

#include <string>

namespace VMK {

class IDdc;
class IProduct;
class IDdcMobaTavo;
class IDisplay;
class IHdr;

class ContextMenuBuilder_Tavo : public ContextMenuBuilder2 {
public:
    // `product` (not owned) outlives the builder.
    explicit ContextMenuBuilder_Tavo(IProduct* product) : m_product(product) {}

    void build() override;

private:
    struct Plugins {
        IDisplay* displays = nullptr;
        IDdc* ddc = nullptr;
        IDdcMobaTavo* moba = nullptr;   // null without the brand's DDC/CI plug-in
        IHdr* hdr = nullptr;
    };

    // Writes one display's modes; answers how many items it wrote.
    uint32_t writeModes(const Plugins& plugins, int displayId, bool commercial);
    bool offersMoba(const Plugins& plugins, int displayId) const;

    IProduct* m_product;
};

} // namespace VMK

/*
 * Starts a product that holds only the displays plug-in, prints one JSON line for every display it
 * records, active or not, and then stops it. Each line combines the record's own fields with the
 * uid and the screen index the manager gives for that display.
 */
#include "DisplaysProbe.h"

#include "JsonLine.h"

#include <DisplaysManager.h>
#include <DisplaysOnlyProduct.h>

#include <cstdio>
#include <list>

namespace {

std::string nativeMode(const VMK::DisplayInfo& record)
{
    // Width, height and refresh rate as a JSON array, e.g. [2560,1440,60].
    return "[" + std::to_string(record.nativeWidth) + "," + std::to_string(record.nativeHeight) + "," +
           std::to_string(record.nativeRefreshRate) + "]";
}

} // namespace

int printDisplays()
{
    VMK::DisplaysOnlyProduct product;
    product.start();
    auto* manager = dynamic_cast<VMK::DisplaysManager*>(product.getPlugin(VMK::kDisplaysPluginId));
    if (manager == nullptr) {
        std::fprintf(stderr, "monovue-probe: the displays plug-in could not be built\n");
        // The product is stopped on this failure path too before returning 1.
        product.stop();
        return 1;
    }
    std::list<VMK::DisplayInfo> records;
    // All recorded displays, inactive ones included; the active key tells them apart.
    manager->getAllDisplayInfos(records);
    for (const VMK::DisplayInfo& record : records) {
        const DWORD id = static_cast<DWORD>(record.displayId);
        std::wstring uid;
        manager->getUid(record, uid);
        JsonLine()
            .number("id", id)
            .text("uid", uid)
            .text("manufacturer", record.manufacturer)
            .text("model", record.modelId)
            .text("name", record.monitorName)
            .text("serial", record.serialNumber)
            .boolean("active", record.isActive)
            .boolean("primary", record.isPrimary)
            .number("screen", manager->screenOf(id))
            .raw("native", nativeMode(record))
            .print();
    }
    product.stop();
    return 0;
}

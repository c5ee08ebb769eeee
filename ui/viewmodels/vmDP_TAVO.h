#pragma once
// The brand's "dp" view model: besides the partition's members, the layout template of the
// current monitor and the picture of its custom layout, both from the brand's own partition
// class (absent when plug-in 1 is not the brand's, and then those members answer false).
#include "DesktopPartition_VM.h"

namespace VMK {

class DPPlugin_TAVO;

class vmDP_TAVO : public DesktopPartition_VM {
public:
    using DesktopPartition_VM::DesktopPartition_VM;

    // The partition's members, and the brand's partition class when plug-in 1 is one.
    void init(IProduct* product);

    bool getData(std::wstring member, std::wstring& out) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;

private:
    // The current monitor's template type; the quarters when it has none stored.
    int currentTemplate();

    DPPlugin_TAVO* m_brand = nullptr; // plug-in 1 as the brand's class, not owned
};

} // namespace VMK

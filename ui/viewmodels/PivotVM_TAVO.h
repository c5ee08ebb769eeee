#pragma once
// The brand's "pivot" view model: brand monitors report their own orientation and automatic
// pivot, so "osd_en_auto" and "orient" come from the plug-in's brand face, and the plug-in's
// notice that automatic pivot changed reaches the page.
#include "PivotVM.h"

namespace VMK {

class PivotVM_TAVO : public PivotVM {
public:
    using PivotVM::PivotVM;
    // Leaves the plug-in's events first, as the generic view model does: a notice from the
    // plug-in's thread must not reach this one's handler while its members go.
    ~PivotVM_TAVO() override;

    bool getData(std::wstring member, std::wstring& out) override;
    // "enable_auto_pivot_changed" of plug-in 8 becomes "pivot.osd_en_auto" for the page.
    void onDataEvent(int publisher, DataEventArgs* args) override;
};

} // namespace VMK

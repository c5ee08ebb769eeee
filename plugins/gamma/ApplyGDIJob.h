#pragma once
// The job that applies one display's setting on the product's worker. A queued apply is
// replaced by the newer one for the same display and save flag, so that a quick series of
// changes ends in one apply of the newest setting.
#include "GdiSetting.h"

#include <MemberFuncJob_T_T3.h>

namespace VMK {

template <class Plugin>
class ApplyGDIJob : public MemberFuncJob_T_T3<Plugin, bool, unsigned long, _GDI_Setting, bool> {
public:
    using Base = MemberFuncJob_T_T3<Plugin, bool, unsigned long, _GDI_Setting, bool>;

    ApplyGDIJob(typename Base::Function function, Plugin* plugin, unsigned long displayKey, const _GDI_Setting& setting,
                bool save)
        : Base(0, function, plugin, displayKey, setting, save)
    {
    }

    bool isSame(IVMKJob* next) override
    {
        const auto* newer = dynamic_cast<const ApplyGDIJob*>(next);
        return newer != nullptr && newer->function() == this->function() && newer->object() == this->object() &&
               newer->first() == this->first() && newer->third() == this->third();
    }
};

} // namespace VMK

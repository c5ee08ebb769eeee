#pragma once
// The view model that answers general information ("info.prod_version", "info.display") and
// every name no other view model takes. Member names compare without regard to case.
#include "ViewModelBase.h"

namespace VMK {

class DefaultVM : public ViewModelBase {
public:
    explicit DefaultVM(IBasicPresenter* presenter);

    bool getData(std::wstring member, std::wstring& out) override;
    // A member containing ".getinfo" asks for the information key given as the argument; the
    // only one is "display_lockeddown", answered "0".
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    // The "info.display" object of the current display; false when there is none.
    virtual bool getDisplayJson(std::wstring& out);
};

} // namespace VMK

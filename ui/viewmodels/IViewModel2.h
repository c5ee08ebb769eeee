#pragma once
// A view model with a name and a way back to the page.
#include "IViewModel.h"

namespace VMK {

class IBasicPresenter;

class IViewModel2 : public IViewModel {
public:
    virtual std::wstring getName() = 0;
    virtual void setPresenter(IBasicPresenter* presenter) = 0;
};

} // namespace VMK

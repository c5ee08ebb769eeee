#include "PresenterTAVO.h"

#include "CurrentProduct.h"

#include "viewmodels/DDC_VM_Tavo.h"
#include "viewmodels/VM_Tavo.h"

namespace VMK {

PresenterTAVO::~PresenterTAVO()
{
    deleteViewModels();
}

void PresenterTAVO::callJs(const std::wstring& function, const std::wstring& argument)
{
    if (function == L"this.ddc_changed") {
        cookies().set(function, argument);
        return;
    }
    HtmlPresenter::callJs(function, argument);
}

void PresenterTAVO::registerViewModels()
{
    deleteViewModels();
    registerViewModel(L"default", new VM_Tavo(this));
    auto* ddc = new DDC_VM_Tavo(this);
    ddc->init(currentProduct(), currentStorage());
    registerViewModel(L"ddc", ddc);
}

PresenterTAVO* createPresenter(IGui* gui)
{
    auto* presenter = new PresenterTAVO();
    presenter->attach(gui);
    return presenter;
}

} // namespace VMK

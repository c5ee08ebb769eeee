#include "PresenterTAVO.h"

#include "CurrentProduct.h"

#include "viewmodels/DDC_VM_Tavo.h"
#include "viewmodels/VM_Tavo.h"
#include "dialog/IGui.h"
#include "zoom/HtmlDlgZoom.h"

#include <ShcoreApi.h>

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
    LoadShcoreApi();
    auto* zoom = new HtmlDlgZoom(gui, 100, 100);
    const HWND window = gui ? gui->getHwnd() : nullptr;
    if (window && IsWindow(window))
        zoom->init(window);
    presenter->setZoomHelper(zoom);
    return presenter;
}

} // namespace VMK

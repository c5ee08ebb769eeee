/*
 * Creates the brand's presenter and fills its view-model table. createPresenter binds the new
 * presenter to the dialog and hands it a zoom helper. registerViewModels builds each view model,
 * runs its init with the current product, and registers it under its name; the DDC/CI and app-sync
 * view models also get the current storage. A page call to "this.ddc_changed" is kept as a cookie
 * and does not reach the page.
 */
#include "PresenterTAVO.h"

#include "CurrentProduct.h"

#include "viewmodels/AppSyncVM_TAVO.h"
#include "viewmodels/DDC_VM_Tavo.h"
#include "viewmodels/DisplayVM_Tavo.h"
#include "viewmodels/PREFERENCE_VM.h"
#include "viewmodels/PivotVM_TAVO.h"
#include "viewmodels/PlaytoneVM.h"
#include "viewmodels/PresetVM.h"
#include "viewmodels/UtilitiesVM.h"
#include "viewmodels/VM_Tavo.h"
#include "viewmodels/vmDP_TAVO.h"
#include "dialog/IGui.h"
#include "zoom/HtmlDlgZoom.h"

#include <ShcoreApi.h>

namespace VMK {

// The registered view models are owned by the presenter, so they are deleted with it here.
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
    // Any earlier set is cleared first. A name already taken keeps its first view model and
    // deletes the new one, so a second call without this would throw away every fresh view model.
    deleteViewModels();
    auto* display = new DisplayVM_Tavo(this);
    display->init(currentProduct());
    // The aliases route a name such as "colormode.x" to this view model with member "x".
    registerViewModel(L"display", display, {L"hotkey", L"hotkeys", L"colormode", L"adjust"});
    registerViewModel(L"default", new VM_Tavo(this));
    auto* partition = new vmDP_TAVO(this);
    partition->init(currentProduct());
    registerViewModel(L"dp", partition);
    auto* ddc = new DDC_VM_Tavo(this);
    ddc->init(currentProduct(), currentStorage());
    registerViewModel(L"ddc", ddc);
    auto* preferences = new PREFERENCE_VM(this);
    preferences->init(currentProduct());
    registerViewModel(L"preferences", preferences);
    auto* pivot = new PivotVM_TAVO(this);
    pivot->init(currentProduct());
    registerViewModel(L"pivot", pivot);
    auto* appSync = new AppSyncVM_TAVO(this);
    appSync->init(currentProduct(), currentStorage());
    registerViewModel(L"appsync", appSync);
    auto* playtone = new PlaytoneVM(this);
    playtone->init(currentProduct());
    registerViewModel(L"playtone", playtone);
    auto* presets = new PresetVM(this);
    presets->init(currentProduct());
    registerViewModel(L"preset", presets);
    // The utilities answer on request; their one way back to the page is a refused value.
    auto* utilities = new UtilitiesVM();
    utilities->setPresenter(this);
    utilities->init(currentProduct());
    // Page names under both "mouse." and "utilities." reach the utilities.
    registerViewModel(L"mouse", utilities, {L"utilities"});
}

PresenterTAVO* createPresenter(IGui* gui)
{
    auto* presenter = new PresenterTAVO();
    presenter->attach(gui);
    LoadShcoreApi();
    auto* zoom = new HtmlDlgZoom(gui, 100, 100);
    // With no dialog, or no live window yet, the zoom helper is handed over without init.
    const HWND window = gui ? gui->getHwnd() : nullptr;
    if (window && IsWindow(window))
        zoom->init(window);
    presenter->setZoomHelper(zoom);
    return presenter;
}

} // namespace VMK

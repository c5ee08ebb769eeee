#include "PartitionPluginWindow.h"

#include "DPMenu.h"
#include "DPMsgDispatcher.h"
#include "DesktopPartitonPlugin.h"
#include "MenuIcons.h"
#include "PartitionCommands.h"
#include "PartitionWindowClass.h"

#include <IDisplay.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IVMKService.h>
#include <PartitionServices.h>

namespace VMK {
namespace {

IProduct* g_product = nullptr; // the product whose partition made the window

bool registerWindowClass(WNDPROC procedure)
{
    PartitionClassLook look;
    look.icon = LoadMenuIcon(L"deskpart_titlemenu_old.ico");
    look.smallIcon = LoadMenuIcon(L"deskpart_titlemenu_old.ico");
    look.ownsIcons = true;
    look.cursor = LoadCursorW(nullptr, IDC_ARROW);
    look.background = systemColourBackground(COLOR_WINDOW);
    return registerPartitionClass(GetModuleHandleW(nullptr), PartitionPluginWindow::kClassName, procedure, look);
}

} // namespace

HWND PartitionPluginWindow::create(DesktopPartitonPlugin& plugin)
{
    g_product = plugin.product();
    if (!registerWindowClass(windowProc))
        return nullptr;
    const HWND window = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr)
        return nullptr;
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_TOPMOST);
    ShowWindow(window, SW_HIDE);
    UpdateWindow(window);
    DPPluginWindow = window;

    DPMsgDispatcher::Parts parts;
    parts.product = plugin.product();
    parts.execute = dynamic_cast<IExecute*>(plugin.product());
    parts.displays = plugin.m_displays;
    parts.partition = &plugin;
    parts.service = plugin.m_service;
    DPMsgDispatcher::process().create(std::move(parts));
    return window;
}

LRESULT CALLBACK PartitionPluginWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (handlePartitionCommand(g_product, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_DESTROY:
        DPMsgDispatcher::process().destroy();
        if (DPPluginWindow == window)
            DPPluginWindow = nullptr;
        PostQuitMessage(0);
        return 0;
    case kTrayNotifyMessage:
        if (lParam == WM_RBUTTONDOWN)
            showPartitionPopup(window, TPM_RIGHTALIGN);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace VMK

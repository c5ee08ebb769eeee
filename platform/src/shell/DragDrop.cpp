// OLE's drag and drop on the receiving side: OleInitialize, RegisterDragDrop and
// RevokeDragDrop. A registered target is offered to the machine (sim::DragAndDrop), whose
// scripted drags reach it through a receiver that calls the target on the thread that
// registered it, as OLE does, whatever thread the drag comes from.
#include "DraggedData.h"

#include <ole2.h>

#include <sim/DragAndDrop.h>
#include <sim/Machine.h>

#include <functional>

namespace {

constexpr wchar_t kCallWindowClass[] = L"OleDropTargetCalls";
// Asks the thread's call window to run the function lParam points to.
constexpr UINT kRunCall = WM_APP + 0x0DD;

LRESULT CALLBACK callWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunCall && lParam != 0) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The calling thread's message-only window through which other threads have it run a call.
HWND threadCallWindow()
{
    thread_local HWND window = nullptr;
    if (window && IsWindow(window))
        return window;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &callWindowProcedure;
    windowClass.lpszClassName = kCallWindowClass;
    RegisterClassExW(&windowClass); // fails harmlessly once the class exists
    window = CreateWindowExW(0, kCallWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return window;
}

POINTL pointOf(sim::DragPoint point)
{
    POINTL result{};
    result.x = point.x;
    result.y = point.y;
    return result;
}

// A registered IDropTarget as the machine's drags reach it.
class TargetReceiver : public sim::DropReceiver {
public:
    TargetReceiver(IDropTarget* target, DWORD thread, HWND callWindow)
        : target_(target), thread_(thread), callWindow_(callWindow)
    {
        target_->AddRef();
    }
    ~TargetReceiver() override
    {
        forgetData();
        target_->Release();
    }

    uint32_t enter(const std::vector<sim::DraggedItem>& items, sim::DragPoint point, uint32_t allowed) override
    {
        DWORD effect = allowed;
        onTargetThread([&] {
            forgetData();
            data_ = new win32::shell::DraggedData(items);
            target_->DragEnter(data_, MK_LBUTTON, pointOf(point), &effect);
        });
        return effect;
    }
    uint32_t over(sim::DragPoint point, uint32_t allowed) override
    {
        DWORD effect = allowed;
        onTargetThread([&] { target_->DragOver(MK_LBUTTON, pointOf(point), &effect); });
        return effect;
    }
    void leave() override
    {
        onTargetThread([&] {
            target_->DragLeave();
            forgetData();
        });
    }
    uint32_t drop(const std::vector<sim::DraggedItem>& items, sim::DragPoint point, uint32_t allowed) override
    {
        DWORD effect = allowed;
        onTargetThread([&] {
            if (!data_)
                data_ = new win32::shell::DraggedData(items);
            target_->Drop(data_, 0, pointOf(point), &effect);
            forgetData();
        });
        return effect;
    }

private:
    void forgetData()
    {
        if (data_)
            data_->Release();
        data_ = nullptr;
    }
    void onTargetThread(const std::function<void()>& call)
    {
        if (GetCurrentThreadId() == thread_)
            call();
        else
            SendMessageW(callWindow_, kRunCall, 0, reinterpret_cast<LPARAM>(&call));
    }

    IDropTarget* target_;
    const DWORD thread_;
    const HWND callWindow_;
    IDataObject* data_ = nullptr; // what the drag over the target carries
};

sim::DragAndDrop& machineDrags()
{
    return sim::Machine::current().component<sim::DragAndDrop>();
}

uint64_t handleValue(HWND window)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
}

} // namespace

HRESULT WINAPI OleInitialize(LPVOID)
{
    return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void WINAPI OleUninitialize()
{
    CoUninitialize();
}

HRESULT WINAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET target)
{
    if (!target)
        return E_INVALIDARG;
    DWORD process = 0;
    const DWORD thread = hwnd && IsWindow(hwnd) ? GetWindowThreadProcessId(hwnd, &process) : 0;
    if (thread == 0 || process != GetCurrentProcessId())
        return DRAGDROP_E_INVALIDHWND;
    if (machineDrags().isRegistered(handleValue(hwnd)))
        return DRAGDROP_E_ALREADYREGISTERED;
    const HWND callWindow = threadCallWindow();
    if (!callWindow)
        return E_OUTOFMEMORY;
    auto receiver = std::make_shared<TargetReceiver>(target, GetCurrentThreadId(), callWindow);
    return machineDrags().registerTarget(handleValue(hwnd), std::move(receiver)) ? S_OK : DRAGDROP_E_ALREADYREGISTERED;
}

HRESULT WINAPI RevokeDragDrop(HWND hwnd)
{
    // A window destroyed meanwhile took its registration along: nothing may reach the target
    // through a later window of the same handle.
    const bool revoked = hwnd && machineDrags().revokeTarget(handleValue(hwnd));
    if (!hwnd || !IsWindow(hwnd))
        return DRAGDROP_E_INVALIDHWND;
    return revoked ? S_OK : DRAGDROP_E_NOTREGISTERED;
}

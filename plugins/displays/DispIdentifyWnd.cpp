#include "DispIdentifyWnd.h"

#include <IProduct.h>
#include <IStorage.h>
#include <LayeredPicture.h>

#include <atomic>
#include <cwchar>
#include <iterator>
#include <list>

namespace VMK {

namespace {

using namespace Gdiplus::DllExports;

constexpr const wchar_t* kWindowClass = L"vmkDisplayIndetifyWindowClass";
constexpr const wchar_t* kOverlayTitle = L"Identify Dsiplay";
constexpr size_t kPathLength = 500;
// How long stop() waits for the overlay thread to end before it terminates it.
constexpr DWORD kThreadStopMs = 5000;

// What the overlay thread starts with: the object it serves, for good, and the event it sets
// once its window takes requests.
struct ThreadStart {
    DispIdentifyWnd* instance;
    HANDLE ready;
};

// The process-wide state: set by start() before the thread runs, cleared by stop().
std::atomic<LONG> g_started{0};
DispIdentifyWnd* g_instance = nullptr;
HANDLE g_thread = nullptr;
DWORD g_threadId = 0;
// The message-only window; written by the overlay thread before start() returns.
std::atomic<HWND> g_window{nullptr};

} // namespace

DispIdentifyWnd::DispIdentifyWnd(IStorage* storage, IDisplay& displays) : m_storage(storage), m_displays(displays) {}

DispIdentifyWnd::~DispIdentifyWnd()
{
    freePictures();
    m_windows.clear();
}

bool DispIdentifyWnd::start(IDisplay& displays, IProduct* product)
{
    if (g_started.exchange(1) != 0)
        return false;
    g_instance = new DispIdentifyWnd(dynamic_cast<IStorage*>(product), displays);

    // Requests are posted to the thread's window, so start() answers only once it exists.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ThreadStart threadStart{g_instance, ready};
    g_thread = ready ? CreateThread(nullptr, 0, &DispIdentifyWnd::threadMain, &threadStart, 0, &g_threadId) : nullptr;
    if (g_thread == nullptr) {
        OutputDebugStringW(L"DispIdentifyWnd: the overlay thread could not be started\n");
    } else {
        const HANDLE waits[] = {ready, g_thread};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
    if (ready)
        CloseHandle(ready);
    return true;
}

bool DispIdentifyWnd::identify()
{
    const HWND window = g_window.load();
    return window != nullptr && PostMessageW(window, kShowMessage, 1, 0) != FALSE;
}

void DispIdentifyWnd::stop()
{
    if (g_started.exchange(0) == 0)
        return;
    bool ended = true;
    if (g_thread != nullptr) {
        PostThreadMessageW(g_threadId, WM_QUIT, 0, 0);
        ended = WaitForSingleObject(g_thread, kThreadStopMs) == WAIT_OBJECT_0;
        if (!ended) {
            // Still busy (stuck showing the overlays, say): left running, it would keep its
            // overlays on the screen and show them again when it got on. Terminated, it runs no
            // more of its code and its windows go with it.
            OutputDebugStringW(L"DispIdentifyWnd: the overlay thread did not end; it is terminated\n");
            TerminateThread(g_thread, 1);
        }
        CloseHandle(g_thread);
        g_thread = nullptr;
    }
    g_window = nullptr;
    // A terminated thread may have stopped inside the object (holding its pictures, say): the
    // object is left, and kept reachable for the rest of the process, rather than freed under it.
    if (ended) {
        delete g_instance;
    } else {
        static auto* left = new std::list<DispIdentifyWnd*>;
        left->push_back(g_instance);
    }
    g_instance = nullptr;
}

void DispIdentifyWnd::loadPictures()
{
    freePictures();
    std::wstring folder;
    if (m_storage != nullptr)
        m_storage->getFolder(IStorage::kProgramFolder, folder);
    folder += L"\\ui\\common\\img";
    for (int number = 1; number <= kPictureCount; ++number) {
        Picture picture;
        wchar_t path[kPathLength];
        if (swprintf(path, kPathLength, L"%ls\\img_identify_%d_100.png", folder.c_str(), number) > 0)
            picture.status = GdipCreateBitmapFromFile(path, &picture.bitmap);
        if (picture.status != Gdiplus::Ok) {
            picture.bitmap = nullptr;
            OutputDebugStringW(L"DispIdentifyWnd: an identify picture could not be loaded\n");
        }
        m_pictures[number] = picture;
    }
}

void DispIdentifyWnd::freePictures()
{
    for (auto& [number, picture] : m_pictures)
        if (picture.bitmap != nullptr)
            GdipDisposeImage(picture.bitmap);
    m_pictures.clear();
}

void DispIdentifyWnd::show(bool visible)
{
    if (!visible) {
        hide();
        return;
    }
    if (m_windows.empty()) {
        createOverlays();
        return;
    }
    // Up already: each overlay is placed again for its screen's current mode.
    for (const auto& [number, window] : m_windows) {
        paint(window, number);
        ShowWindow(window, SW_SHOW);
    }
}

void DispIdentifyWnd::createOverlays()
{
    loadPictures();
    std::list<DisplayInfo> screens;
    m_displays.getScreenInfos(screens);
    for (int number = 1; number <= static_cast<int>(screens.size()); ++number) {
        const HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST, kWindowClass, kOverlayTitle, WS_POPUP, 0, 0,
                                            0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window == nullptr)
            continue;
        paint(window, number);
        ShowWindow(window, SW_SHOW);
        m_windows[number] = window;
    }
}

void DispIdentifyWnd::hide()
{
    for (const auto& [number, window] : m_windows)
        DestroyWindow(window);
    m_windows.clear();
    freePictures();
}

void DispIdentifyWnd::paint(HWND window, int number)
{
    DisplayInfo screen;
    if (!m_displays.getDisplayInfo(m_displays.getScreenId(number), screen))
        return;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (!EnumDisplaySettingsW(screen.adapterName.c_str(), ENUM_CURRENT_SETTINGS, &mode))
        return;
    const auto picture = m_pictures.find(number);
    if (picture == m_pictures.end() || picture->second.bitmap == nullptr)
        return; // no picture for this number: the overlay stays empty
    Gdiplus::GpBitmap* bitmap = picture->second.bitmap;
    UINT width = 0;
    UINT height = 0;
    if (GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok || GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok ||
        width == 0 || height == 0)
        return;

    // Centred, in signed arithmetic: a picture larger than its screen overhangs it evenly.
    const LONG pictureWidth = static_cast<LONG>(width);
    const LONG pictureHeight = static_cast<LONG>(height);
    const POINT position{mode.dmPosition.x + (static_cast<LONG>(mode.dmPelsWidth) - pictureWidth) / 2,
                         mode.dmPosition.y + (static_cast<LONG>(mode.dmPelsHeight) - pictureHeight) / 2};
    if (!ShowLayeredPicture(window, bitmap, position, SIZE{pictureWidth, pictureHeight}, 255))
        OutputDebugStringW(L"DispIdentifyWnd: an overlay could not be updated\n");
}

DWORD WINAPI DispIdentifyWnd::threadMain(void* parameter)
{
    // Copied at once: it lives on the starter's stack, which start() leaves once `ready` is set.
    const ThreadStart start = *static_cast<ThreadStart*>(parameter);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &DispIdentifyWnd::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = kWindowClass;
    // A class left by an earlier start of the overlays serves as well.
    RegisterClassExW(&windowClass);
    const HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    // The window serves this thread's object alone, never one that a later start made.
    if (window != nullptr)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(start.instance));
    g_window = window;
    SetEvent(start.ready);
    if (window == nullptr)
        return 1;

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    start.instance->hide();
    DestroyWindow(window);
    return 0;
}

LRESULT CALLBACK DispIdentifyWnd::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* instance = reinterpret_cast<DispIdentifyWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case kShowMessage:
        if (instance == nullptr)
            return 0;
        if (wParam == 1) {
            instance->show(true);
            // Setting the timer again restarts the five seconds.
            SetTimer(window, kHideTimer, kShownMs, nullptr);
        } else {
            instance->show(false);
        }
        return 0;
    case WM_TIMER:
        if (wParam == kHideTimer) {
            KillTimer(window, kHideTimer);
            if (instance != nullptr)
                instance->show(false);
        }
        return 0;
    case WM_CREATE:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace VMK

#pragma once
// The notification-area icon of the hidden main window: its popup menu and its balloons. The
// balloons run on the tray's own job thread, so that any thread can queue one without waiting.
#include "IBrandDisplays.h"
#include "TrayMenu.h"

#include <VMKThread.h>

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

namespace VMK {

class TaskTray {
public:
    // The tray callback message: WM_USER + 2222.
    static constexpr UINT kCallbackMessage = WM_USER + 2222;
    static constexpr UINT kIconId = 128;
    static constexpr UINT kDefaultBalloonMs = 5000;

    // Creates and starts the tray's job thread.
    TaskTray();
    // Stops the thread as stopThread() does.
    ~TaskTray();
    TaskTray(const TaskTray&) = delete;
    TaskTray& operator=(const TaskTray&) = delete;

    // The window the icon belongs to and the icon's id.
    void setWindow(HWND window, UINT iconId);
    // Tells the menu about the brand's monitors; null builds it as without them. Not owned.
    void setBrandDisplays(IBrandDisplays* source);
    // What a left click and WM_COMMAND 3251 do: show the main dialog.
    void setShowUserInterface(std::function<void()> show);

    // NIM_ADD with the callback message, the icon and the tip "TAVO Monovue".
    bool addIcon(HWND window, HICON icon);
    // NIM_DELETE; true when the icon existed.
    bool deleteIcon();

    // Queues a balloon on the tray thread; a balloon still queued when another one is queued
    // behind it is dropped. Nothing for an empty title or text. Always false.
    bool queueBalloon(const wchar_t* title, const wchar_t* text, UINT timeoutMs);
    // Shows the balloon now and holds the calling thread (the tray thread) for its time-out.
    bool showBalloon(const std::wstring& title, const std::wstring& text, UINT timeoutMs);
    // Stops the tray thread (its running balloon ends first), deletes and forgets it.
    void stopThread();

    // The icon's callback, on the main thread; answers 1.
    LRESULT onTrayIconMessage(HWND window, LPARAM mouseMessage);
    // Builds the menu and tracks it at the cursor; the choice arrives as WM_COMMAND.
    void showMenu(HWND window);
    // Destroys the popup menu when one exists.
    void destroyMenu();

    IVMKThread* thread() const noexcept { return m_thread; }

private:
    NOTIFYICONDATAW iconData() const;

    HWND m_window = nullptr;               // the hidden main window
    UINT m_iconId = kIconId;
    bool m_iconAdded = false;              // NIM_ADD succeeded and no NIM_DELETE followed
    VMKThread* m_thread = nullptr;         // the balloons' job thread; owned
    TrayMenu m_menu;                       // the popup menu, rebuilt on every right click
    IBrandDisplays* m_brandDisplays = nullptr; // not owned
    std::function<void()> m_showUserInterface;
};

} // namespace VMK

#pragma once
// The drop target of the application page: programs, shortcuts and Start-menu tiles dragged
// from the Explorer onto a rectangle the page announces. It collects what the dragged items
// stand for (executable paths, and packaged applications as "<model id>,<display name>" with
// their small icons) and hands them on when they are dropped inside the rectangle.
//
// COM quirk kept on purpose: the object is not reference-counted for its life. QueryInterface
// hands out the object without adding a reference, AddRef and Release only count, and its
// creator deletes it (which revokes the registration). Called on the dialog's thread.
#include <windows.h>
#include <ole2.h>
#include <shobjidl.h>

#include <list>
#include <map>
#include <string>

namespace VMK {

class Presenter;

// Sent to the target window: at every DragOver (wParam 0, lParam 0), and for each target
// collected (lParam pointing at its text for the time of the call).
inline constexpr UINT kDragOverMessage = 6025;
inline constexpr UINT kDroppedTargetMessage = 6024;

class DragDropHelper : public IDropTarget {
public:
    DragDropHelper();
    virtual ~DragDropHelper();
    DragDropHelper(const DragDropHelper&) = delete;
    DragDropHelper& operator=(const DragDropHelper&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

    // Registers on `window` (revoking the previous window); the same window again changes nothing.
    void registerOn(HWND window);
    // All four zero: no drop is accepted. Otherwise distances from the target window's top-left
    // corner, bounds included.
    void setArea(int left, int top, int right, int bottom);
    void setOwner(Presenter* owner) noexcept { m_owner = owner; }
    HWND targetWindow() const noexcept { return m_window; }

protected:
    // Fills the file list (and the icon map) from the dragged items; true when any was taken.
    virtual bool collectExeFiles(IDataObject* data);
    virtual bool isDropAreaActive();
    // Takes the files and the icons: the icons are the receiver's from now on.
    virtual void onFiles(const std::list<std::wstring>& files, const std::map<std::wstring, HICON>& icons) = 0;
    Presenter* owner() const noexcept { return m_owner; }

private:
    bool isInside(POINTL point);
    // Empties the list and destroys the icons nobody took.
    void forgetDrag();

    Presenter* m_owner = nullptr;               // null in the running program
    HWND m_window = nullptr;                    // registered on; null for none
    IDropTargetHelper* m_dragImages = nullptr;  // the shell's drag images; null without
    ULONG m_references = 0;
    bool m_areaActive = false;
    RECT m_area{};
    std::list<std::wstring> m_files;            // what the current drag carries
    std::map<std::wstring, HICON> m_icons;      // packaged applications' icons, by model id
};

// Hands dropped files to the owner, else to application sync.
class AppSyncDragDropHelper : public DragDropHelper {
public:
    ~AppSyncDragDropHelper() override = default;

protected:
    void onFiles(const std::list<std::wstring>& files, const std::map<std::wstring, HICON>& icons) override;
};

// A new drop target for a presenter, which becomes the process's drop target; an earlier one is
// kept, with its registration, for the presenter that made it.
DragDropHelper* CreateAppDropTarget();
// Deletes `target` (which revokes its registration); the newest one left becomes the process's
// drop target again. Only its creator deletes a target.
void DeleteAppDropTarget(DragDropHelper* target);
// The newest drop target; null when none exists.
DragDropHelper* AppDropTarget();
void RegisterAppDropTarget(HWND window);
void SetAppDropArea(int left, int top, int right, int bottom);
// The first child, its first child, and so on; the window itself when it has no child.
HWND GetInnermostChild(HWND window);

} // namespace VMK

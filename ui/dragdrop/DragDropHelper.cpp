/*
 * Implements the page's drop target. DragEnter collects what the dragged shell items point to into
 * m_files and m_icons. DragOver and Drop accept only while drops are allowed, an area is set and
 * the point lies inside it, and Drop hands the collected files and icons to onFiles. The helper
 * owns the icons until onFiles takes them, and forgetDrag destroys whatever is left after each
 * drag. A process-wide list of helpers makes the newest one serve the free functions.
 */
#include "DragDropHelper.h"

#include "dialog/BrowserWindowFilter.h"
#include "presenter/Presenter.h"

#include <AppText.h>
#include <ComRef.h>
#include <IAppSync.h>
#include <ShellItems.h>

#include <shellapi.h>

#include <algorithm>
#include <vector>

namespace VMK {
namespace {

using ItemArrayFromData = HRESULT(WINAPI*)(IDataObject*, REFIID, void**);

// Looked up once by name: older shells do not have it.
ItemArrayFromData itemArrayFromData()
{
    // Looked up on the first call only; a null answer makes collectExeFiles reject every drag.
    static const ItemArrayFromData function = [] {
        HMODULE shell = LoadLibraryW(L"Shell32.dll");
        return shell ? reinterpret_cast<ItemArrayFromData>(
                           reinterpret_cast<void*>(GetProcAddress(shell, "SHCreateShellItemArrayFromDataObject")))
                     : nullptr;
    }();
    return function;
}

bool endsWithExe(const std::wstring& path)
{
    // Compares the last four characters without regard to case: "A.EXE" matches, while "exe" is
    // too short.
    return path.size() >= 4 && lstrcmpiW(path.c_str() + path.size() - 4, L".exe") == 0;
}

void destroyIcons(const std::map<std::wstring, HICON>& icons)
{
    for (const auto& [name, icon] : icons) {
        if (icon)
            DestroyIcon(icon);
    }
}

// Every presenter's target, the newest last. The newest is the process's drop target; an earlier
// one (the main dialog's, under the splash's) keeps its registration and takes over again when
// the newer is deleted.
std::vector<DragDropHelper*> g_appDropTargets;

} // namespace

DragDropHelper::DragDropHelper()
{
    // Reset to null on failure; drags then work without the shell's drag images.
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                                reinterpret_cast<void**>(&m_dragImages))))
        m_dragImages = nullptr;
}

DragDropHelper::~DragDropHelper()
{
    if (m_window)
        RevokeDragDrop(m_window);
    forgetDrag();
    if (m_dragImages)
        m_dragImages->Release();
}

HRESULT DragDropHelper::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DragDropHelper::AddRef()
{
    return ++m_references;
}

ULONG DragDropHelper::Release()
{
    // Never goes below zero and never deletes: a surplus Release answers 0.
    return m_references > 0 ? --m_references : 0;
}

void DragDropHelper::registerOn(HWND window)
{
    // Skipping the same window avoids revoking and redoing its registration.
    if (window == m_window)
        return;
    if (m_window)
        RevokeDragDrop(m_window);
    // Cleared before the checks, so a null or dead window leaves the helper unregistered.
    m_window = nullptr;
    if (!window || !IsWindow(window))
        return;
    HRESULT result = RegisterDragDrop(window, this);
    if (FAILED(result)) {
        // RegisterDragDrop fails when the window already has a target; revoking that one and
        // retrying replaces it.
        RevokeDragDrop(window);
        result = RegisterDragDrop(window, this);
    }
    if (SUCCEEDED(result))
        m_window = window;
}

void DragDropHelper::setArea(int left, int top, int right, int bottom)
{
    // Example: (0,0,0,0) switches the area off, while (0,0,10,0) is active.
    m_areaActive = left != 0 || top != 0 || right != 0 || bottom != 0;
    m_area = m_areaActive ? RECT{left, top, right, bottom} : RECT{};
}

bool DragDropHelper::isDropAreaActive()
{
    // With an owner, the owner must also allow drops; without one, the area alone decides.
    return m_owner ? m_owner->isDropAllowed() && m_areaActive : m_areaActive;
}

bool DragDropHelper::isInside(POINTL point)
{
    RECT window{};
    if (!m_window || !GetWindowRect(m_window, &window))
        return false;
    // Converts the screen point to offsets from the window rectangle's corner. Example: a window
    // at (200,100) and a point at (250,130) give (50,30), inside an area of 0,0,100,100.
    const LONG x = point.x - window.left;
    const LONG y = point.y - window.top;
    return x >= m_area.left && x <= m_area.right && y >= m_area.top && y <= m_area.bottom;
}

void DragDropHelper::forgetDrag()
{
    m_files.clear();
    destroyIcons(m_icons);
    m_icons.clear();
}

HRESULT DragDropHelper::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect)
{
    if (effect && (!isDropAreaActive() || !isInside(point)))
        *effect = DROPEFFECT_NONE;
    if (!data)
        return S_OK;
    // Items are collected even when the cursor enters outside the area, so that DragOver can
    // accept once it moves inside.
    if (!collectExeFiles(data)) {
        if (effect)
            *effect = DROPEFFECT_NONE;
        forgetDrag();
    }
    if (m_dragImages) {
        POINT at{point.x, point.y};
        m_dragImages->DragEnter(m_window, data, &at, effect ? *effect : DROPEFFECT_NONE);
    }
    return S_OK;
}

HRESULT DragDropHelper::DragOver(DWORD, POINTL point, DWORD* effect)
{
    // The only effect ever offered is a link, and only while there is something to drop.
    const DWORD allowed =
        isDropAreaActive() && isInside(point) && !m_files.empty() ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    // Sent synchronously at every move, before the effect is answered.
    SendMessageW(m_window, kDragOverMessage, 0, 0);
    if (effect)
        *effect = allowed;
    if (m_dragImages) {
        POINT at{point.x, point.y};
        m_dragImages->DragOver(&at, allowed);
    }
    return S_OK;
}

HRESULT DragDropHelper::DragLeave()
{
    if (m_dragImages)
        m_dragImages->DragLeave();
    forgetDrag();
    return S_OK;
}

HRESULT DragDropHelper::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect)
{
    // A drop outside the area (or with none) adds nothing, whatever the last DragOver said.
    const bool accepted = isDropAreaActive() && isInside(point) && !m_files.empty();
    // The shell's images hear of every drop, accepted or not, so that they go away.
    if (data && m_dragImages) {
        POINT at{point.x, point.y};
        m_dragImages->Drop(data, &at, effect ? *effect : DROPEFFECT_NONE);
    }
    // The files and icons are moved out before onFiles, so the forgetDrag below cannot destroy
    // icons the receiver now owns.
    if (accepted) {
        // The icons are the receiver's now.
        const std::map<std::wstring, HICON> icons = std::move(m_icons);
        m_icons.clear();
        const std::list<std::wstring> files = std::move(m_files);
        m_files.clear();
        onFiles(files, icons);
    }
    if (effect)
        *effect = accepted ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    // After a rejected drop, this destroys the collected icons.
    forgetDrag();
    return S_OK;
}

bool DragDropHelper::collectExeFiles(IDataObject* data)
{
    forgetDrag();
    const ItemArrayFromData toItems = itemArrayFromData();
    ComRef<IShellItemArray> items;
    // Without the shell function or an item array, nothing is collected and DragEnter rejects the
    // drag.
    if (!toItems || FAILED(toItems(data, IID_IShellItemArray, items.outVoid())) || !items.get())
        return false;
    DWORD count = 0;
    if (FAILED(items->GetCount(&count)))
        return false;
    for (DWORD index = 0; index < count; ++index) {
        ComRef<IShellItem> item;
        // An unreadable item is skipped; the others are still collected.
        if (FAILED(items->GetItemAt(index, item.out())) || !item.get())
            continue;
        std::wstring displayName;
        LPWSTR name = nullptr;
        // The display name is optional and is used only for packaged applications.
        if (SUCCEEDED(item->GetDisplayName(SIGDN_NORMALDISPLAY, &name)) && name) {
            displayName = name;
            CoTaskMemFree(name);
        }
        ComRef<IPersistIDList> persist;
        PIDLIST_ABSOLUTE list = nullptr;
        if (FAILED(item->QueryInterface(IID_IPersistIDList, persist.outVoid())) || !persist.get() ||
            FAILED(persist->GetIDList(&list)) || !list)
            continue;
        std::wstring fileName;
        std::wstring target;
        if (GetShellItemPath(list, fileName, target) && !target.empty()) {
            // The window hears of every resolved target, whether or not it is taken.
            SendMessageW(m_window, kDroppedTargetMessage, 0, reinterpret_cast<LPARAM>(target.c_str()));
            if (endsWithExe(target)) {
                m_files.push_back(target);
            } else if (IsAppUserModelId(target)) {
                m_files.push_back(target + L"," + displayName);
                SHFILEINFOW info{};
                if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof(info),
                                   SHGFI_PIDL | SHGFI_ICON | SHGFI_SMALLICON | SHGFI_SYSICONINDEX) &&
                    info.hIcon) {
                    // A second tile of the same application replaces the first's icon.
                    if (const auto old = m_icons.find(target); old != m_icons.end() && old->second)
                        DestroyIcon(old->second);
                    // Icons are keyed by the bare model id, while the list entry also carries the
                    // display name.
                    m_icons[target] = info.hIcon;
                }
            } else if (m_owner && m_owner->acceptDroppedFile(target)) {
                m_files.push_back(target);
            }
        }
        // Reached on every path where an id list was obtained, so each list is freed once.
        ILFree(reinterpret_cast<PIDLIST_RELATIVE>(list));
    }
    return !m_files.empty();
}

void AppSyncDragDropHelper::onFiles(const std::list<std::wstring>& files, const std::map<std::wstring, HICON>& icons)
{
    // The owner goes first; a true answer means it took both the files and the icons.
    if (owner() && owner()->onFilesDropped(files, icons))
        return;
    if (g_filesDropped) {
        g_filesDropped(files, icons);
        return;
    }
    // Nobody takes them: the icons end here.
    destroyIcons(icons);
}

DragDropHelper* CreateAppDropTarget()
{
    // Pushed last, so it becomes the target AppDropTarget answers.
    g_appDropTargets.push_back(new AppSyncDragDropHelper());
    return g_appDropTargets.back();
}

void DeleteAppDropTarget(DragDropHelper* target)
{
    const auto found = std::find(g_appDropTargets.begin(), g_appDropTargets.end(), target);
    if (found == g_appDropTargets.end())
        return;
    // Once the newest target is removed, the previous one answers again, still registered. A
    // pointer that is not in the list is left alone.
    g_appDropTargets.erase(found);
    delete target;
}

DragDropHelper* AppDropTarget()
{
    // Null when no target exists, which makes the free functions below do nothing.
    return g_appDropTargets.empty() ? nullptr : g_appDropTargets.back();
}

void RegisterAppDropTarget(HWND window)
{
    if (DragDropHelper* target = AppDropTarget())
        target->registerOn(window);
}

void SetAppDropArea(int left, int top, int right, int bottom)
{
    if (DragDropHelper* target = AppDropTarget())
        target->setArea(left, top, right, bottom);
}

HWND GetInnermostChild(HWND window)
{
    const HWND innermost = InnermostFirstChild(window);
    return innermost ? innermost : window;
}

} // namespace VMK

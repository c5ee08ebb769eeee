/*
 * Declares the shell's COM interfaces for walking and naming shell items, reading shortcuts and
 * showing drag images, plus the GUIDs that select them. A typical path starts at
 * SHGetDesktopFolder and turns a display name into an id list with ParseDisplayName. That list is
 * then bound to an IShellLinkW, or its name is read through GetDisplayNameOf, and finally it is
 * freed with ILFree. Dropped data can become an IShellItemArray, whose items give display names,
 * or id lists through IPersistIDList. Each interface's methods must stay in declared order, since
 * that order is the vtable layout the system objects implement.
 */
#pragma once
// Shell folders and shortcuts: IShellFolder, IShellLinkW and the objects behind them.
#include "combaseapi.h"
#include "objidl.h"
#include "shtypes.h"
#include "unknwn.h"
#include "win32/files.h"

// These are only used through pointers here, so incomplete declarations are enough.
struct IBindCtx;
struct IEnumIDList;

// Bit flags combined with OR. For example, SHGDN_INFOLDER | SHGDN_FORPARSING is 0x8001, the
// parsing name relative to the parent folder.
enum SHGDNF : DWORD {
    SHGDN_NORMAL = 0x0000,
    SHGDN_INFOLDER = 0x0001,
    SHGDN_FOREDITING = 0x1000,
    SHGDN_FORADDRESSBAR = 0x4000,
    SHGDN_FORPARSING = 0x8000,
};
using SFGAOF = ULONG;

// {000214E6-0000-0000-C000-000000000046}
inline constexpr IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {000214F9-0000-0000-C000-000000000046}
inline constexpr IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00021401-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Every method is pure virtual and listed in slot order after IUnknown's three. Inserting,
// removing or reordering one shifts every later slot, so calls land on the wrong function of the
// shell's object.
struct IShellFolder : public IUnknown {
    // A file system path of the machine, or "shell:AppsFolder\<application id>".
    virtual HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND hwnd, IBindCtx* pbc, LPWSTR pszDisplayName, ULONG* pchEaten,
                                                       PIDLIST_RELATIVE* ppidl, ULONG* pdwAttributes) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumObjects(HWND hwnd, DWORD grfFlags, IEnumIDList** ppenumIDList) = 0;
    // IID_IShellLinkW (or IID_IPersistFile) for an item that is a shortcut file.
    virtual HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM lParam, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateViewObject(HWND hwndOwner, REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT cidl, PCUITEMID_CHILD_ARRAY apidl, SFGAOF* rgfInOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND hwndOwner, UINT cidl, PCUITEMID_CHILD_ARRAY apidl, REFIID riid,
                                                    UINT* rgfReserved, void** ppv) = 0;
    // SHGDN_FORPARSING answers the item's parsing name as STRRET_WSTR.
    virtual HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD pidl, SHGDNF uFlags, STRRET* pName) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetNameOf(HWND hwnd, PCUITEMID_CHILD pidl, LPCWSTR pszName, SHGDNF uFlags,
                                                PITEMID_CHILD* ppidlOut) = 0;
};
using LPSHELLFOLDER = IShellFolder*;

// Obtained from CoCreateInstance with CLSID_ShellLink and IID_IShellLinkW, or from BindToObject on
// a shortcut item. The string getters fill caller buffers of cch characters.
struct IShellLinkW : public IUnknown {
    // S_FALSE with an empty path for a shortcut to a shell item that is no file.
    virtual HRESULT STDMETHODCALLTYPE GetPath(LPWSTR pszFile, int cch, WIN32_FIND_DATAW* pfd, DWORD fFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE* ppidl) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE pidl) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(LPWSTR pszName, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPCWSTR pszName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPWSTR pszDir, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCWSTR pszDir) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetArguments(LPWSTR pszArgs, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetArguments(LPCWSTR pszArgs) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHotkey(WORD* pwHotkey) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHotkey(WORD wHotkey) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetShowCmd(int* piShowCmd) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetShowCmd(int iShowCmd) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIconLocation(LPWSTR pszIconPath, int cch, int* piIcon) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetIconLocation(LPCWSTR pszIconPath, int iIcon) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRelativePath(LPCWSTR pszPathRel, DWORD dwReserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE Resolve(HWND hwnd, DWORD fFlags) = 0;
    // A file path, or "shell:AppsFolder\<application id>" for an application's entry.
    virtual HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR pszFile) = 0;
};
using IShellLink = IShellLinkW;
// Only the wide interface is declared, so the unsuffixed names always map onto it.
#define IID_IShellLink IID_IShellLinkW

// Gives the root of the shell namespace. The returned folder holds a reference that the caller
// gives back with Release.
HRESULT WINAPI SHGetDesktopFolder(IShellFolder** ppshf);
// Frees the id lists handed out by ParseDisplayName, IShellLinkW::GetIDList and
// IPersistIDList::GetIDList.
void WINAPI ILFree(PIDLIST_RELATIVE pidl);

// ---- Shell items ----
enum SIGDN : int {
    SIGDN_NORMALDISPLAY = 0,
    // The enum's base type is int, but these values exceed INT_MAX, so each literal is cast. As an
    // int, 0x80018001 reads as a negative number while its bit pattern is kept.
    SIGDN_PARENTRELATIVEPARSING = static_cast<int>(0x80018001),
    SIGDN_DESKTOPABSOLUTEPARSING = static_cast<int>(0x80028000),
    SIGDN_FILESYSPATH = static_cast<int>(0x80058000),
};
using SICHINTF = DWORD;
// Declared only to name parameter types of the item interfaces below.
struct IEnumShellItems;
struct IPropertyStore;
struct IPropertyDescriptionList;
struct IDataObject;
enum GETPROPERTYSTOREFLAGS : int { GPS_DEFAULT = 0 };
enum SIATTRIBFLAGS : int { SIATTRIBFLAGS_AND = 1, SIATTRIBFLAGS_OR = 2 };
using REFPROPERTYKEY = const GUID&;

// {43826D1E-E718-42EE-BC55-A1E261C37BFE}
inline constexpr IID IID_IShellItem = {0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};
// {B63EA76D-1F85-456F-A19C-48159EFA858B}
inline constexpr IID IID_IShellItemArray = {0xB63EA76D, 0x1F85, 0x456F, {0xA1, 0x9C, 0x48, 0x15, 0x9E, 0xFA, 0x85, 0x8B}};
// {1079ACFC-29BD-11D3-8E0D-00C04F6837D5}
inline constexpr IID IID_IPersistIDList = {0x1079ACFC, 0x29BD, 0x11D3, {0x8E, 0x0D, 0x00, 0xC0, 0x4F, 0x68, 0x37, 0xD5}};

// The methods follow IUnknown's in vtable order. GetDisplayName with SIGDN_FILESYSPATH answers a
// file system path, and fails for items that have none.
struct IShellItem : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx* pbc, REFGUID bhid, REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParent(IShellItem** ppsi) = 0;
    // The text is the caller's: CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE GetDisplayName(SIGDN sigdnName, LPWSTR* ppszName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributes(SFGAOF sfgaoMask, SFGAOF* psfgaoAttribs) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(IShellItem* psi, SICHINTF hint, int* piOrder) = 0;
};

// Items are read by index: GetCount gives n, then GetItemAt takes 0 through n-1. Each returned
// item carries a reference that the caller releases.
struct IShellItemArray : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx* pbc, REFGUID bhid, REFIID riid, void** ppvOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyStore(GETPROPERTYSTOREFLAGS flags, REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyDescriptionList(REFPROPERTYKEY keyType, REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributes(SIATTRIBFLAGS AttribFlags, SFGAOF sfgaoMask, SFGAOF* psfgaoAttribs) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount(DWORD* pdwNumItems) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemAt(DWORD dwIndex, IShellItem** ppsi) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumItems(IEnumShellItems** ppenumShellItems) = 0;
};

// The item's id list (the caller's: ILFree); fails for an item that has none.
struct IPersistIDList : public IPersist {
    // SetIDList points the object at an item; GetIDList hands back a copy of its list for the
    // caller to free.
    virtual HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE pidl) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE* ppidl) = 0;
};

// Exported by shell32.dll.
HRESULT WINAPI SHCreateShellItemArrayFromDataObject(IDataObject* pdo, REFIID riid, void** ppv);

// ---- The shell's drag images ----
// {4657278A-411B-11D2-839A-00C04FD918D0}
inline constexpr CLSID CLSID_DragDropHelper = {0x4657278A, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
// {4657278B-411B-11D2-839A-00C04FD918D0}
inline constexpr IID IID_IDropTargetHelper = {0x4657278B, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};

// Mirrors the drop target's own callbacks. The target calls DragEnter, then DragOver as the
// pointer moves, then either DragLeave or Drop, so the helper's image follows the drag and is
// removed when it ends.
struct IDropTargetHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE DragEnter(HWND hwndTarget, IDataObject* pDataObject, POINT* ppt, DWORD dwEffect) = 0;
    virtual HRESULT STDMETHODCALLTYPE DragLeave() = 0;
    virtual HRESULT STDMETHODCALLTYPE DragOver(POINT* ppt, DWORD dwEffect) = 0;
    virtual HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObject, POINT* ppt, DWORD dwEffect) = 0;
    // Hides or shows the drag image without ending the drag.
    virtual HRESULT STDMETHODCALLTYPE Show(BOOL fShow) = 0;
};

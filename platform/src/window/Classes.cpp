// Window classes of this process.
#include "WindowClasses.h"

#include <sim/Text.h>

#include <cwchar>

namespace win32::window {
namespace {

// The name a class argument stands for: a string, or an atom in its low word.
std::optional<std::wstring> classNameOf(LPCWSTR nameOrAtom)
{
    // A null argument names nothing, so a lookup made with it finds no class.
    if (!nameOrAtom)
        return std::nullopt;
    // IS_INTRESOURCE holds for values below 0x10000; such a value is an atom, turned back into its
    // name through atomName, so a class is found by either form.
    if (IS_INTRESOURCE(nameOrAtom))
        return atomName(static_cast<UINT>(reinterpret_cast<uintptr_t>(nameOrAtom)));
    return std::wstring(nameOrAtom);
}

} // namespace

// It walks state().classes, so callers here hold kernel::lock() while calling it; names are
// compared with sim::equalsNoCase.
std::shared_ptr<WindowClass> findClassLocked(LPCWSTR nameOrAtom, HINSTANCE instance)
{
    const auto name = classNameOf(nameOrAtom);
    if (!name)
        return nullptr;
    // The fallback when no class of the name belongs to this instance.
    std::shared_ptr<WindowClass> anyInstance;
    for (const auto& candidate : state().classes) {
        if (!sim::equalsNoCase(candidate->name, *name))
            continue;
        if (candidate->instance == instance)
            return candidate;
        // The first class of the name seen is kept, and any later CS_GLOBALCLASS one replaces it:
        // with [A of instance 1, B of instance 2, global] and instance 3, B is returned.
        if (candidate->style & CS_GLOBALCLASS || !anyInstance)
            anyInstance = candidate;
    }
    return anyInstance;
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

// Class names given as atoms, empty names and negative extra byte counts are refused, as is any
// cbSize but the extended structure's.
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || !*windowClass->lpszClassName || windowClass->cbClsExtra < 0 ||
        windowClass->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring name = windowClass->lpszClassName;
    // The atom is obtained before kernel::lock() is taken; a zero atom ends registration without
    // an error set here.
    const UINT atom = registerAtom(name);
    if (!atom)
        return 0;
    std::lock_guard guard(kernel::lock());
    // A name clashes with a class of the same instance, or with a CS_GLOBALCLASS one of any
    // instance: "edit" from a program's instance fails while a global "Edit" exists.
    for (const auto& existing : state().classes) {
        if (sim::equalsNoCase(existing->name, name) &&
            (existing->instance == windowClass->hInstance || (existing->style & CS_GLOBALCLASS))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto created = std::make_shared<WindowClass>();
    created->name = name;
    created->atom = static_cast<ATOM>(atom);
    created->style = windowClass->style;
    created->procedure = windowClass->lpfnWndProc;
    created->classExtra = windowClass->cbClsExtra;
    created->windowExtra = windowClass->cbWndExtra;
    created->instance = windowClass->hInstance;
    created->icon = windowClass->hIcon;
    created->smallIcon = windowClass->hIconSm;
    created->cursor = windowClass->hCursor;
    created->background = windowClass->hbrBackground;
    // A menu given as a resource number is not kept, so GetClassInfoExW reports no menu for it.
    if (windowClass->lpszMenuName && !IS_INTRESOURCE(windowClass->lpszMenuName))
        created->menuName = windowClass->lpszMenuName;
    state().classes.push_back(created);
    return created->atom;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // WNDCLASSW lacks cbSize and hIconSm, so the copy supplies the size that RegisterClassExW
    // checks and a null small icon.
    const WNDCLASSEXW extended{sizeof(WNDCLASSEXW),      windowClass->style,         windowClass->lpfnWndProc,
                               windowClass->cbClsExtra,  windowClass->cbWndExtra,    windowClass->hInstance,
                               windowClass->hIcon,       windowClass->hCursor,       windowClass->hbrBackground,
                               windowClass->lpszMenuName, windowClass->lpszClassName, nullptr};
    return RegisterClassExW(&extended);
}

// The class is chosen by findClassLocked's rules, so without one of this instance another
// instance's class of the name can be removed.
BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance)
{
    std::lock_guard guard(kernel::lock());
    auto found = findClassLocked(className, instance);
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class still counting windows stays registered.
    if (found->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // Only the list's shared pointer is dropped; holders of another keep the object.
    std::erase(state().classes, found);
    return TRUE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(kernel::lock());
    auto found = findClassLocked(className, instance);
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    windowClass->style = found->style;
    windowClass->lpfnWndProc = found->procedure;
    windowClass->cbClsExtra = found->classExtra;
    windowClass->cbWndExtra = found->windowExtra;
    windowClass->hInstance = found->instance;
    windowClass->hIcon = found->icon;
    windowClass->hCursor = found->cursor;
    windowClass->hbrBackground = found->background;
    windowClass->lpszMenuName = found->menuName.empty() ? nullptr : found->menuName.c_str();
    // Both name pointers point into the stored class's own strings, not into copies; cbSize is
    // never written.
    windowClass->lpszClassName = found->name.c_str();
    windowClass->hIconSm = found->smallIcon;
    // Returned as the BOOL; nonzero, since registration refuses a zero atom.
    return found->atom;
}

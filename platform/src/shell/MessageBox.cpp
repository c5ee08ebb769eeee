// MessageBoxW: the machine's user answers (as a test scripted), and the box is recorded.
#include <windows.h>

#include <sim/MessageBoxes.h>

#include <vector>

namespace {

// The buttons of each kind of box, in order.
std::vector<int> buttons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

} // namespace

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    if ((type & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::vector<int> choices = buttons(type);
    const size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    const int defaultAnswer = choices[defaultIndex < choices.size() ? defaultIndex : 0];

    sim::MessageBoxRecord box;
    box.owner = reinterpret_cast<uintptr_t>(owner);
    box.text = text ? text : L"";
    box.caption = caption ? caption : L"Error"; // Windows' caption when none is given
    box.type = type;
    return sim::Machine::current().component<sim::MessageBoxes>().show(std::move(box), defaultAnswer);
}

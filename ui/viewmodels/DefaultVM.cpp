/*
 * Answers the page's general information requests: the program version text, whether support and
 * update links are configured, and a display-lockdown query. Each answer is a JSON object named
 * after its member; the display object is left to a derived view model.
 */
#include "DefaultVM.h"

#include "JsonHelper.h"

#include "presenter/CurrentProduct.h"
#include "presenter/MemberName.h"

#include <ProgramVersion.h>
#include <SupportLinks.h>

#include <windows.h>

namespace VMK {

DefaultVM::DefaultVM(IBasicPresenter* presenter) : ViewModelBase(presenter) {}

bool DefaultVM::getData(std::wstring member, std::wstring& out)
{
    if (isMember(member, L"info.prod_version")) {
        JsonHelper json(L"info.prod_version");
        json.AddValue(L"value", ProgramVersionText(currentStorage()));
        return json.toString(out);
    }
    if (isMember(member, L"info.display"))
        return getDisplayJson(out);
    if (isMember(member, L"info.links")) {
        // The About page offers only the links that lead somewhere.
        JsonHelper json(L"info.links");
        json.addInt(L"support", SupportUrlConfigured() ? 1 : 0);
        json.addInt(L"update", UpgradeUrlConfigured() ? 1 : 0);
        return json.toString(out);
    }
    return false;
}

bool DefaultVM::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    // The member only has to contain ".getinfo" anywhere, but the argument must match exactly.
    if (member.find(L".getinfo") != std::wstring::npos && arguments == L"display_lockeddown") {
        out = L"0";
        return true;
    }
    return false;
}

// The base view model has no display to describe: it empties the reply and answers false.
bool DefaultVM::getDisplayJson(std::wstring& out)
{
    out.clear();
    return false;
}

} // namespace VMK

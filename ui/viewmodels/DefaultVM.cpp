#include "DefaultVM.h"

#include "JsonHelper.h"

#include "presenter/CurrentProduct.h"
#include "presenter/MemberName.h"

#include <windows.h>

namespace VMK {

DefaultVM::DefaultVM(IBasicPresenter* presenter) : ViewModelBase(presenter) {}

bool DefaultVM::getData(std::wstring member, std::wstring& out)
{
    if (isMember(member, L"info.prod_version")) {
        std::wstring version;
        if (IStorage* storage = currentStorage())
            storage->getString(IStorage::kMachineScope, L"Version", version);
        JsonHelper json(L"info.prod_version");
        json.AddValue(L"value", version);
        return json.toString(out);
    }
    if (isMember(member, L"info.display"))
        return getDisplayJson(out);
    return false;
}

bool DefaultVM::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    if (member.find(L".getinfo") != std::wstring::npos && arguments == L"display_lockeddown") {
        out = L"0";
        return true;
    }
    return false;
}

bool DefaultVM::getDisplayJson(std::wstring& out)
{
    out.clear();
    return false;
}

} // namespace VMK

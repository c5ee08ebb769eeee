#include "PivotVM_TAVO.h"

#include "JsonHelper.h"

#include "presenter/IBasicPresenter.h"
#include "presenter/MemberName.h"

#include <DataEventArgs.h>
#include <IPivot.h>
#include <IPivot2.h>
#include <IPlugin.h>

namespace VMK {
namespace {

// The pages read 0 from the event and 255 on request for the same "not available".
constexpr int kNotAvailableInEvent = 0;
constexpr const wchar_t* kAutoPivotChangedKey = L"enable_auto_pivot_changed";

} // namespace

PivotVM_TAVO::~PivotVM_TAVO()
{
    listener().unsubscribeAll();
}

bool PivotVM_TAVO::getData(std::wstring member, std::wstring& out)
{
    auto* brand = dynamic_cast<IPivot2*>(pivot());
    if (!brand)
        return PivotVM::getData(member, out);
    if (isMember(member, L"osd_en_auto")) {
        JsonHelper json = listedJson(L"pivot.osd_en_auto");
        json.addInt(L"value", brand->isAutoPivotSupported(kCurrentDisplay) ? 1 : kNotAvailable);
        return json.toString(out);
    }
    if (isMember(member, L"orient"))
        return orientJson(brand->getAutoPivotAngle(kCurrentDisplay), out);
    return PivotVM::getData(member, out);
}

void PivotVM_TAVO::onDataEvent(int publisher, DataEventArgs* args)
{
    auto* brand = dynamic_cast<IPivot2*>(pivot());
    if (publisher != kPivotPluginId || !args || args->key != kAutoPivotChangedKey || !brand || !presenter())
        return;
    JsonHelper json = listedJson(L"pivot.osd_en_auto");
    json.addInt(L"value", brand->isAutoPivotSupported(kCurrentDisplay) ? 1 : kNotAvailableInEvent);
    sendToPage(json);
}

} // namespace VMK

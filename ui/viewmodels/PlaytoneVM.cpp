#include "PlaytoneVM.h"

#include "ColourModeFileDialog.h"
#include "JsonHelper.h"

#include "presenter/IBasicPresenter.h"
#include "presenter/MemberName.h"

#include <DataEventArgs.h>
#include <IDdc.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <Playtone.h>

#include <cwchar>
#include <list>

namespace VMK {
namespace {

constexpr int kCurrentDisplay = 0;
constexpr int kCurrentColourMode = -1;
constexpr const wchar_t* kSettingsReadKey = L"evt.playtone.update";
// The notice carries the progress of the reading, which is complete when it is sent.
constexpr int kReadComplete = 100;

} // namespace

PlaytoneVM::PlaytoneVM(IBasicPresenter* presenter) : ViewModelBase(presenter, L"playtone") {}

PlaytoneVM::~PlaytoneVM()
{
    listener().unsubscribeAll();
}

void PlaytoneVM::init(IProduct* product)
{
    if (!product)
        return;
    m_playtone = dynamic_cast<Playtone*>(product->getPlugin(kPresetPluginId));
    m_ddc = dynamic_cast<IDdc*>(product->getPlugin(kDdcPluginId));
    listener().subscribe(product, kPresetPluginId, static_cast<IDataEvent*>(this));
}

bool PlaytoneVM::readsDdc(const std::wstring&)
{
    return true;
}

bool PlaytoneVM::colourModesListed()
{
    std::list<int> values;
    return m_playtone && m_ddc && m_ddc->getVcpValues(kCurrentDisplay, Playtone::kColorModeCode, values);
}

bool PlaytoneVM::getData(std::wstring member, std::wstring& out)
{
    if (!isMember(member, L"supported"))
        return false;
    JsonHelper json(L"playtone.supported");
    json.addInt(L"value", colourModesListed() ? 1 : 0);
    return json.toString(out);
}

bool PlaytoneVM::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    if (isMember(member, L"getinfo")) {
        if (arguments != L"supported")
            return false;
        out = colourModesListed() ? L"1" : L"0";
        return true;
    }
    if (!m_playtone)
        return false;
    if (isMember(member, L"reset")) {
        const int mode = arguments.empty() ? kCurrentColourMode
                                           : static_cast<int>(std::wcstol(arguments.c_str(), nullptr, 10));
        return m_playtone->reset(mode);
    }
    if (isMember(member, L"update"))
        return m_playtone->update();
    if (isMember(member, L"export")) {
        // The dialog shows even where the monitor keeps no colour modes; the export refuses then.
        const std::optional<std::wstring> path = askColourModeExportPath(arguments);
        return path && m_playtone->exportTo(*path);
    }
    if (isMember(member, L"import")) {
        const std::optional<std::wstring> path = askColourModeImportPath();
        return path && colourModesListed() && m_playtone->importFrom(*path);
    }
    return false;
}

void PlaytoneVM::onDataEvent(int publisher, DataEventArgs* args)
{
    if (publisher != kPresetPluginId || !args || args->key != kSettingsReadKey || !presenter())
        return;
    JsonHelper json(kSettingsReadKey);
    json.addInt(L"value", kReadComplete);
    sendToPage(json);
}

} // namespace VMK

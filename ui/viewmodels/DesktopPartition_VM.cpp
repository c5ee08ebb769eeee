/*
 * Connects the page's "dp" members to the desktop partition plug-in: the current screen's layout
 * and on/off switch, the grid commands, and the plug-in's events turned into JSON updates for the
 * page. init() must run first, or every get, set and call answers false. Numbers from the page
 * pass through pageNumber(), and layout save outcomes go out as "dp.save_refused" notices.
 */
#include "DesktopPartition_VM.h"

#include "JsonHelper.h"
#include "LayoutSaveNotice.h"

#include <DataEventArgs.h>
#include <DesktopPartitonPlugin.h>
#include <IDesktopPartition.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <PartitionChangedEventArgs.h>
#include <PartitionSaveArgs.h>

#include <climits>
#include <cwchar>

namespace VMK {

DesktopPartition_VM::DesktopPartition_VM(IBasicPresenter* presenter) : ViewModelBase(presenter, L"dp") {}

DesktopPartition_VM::~DesktopPartition_VM()
{
    // Leaving the bus first keeps an event from reaching an object whose members are being
    // destroyed.
    listener().unsubscribeAll();
}

void DesktopPartition_VM::init(IProduct* product)
{
    if (!product)
        return;
    m_displays = dynamic_cast<IDisplay*>(product->getPlugin(kDisplaysPluginId));
    m_partition = dynamic_cast<IDesktopPartition*>(product->getPlugin(kPartitionPluginId));
    // Only the partition plug-in's events are subscribed; onDataEvent drops those of any other
    // publisher.
    listener().subscribe(product, kPartitionPluginId, static_cast<IDataEvent*>(this));
}

// wcstoll takes leading whitespace, a sign and digits, and gives 0 when there is no number. For
// example, "12abc" gives 12, and "99999999999" gives INT_MAX (2147483647).
int DesktopPartition_VM::pageNumber(const std::wstring& text)
{
    // Clamped, so that a long run of digits means the same on every build.
    const long long number = std::wcstoll(text.c_str(), nullptr, 10);
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

bool DesktopPartition_VM::getData(std::wstring member, std::wstring& out)
{
    if (!m_partition)
        return false;
    if (member == L"partition") {
        JsonHelper json(L"dp.partition");
        json.addInt(L"value", m_partition->getLayout(kCurrentScreen));
        json.toString(out);
    } else if (member == L"en_dp") {
        JsonHelper json(L"dp.en_dp");
        json.addInt(L"value", m_partition->isEnabled() ? 1 : 0);
        json.toString(out);
    } else if (member == L"save_refused") {
        // Only the concrete plug-in records its last save; any other implementation is reported as
        // having written it.
        auto* plugin = dynamic_cast<DesktopPartitonPlugin*>(m_partition);
        saveNotice(plugin != nullptr ? plugin->lastSave() : SaveAnswer::written()).toString(out);
    }
    return false;
}

JsonHelper DesktopPartition_VM::saveNotice(const SaveAnswer& answer)
{
    JsonHelper json(L"dp.save_refused");
    json.AddValue(L"value", layoutSaveNotice(answer));
    return json;
}

bool DesktopPartition_VM::setData(std::wstring member, const std::wstring& value)
{
    if (!m_partition)
        return false;
    if (member == L"partition")
        m_partition->setLayout(kCurrentScreen, pageNumber(value));
    else if (member == L"en_dp")
        m_partition->setEnabled(pageNumber(value) != 0);
    return false;
}

bool DesktopPartition_VM::call(std::wstring member, const std::wstring& arguments, std::wstring&)
{
    if (!m_partition)
        return false;
    if (member == L"identify")
        m_partition->showGrids();
    else if (member == L"customize")
        m_partition->editGrids(kCurrentScreen);
    else if (member == L"set_partition")
        m_partition->setLayout(kCurrentScreen, pageNumber(arguments));
    return false;
}

void DesktopPartition_VM::onDataEvent(int publisher, DataEventArgs* args)
{
    if (publisher != kPartitionPluginId || !args)
        return;
    if (args->key == L"partition_changed") {
        const auto* changed = dynamic_cast<PartitionChangedEventArgs*>(args);
        // Only a change on the screen the page shows reaches it; a monitor of 0 or a missing
        // display plug-in drops the event.
        if (!changed || changed->monitor == 0 || !m_displays ||
            m_displays->getScreenId(changed->monitor) != m_displays->getCurrentScreen())
            return;
        JsonHelper json(L"dp.partition");
        json.addInt(L"value", changed->layout);
        json.addInt(L"disp", changed->monitor);
        sendToPage(json);
    } else if (args->key == L"dp_on_off") {
        if (!m_partition)
            return;
        JsonHelper json(L"dp.en_dp");
        json.addInt(L"value", m_partition->isEnabled() ? 1 : 0);
        sendToPage(json);
    } else if (args->key == L"dp_changed") {
        pushFlag(L"dp.evt_refresh");
    } else if (args->key == L"dp_custom_saved") {
        pushFlag(L"dp.save_partition");
    } else if (const auto* told = dynamic_cast<PartitionSaveArgs*>(args)) {
        sendToPage(saveNotice(told->answer));
    }
}

// A flag event carries nothing but its name, with value 1 and supported 1.
void DesktopPartition_VM::pushFlag(const wchar_t* name)
{
    JsonHelper json(name);
    json.addInt(L"value", 1);
    json.addInt(L"supported", 1);
    sendToPage(json);
}

} // namespace VMK

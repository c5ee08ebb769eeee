#include "DDC_VM.h"

#include "JsonHelper.h"

#include "presenter/IBasicPresenter.h"
#include "presenter/MemberName.h"

#include <ColorUtilityServices.h>
#include <DdcSupportEventArgs.h>
#include <DebugPrint.h>
#include <GammaRampRefusedEventArgs.h>
#include <GammaSaveFailedEventArgs.h>
#include <DdcWriteRefusedEventArgs.h>
#include <IDdc.h>
#include <IDdcSupport.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IStorage.h>
#include <IVMKThread.h>
#include <VcpEventArgs.h>
#include <VcpValueRule.h>

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <iterator>

namespace VMK {
namespace {

constexpr int kVcpVersion = 0xDF;
constexpr int kVcpBrightness = 0x10;
constexpr int kVcpColourPreset = 0x14;
constexpr int kRefreshPosted = 1;
constexpr int kRefreshInBackground = 0;

// Case-insensitive prefix test; `rest` receives what follows the prefix.
bool startsWith(const std::wstring& member, const wchar_t* prefix, std::wstring& rest)
{
    const size_t length = std::wcslen(prefix);
    if (member.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::towlower(member[i]) != std::towlower(prefix[i]))
            return false;
    }
    rest = member.substr(length);
    return true;
}

} // namespace

DDC_VM::DDC_VM(IBasicPresenter* presenter) : ViewModelBase(presenter) {}

DDC_VM::~DDC_VM()
{
    listener().unsubscribeAll();
}

void DDC_VM::init(IProduct* product, IStorage* storage)
{
    m_storage = storage;
    if (!product)
        return;
    m_ddcPlugin = product->getPlugin(kDdcPluginId);
    m_ddc = dynamic_cast<IDdc*>(m_ddcPlugin);
    m_ddcSupport = dynamic_cast<IDdcSupport*>(m_ddcPlugin);
    m_displays = dynamic_cast<IDisplay*>(product->getPlugin(kDisplaysPluginId));
    m_gdi = dynamic_cast<IGdi*>(product->getPlugin(kGammaPluginId));
    listener().subscribe(product, kDdcPluginId, static_cast<IDataEvent*>(this));
    listener().subscribe(product, kDdcPluginId, static_cast<IPluginEvent*>(this));
    listener().subscribe(product, kGammaPluginId, static_cast<IDataEvent*>(this));
    // The page opens at start while the plug-in still enumerates, whose event came before this
    // view model: its members are held back until the plug-in runs. Looked at again once held,
    // so that a start that ended in between (its event already handled) frees them.
    IBasicPresenter* page = presenter();
    if (page && m_ddcPlugin && m_ddcPlugin->getState() == kPluginStarting) {
        page->setRestricted(true);
        if (m_ddcPlugin->getState() == kPluginRunning)
            page->setRestricted(false);
    }
}

bool DDC_VM::servedByGamma(int display)
{
    if (!m_gdi || !m_ddcSupport || !m_ddcPlugin || m_ddcPlugin->getState() != kPluginRunning ||
        m_ddcSupport->isDdcSupported(display))
        return false;
    int type = 0;
    int maximum = 0;
    int current = 0;
    return m_gdi->getVcp(display, kVcpBrightness, type, maximum, current);
}

bool DDC_VM::servedByGammaForPage(int display)
{
    if (!servedByGamma(display))
        return false;
    m_ddcSupport->requestLook(display, nullptr);
    return true;
}

int DDC_VM::number(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

std::list<int> DDC_VM::parseIntList(const std::wstring& text)
{
    std::list<int> numbers;
    size_t start = 0;
    while (start < text.size()) {
        const size_t comma = text.find(L',', start);
        const size_t end = comma == std::wstring::npos ? text.size() : comma;
        numbers.push_back(number(text.substr(start, end - start)));
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return numbers;
}

bool DDC_VM::readsDdc(const std::wstring& member)
{
    return !isMember(member, L"enumeration") && !isMember(member, L"batch_get_disps") &&
           !isMember(member, L"batch_set_disps");
}

int DDC_VM::displayIdAt(int index)
{
    std::list<DisplayInfo> records;
    if (index <= 0 || !m_displays || !m_displays->getActiveDisplayInfos(records) ||
        static_cast<size_t>(index) > records.size())
        return -1;
    return static_cast<int>(std::next(records.begin(), index - 1)->displayId);
}

int DDC_VM::displayIndexOf(int display)
{
    std::list<DisplayInfo> records;
    if (display == 0 || !m_displays || !m_displays->getActiveDisplayInfos(records))
        return 0;
    int index = 1;
    for (const DisplayInfo& record : records) {
        if (static_cast<int>(record.displayId) == display)
            return index;
        ++index;
    }
    return 0;
}

void DDC_VM::indicesToDisplayIds(std::list<int>& list)
{
    for (int& entry : list)
        entry = displayIdAt(entry);
}

bool DDC_VM::listsCode(int display, int code)
{
    std::list<int> values;
    return m_ddc && m_ddc->getVcpValues(display, code, values);
}

bool DDC_VM::getVcpJson(int display, int code, std::wstring& out)
{
    return vcpJson(display, code, false, nullptr, out);
}

bool DDC_VM::gammaVcpJson(int display, int code, std::wstring& out)
{
    JsonHelper json(L"ddc.vcp" + std::to_wstring(code));
    json.addInt(L"disp", displayIndexOf(display));
    std::list<int> values;
    int type = 0;
    int maximum = 0;
    int current = 0;
    const bool listed = gammaValues(display, code, values) && m_gdi->getVcp(display, code, type, maximum, current);
    json.addInt(L"supported", listed ? 1 : 0);
    if (listed) {
        json.addInt(L"value", current);
        if (values.empty()) {
            json.addInt(L"min", type);
            json.addInt(L"max", maximum);
        } else {
            json.addIntList(L"values", values);
        }
    }
    return json.toString(out);
}

bool DDC_VM::gammaValues(int display, int code, std::list<int>& values)
{
    if (!m_gdi->getVcpValues(display, code, &values))
        return false;
    if (code == kVcpColourPreset && !values.empty()) {
        for (int user : {11, 12, 13}) {
            if (std::find(values.begin(), values.end(), user) == values.end())
                values.push_back(user);
        }
    }
    return true;
}

bool DDC_VM::displayJson(std::wstring& out)
{
    JsonHelper json(L"ddc.display");
    const int current = m_displays ? static_cast<int>(m_displays->getCurrentDisplay()) : 0;
    json.addInt(L"disp", displayIndexOf(current));
    json.addInt(L"ddc", m_ddcSupport && m_ddcSupport->isDdcSupported(0) ? 1 : 0);
    json.addInt(L"gamma", servedByGammaForPage(0) ? 1 : 0);
    return json.toString(out);
}

bool DDC_VM::vcpJson(int display, int code, bool alsoListed, int (*mapValue)(int), std::wstring& out)
{
    if (servedByGammaForPage(display))
        return gammaVcpJson(display, code, out);
    JsonHelper json(L"ddc.vcp" + std::to_wstring(code));
    json.addInt(L"disp", displayIndexOf(display));
    std::list<int> values;
    const bool listed = (m_ddc && m_ddc->getVcpValues(display, code, values)) || alsoListed;
    json.addInt(L"supported", listed ? 1 : 0);
    if (listed) {
        int type = 0;
        int maximum = 0;
        int current = 0;
        if (!knownValue(display, code, type, maximum, current)) {
            // No live control at 0: the page shows that the monitor has not answered.
            json.addInt(L"answered", 0);
            if (!values.empty())
                json.addIntList(L"values", values);
            return json.toString(out);
        }
        // The monitor answered with a value it cannot have: a control to set, without a value.
        if (current == VcpEventArgs::kUnknown)
            json.addInt(L"known", 0);
        else
            json.addInt(L"value", mapValue ? mapValue(current) : current);
        if (values.empty()) {
            json.addInt(L"min", type);
            json.addInt(L"max", maximum);
        } else {
            json.addIntList(L"values", values);
        }
    } else if (m_ddcSupport && m_ddcSupport->isBeingEnumerated(display)) {
        // Its capabilities are still being read: the page says so rather than that it lacks the
        // control, and reads it again once the plug-in announces that it runs.
        json.addInt(L"reading", 1);
    }
    return json.toString(out);
}

bool DDC_VM::knownValue(int display, int code, int& type, int& maximum, int& current)
{
    if (!m_ddc)
        return false;
    if (!m_ddcSupport) {
        m_ddc->queryVcp(display, code, type, maximum, current);
        return true;
    }
    if (m_ddcSupport->knownVcp(display, code, type, maximum, current))
        return true;
    std::shared_ptr<WorkOperation> token;
    m_ddc->getVcp(display, code, type, maximum, current, &token, IVMKThread::kPostPriority);
    return false;
}

bool DDC_VM::getData(std::wstring member, std::wstring& out)
{
    std::wstring rest;
    if (startsWith(member, L"vcp.", rest)) {
        const size_t dot = rest.rfind(L'.');
        const int index = number(dot == std::wstring::npos ? rest : rest.substr(0, dot));
        const int code = number(dot == std::wstring::npos ? rest : rest.substr(dot + 1));
        const int display = displayIdAt(index);
        return display != -1 && getVcpJson(display, code, out);
    }
    if (startsWith(member, L"vcp", rest))
        return getVcpJson(0, number(rest), out);
    if (startsWith(member, L"cap", rest)) {
        JsonHelper json(L"ddc." + member);
        std::list<int> values;
        const bool listed = m_ddc && m_ddc->getVcpValues(0, number(rest), values);
        json.addInt(L"supported", listed ? 1 : 0);
        if (!values.empty())
            json.addIntList(L"values", values);
        return json.toString(out);
    }
    if (isMember(member, L"supported")) {
        JsonHelper json(L"ddc.supported");
        json.addInt(L"supported", 1);
        json.addInt(L"value", listsCode(0, kVcpVersion) ? 1 : 0);
        return json.toString(out);
    }
    if (isMember(member, L"display"))
        return displayJson(out);
    if (isMember(member, L"enumeration")) {
        JsonHelper json(L"ddc.enumeration");
        json.addInt(L"value", m_ddcPlugin && m_ddcPlugin->getState() == kPluginRunning ? 1 : 0);
        return json.toString(out);
    }
    if (startsWith(member, L"batch", rest)) {
        const int code = number(rest);
        std::list<DisplayInfo> records;
        if (m_displays)
            m_displays->getActiveDisplayInfos(records);
        std::list<int> indexes;
        int index = 1;
        for (const DisplayInfo& record : records) {
            if (listsCode(static_cast<int>(record.displayId), code))
                indexes.push_back(index);
            ++index;
        }
        JsonHelper json(L"ddc." + member);
        json.addIntList(L"values", indexes);
        return json.toString(out);
    }
    return false;
}

bool DDC_VM::setData(std::wstring member, const std::wstring& value)
{
    return writeMember(member, value);
}

bool DDC_VM::writeMember(const std::wstring& member, const std::wstring& value)
{
    std::wstring rest;
    int display = 0;
    int code = 0;
    if (startsWith(member, L"vcp.", rest)) {
        const size_t dot = rest.rfind(L'.');
        display = displayIdAt(number(dot == std::wstring::npos ? rest : rest.substr(0, dot)));
        code = number(dot == std::wstring::npos ? rest : rest.substr(dot + 1));
        if (display == -1)
            return false;
    } else if (startsWith(member, L"vcp", rest)) {
        code = number(rest);
    } else {
        return false;
    }
    const bool gammaServed = servedByGammaForPage(display);
    if (!m_ddc && !gammaServed)
        return false;
    const ValueCheck check = checkValue(display, code, value, gammaServed);
    if (!check.accepted) {
        tellRefused(L"ddc." + member, value, check.reason);
        return false;
    }
    bool written = false;
    if (gammaServed) {
        // An unchanged value is no change for the emulation, but it is what the page asked for.
        int type = 0;
        int maximum = 0;
        int current = 0;
        written = m_gdi->setVcp(display, code, check.value) ||
                  (m_gdi->getVcp(display, code, type, maximum, current) && current == check.value);
        // Should a look under way find the monitor speaking DDC/CI, it gets the value too.
        if (written)
            m_ddcSupport->keepForMonitor(display, code, check.value);
    } else {
        written = writeChecked(display, code, check);
    }
    notifyDdcChanged();
    return written;
}

bool DDC_VM::writeChecked(int display, int code, const ValueCheck& check)
{
    // Checked while the monitor was being read: should its reading have ended since, the plug-in
    // checks it against what the monitor turned out to take before anything is sent.
    if (check.notKnownYet && m_ddcSupport)
        return m_ddcSupport->setVcpCheckedOnceKnown(display, code, check.value, nullptr);
    return m_ddc->setVcp(display, code, check.value, nullptr);
}

ValueCheck DDC_VM::checkValue(int display, int code, const std::wstring& text, bool gammaServed)
{
    if (!gammaServed) {
        const ValueCheck check = checkVcpValue(*m_ddc, display, code, text);
        // The plug-in holds it until the monitor's enumeration ends, and checks it then.
        if (check.notKnownYet)
            DebugPrint(L"[DDC_VM] VCP 0x%02X = %d of display 0x%x waits for the monitor's capabilities\n", code,
                       check.value, display);
        return check;
    }
    // The emulation's controls by the same rule: its listed values, else 0 to its maximum.
    VcpControlRange range;
    int type = 0;
    int current = 0;
    range.listed = gammaValues(display, code, range.values) && m_gdi->getVcp(display, code, type, range.maximum, current);
    return checkVcpValue(range, code, text);
}

ValueCheck DDC_VM::checkWritable(int, int code)
{
    return ValueCheck::accept(code);
}

bool DDC_VM::keepWritable(int code, const std::wstring& valueText, std::list<int>& displays)
{
    bool told = false;
    for (auto it = displays.begin(); it != displays.end();) {
        // An index that names no active display is the plug-in's to pass over.
        const ValueCheck check = *it == -1 ? ValueCheck::accept(code) : checkWritable(*it, code);
        if (check.accepted) {
            ++it;
            continue;
        }
        if (!told)
            tellRefused(L"ddc.vcp" + std::to_wstring(code), valueText, check.reason);
        told = true;
        it = displays.erase(it);
    }
    return !displays.empty();
}

bool DDC_VM::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    return runCommand(member, arguments, out);
}

bool DDC_VM::runCommand(const std::wstring& command, const std::wstring& arguments, std::wstring& out)
{
    if (isMember(command, L"getinfo")) {
        if (!isMember(arguments, L"supported"))
            return false;
        out = listsCode(0, kVcpVersion) ? L"1" : L"0";
        return true;
    }
    if (isMember(command, L"batch_get_disps")) {
        out.clear();
        return m_storage &&
               m_storage->getString(IStorage::kUserScope, (L"batch_displays_" + arguments).c_str(), out);
    }
    if (isMember(command, L"batch_set_disps")) {
        const size_t comma = arguments.find(L',');
        const std::wstring key = arguments.substr(0, comma);
        const std::wstring value = comma == std::wstring::npos ? std::wstring() : arguments.substr(comma + 1);
        return m_storage && m_storage->setString(IStorage::kUserScope, (L"batch_displays_" + key).c_str(), value);
    }
    if (!m_ddc)
        return false;
    if (isMember(command, L"batch_change_init")) {
        m_ddc->snapshotVcp(number(arguments));
        return true;
    }
    if (isMember(command, L"batch_change_reset")) {
        m_ddc->clearSnapshot();
        return true;
    }
    std::list<int> numbers = parseIntList(arguments);
    if (servedByGammaForPage(0)) {
        // The emulation's factory settings are its neutral setting; its values need no reading.
        if (isMember(command, L"reset") && numbers.empty()) {
            m_gdi->resetDefaults(0);
            notifyDdcChanged();
        } else if (isMember(command, L"update") || isMember(command, L"background_update")) {
            refreshFromGamma(numbers);
        } else if (isMember(command, L"set") && numbers.size() == 2) {
            const std::wstring value = arguments.substr(arguments.find(L',') + 1);
            const ValueCheck check = checkValue(0, numbers.front(), value, true);
            if (!check.accepted) {
                tellRefused(L"ddc.vcp" + std::to_wstring(numbers.front()), value, check.reason);
                return false;
            }
            if (m_gdi->setVcp(0, numbers.front(), check.value))
                m_ddcSupport->keepForMonitor(0, numbers.front(), check.value);
            notifyDdcChanged();
        }
        return false;
    }
    if (isMember(command, L"reset")) {
        // A list left empty would restore the monitor's factory defaults instead.
        const bool named = !numbers.empty();
        for (auto it = numbers.begin(); it != numbers.end();) {
            const ValueCheck check = checkWritable(0, *it);
            if (!check.accepted)
                tellRefused(L"ddc.vcp" + std::to_wstring(*it), L"", check.reason);
            it = check.accepted ? std::next(it) : numbers.erase(it);
        }
        if (named && numbers.empty())
            return false;
        m_ddc->reset(0, numbers);
        notifyDdcChanged();
    } else if (isMember(command, L"update")) {
        m_ddc->refresh(0, numbers, kRefreshPosted);
    } else if (isMember(command, L"background_update")) {
        m_ddc->refresh(0, numbers, kRefreshInBackground);
        OutputDebugStringW((L"\n" + std::wstring(65, L'=') + L"\n").c_str());
    } else if (isMember(command, L"set")) {
        const size_t comma = arguments.find(L',');
        if (numbers.size() == 2 && comma != std::wstring::npos) {
            const std::wstring value = arguments.substr(comma + 1);
            const ValueCheck check = checkValue(0, numbers.front(), value, false);
            if (!check.accepted) {
                tellRefused(L"ddc.vcp" + std::to_wstring(numbers.front()), value, check.reason);
                return false;
            }
            writeChecked(0, numbers.front(), check);
            notifyDdcChanged();
        }
    } else {
        runBatch(command, arguments);
    }
    return false;
}

bool DDC_VM::batchArguments(const std::wstring& arguments, size_t least, size_t leading, int& code, int& second,
                            std::list<int>& displays)
{
    displays = parseIntList(arguments);
    if (displays.size() < least)
        return false;
    code = displays.front();
    displays.pop_front();
    if (leading > 0) {
        second = displays.front();
        displays.pop_front();
    }
    indicesToDisplayIds(displays);
    return true;
}

void DDC_VM::runBatch(const std::wstring& command, const std::wstring& arguments)
{
    int code = 0;
    int second = 0;
    std::list<int> displays;
    if (isMember(command, L"batch_change")) {
        if (!batchArguments(arguments, 3, 1, code, second, displays) || !keepWritable(code, L"", displays))
            return;
        m_ddc->stepVcp(code, second, displays);
    } else if (isMember(command, L"batch_set")) {
        if (!batchArguments(arguments, 3, 1, code, second, displays) ||
            !keepWritable(code, std::to_wstring(second), displays))
            return;
        m_ddc->setVcpAll(code, second, displays);
    } else if (isMember(command, L"batch_update")) {
        // Unlike the reset, an update needs two displays.
        if (batchArguments(arguments, 3, 0, code, second, displays))
            m_ddc->getVcpAll(code, displays);
        return;
    } else if (isMember(command, L"batch_reset")) {
        if (!batchArguments(arguments, 2, 0, code, second, displays) || !keepWritable(code, L"", displays))
            return;
        m_ddc->resetAll(code, displays);
    } else {
        return;
    }
    notifyDdcChanged();
}

void DDC_VM::notifyDdcChanged()
{
    if (IBasicPresenter* page = presenter())
        page->callJs(L"this.ddc_changed", L"1");
}

void DDC_VM::sendUpdate(const std::wstring& json)
{
    if (IBasicPresenter* page = presenter())
        page->update(json);
}

void DDC_VM::addEventKeys(JsonHelper& json, const VcpEventArgs& event, bool withCode, int value,
                          const std::list<int>* fixedValues)
{
    json.addInt(L"supported", 1);
    if (withCode)
        json.addInt(L"vcp", event.code);
    // Unknown with a range: the monitor answered with a value it cannot have.
    const bool ranged = !event.isKnown() && event.maximum != VcpEventArgs::kUnknown;
    if (event.isKnown())
        json.addInt(L"value", value);
    else
        json.addInt(ranged ? L"known" : L"answered", 0);
    json.addInt(L"disp", displayIndexOf(event.display));
    std::list<int> values;
    const bool listed = m_ddc && m_ddc->getVcpValues(event.display, event.code, values);
    json.addInt(L"supported", listed ? 1 : 0);
    if (fixedValues)
        json.addIntList(L"values", *fixedValues);
    else if (!values.empty())
        json.addIntList(L"values", values);
    else if (event.isKnown() || ranged)
        json.addInt(L"max", event.maximum);
}

void DDC_VM::reportRefusedWrite(const DdcWriteRefusedEventArgs& event)
{
    JsonHelper json(L"ddc.write_refused");
    json.addInt(L"vcp", event.code);
    json.addInt(L"value", event.value);
    // A monitor gone for good is no active display ("disp":0): its name says which it was.
    json.addInt(L"disp", displayIndexOf(event.display));
    if (!event.monitor.empty())
        json.AddValue(L"monitor", event.monitor);
    if (!event.reason.empty())
        json.AddValue(L"reason", event.reason);
    std::wstring reply;
    if (json.toString(reply))
        sendUpdate(reply);
}

void DDC_VM::onDdcSupportChanged(int display, bool supported)
{
    // The page reads the display again: its controls now go the other way. What it wrote to the
    // ramp while the monitor was looked at goes to the monitor through the plug-in.
    JsonHelper json(L"ddc.support_changed");
    json.addInt(L"disp", displayIndexOf(display));
    json.addInt(L"value", supported ? 1 : 0);
    std::wstring reply;
    if (json.toString(reply))
        sendUpdate(reply);
}

void DDC_VM::refreshFromGamma(const std::list<int>& codes)
{
    for (const int code : codes) {
        int type = 0;
        int maximum = 0;
        int current = 0;
        if (!m_gdi->getVcp(0, code, type, maximum, current))
            continue;
        const int display = m_displays ? static_cast<int>(m_displays->getCurrentDisplay()) : 0;
        JsonHelper json(L"ddc.vcp" + std::to_wstring(code));
        json.addInt(L"supported", 1);
        json.addInt(L"vcp", code);
        json.addInt(L"value", current);
        json.addInt(L"disp", displayIndexOf(display));
        std::list<int> values;
        m_gdi->getVcpValues(0, code, &values);
        json.addInt(L"supported", 1);
        if (values.empty())
            json.addInt(L"max", maximum);
        else
            json.addIntList(L"values", values);
        std::wstring reply;
        if (json.toString(reply) && presenter())
            presenter()->callJs(L"ddc_sync_callback", reply);
    }
}

void DDC_VM::onGammaEvent(DataEventArgs* args)
{
    if (auto* failed = dynamic_cast<GammaSaveFailedEventArgs*>(args)) {
        JsonHelper json(L"ddc.save_failed");
        json.addInt(L"disp", displayIndexOf(failed->display));
        json.AddValue(L"value", failed->path);
        std::wstring reply;
        if (json.toString(reply))
            sendUpdate(reply);
        return;
    }
    if (auto* refused = dynamic_cast<GammaRampRefusedEventArgs*>(args)) {
        JsonHelper json(L"ddc.ramp_refused");
        json.addInt(L"vcp", refused->code);
        json.addInt(L"value", refused->value);
        json.addInt(L"disp", displayIndexOf(refused->display));
        std::wstring reply;
        if (json.toString(reply))
            sendUpdate(reply);
        return;
    }
    auto* event = dynamic_cast<VcpEventArgs*>(args);
    std::wstring rest;
    if (!event || !startsWith(event->key, L"vcp", rest) || !servedByGamma(event->display))
        return;
    JsonHelper json(L"ddc." + event->key);
    json.addInt(L"supported", 1);
    json.addInt(L"value", event->current);
    json.addInt(L"disp", displayIndexOf(event->display));
    std::list<int> values;
    json.addInt(L"supported", m_gdi->getVcpValues(event->display, event->code, &values) ? 1 : 0);
    if (values.empty())
        json.addInt(L"max", event->maximum);
    else
        json.addIntList(L"values", values);
    std::wstring reply;
    if (json.toString(reply))
        sendUpdate(reply);
}

void DDC_VM::onDataEvent(int publisher, DataEventArgs* args)
{
    if (publisher == kGammaPluginId && m_gdi) {
        onGammaEvent(args);
        return;
    }
    if (publisher != kDdcPluginId)
        return;
    if (auto* changed = dynamic_cast<DdcSupportEventArgs*>(args)) {
        onDdcSupportChanged(changed->display, changed->supported);
        return;
    }
    if (const auto* refused = dynamic_cast<const DdcWriteRefusedEventArgs*>(args)) {
        reportRefusedWrite(*refused);
        return;
    }
    auto* event = dynamic_cast<VcpEventArgs*>(args);
    if (!event)
        return;
    const std::wstring& key = event->key;
    std::wstring rest;
    std::wstring reply;
    if (key == VcpEventArgs::kSyncKey) {
        JsonHelper json(L"ddc.vcp" + std::to_wstring(event->code));
        addEventKeys(json, *event, true, event->current);
        if (json.toString(reply) && presenter())
            presenter()->callJs(L"ddc_sync_callback", reply);
    } else if (startsWith(key, L"vcp", rest)) {
        JsonHelper json(L"ddc." + key);
        addEventKeys(json, *event, false, event->current);
        if (json.toString(reply))
            sendUpdate(reply);
    }
}

void DDC_VM::onPluginEvent(int pluginId, int state)
{
    if (pluginId != kDdcPluginId || (state != 0 && state != kPluginRunning))
        return;
    // While the plug-in enumerates its cache is being rebuilt: the page waits for "value":1.
    if (IBasicPresenter* page = presenter())
        page->setRestricted(state == 0);
    JsonHelper json(L"ddc.enumeration");
    json.addInt(L"value", state == kPluginRunning ? 1 : 0);
    std::wstring reply;
    if (json.toString(reply))
        sendUpdate(reply);
}

} // namespace VMK

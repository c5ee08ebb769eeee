#include "PlaytoneVM.h"

#include "ColourModeFileDialog.h"
#include "JsonHelper.h"

#include "presenter/IBasicPresenter.h"
#include "presenter/MemberName.h"

#include <DataEventArgs.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <Playtone.h>
#include <PlaytoneFileEventArgs.h>

#include <cwchar>
#include <list>
#include <mutex>
#include <optional>

namespace VMK {
namespace {

constexpr int kCurrentColourMode = -1;
constexpr const wchar_t* kSettingsReadKey = L"evt.playtone.update";
// The notice carries the progress of the reading, which is complete when it is sent.
constexpr int kReadComplete = 100;
constexpr const wchar_t* kExportKey = PlaytoneFileEventArgs::kExportKey;
constexpr const wchar_t* kImportKey = PlaytoneFileEventArgs::kImportKey;
// Without the preset plug-in's colour-mode settings there is nothing to offer.
constexpr const wchar_t* kNoPlaytone = L"The colour-mode settings are not available.";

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
    listener().subscribe(product, kPresetPluginId, static_cast<IDataEvent*>(this));
}

bool PlaytoneVM::readsDdc(const std::wstring&)
{
    return true;
}

std::wstring PlaytoneVM::refusal()
{
    return m_playtone ? m_playtone->refusal() : std::wstring(kNoPlaytone);
}

bool PlaytoneVM::getData(std::wstring member, std::wstring& out)
{
    if (!isMember(member, L"supported"))
        return false;
    const std::wstring why = refusal();
    JsonHelper json(L"playtone.supported");
    json.addInt(L"value", why.empty() ? 1 : 0);
    if (!why.empty())
        json.AddValue(L"reason", why);
    return json.toString(out);
}

bool PlaytoneVM::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    if (isMember(member, L"getinfo")) {
        if (arguments != L"supported")
            return false;
        out = refusal().empty() ? L"1" : L"0";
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
    if (isMember(member, L"export"))
        return exportSettings(arguments);
    if (isMember(member, L"import"))
        return importSettings();
    return false;
}

bool PlaytoneVM::exportSettings(const std::wstring& initialName)
{
    // The dialog shows even where the monitor keeps no colour modes; the export refuses then.
    const std::optional<std::wstring> path = askColourModeExportPath(initialName);
    if (!path) {
        tellOutcome(kExportKey, L"cancelled", L"", L"");
        return false;
    }
    // Told before the job is posted, so that its end, told from the preset thread, comes after.
    tellOutcome(kExportKey, L"started", *path, L"");
    if (!m_playtone->exportTo(*path)) {
        tellOutcome(kExportKey, L"refused", *path, refusal());
        return false;
    }
    return true;
}

bool PlaytoneVM::importSettings()
{
    const std::optional<std::wstring> path = askColourModeImportPath();
    if (!path) {
        tellOutcome(kImportKey, L"cancelled", L"", L"");
        return false;
    }
    const PlaytoneImport import = m_playtone->readImport(*path);
    if (!import.readable) {
        tellOutcome(kImportKey, L"refused", *path, import.problem, &import.skipped);
        return false;
    }
    {
        // Named before the job can end and be told on the preset thread.
        std::lock_guard<std::mutex> lock(m_importingLock);
        m_importing = *path;
    }
    tellOutcome(kImportKey, L"started", *path, L"", &import.skipped);
    return m_playtone->writeImport(import);
}

void PlaytoneVM::tellOutcome(const wchar_t* name, const wchar_t* result, const std::wstring& file,
                             const std::wstring& reason, const std::vector<std::wstring>* skipped)
{
    JsonHelper json(name);
    json.AddValue(L"result", result);
    json.AddValue(L"file", file);
    if (!reason.empty())
        json.AddValue(L"reason", reason);
    if (skipped)
        json.addArray(L"skipped", std::list<std::wstring>(skipped->begin(), skipped->end()));
    sendToPage(json);
}

void PlaytoneVM::onDataEvent(int publisher, DataEventArgs* args)
{
    if (publisher != kPresetPluginId || !args || !presenter())
        return;
    if (args->key == kSettingsReadKey) {
        JsonHelper json(kSettingsReadKey);
        json.addInt(L"value", kReadComplete);
        sendToPage(json);
        return;
    }
    const auto* outcome = dynamic_cast<const PlaytoneFileEventArgs*>(args);
    if (!outcome)
        return;
    if (args->key == kExportKey) {
        tellOutcome(kExportKey, outcome->done ? L"done" : L"failed", outcome->path, outcome->reason);
    } else if (args->key == kImportKey) {
        JsonHelper json(kImportKey);
        json.AddValue(L"result", outcome->done ? L"done" : L"failed");
        {
            std::lock_guard<std::mutex> lock(m_importingLock);
            json.AddValue(L"file", m_importing);
        }
        json.addInt(L"written", outcome->written);
        json.addInt(L"refused", outcome->refused);
        sendToPage(json);
    }
}

} // namespace VMK

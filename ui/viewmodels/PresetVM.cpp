#include "PresetVM.h"

#include "JsonHelper.h"
#include "PresetFileDialog.h"

#include "presenter/MemberName.h"

#include <DataEventArgs.h>
#include <IDdcSupport.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IPreset.h>
#include <IProduct.h>
#include <PresetFileEventArgs.h>
#include <PresetImportEventArgs.h>
#include <PresetPlugin.h>
#include <PresetSaveRefusedEventArgs.h>

#include <list>
#include <map>

namespace VMK {
namespace {

constexpr int kPresetDisplay = 0;
constexpr const wchar_t* kDefaultExportName = L"presets.xml";
// The outcome of an export or import whose file dialog was cancelled; 1 done, 0 failed.
constexpr int kDialogCancelled = -1;

// The plug-in's notices as the page hears them: the notice's name and its value.
const std::map<std::wstring, std::pair<const wchar_t*, int>>& pageNotices()
{
    static const std::map<std::wstring, std::pair<const wchar_t*, int>> notices = {
        {L"save_job_completed", {L"preset.saved", 1}},
        {L"load_job_completed", {L"preset.applied", 1}},
        {L"import_job_completed", {L"preset.imported", 1}},
        {PresetPlugin::kImportFailedKey, {L"preset.imported", 0}},
        {PresetPlugin::kExportDoneKey, {L"preset.exported", 1}},
        {PresetPlugin::kExportFailedKey, {L"preset.exported", 0}},
        {L"PresetChanged", {L"preset.changed", 1}},
    };
    return notices;
}

// What became of a write of the preset file, as the page reads it.
const wchar_t* fileOutcomeName(const SaveAnswer& answer)
{
    switch (answer.outcome) {
    case SaveOutcome::Written:
        return L"written";
    case SaveOutcome::Waiting:
        return L"waiting";
    case SaveOutcome::WaitingInMemory:
        return L"memory";
    case SaveOutcome::Refused:
        break;
    }
    return L"refused";
}

} // namespace

PresetVM::PresetVM(IBasicPresenter* presenter) : ViewModelBase(presenter, L"preset") {}

PresetVM::~PresetVM()
{
    listener().unsubscribeAll();
}

void PresetVM::init(IProduct* product)
{
    if (!product)
        return;
    m_presets = dynamic_cast<IPreset*>(product->getPlugin(kPresetPluginId));
    m_ddcSupport = dynamic_cast<IDdcSupport*>(product->getPlugin(kDdcPluginId));
    m_displays = dynamic_cast<IDisplay*>(product->getPlugin(kDisplaysPluginId));
    listener().subscribe(product, kPresetPluginId, static_cast<IDataEvent*>(this));
}

bool PresetVM::readsDdc(const std::wstring& member)
{
    // A cancel must reach the plug-in whenever the page sends it; progress reads only the job.
    return !isMember(member, L"cancel") && !isMember(member, L"progress");
}

bool PresetVM::offered()
{
    if (!m_presets || !m_ddcSupport)
        return false;
    if (!m_ddcSupport->isDdcSupported(kPresetDisplay)) {
        // Its monitor may have woken since: looked at again when the back-off allows, the page
        // hears once it speaks DDC/CI.
        m_ddcSupport->requestLook(kPresetDisplay, nullptr);
        return false;
    }
    std::list<std::wstring> names;
    return m_presets->getPresetNames(kPresetDisplay, names);
}

bool PresetVM::getData(std::wstring member, std::wstring& out)
{
    if (isMember(member, L"names")) {
        JsonHelper json(L"preset.names");
        const bool supported = offered();
        json.addInt(L"supported", supported ? 1 : 0);
        if (supported) {
            std::wstring current;
            m_presets->getCurrentPreset(kPresetDisplay, current);
            std::list<std::wstring> names;
            m_presets->getUserPresetNames(kPresetDisplay, names);
            json.AddValue(L"value", current);
            json.addArray(L"values", names);
            // Said only while a change waits for the file, which another program holds: 1 kept
            // beside the file, 2 in memory only.
            const SaveOutcome file = fileAnswer().outcome;
            if (file == SaveOutcome::Waiting || file == SaveOutcome::WaitingInMemory)
                json.addInt(L"waiting", file == SaveOutcome::Waiting ? 1 : 2);
        }
        return json.toString(out);
    }
    if (isMember(member, L"progress")) {
        JsonHelper json(L"preset.progress");
        json.addInt(L"value", m_presets ? m_presets->getProgress() : -1);
        return json.toString(out);
    }
    return false;
}

bool PresetVM::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    const bool handed = runCommand(member, arguments);
    out = handed ? L"1" : L"0";
    return handed;
}

bool PresetVM::runCommand(const std::wstring& command, const std::wstring& arguments)
{
    if (isMember(command, L"cancel")) {
        if (m_presets)
            m_presets->cancelJobs();
        return m_presets != nullptr;
    }
    if (!offered())
        return false;
    if (isMember(command, L"save")) {
        // "Factory Default" never changes: a save under its name would only seem to work.
        if (arguments.empty() || arguments.size() > kMaxNameLength || arguments == DisplayPresets::kFactoryDefault)
            return false;
        // A new name needs room among the monitor's presets.
        std::list<std::wstring> names;
        m_presets->getUserPresetNames(kPresetDisplay, names);
        if (names.size() >= DisplayPresets::kMostPresets && !m_presets->hasPreset(kPresetDisplay, arguments))
            return false;
        return m_presets->save(kPresetDisplay, arguments);
    }
    if (isMember(command, L"apply"))
        return m_presets->hasPreset(kPresetDisplay, arguments) && m_presets->load(kPresetDisplay, arguments);
    if (isMember(command, L"delete")) {
        if (arguments == DisplayPresets::kFactoryDefault || !m_presets->hasPreset(kPresetDisplay, arguments))
            return false;
        if (!m_presets->removePresets({arguments}, kPresetDisplay))
            return false;
        // The page hears what became of the deletion from the write's outcome ("preset.file").
        m_presets->saveFile(kPresetDisplay);
        return true;
    }
    if (isMember(command, L"export")) {
        std::list<std::wstring> names;
        if (!m_presets->getUserPresetNames(kPresetDisplay, names))
            return false;
        const std::optional<std::wstring> path = askPresetExportPath(arguments.empty() ? kDefaultExportName : arguments);
        if (!path) {
            sendOutcome(L"preset.exported", kDialogCancelled);
            return false;
        }
        return m_presets->exportPresets(*path, names, kPresetDisplay);
    }
    if (isMember(command, L"import")) {
        const std::optional<std::wstring> path = askPresetImportPath();
        if (!path) {
            sendOutcome(L"preset.imported", kDialogCancelled);
            return false;
        }
        if (!m_presets->importFile(*path, kPresetDisplay))
            return false;
        // Imported presets are kept: the display's file is written once the import ran, and the
        // page hears what became of them from the write's outcome.
        m_presets->saveFile(kPresetDisplay);
        return true;
    }
    return false;
}

void PresetVM::onDataEvent(int publisher, DataEventArgs* args)
{
    if (publisher != kPresetPluginId || !args)
        return;
    if (const auto* file = dynamic_cast<const PresetFileEventArgs*>(args)) {
        // The page hears of the file of the monitor it shows.
        if (!m_displays || file->display != static_cast<int>(m_displays->getCurrentDisplay()))
            return;
        JsonHelper json(L"preset.file");
        json.AddValue(L"value", fileOutcomeName(file->answer));
        if (file->answer.isRefused())
            json.AddValue(L"reason", PresetFileEventArgs::reasonOf(file->answer));
        sendToPage(json);
        return;
    }
    if (const auto* refused = dynamic_cast<const PresetSaveRefusedEventArgs*>(args)) {
        JsonHelper json(L"preset.saved");
        json.addInt(L"value", 0);
        json.AddValue(L"reason", refused->reason);
        sendToPage(json);
        return;
    }
    const auto notice = pageNotices().find(args->key);
    if (notice == pageNotices().end())
        return;
    // An import tells how many presets the monitor had no room for.
    const auto* imported = dynamic_cast<const PresetImportEventArgs*>(args);
    sendOutcome(notice->second.first, notice->second.second, imported ? imported->left : 0);
}

SaveAnswer PresetVM::fileAnswer() const
{
    auto* plugin = dynamic_cast<PresetPlugin*>(m_presets);
    return plugin != nullptr ? plugin->fileAnswer(kPresetDisplay) : SaveAnswer::written();
}

void PresetVM::sendOutcome(const wchar_t* name, int value, size_t skipped)
{
    JsonHelper json(name);
    json.addInt(L"value", value);
    if (skipped != 0)
        json.addInt(L"skipped", static_cast<int>(skipped));
    sendToPage(json);
}

} // namespace VMK

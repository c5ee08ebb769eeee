/*
 * Carries out the preset plug-in's lifecycle and its IPreset calls: reads answer at once from the
 * in-memory sets, while saves, loads, file writes, imports, exports and bulk removals are posted
 * as jobs to m_jobs through post(), which drops every job once m_dependenciesGone is set. Save and
 * load jobs go through postReplacing, so each new one cancels the operation kept for the last one
 * under m_tokenLock. Edits of a display's set (remove, setPairs, setDefaultPreset) hold that
 * display's WaitingChanges lock across read, change and store, and note the change there for a
 * later write of the file. Display 0 stands for the current display throughout.
 */
#include "PresetPlugin.h"

#include "PresetChanges.h"
#include "PresetJobs.h"

#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IDdc.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IVMKThread.h>
#include <MemberFuncJob.h>
#include <MemberFuncJob_T2.h>
#include <MemberFuncJob_T3.h>

namespace VMK {

namespace {

// How long the shut-down lets the queued file writes finish.
constexpr int kDrainMs = 10000;

} // namespace

PresetPlugin::PresetPlugin(IProduct* product) : PlugInBase(product, kPresetPluginId) {}

PresetPlugin::~PresetPlugin()
{
    dropSubscriptions();
    // The flag is set before the tokens are cancelled, so that post() refuses any job that arrives
    // while the thread stops.
    m_dependenciesGone.store(true);
    cancelRunningJobs();
    m_jobs.stop(kThreadStopMs);
    // The keepers end their retries while the thread they post to is still there to refuse them.
    // Each waits for a write under way, which takes the files' lock: they end outside it.
    std::map<std::wstring, std::unique_ptr<PresetFile>> files;
    {
        std::lock_guard guard(m_filesLock);
        files.swap(m_files);
    }
    files.clear();
}

void PresetPlugin::onPluginEvent(int pluginId, int state)
{
    if (!updateDependency(pluginId, state))
        return;
    // Either stop state of a dependency ends job posting for the rest of the run: nothing shown
    // here clears the flag.
    if (state == kPluginStopping || state == kPluginStopped) {
        // The job under way finishes its current call; nothing after it reaches the plug-in.
        m_dependenciesGone.store(true);
        cancelRunningJobs();
        return;
    }
    // Each time the dependency check passes, every display's file is loaded again.
    if (checkDependencies())
        postLoadAll();
}

void PresetPlugin::onDataEvent(int id, DataEventArgs* args)
{
    // Only the displays plug-in's "ConfigChanged" event counts; the plug-in goes back to starting
    // and reloads every display, as the set of displays changed.
    if (id != kDisplaysPluginId || args == nullptr || args->key != L"ConfigChanged")
        return;
    enterState(kPluginStarting);
    postLoadAll();
}

bool PresetPlugin::getName(std::wstring& name)
{
    name = L"PresetPlugin";
    return true;
}

void PresetPlugin::init()
{
    enterState(kPluginStarting);
    if (product() != nullptr) {
        // A pointer already set is kept; a lookup that yields another type leaves it null, and the
        // methods that use it then skip the call.
        if (m_ddc == nullptr)
            m_ddc = dynamic_cast<IDdc*>(product()->getPlugin(kDdcPluginId));
        if (m_displays == nullptr)
            m_displays = dynamic_cast<IDisplay*>(product()->getPlugin(kDisplaysPluginId));
    }
    // A thread that fails to start is only logged; init goes on to subscribe and check
    // dependencies.
    if (!m_jobs.start())
        DebugPrint(L"PresetPlugin: the job thread could not be started\n");
    setDependencies({kDisplaysPluginId, kDdcPluginId});
    listener().subscribe(product(), kDisplaysPluginId, static_cast<IDataEvent*>(this));
    if (checkDependencies())
        postLoadAll();
}

void PresetPlugin::shutdown()
{
    // Changes that wait for a file get a last try behind the writes queued before; what it cannot
    // take stays beside the file for the next start.
    m_jobs.post(dynamic_cast<IExecute*>(product()),
                std::make_shared<MemberFuncJob<PresetPlugin>>(0, &PresetPlugin::writeBeforeExit, this), nullptr,
                IVMKThread::kPostPriorityQueued);
    // Set only after the exit write was posted straight to m_jobs: from here post() drops every
    // job, so only jobs already queued still run.
    m_dependenciesGone.store(true);
    cancelRunningJobs();
    // The file writes queued before are let finish: they are the user's presets.
    m_jobs.stop(kThreadStopMs, kDrainMs);
}

int PresetPlugin::resolve(int display)
{
    // For example, with the current display at 2, resolve(0) gives 2; resolve(3) gives 3, and 0
    // stays 0 when there is no displays plug-in.
    if (display != 0 || m_displays == nullptr)
        return display;
    return static_cast<int>(m_displays->getCurrentDisplay());
}

void PresetPlugin::refuseSave(IWorkToken* token, const wchar_t* reason)
{
    // Progress 100 ends the operation's progress before the page hears why the save was refused.
    setProgress(token, 100);
    if (product() == nullptr)
        return;
    PresetSaveRefusedEventArgs refused(reason);
    product()->fireDataEvent(kPresetPluginId, &refused);
}

void PresetPlugin::publish(const wchar_t* key)
{
    if (product() == nullptr)
        return;
    DataEventArgs args(key);
    product()->fireDataEvent(kPresetPluginId, &args);
}

void PresetPlugin::cancelRunningJobs()
{
    MapLock::Guard guard(m_tokenLock);
    // All three kept operations, the load-all included; cancelJobs below leaves the load-all
    // running.
    for (const auto* token : {&m_saveToken, &m_loadToken, &m_loadAllToken}) {
        if (*token)
            (*token)->cancel();
    }
}

void PresetPlugin::cancelJobs()
{
    MapLock::Guard guard(m_tokenLock);
    for (const auto* token : {&m_saveToken, &m_loadToken}) {
        if (*token)
            (*token)->cancel();
    }
}

void PresetPlugin::postLoadAll()
{
    MapLock::Guard guard(m_tokenLock);
    // Unlike postReplacing, the load-all kept before is not cancelled; a queued one is dropped
    // when this one queues right behind it.
    post(std::make_shared<PresetLoadAllJob>(this), &m_loadAllToken);
}

void PresetPlugin::postReplacing(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>& kept)
{
    MapLock::Guard guard(m_tokenLock);
    if (kept)
        kept->cancel();
    // Reset before posting, so that when post() drops the job the slot stays empty and getProgress
    // reports nothing running.
    kept.reset();
    post(std::move(job), &kept);
}

void PresetPlugin::post(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token)
{
    // Dropped jobs are silent: callers such as importFile still return true and get no event.
    if (m_dependenciesGone.load())
        return;
    m_jobs.post(dynamic_cast<IExecute*>(product()), std::move(job), token, IVMKThread::kPostPriority);
}

void PresetPlugin::getCurrentPreset(int display, std::wstring& name)
{
    // A display with no recorded name reports the factory default.
    if (!m_currentPresets.get(resolve(display), name))
        name = DisplayPresets::kFactoryDefault;
}

bool PresetPlugin::setCurrentPreset(int display, const std::wstring& name)
{
    // Kept in memory only; always true.
    m_currentPresets.set(resolve(display), name);
    return true;
}

bool PresetPlugin::getPresetNames(int display, std::list<std::wstring>& names)
{
    DisplayPresets presets;
    // Cleared first, so a display without a set returns false with an empty list.
    names.clear();
    return presetsOf(resolve(display), presets) && presets.getNames(names);
}

bool PresetPlugin::getUserPresetNames(int display, std::list<std::wstring>& names)
{
    DisplayPresets presets;
    names.clear();
    return presetsOf(resolve(display), presets) && presets.getUserNames(names);
}

bool PresetPlugin::hasPreset(int display, const std::wstring& name)
{
    DisplayPresets presets;
    return presetsOf(resolve(display), presets) && presets.contains(name);
}

bool PresetPlugin::save(int display, const std::wstring& name)
{
    const int id = resolve(display);
    postReplacing(std::make_shared<PresetSaveJob>(this, id, name), m_saveToken);
    // The name becomes current as soon as the save is posted, before the job runs or even when
    // post() drops it.
    setCurrentPreset(id, name);
    return true;
}

bool PresetPlugin::remove(int display, const std::wstring& name)
{
    const int id = resolve(display);
    WaitingChanges* changes = changesOfDisplay(id);
    auto held = changes ? changes->hold() : std::unique_lock<std::recursive_mutex>();
    DisplayPresets presets;
    if (!presetsOf(id, presets))
        return false;
    // A name not in the set changes nothing and is not noted, yet the call still returns true.
    if (presets.remove(name)) {
        storePresets(id, presets);
        if (changes)
            notePresetChange(*changes, presets, name);
    }
    std::wstring current;
    // The current name falls back to the factory default whenever it matches the removed name,
    // whether or not the set held it.
    if (m_currentPresets.get(id, current) && current == name)
        m_currentPresets.set(id, DisplayPresets::kFactoryDefault);
    return true;
}

bool PresetPlugin::load(int display, const std::wstring& name)
{
    const int id = resolve(display);
    DisplayPresets presets;
    // A name the set does not hold posts no job and leaves the current name, yet still returns
    // true.
    if (presetsOf(id, presets) && presets.contains(name)) {
        postReplacing(std::make_shared<PresetLoadJob>(this, id, name), m_loadToken);
        setCurrentPreset(id, name);
    }
    return true;
}

bool PresetPlugin::setPairs(int display, const std::wstring& name, const VcpPairs& pairs)
{
    const int id = resolve(display);
    WaitingChanges* changes = changesOfDisplay(id);
    auto held = changes ? changes->hold() : std::unique_lock<std::recursive_mutex>();
    DisplayPresets presets;
    // The result is ignored: a display with no set starts from an empty DisplayPresets, which the
    // store below then keeps.
    presetsOf(id, presets);
    if (!presets.setPairs(name, pairs))
        return false;
    storePresets(id, presets);
    if (changes)
        notePresetChange(*changes, presets, name);
    return true;
}

int PresetPlugin::getProgress()
{
    MapLock::Guard guard(m_tokenLock);
    // The save is checked before the load; -1 when neither kept operation is running.
    for (const auto* token : {&m_saveToken, &m_loadToken}) {
        if (*token && (*token)->getState() == IWorkToken::kStateRunning)
            return (*token)->getProgress();
    }
    return -1;
}

bool PresetPlugin::setDefaultPreset(int display, const std::wstring& name)
{
    const int id = resolve(display);
    {
        WaitingChanges* changes = changesOfDisplay(id);
        // The block ends the keeper's lock before the write is posted, so the job never waits on a
        // lock held here.
        auto held = changes ? changes->hold() : std::unique_lock<std::recursive_mutex>();
        DisplayPresets presets;
        if (!presetsOf(id, presets) || !presets.setDefaultPreset(name))
            return false;
        storePresets(id, presets);
        if (changes)
            noteDefaultChange(*changes, presets);
    }
    // Posted without a kept operation, so getProgress never reports this write.
    post(std::make_shared<PresetSaveToFileJob>(this, id), nullptr);
    return true;
}

bool PresetPlugin::getDefaultPreset(int display, std::wstring& name)
{
    DisplayPresets presets;
    name.clear();
    return presetsOf(resolve(display), presets) && presets.getDefaultPreset(name);
}

bool PresetPlugin::isDefaultPreset(int display, const std::wstring& name)
{
    std::wstring defaultName;
    getDefaultPreset(display, defaultName);
    return defaultName == name;
}

bool PresetPlugin::isLoaded(int display)
{
    DisplayPresets presets;
    return presetsOf(resolve(display), presets) && presets.isLoaded();
}

void PresetPlugin::saveFile(int display)
{
    post(std::make_shared<PresetSaveToFileJob>(this, resolve(display)), nullptr);
}

bool PresetPlugin::reserved(int, int, int)
{
    return false;
}

bool PresetPlugin::importFile(const std::wstring& path, int display)
{
    // The display is resolved when the import is posted, so a later change of the current display
    // does not redirect it.
    post(std::make_shared<MemberFuncJob_T2<PresetPlugin, std::wstring, int>>(0, &PresetPlugin::importNow, this, path,
                                                                             resolve(display)),
         nullptr);
    return true;
}

bool PresetPlugin::exportPresets(const std::wstring& path, const std::list<std::wstring>& names, int display)
{
    post(std::make_shared<MemberFuncJob_T3<PresetPlugin, std::wstring, std::list<std::wstring>, int>>(
             0, &PresetPlugin::exportNow, this, path, names, resolve(display)),
         nullptr);
    return true;
}

bool PresetPlugin::removePresets(const std::list<std::wstring>& names, int display)
{
    // The names list is copied into the job, so the caller's list may change once this returns.
    post(std::make_shared<MemberFuncJob_T2<PresetPlugin, std::list<std::wstring>, int>>(0, &PresetPlugin::removeNow,
                                                                                       this, names, resolve(display)),
         nullptr);
    return true;
}

void PresetPlugin::removeNow(std::list<std::wstring> names, int display)
{
    // Each name goes through remove(), which notes it in the display's keeper; no file write is
    // posted here.
    for (const std::wstring& name : names)
        remove(display, name);
    // A page that listed the names before this job ran lists them again.
    publish(L"PresetChanged");
}

} // namespace VMK

/*
 * Emulates monitor controls (brightness, contrast, RGB gains, colour preset, display mode) by
 * building a gamma ramp for each screen the displays plug-in reports. init subscribes to the
 * displays and DDC plug-ins and posts start once the displays plug-in runs; start loads each
 * screen's saved files into m_settings, m_userGains and m_ramps and applies them. setVcp stores a
 * change under m_changeLock, announces it, and posts an ApplyGDIJob to the worker, where apply
 * builds the ramp and saves. When the ramp is refused, takeBackRefused restores the last shown
 * setting held in m_shown. Every map is keyed by displayKey.
 */
#include "GDI_Plugin.h"

#include "ApplyGDIJob.h"
#include "GammaFileIo.h"
#include "GammaRampFile.h"
#include "GammaRampRefusedEventArgs.h"
#include "GammaSaveFailedEventArgs.h"

#include <DataEventArgs.h>
#include <DdcSupportEventArgs.h>
#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IContextMenu.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IStorage.h>
#include <IVMKThread.h>
#include <MemberFuncJob.h>
#include <VcpEventArgs.h>

#include <algorithm>
#include <cstring>

namespace VMK {

namespace {

// Every percentage code reports this maximum; only the colour preset and the display mode have
// their own.
constexpr int kPercentMaximum = 100;
constexpr int kColorPresetMaximum = 11;
constexpr int kDisplayModeMaximum = 16;
// A display mode without a row in the table shows like this.
constexpr double kNeutralLevel = 0.5;
constexpr int kNativeColorPreset = 2;
constexpr int kEndRowId = -1;

// A written percentage as a fraction; nothing above 100 %.
double fractionOf(int percent)
{
    // 40 gives 0.4 and 150 gives 1.0; a value that is not above 100 passes through unclamped.
    return std::min(percent / 100.0, 1.0);
}

// A fraction as whole percent, truncated toward zero.
int percentOf(double fraction)
{
    return static_cast<int>(fraction * 100.0 + 0.5);
}

// The value of an emulated code in a setting, with its maximum; false for any other code.
bool valueOf(const _GDI_Setting& setting, int code, int& maximum, int& current)
{
    // The maximum is set before the switch, so it holds 100 even when the code is not emulated and
    // false is returned.
    maximum = kPercentMaximum;
    switch (code) {
    case GDI_Plugin::kBrightness:
        current = percentOf(setting.brightness);
        return true;
    case GDI_Plugin::kContrast:
        current = percentOf(setting.contrast);
        return true;
    case GDI_Plugin::kRedGain:
        current = percentOf(setting.redGain);
        return true;
    case GDI_Plugin::kGreenGain:
        current = percentOf(setting.greenGain);
        return true;
    case GDI_Plugin::kBlueGain:
        current = percentOf(setting.blueGain);
        return true;
    case GDI_Plugin::kColorPreset:
        maximum = kColorPresetMaximum;
        current = setting.colorPreset;
        return true;
    case GDI_Plugin::kDisplayMode:
        maximum = kDisplayModeMaximum;
        current = setting.displayMode;
        return true;
    default:
        return false;
    }
}

bool sameSetting(const _GDI_Setting& a, const _GDI_Setting& b)
{
    // Every field is compared exactly, the doubles included; takeBackRefused relies on this to
    // tell whether the refused setting is still the stored one.
    return a.brightness == b.brightness && a.contrast == b.contrast && a.redGain == b.redGain &&
           a.greenGain == b.greenGain && a.blueGain == b.blueGain && a.colorPreset == b.colorPreset &&
           a.displayMode == b.displayMode && a.customRamp == b.customRamp;
}

} // namespace

GDI_Plugin::GDI_Plugin(IProduct* product) : PlugInBase(product, kGammaPluginId) {}

GDI_Plugin::~GDI_Plugin()
{
    // Subscriptions go first; the state then moves to stopped unless it is stopped already.
    dropSubscriptions();
    if (getState() != kPluginStopped)
        enterState(kPluginStopped);
}

void GDI_Plugin::onPluginEvent(int pluginId, int state)
{
    // Only a displays-plug-in event can post a start, and only once every dependency is met; each
    // such event posts another start.
    updateDependency(pluginId, state);
    if (pluginId == kDisplaysPluginId && checkDependencies())
        postStart();
}

void GDI_Plugin::init()
{
    enterState(kPluginStarting);
    if (product() != nullptr) {
        // A displays plug-in that is still running is kept; otherwise it is looked up again from
        // the product.
        auto* held = dynamic_cast<IPlugin*>(m_displays);
        if (held == nullptr || held->getState() != kPluginRunning)
            m_displays = dynamic_cast<IDisplay*>(product()->getPlugin(kDisplaysPluginId));
        m_storage = dynamic_cast<IStorage*>(product());
    }
    // The displays plug-in is the only dependency; DDC events are heard, but the start never waits
    // for the DDC plug-in.
    setDependencies({kDisplaysPluginId});
    listener().subscribe(product(), kDisplaysPluginId, static_cast<IDataEvent*>(this));
    listener().subscribe(product(), kDdcPluginId, static_cast<IDataEvent*>(this));
    // The start is posted here when the displays plug-in is already running, since no later
    // plug-in event would post it.
    if (checkDependencies())
        postStart();
}

void GDI_Plugin::shutdown()
{
    enterState(kPluginStopped);
}

void GDI_Plugin::onDataEvent(int id, DataEventArgs* args)
{
    if (id == kDdcPluginId) {
        const auto* changed = dynamic_cast<const DdcSupportEventArgs*>(args);
        // A display whose DDC support became known is reset to defaults, and only while this
        // plug-in runs.
        if (changed != nullptr && changed->supported && getState() == kPluginRunning)
            resetDefaults(changed->display);
        return;
    }
    if (id != kDisplaysPluginId || product() == nullptr)
        return;
    // Only a menu that exists is rebuilt: a display event during the start must not make it
    // before its turn.
    if (auto* menu = dynamic_cast<IContextMenu*>(product()->findPlugin(kContextMenuPluginId)))
        menu->update();
    // The menu rebuild above happens even for events that carry no arguments.
    if (args == nullptr)
        return;
    if (args->key == kConfigChangedKey) {
        // Displays that went away keep their entries: they come back with their setting.
        postStart();
    } else if (args->key == kSettingChangedKey && m_displays != nullptr) {
        // After a display setting change, each screen with a stored setting is applied again
        // without saving.
        std::list<DisplayInfo> screens;
        m_displays->getScreenInfos(screens);
        for (const DisplayInfo& screen : screens) {
            const auto key = static_cast<unsigned long>(screen.displayId);
            _GDI_Setting setting;
            if (m_settings.get(key, setting))
                postApply(key, setting, false);
        }
    }
}

bool GDI_Plugin::apply(unsigned long displayKey, _GDI_Setting setting, bool save)
{
    // Without a record for the display or a ramp for its key nothing is shown, and the caller gets
    // false.
    DisplayInfo record;
    if (m_displays == nullptr || !m_displays->getDisplayInfo(static_cast<DWORD>(displayKey), record))
        return false;
    GammaRamp ramp;
    if (!m_ramps.get(displayKey, ramp))
        return false;
    // The setting goes into the ramp fetched for the key, which is not stored back; m_ramps keeps
    // its own base ramp.
    ramp.applySetting(setting);
    if (!ramp.build()) {
        DebugPrint(L"GDI_Plugin: display 0x%lx did not take its gamma ramp\n", displayKey);
        takeBackRefused(displayKey, setting);
        return false;
    }
    UserRgb userRgb;
    m_userGains.get(displayKey, userRgb);
    // The setting with the current user gains becomes what takeBackRefused restores after a later
    // refusal.
    m_shown.set(displayKey, Shown{setting, userRgb});
    std::wstring failedPath;
    // Saving happens only after the ramp was taken, so a refused setting is never written.
    if (save && !saveSettings(displayKey, &failedPath))
        reportSaveFailure(displayKey, failedPath);
    return true;
}

void GDI_Plugin::start()
{
    std::list<DisplayInfo> screens;
    if (m_displays != nullptr)
        m_displays->getScreenInfos(screens);
    for (const DisplayInfo& screen : screens) {
        std::wstring uid;
        m_displays->getUid(screen, uid);
        // When the file cannot be read, the defaults in the returned content are used.
        GammaSettingsFile::Content content = loadSettings(uid);
        _GDI_Setting& setting = content.setting;
        GammaRampRecord base = GammaRampRecord::identity();
        if (content.read()) {
            // The user preset is shown with the user's own gains, which the file keeps apart from
            // the preset gains.
            if (setting.colorPreset == _GDI_Setting::kUserPreset) {
                setting.redGain = content.userRgb.red;
                setting.greenGain = content.userRgb.green;
                setting.blueGain = content.userRgb.blue;
            }
            // A base ramp is read only when the setting says it is custom; otherwise the identity
            // ramp stays.
            if (setting.customRamp != 0)
                GammaRampFile::read(filePath(uid, GammaRampFile::kSuffix), base);
        }
        const auto key = static_cast<unsigned long>(screen.displayId);
        m_settings.set(key, setting);
        m_userGains.set(key, content.userRgb);
        GammaRamp ramp;
        ramp.setDeviceName(screen.adapterName);
        ramp.applySetting(setting);
        if (setting.customRamp != 0)
            ramp.setBaseRamp(base);
        m_ramps.set(key, ramp);
        // What the files hold was shown when they were saved: it stands until a ramp is taken.
        m_shown.set(key, Shown{setting, content.userRgb});
        // Applied without saving, because the values have just been read from the files.
        apply(key, setting, false);
    }
    // Listeners that came after the first start hear again that the plug-in runs.
    if (exchangeState(kPluginRunning) != kPluginRunning && product() != nullptr)
        product()->firePluginEvent(kGammaPluginId, kPluginRunning);
    if (product() != nullptr)
        product()->firePluginEvent(kGammaPluginId, kPluginRunning);
}

bool GDI_Plugin::saveSettings(unsigned long displayKey, std::wstring* failedPath)
{
    DisplayInfo record;
    _GDI_Setting setting;
    UserRgb userRgb;
    if (m_displays == nullptr || !m_displays->getDisplayInfo(static_cast<DWORD>(displayKey), record) ||
        !m_settings.get(displayKey, setting))
        return true;
    m_userGains.get(displayKey, userRgb);
    std::wstring uid;
    m_displays->getUid(record, uid);
    const std::wstring settingsPath = filePath(uid, GammaSettingsFile::kSuffix);
    if (settingsPath.empty())
        return true;
    // Only the first failed path is kept for the report; the lambda always yields false.
    auto failed = [failedPath](const std::wstring& path) {
        if (failedPath != nullptr && failedPath->empty())
            *failedPath = path;
        return false;
    };
    // The ramp file is written even when the settings file failed, since its write is evaluated
    // before `saved`.
    bool saved = GammaSettingsFile::write(settingsPath, setting, userRgb) || failed(settingsPath);
    GammaRamp ramp;
    if (setting.customRamp != 0 && m_ramps.get(displayKey, ramp)) {
        const std::wstring rampPath = filePath(uid, GammaRampFile::kSuffix);
        saved = (GammaRampFile::write(rampPath, ramp.baseRamp()) || failed(rampPath)) && saved;
    }
    return saved;
}

GammaSettingsFile::Content GDI_Plugin::loadSettings(const std::wstring& uid)
{
    const std::wstring path = filePath(uid, GammaSettingsFile::kSuffix);
    // Without a data folder the default content is returned, as for a missing file.
    return path.empty() ? GammaSettingsFile::Content{} : GammaSettingsFile::read(path);
}

void GDI_Plugin::resetDefaults(int display)
{
    // A base ramp, when the display has one, stays in place; only the setting and the user gains
    // go back to their defaults.
    const unsigned long key = displayKey(display);
    GammaRamp ramp;
    _GDI_Setting setting;
    // The display's base ramp stays; with the flag it is written again beside the setting.
    setting.customRamp = m_ramps.get(key, ramp) ? 1 : 0;
    {
        MapLock::Guard changing(m_changeLock);
        m_settings.set(key, setting);
        m_userGains.set(key, UserRgb{});
    }
    // Announced before the apply, as every change is.
    if (product() != nullptr) {
        // The restore is announced as code kRestoreDefaults with maximum 1 and value 1.
        VcpEventArgs restored(VcpEventArgs::keyOf(kRestoreDefaults), static_cast<int>(key), kRestoreDefaults, 0, 1, 1);
        product()->fireDataEvent(kGammaPluginId, &restored);
    }
    // The defaults are saved once the apply succeeds.
    postApply(key, setting, true);
}

bool GDI_Plugin::getVcp(int display, int code, int& type, int& maximum, int& current)
{
    _GDI_Setting setting;
    if (!m_settings.get(displayKey(display), setting))
        return false;
    // Emulated codes always report type 0; a code that is not emulated gives false.
    type = 0;
    return valueOf(setting, code, maximum, current);
}

bool GDI_Plugin::setVcp(int display, int code, int value)
{
    const unsigned long key = displayKey(display);
    _GDI_Setting setting;
    {
        MapLock::Guard changing(m_changeLock);
        // Stored under the lock, so that takeBackRefused cannot restore an older setting between
        // this check and this store.
        if (!storeChange(key, code, value, setting))
            return false;
    }
    // Announced before the apply is posted, so that a refusal of its ramp always follows it.
    fireVcp(key, code);
    // Choosing the user preset also changed the three gains (storeChange copies the user gains
    // in), so each gain is announced too.
    if (code == kColorPreset && _GDI_Setting::isUserPreset(setting.colorPreset)) {
        fireVcp(key, kRedGain);
        fireVcp(key, kGreenGain);
        fireVcp(key, kBlueGain);
    }
    postApply(key, setting, true);
    return true;
}

bool GDI_Plugin::storeChange(unsigned long key, int code, int value, _GDI_Setting& setting)
{
    // False when the display has no setting, when the value is unchanged, or when the code is not
    // emulated; only true stores anything.
    if (!m_settings.get(key, setting))
        return false;
    UserRgb userRgb;
    m_userGains.get(key, userRgb);
    GammaRamp ramp;
    switch (code) {
    case kBrightness:
    case kContrast: {
        double& field = code == kBrightness ? setting.brightness : setting.contrast;
        // A value of 40 becomes 0.4; one above 100 stores 1.0, and a value equal to the stored one
        // changes nothing.
        const double wanted = fractionOf(value);
        if (wanted == field)
            return false;
        field = wanted;
        break;
    }
    case kRedGain:
    case kGreenGain:
    case kBlueGain: {
        double& field = code == kRedGain ? setting.redGain : code == kGreenGain ? setting.greenGain : setting.blueGain;
        double& user = code == kRedGain ? userRgb.red : code == kGreenGain ? userRgb.green : userRgb.blue;
        const double wanted = fractionOf(value);
        if (wanted == field)
            return false;
        field = wanted;
        // The user gains follow every direct gain change, so switching back to the user preset
        // restores them.
        user = wanted;
        break;
    }
    case kColorPreset:
        // Both the preset and the display mode need the display's ramp, whose tables they read.
        if (value == setting.colorPreset || !m_ramps.get(key, ramp))
            return false;
        setting.colorPreset = value;
        if (value == _GDI_Setting::kUserPreset) {
            setting.redGain = userRgb.red;
            setting.greenGain = userRgb.green;
            setting.blueGain = userRgb.blue;
        } else {
            // Any preset other than the user's takes its gains from the ramp's preset table.
            ramp.findColorPreset(value, setting.redGain, setting.greenGain, setting.blueGain);
        }
        break;
    case kDisplayMode: {
        if (value == setting.displayMode || !m_ramps.get(key, ramp))
            return false;
        setting.displayMode = value;
        // A mode with no row in the table falls back to 0.5 brightness, 0.5 contrast and preset 2.
        setting.brightness = kNeutralLevel;
        setting.contrast = kNeutralLevel;
        setting.colorPreset = kNativeColorPreset;
        int count = 0;
        const DisplayModeRow* rows = ramp.displayModes(count);
        // The row scan stops at count or at the first row whose id is -1, whichever comes first.
        for (int i = 0; i < count && rows[i].id != kEndRowId; ++i) {
            if (rows[i].id == value) {
                setting.brightness = rows[i].brightness;
                setting.contrast = rows[i].contrast;
                setting.colorPreset = rows[i].colorPreset;
                break;
            }
        }
        break;
    }
    default:
        return false;
    }
    m_settings.set(key, setting);
    m_userGains.set(key, userRgb);
    return true;
}

bool GDI_Plugin::getVcpValues(int display, int code, std::list<int>* values)
{
    const unsigned long key = displayKey(display);
    _GDI_Setting setting;
    if (!m_settings.get(key, setting))
        return false;
    switch (code) {
    case kBrightness:
    case kContrast:
    case kRedGain:
    case kGreenGain:
    case kBlueGain:
        // These codes are continuous, so `values` is left untouched.
        return true;
    case kColorPreset: {
        GammaRamp ramp;
        std::list<int> presets;
        if (!m_ramps.get(key, ramp) || !ramp.listColorPresets(presets))
            return false;
        if (values != nullptr)
            *values = presets;
        return true;
    }
    case kDisplayMode: {
        // The modes the table shows; any other value shows as a neutral native mode.
        GammaRamp ramp;
        // The list is cleared and filled only when a ramp exists; true is returned even without
        // one.
        if (values != nullptr && m_ramps.get(key, ramp)) {
            values->clear();
            int count = 0;
            const DisplayModeRow* rows = ramp.displayModes(count);
            for (int i = 0; i < count && rows[i].id != kEndRowId; ++i)
                values->push_back(rows[i].id);
        }
        return true;
    }
    default:
        return false;
    }
}

bool GDI_Plugin::setCustomRamp(int display, const std::uint16_t* ramp, int bytes)
{
    // The table must be exactly kTableBytes long: red, then green, then blue, kEntries values
    // each.
    if (bytes != GammaRampRecord::kTableBytes || ramp == nullptr)
        return false;
    const unsigned long key = displayKey(display);
    GammaRamp held;
    if (!m_ramps.get(key, held))
        return false;
    GammaRampRecord base;
    std::memcpy(base.red, ramp, sizeof(base.red));
    std::memcpy(base.green, ramp + GammaRampRecord::kEntries, sizeof(base.green));
    std::memcpy(base.blue, ramp + 2 * GammaRampRecord::kEntries, sizeof(base.blue));
    // Only the base ramp is stored; it shows on the next apply (reapply, for one) and is not saved
    // here.
    held.setBaseRamp(base);
    m_ramps.set(key, held);
    return true;
}

bool GDI_Plugin::reapply(int display)
{
    const unsigned long key = displayKey(display);
    _GDI_Setting setting;
    if (!m_settings.get(key, setting))
        return false;
    // Applied again without saving.
    postApply(key, setting, false);
    return true;
}

unsigned long GDI_Plugin::displayKey(int display)
{
    DWORD id = static_cast<DWORD>(display);
    if (display == 0 && m_displays != nullptr)
        id = m_displays->getCurrentDisplay();
    // The current display is resolved only for 0; any other argument is masked and not resolved. 3
    // gives 0x10003, and a key maps to itself (0x10003 gives 0x10003), which is why fireVcp can
    // pass one back in.
    return 0x10000UL + (id & 0xFFFFUL);
}

std::wstring GDI_Plugin::filePath(const std::wstring& uid, const wchar_t* suffix)
{
    std::wstring folder;
    if (m_storage != nullptr)
        m_storage->getFolder(IStorage::kCommonDataFolder, folder);
    // An empty path means there is no data folder; callers then neither read nor write.
    return folder.empty() ? std::wstring() : gammaFilePath(folder, uid, suffix);
}

bool GDI_Plugin::postStart()
{
    auto* dispatcher = dynamic_cast<IExecute*>(product());
    if (dispatcher == nullptr)
        return false;
    std::shared_ptr<IVMKJob> job = std::make_shared<MemberFuncJob<GDI_Plugin>>(0, &GDI_Plugin::start, this);
    // False when the product offers no IExecute; the whole start runs on the worker.
    return dispatcher->runOnWorker(&job, nullptr, IVMKThread::kPostPriority);
}

bool GDI_Plugin::postApply(unsigned long displayKey, const _GDI_Setting& setting, bool save)
{
    auto* dispatcher = dynamic_cast<IExecute*>(product());
    if (dispatcher == nullptr)
        return false;
    // An ApplyGDIJob that is still queued for the same display and save flag gives way to this
    // newer one.
    std::shared_ptr<IVMKJob> job =
        std::make_shared<ApplyGDIJob<GDI_Plugin>>(&GDI_Plugin::apply, this, displayKey, setting, save);
    return dispatcher->runOnWorker(&job, nullptr, IVMKThread::kPostPriority);
}

void GDI_Plugin::reportSaveFailure(unsigned long displayKey, const std::wstring& path)
{
    DebugPrint(L"GDI_Plugin: the setting of display 0x%lx could not be saved to %s\n", displayKey, path.c_str());
    if (product() == nullptr)
        return;
    GammaSaveFailedEventArgs failed(static_cast<int>(displayKey), path);
    product()->fireDataEvent(kGammaPluginId, &failed);
}

void GDI_Plugin::takeBackRefused(unsigned long displayKey, const _GDI_Setting& refused)
{
    Shown shown;
    {
        // One step with the callers' changes: a change stored after the look is never set back.
        MapLock::Guard changing(m_changeLock);
        _GDI_Setting held;
        // A newer change is on its way with its own apply, which decides (see apply).
        if (!m_shown.get(displayKey, shown) || !m_settings.get(displayKey, held) || !sameSetting(held, refused))
            return;
        m_settings.set(displayKey, shown.setting);
        m_userGains.set(displayKey, shown.userRgb);
    }
    if (product() == nullptr)
        return;
    // Each code whose value differs is announced with its restored value, then refused with the
    // asked one. Brightness asked at 0.8 over a shown 0.5 fires a VCP event with 50, then a
    // refusal with 80.
    for (const int code : {kBrightness, kContrast, kColorPreset, kRedGain, kGreenGain, kBlueGain, kDisplayMode}) {
        int maximum = 0;
        int asked = 0;
        int kept = 0;
        if (!valueOf(refused, code, maximum, asked) || !valueOf(shown.setting, code, maximum, kept) || asked == kept)
            continue;
        fireVcp(displayKey, code);
        GammaRampRefusedEventArgs told(static_cast<int>(displayKey), code, asked);
        product()->fireDataEvent(kGammaPluginId, &told);
    }
}

void GDI_Plugin::fireVcp(unsigned long displayKey, int code)
{
    int type = 0;
    int maximum = 0;
    int current = 0;
    // The key serves as the display argument here, since displayKey maps a key to itself.
    if (product() == nullptr || !getVcp(static_cast<int>(displayKey), code, type, maximum, current))
        return;
    VcpEventArgs changed(VcpEventArgs::keyOf(code), static_cast<int>(displayKey), code, type, maximum, current);
    product()->fireDataEvent(kGammaPluginId, &changed);
}

} // namespace VMK

#pragma once
// The desktop-partition plug-in (id 1): each monitor's layout and custom zone sets, the
// partition's switch, and the machinery that turns window drags into partition messages. It
// runs once the displays plug-in (3) and the companion-service client (13) run. The product
// builds its brand subclass, DPPlugin_TAVO.
//
// Threads: the operations are called from the main thread, the dispatcher's thread and the
// window thread at once; each map keeps its own lock, taken around one lookup or change.
#include "DPSettings.h"
#include "IDesktopPartition.h"
#include "ZoneList.h"

#include <LockedMap.h>
#include <PlugInBase.h>
#include <SaveAnswer.h>

#include <windows.h>

#include <atomic>
#include <memory>

namespace VMK {

class DPSync;
class PartitionPluginWindow;
class IDisplay;
class IExecute;
class IStorage;
class IVMKService;
class VmkUiThread;

class DesktopPartitonPlugin : public PlugInBase, public IDesktopPartition {
public:
    static constexpr unsigned kFeatureFlags = 0x1F;
    // The longest the shutdown waits for each of its threads.
    static constexpr int kThreadStopMs = 15000;

    // Creates and starts the job thread and the window thread.
    explicit DesktopPartitonPlugin(IProduct* product);
    // Shuts down unless stopped.
    ~DesktopPartitonPlugin() override;

    void onPluginEvent(int pluginId, int state) override;
    bool getName(std::wstring& name) override;
    // Erases the monitor from the four custom sets and rewrites its settings file; the pages
    // are told what became of it.
    virtual SaveAnswer removeMonitor(int monitor);
    // "partition_changed" with the monitor and layout, then onCustomZonesChanged().
    virtual void publishPartitionChanged(int monitor, int layout);
    // "dp_on_off", then onCustomZonesChanged().
    virtual void publishOnOff();
    // Reads the switch, reloads the layouts, enters state 1, has the window thread make the
    // plug-in window (and with it the dispatcher) and starts the owner thread.
    virtual void start();
    // The fraction table of a fixed layout; false for an id without one.
    virtual bool getLayoutFractions(int layout, ZoneList& zones);
    // Custom set `index` from the monitor's settings file, else the older registry value; a
    // store that gave an empty list gives one full zone.
    virtual bool loadCustomZones(int monitor, ZoneList& zones, int index);
    virtual bool loadFirstCustomZones(int monitor, ZoneList& zones);
    // Window events and setting changes as partition messages.
    virtual void systemEventToMessage(int event, SystemEventArgs* args);
    // Called after every publication and after a custom set was stored.
    virtual void onCustomZonesChanged() {}

    void init() override;
    // Ends the ownership, then the job thread, then (after the window thread's own clean-up job)
    // the window thread.
    void shutdown() override;
    void onSystemEvent(int id, SystemEventArgs* args) override;
    void onDataEvent(int id, DataEventArgs* args) override;

    // IDesktopPartition
    int getLayout(int monitor) override;
    int setLayout(int monitor, int layout) override;
    void getZones(int monitor, ZoneList& zones) override;
    bool getCustomZonesAt(int monitor, ZoneList& zones, int index) override;
    bool getCustomZones(int monitor, ZoneList& zones) override;
    [[nodiscard]] bool setCustomZonesAt(int monitor, const ZoneList& zones, int index) override;
    SaveAnswer setCustomZones(int monitor, const ZoneList& zones) override;
    bool getFactoryZones(int monitor, ZoneList& zones) override;
    void showGrids() override;
    void editGridsOn(int monitor, int flag) override;
    void editGrids(int monitor) override;
    bool isEnabledFor(int monitor) override;
    bool setEnabledFor(int monitor, bool on) override;
    bool isEnabled() override;
    void setEnabled(bool on) override;
    void reloadLayouts() override;
    bool storeLayout(int monitor, int layout) override;
    unsigned getFeatureFlags2(int monitor, int reserved) override;
    unsigned getFeatureFlags(int monitor) override;
    void snapWindow(int monitor, int zone, int flags, HWND window, int delayMs) override;
    void snapWindowToZone(int monitor, int zone, int flags, HWND window, int delayMs) override;
    bool handleCommand(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool postJob(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode) override;
    bool postJob2(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode) override;
    int customIndex(int layout) override;
    int customLayoutId() override;
    bool isCustomLayout(int layout) override;
    bool isPartitionableWindow(HWND window) override;

    // The monitor number an argument names: 0 the current screen, above 0xFFFF a display id
    // (an id that names no display is screen 1, as the displays plug-in answers).
    int resolveMonitor(int monitor);
    // setCustomZonesAt with the whole answer: written, waiting for the file (kept beside it, or
    // in memory only), or refused. The pages are told it.
    SaveAnswer storeCustomZonesAt(int monitor, const ZoneList& zones, int index);
    // A switch of the partition's menus stored as a user value ("%lu"); the pages are told
    // what became of it.
    SaveAnswer storeSwitch(const wchar_t* name, DWORD value);
    // What the pages were last told of the person's changes of the partition's settings:
    // written once nothing waits any more.
    SaveAnswer lastSave();

protected:
    DPSettings& settings() { return *m_settings; }
    IDisplay* displays() const noexcept { return m_displays; }
    // Monitor number -> template type; filled only by the brand.
    LockedMap<int, DWORD>& templates() { return m_templates; }
    // Tells the pages what became of a change of the settings (`persons`: a change the person
    // just made; otherwise a retry's write of a file their changes waited for): the answer, or
    // while one of the person's changes still waits for its file, that wait. Only a new answer
    // is told.
    void tellSave(const SaveAnswer& answer, bool persons = true);

private:
    // The window's creation hands the plug-in's neighbours to the dispatcher.
    friend class PartitionPluginWindow;

    // Looks up plug-ins 3 and 13 again when missing or not running.
    void lookUpNeighbours();
    IExecute* execute() const;
    bool postTo(VmkUiThread* thread, std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode);
    // The job on the window thread that ends what lives there; waited for before the thread stops.
    void cleanUpWindowThread();
    // The retry's write of a settings file that the person's changes wait for; on the main thread.
    void retryWrite(const std::wstring& file);

    IStorage* m_storage = nullptr;              // the product's settings; not owned
    IDisplay* m_displays = nullptr;             // plug-in 3; not owned
    IVMKService* m_service = nullptr;           // plug-in 13; not owned
    std::atomic<VmkUiThread*> m_jobThread{nullptr};    // serves postJob; owned
    std::atomic<VmkUiThread*> m_windowThread{nullptr}; // hosts the plug-in window; owned
    HWND m_window = nullptr;                    // the plug-in window; its thread's alone
    std::atomic<bool> m_enabled{false};         // the partition's switch
    int m_defaultLayout = 0;                    // for a monitor without stored layout
    std::unique_ptr<DPSettings> m_settings;     // layouts, custom sets and their files
    LockedMap<int, DWORD> m_templates;          // monitor -> template type
    MapLock m_saveLock;                         // guards m_lastSave
    SaveAnswer m_lastSave;                      // what the pages were last told of a change
};

} // namespace VMK

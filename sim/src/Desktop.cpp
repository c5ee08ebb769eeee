/*
 * Models the simulated machine's Windows desktop: processes with their ids and traits, windows in
 * one Z order, the foreground window, hotkeys, plugged USB devices and system broadcasts. mutex_
 * guards the state. Public methods lock it and call Locked helpers that gather WinEvent records
 * into a vector. They then release the lock and pass the events to the listener through raise, so
 * a listener may call back without deadlock. The constructor makes a private session folder for
 * the window-handle counter, starts the system process and takes the screen from the primary
 * display. It then builds processes and windows from the <desktop> section.
 */
#include "sim/Desktop.h"
#include "sim/Disk.h"

#include "DescribedImage.h"
#include "DescriptionNumber.h"
#include "WindowHandleCounter.h"
#include "sim/Displays.h"
#include "sim/HeldKeys.h"
#include "sim/Text.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace sim {
namespace {

// Ids of simulated processes and their threads lie above every id Linux gives a real process
// (at most 2^22), so they never meet the program's own process id.
constexpr uint32_t kFirstProcessId = 0x00800000;
constexpr uint32_t kFirstThreadId = 0x00C00000;

// Where Windows parks a minimised top-level window.
constexpr Rect kMinimizedRect{-32000, -32000, -31840, -31972};

const Guid kUsbDeviceInterface{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// Formats the GUID in braces with lowercase hex digits.
std::wstring guidText(const Guid& g)
{
    wchar_t text[40];
    std::swprintf(text, 40, L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

// The primary monitor's rectangle when the machine's displays show a desktop. A malformed
// displays section is reported where the displays are used; the desktop keeps its own screen.
std::optional<Rect> primaryDisplay(Machine& machine)
{
    try {
        const DisplayState displays = machine.component<Displays>().state();
        const std::optional<size_t> primary = displays.primarySource();
        if (!primary)
            return std::nullopt;
        const SourceSettings& settings = displays.sources[*primary].current;
        // The primary monitor's rectangle is placed at the origin, sized to its desktop width and
        // height.
        return Rect{0, 0, static_cast<int32_t>(settings.desktopWidth()), static_cast<int32_t>(settings.desktopHeight())};
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// A track size "WIDTHxHEIGHT", both at least 1; none without the attribute.
std::optional<Size> trackSize(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return std::nullopt;
    const std::string text = attribute.value();
    const size_t x = text.find('x');
    // A side counts as 0 when it is empty, longer than five characters or not all digits, which
    // also keeps stoi from throwing. Example: "800x600" gives 800 by 600, while "800", "800x" and
    // "x600" throw.
    auto side = [&](const std::string& digits) -> int32_t {
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        return static_cast<int32_t>(std::stoi(digits));
    };
    const int32_t width = x == std::string::npos ? 0 : side(text.substr(0, x));
    const int32_t height = x == std::string::npos ? 0 : side(text.substr(x + 1));
    if (width < 1 || height < 1 || width > int32_t(kMaxDescribedSide) || height > int32_t(kMaxDescribedSide))
        throw std::runtime_error(std::string("machine description: <window> ") + name + "=\"" + text +
                                 "\" is not WIDTHxHEIGHT with sides from 1 to 32767");
    return Size{width, height};
}

} // namespace

Desktop::Desktop(Machine& machine)
    : machine_(machine), nextProcessId_(kFirstProcessId), nextThreadId_(kFirstThreadId)
{
    const std::filesystem::path session = machine.root() / "session";
    std::filesystem::create_directories(session);
    // Other users of the host must not reach the program's windows through the session folder.
    std::filesystem::permissions(session, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    // Window handles come from a counter kept in this folder; see newWindowHandle.
    handleCounter_ = session / "window-handles";
    // The window manager's own process scales with the system (the desktop window's DPI).
    ProcessTraits system;
    system.dpiAwareness = DpiAwareness::System;
    system.localSystem = true;
    // Started before any described process, so it takes the first process id.
    systemProcess_ = startProcess(L"C:\\Windows\\System32\\csrss.exe", std::move(system));
    // When the displays show a desktop, its primary monitor sets the screen here and again in
    // readDescription. Only without one do the described width and height apply.
    if (const std::optional<Rect> display = primaryDisplay(machine))
        screen_ = *display;
    readDescription(machine.description().child("desktop"));
}

void Desktop::readDescription(const pugi::xml_node& section)
{
    if (!section)
        return;
    const Rect described{0, 0, static_cast<int32_t>(unsignedAttribute(section, "width", 1920, 1, kMaxDescribedSide)),
                         static_cast<int32_t>(unsignedAttribute(section, "height", 1080, 1, kMaxDescribedSide))};
    screen_ = primaryDisplay(machine_).value_or(described);
    dpi_ = unsignedAttribute(section, "dpi", 96, kMinDescribedDpi, kMaxDescribedDpi);
    // Every process exists before any window, so that a window may belong to a process
    // described after the one whose window is its parent.
    std::map<std::wstring, uint32_t> processesByImage;
    std::vector<std::pair<pugi::xml_node, uint32_t>> started;
    for (const pugi::xml_node& processNode : section.children("process")) {
        const std::wstring image = fromUtf8(processNode.attribute("image").value());
        if (image.empty())
            throw std::runtime_error("machine description: <process> needs an image path");
        ProcessTraits traits;
        const std::string access = processNode.attribute("access").value();
        if (!access.empty() && access != "denied" && access != "granted")
            throw std::runtime_error("machine description: process access \"" + access + "\" is not denied or granted");
        traits.accessDenied = access == "denied";
        // The range check lets 33 to 63 through; this check refuses them.
        const uint32_t bits = unsignedAttribute(processNode, "bits", 32, 32, 64);
        if (bits != 32 && bits != 64)
            throw std::runtime_error("machine description: process bits must be 32 or 64");
        traits.is64Bit = bits == 64;
        const std::string awareness = processNode.attribute("dpi-awareness").value();
        if (awareness == "system")
            traits.dpiAwareness = DpiAwareness::System;
        else if (awareness == "per-monitor")
            traits.dpiAwareness = DpiAwareness::PerMonitor;
        else if (!awareness.empty() && awareness != "unaware")
            throw std::runtime_error("machine description: <process> dpi-awareness=\"" + awareness +
                                     "\" is not unaware, system or per-monitor");
        for (const pugi::xml_node& module : processNode.children("module")) {
            const std::wstring path = fromUtf8(module.attribute("path").value());
            if (path.empty())
                throw std::runtime_error("machine description: <module> needs a path");
            traits.modules.push_back(path);
        }
        // Process ids and thread ids each step by 4 from their bases.
        const uint32_t id = startProcess(image, std::move(traits));
        setHung(id, processNode.attribute("hung").as_bool(false));
        processesByImage.emplace(image, id);
        started.emplace_back(processNode, id);
    }
    for (const auto& [processNode, id] : started)
        readWindows(processNode, id, 0, processesByImage);
}

void Desktop::readWindows(const pugi::xml_node& parentNode, uint32_t processId, uint32_t parent,
                          const std::map<std::wstring, uint32_t>& describedProcesses)
{
    for (const pugi::xml_node& node : parentNode.children("window")) {
        WindowDescription description;
        description.processId = processId;
        // A window may name another described process by its exact image path. If images repeat,
        // the first described process wins, because emplace keeps the first entry.
        if (const pugi::xml_attribute owner = node.attribute("process")) {
            const auto found = describedProcesses.find(fromUtf8(owner.value()));
            if (found == describedProcesses.end())
                throw std::runtime_error(std::string("machine description: window process \"") + owner.value() +
                                         "\" is no described process's image");
            description.processId = found->second;
        }
        description.parent = parent;
        description.className = fromUtf8(node.attribute("class").value());
        description.title = fromUtf8(node.attribute("title").value());
        // Styles take the full 32-bit range, so values with the top bit set are accepted in hex
        // form.
        description.style = unsignedAttribute(node, "style", 0, 0, UINT32_MAX);
        description.exStyle = unsignedAttribute(node, "ex-style", 0, 0, UINT32_MAX);
        description.rect = Rect{signedAttribute(node, "left", 0, INT32_MIN, INT32_MAX),
                         signedAttribute(node, "top", 0, INT32_MIN, INT32_MAX),
                         signedAttribute(node, "right", 0, INT32_MIN, INT32_MAX),
                         signedAttribute(node, "bottom", 0, INT32_MIN, INT32_MAX)};
        description.minTrack = trackSize(node, "min-track");
        description.maxTrack = trackSize(node, "max-track");
        description.visible = node.attribute("visible").as_bool(true);
        description.topmost = node.attribute("topmost").as_bool(false);
        const std::string state = node.attribute("state").value();
        if (state == "minimized")
            description.showState = ShowState::Minimized;
        else if (state == "maximized")
            description.showState = ShowState::Maximized;
        else if (!state.empty() && state != "normal")
            throw std::runtime_error("machine description: window state \"" + state + "\" is not normal, minimized or maximized");
        for (const pugi::xml_node& icon : node.children("icon")) {
            const std::string kind = icon.attribute("kind").value();
            if (kind == "small")
                description.smallIcon = describedImage(icon);
            else if (kind == "big")
                description.bigIcon = describedImage(icon);
            else
                throw std::runtime_error("machine description: window icon kind \"" + kind + "\" is not small or big");
        }
        // Children are read after their parent exists, so addLocked finds the parent. They take
        // the parent's process unless they name their own.
        const uint32_t handle = createWindow(description);
        readWindows(node, description.processId, handle, describedProcesses);
    }
}

void Desktop::setListener(DesktopListener* listener)
{
    std::lock_guard lock(mutex_);
    listener_ = listener;
}

DesktopListener* Desktop::listener() const
{
    std::lock_guard lock(mutex_);
    return listener_;
}

void Desktop::raise(const std::vector<WinEventRecord>& events)
{
    // Events are raised one by one without the lock; with no listener they are dropped.
    if (DesktopListener* target = listener()) {
        for (const WinEventRecord& record : events)
            target->winEvent(record);
    }
}

// ---- Processes ----

uint32_t Desktop::startProcess(std::wstring imagePath)
{
    return startProcess(std::move(imagePath), ProcessTraits{});
}

uint32_t Desktop::startProcess(std::wstring imagePath, ProcessTraits traits)
{
    std::lock_guard lock(mutex_);
    Process process;
    process.id = nextProcessId_;
    nextProcessId_ += 4;
    process.mainThreadId = nextThreadId_;
    nextThreadId_ += 4;
    process.imagePath = std::move(imagePath);
    process.traits = std::move(traits);
    processes_.emplace(process.id, process);
    return process.id;
}

void Desktop::endProcess(uint32_t processId)
{
    std::vector<WinEventRecord> events;
    {
        std::lock_guard lock(mutex_);
        std::vector<uint32_t> owned;
        // Owned handles are collected first because removal changes order_ while it would be
        // iterated. The find check skips windows already removed as another window's child or
        // owned window.
        for (uint32_t handle : order_) {
            if (windows_.at(handle).processId == processId)
                owned.push_back(handle);
        }
        for (uint32_t handle : owned) {
            if (find(handle))
                removeLocked(handle, events);
        }
        // Hotkeys registered by the process go with it.
        std::erase_if(hotkeys_, [&](const auto& entry) { return entry.second.processId == processId; });
        processes_.erase(processId);
    }
    raise(events);
}

std::optional<Desktop::Process> Desktop::process(uint32_t processId) const
{
    std::lock_guard lock(mutex_);
    const auto found = processes_.find(processId);
    if (found == processes_.end())
        return std::nullopt;
    return found->second;
}

std::vector<Desktop::Process> Desktop::processes() const
{
    std::lock_guard lock(mutex_);
    std::vector<Process> all;
    for (const auto& [id, process] : processes_)
        all.push_back(process);
    return all;
}

void Desktop::setHung(uint32_t processId, bool hung)
{
    std::lock_guard lock(mutex_);
    if (auto found = processes_.find(processId); found != processes_.end())
        found->second.hung = hung;
}

// Takes a window handle and reports its process's flag; an unknown window or process is not hung.
bool Desktop::isHung(uint32_t window) const
{
    std::lock_guard lock(mutex_);
    const DesktopWindow* w = find(window);
    if (!w)
        return false;
    const auto found = processes_.find(w->processId);
    return found != processes_.end() && found->second.hung;
}

// ---- Windows ----

DesktopWindow* Desktop::find(uint32_t handle)
{
    const auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : &found->second;
}

const DesktopWindow* Desktop::find(uint32_t handle) const
{
    const auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : &found->second;
}

WinEventRecord Desktop::eventFor(WinEvent event, const DesktopWindow& window) const
{
    WinEventRecord record;
    record.event = event;
    record.window = window.handle;
    record.processId = window.processId;
    record.threadId = window.threadId;
    record.timeMs = machine_.clock().nowMs();
    return record;
}

uint32_t Desktop::newWindowHandle()
{
    // Each call opens a counter on the session folder's file to get the next handle.
    return WindowHandleCounter(handleCounter_).next();
}

uint32_t Desktop::createWindow(WindowDescription description)
{
    const uint32_t handle = newWindowHandle();
    addWindow(handle, std::move(description));
    return handle;
}

void Desktop::addWindow(uint32_t handle, WindowDescription description)
{
    std::vector<WinEventRecord> events;
    // The displays are read outside the lock, and only for a window that starts maximised, since
    // only maximizedRect needs them.
    const std::optional<DisplayState> displays = description.showState == ShowState::Maximized ? displaysNow() : std::nullopt;
    {
        std::lock_guard lock(mutex_);
        addLocked(handle, std::move(description), displays, events);
    }
    raise(events);
}

void Desktop::addLocked(uint32_t handle, WindowDescription description, const std::optional<DisplayState>& displays,
                        std::vector<WinEventRecord>& events)
{
    // A thread id of 0 means the owning process's main thread; an unknown process is an error.
    if (description.threadId == 0) {
        const auto process = processes_.find(description.processId);
        if (process == processes_.end())
            throw std::invalid_argument("sim::Desktop: a window of an unknown simulated process");
        description.threadId = process->second.mainThreadId;
    }
    if (description.parent && !find(description.parent))
        throw std::invalid_argument("sim::Desktop: a child of a window that does not exist");
    DesktopWindow window;
    // Copies the description part of the DesktopWindow, then fills in the desktop's own fields.
    static_cast<WindowDescription&>(window) = std::move(description);
    window.handle = handle;
    window.normalRect = window.rect;
    const ShowState state = window.showState;
    // The window enters as Normal, so setShowStateLocked below saves its given rect as the normal
    // rect. It also emits the minimise or location events a real change would.
    window.showState = ShowState::Normal;
    auto& stored = windows_.emplace(handle, std::move(window)).first->second;
    insertInOrder(handle);
    events.push_back(eventFor(WinEvent::ObjectCreate, stored));
    if (state != ShowState::Normal)
        setShowStateLocked(stored, state, displays, events);
    // The show event comes last, after the create event and any show-state events.
    if (stored.visible)
        events.push_back(eventFor(WinEvent::ObjectShow, stored));
}

void Desktop::insertInOrder(uint32_t handle)
{
    std::erase(order_, handle);
    const DesktopWindow& window = windows_.at(handle);
    // Above every sibling of its band: topmost windows stay above the others.
    auto position = order_.begin();
    if (!window.topmost) {
        // A non-topmost window goes before the first window that is not a topmost sibling; topmost
        // windows go to the very front. Example: with order [T1, T2, A], where T1 and T2 are
        // topmost siblings, a new normal window B gives [T1, T2, B, A].
        position = std::find_if(order_.begin(), order_.end(), [&](uint32_t other) {
            const DesktopWindow& w = windows_.at(other);
            return !(w.topmost && w.parent == window.parent);
        });
    }
    order_.insert(position, handle);
}

void Desktop::destroyWindow(uint32_t handle)
{
    std::vector<WinEventRecord> events;
    {
        std::lock_guard lock(mutex_);
        if (!find(handle))
            return;
        removeLocked(handle, events);
    }
    raise(events);
}

void Desktop::removeLocked(uint32_t handle, std::vector<WinEventRecord>& events)
{
    // Owned windows go first, then the window with its children.
    std::vector<uint32_t> related;
    // Related windows are collected before recursing, because the recursion erases entries from
    // windows_.
    for (const auto& [other, window] : windows_) {
        if (window.owner == handle || window.parent == handle)
            related.push_back(other);
    }
    for (uint32_t other : related) {
        // The find check skips a window an earlier recursion has already removed.
        if (find(other))
            removeLocked(other, events);
    }
    const DesktopWindow& window = windows_.at(handle);
    if (window.visible)
        events.push_back(eventFor(WinEvent::ObjectHide, window));
    events.push_back(eventFor(WinEvent::ObjectDestroy, window));
    windows_.erase(handle);
    // The window's received messages are dropped with it.
    received_.erase(handle);
    std::erase(order_, handle);
    if (foreground_ == handle) {
        // Windows activates the next visible top-level window.
        foreground_ = 0;
        // Candidates are tried in Z order, front first. If none qualifies, no window is
        // foreground.
        for (uint32_t next : order_) {
            const DesktopWindow& candidate = windows_.at(next);
            if (candidate.isTopLevel() && candidate.visible && candidate.showState != ShowState::Minimized) {
                setForegroundLocked(next, events);
                break;
            }
        }
    }
}

std::optional<DesktopWindow> Desktop::window(uint32_t handle) const
{
    std::lock_guard lock(mutex_);
    // The desktop window is not stored; each call builds it from the screen and the system
    // process.
    if (handle == kDesktopWindow) {
        DesktopWindow screen;
        screen.handle = kDesktopWindow;
        screen.processId = systemProcess_;
        if (const auto system = processes_.find(systemProcess_); system != processes_.end())
            screen.threadId = system->second.mainThreadId;
        screen.className = L"#32769";
        screen.rect = screen.normalRect = screen_;
        screen.visible = true;
        return screen;
    }
    const DesktopWindow* w = find(handle);
    if (!w)
        return std::nullopt;
    return *w;
}

std::vector<DesktopWindow> Desktop::windows() const
{
    std::lock_guard lock(mutex_);
    std::vector<DesktopWindow> all;
    // Windows come in Z order, front first.
    for (uint32_t handle : order_)
        all.push_back(windows_.at(handle));
    return all;
}

std::vector<uint32_t> Desktop::topLevelWindows() const
{
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> handles;
    for (uint32_t handle : order_) {
        if (windows_.at(handle).isTopLevel())
            handles.push_back(handle);
    }
    return handles;
}

std::vector<uint32_t> Desktop::messageOnlyWindows() const
{
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> handles;
    for (uint32_t handle : order_) {
        if (windows_.at(handle).messageOnly)
            handles.push_back(handle);
    }
    return handles;
}

std::vector<uint32_t> Desktop::children(uint32_t parent) const
{
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> handles;
    for (uint32_t handle : order_) {
        if (windows_.at(handle).parent == parent)
            handles.push_back(handle);
    }
    return handles;
}

void Desktop::moveWindow(uint32_t handle, Rect rect)
{
    std::vector<WinEventRecord> events;
    {
        std::lock_guard lock(mutex_);
        if (DesktopWindow* window = find(handle))
            moveWindowLocked(*window, rect, events);
    }
    raise(events);
}

void Desktop::moveWindowLocked(DesktopWindow& window, Rect rect, std::vector<WinEventRecord>& events)
{
    // An unchanged rectangle raises no event. While minimised or maximised the normal rect is
    // kept, so restore returns to the old place.
    if (window.rect == rect)
        return;
    window.rect = rect;
    if (window.showState == ShowState::Normal)
        window.normalRect = rect;
    events.push_back(eventFor(WinEvent::ObjectLocationChange, window));
}

void Desktop::setNormalRect(uint32_t handle, Rect rect)
{
    {
        std::lock_guard lock(mutex_);
        DesktopWindow* window = find(handle);
        if (!window)
            return;
        // For a minimised or maximised window only the restore rectangle changes. A normal window
        // is moved, which raises the location event.
        if (window->showState != ShowState::Normal) {
            window->normalRect = rect;
            return;
        }
    }
    moveWindow(handle, rect);
}

void Desktop::setTitle(uint32_t handle, std::wstring title)
{
    std::vector<WinEventRecord> events;
    {
        std::lock_guard lock(mutex_);
        DesktopWindow* window = find(handle);
        if (!window)
            return;
        window->title = std::move(title);
        // The name-change event is raised even when the title is the same.
        events.push_back(eventFor(WinEvent::ObjectNameChange, *window));
    }
    raise(events);
}

void Desktop::setStyles(uint32_t handle, uint32_t style, uint32_t exStyle)
{
    // Styles change silently, with no event.
    std::lock_guard lock(mutex_);
    if (DesktopWindow* window = find(handle)) {
        window->style = style;
        window->exStyle = exStyle;
    }
}

void Desktop::setVisible(uint32_t handle, bool visible)
{
    std::vector<WinEventRecord> events;
    {
        std::lock_guard lock(mutex_);
        DesktopWindow* window = find(handle);
        // Setting the same visibility again raises nothing.
        if (!window || window->visible == visible)
            return;
        window->visible = visible;
        events.push_back(eventFor(visible ? WinEvent::ObjectShow : WinEvent::ObjectHide, *window));
    }
    raise(events);
}

std::optional<DisplayState> Desktop::displaysNow() const
{
    // A malformed displays section throws and is treated as no displays; maximised windows then
    // fill screen_.
    try {
        return machine_.component<Displays>().state();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

Rect Desktop::maximizedRect(const DesktopWindow& window, const std::optional<DisplayState>& displays) const
{
    if (!displays)
        return screen_;
    // The window is maximised onto the work area of the display nearest its normal rectangle, or
    // onto screen_ if there is none.
    const std::optional<size_t> source = displays->sourceNearest(window.normalRect);
    return source ? displays->workArea(*source) : screen_;
}

void Desktop::setShowStateLocked(DesktopWindow& window, ShowState state, const std::optional<DisplayState>& displays,
                                  std::vector<WinEventRecord>& events)
{
    if (window.showState == state)
        return;
    const ShowState previous = window.showState;
    // Leaving Normal saves the current rect, so restore returns to it.
    if (previous == ShowState::Normal)
        window.normalRect = window.rect;
    if (state == ShowState::Minimized)
        window.restoreToMaximized = previous == ShowState::Maximized;
    window.showState = state;
    if (state == ShowState::Minimized)
        events.push_back(eventFor(WinEvent::SystemMinimizeStart, window));
    if (previous == ShowState::Minimized)
        events.push_back(eventFor(WinEvent::SystemMinimizeEnd, window));
    // Example: minimising moves the window to (-32000, -32000) at 160 by 28 pixels, and restoring
    // puts back normalRect.
    const Rect rect = state == ShowState::Minimized ? kMinimizedRect
                      : state == ShowState::Maximized ? maximizedRect(window, displays)
                                                      : window.normalRect;
    if (rect != window.rect) {
        window.rect = rect;
        events.push_back(eventFor(WinEvent::ObjectLocationChange, window));
    }
}

void Desktop::minimize(uint32_t handle)
{
    std::vector<WinEventRecord> events;
    {
        std::lock_guard lock(mutex_);
        if (DesktopWindow* window = find(handle))
            setShowStateLocked(*window, ShowState::Minimized, std::nullopt, events);
    }
    raise(events);
}

void Desktop::maximize(uint32_t handle)
{
    std::vector<WinEventRecord> events;
    const std::optional<DisplayState> displays = displaysNow();
    {
        std::lock_guard lock(mutex_);
        if (DesktopWindow* window = find(handle))
            setShowStateLocked(*window, ShowState::Maximized, displays, events);
    }
    raise(events);
}

void Desktop::restore(uint32_t handle)
{
    std::vector<WinEventRecord> events;
    const std::optional<DisplayState> displays = displaysNow();
    {
        std::lock_guard lock(mutex_);
        if (DesktopWindow* window = find(handle)) {
            // A window minimised from maximised goes back to Maximized. Every other case,
            // including a maximised window, goes to Normal.
            const bool toMaximized = window->showState == ShowState::Minimized && window->restoreToMaximized;
            setShowStateLocked(*window, toMaximized ? ShowState::Maximized : ShowState::Normal, displays, events);
        }
    }
    raise(events);
}

void Desktop::setRestoreToMaximized(uint32_t handle, bool maximized)
{
    std::lock_guard lock(mutex_);
    if (DesktopWindow* window = find(handle))
        window->restoreToMaximized = maximized;
}

void Desktop::fitMaximizedWindows()
{
    std::vector<WinEventRecord> events;
    const std::optional<DisplayState> displays = displaysNow();
    {
        std::lock_guard lock(mutex_);
        for (uint32_t handle : order_) {
            DesktopWindow& window = windows_.at(handle);
            if (window.showState != ShowState::Maximized)
                continue;
            // Each maximised window is refitted to its display's work area. A location event is
            // raised only where the rect changes.
            const Rect fitted = maximizedRect(window, displays);
            if (fitted != window.rect) {
                window.rect = fitted;
                events.push_back(eventFor(WinEvent::ObjectLocationChange, window));
            }
        }
    }
    raise(events);
}

void Desktop::setTopmost(uint32_t handle, bool topmost)
{
    std::lock_guard lock(mutex_);
    if (DesktopWindow* window = find(handle)) {
        window->topmost = topmost;
        // Changing the band re-inserts the window at the front of its new band.
        insertInOrder(handle);
    }
}

void Desktop::bringToTop(uint32_t handle)
{
    std::lock_guard lock(mutex_);
    if (find(handle))
        insertInOrder(handle);
}

void Desktop::sendToBottom(uint32_t handle)
{
    std::lock_guard lock(mutex_);
    DesktopWindow* window = find(handle);
    if (!window)
        return;
    // Sending a window to the bottom also drops topmost, so it leaves the topmost band.
    window->topmost = false;
    std::erase(order_, handle);
    order_.push_back(handle);
}

void Desktop::placeBehind(uint32_t handle, uint32_t after)
{
    std::lock_guard lock(mutex_);
    DesktopWindow* window = find(handle);
    const DesktopWindow* above = find(after);
    if (!window || !above || handle == after)
        return;
    // The window joins the band of the window it goes behind.
    window->topmost = above->topmost;
    std::erase(order_, handle);
    // after is still in order_, because only handle was erased and handle differs from after.
    order_.insert(std::find(order_.begin(), order_.end(), after) + 1, handle);
}

void Desktop::setForeground(uint32_t handle)
{
    std::vector<WinEventRecord> events;
    {
        std::lock_guard lock(mutex_);
        setForegroundLocked(handle, events);
    }
    raise(events);
}

void Desktop::setForegroundLocked(uint32_t handle, std::vector<WinEventRecord>& events)
{
    const DesktopWindow* window = find(handle);
    // Foreground goes to the top-level ancestor, so passing a child activates its root.
    while (window && window->parent)
        window = find(window->parent);
    // A message-only window or the current foreground gets no event and no reordering.
    if (!window || window->messageOnly || window->handle == foreground_)
        return;
    foreground_ = window->handle;
    insertInOrder(window->handle);
    events.push_back(eventFor(WinEvent::SystemForeground, *window));
}

uint32_t Desktop::foreground() const
{
    std::lock_guard lock(mutex_);
    return foreground_;
}

void Desktop::startMoveSize(uint32_t handle)
{
    // The user drags with the left button down until the drag ends.
    beginMoveSize(handle, true);
}

void Desktop::startMoveSizeWithoutButton(uint32_t handle)
{
    beginMoveSize(handle, false);
}

void Desktop::beginMoveSize(uint32_t handle, bool holdButton)
{
    std::vector<WinEventRecord> events;
    {
        std::lock_guard lock(mutex_);
        if (!find(handle))
            return;
        setForegroundLocked(handle, events);
        // The move-size start event follows any foreground event. The left button is pressed
        // outside the lock, before either event is raised.
        events.push_back(eventFor(WinEvent::SystemMoveSizeStart, *find(handle)));
    }
    if (holdButton)
        machine_.component<HeldKeys>().press(HeldKeys::kLeftButton);
    raise(events);
}

void Desktop::endMoveSize(uint32_t handle)
{
    std::vector<WinEventRecord> events;
    {
        std::lock_guard lock(mutex_);
        if (const DesktopWindow* window = find(handle))
            events.push_back(eventFor(WinEvent::SystemMoveSizeEnd, *window));
    }
    // The button is released even when the window no longer exists.
    machine_.component<HeldKeys>().release(HeldKeys::kLeftButton);
    raise(events);
}

void Desktop::allowMessage(uint32_t handle, uint32_t message, bool allow)
{
    std::lock_guard lock(mutex_);
    if (DesktopWindow* window = find(handle)) {
        if (allow)
            window->allowedMessages.insert(message);
        else
            window->allowedMessages.erase(message);
    }
}

void Desktop::resetMessageFilter(uint32_t handle)
{
    std::lock_guard lock(mutex_);
    if (DesktopWindow* window = find(handle))
        window->allowedMessages.clear();
}

void Desktop::deliver(uint32_t handle, ReceivedMessage message)
{
    // WM_SYSCOMMAND with SC_CLOSE (its low four bits are the system's own).
    constexpr uint32_t kSystemCommand = 0x0112;
    constexpr uint64_t kCloseCommand = 0xF060;
    std::optional<uint32_t> closing;
    {
        std::lock_guard lock(mutex_);
        const DesktopWindow* window = find(handle);
        if (!window)
            return;
        received_[handle].push_back(message);
        const auto process = processes_.find(window->processId);
        // Every message is logged. A close command ends the window's process only when that
        // process closes on request and is not hung. Example: wParam 0xF061 still counts as a
        // close.
        if (message.message == kSystemCommand && (message.wParam & 0xFFF0) == kCloseCommand &&
            process != processes_.end() && process->second.traits.closesOnRequest && !process->second.hung)
            closing = process->first;
    }
    // endProcess is called after the lock is released, since it takes the lock itself.
    if (closing)
        endProcess(*closing);
}

std::optional<uint32_t> Desktop::launchProgramFile(const std::wstring& imagePath)
{
    // A file that is not on the simulated disk gives no process.
    const auto bytes = machine_.component<Disk>().readFile(imagePath);
    if (!bytes)
        return std::nullopt;
    ProcessTraits traits;
    traits.closesOnRequest = true;
    const uint32_t processId = startProcess(imagePath, traits);
    // Any other file is a program that shows nothing.
    pugi::xml_document file;
    // A file that parses as XML has the windows under its <program> element read as this process's
    // windows. They cannot name other processes, since the map passed is empty.
    if (file.load_buffer(bytes->data(), bytes->size()))
        readWindows(file.child("program"), processId, 0, {});
    return processId;
}

std::vector<ReceivedMessage> Desktop::received(uint32_t handle) const
{
    std::lock_guard lock(mutex_);
    const auto found = received_.find(handle);
    return found == received_.end() ? std::vector<ReceivedMessage>{} : found->second;
}

// ---- Screen ----

Rect Desktop::screenRect() const
{
    std::lock_guard lock(mutex_);
    return screen_;
}

void Desktop::setScreenRect(Rect rect)
{
    std::lock_guard lock(mutex_);
    screen_ = rect;
}

uint32_t Desktop::dpi() const
{
    std::lock_guard lock(mutex_);
    return dpi_;
}

void Desktop::changeDpi(uint32_t dpi)
{
    {
        std::lock_guard lock(mutex_);
        // Setting the same DPI again broadcasts nothing.
        if (dpi_ == dpi)
            return;
        dpi_ = dpi;
    }
    broadcast(SystemBroadcast::dpiChange(dpi));
}

void Desktop::changeMonitorDpi(std::wstring_view monitorId, uint32_t dpi)
{
    std::optional<Rect> area;
    uint32_t shownDpi = dpi;
    bool known = false;
    machine_.component<Displays>().update([&](DisplayState& state) {
        const std::optional<size_t> monitor = state.findMonitor(monitorId);
        // The callback returns false whenever the state is not changed.
        if (!monitor)
            return false;
        known = true;
        if (state.monitors[*monitor].dpi == dpi)
            return false;
        std::optional<size_t> shownOn;
        // Finds the first source whose shown monitors include this one.
        for (size_t source = 0; source < state.sources.size() && !shownOn; ++source) {
            const std::vector<size_t> shown = state.monitorsOn(source);
            if (std::find(shown.begin(), shown.end(), *monitor) != shown.end())
                shownOn = source;
        }
        const uint32_t before = shownOn ? state.dpiOf(*shownOn) : dpi;
        state.monitors[*monitor].dpi = dpi;
        // A clone group scales as its first monitor does: another member's scaling changes nothing shown.
        if (shownOn && state.dpiOf(*shownOn) != before) {
            const SourceSettings& settings = state.sources[*shownOn].current;
            area = Rect{settings.x, settings.y, settings.x + static_cast<int32_t>(settings.desktopWidth()),
                        settings.y + static_cast<int32_t>(settings.desktopHeight())};
            shownDpi = state.dpiOf(*shownOn);
        }
        return true;
    });
    if (!known)
        throw std::invalid_argument("no monitor with that id");
    // The broadcast goes out after update returns. It carries the desktop rectangle of the source
    // whose scaling changed.
    if (area)
        broadcast(SystemBroadcast::dpiChange(shownDpi, area));
}

// ---- Hotkeys ----

bool Desktop::claimHotkey(uint32_t modifiers, uint32_t key, uint32_t processId, uint64_t token)
{
    std::lock_guard lock(mutex_);
    // A combination can be claimed only once; a second claim fails, even from the same process.
    for (const auto& [other, hotkey] : hotkeys_) {
        if (hotkey.modifiers == modifiers && hotkey.key == key)
            return false;
    }
    // Claiming again with an existing token replaces that token's entry.
    hotkeys_[token] = Hotkey{modifiers, key, processId};
    return true;
}

void Desktop::releaseHotkey(uint64_t token)
{
    std::lock_guard lock(mutex_);
    hotkeys_.erase(token);
}

// Returns false only when no hotkey matches.
bool Desktop::pressHotkey(uint32_t modifiers, uint32_t key)
{
    DesktopListener* target = nullptr;
    uint64_t token = 0;
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find_if(hotkeys_.begin(), hotkeys_.end(), [&](const auto& entry) {
            return entry.second.modifiers == modifiers && entry.second.key == key;
        });
        if (found == hotkeys_.end())
            return false;
        // A simulated program's hotkey is taken by that program, which runs no code.
        if (processes_.count(found->second.processId) == 0) {
            target = listener_;
            token = found->first;
        }
    }
    // Only hotkeys of processes the desktop does not simulate reach the listener. Either way the
    // press counts as taken.
    if (target)
        target->hotkeyPressed(token);
    return true;
}

// ---- Devices ----

DeviceInterface Desktop::plugUsbDevice(const std::wstring& instanceId)
{
    std::wstring path = instanceId;
    // Example: instance id A\B\C gives \\?\A#B#C#, followed by the interface GUID in braces.
    std::replace(path.begin(), path.end(), L'\\', L'#');
    DeviceInterface device{kUsbDeviceInterface, L"\\\\?\\" + path + L"#" + guidText(kUsbDeviceInterface)};
    {
        std::lock_guard lock(mutex_);
        // Instance ids are matched ignoring case. Plugging the same device again returns the same
        // path without broadcasting.
        if (!usbDevices_.emplace(foldCase(instanceId), device).second)
            return device; // already plugged
    }
    deviceInterfaceArrived(device);
    return device;
}

void Desktop::unplugUsbDevice(const std::wstring& instanceId)
{
    DeviceInterface device;
    {
        std::lock_guard lock(mutex_);
        const auto found = usbDevices_.find(foldCase(instanceId));
        if (found == usbDevices_.end())
            return;
        device = found->second;
        usbDevices_.erase(found);
    }
    deviceInterfaceRemoved(device);
}

void Desktop::deviceInterfaceArrived(const DeviceInterface& device)
{
    // The interface arrival is broadcast before the general devices-changed notice.
    broadcast(SystemBroadcast::deviceInterfaceArrival(device));
    broadcast(SystemBroadcast::devicesChanged());
}

void Desktop::deviceInterfaceRemoved(const DeviceInterface& device)
{
    broadcast(SystemBroadcast::deviceInterfaceRemoval(device));
    broadcast(SystemBroadcast::devicesChanged());
}

// ---- System broadcasts ----

bool Desktop::broadcast(const SystemBroadcast& broadcast)
{
    DesktopListener* target = listener();
    // Without a listener, a broadcast counts as accepted.
    return target ? target->broadcast(broadcast) : true;
}

bool Desktop::endSession(bool logoff)
{
    // The session ends only if the query is accepted. The end-session broadcast goes out either
    // way and says whether the session is ending.
    const bool ending = broadcast(SystemBroadcast::queryEndSession(logoff));
    broadcast(SystemBroadcast::endSession(ending, logoff));
    return ending;
}

void Desktop::changeSetting(uint32_t action, std::wstring area)
{
    broadcast(SystemBroadcast::settingChange(action, std::move(area)));
}

void Desktop::powerEvent(PowerEvent event)
{
    broadcast(SystemBroadcast::powerChange(event));
}

void Desktop::consoleDisplay(ConsoleDisplay state)
{
    broadcast(SystemBroadcast::powerSettingChange(kConsoleDisplayState, static_cast<uint32_t>(state)));
}

void Desktop::sessionEvent(SessionEvent event)
{
    broadcast(SystemBroadcast::sessionChange(event, sessionId()));
}

} // namespace sim

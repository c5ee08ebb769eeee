/*
 * Simulates a helper service that programs reach over two named pipes: a generic one and a
 * per-session partition one. Each request is a fixed-size frame. The service unprotects it with
 * machine-scope memory protection keyed by the session secret, unscrambles it, checks the one-byte
 * sum in its last byte and logs the record. It then answers according to the chosen Reply mode. On
 * the partition pipe the record's command acts on the simulated Desktop: it moves, shows, raises
 * or messages a window, hit-tests it, or reports key state. Replies go back through the same
 * scramble and protection in reverse. started and stopped register and remove the pipe ends and
 * the optional marker window.
 */
#include "sim/CompanionService.h"

#include "sim/Desktop.h"
#include "sim/HeldKeys.h"
#include "sim/MemoryProtection.h"
#include "sim/MousePointer.h"
#include "sim/WindowFrame.h"

#include <exception>
#include <optional>
#include <utility>

namespace sim {
namespace {

constexpr const wchar_t* kMarkerClass = L"TWHelperWindowClass_Tavo";
constexpr uint32_t kPopupStyle = 0x80000000;

// Window commands of the partition pipe, and the answers the service gives in the result field.
enum Command : int32_t {
    kSetWindowPos = 1,
    kSetWindowPlacement = 2,
    kRestore = 3,
    kPostMessage = 4,
    kHitTest = 7,
    kKeyState = 8,
    kTopmost = 9,
    kHitTestAtPointer = 10,
    kShowWindow = 11,
};

// SetWindowPos's flags and special insert-after handles, and the show commands, as Windows
// numbers them.
constexpr int32_t kNoSize = 0x0001, kNoMove = 0x0002, kNoZOrder = 0x0004, kShow = 0x0040, kHide = 0x0080;
constexpr int32_t kTopHandle = 0, kBottomHandle = 1, kTopmostHandle = -1, kNotTopmostHandle = -2;

// Reads a little-endian 32-bit value. The caller keeps at + 4 within the vector.
int32_t intAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<int32_t>(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                                uint32_t(bytes[at + 3]) << 24);
}

void putInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// A one-byte sum modulo 256, used as the checksum in a frame's last byte.
uint8_t sumOf(const uint8_t* bytes, size_t size)
{
    uint8_t total = 0;
    for (size_t i = 0; i < size; ++i)
        total = static_cast<uint8_t>(total + bytes[i]);
    return total;
}

// Maps a show command to Desktop calls; numbers not listed do nothing. Only the activating
// commands bring the window to the foreground.
void applyShowCommand(Desktop& desktop, uint32_t window, int32_t command)
{
    switch (command) {
    case 0: // SW_HIDE
        desktop.setVisible(window, false);
        break;
    case 1: // SW_SHOWNORMAL
    case 9: // SW_RESTORE
    case 10: // SW_SHOWDEFAULT
        desktop.setVisible(window, true);
        desktop.restore(window);
        desktop.setForeground(window);
        break;
    case 2: // SW_SHOWMINIMIZED
    case 6: // SW_MINIMIZE
    case 7: // SW_SHOWMINNOACTIVE
    case 11: // SW_FORCEMINIMIZE
        desktop.setVisible(window, true);
        desktop.minimize(window);
        break;
    case 3: // SW_SHOWMAXIMIZED
        desktop.setVisible(window, true);
        desktop.maximize(window);
        desktop.setForeground(window);
        break;
    case 5: // SW_SHOW
        desktop.setVisible(window, true);
        desktop.setForeground(window);
        break;
    case 4: // SW_SHOWNOACTIVATE
    case 8: // SW_SHOWNA
        desktop.setVisible(window, true);
        break;
    default:
        break;
    }
}

} // namespace

// The marker window is wanted unless the description sets marker-window to false.
CompanionService::CompanionService(Machine& machine, pugi::xml_node description)
    : machine_(machine), markerWanted_(description.attribute("marker-window").as_bool(true))
{
}

CompanionService::~CompanionService() = default;

// XORs each byte with a mask that depends only on its position. Applying it twice restores the
// bytes, so the same call both scrambles and unscrambles.
void CompanionService::scramble(uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        bytes[i] ^= static_cast<uint8_t>((i * 0x9D + 0x3C) ^ (i >> 8));
}

std::wstring CompanionService::pipeName(Pipe pipe) const
{
    if (pipe == Pipe::Generic)
        return L"\\\\.\\pipe\\TAVOMonovue_REQ_GENERIC_Service";
    // The partition pipe's name ends with the desktop's session id, so each session has its own.
    const uint32_t session = machine_.component<Desktop>().sessionId();
    return L"\\\\.\\pipe\\TAVOMonovue_DesktopPartition_Service_" + std::to_wstring(session);
}

void CompanionService::started(uint32_t processId)
{
    auto& pipes = machine_.component<NamedPipes>();
    // Named before the service's lock is taken: the names ask the machine for its desktop, and
    // the machine may start this service while it holds its own lock.
    const std::pair<Pipe, std::wstring> named[] = {{Pipe::Generic, pipeName(Pipe::Generic)},
                                                   {Pipe::Partition, pipeName(Pipe::Partition)}};
    bool marker = false;
    {
        std::lock_guard lock(mutex_);
        processId_ = processId;
        for (const auto& [pipe, name] : named) {
            auto end = std::make_shared<ServicePipeEnd>(
                processId, [this, pipe = pipe](const std::vector<uint8_t>& request) { return answer(pipe, request); });
            pipes.add(name.substr(9), end);
            ends_.push_back(std::move(end));
        }
        marker = markerWanted_;
    }
    if (marker)
        createMarkerWindow();
}

void CompanionService::stopped()
{
    auto& pipes = machine_.component<NamedPipes>();
    std::lock_guard lock(mutex_);
    for (const auto& end : ends_)
        pipes.remove(end.get());
    ends_.clear();
    processId_ = 0;
    marker_ = 0; // it goes with the service's process
}

// Creates the marker at most once per start: it does nothing before started, or while a marker
// exists. The service lock is not held across createWindow, which takes the desktop's own lock.
void CompanionService::createMarkerWindow()
{
    uint32_t processId = 0;
    {
        std::lock_guard lock(mutex_);
        if (!processId_ || marker_)
            return;
        processId = processId_;
    }
    WindowDescription description;
    description.processId = processId;
    description.className = kMarkerClass;
    description.style = kPopupStyle;
    const uint32_t window = machine_.component<Desktop>().createWindow(description);
    std::lock_guard lock(mutex_);
    marker_ = window;
}

void CompanionService::setMarkerWindow(bool present)
{
    uint32_t removed = 0;
    {
        std::lock_guard lock(mutex_);
        markerWanted_ = present;
        // Turning the marker off forgets it at once. Turning it on creates one only while the
        // service runs.
        if (!present) {
            removed = marker_;
            marker_ = 0;
        }
    }
    if (present)
        createMarkerWindow();
    else if (removed)
        machine_.component<Desktop>().destroyWindow(removed);
}

uint32_t CompanionService::markerWindow() const
{
    std::lock_guard lock(mutex_);
    return marker_;
}

std::vector<CompanionService::Request> CompanionService::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void CompanionService::setReply(Reply reply)
{
    std::lock_guard lock(mutex_);
    reply_ = reply;
}

void CompanionService::setGivenReply(std::vector<uint8_t> frame)
{
    std::lock_guard lock(mutex_);
    reply_ = Reply::Given;
    given_ = std::move(frame);
}

void CompanionService::setAnswer(int32_t command, std::vector<int32_t> values)
{
    std::lock_guard lock(mutex_);
    answers_[command] = std::move(values);
}

std::optional<std::vector<uint8_t>> CompanionService::answer(Pipe pipe, const std::vector<uint8_t>& frame)
{
    // A frame that is not one the service reads gets no answer.
    if (frame.size() != kFrameSize)
        return std::vector<uint8_t>{};
    std::vector<uint8_t> bytes = frame;
    try {
        MemoryProtection(machine_.component<SessionSecret>(), MemoryProtection::kMachineScope)
            .unprotect(bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return std::vector<uint8_t>{};
    }
    scramble(bytes.data(), bytes.size());
    // A wrong checksum is refused the same way. Only frames that pass the size, unprotection and
    // sum checks are recorded in requests().
    if (bytes[kFrameSize - 1] != sumOf(bytes.data(), kFrameSize - 1))
        return std::vector<uint8_t>{};
    // Only the first kRecordSize bytes are kept. Unless the reply is Given, frameReply pads them
    // back out with zeros.
    std::vector<uint8_t> record(bytes.begin(), bytes.begin() + kRecordSize);
    Reply reply = Reply::Normal;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({machine_.clock().nowUs(), pipe, intAt(record, 4), record});
        reply = reply_;
        // A Given reply replaces the record wholesale and skips serve. The canned frame then goes
        // out without padding or a fresh checksum.
        if (reply == Reply::Given)
            record = given_;
    }
    // Never gives no answer at all, unlike the empty vector sent for a refused frame.
    if (reply == Reply::Never)
        return std::nullopt;
    if (reply != Reply::Given)
        serve(pipe, record);
    return frameReply(std::move(record), reply);
}

void CompanionService::serve(Pipe pipe, std::vector<uint8_t>& record)
{
    // The record holds the command at byte 4, the result at byte 8 and the arguments from byte 12.
    // The result starts at 1, and the answers or failures below overwrite it.
    const int32_t command = intAt(record, 4);
    putInt(record, 8, 1);
    {
        std::lock_guard lock(mutex_);
        if (const auto found = answers_.find(command); found != answers_.end()) {
            // Canned answers fill 4-byte slots from byte 12, stopping at the record's end. They
            // take precedence over the simulated behaviour on both pipes.
            for (size_t i = 0; i < found->second.size() && 12 + 4 * i + 4 <= kRecordSize; ++i)
                putInt(record, 12 + 4 * i, found->second[i]);
            return;
        }
    }
    // The generic pipe only acknowledges, leaving the result at 1.
    if (pipe != Pipe::Partition)
        return;
    Desktop& desktop = machine_.component<Desktop>();
    const auto window = static_cast<uint32_t>(intAt(record, 12));
    const std::optional<DesktopWindow> target = desktop.window(window);
    switch (command) {
    case kHitTest: {
        // The point is packed as in an lParam: x in the low 16 bits and y in the high 16 bits,
        // each sign-extended. For example, 0xFFFF0005 gives x 5 and y -1.
        const int32_t point = intAt(record, 24);
        const auto x = static_cast<int16_t>(point & 0xFFFF);
        const auto y = static_cast<int16_t>(static_cast<uint32_t>(point) >> 16);
        putInt(record, 8, target ? hitTest(*target, x, y) : 0);
        return;
    }
    case kHitTestAtPointer: {
        const auto [x, y] = machine_.component<MousePointer>().position();
        putInt(record, 8, target ? hitTest(*target, x, y) : 0);
        return;
    }
    case kKeyState:
        // The virtual key is read from byte 12, the slot that holds the window for the other
        // commands.
        putInt(record, 8, keyState(static_cast<uint32_t>(intAt(record, 12))));
        return;
    default:
        break;
    }
    if (!target) {
        // A window operation on no window fails.
        if (command == kSetWindowPos || command == kSetWindowPlacement || command == kRestore ||
            command == kPostMessage || command == kTopmost || command == kShowWindow)
            putInt(record, 8, 0);
        return;
    }
    switch (command) {
    case kSetWindowPos: {
        const int32_t insertAfter = intAt(record, 16);
        const int32_t flags = intAt(record, 36);
        Rect rect = target->rect;
        // Without NOMOVE the window moves to x and y from bytes 20 and 24, keeping its size.
        // Without NOSIZE its width and height then become bytes 28 and 32. Example: rect
        // 10,10-110,60 with x 0, y 0 and NOSIZE set gives 0,0-100,50.
        if (!(flags & kNoMove))
            rect = Rect{intAt(record, 20), intAt(record, 24), intAt(record, 20) + rect.width(),
                        intAt(record, 24) + rect.height()};
        if (!(flags & kNoSize))
            rect = Rect{rect.left, rect.top, rect.left + intAt(record, 28), rect.top + intAt(record, 32)};
        desktop.moveWindow(window, rect);
        // The insert-after handle picks a band or an end of the Z order. Any other handle leaves
        // the order unchanged.
        if (!(flags & kNoZOrder)) {
            if (insertAfter == kTopmostHandle || insertAfter == kNotTopmostHandle)
                desktop.setTopmost(window, insertAfter == kTopmostHandle);
            else if (insertAfter == kBottomHandle)
                desktop.sendToBottom(window);
            else if (insertAfter == kTopHandle)
                desktop.bringToTop(window);
        }
        if (flags & kShow)
            desktop.setVisible(window, true);
        // When both the show and hide flags are set, hide wins because it is applied last.
        if (flags & kHide)
            desktop.setVisible(window, false);
        break;
    }
    case kSetWindowPlacement:
        // Bytes 40 to 52 hold the normal rectangle as left, top, right and bottom; byte 20 holds
        // the show command.
        desktop.setNormalRect(window, Rect{intAt(record, 40), intAt(record, 44), intAt(record, 48), intAt(record, 52)});
        applyShowCommand(desktop, window, intAt(record, 20));
        break;
    case kRestore:
        // A minimised window is restored and activated; any other window is only raised.
        if (target->showState == ShowState::Minimized) {
            desktop.restore(window);
            desktop.setForeground(window);
        } else {
            desktop.bringToTop(window);
        }
        break;
    case kPostMessage:
        desktop.deliver(window, ReceivedMessage{static_cast<uint32_t>(intAt(record, 16)),
                                                static_cast<uint32_t>(intAt(record, 20)), intAt(record, 24)});
        break;
    case kTopmost:
        desktop.setTopmost(window, intAt(record, 20) != 0);
        desktop.setVisible(window, true);
        break;
    case kShowWindow:
        applyShowCommand(desktop, window, intAt(record, 20));
        break;
    default:
        break;
    }
}

// Bit 15 says the key is down now. Bit 0 says it was pressed since this service last asked about
// that key, found by comparing HeldKeys' press counter with the count seen last time. Example: 3
// presses after 2 seen sets bit 0, and the next query clears it.
int32_t CompanionService::keyState(uint32_t virtualKey)
{
    const HeldKeys& keys = machine_.component<HeldKeys>();
    const bool down = keys.isDown(virtualKey);
    const uint64_t presses = keys.presses(virtualKey);
    std::lock_guard lock(mutex_);
    uint64_t& seen = seenPresses_[virtualKey];
    const bool pressedSince = presses > seen;
    seen = presses;
    return (down ? 0x8000 : 0) | (pressedSince ? 1 : 0);
}

std::vector<uint8_t> CompanionService::frameReply(std::vector<uint8_t> record, Reply reply) const
{
    // Empty sends nothing back. ResultTwo forces the result to 2 before framing.
    if (reply == Reply::Empty)
        return {};
    if (reply == Reply::ResultTwo)
        putInt(record, 8, 2);
    std::vector<uint8_t> frame = std::move(record);
    // Every mode but Given is padded with zeros to the frame size and summed. A Given frame keeps
    // its own length and bytes.
    if (reply != Reply::Given) {
        frame.resize(kFrameSize, 0);
        frame[kFrameSize - 1] = sumOf(frame.data(), kFrameSize - 1);
    }
    // BadChecksum spoils the sum by one after it has been computed.
    if (reply == Reply::BadChecksum)
        ++frame[kFrameSize - 1];
    if (reply == Reply::Short) {
        // One protection block that a reader checking only the last byte would take.
        frame.resize(16);
        frame[15] = sumOf(frame.data(), 15);
    }
    // Unprotected skips the protection step.
    if (reply == Reply::Unprotected)
        return unprotectedFrame(std::move(frame));
    // Scrambles and then protects, the reverse of answer's steps, so a reader undoes them as
    // answer does.
    scramble(frame.data(), frame.size());
    try {
        MemoryProtection(machine_.component<SessionSecret>(), MemoryProtection::kMachineScope)
            .protect(frame.data(), frame.size());
    } catch (const std::exception&) {
        return {};
    }
    return frame;
}

std::vector<uint8_t> CompanionService::unprotectedFrame(std::vector<uint8_t> frame) const
{
    // Read as protected, the scrambled frame is noise that sums right once in 256: when it would,
    // a unit moves between two bytes of the padding. The frame still sums right for a reader that
    // skips the unprotection, and the noise changes, so a reader that unprotects always refuses it.
    std::optional<MemoryProtection> protection;
    try {
        protection.emplace(machine_.component<SessionSecret>(), MemoryProtection::kMachineScope);
    } catch (const std::exception&) {
        // Without the secret no reader can unprotect anything either.
        scramble(frame.data(), frame.size());
        return frame;
    }
    for (;;) {
        std::vector<uint8_t> sent = frame;
        scramble(sent.data(), sent.size());
        std::vector<uint8_t> read = sent;
        protection->unprotect(read.data(), read.size());
        scramble(read.data(), read.size());
        if (read[kFrameSize - 1] != sumOf(read.data(), kFrameSize - 1))
            return sent;
        // Moving one unit between the two bytes keeps the plain frame's sum. The checksum byte
        // computed in frameReply stays right without being recomputed.
        ++frame[kRecordSize];
        --frame[kRecordSize + 1];
    }
}

} // namespace sim

// The CUI server's roads to a monitor's DDC/CI side: raw I2C records, and MCCS handles with
// single VCP values and the lists of supported codes and possible values.
#include "sim/intelcui/IntelCui.h"

#include "CuiRecord.h"
#include "sim/ddcci/DdcCiChecksum.h"
#include "sim/ddcci/DdcCiMonitors.h"

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

namespace sim {
namespace {

// sCuiI2CData
constexpr size_t kI2cSize = 8;
// I2C record offsets: monitor id at 0, size at 8, 8-bit device address at 12, register offset at
// 16, form byte at 24, and a 131-byte data area running from 25 to 156.
constexpr size_t kI2cAddress = 12;
constexpr size_t kI2cOffset = 16;
constexpr size_t kI2cForm = 24;
constexpr size_t kI2cData = 25;
constexpr size_t kI2cDataBytes = 131;
// What a server that reads whole blocks takes from the monitor at once.
constexpr size_t kWholeBlockBytes = 256;
// With this form byte, i2cWrite sends the offset byte ahead of the data and takes one extra data
// byte.
constexpr std::uint8_t kFormWithChecksum = 2;

// sCuiMccsData
constexpr std::uint32_t kListSupported = 8;
constexpr std::uint32_t kReadValue = 5;
constexpr std::uint32_t kListValues = 9;
// MCCS record offsets: handle at 4, VCP code at 12, client value limit at 20, current value low
// and high bytes at 24 and 25, count at 28, codes from 32, values from 1052.
constexpr size_t kMccsHandle = 4;
constexpr size_t kMccsCode = 12;
constexpr size_t kMccsValueLimit = 20;
constexpr size_t kMccsMinor = 24;
constexpr size_t kMccsMajor = 25;
constexpr size_t kMccsCount = 28;
constexpr size_t kMccsCodes = 32;
// 255 codes of four bytes from offset 32 end at 32+4*255=1052, where the value list starts; 15
// values reach 1112.
constexpr size_t kMccsCodesRoom = 255;
constexpr size_t kMccsValues = 1052;
constexpr size_t kMccsValuesRoom = 15;

// Handles start here and then grow from the highest open handle.
constexpr std::uint32_t kFirstHandle = 0x100;
// How long the server waits for a monitor that is still busy with an earlier request.
constexpr std::uint64_t kBusyWaitUs = 2'000'000;

// The file of open handles ("handle monitorId" per line) under an exclusive lock.
class HandlesFile {
public:
    // The exclusive flock on a separate .lock file is held from construction to destruction, so a
    // read, change and write through one object does not interleave with other users of the same
    // path.
    explicit HandlesFile(const std::filesystem::path& path) : path_(path)
    {
        std::error_code ignored; // without the folder the lock file fails, and the server still works
        std::filesystem::create_directories(path.parent_path(), ignored);
        // If the lock file cannot be opened, the object runs unlocked but still reads and writes
        // the handles file.
        descriptor_ = ::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
        if (descriptor_ >= 0)
            ::flock(descriptor_, LOCK_EX);
    }
    ~HandlesFile()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_); // releases the lock
    }
    // Parsing stops at the first pair that fails to read, and a missing file gives an empty map. A
    // repeated handle keeps the last monitor read for it.
    std::map<std::uint32_t, std::uint32_t> read() const
    {
        std::map<std::uint32_t, std::uint32_t> handles;
        std::ifstream in(path_);
        for (std::uint32_t handle = 0, monitor = 0; in >> handle >> monitor;)
            handles[handle] = monitor;
        return handles;
    }
    void write(const std::map<std::uint32_t, std::uint32_t>& handles) const
    {
        // Truncates the file and rewrites the whole map each time.
        std::ofstream out(path_, std::ios::trunc);
        for (const auto& [handle, monitor] : handles)
            out << handle << ' ' << monitor << '\n';
    }

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
};

} // namespace

std::set<std::uint32_t> IntelCui::readHandles() const
{
    std::set<std::uint32_t> open;
    // Each call takes the file lock, so the result includes handles opened by any instance sharing
    // the file.
    for (const auto& entry : HandlesFile(handlesFile_).read())
        open.insert(entry.first);
    return open;
}

bool IntelCui::mccsHandleOpen(std::uint32_t handle) const
{
    return readHandles().count(handle) != 0;
}

std::uint32_t IntelCui::mccsOpens() const
{
    std::lock_guard lock(mutex_);
    return mccsOpens_;
}

std::optional<size_t> IntelCui::monitorOfHandle(std::uint32_t handle) const
{
    // A handle still listed fails when its monitor has since disconnected or is no longer served,
    // because the stored id goes through monitorIndexOf again.
    const auto handles = HandlesFile(handlesFile_).read();
    const auto found = handles.find(handle);
    if (found == handles.end())
        return std::nullopt;
    return monitorIndexOf(found->second);
}

std::int32_t IntelCui::openMccs(std::uint32_t monitorId, std::uint32_t* handle, std::uint32_t* error)
{
    if (!handle || !error)
        return kInvalidArgument;
    *handle = 0;
    *error = kErrorNone;
    const auto index = monitorIndexOf(monitorId);
    if (!index) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    // Opening needs a DDC/CI responder on the monitor; without one, no handle is written.
    if (!machine_.component<DdcCiMonitors>().responder(monitorNameOf(*index))) {
        *error = kErrorNoDdcCi;
        return kFail;
    }
    HandlesFile file(handlesFile_);
    auto handles = file.read();
    // The next handle is one past the highest open handle. With 0x100 and 0x102 open, 0x103 is
    // issued; freed numbers below the highest are not reused, and once every handle is closed
    // numbering restarts at 0x100.
    const std::uint32_t next = handles.empty() ? kFirstHandle : handles.rbegin()->first + 1;
    handles[next] = monitorId;
    file.write(handles);
    *handle = next;
    std::lock_guard lock(mutex_);
    // Counts successful opens only; every failure path returns before this point.
    ++mccsOpens_;
    return kOk;
}

std::int32_t IntelCui::closeMccs(std::uint32_t handle)
{
    HandlesFile file(handlesFile_);
    auto handles = file.read();
    // Closing an unknown or already closed handle leaves the file untouched and gives
    // kInvalidArgument.
    if (!handles.erase(handle))
        return kInvalidArgument;
    file.write(handles);
    return kOk;
}

std::optional<std::uint32_t> IntelCui::mccsWidth(std::uint32_t code) const
{
    std::lock_guard lock(mutex_);
    const auto found = mccsWidths_.find(code);
    return found == mccsWidths_.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
}

std::uint64_t IntelCui::overrunBytes() const
{
    std::lock_guard lock(mutex_);
    return overrunBytes_;
}

void IntelCui::noteMccsWidth(std::uint32_t code, std::uint32_t width)
{
    std::lock_guard lock(mutex_);
    mccsWidths_[code] = width;
}

std::int32_t IntelCui::mccsValue(MccsField field, std::uint32_t handle, std::uint32_t code, std::uint32_t width,
                                 std::uint32_t* value, std::uint32_t* error)
{
    if (!value || !error)
        return kInvalidArgument;
    // The width is recorded before any check, so even a call that fails leaves its width behind
    // for mccsWidth.
    noteMccsWidth(code, width);
    *value = 0;
    *error = kErrorNone;
    const auto index = monitorOfHandle(handle);
    if (!index) {
        *error = kErrorBadHandle;
        return kInvalidArgument;
    }
    DdcCiResponder* responder = machine_.component<DdcCiMonitors>().responder(monitorNameOf(*index));
    // Only widths 2 and 3 with codes up to 0xFF reach the responder. Any other combination, like
    // an absent feature or a table feature, ends as kErrorUnsupportedCode.
    const auto feature = responder && code <= 0xFF && (width == 2 || width == 3)
                             ? responder->feature(static_cast<std::uint8_t>(code))
                             : std::nullopt;
    if (!feature || feature->kind == VcpFeature::Kind::Table) {
        *error = kErrorUnsupportedCode;
        return kFail;
    }
    // Maximum and Current are returned as the feature holds them, with no narrowing.
    switch (field) {
    case MccsField::Maximum: *value = feature->maximum; break;
    // DDC/CI's type byte: 0 a set parameter, 1 momentary.
    case MccsField::Type: *value = feature->momentary ? 1 : 0; break;
    case MccsField::Current: *value = feature->current; break;
    }
    return kOk;
}

std::int32_t IntelCui::setMccsValue(std::uint32_t handle, std::uint32_t code, std::uint32_t width,
                                    std::uint32_t value, std::uint32_t* error)
{
    if (!error)
        return kInvalidArgument;
    noteMccsWidth(code, width);
    *error = kErrorNone;
    const auto index = monitorOfHandle(handle);
    if (!index) {
        *error = kErrorBadHandle;
        return kInvalidArgument;
    }
    // The code must fit in a byte and the value in 16 bits, because the message carries them as
    // one byte and two bytes.
    if (code > 0xFF || value > 0xFFFF || (width != 2 && width != 3)) {
        *error = kErrorRejected;
        return kInvalidArgument;
    }
    // The server sends the Set VCP on the monitor's bus as any DDC/CI host does, waiting while
    // the monitor is busy with an earlier request.
    const std::vector<std::uint8_t> message = [&] {
        // The code is followed by the value, high byte first: code 0x10 with value 300 gives 0x10,
        // 0x01, 0x2C. The last byte comes from ddcCiChecksum over all the bytes before it.
        std::vector<std::uint8_t> bytes = {0x51, 0x84, 0x03, static_cast<std::uint8_t>(code),
                                           static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
        bytes.push_back(ddcCiChecksum(0x6E, bytes, bytes.size()));
        return bytes;
    }();
    I2cBus& bus = machine_.component<DdcCiMonitors>().bus(monitorNameOf(*index));
    // The deadline uses the machine clock: retries continue until 2,000,000 clock microseconds
    // have passed, and each pause is 5000 clock microseconds converted to wall time.
    const std::uint64_t giveUpAt = machine_.clock().nowUs() + kBusyWaitUs;
    // A false from bus.write is taken as the monitor still being busy; kErrorNoDdcCi is reported
    // only once the deadline has passed.
    while (!bus.write(0x37, message)) {
        if (machine_.clock().nowUs() >= giveUpAt) {
            *error = kErrorNoDdcCi;
            return kFail;
        }
        std::this_thread::sleep_for(machine_.clock().toWall(5000));
    }
    return kOk;
}

std::int32_t IntelCui::mccsData(std::uint32_t size, std::uint8_t* record, std::uint32_t* error)
{
    // The operation field at offset 0 selects listing supported codes (8), reading a value (5) or
    // listing possible values (9).
    const std::uint32_t operation = cui::readField(record, 0);
    const auto index = monitorOfHandle(cui::readField(record, kMccsHandle));
    if (!index) {
        *error = kErrorBadHandle;
        return kInvalidArgument;
    }
    DdcCiResponder* responder = machine_.component<DdcCiMonitors>().responder(monitorNameOf(*index));
    if (!responder) {
        *error = kErrorNoDdcCi;
        return kFail;
    }
    const std::uint32_t code = cui::readField(record, kMccsCode);
    // Scans codes 0..0xFF and keeps the non-table features in ascending order, cutting the list at
    // 255 entries.
    if (operation == kListSupported) {
        std::vector<std::uint8_t> codes;
        for (std::uint32_t c = 0; c <= 0xFF; ++c)
            if (const auto feature = responder->feature(static_cast<std::uint8_t>(c));
                feature && feature->kind != VcpFeature::Kind::Table)
                codes.push_back(static_cast<std::uint8_t>(c));
        const size_t count = std::min(codes.size(), kMccsCodesRoom);
        cui::writeField(record, kMccsCount, static_cast<std::uint32_t>(count));
        for (size_t i = 0; i < count; ++i)
            cui::writeField(record, kMccsCodes + 4 * i, codes[i]);
        return kOk;
    }
    // The code is checked before the operation, so an unknown operation with an unsupported code
    // reports kErrorUnsupportedCode rather than kErrorBadRecord. Table features pass this check.
    const auto feature = code <= 0xFF ? responder->feature(static_cast<std::uint8_t>(code)) : std::nullopt;
    if (!feature) {
        *error = kErrorUnsupportedCode;
        return kFail;
    }
    if (operation == kReadValue) {
        // Only the low 16 bits of the current value are reported.
        record[kMccsMinor] = static_cast<std::uint8_t>(feature->current);
        record[kMccsMajor] = static_cast<std::uint8_t>(feature->current >> 8);
        return kOk;
    }
    if (operation == kListValues) {
        // The record has room for 15 values; the client says how many it takes. A server that
        // trusts the client goes by its word alone.
        const size_t limit = cui::readField(record, kMccsValueLimit);
        // Take a limit of 20, a size of 1112 and a feature with 20 allowed values. When capped, 15
        // values fill 1052..1111. When trusted, the count reads 20, and values 15..19 fall past
        // the size: they are not written but add 20 to overrunBytes_.
        const size_t room = trustsValueLimit_ ? limit : std::min(limit, kMccsValuesRoom);
        // Only non-continuous features have a value list; any other kind reports a count of 0.
        const std::vector<std::uint16_t>& values = feature->kind == VcpFeature::Kind::NonContinuous
                                                       ? feature->allowed
                                                       : std::vector<std::uint16_t>{};
        const size_t count = std::min(values.size(), room);
        cui::writeField(record, kMccsCount, static_cast<std::uint32_t>(count));
        std::uint64_t overrun = 0;
        for (size_t i = 0; i < count; ++i) {
            const size_t offset = kMccsValues + 4 * i;
            if (offset + 4 <= size)
                cui::writeField(record, offset, values[i]);
            else
                overrun += 4;
        }
        // Overrun bytes add up across calls; overrunBytes() reads the running total.
        std::lock_guard lock(mutex_);
        overrunBytes_ += overrun;
        return kOk;
    }
    *error = kErrorBadRecord;
    return kInvalidArgument;
}

std::int32_t IntelCui::i2cWrite(const std::uint8_t* record, std::uint32_t* error)
{
    // The monitor id sits at offset 0; an unknown monitor is reported before the raw-I2C support
    // check.
    const auto index = monitorIndexOf(cui::readField(record, 0));
    if (!index) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    if (!rawI2c_) {
        *error = kErrorUnsupported;
        return kNotImplemented;
    }
    const std::uint32_t size = cui::readField(record, kI2cSize);
    const bool withChecksum = record[kI2cForm] == kFormWithChecksum;
    // With the checksum form the data holds the payload and its checksum after the offset byte.
    const size_t dataBytes = withChecksum ? size_t{size} + 1 : size_t{size};
    // For example, size 130 with the checksum form gives 131 bytes and fits, while 131 gives 132
    // and is refused.
    if (dataBytes > kI2cDataBytes) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    std::vector<std::uint8_t> bytes;
    if (withChecksum)
        bytes.push_back(static_cast<std::uint8_t>(cui::readField(record, kI2cOffset)));
    bytes.insert(bytes.end(), record + kI2cData, record + kI2cData + dataBytes);
    // The record holds the 8-bit address; shifting right by one gives the 7-bit address the bus
    // takes, so 0x6E becomes 0x37.
    const auto address = static_cast<std::uint8_t>(cui::readField(record, kI2cAddress) >> 1);
    if (!machine_.component<DdcCiMonitors>().bus(monitorNameOf(*index)).write(address, bytes)) {
        *error = kErrorNoDdcCi;
        return kFail;
    }
    return kOk;
}

std::int32_t IntelCui::i2cRead(std::uint8_t* record, std::uint32_t* error)
{
    const auto index = monitorIndexOf(cui::readField(record, 0));
    if (!index) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    if (!rawI2c_) {
        *error = kErrorUnsupported;
        return kNotImplemented;
    }
    // The form byte plays no part in a read. Unless whole blocks are read, the size field, capped
    // at 131, sets how many bytes are asked for.
    const size_t wanted =
        readsWholeBlocks_ ? kWholeBlockBytes : std::min<size_t>(cui::readField(record, kI2cSize), kI2cDataBytes);
    const auto address = static_cast<std::uint8_t>(cui::readField(record, kI2cAddress) >> 1);
    const auto reply = machine_.component<DdcCiMonitors>().bus(monitorNameOf(*index)).read(address, wanted);
    if (!reply) {
        *error = kErrorNoDdcCi;
        return kFail;
    }
    std::memset(record + kI2cData, 0, kI2cDataBytes);
    // At most 131 bytes fit in the record, so the rest of a longer reply, such as a 256-byte
    // whole-block read, is dropped. The area is zeroed first, so a short reply leaves zeros behind
    // it.
    std::copy_n(reply->begin(), std::min(reply->size(), kI2cDataBytes), record + kI2cData);
    // A whole-block server reports what it read, not what its record holds.
    const size_t reported = readsWholeBlocks_ ? reply->size() : std::min(reply->size(), kI2cDataBytes);
    cui::writeField(record, kI2cSize, static_cast<std::uint32_t>(reported));
    return kOk;
}

} // namespace sim

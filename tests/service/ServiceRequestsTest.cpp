// What the client sends for each operation, byte for byte as the simulated service decoded it,
// and the operations whose channel has no server.
#include "ServiceFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

using Pipe = sim::CompanionService::Pipe;

// A field of the expected record: an int32, an 8-bit text or a UTF-16LE text at an offset.
struct Field {
    // Byte offset into the 512-byte record.
    size_t offset;
    // Exactly one of value, narrow and wide is written. A non-empty narrow wins, then a non-empty
    // wide, otherwise value, so an int field needs both texts empty.
    int32_t value = 0;
    std::string narrow;
    std::u16string wide;
};

std::vector<uint8_t> expectedRecord(int32_t command, const std::vector<Field>& fields)
{
    // Every request is 512 bytes with unused bytes zero, so the expected record starts zeroed and
    // only the listed fields differ.
    std::vector<uint8_t> record(512, 0);
    // Writes an int32 little-endian. For example, 300 becomes 2C 01 00 00 and -1 becomes FF FF FF
    // FF.
    auto put = [&](size_t at, int32_t value) {
        for (size_t i = 0; i < 4; ++i)
            record[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    };
    // The header holds the record size 512 at offset 0 and the command at 4.
    put(0, 512);
    put(4, command);
    for (const Field& field : fields) {
        // Narrow text is copied without a terminator, because the zeroed record supplies it.
        if (!field.narrow.empty())
            std::memcpy(record.data() + field.offset, field.narrow.data(), field.narrow.size());
        else if (!field.wide.empty())
            for (size_t i = 0; i < field.wide.size(); ++i) {
                record[field.offset + 2 * i] = static_cast<uint8_t>(field.wide[i]);
                record[field.offset + 2 * i + 1] = static_cast<uint8_t>(field.wide[i] >> 8);
            }
        else
            put(field.offset, field.value);
    }
    return record;
}

class ServiceRequestsTest : public test::ServiceClientTest {};

TEST_F(ServiceRequestsTest, EachOperationSendsItsCommandAndPayload)
{
    const HWND window = test::programWindow();
    // Only the low 32 bits of the window handle are compared with the record's handle field.
    const auto handle = static_cast<int32_t>(reinterpret_cast<uintptr_t>(window));
    VMK::ServicePlugin& client = plugin;
    VMK::IVmkWmiBrightnessService& brightness = plugin;
    VMK::IVmkRegistryAccess& registry = plugin;
    short key = 0;
    int hit = 0, value = 0;
    bool flag = false;
    std::list<int> values;
    WINDOWPLACEMENT placement{};
    placement.flags = WPF_SETMINPOSITION;
    placement.showCmd = SW_SHOWNORMAL;
    placement.ptMinPosition = POINT{-1, -2};
    placement.ptMaxPosition = POINT{-3, -4};
    placement.rcNormalPosition = RECT{10, 20, 310, 220};
    // No terminator here, so exactly the three bytes "abc" are expected at 416.
    const char registryData[] = {'a', 'b', 'c'};

    const struct {
        const char* operation;
        std::function<bool()> call;
        Pipe pipe;
        // A command number is not unique: 15 serves both sendTextCommand and restartInput on the
        // generic pipe, and 12, 16 and 18 appear on both pipes, so the pipe is checked too.
        int32_t command;
        // Fields follow the record layout, not argument order. sendValues30(1, 2, 3, 4) puts 3 and
        // 4 at 20 and 24, then 1 and 2 at 28 and 32. The registry write starts at 16 rather than
        // 12.
        std::vector<Field> fields;
    } rows[] = {
        {"sendTexts3", [&] { return client.sendTexts3(L"alpha", L"b\u00e9ta", L"gamma"); }, Pipe::Generic, 3,
         {{12, 0, "alpha"}, {312, 0, "b\xc3\xa9ta"}, {412, 0, "gamma"}}},
        {"sendTextCommand", [&] { return client.sendTextCommand(L"hello"); }, Pipe::Generic, 15, {{12, 0, "hello"}}},
        {"sendTexts12", [&] { return client.sendTexts12(L"a", nullptr, L"c"); }, Pipe::Generic, 12,
         {{12, 0, "a"}, {412, 0, "c"}}},
        {"getAsyncKeyState", [&] { return client.getAsyncKeyState(VK_SHIFT, key); }, Pipe::Partition, 8,
         {{12, VK_SHIFT}}},
        {"hitTestAtCursor", [&] { return client.hitTestAtCursor(window, hit); }, Pipe::Partition, 10, {{12, handle}}},
        {"hitTest", [&] { return client.hitTest(window, 300, -5, hit); }, Pipe::Partition, 7,
         {{12, handle}, {24, static_cast<int32_t>(0xFFFB012C)}}},
        {"postMessage", [&] { return client.postMessage(window, WM_COMMAND, 7, -9); }, Pipe::Partition, 4,
         {{12, handle}, {16, WM_COMMAND}, {20, 7}, {24, -9}}},
        {"setWindowPos",
         [&] { return client.setWindowPos(window, HWND_TOPMOST, 10, 20, 300, 200, SWP_NOACTIVATE); },
         Pipe::Partition, 1,
         {{12, handle}, {16, -1}, {20, 10}, {24, 20}, {28, 300}, {32, 200}, {36, SWP_NOACTIVATE}}},
        {"setWindowPlacement", [&] { return client.setWindowPlacement(window, placement); }, Pipe::Partition, 2,
         {{12, handle}, {16, WPF_SETMINPOSITION}, {20, SW_SHOWNORMAL}, {24, -1}, {28, -2}, {32, -3}, {36, -4},
          {40, 10}, {44, 20}, {48, 310}, {52, 220}}},
        {"restoreWindow", [&] { return client.restoreWindow(window); }, Pipe::Partition, 3, {{12, handle}}},
        {"setTopmost", [&] { return client.setTopmost(window, true); }, Pipe::Partition, 9, {{12, handle}, {20, 1}}},
        {"showWindow", [&] { return client.showWindow(window, SW_SHOWNA); }, Pipe::Partition, 11,
         {{12, handle}, {20, SW_SHOWNA}}},
        {"sendValue16", [&] { return client.sendValue16(-2); }, Pipe::Partition, 16, {{12, -2}}},
        {"sendValue17", [&] { return client.sendValue17(77); }, Pipe::Partition, 17, {{12, 77}}},
        {"sendCommand18", [&] { return client.sendCommand18(); }, Pipe::Partition, 18, {}},
        {"sendTriple19", [&] { return client.sendTriple19(1, 2, 3); }, Pipe::Partition, 19,
         {{12, 1}, {16, 2}, {20, 3}}},
        {"restartInput", [&] { return client.restartInput(1, 0); }, Pipe::Generic, 15,
         {{12, 0, "restart keyboard=1 mouse=0"}}},
        {"genCertificate", [&] { return client.genCertificate(L"c\u00e9rt"); }, Pipe::Partition, 12,
         {{12, 0, "", u"c\u00e9rt"}}},
        {"sendFlag13", [&] { return client.sendFlag13(0xF5); }, Pipe::Partition, 13, {{12, 0xF5}}},
        {"sendFlag14", [&] { return client.sendFlag14(5); }, Pipe::Partition, 14, {{12, 5}}},
        {"sendFlag20", [&] { return client.sendFlag20(5); }, Pipe::Partition, 20, {{12, 5}}},
        {"sendFlag21", [&] { return client.sendFlag21(5); }, Pipe::Partition, 21, {{12, 5}}},
        {"sendFlag22", [&] { return client.sendFlag22(5); }, Pipe::Partition, 22, {{12, 5}}},
        {"sendFlag23", [&] { return client.sendFlag23(5); }, Pipe::Partition, 23, {{12, 5}}},
        {"sendFlag24", [&] { return client.sendFlag24(5); }, Pipe::Partition, 24, {{12, 5}}},
        {"sendRect26", [&] { return client.sendRect26(9, RECT{1, 2, 3, 4}); }, Pipe::Partition, 26,
         {{12, 9}, {20, 1}, {24, 2}, {28, 3}, {32, 4}}},
        {"sendRect27", [&] { return client.sendRect27(RECT{1, 2, 3, 4}); }, Pipe::Partition, 27,
         {{20, 1}, {24, 2}, {28, 3}, {32, 4}}},
        {"sendValues28", [&] { return client.sendValues28(1, 2, 3, 4, 5); }, Pipe::Partition, 28,
         {{12, 1}, {20, 2}, {24, 3}, {28, 4}, {32, 5}}},
        {"sendPair29", [&] { return client.sendPair29(6, 7); }, Pipe::Partition, 29, {{20, 6}, {24, 7}}},
        {"sendValues30", [&] { return client.sendValues30(1, 2, 3, 4); }, Pipe::Partition, 30,
         {{20, 3}, {24, 4}, {28, 1}, {32, 2}}},
        {"sendFlag31", [&] { return client.sendFlag31(5); }, Pipe::Partition, 31, {{20, 5}}},
        {"brightness getFlag", [&] { return client.getFlag(flag); }, Pipe::Generic, 6, {}},
        {"brightness getValue", [&] { return client.getValue(value); }, Pipe::Generic, 7, {}},
        {"brightness setValue", [&] { return brightness.setValue(42); }, Pipe::Generic, 9,
         {{12, 42}}},
        {"brightness getValueList", [&] { return client.getValueList(values); }, Pipe::Generic, 8, {}},
        {"registry setValue",
         [&] { return registry.setValue(L"Software\\Tavo", L"Mode", REG_BINARY, registryData, 3); },
         Pipe::Generic, 13, {{16, 0, "Software\\Tavo"}, {316, 0, "Mode"}, {416, 0, "abc"}}},
        {"wide gamut query", [&] { return client.query(); }, Pipe::Generic, 18, {{12, 1}}},
        {"wide gamut enable", [&] { return client.enable(); }, Pipe::Generic, 16, {{12, 1}}},
        {"wide gamut disable", [&] { return client.disable(); }, Pipe::Generic, 16, {}},
    };
    // Rows run in order against one service, so each row's check is relative to the requests
    // already sent.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.operation);
        // Counting before each call makes the check independent of earlier rows.
        const size_t before = requests().size();
        EXPECT_TRUE(row.call());
        const auto sent = requests();
        // Exactly one request per operation: none dropped and none repeated.
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().pipe, row.pipe);
        // The whole 512-byte record is compared, so a stray byte anywhere fails the row.
        EXPECT_EQ(sent.back().record, expectedRecord(row.command, row.fields));
    }
}

TEST_F(ServiceRequestsTest, WideTextsAreCutToTheirFieldAndNeverReachTheNext)
{
    VMK::IVmkRegistryAccess& registry = plugin;
    // 400 characters overflow every text field in the record.
    const std::wstring longText(400, L'x');
    ASSERT_TRUE(plugin.sendTexts3(longText.c_str(), longText.c_str(), L"z"));
    const auto record = requests().back().record;
    // The first field spans 12 to 311, which is 300 bytes: 299 characters and a zero at 311.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 12)), std::string(299, 'x'));
    EXPECT_EQ(record[311], 0);
    // The second field spans 312 to 411: 99 characters, with the third field's 'z' at 412
    // untouched.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 312)), std::string(99, 'x'));
    EXPECT_EQ(record[412], 'z');

    ASSERT_TRUE(plugin.genCertificate(longText.c_str()));
    const auto certificate = requests().back().record;
    // The wide field holds 200 UTF-16 characters, which is 400 bytes from offset 12, and the next
    // byte is zero.
    EXPECT_EQ(certificate[12 + 2 * 199], 'x');
    EXPECT_EQ(certificate[12 + 2 * 200], 0); // 200 characters, nothing after them

    // The registry write leaves out what does not fit instead of cutting it.
    const std::wstring key(301, L'k');
    // sizeof data is 3, so the terminator is sent too.
    const char data[] = "on";
    ASSERT_TRUE(registry.setValue(key.c_str(), L"Mode", REG_SZ, data, sizeof data));
    const auto written = requests().back().record;
    EXPECT_TRUE(std::all_of(written.begin() + 16, written.begin() + 316, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data() + 316)), "Mode");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data() + 416)), "on");
    // The data field is what is left of the record: 96 bytes.
    const std::vector<char> tooMuch(97, 'd');
    // The null value name writes nothing at 316, and the oversized data is dropped, so everything
    // from 316 to the end stays zero.
    ASSERT_TRUE(registry.setValue(L"Key", nullptr, REG_BINARY, tooMuch.data(), 97));
    const auto noData = requests().back().record;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(noData.data() + 16)), "Key");
    EXPECT_TRUE(std::all_of(noData.begin() + 316, noData.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(ServiceRequestsTest, ChannelBAndTheListRequestHaveNoServerAndFailAfterThreeTries)
{
    // Sentinel values show that the failed queries write nothing back.
    int pair[2] = {11, 12};
    int state = 13;
    const struct {
        const char* operation;
        std::function<bool()> call;
    } rows[] = {
        {"sendPair15", [&] { return plugin.sendPair15(1, 2); }},
        {"queryPair25", [&] { return plugin.queryPair25(pair); }},
        {"getState", [&] { return plugin.getState(state); }},
        {"sendItemList", [&] { return plugin.sendItemList(std::vector<VMK::ServiceItem>(9)); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.operation);
        const uint64_t before = clock().nowMs();
        EXPECT_FALSE(row.call());
        // Machine time: three tries 100 ms apart span at least 200 ms, so each failing call takes
        // no less.
        EXPECT_GE(clock().nowMs() - before, 200u); // three tries, 100 ms apart
    }
    EXPECT_EQ(pair[0], 11);
    EXPECT_EQ(pair[1], 12);
    EXPECT_EQ(state, 13);
    // No row's request reached the service.
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(plugin.channelBPipe(), L"_1");
}

} // namespace

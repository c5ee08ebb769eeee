// The shell context-menu block as another process reads it: header, records, checksum,
// zeroing between builds, growth, and publishes that must leave nothing (or the previous block).
#include "MenuReader.h"
#include "support/MachineTest.h"

#include <ContextMenuBuilder2.h>

#include <windows.h>
#include <dpapi.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr const wchar_t* kName = L"VMKTAVOMonovue_MAP0001";

// A builder whose build the test writes record by record.
class ScriptedBuilder : public VMK::ContextMenuBuilder2 {
public:
    // Protected as the program protects it (CryptProtectMemory from Crypt32.dll).
    ScriptedBuilder() = default;
    explicit ScriptedBuilder(VMK::SharedMemoryWriter::ProtectFunction protect) : ContextMenuBuilder2(std::move(protect)) {}

    // Writes the header, then what `records` writes, and publishes under the block's name.
    bool buildWith(const std::function<void(ScriptedBuilder&)>& records)
    {
        std::lock_guard guard(lock());
        startBlock();
        writeHeader(writer(), window(), kTag, 0);
        records(*this);
        return publishBlock(kName);
    }
    size_t popup(const std::wstring& text, uint32_t entries) { return writePopup(writer(), text, entries); }
    void item(const std::wstring& text, uint32_t checked, uint32_t command) { writeItem(writer(), text, checked, command); }
    void separator() { writeSeparator(writer()); }

private:
    static constexpr char kTag[4] = {'G', 'M', 'O', 0};
};

class MenuBlockTest : public test::MachineTest {
protected:
    // The program's log goes to the debugger output too, where the tests read it.
    MenuBlockTest() : MachineTest(kFast) { SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\menu.log"); }

    // `count` popups with texts of `length` characters, each holding one item.
    static std::function<void(ScriptedBuilder&)> popups(int count, size_t length)
    {
        return [=](ScriptedBuilder& builder) {
            for (int i = 0; i < count; ++i) {
                builder.popup(std::wstring(length, static_cast<wchar_t>(L'a' + i % 26)), 1);
                builder.item(L"Item " + std::to_wstring(i), 0, 0x10000u * (i + 1) | 0x401);
            }
        };
    }

    size_t debugLinesWith(const std::wstring& part)
    {
        size_t count = 0;
        for (const std::wstring& line : machine().debugOutput().lines())
            count += line.find(part) != std::wstring::npos;
        return count;
    }
};

TEST_F(MenuBlockTest, TheHeaderOnlyBlockIsZeroPastTheHeaderAndEndsInTheHeadersSum)
{
    ScriptedBuilder builder;
    builder.setWindow(reinterpret_cast<HWND>(uintptr_t{0x1234}));
    builder.publishEmpty();
    EXPECT_EQ(test::readMenu().exitCode, 2) << "nothing is published before a build names the block";

    ASSERT_TRUE(builder.buildWith(popups(3, 20)));
    builder.publishEmpty();
    const test::MenuRead read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["size"], 9600);
    EXPECT_EQ(read.block["header"]["kind"], 4);
    EXPECT_EQ(read.block["header"]["window"], 0x1234);
    EXPECT_EQ(read.block["header"]["tag"], "GMO");
    EXPECT_EQ(read.block["header"]["count"], 0);
    EXPECT_EQ(read.block["recordsEnd"], 12);
    EXPECT_EQ(read.block["zeroAfterRecords"], true);
    const int headerSum = 4 + 0x34 + 0x12 + 'G' + 'M' + 'O';
    EXPECT_EQ(read.block["checksum"], headerSum % 256);
}

// The scramble is the contract with the shell extension that is already installed: the byte at
// offset i is XORed with (i + 61) % 251. Read here as the extension reads it, without the
// program's own constants.
TEST_F(MenuBlockTest, TheBlockIsScrambledAsTheInstalledShellExtensionUnscramblesIt)
{
    ScriptedBuilder builder;
    builder.setWindow(reinterpret_cast<HWND>(uintptr_t{0x1234}));
    ASSERT_TRUE(builder.buildWith([](ScriptedBuilder&) {}));

    constexpr size_t kSize = 9600;
    const HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kName);
    ASSERT_NE(mapping, nullptr);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kSize);
    ASSERT_NE(view, nullptr);
    std::vector<uint8_t> block(static_cast<const uint8_t*>(view), static_cast<const uint8_t*>(view) + kSize);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    ASSERT_TRUE(CryptUnprotectMemory(block.data(), kSize, CRYPTPROTECTMEMORY_CROSS_PROCESS));

    std::vector<uint8_t> plain(kSize, 0);
    const uint8_t header[] = {4, 0, 0x34, 0x12, 0, 0, 'G', 'M', 'O', 0, 0, 0};
    std::copy(std::begin(header), std::end(header), plain.begin());
    plain[kSize - 1] = static_cast<uint8_t>(4 + 0x34 + 0x12 + 'G' + 'M' + 'O');
    size_t differing = 0;
    for (size_t i = 0; i < kSize; ++i)
        differing += block[i] != static_cast<uint8_t>(plain[i] ^ (i + 61) % 251);
    EXPECT_EQ(differing, 0u);
}

TEST_F(MenuBlockTest, RecordsKeepTheirExactBytes)
{
    ScriptedBuilder builder;
    ASSERT_TRUE(builder.buildWith([](ScriptedBuilder& b) {
        b.popup(L"TAVO", 3);
        b.item(L"sRGB", 1, 0x00010401);
        b.item(L"FPS", 0x101, 0x00010402); // the checked value keeps its low byte
        b.separator();
    }));
    const test::MenuRead read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    const auto& records = read.block["records"];
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]["hex"], "0280" "2a000000" "03000000" "00000000" "08000000" "0000"
                                 "5400" "4100" "5600" "4f00" "0000" "ffffffff" "ffffffff" "00000000");
    EXPECT_EQ(records[1]["hex"], "0480" "2a000000" "00000000" "01000000" "08000000" "0000"
                                 "7300" "5200" "4700" "4200" "0000" "01040100" "00000000" "00000000");
    EXPECT_EQ(records[2]["checked"], 1);
    EXPECT_EQ(records[3]["hex"], "1080" "22000000" "00000000" "00000000" "02000000" "0000" "0000"
                                 "ffffffff" "ffffffff" "00000000");
    EXPECT_EQ(read.block["header"]["count"], 4);
}

TEST_F(MenuBlockTest, LongTextsCountAllTheirBytes)
{
    ScriptedBuilder builder;
    const std::wstring longest(300, L'N');
    const std::wstring boundary(128, L'b');
    ASSERT_TRUE(builder.buildWith([&](ScriptedBuilder& b) {
        b.popup(longest, 1);
        b.item(boundary, 0, 0x20401);
        b.item(L"After", 1, 0x20402);
    }));
    const test::MenuRead read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    const auto& records = read.block["records"];
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["textBytes"], 600);
    EXPECT_EQ(records[0]["length"], 634);
    EXPECT_EQ(records[0]["text"], test::utf8(longest));
    EXPECT_EQ(records[1]["textBytes"], 256);
    EXPECT_EQ(records[2]["text"], "After");
    EXPECT_EQ(records[2]["command"], 0x20402);
    EXPECT_EQ(read.block["menu"][0]["entries"].size(), 1u);
}

TEST_F(MenuBlockTest, AShorterPublishLeavesZerosAfterIt)
{
    ScriptedBuilder builder;
    ASSERT_TRUE(builder.buildWith(popups(10, 100)));
    ASSERT_TRUE(builder.buildWith(popups(1, 4)));
    const test::MenuRead read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["records"].size(), 2u);
    EXPECT_EQ(read.block["zeroAfterRecords"], true);
}

TEST_F(MenuBlockTest, AMenuPastOneUnitGrowsToTheNextWhileAReaderHoldsTheOldSection)
{
    ScriptedBuilder builder;
    ASSERT_TRUE(builder.buildWith(popups(2, 10)));
    // A reader that keeps the old section open: the name would still open that small section.
    HANDLE held = OpenFileMappingW(FILE_MAP_READ, FALSE, kName);
    ASSERT_NE(held, nullptr);

    ASSERT_TRUE(builder.buildWith(popups(20, 300)));
    test::MenuRead read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["size"], 19200);
    EXPECT_EQ(read.block["records"].size(), 40u);
    EXPECT_EQ(read.block["records"][39]["text"], "Item 19");
    EXPECT_EQ(read.block["zeroAfterRecords"], true);

    // Once grown, a small menu is published in the grown size, and zero past its records.
    ASSERT_TRUE(builder.buildWith(popups(1, 5)));
    read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["size"], 19200);
    EXPECT_EQ(read.block["records"].size(), 2u);
    EXPECT_EQ(read.block["zeroAfterRecords"], true);
    CloseHandle(held);
}

TEST_F(MenuBlockTest, RecordsEndingOnTheLastByteGrowTheBlockBeforeTheChecksum)
{
    // 12 header bytes, fifteen 300-character popups (634 bytes) and a 22-character item
    // (78 bytes) fill 9600 bytes exactly.
    ScriptedBuilder builder;
    ASSERT_TRUE(builder.buildWith([](ScriptedBuilder& b) {
        for (int i = 0; i < 15; ++i)
            b.popup(std::wstring(300, L'p'), 0);
        b.item(std::wstring(22, L'z'), 0, 0xABCD0401);
    }));
    const test::MenuRead read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["size"], 19200);
    EXPECT_EQ(read.block["recordsEnd"], 9600);
    EXPECT_EQ(read.block["records"][15]["command"], 0xABCD0401u);
    EXPECT_EQ(read.block["records"][15]["last"], 0);
}

TEST_F(MenuBlockTest, AMenuPastTheLargestBlockPublishesNothingAndKeepsThePreviousBlock)
{
    // The generation byte caps a block at 255 units (2,448,000 bytes); 4000 popups of 300
    // characters with an item each take about 2.7 MB.
    ScriptedBuilder builder;
    ASSERT_TRUE(builder.buildWith(popups(2, 4)));
    EXPECT_FALSE(builder.buildWith(popups(4000, 300)));
    EXPECT_EQ(debugLinesWith(L"did not fit"), 1u);
    EXPECT_EQ(debugLinesWith(L"too large"), 1u); // the writes after the first that failed try no more
    test::MenuRead read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["records"].size(), 4u);

    // The next block that fits is published again.
    ASSERT_TRUE(builder.buildWith(popups(3, 4)));
    read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["records"].size(), 6u);
}

TEST_F(MenuBlockTest, AFailedProtectionPublishesNothingAndKeepsThePreviousBlock)
{
    std::atomic<bool> failing{true};
    ScriptedBuilder builder([&](void* data, DWORD bytes) {
        if (failing) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return CryptProtectMemory(data, bytes, CRYPTPROTECTMEMORY_CROSS_PROCESS);
    });
    EXPECT_FALSE(builder.buildWith(popups(1, 4)));
    EXPECT_EQ(test::readMenu().exitCode, 2);
    EXPECT_EQ(debugLinesWith(L"not protected"), 1u);

    failing = false;
    ASSERT_TRUE(builder.buildWith(popups(2, 4)));
    failing = true;
    EXPECT_FALSE(builder.buildWith(popups(5, 4)));
    const test::MenuRead read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["records"].size(), 4u);
}

TEST_F(MenuBlockTest, AMutexHeldPastTenSecondsPublishesNothingAndKeepsThePreviousBlock)
{
    ScriptedBuilder builder;
    ASSERT_TRUE(builder.buildWith(popups(2, 4)));
    std::atomic<bool> taken{false}, release{false};
    std::thread holder([&] {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"VMKTAVOMonovue_MAP0001_locker");
        WaitForSingleObject(mutex, INFINITE);
        taken = true;
        while (!release)
            Sleep(10);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    while (!taken)
        Sleep(1);
    const uint64_t before = clock().nowMs();
    EXPECT_FALSE(builder.buildWith(popups(6, 4)));
    EXPECT_GE(clock().nowMs() - before, 10000u);
    release = true;
    holder.join();
    const test::MenuRead read = test::readMenu();
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["records"].size(), 4u);
}

} // namespace

// CryptProtectMemory: protected bytes round-trip within the machine and nowhere else.
#include "support/SecondProcess.h"
#include "support/MachineTest.h"

#include <dpapi.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using test::SecondProcess;

std::string hex(const std::vector<BYTE>& bytes)
{
    std::string text;
    char digits[3];
    for (BYTE byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

std::vector<BYTE> unhex(const std::string& text)
{
    std::vector<BYTE> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Two equal blocks, then text: what the shell-menu block looks like in small.
std::vector<BYTE> plainBytes()
{
    std::vector<BYTE> bytes(64, 0x11);
    const char text[] = "sRGB Standard FPS RTS/RPG";
    std::copy(text, text + sizeof text - 1, bytes.begin() + 32);
    return bytes;
}

using ProtectFunction = BOOL(WINAPI*)(LPVOID, DWORD, DWORD);

// The program takes the functions by name from Crypt32.dll, loaded when it needs them.
ProtectFunction fromCrypt32(const char* name)
{
    HMODULE crypt32 = LoadLibraryW(L"Crypt32.dll");
    return crypt32 ? reinterpret_cast<ProtectFunction>(GetProcAddress(crypt32, name)) : nullptr;
}

class ProtectMemoryTest : public test::MachineTest {};

TEST_F(ProtectMemoryTest, CrossProcessBytesAreReadBackOnlyOnTheSameMachine)
{
    if (SecondProcess::role() == "unprotect") {
        const std::vector<std::string> arguments = SecondProcess::arguments();
        SecondProcess::joinMachine(arguments.at(0) == "other-machine");
        const DWORD flags = static_cast<DWORD>(std::stoul(arguments.at(1)));
        std::vector<BYTE> bytes = unhex(arguments.at(2));
        const ProtectFunction unprotect = fromCrypt32("CryptUnprotectMemory");
        ASSERT_NE(unprotect, nullptr);
        ASSERT_TRUE(unprotect(bytes.data(), static_cast<DWORD>(bytes.size()), flags));
        SecondProcess::report(hex(bytes));
        return;
    }

    const ProtectFunction protect = fromCrypt32("CryptProtectMemory");
    ASSERT_NE(protect, nullptr);
    const std::vector<BYTE> plain = plainBytes();
    std::vector<BYTE> crossProcess = plain;
    ASSERT_TRUE(protect(crossProcess.data(), 64, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    EXPECT_NE(crossProcess, plain);
    // Equal plain blocks do not show as equal protected blocks.
    EXPECT_FALSE(std::equal(crossProcess.begin(), crossProcess.begin() + 16, crossProcess.begin() + 16));

    std::vector<BYTE> sameProcess = plain;
    ASSERT_TRUE(CryptProtectMemory(sameProcess.data(), 64, CRYPTPROTECTMEMORY_SAME_PROCESS));
    EXPECT_NE(sameProcess, crossProcess);

    struct Case {
        const char* what;
        const char* machine;
        DWORD flags;
        const std::vector<BYTE>& bytes;
        bool readable;
    };
    const Case cases[] = {
        {"cross-process, same machine", "same-machine", CRYPTPROTECTMEMORY_CROSS_PROCESS, crossProcess, true},
        {"cross-process, other machine", "other-machine", CRYPTPROTECTMEMORY_CROSS_PROCESS, crossProcess, false},
        {"same-process, other process", "same-machine", CRYPTPROTECTMEMORY_SAME_PROCESS, sameProcess, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SecondProcess::Outcome outcome =
            SecondProcess::run("unprotect", {c.machine, std::to_string(c.flags), hex(c.bytes)});
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.report == hex(plain) + "\n", c.readable) << outcome.report;
    }

    // This process reads its own bytes back with either scope.
    ASSERT_TRUE(CryptUnprotectMemory(sameProcess.data(), 64, CRYPTPROTECTMEMORY_SAME_PROCESS));
    ASSERT_TRUE(CryptUnprotectMemory(crossProcess.data(), 64, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    EXPECT_EQ(sameProcess, plain);
    EXPECT_EQ(crossProcess, plain);
}

TEST_F(ProtectMemoryTest, RefusesSizesThatAreNotWholeBlocksAndUnknownScopes)
{
    struct Case {
        DWORD size;
        DWORD flags;
    };
    for (const Case& c : {Case{1, CRYPTPROTECTMEMORY_CROSS_PROCESS}, Case{15, CRYPTPROTECTMEMORY_CROSS_PROCESS},
                          Case{17, CRYPTPROTECTMEMORY_SAME_PROCESS}, Case{9599, CRYPTPROTECTMEMORY_CROSS_PROCESS},
                          Case{16, 7}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " flags " << c.flags);
        std::vector<BYTE> bytes(9600, 0x5A);
        SetLastError(0);
        EXPECT_FALSE(CryptProtectMemory(bytes.data(), c.size, c.flags));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(CryptUnprotectMemory(bytes.data(), c.size, c.flags));
        EXPECT_EQ(bytes, std::vector<BYTE>(9600, 0x5A)); // untouched
    }
}

} // namespace

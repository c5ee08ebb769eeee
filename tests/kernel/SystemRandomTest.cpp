// BCryptGenRandom: the system's preferred generator fills the buffer; what the function
// refuses, it refuses with the status its documentation names, and leaves the buffer alone.
#include <bcrypt.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// Not one the process opened: this system has no algorithm providers to open.
const BCRYPT_ALG_HANDLE kUnopenedAlgorithm = reinterpret_cast<BCRYPT_ALG_HANDLE>(uintptr_t{0x1234});

TEST(SystemRandomTest, RefusalsAnswerTheDocumentedStatusAndTouchNothing)
{
    struct Case {
        const char* what;
        BCRYPT_ALG_HANDLE algorithm;
        bool buffer;
        ULONG count;
        ULONG flags;
        NTSTATUS expected;
    };
    const Case kCases[] = {
        {"the preferred generator", nullptr, true, 32, 0x2, static_cast<NTSTATUS>(0x00000000)},
        {"nothing asked, no buffer", nullptr, false, 0, 0x2, static_cast<NTSTATUS>(0x00000000)},
        {"the entropy flag, ignored beside the preferred generator", nullptr, true, 32, 0x3,
         static_cast<NTSTATUS>(0x00000000)},
        {"no buffer for the bytes asked", nullptr, false, 32, 0x2, static_cast<NTSTATUS>(0xC000000D)},
        {"an unknown flag", nullptr, true, 32, 0x2 | 0x80, static_cast<NTSTATUS>(0xC000000D)},
        {"an unknown flag alone", nullptr, true, 32, 0x100, static_cast<NTSTATUS>(0xC000000D)},
        {"an algorithm handle beside the preferred generator", kUnopenedAlgorithm, true, 32, 0x2,
         static_cast<NTSTATUS>(0xC000000D)},
        {"an algorithm handle not opened", kUnopenedAlgorithm, true, 32, 0, static_cast<NTSTATUS>(0xC0000008)},
        {"no algorithm handle and no flag", nullptr, true, 32, 0, static_cast<NTSTATUS>(0xC0000008)},
        {"the entropy flag without a handle", nullptr, true, 32, 0x1, static_cast<NTSTATUS>(0xC0000008)},
    };
    for (const Case& c : kCases) {
        std::array<UCHAR, 40> bytes{};
        const NTSTATUS status = BCryptGenRandom(c.algorithm, c.buffer ? bytes.data() : nullptr, c.count, c.flags);
        EXPECT_EQ(status, c.expected) << c.what;
        EXPECT_EQ(BCRYPT_SUCCESS(status), status == 0) << c.what;
        bool filled = false;
        for (size_t i = 0; i < c.count && i < bytes.size(); ++i)
            filled = filled || bytes[i] != 0;
        // 32 random bytes all zero: once in 2^256 runs.
        EXPECT_EQ(filled, c.buffer && c.count > 0 && status == 0) << c.what;
        for (size_t i = c.count; i < bytes.size(); ++i)
            EXPECT_EQ(bytes[i], 0) << c.what << ": a byte past the count at " << i;
    }
}

TEST(SystemRandomTest, TwoDrawsDiffer)
{
    std::array<UCHAR, 32> first{};
    std::array<UCHAR, 32> second{};
    ASSERT_EQ(BCryptGenRandom(nullptr, first.data(), 32, BCRYPT_USE_SYSTEM_PREFERRED_RNG), 0);
    ASSERT_EQ(BCryptGenRandom(nullptr, second.data(), 32, BCRYPT_USE_SYSTEM_PREFERRED_RNG), 0);
    EXPECT_NE(first, second);
}

} // namespace

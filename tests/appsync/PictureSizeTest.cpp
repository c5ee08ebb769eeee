// The size a picture file's header states, read before any decoder sees the file, and the bound
// on what is decoded for an icon.
#include "support/LargePictures.h"
#include "support/MachineTest.h"

#include <PictureSize.h>

#include <sim/Disk.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using VMK::PictureSize;

void putLittleEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The headers of a 1-bit BMP stating that size, without its rows.
std::vector<uint8_t> bmpHeaders(uint32_t width, int32_t height)
{
    std::vector<uint8_t> bytes = test::bilevelBmp(8, 8);
    bytes.resize(14 + 40 + 8);
    putLittleEndian32(bytes, 18, width);
    putLittleEndian32(bytes, 22, static_cast<uint32_t>(height));
    return bytes;
}

// An icon's bitmap: the info header without the file header, its height counting the mask's rows.
std::vector<uint8_t> iconBitmap(uint32_t width, uint32_t heightWithMask)
{
    std::vector<uint8_t> bytes = test::bilevelBmp(8, 8);
    bytes.erase(bytes.begin(), bytes.begin() + 14);
    putLittleEndian32(bytes, 4, width);
    putLittleEndian32(bytes, 8, heightWithMask);
    return bytes;
}

std::vector<uint8_t> text(const std::string& value)
{
    return {value.begin(), value.end()};
}

std::vector<uint8_t> cutShort(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Where a GIF of test::uniformGif has its blocks: after its header, screen and two-colour table.
constexpr size_t kGifBlocksAt = 13 + 6;

// The first GIF's images, then the second's, in one file.
std::vector<uint8_t> gifOfBoth(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.pop_back(); // the trailer
    first.insert(first.end(), second.begin() + kGifBlocksAt, second.end());
    return first;
}

// The GIF with a comment extension of `count` full sub-blocks before its first block.
std::vector<uint8_t> gifWithComment(std::vector<uint8_t> gif, int count)
{
    std::vector<uint8_t> comment{0x21, 0xFE};
    for (int i = 0; i < count; ++i) {
        comment.push_back(255);
        comment.insert(comment.end(), 255, static_cast<uint8_t>(i % 2 == 0 ? 0x2C : 0x3B));
    }
    comment.push_back(0);
    gif.insert(gif.begin() + kGifBlocksAt, comment.begin(), comment.end());
    return gif;
}

struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::optional<PictureSize> size;
};

class PictureSizeTest : public test::MachineTest {};

TEST_F(PictureSizeTest, TheHeadersSizeIsReadAndPicturesLargerThanAnIconNeedsAreDeclined)
{
    std::vector<uint8_t> truncatedPng = test::bilevelPng(16, 16);
    truncatedPng.resize(20);
    std::vector<uint8_t> scanFirst = test::progressiveJpegHeader(16, 16);
    // The frame header's marker made an application segment: the scan comes before any frame.
    scanFirst[2 + 18 + 69 + 1] = 0xE1;
    ASSERT_EQ(scanFirst[2 + 18 + 69], 0xFF);

    const std::vector<Case> cases = {
        {"1-bit PNG", test::bilevelPng(16384, 16384), PictureSize{16384, 16384}},
        {"ICO of the 1-bit PNG", test::iconFileOf(test::bilevelPng(16384, 16384)), PictureSize{16384, 16384}},
        {"ICO of a bitmap", test::iconFileOf(iconBitmap(2048, 4096)), PictureSize{2048, 2048}},
        {"ICO of an icon-sized bitmap", test::iconFileOf(iconBitmap(32, 64)), PictureSize{32, 32}},
        {"1-bit BMP", bmpHeaders(16384, 16384), PictureSize{16384, 16384}},
        {"BMP with rows from the top", bmpHeaders(1024, -1024), PictureSize{1024, 1024}},
        {"BMP with the most negative height", bmpHeaders(16, INT32_MIN), PictureSize{16, 0x80000000u}},
        {"JPEG padded with comments", test::paddedJpeg(test::progressiveJpegHeader(16, 16), 16384, 16384, 9),
         PictureSize{16384, 16384}},
        {"progressive JPEG", test::progressiveJpegHeader(16384, 8), PictureSize{16384, 8}},
        {"icon-sized progressive JPEG", test::progressiveJpegHeader(1024, 768), PictureSize{1024, 768}},
        {"JPEG with its scan before a frame", scanFirst, std::nullopt},
        {"GIF", text(std::string("GIF89a") + '\xD0' + '\x07' + '\x0A' + '\0' + std::string(8, '\0')),
         PictureSize{2000, 10}},
        {"GIF of an icon-sized image", test::uniformGif(44, 44, 44, 44, 0x10C0A0), PictureSize{44, 44}},
        // Each image is decoded at its own size, whatever the screen says.
        {"GIF whose image is larger than its screen", test::uniformGif(44, 44, 16384, 16384, 0x10C0A0),
         PictureSize{16384, 16384}},
        {"GIF whose second image is larger than its screen",
         gifOfBoth(test::uniformGif(44, 44, 44, 44, 0), test::uniformGif(44, 44, 2000, 8, 0)), PictureSize{2000, 44}},
        {"GIF whose image follows a long comment", gifWithComment(test::uniformGif(44, 44, 8, 2000, 0), 40),
         PictureSize{44, 2000}},
        {"GIF cut short in its image's data", cutShort(test::uniformGif(16, 16, 2000, 2000, 0), 200),
         PictureSize{2000, 2000}},
        {"ICO of a small image, then a large one",
         test::iconFileOf({test::bilevelPng(16, 16), test::bilevelPng(16384, 16384)}), PictureSize{16384, 16384}},
        {"ICO of two icon-sized images", test::iconFileOf({test::bilevelPng(48, 16), test::bilevelPng(16, 32)}),
         PictureSize{48, 32}},
        {"PNG ending in its header", truncatedPng, std::nullopt},
        {"no picture", text("<svg width=\"1\" height=\"1\"/>"), std::nullopt},
        {"PNG at the bound", test::bilevelPng(1024, 1024), PictureSize{1024, 1024}},
        {"PNG a pixel wider", test::bilevelPng(1025, 1), PictureSize{1025, 1}},
        {"PNG a pixel taller", test::bilevelPng(1, 1025), PictureSize{1, 1025}},
    };
    auto& disk = machine().component<sim::Disk>();
    ASSERT_TRUE(disk.createFolders(L"C:\\pictures"));
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        const std::wstring path = L"C:\\pictures\\picture";
        ASSERT_TRUE(disk.writeFile(path, item.bytes));
        const std::optional<PictureSize> size = VMK::ReadPictureSize(path);
        EXPECT_EQ(size.has_value(), item.size.has_value());
        if (size && item.size) {
            EXPECT_EQ(size->width, item.size->width);
            EXPECT_EQ(size->height, item.size->height);
        }
        const bool iconSized = item.size && item.size->width <= 1024 && item.size->height <= 1024;
        EXPECT_EQ(VMK::IsIconSizedPicture(path), iconSized);
    }
    EXPECT_FALSE(VMK::IsIconSizedPicture(L"C:\\pictures\\missing.png"));
}

} // namespace

// pugixml documents saved and loaded through the Win32 file API, with buffers in between, so
// that the files live on the machine's disk and never at a host path.
#include "support/MachineTest.h"

#include <windows.h>

#include <pugixml.hpp>
#include <sim/Disk.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Serializes the document into memory as UTF-8 with a two-space indent, then writes those bytes
// with one WriteFile. It returns true only when the file opened, the write and the flush
// succeeded, and every byte was written.
bool saveThroughWin32(const pugi::xml_document& document, const wchar_t* path)
{
    std::ostringstream text;
    document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = text.str();
    // CREATE_ALWAYS truncates an existing file, so a shorter document leaves none of an older
    // one's bytes behind.
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // Because of the short-circuit, the flush runs only after a successful write.
    const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && FlushFileBuffers(file);
    // The handle is closed on both outcomes before the result is examined.
    CloseHandle(file);
    return ok && written == bytes.size();
}

// Reads the whole file into a buffer and parses it from memory. A file that cannot be opened
// reports status_file_not_found whatever the cause, and a failed size query or short read reports
// status_io_error.
pugi::xml_parse_result loadThroughWin32(pugi::xml_document& document, const wchar_t* path)
{
    pugi::xml_parse_result failed;
    failed.status = pugi::status_file_not_found;
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed;
    LARGE_INTEGER size;
    std::vector<char> bytes;
    DWORD read = 0;
    // The comma expression resizes the vector and yields true, so the resize sits in the && chain
    // between the size query and the read. A read shorter than the size counts as failure.
    const bool ok = GetFileSizeEx(file, &size) && (bytes.resize(size_t(size.QuadPart)), true) &&
                    ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr) && read == bytes.size();
    CloseHandle(file);
    if (!ok) {
        failed.status = pugi::status_io_error;
        return failed;
    }
    return document.load_buffer(bytes.data(), bytes.size());
}

class XmlThroughFilesTest : public test::MachineTest {};

TEST_F(XmlThroughFilesTest, DocumentRoundTripsThroughTheMachinesDisk)
{
    wchar_t folder[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    // The non-ASCII file name checks that a wide path reaches the machine's disk intact.
    const std::wstring path = std::wstring(folder) + L"Pr\u00e9sets.preset";

    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Playtone");
    root.append_attribute("name") = "R\xC3\xA9glage"; // UTF-8, the library's character type
    root.append_child("Gain").append_attribute("red") = 97;
    ASSERT_TRUE(saveThroughWin32(document, path.c_str()));

    // The bytes landed on the machine's disk, as UTF-8 XML.
    const auto stored = machine().component<sim::Disk>().readFile(path);
    ASSERT_TRUE(stored);
    // Finding the raw two-byte UTF-8 sequence shows the attribute was stored as UTF-8 and not
    // escaped.
    EXPECT_NE(std::string(stored->begin(), stored->end()).find("R\xC3\xA9glage"), std::string::npos);

    pugi::xml_document loaded;
    ASSERT_TRUE(loadThroughWin32(loaded, path.c_str()));
    EXPECT_STREQ(loaded.child("Playtone").attribute("name").value(), "R\xC3\xA9glage");
    EXPECT_EQ(loaded.child("Playtone").child("Gain").attribute("red").as_int(), 97);

    pugi::xml_document missing;
    // A path that does not exist takes the first failure branch.
    EXPECT_EQ(loadThroughWin32(missing, L"C:\\nowhere.xml").status, pugi::status_file_not_found);
}

} // namespace

/*
 * Reads the FileDescription string of every translation in a file's version resource and picks one
 * by the user's default language through ChooseDescription. It then copies that text, or the
 * lower-cased file name when none is chosen, into a 500-character buffer.
 */
#include "FileDescription.h"

#include "AppText.h"

#include <cwchar>

namespace VMK {
namespace {

constexpr size_t kDescriptionCapacity = 500;

struct LangAndCodePage {
    WORD language;
    WORD codePage;
};

std::vector<TranslatedDescription> readDescriptions(const std::wstring& lowerPath)
{
    std::vector<TranslatedDescription> found;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(lowerPath.c_str(), &ignored);
    if (size == 0)
        return found;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(lowerPath.c_str(), 0, size, block.data()))
        return found;
    LangAndCodePage* pairs = nullptr;
    UINT pairsBytes = 0;
    // The translation table is an array of language and code-page pairs; its byte length gives the
    // count.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&pairs), &pairsBytes) ||
        !pairs)
        return found;
    for (UINT i = 0; i < pairsBytes / sizeof(LangAndCodePage); ++i) {
        WCHAR query[64];
        // Example: language 0x0409 with code page 0x04b0 builds
        // \StringFileInfo\040904b0\FileDescription.
        swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", pairs[i].language, pairs[i].codePage);
        LPWSTR text = nullptr;
        UINT length = 0;
        // The length bound keeps a value without a terminator from being read past its end.
        if (VerQueryValueW(block.data(), query, reinterpret_cast<LPVOID*>(&text), &length) && text)
            found.push_back({pairs[i].language, std::wstring(text, wcsnlen(text, length))});
    }
    return found;
}

} // namespace

std::wstring ChooseDescription(const std::vector<TranslatedDescription>& translations, WORD userLanguage)
{
    std::wstring chosen;
    bool taken = false;
    for (const TranslatedDescription& translation : translations) {
        if (translation.text.empty())
            continue;
        // Only the low byte of each language id is compared. Example with user language 0x0407:
        // texts of 0x0409, 0x0807 and 0x0407 are taken in turn, and the exact match ends the walk.
        if ((translation.language & 0xFF) == (userLanguage & 0xFF)) {
            chosen = translation.text.substr(0, kDescriptionCapacity - 1);
            taken = true;
            if (translation.language == userLanguage)
                break;
        } else if (!taken || translation.language == 1033) {
            chosen = translation.text.substr(0, kDescriptionCapacity - 1);
            taken = true;
        }
    }
    return chosen;
}

bool GetFileDescription(const std::wstring& path, wchar_t* buffer)
{
    const std::wstring lower = LowerCaseCopy(path);
    std::wstring description = ChooseDescription(readDescriptions(lower), GetUserDefaultLangID());
    // An empty choice, including a file without a version resource, falls back to the lower-cased
    // name after the last separator.
    if (description.empty())
        GetLowerFileName(lower, description);
    const size_t copied = std::min(description.size(), kDescriptionCapacity - 1);
    std::wmemcpy(buffer, description.c_str(), copied);
    buffer[copied] = 0;
    return true;
}

void GetFileDescriptionName(const std::wstring& path, std::wstring& out)
{
    wchar_t buffer[kDescriptionCapacity];
    GetFileDescription(path, buffer);
    out = buffer;
}

} // namespace VMK

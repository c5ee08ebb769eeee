#include "LanguageCodes.h"

#include "ProductKey.h"
#include "RegistryKey.h"
#include "SettingsBuffer.h"

#include <cstdlib>

namespace VMK {

namespace {

struct LanguageRow {
    LANGID language;
    const wchar_t* code;
};

// Searched in this order: several rows share a primary language, and the first one wins.
constexpr LanguageRow kUiLanguages[] = {
    {0x0804, L"zh_CN"}, {0x1004, L"zh_CN"}, {0x0C04, L"zh_TW"}, {0x1404, L"zh_TW"}, {0x0404, L"zh_TW"},
    {0x0405, L"cs"},    {0x0C07, L"de"},    {0x0409, L"en"},    {0x0C0A, L"es"},    {0x0403, L"es"},
    {0x0456, L"es"},    {0x042D, L"es"},    {0x0429, L"fa"},    {0x0C0C, L"fr"},    {0x040C, L"fr"},
    {0x041A, L"hr"},    {0x101A, L"hr"},    {0x040E, L"hu"},    {0x0421, L"id"},    {0x0410, L"it"},
    {0x0411, L"ja"},    {0x0412, L"ko"},    {0x0813, L"nl"},    {0x0413, L"nl"},    {0x0415, L"pl"},
    {0x0416, L"pt"},    {0x0816, L"pt"},    {0x0418, L"ro"},    {0x0419, L"ru"},    {0x0422, L"ru"},
    {0x041E, L"th"},    {0x041F, L"tr"},
};

constexpr LanguageRow kWebLanguages[] = {
    {0x0804, L"CHS"}, {0x1004, L"CHS"}, {0x0C04, L"CHT"}, {0x1404, L"CHT"}, {0x0404, L"CHT"}, {0x0405, L"CSY"},
    {0x0406, L"DAN"}, {0x0C07, L"DEU"}, {0x0408, L"ELL"}, {0x0409, L"ENU"}, {0x0C0A, L"ESN"}, {0x0403, L"ESN"},
    {0x0456, L"ESN"}, {0x042D, L"ESN"}, {0x0429, L"PER"}, {0x040B, L"FIN"}, {0x0C0C, L"FRA"}, {0x040C, L"FRA"},
    {0x041A, L"HRV"}, {0x101A, L"HRV"}, {0x040E, L"HUN"}, {0x0421, L"IND"}, {0x0410, L"ITA"}, {0x0411, L"JPN"},
    {0x0412, L"KOR"}, {0x0813, L"NLD"}, {0x0415, L"PLK"}, {0x0416, L"PTG"}, {0x0816, L"PTG"}, {0x0418, L"RON"},
    {0x0419, L"RUS"}, {0x0422, L"RUS"}, {0x041B, L"SKY"}, {0x041D, L"SVE"}, {0x041E, L"THA"}, {0x041F, L"TRK"},
};

template <size_t N>
const wchar_t* lookUp(const LanguageRow (&table)[N], LANGID language, const wchar_t* fallback)
{
    for (const LanguageRow& row : table) {
        if (row.language == language) {
            return row.code;
        }
    }
    for (const LanguageRow& row : table) {
        if ((row.language & 0xFF) == (language & 0xFF)) {
            return row.code;
        }
    }
    return fallback;
}

// The installation's language id, stored as decimal 8-bit text; 0 when absent.
LANGID installLanguage()
{
    const RegistryKey key = RegistryKey::open(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ);
    if (!key.valid()) {
        return 0;
    }
    char text[100] = {};
    DWORD size = sizeof(text) - 1;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key.get(), "ProductLanguageID", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return 0;
    }
    return static_cast<LANGID>(std::strtoul(text, nullptr, 10));
}

} // namespace

// The resources and the web links then speak the machine's language, not the default English.
LANGID userOrSystemLanguage()
{
    const LANGID language = GetUserDefaultLangID();
    return language != 0 ? language : GetSystemDefaultLangID();
}

std::wstring uiLanguageCodeFor(LANGID language)
{
    return lookUp(kUiLanguages, language, L"en");
}

std::wstring webLanguageCodeFor(LANGID language)
{
    return lookUp(kWebLanguages, language, L"ENU");
}

std::wstring GetUiLanguageCode()
{
    // 40 bytes of UTF-16: a code, never a sentence.
    WCHAR override[20];
    if (ReadProductString(HKEY_CURRENT_USER, L"LangIdOverride", override) && override[0] != L'\0') {
        return override;
    }
    return uiLanguageCodeFor(userOrSystemLanguage());
}

std::wstring GetUserLanguageCode()
{
    return webLanguageCodeFor(userOrSystemLanguage());
}

std::wstring GetInstallLanguageCode()
{
    return webLanguageCodeFor(installLanguage());
}

} // namespace VMK

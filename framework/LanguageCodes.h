#pragma once
// Language codes of the user interface's resources and of the web links, from the user's and
// the installation's language.
#include <windows.h>

#include <string>

namespace VMK {

// The resources' code ("zh_CN", "de", ...): the user's "LangIdOverride" when set, else the
// code for the user's default language.
std::wstring GetUiLanguageCode();
// The web links' code ("CHS", "DEU", ...) for the user's default language.
std::wstring GetUserLanguageCode();
// The web links' code for the installation's language (machine "ProductLanguageID").
std::wstring GetInstallLanguageCode();

// The user's language, or the system's when the user's cannot be told (0).
LANGID userOrSystemLanguage();

// The tables behind them: the row of `language` itself, else the first row with the same
// primary language (low byte), else "en" / "ENU".
std::wstring uiLanguageCodeFor(LANGID language);
std::wstring webLanguageCodeFor(LANGID language);

} // namespace VMK

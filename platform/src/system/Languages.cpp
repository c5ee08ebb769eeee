// The user's and the system's languages.
#include "Profile.h"

#include <windows.h>

using win32::system::profile;

// Reads the user's language from the same machine profile that the system-language calls below
// use.
LANGID WINAPI GetUserDefaultLangID()
{
    return profile().userLanguage();
}

LANGID WINAPI GetSystemDefaultLangID()
{
    return profile().systemLanguage();
}

LANGID WINAPI GetUserDefaultUILanguage()
{
    return profile().uiLanguage();
}

// Answers with the same profile value as GetSystemDefaultLangID, so the system's UI language
// always matches its language.
LANGID WINAPI GetSystemDefaultUILanguage()
{
    return profile().systemLanguage();
}

// SORT_DEFAULT is zero, so the LCID's numeric value equals the language ID.
LCID WINAPI GetUserDefaultLCID()
{
    return MAKELCID(profile().userLanguage(), SORT_DEFAULT);
}

LCID WINAPI GetSystemDefaultLCID()
{
    return MAKELCID(profile().systemLanguage(), SORT_DEFAULT);
}

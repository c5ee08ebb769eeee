// Entry point of the program. Start-up, the hidden window and the message loop come with the
// application object; until then the program only announces itself and ends.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    OutputDebugStringW(L"Monovue: started without an application object\n");
    return 0;
}

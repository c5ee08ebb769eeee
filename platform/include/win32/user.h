/*
 * Declares the window-manager half of the Win32 API: numeric constants grouped by the message,
 * style word or call that reads them, the structures that message parameters and registration
 * calls point at, and the entry points themselves. The usual order is to register a class, create
 * windows of it by class name or atom, then pump the thread's queue with GetMessageW,
 * TranslateMessage and DispatchMessageW so each message reaches the class's WNDPROC. WS_, SWP_,
 * QS_ and similar flag words are combined with |, while SW_, GW_, GWL_ and MAPVK_ values are
 * single choices. The unsuffixed names at the end map to the W entry points.
 */
#pragma once
// Windows, messages and the rest of the window manager: window classes, message queues,
// timers, hotkeys, WinEvent hooks, device notifications and system broadcasts.
#include "win32/types.h"

// ---- Messages ----
#define WM_NULL 0x0000
// For WM_NCCREATE and WM_CREATE, lParam points at the CREATESTRUCTW declared below, whose
// lpCreateParams is the last argument given to CreateWindowExW.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
// wParam is one of the SIZE_ values below; lParam packs the client width in its low word and
// height in its high word, so an 800 by 600 client area arrives as 0x02580320.
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
// WM_ACTIVATE states (low word of wParam).
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_WININICHANGE 0x001A
// Same number as WM_WININICHANGE, so a switch can carry a case for only one of the two names;
// listing both is a duplicate case value.
#define WM_SETTINGCHANGE WM_WININICHANGE
#define WM_TIMECHANGE 0x001E
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_COPYDATA 0x004A
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
// wParam of WM_GETICON and WM_SETICON, picking which of the window's icons is read or replaced.
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_INPUT 0x00FF
// WM_KEYFIRST and WM_KEYLAST are meant as filterMin and filterMax for GetMessageW or PeekMessageW;
// the range is inclusive, so 0x0100 to 0x0109 covers ten numbers, including those with no name
// here.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_UNINITMENUPOPUP 0x0125
#define WM_MENUCOMMAND 0x0126
// Inclusive mouse range 0x0200 to 0x020E for the same filters, wider than the mouse messages named
// here.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_POWERBROADCAST 0x0218
#define WM_DEVICECHANGE 0x0219
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_WTSSESSION_CHANGE 0x02B1
#define WM_DPICHANGED 0x02E0
// wParam carries the id that was given to RegisterHotKey.
#define WM_HOTKEY 0x0312
#define WM_THEMECHANGED 0x031A
// Numbers from WM_USER and from WM_APP upward are left for a program's own messages, for example
// WM_APP + 1, which is 0x8001.
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so compare (wParam & 0xFFF0)
// with these; every value here has those bits clear, for example SC_CLOSE 0xF060.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// WM_POWERBROADCAST
#define PBT_APMQUERYSUSPEND 0x0000
#define PBT_APMSUSPEND 0x0004
#define PBT_APMRESUMECRITICAL 0x0006
#define PBT_APMRESUMESUSPEND 0x0007
#define PBT_APMPOWERSTATUSCHANGE 0x000A
#define PBT_APMRESUMEAUTOMATIC 0x0012
#define PBT_POWERSETTINGCHANGE 0x8013

// lParam of PBT_POWERSETTINGCHANGE: the setting and its new value.
typedef struct {
    GUID PowerSetting;
    DWORD DataLength;
    // A placeholder for DataLength bytes that follow the structure; read Data[0] through
    // Data[DataLength - 1] through the lParam pointer, not a copy sized by sizeof.
    UCHAR Data[1];
} POWERBROADCAST_SETTING, *PPOWERBROADCAST_SETTING;

// WM_QUERYENDSESSION / WM_ENDSESSION lParam
#define ENDSESSION_CLOSEAPP 0x00000001
// These are bits of lParam that may arrive together, so test each with &; ENDSESSION_LOGOFF is the
// top bit.
#define ENDSESSION_CRITICAL 0x40000000
#define ENDSESSION_LOGOFF 0x80000000

// ---- Window and class styles ----
#define WS_OVERLAPPED 0x00000000L
// WS_OVERLAPPED is zero, so (style & WS_OVERLAPPED) is always 0; an overlapped window is
// recognised by having neither WS_POPUP nor WS_CHILD.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// WS_CAPTION is WS_BORDER | WS_DLGFRAME, so (style & WS_CAPTION) != 0 also holds for a border
// alone; compare (style & WS_CAPTION) == WS_CAPTION to ask for a caption.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// WS_MINIMIZEBOX and WS_MAXIMIZEBOX reuse the bits of WS_GROUP and WS_TABSTOP, so the style word
// alone cannot tell which meaning was intended.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_CHILDWINDOW WS_CHILD
// Works out to 0x00CF0000: caption 0x00C00000, system menu 0x00080000, sizing frame 0x00040000 and
// the two boxes 0x00030000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// Works out to 0x80880000.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

// Extended styles go in the exStyle argument of CreateWindowExW and the GWL_EXSTYLE word, never in
// the style word, whose bits have other meanings.
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
// Zero, so it cannot be tested for with &; a window is left-aligned when WS_EX_RIGHT is absent.
#define WS_EX_LEFT 0x00000000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_NOREDIRECTIONBITMAP 0x00200000L
#define WS_EX_LAYOUTRTL 0x00400000L
#define WS_EX_COMPOSITED 0x02000000L
#define WS_EX_NOACTIVATE 0x08000000L
// Works out to 0x00000300.
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
// Works out to 0x00000188.
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

// Bits for the style field of WNDCLASSW and WNDCLASSEXW, separate from the WS_ window styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

// INT_MIN, -2147483648. Negative coordinates are valid positions, so test for it with ==, not with
// x < 0.
#define CW_USEDEFAULT ((int)0x80000000)

// System colour indexes (GetSysColor; a class background brush may be one of them plus 1).
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
// As a class brush, (HBRUSH)(COLOR_WINDOW + 1) has the value 6; the added 1 keeps index 0,
// COLOR_SCROLLBAR, from turning into a null brush.
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
// Index 25 has no name here; the sequence jumps from COLOR_INFOBK (24) to 26.
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

// ShowWindow commands.
#define SW_HIDE 0
// SW_SHOWNORMAL and SW_NORMAL are both 1, and SW_SHOWMAXIMIZED and SW_MAXIMIZE are both 3. The
// show argument of wWinMain is one of these commands.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// Special window handles.
#define HWND_DESKTOP ((HWND)0)
// Null, like HWND_DESKTOP. As a parent it means the desktop, and as SetWindowPos insertAfter it
// means the top of the z-order, so the parameter decides which meaning applies.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// The cast through LONG_PTR sign-extends, so HWND_TOPMOST is an all-ones pointer,
// 0xFFFFFFFFFFFFFFFF with 64-bit pointers; compare with the macro, not with an int -1.
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
// As the parent argument of CreateWindowExW, this creates a message-only window.
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define HWND_BROADCAST ((HWND)0xffff)

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// Get/SetWindowLongPtr indexes.
#define GWL_WNDPROC (-4)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)

// GetWindow and GetAncestor.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
// GA_ values start at 1 and overlap GW_ numbers (GA_PARENT equals GW_HWNDLAST), so pass each only
// to its own function.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ---- Message retrieval and waits ----
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
#define QS_TOUCH 0x0800
#define QS_POINTER 0x1000
// QS_MOUSE is 0x0006 and QS_INPUT is 0x1C07.
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT | QS_TOUCH | QS_POINTER)
// QS_ALLEVENTS is 0x1CBF. QS_ALLINPUT, 0x1CFF, is the same plus QS_SENDMESSAGE. Neither includes
// QS_ALLPOSTMESSAGE.
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// Bits for the flags argument of MsgWaitForMultipleObjectsEx; with zero, one signalled handle or
// matching input ends the wait.
#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
#define MWMO_INPUTAVAILABLE 0x0004

// Bits for SendMessageTimeoutW flags; SMTO_NORMAL is zero and so adds nothing when combined.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008
#define SMTO_ERRORONEXIT 0x0020

// Bounds for a SetTimer elapse in milliseconds: 10 ms up to 0x7FFFFFFF ms, about 24.8 days.
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// ---- Hotkeys and virtual keys ----
#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
#define MOD_NOREPEAT 0x4000
// Negative, so they cannot collide with the non-negative ids a program registers.
#define IDHOT_SNAPWINDOW (-1)
#define IDHOT_SNAPDESKTOP (-2)

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// VK_MENU is the Alt key; VK_PRIOR and VK_NEXT are Page Up and Page Down.
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
// Keypad digits run on from here, so VK_NUMPAD0 + d is digit d, ending at 0x69 just below
// VK_MULTIPLY.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DIVIDE 0x6F
// Function keys are contiguous, so VK_F1 + n - 1 is key Fn: F5 is 0x70 + 4 = 0x74, and F24 is 0x70
// + 23 = 0x87.
#define VK_F1 0x70
#define VK_F5 0x74
#define VK_F12 0x7B
#define VK_F24 0x87
#define VK_OEM_PLUS 0xBB
#define VK_OEM_MINUS 0xBD
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_SNAPSHOT 0x2C
#define VK_APPS 0x5D
#define VK_DECIMAL 0x6E
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Left and right variants; VK_SHIFT, VK_CONTROL and VK_MENU name either side.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_BROWSER_BACK 0xA6
#define VK_BROWSER_HOME 0xAC

// MapVirtualKey translations.
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2
#define MAPVK_VSC_TO_VK_EX 3
#define MAPVK_VK_TO_VSC_EX 4

// ---- WinEvents ----
#define EVENT_MIN 0x00000001
#define EVENT_MAX 0x7FFFFFFF
#define EVENT_SYSTEM_FOREGROUND 0x0003
#define EVENT_SYSTEM_MOVESIZESTART 0x000A
#define EVENT_SYSTEM_MOVESIZEEND 0x000B
#define EVENT_SYSTEM_MINIMIZESTART 0x0016
#define EVENT_SYSTEM_MINIMIZEEND 0x0017
// Object events start at 0x8000, above every system event named here.
#define EVENT_OBJECT_CREATE 0x8000
#define EVENT_OBJECT_DESTROY 0x8001
#define EVENT_OBJECT_SHOW 0x8002
#define EVENT_OBJECT_HIDE 0x8003
#define EVENT_OBJECT_REORDER 0x8004
#define EVENT_OBJECT_FOCUS 0x8005
#define EVENT_OBJECT_LOCATIONCHANGE 0x800B
#define EVENT_OBJECT_NAMECHANGE 0x800C
// WINEVENT_OUTOFCONTEXT is zero and combines with the SKIP bits; WINEVENT_INCONTEXT asks for the
// callback in the target process.
#define WINEVENT_OUTOFCONTEXT 0x0000
#define WINEVENT_SKIPOWNTHREAD 0x0001
#define WINEVENT_SKIPOWNPROCESS 0x0002
#define WINEVENT_INCONTEXT 0x0004
// As LONG values, OBJID_CLIENT is -4 and OBJID_CURSOR is -9, matching the objectId a WINEVENTPROC
// receives. OBJID_WINDOW with CHILDID_SELF names the window itself.
#define OBJID_WINDOW ((LONG)0x00000000)
#define OBJID_CLIENT ((LONG)0xFFFFFFFC)
#define OBJID_CURSOR ((LONG)0xFFFFFFF7)
#define CHILDID_SELF 0

// ---- Message filter and device notifications ----
#define MSGFLT_RESET 0
#define MSGFLT_ALLOW 1
#define MSGFLT_DISALLOW 2
#define MSGFLTINFO_NONE 0
#define MSGFLTINFO_ALREADYALLOWED_FORWND 1
#define MSGFLTINFO_ALREADYDISALLOWED_FORWND 2
#define MSGFLTINFO_ALLOWED_HIGHER 3

// Tells RegisterDeviceNotificationW whether recipient is a window or a service status handle;
// DEVICE_NOTIFY_ALL_INTERFACE_CLASSES is OR-ed in to widen the filter.
#define DEVICE_NOTIFY_WINDOW_HANDLE 0x00000000
#define DEVICE_NOTIFY_SERVICE_HANDLE 0x00000001
#define DEVICE_NOTIFY_ALL_INTERFACE_CLASSES 0x00000004

// ---- Types ----
using WNDPROC = LRESULT(CALLBACK*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void(CALLBACK*)(HWND window, UINT message, UINT_PTR id, DWORD time);
using WINEVENTPROC = void(CALLBACK*)(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId, LONG childId,
                                     DWORD eventThread, DWORD eventTime);
using WNDENUMPROC = BOOL(CALLBACK*)(HWND window, LPARAM lParam);

// cbSize must hold sizeof(WNDCLASSEXW) before the structure is passed to RegisterClassExW or
// GetClassInfoExW. It differs from WNDCLASSW only by cbSize in front and hIconSm at the end.
struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    // Extra bytes reserved per class (cbClsExtra) and per window (cbWndExtra); the per-window
    // bytes are reached through non-negative Get/SetWindowLong indexes.
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    // Either a string or an atom passed through MAKEINTATOM.
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
using PWNDCLASSEXW = WNDCLASSEXW*;
using LPWNDCLASSEXW = WNDCLASSEXW*;

// The older form, without cbSize or hIconSm.
struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
using PWNDCLASSW = WNDCLASSW*;
using LPWNDCLASSW = WNDCLASSW*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // time is the tick count when the message was posted, and pt is the cursor position in screen
    // coordinates.
    DWORD time;
    POINT pt;
};
using PMSG = MSG*;
using LPMSG = MSG*;

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // The fields run cy, cx, y, x, the reverse of CreateWindowExW's x, y, width, height, so copy
    // them by name: a call with 10, 20, 300, 200 gives x 10, y 20, cx 300 and cy 200.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

// lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; flags holds SWP_ bits, and a
// WM_WINDOWPOSCHANGING handler may edit the fields to change the result.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;
using PWINDOWPOS = WINDOWPOS*;

// lParam of WM_STYLECHANGING and WM_STYLECHANGED; wParam is GWL_STYLE or GWL_EXSTYLE, saying which
// word the two values belong to.
struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};
using LPSTYLESTRUCT = STYLESTRUCT*;

// Set cbSize to sizeof(CHANGEFILTERSTRUCT) before the call; ExtStatus receives a MSGFLTINFO_
// value.
struct CHANGEFILTERSTRUCT {
    DWORD cbSize;
    DWORD ExtStatus;
};
using PCHANGEFILTERSTRUCT = CHANGEFILTERSTRUCT*;

// The cast through WORD keeps only the low 16 bits, so atom 0xC001 becomes a pointer whose value
// is 0xC001, not a string address.
#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#ifndef IS_INTRESOURCE
// True when the pointer value is below 0x10000: 0xC001 >> 16 is 0, so an atom made by MAKEINTATOM
// passes. The #ifndef guard leaves an earlier definition in place.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#endif

// ---- Window classes ----
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass);
// Returns the class atom, or 0 on failure; the atom can stand for the class name through
// MAKEINTATOM.
ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
// className and instance must match the registration being removed.
BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass);
// size counts characters, including the terminator.
int WINAPI GetClassNameW(HWND window, LPWSTR buffer, int size);
int WINAPI GetClassNameA(HWND window, LPSTR buffer, int size);

// ---- Windows ----
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
// Passes 0 as exStyle, so windows that need WS_EX_ bits at creation must use CreateWindowExW.
#define CreateWindowW(className, windowName, style, x, y, width, height, parent, menu, instance, parameter) \
    CreateWindowExW(0L, className, windowName, style, x, y, width, height, parent, menu, instance, parameter)
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsWindowVisible(HWND window);
BOOL WINAPI IsIconic(HWND window);
BOOL WINAPI IsZoomed(HWND window);
BOOL WINAPI IsChild(HWND parent, HWND window);
BOOL WINAPI IsHungAppWindow(HWND window);
BOOL WINAPI ShowWindow(HWND window, int command);
// For another thread's or program's window: Windows queues the change for the window's thread;
// here it is made at once, as for the caller's own windows.
BOOL WINAPI ShowWindowAsync(HWND window, int command);
BOOL WINAPI UpdateWindow(HWND window);
// GetWindowRect gives screen coordinates; GetClientRect gives a rectangle whose left and top are
// 0.
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);

// Rectangles: right and bottom are exclusive; a rectangle without area is empty. Each answers
// FALSE for a null pointer.
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL WINAPI SetRectEmpty(LPRECT rect);
BOOL WINAPI CopyRect(LPRECT destination, const RECT* source);
BOOL WINAPI EqualRect(const RECT* first, const RECT* second);
BOOL WINAPI IsRectEmpty(const RECT* rect);
// Adds dx to left and right and dy to top and bottom.
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
// Grows each side: {0,0,10,10} inflated by 2, 2 becomes {-2,-2,12,12}; negative values shrink it.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
// {0,0,10,10} and {5,5,20,20} give {5,5,10,10}.
BOOL WINAPI IntersectRect(LPRECT destination, const RECT* first, const RECT* second);
// The same pair gives {0,0,20,20}.
BOOL WINAPI UnionRect(LPRECT destination, const RECT* first, const RECT* second);
// With {0,0,10,10}, the point (9,9) is inside but (10,5) is not, because the right edge is
// exclusive.
BOOL WINAPI PtInRect(const RECT* rect, POINT point);
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
// Grows a client rectangle to the window rectangle a window of these styles needs at 96 DPI.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
// insertAfter takes a window or one of the HWND_ placement values; flags are SWP_ bits.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
HWND WINAPI GetParent(HWND window);
HWND WINAPI GetWindow(HWND window, UINT command);
// flags is a GA_ value.
HWND WINAPI GetAncestor(HWND window, UINT flags);
HWND WINAPI GetDesktopWindow();
HWND WINAPI GetForegroundWindow();
BOOL WINAPI SetForegroundWindow(HWND window);
BOOL WINAPI BringWindowToTop(HWND window);
// size counts characters, including the terminator, so allocate GetWindowTextLengthW(window) + 1.
int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int size);
int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size);
int WINAPI GetWindowTextLengthW(HWND window);
BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text);
// Returns the thread id; the process id goes to processId.
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);
// A null childAfter starts at the first child; passing the previous result continues the search
// after it.
HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
// The callback returns FALSE to stop the enumeration early.
BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM lParam);
BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM lParam);
// The Ptr pair carries pointer-sized values such as GWLP_WNDPROC and GWLP_USERDATA, which a LONG
// cannot hold with 64-bit pointers.
LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index);
LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG WINAPI GetWindowLongW(HWND window, int index);
LONG WINAPI SetWindowLongW(HWND window, int index, LONG value);
BOOL WINAPI ChangeWindowMessageFilterEx(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT status);

// ---- Messages ----
LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Used when subclassing: keep the WNDPROC that SetWindowLongPtrW(GWLP_WNDPROC) replaced, and
// forward unhandled messages through this call rather than calling it directly.
LRESULT WINAPI CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message and returns at once; SendMessageW runs the window procedure and returns its
// LRESULT.
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window procedure's answer goes to result; the return value only tells whether the call
// completed within timeout milliseconds.
LRESULT WINAPI SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                   UINT timeout, PDWORD_PTR result);
LRESULT WINAPI SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                   UINT timeout, PDWORD_PTR result);
BOOL WINAPI SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns 0 for WM_QUIT and -1 on error despite the BOOL type, so loop while the result is greater
// than 0. filterMin and filterMax of 0 take every message.
BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
// remove is a PM_ value; unlike GetMessageW, it returns at once when nothing matches.
BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL WINAPI WaitMessage();
// flags are QS_ bits.
DWORD WINAPI GetQueueStatus(UINT flags);
// Turns key-down messages into WM_CHAR messages posted to the queue, so call it before
// DispatchMessageW.
BOOL WINAPI TranslateMessage(const MSG* message);
LRESULT WINAPI DispatchMessageW(const MSG* message);
// The same name always yields the same number, so separate windows or programs can agree on a
// message.
UINT WINAPI RegisterWindowMessageW(LPCWSTR name);
UINT WINAPI RegisterWindowMessageA(LPCSTR name);
// A result of WAIT_OBJECT_0 + count means input matching wakeMask arrived: with two handles,
// results 0 and 1 name the handles and 2 the queue.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                       DWORD wakeMask);
DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                         DWORD flags);

// ---- Timers ----
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
// Takes the same window and id pair that SetTimer used, or the id it returned when window was
// null.
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

// ---- Hotkeys ----
BOOL WINAPI RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);
// Takes the same window and id pair as the registration.
BOOL WINAPI UnregisterHotKey(HWND window, int id);

// ---- Window device contexts ----
// A device context for drawing on the window's screen area; null means the whole screen.
// ReleaseDC gives it back (1) and nothing else does.
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);

// ---- Layered windows ----
struct BLENDFUNCTION;
// ULW_ bits are UpdateLayeredWindow flags; LWA_ bits are SetLayeredWindowAttributes flags.
#define ULW_COLORKEY 0x00000001
#define ULW_ALPHA 0x00000002
#define ULW_OPAQUE 0x00000004
#define ULW_EX_NORESIZE 0x00000008
#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002
// Moves and sizes a WS_EX_LAYERED window and gives it the pixels of the bitmap selected into
// `sourceDc` at `sourcePoint` (the window's size of them). Fails for a window that is not
// layered or whose look SetLayeredWindowAttributes set, and for a source outside the bitmap.
BOOL WINAPI UpdateLayeredWindow(HWND window, HDC screenDc, POINT* position, SIZE* size, HDC sourceDc,
                                POINT* sourcePoint, COLORREF colorKey, BLENDFUNCTION* blend, DWORD flags);
// alpha runs from 0 (transparent) to 255 (opaque) and applies only when flags include LWA_ALPHA.
BOOL WINAPI SetLayeredWindowAttributes(HWND window, COLORREF colorKey, BYTE alpha, DWORD flags);
// What SetLayeredWindowAttributes last gave the window; fails when it gave nothing.
BOOL WINAPI GetLayeredWindowAttributes(HWND window, COLORREF* colorKey, BYTE* alpha, DWORD* flags);

// How many GDI objects (device contexts, bitmaps) or user objects the process holds.
#define GR_GDIOBJECTS 0
#define GR_USEROBJECTS 1
// which is a GR_ value.
DWORD WINAPI GetGuiResources(HANDLE process, DWORD which);

// ---- Keyboard layout (the machine's: US English) ----
UINT WINAPI MapVirtualKeyW(UINT code, UINT mapType);
// The key named by bits 16-23 (scan code) and 24 (extended) of `lParam`, as the layout names
// it; bit 25 leaves left and right keys apart. Returns the characters copied.
int WINAPI GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size);

// ---- WinEvent hooks ----
HWINEVENTHOOK WINAPI SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE module, WINEVENTPROC procedure,
                                     DWORD processId, DWORD threadId, DWORD flags);
// Takes the handle that SetWinEventHook returned.
BOOL WINAPI UnhookWinEvent(HWINEVENTHOOK hook);

// ---- Mouse capture ----
// The simulated machine has no mouse buttons to press, so capture is a per-thread record: the
// window that asked for it, until it is released or the window is destroyed.
HWND WINAPI SetCapture(HWND window);
BOOL WINAPI ReleaseCapture();
// Returns the window recorded for the calling thread, or null.
HWND WINAPI GetCapture();

// ---- Device notifications ----
HDEVNOTIFY WINAPI RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags);
// Takes the handle that RegisterDeviceNotificationW returned.
BOOL WINAPI UnregisterDeviceNotification(HDEVNOTIFY handle);
// WM_POWERBROADCAST with PBT_POWERSETTINGCHANGE to the window whenever the setting changes.
HPOWERNOTIFY WINAPI RegisterPowerSettingNotification(HANDLE recipient, LPCGUID setting, DWORD flags);
BOOL WINAPI UnregisterPowerSettingNotification(HPOWERNOTIFY handle);

// These are defined without checking UNICODE, so the plain names always reach the wide entry
// points and take wide strings.
#define MapVirtualKey MapVirtualKeyW
#define GetKeyNameText GetKeyNameTextW
#define RegisterClassEx RegisterClassExW
#define RegisterClass RegisterClassW
#define UnregisterClass UnregisterClassW
#define GetClassInfoEx GetClassInfoExW
#define GetClassName GetClassNameW
#define CreateWindowEx CreateWindowExW
#define CreateWindow CreateWindowW
#define GetWindowText GetWindowTextW
#define GetWindowTextLength GetWindowTextLengthW
#define SetWindowText SetWindowTextW
#define FindWindow FindWindowW
#define FindWindowEx FindWindowExW
#define GetWindowLongPtr GetWindowLongPtrW
#define SetWindowLongPtr SetWindowLongPtrW
#define GetWindowLong GetWindowLongW
#define SetWindowLong SetWindowLongW
#define DefWindowProc DefWindowProcW
#define CallWindowProc CallWindowProcW
#define PostMessage PostMessageW
#define PostThreadMessage PostThreadMessageW
#define SendMessage SendMessageW
#define SendMessageTimeout SendMessageTimeoutW
#define SendNotifyMessage SendNotifyMessageW
#define GetMessage GetMessageW
#define PeekMessage PeekMessageW
#define DispatchMessage DispatchMessageW
#define RegisterWindowMessage RegisterWindowMessageW
#define RegisterDeviceNotification RegisterDeviceNotificationW
// Structure names are macros, not aliases, so they are replaced as text wherever they appear.
#define WNDCLASSEX WNDCLASSEXW
#define WNDCLASS WNDCLASSW
#define CREATESTRUCT CREATESTRUCTW
#define LPCREATESTRUCT LPCREATESTRUCTW

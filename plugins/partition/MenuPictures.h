#pragma once
// The pictures of the partition's menus. A menu never deletes the bitmaps of its items, and the
// menus are built anew at every opening (the tray on the main thread, the popups on the window
// thread), so each image file is made into one bitmap that lives until the plug-in shuts down.
#include <windows.h>

namespace VMK {

// The icon file of the image folder as a bitmap on white, made once per file; null when the
// file cannot be loaded (such an item shows an empty picture). Any thread.
HBITMAP menuPicture(const wchar_t* fileName);
// The picture file of the image folder (PNG) as a bitmap on a transparent background, made once
// per file; null when it cannot be loaded. Any thread.
HBITMAP menuCheckPicture(const wchar_t* fileName);
// Appends the file's picture as an item (MF_BITMAP added to `flags`) and clears its check-mark
// bitmaps, so that a checked item shows the system's mark beside the picture.
bool appendPictureItem(HMENU menu, const wchar_t* fileName, UINT command, UINT flags);
// Deletes every picture made so far; at the plug-in's shutdown.
void destroyMenuPictures();

// The window's small icon as a 16 x 16 bitmap on white, for both check marks of its window-list
// item: its own icon, else its program's shell icon, else the system's application icon. The
// bitmap and its GDI+ picture are kept in the window list's bitmaps. Null when none could be made.
HBITMAP windowListIcon(HWND window);

} // namespace VMK

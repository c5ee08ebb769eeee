#pragma once
// The identify overlays: when the user asks which monitor is which, every screen shows its
// number (its 1-based place among the displays plug-in's screens), large and centred, for five
// seconds. A thread of its own owns a message-only window that takes the show and hide
// requests, and one layered, topmost pop-up per screen showing a numbered picture from the
// installation's "ui\common\img" folder. The pictures (about 60 KB each once decoded) are read
// when the overlays come up and freed when they go: a program that idles holds none.
//
// One exists per process. start() and stop() run on the displays plug-in's side; everything
// else runs on the overlay thread, which other threads only post requests to.
#include "IDisplay.h"

#include <windows.h>
// GDI+'s header needs the COM declarations that a lean windows.h leaves out.
#include <objbase.h>
#include <gdiplus.h>

#include <map>
#include <string>

namespace VMK {

class IProduct;
class IStorage;

class DispIdentifyWnd {
public:
    // The request message: wParam 1 shows the overlays, anything else hides them.
    static constexpr UINT kShowMessage = WM_APP + 1;
    // The timer that hides them, and how long they stay after a request.
    static constexpr UINT_PTR kHideTimer = 100;
    static constexpr UINT kShownMs = 5000;
    // Pictures numbered 1 to this.
    static constexpr int kPictureCount = 8;

    // Starts the overlay thread, once per process; returns once the thread's window takes
    // requests. True when this call started them (and so must stop them).
    static bool start(IDisplay& displays, IProduct* product);
    // Asks the overlay thread to show the overlays; false when they were not started.
    static bool identify();
    // Ends the overlay thread (its overlays and their pictures go with it); one that has not
    // ended within five seconds is terminated.
    static void stop();

    // Shows (or refreshes) the overlays, or hides them. On the overlay thread.
    virtual void show(bool visible);
    virtual ~DispIdentifyWnd();
    DispIdentifyWnd(const DispIdentifyWnd&) = delete;
    DispIdentifyWnd& operator=(const DispIdentifyWnd&) = delete;

private:
    // A loaded picture, or one that failed to load (null bitmap).
    struct Picture {
        Gdiplus::GpBitmap* bitmap = nullptr;
        Gdiplus::GpStatus status = Gdiplus::GenericError;
    };

    DispIdentifyWnd(IStorage* storage, IDisplay& displays);

    // Reads every numbered picture, and frees them; on the overlay thread.
    void loadPictures();
    void freePictures();
    // Reads the pictures, creates an overlay for each screen and shows it; on the overlay thread.
    void createOverlays();
    // Gives the overlay window screen `number`'s picture, centred on that screen.
    void paint(HWND window, int number);
    void hide();

    static DWORD WINAPI threadMain(void* parameter);
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The product's settings, for the program folder; may be null.
    IStorage* m_storage;
    IDisplay& m_displays;
    // Picture number (1 to kPictureCount) -> picture, while the overlays are up.
    std::map<int, Picture> m_pictures;
    // Screen number -> its overlay window, while the overlays are up. Overlay thread only.
    std::map<int, HWND> m_windows;
};

} // namespace VMK

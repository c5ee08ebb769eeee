#pragma once
// The main dialog waits for application sync before it opens, as its page asks for it at once.
namespace VMK {

// Waits on the calling (main) thread until the application-sync plug-in runs, handling the
// thread's messages meanwhile so the tray and the hidden window keep answering. Gives up after
// 30 s of machine time and answers true (the page hears of application sync later). A WM_QUIT
// taken meanwhile ends the wait with false and is posted again for the loop outside; so does
// the product going away. True at once without a product or without the plug-in.
bool WaitForApplicationSync();

} // namespace VMK

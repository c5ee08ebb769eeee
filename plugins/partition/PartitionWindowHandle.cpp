// The partition's window handle (PartitionServices.h), alone in its file so that a test program
// with a fake of its own never links a second definition. The plug-in window sets it while it
// exists.
#include <PartitionServices.h>

namespace VMK {

std::atomic<HWND> DPPluginWindow{nullptr};

} // namespace VMK

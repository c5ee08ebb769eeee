#pragma once
// The page's writes to a display served through the gamma emulation while the DDC/CI plug-in
// looks at its monitor again, a look the page's own request gave: when that look finds the
// monitor speaking DDC/CI, the person's newest value of each code goes to the monitor, rather
// than staying on a ramp that is then set back to neutral. Writes made while no such look is
// under way are not kept. Any thread.
#include <MapLock.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace VMK {

class WorkOperation;

class WritesDuringLook {
public:
    // A look at the display was taken: the writes from now on are kept, those before dropped.
    void lookTaken(int display, std::shared_ptr<WorkOperation> look);
    // Kept while a look at the display is under way.
    void written(int display, int code, int value);
    // The display speaks DDC/CI now: the writes kept while a look was under way, the newest value
    // of each code in the order the codes first came; none are kept after.
    std::vector<std::pair<int, int>> take(int display);

private:
    struct Kept {
        std::shared_ptr<WorkOperation> look;
        std::vector<int> order;    // codes in the order they first came
        std::map<int, int> newest; // code -> newest value
    };
    static bool underWay(const Kept& kept);

    MapLock lock_;
    std::map<int, Kept> kept_; // display id -> its writes
};

} // namespace VMK

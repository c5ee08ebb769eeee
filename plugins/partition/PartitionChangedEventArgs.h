#pragma once
// "partition_changed" of publisher 1: a monitor's layout changed.
#include <DataEventArgs.h>

namespace VMK {

class PartitionChangedEventArgs : public DataEventArgs {
public:
    PartitionChangedEventArgs(int monitor, int layout)
        : DataEventArgs(L"partition_changed"), monitor(monitor), layout(layout)
    {
    }

    int monitor; // partition monitor number
    int layout;  // its new layout id
};

} // namespace VMK

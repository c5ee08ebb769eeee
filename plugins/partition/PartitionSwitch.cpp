// What the application core asks of the partition (PartitionServices.h), alone in its file so
// that a test program with fakes of its own never links a second definition.
#include "PartitionAccess.h"

#include "IDesktopPartition.h"

#include <PartitionServices.h>

namespace VMK {

bool isPartitionEnabled()
{
    IDesktopPartition* partition = partitionInterface();
    return partition != nullptr && partition->isEnabled();
}

} // namespace VMK

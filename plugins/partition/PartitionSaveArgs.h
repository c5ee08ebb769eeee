#pragma once
// "dp_custom_refused" of publisher 1: what became of the person's latest change of the
// partition's settings (a custom set, the switches, a layout, a template), or, once a wait ended,
// that nothing waits any more.
#include "IDesktopPartition.h"

#include <DataEventArgs.h>
#include <SaveAnswer.h>

namespace VMK {

class PartitionSaveArgs : public DataEventArgs {
public:
    explicit PartitionSaveArgs(const SaveAnswer& answer) : DataEventArgs(kCustomRefusedKey), answer(answer) {}

    SaveAnswer answer; // written when nothing of the person's waits any more
};

} // namespace VMK

// Application sync's binary files as they are read back: any bytes, read as "apptuning.cfg" and
// as an action file. Whatever is taken fits its fields and survives a write and a read.
#include <AppActionFile.h>
#include <AppTuningFile.h>
#include <RecordText.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<VMK::AppTuningRecord> tuning;
    if (VMK::ParseAppTuningFile(bytes, tuning) && 12 + tuning.size() * 1812 > size)
        std::abort();

    std::list<VMK::AppActionRecord> actions;
    if (!VMK::ParseAppActionFile(bytes, actions))
        return 0;
    std::list<VMK::AppActionRecord> again;
    if (!VMK::ParseAppActionFile(VMK::FormatAppActionFile(actions), again) || again.size() != actions.size())
        std::abort();
    auto other = again.begin();
    for (const VMK::AppActionRecord& record : actions) {
        if (VMK::RecordText(record.text) != VMK::RecordText(other->text) ||
            VMK::RecordText(record.key) != VMK::RecordText(other->key))
            std::abort();
        ++other;
    }
    return 0;
}

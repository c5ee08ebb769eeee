#pragma once
// Reads a DDC job's result as the type it should hold. A result of another type is logged
// and dropped; it never leaves the plug-in as an exception.
#include <DebugPrint.h>
#include <WorkResult.h>

namespace VMK {

template <class T>
bool parseDdcResult(const WorkResult& result, T& value)
{
    if (result.status() != WorkResult::kStatusDone)
        return false;
    try {
        value = result.parse<T>();
        return true;
    } catch (const WorkResultParseException& error) {
        const char* text = error.what();
        DebugPrint(L"DdcPlugin: %hs\n", text != nullptr && *text != '\0' ? text : "Unknown exception");
        return false;
    }
}

} // namespace VMK

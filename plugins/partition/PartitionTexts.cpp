// The partition's menu texts (PartitionServices.h), alone in its file so that a test program
// with a fake of its own never links a second definition.
#include <PartitionServices.h>
#include <ResourceString.h>

namespace VMK {

const wchar_t* LoadResText(UINT id, std::wstring& text)
{
    text = LoadResString(id, L"");
    return text.c_str();
}

} // namespace VMK

#include "StoreFileRead.h"

#include "DebugPrint.h"
#include "XmlFile.h"

namespace VMK {

StoreFileRead readStoreFile(const wchar_t* owner, const std::wstring& path, pugi::xml_document& document,
                            bool (*isOwnKind)(const pugi::xml_document&))
{
    switch (loadXmlFile(path, document)) {
    case XmlFileLoad::Loaded:
        if (isOwnKind == nullptr || isOwnKind(document))
            return StoreFileRead::Read;
        [[fallthrough]];
    case XmlFileLoad::Malformed:
        document.reset();
        return setXmlFileAside(owner, path) ? StoreFileRead::Absent : StoreFileRead::Held;
    case XmlFileLoad::Unreadable:
        DebugPrint(L"%ls: %ls cannot be read; it is left as it is\n", owner, path.c_str());
        return StoreFileRead::Held;
    case XmlFileLoad::Missing:
        break;
    }
    return StoreFileRead::Absent;
}

} // namespace VMK

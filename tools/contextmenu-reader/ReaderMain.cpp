// monovue-menu-reader [block name]: prints the published shell context menu as one JSON object.
// Exit codes: 0 a valid block, 1 a block whose records or counts are wrong, 2 no block,
// 3 the block's mutex stayed taken, 4 the protection could not be removed, 5 a wrong checksum,
// 6 a grown block announced but missing.
#include "BlockCopy.h"
#include "MenuDecoder.h"

#include <ContextMenuBlockFormat.h>

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    const std::wstring name = argc > 1 ? argv[1] : VMK::ContextMenuBlock::kBlockName;
    const reader::BlockCopy copy = reader::copyBlock(name);
    switch (copy.status) {
    case reader::BlockCopy::Status::ok:
        break;
    case reader::BlockCopy::Status::noBlock:
        std::printf("{\"error\":\"no block\",\"detail\":\"%s\"}\n", copy.detail.c_str());
        return 2;
    case reader::BlockCopy::Status::lockerTimedOut:
        std::printf("{\"error\":\"mutex taken\"}\n");
        return 3;
    case reader::BlockCopy::Status::notUnprotected:
        std::printf("{\"error\":\"protection\",\"detail\":\"%s\"}\n", copy.detail.c_str());
        return 4;
    case reader::BlockCopy::Status::badChecksum:
        std::printf("{\"error\":\"checksum\"}\n");
        return 5;
    case reader::BlockCopy::Status::badAnnouncement:
        std::printf("{\"error\":\"grown block missing\",\"detail\":\"%s\"}\n", copy.detail.c_str());
        return 6;
    }
    bool valid = false;
    std::printf("%s\n", reader::decodeMenu(copy.bytes, copy.units, valid).c_str());
    return valid ? 0 : 1;
}

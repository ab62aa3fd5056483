#pragma once
// One module list in a save: the count (unsigned short), then per module its tag name and a sized
// block holding the module's own transfer. A load hands each block to the module of the same tag
// (by name key) and skips a block whose module the type no longer has; a module without a block
// keeps its constructed state. A count that cannot fit in the bytes left is SAVE_CODE_INVALID_DATA.

#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/Module.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cstddef>
#include <cstdint>

template <class ModuleType>
void xferModulesByTag(Xfer& xfer, ModuleType* const* modules, std::size_t count)
{
    auto saved = static_cast<uint16_t>(count);
    xfer.xferUnsignedShort(saved);
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (std::size_t i = 0; i < count; ++i) {
            AsciiString tag = TheNameKeyGenerator->keyToName(modules[i]->getModuleTagNameKey());
            xfer.xferAsciiString(tag);
            xfer.beginBlock();
            xfer.xferSnapshot(modules[i]);
            xfer.endBlock();
        }
        return;
    }
    // Each entry holds at least a name's length byte and a block size.
    const int64_t left = xfer.bytesLeftToRead();
    if (left >= 0 && static_cast<int64_t>(saved) * 5 > left)
        throw SAVE_CODE_INVALID_DATA;
    for (uint16_t i = 0; i < saved; ++i) {
        AsciiString tag;
        xfer.xferAsciiString(tag);
        const NameKeyType key = TheNameKeyGenerator->nameToKey(tag);
        ModuleType* found = nullptr;
        for (std::size_t m = 0; m < count && found == nullptr; ++m)
            if (modules[m]->getModuleTagNameKey() == key)
                found = modules[m];
        const int32_t size = xfer.beginBlock();
        if (found == nullptr)
            xfer.skip(size); // a module since removed from the type
        else
            xfer.xferSnapshot(found);
        xfer.endBlock();
    }
}

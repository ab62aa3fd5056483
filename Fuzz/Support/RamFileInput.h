#pragma once
// A fuzz input as an open game file: a RAM file with a copy of the bytes, marked to free itself when
// closed.
#include "GameEngine/FileSystem/RAMFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Fuzz {

inline File* ramFileInput(const uint8_t* data, std::size_t size, const char* name)
{
    auto bytes = std::make_unique<char[]>(size + 1);
    if (size > 0)
        std::memcpy(bytes.get(), data, size);
    auto* file = new RAMFile;
    file->openFromBuffer(name, std::move(bytes), size);
    file->deleteOnClose();
    return file;
}

} // namespace Fuzz

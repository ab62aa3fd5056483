// The model check's scan of a model file over arbitrary bytes: the entries lie inside the bytes,
// one per whole top-level chunk from the start, and each name is at most two 16-byte fields and a
// ".". The scan of the bytes cut after the chunks it found finds the same entries.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<ModelChunkEntry> entries = Scan_Model_File(data, size);
    Fuzz::check(entries.size() <= size / 8);
    std::size_t offset = 0;
    for (const ModelChunkEntry& entry : entries) {
        Fuzz::check(entry.Name.size() <= 33);
        uint32_t id = 0;
        uint32_t length = 0;
        Fuzz::check(size - offset >= 8);
        std::memcpy(&id, data + offset, 4);
        std::memcpy(&length, data + offset + 4, 4);
        length &= 0x7FFFFFFFu;
        Fuzz::check(id == entry.Id && length <= size - offset - 8);
        offset += 8 + length;
    }
    const std::vector<ModelChunkEntry> again = Scan_Model_File(data, offset);
    Fuzz::check(again.size() == entries.size());
    for (std::size_t i = 0; i < again.size(); ++i)
        Fuzz::check(again[i].Id == entries[i].Id && again[i].Name == entries[i].Name);
    return 0;
}

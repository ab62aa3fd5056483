// "MemoryPools.ini" comes with the installation: any text must leave every changed row with counts
// of at least 4, in multiples of 4, and leave the rows it does not name alone.
#include "GameEngine/Common/System/PoolSizeTable.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PoolSizeTable before;
    PoolSizeTable table;
    table.applyOverrides(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t i = 0; i < table.rows().size(); ++i) {
        const PoolSizeRow& row = table.rows()[i];
        const PoolSizeRow& old = before.rows()[i];
        if (row.initialCount == old.initialCount && row.overflowCount == old.overflowCount)
            continue;
        if (row.initialCount < 4 || row.overflowCount < 4 || row.initialCount % 4 != 0 || row.overflowCount % 4 != 0)
            std::abort();
    }
    return 0;
}

// Saved games come from disk and from other players: any bytes read as the partition's block
// ("CHUNK_Partition") or the ghost-object blocks ("CHUNK_GhostObject") must load or be refused
// with a transfer status or engine error code, never crash or allocate by an unchecked count; a
// loaded partition must restore its orders, run its update and save again.
//
// The first input byte chooses: even, the bytes follow a valid header of the 4 x 4 grid (so the
// fuzzer reaches the cells, the undo queue and the order lists at once); odd, the bytes are the
// whole block. The same bytes are then read as a ghost manager and as a ghost.
#include "Fuzz/Support/FlatGround.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/Settings/Xfer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A transfer without file or blocks whose snapshots run their own xfer.
class PlainXfer : public Xfer {
public:
    explicit PlainXfer(XferMode mode) { m_mode = mode; }
    void open(AsciiString) override {}
    void close() override {}
    int32_t beginBlock() override { return 0; }
    void endBlock() override {}
    void skip(int32_t) override {}
    void xferSnapshot(Snapshot* snapshot) override { snapshot->xfer(*this); }
};

// Loads from memory; reading past the end is XFER_STATUS_READ_FAILED.
class MemoryLoad : public PlainXfer {
public:
    MemoryLoad(const std::uint8_t* data, std::size_t size) : PlainXfer(XFER_MODE_LOAD), m_data(data), m_size(size) {}
    void xferImplementation(void* data, int32_t bytes) override
    {
        const auto count = static_cast<std::size_t>(bytes);
        if (count > m_size - m_read)
            throw XFER_STATUS_READ_FAILED;
        std::memcpy(data, m_data + m_read, count);
        m_read += count;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_read = 0;
};

// Saves into nothing (the bytes are dropped).
class NullSave : public PlainXfer {
public:
    NullSave() : PlainXfer(XFER_MODE_SAVE) {}
    void xferImplementation(void*, int32_t) override {}
};

class InertGhost : public GhostObject {
public:
    void captureForPlayer(int32_t) override {}
    void updateOwner(Object*, PartitionData*) override {}
    void releaseForPlayer(int32_t) override {}
};

template <typename Load>
void refusedOrLoaded(Load&& load)
{
    try {
        load();
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::FlatGround ground;
    TerrainLogic* previousTerrain = TheTerrainLogic;
    TheTerrainLogic = &ground;
    std::vector<std::uint8_t> block;
    if ((data[0] & 1) == 0) {
        const std::uint8_t header[] = {3, 0x00, 0x00, 0x20, 0x41, 16, 0, 0, 0}; // version 3, 10.0f, 16 cells
        block.assign(std::begin(header), std::end(header));
    }
    block.insert(block.end(), data + 1, data + size);
    {
        CellPartitionManager partition;
        partition.initGrid(10.0f);
        refusedOrLoaded([&] {
            MemoryLoad in(block.data(), block.size());
            partition.xfer(in);
            partition.restoreOrderAfterLoad();
            partition.update();
            partition.revealAreaForPlayerMask(15.0f, 15.0f, 12.0f, 0xFFFF);
            partition.processAllPendingUndoReveals();
            NullSave out;
            partition.xfer(out);
        });
    }
    GhostObjectManager manager;
    refusedOrLoaded([&] {
        MemoryLoad in(data + 1, size - 1);
        manager.xfer(in);
    });
    InertGhost ghost;
    refusedOrLoaded([&] {
        MemoryLoad in(data + 1, size - 1);
        ghost.xfer(in);
    });
    TheTerrainLogic = previousTerrain;
    return 0;
}

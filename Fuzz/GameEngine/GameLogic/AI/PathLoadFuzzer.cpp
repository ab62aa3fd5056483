// A unit's path from a save file: any bytes loaded as a path must end in a complete path or
// SaveCode 6 (or a read past the end), never a crash; a loaded path is walked along its optimised
// chain and saved again.
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class BytesXfer : public Xfer {
public:
    BytesXfer(const uint8_t* data, std::size_t size, XferMode mode) : m_data(data), m_size(size) { m_mode = mode; }
    void open(AsciiString) override {}
    void close() override {}
    int32_t beginBlock() override { return 0; }
    void endBlock() override {}
    void skip(int32_t) override {}
    void xferSnapshot(Snapshot*) override {}
    void xferImplementation(void* data, int32_t bytes) override
    {
        const auto count = static_cast<std::size_t>(bytes);
        if (m_mode == XFER_MODE_SAVE) {
            const auto* first = static_cast<const uint8_t*>(data);
            m_saved.insert(m_saved.end(), first, first + count);
            return;
        }
        if (count > m_size - m_read)
            throw ERROR_CORRUPT_FILE;
        std::memcpy(data, m_data + m_read, count);
        m_read += count;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_read = 0;
    std::vector<uint8_t> m_saved;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Path path;
    try {
        BytesXfer load(data, size, XFER_MODE_LOAD);
        path.xfer(load);
    } catch (SaveCode) {
        return 0;
    } catch (ErrorCode) {
        return 0;
    } catch (XferStatus) {
        return 0; // a version above the current one
    }
    float length = 0.0f;
    for (const PathNode* node = path.getFirstNode(); node != nullptr; node = node->getNextOptimized())
        length += node->getOptimizedDistance();
    Coord3D next;
    path.computeRemainingDistance({length, 0.0f, 0.0f}, &next);
    BytesXfer save(nullptr, 0, XFER_MODE_SAVE);
    path.xfer(save);
    return 0;
}

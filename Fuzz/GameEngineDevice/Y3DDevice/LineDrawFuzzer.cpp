// The line draws' outside data: with a first byte below 128 the rest is a rope's save block (saved
// games come from disk), which must load or be refused with a transfer status, and a rope that
// loads must draw (at most 256 segments) and save again; otherwise the rest is the text of a laser
// draw's definition block (object types come with downloaded maps), and a record read must make its
// beams (NumBeams 1..16 x Segments 1..64 lines) and draw nothing without a laser update.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DLineDraws.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<ModuleData> made;

const BlockParse Blocks[] = {
    {"LaserDraw", [](INI& ini) { made.reset(createModuleDataOf<Y3DLaserDrawModuleData>(&ini)); }},
    {nullptr, nullptr},
};

void fuzzRope(const std::uint8_t* bytes, std::size_t size)
{
    static const ModuleData bare;
    auto rope = std::make_unique<Y3DRopeDraw>(nullptr, &bare);
    try {
        Tests::ReplayXfer load(std::vector<uint8_t>(bytes, bytes + size));
        rope->xfer(load);
    } catch (XferStatus) {
        return;
    } catch (SaveCode) {
        return;
    } catch (ErrorCode) {
        return;
    }
    rope->doDrawModule(nullptr);
    if (rope->segments().empty() || rope->segments().size() > static_cast<std::size_t>(Y3DRopeDraw::MAX_SEGMENTS))
        std::abort();
    Tests::RecordingXfer save;
    rope->xfer(save);
    auto again = std::make_unique<Y3DRopeDraw>(nullptr, &bare);
    Tests::ReplayXfer reload(save.bytes());
    again->xfer(reload); // a saved rope always loads
}

void fuzzLaserBlock(const std::uint8_t* bytes, std::size_t size)
{
    made.reset();
    try {
        INI ini(Blocks);
        const std::string text(reinterpret_cast<const char*>(bytes), size);
        ini.loadOpenFile(Tests::memoryFile(text, "Fuzz.ini"), "Fuzz.ini", INI_LOAD_NORMAL, nullptr);
    } catch (const INIException&) {
    } catch (ErrorCode) {
    }
    if (!made)
        return;
    const auto& data = static_cast<const Y3DLaserDrawModuleData&>(*made);
    if (data.numBeams < 1 || data.numBeams > 16 || data.segments < 1 || data.segments > 64)
        std::abort();
    {
        auto laser = std::make_unique<Y3DLaserDraw>(nullptr, made.get());
        laser->doDrawModule(nullptr);
        if (laser->line(data.numBeams - 1, data.segments - 1) == nullptr)
            std::abort();
    }
    made.reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::useScratchEngineLog();
        TheNameKeyGenerator = new NameKeyGenerator;
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    if (bytes[0] < 128)
        fuzzRope(bytes + 1, size - 1);
    else
        fuzzLaserBlock(bytes + 1, size - 1);
    return 0;
}

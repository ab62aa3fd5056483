// Saved games come from disk: any bytes read as a model draw's block must load or be refused with a
// transfer status or an engine error code, never crash or allocate by a count from the file. A block
// that loads is saved again and that save loads. The draw has no drawable and no asset manager (no
// render object), so the block's recoil lists, overrides and animation fraction are what is read.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"
#include "Tests/Support/MemoryXfer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<ModuleData> data;

const BlockParse Blocks[] = {
    {"ModelDraw", [](INI& ini) { data.reset(createModelDrawModuleData(&ini)); }},
    {nullptr, nullptr},
};

const ModuleData& drawData()
{
    static const bool ready = [] {
        Fuzz::useScratchEngineLog();
        TheNameKeyGenerator = new NameKeyGenerator;
        INI ini(Blocks);
        ini.loadOpenFile(Tests::memoryFile("ModelDraw\n  DefaultConditionState\n    Model = none\n  End\n"
                                           "  ConditionState = DAMAGED\n    Model = none\n  End\nEnd\n",
                                           "Fuzz.ini"),
                         "Fuzz.ini", INI_LOAD_NORMAL, nullptr);
        return true;
    }();
    (void)ready;
    return *data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    auto draw = std::make_unique<Y3DModelDraw>(nullptr, &drawData());
    bool loaded = false;
    try {
        Tests::LoadMemoryXfer load(std::vector<uint8_t>(bytes, bytes + size));
        draw->xfer(load);
        loaded = true;
    } catch (XferStatus) {
    } catch (SaveCode) {
    } catch (ErrorCode) {
    }
    if (!loaded)
        return 0;
    const float fraction = draw->loadedAnimationFraction();
    if (!(fraction == -1.0f || (std::isfinite(fraction) && fraction >= 0.0f && fraction <= 1.0f)))
        std::abort(); // a loaded fraction is always clamped
    Tests::SaveMemoryXfer save;
    draw->xfer(save);
    auto again = std::make_unique<Y3DModelDraw>(nullptr, &drawData());
    Tests::LoadMemoryXfer reload(save.bytes());
    again->xfer(reload); // a saved draw always loads
    return 0;
}

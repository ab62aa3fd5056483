// The model draw's data from arbitrary text read as one "ModelDraw" block (object types come with
// downloaded maps): a clean read or a reported error, and a record read must answer its best states,
// resolve its bones (no asset manager: no models) and save and load its bones without a crash.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

std::unique_ptr<ModuleData> made;

const BlockParse Blocks[] = {
    {"ModelDraw", [](INI& ini) { made.reset(createModelDrawModuleData(&ini)); }},
    {nullptr, nullptr},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::useScratchEngineLog();
        TheNameKeyGenerator = new NameKeyGenerator;
        return true;
    }();
    (void)ready;
    made.reset();
    try {
        INI ini(Blocks);
        const std::string text(reinterpret_cast<const char*>(data), size);
        ini.loadOpenFile(Tests::memoryFile(text, "Fuzz.ini"), "Fuzz.ini", INI_LOAD_NORMAL, nullptr);
    } catch (const INIException&) {
    } catch (ErrorCode) {
    }
    if (!made)
        return 0;
    auto& record = static_cast<Y3DModelDrawModuleData&>(*made);
    ModelConditionFlags flags;
    for (int bit = 0; bit < MODEL_CONDITION_COUNT; bit += 9) {
        flags.set(bit);
        record.findBestState(flags);
        record.bestModelNameFor(flags);
    }
    record.resolveAllStates(1.0f);
    Tests::RecordingXfer save;
    record.xfer(save);
    Tests::ReplayXfer load(save.bytes());
    try {
        record.xfer(load);
    } catch (XferStatus) {
    }
    made.reset();
    return 0;
}

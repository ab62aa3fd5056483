#pragma once
// What the script-data fuzz targets share: name keys, a sides list with filled templates, and the
// checks run on every list that was read (copies, qualified copies, display texts, the save).

#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/Support/MemoryXfer.h"

#include <memory>

namespace Fuzz {

inline SidesList& scriptFuzzSides()
{
    useScratchEngineLog();
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    static SidesList sides;
    static bool filled = false;
    if (!filled) {
        sides.init();
        filled = true;
    }
    return sides;
}

inline void exerciseScriptList(const ScriptList& list, const ScriptTemplates& templates)
{
    std::unique_ptr<ScriptList> copy(list.duplicateWithQualifier("1", "Plyr1", "PlyrNew"));
    for (const Script* script = copy->scripts; script != nullptr; script = script->next)
        for (const ScriptAction* action = script->trueActions; action != nullptr; action = action->next)
            action->displayText(templates);
    Tests::RecordingXfer save;
    copy->xfer(save);
    std::unique_ptr<ScriptList> again(list.duplicate());
    Tests::ReplayXfer load(save.bytes());
    again->xfer(load);
}

} // namespace Fuzz

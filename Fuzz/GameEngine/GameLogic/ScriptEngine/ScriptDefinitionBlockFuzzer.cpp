// "ScriptAction" and "ScriptCondition" blocks come with mods and downloaded maps: any text read with
// the engine's block table while the script templates' readers are installed must end in a clean
// load or a reported error, and may change only the three editor texts of templates. Names, keys,
// counts, parameter types and text pieces stay as filled, and no template is added.
#include "Fuzz/Support/RamFileInput.h"
#include "Fuzz/Support/RunNameKeys.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplates.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool sameFixedPart(const Template& a, const Template& b)
{
    if (!(a.internalName == b.internalName) || a.internalNameKey != b.internalNameKey ||
        a.numUiStrings != b.numUiStrings || a.numParameters != b.numParameters || a.parameterTypes != b.parameterTypes)
        return false;
    for (std::size_t i = 0; i < a.uiStrings.size(); ++i)
        if (!(a.uiStrings[i] == b.uiStrings[i]))
            return false;
    return true;
}

ScriptTemplates& filled(ScriptTemplates& templates)
{
    fillScriptTemplates(templates);
    appendTemplateNumbers(templates);
    return templates;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::useRunNameKeys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static ScriptTemplates reference;
    static ScriptTemplates& expected = filled(reference);
    static ScriptTemplates templates;
    filled(templates);
    installScriptTemplateBlocks(templates);
    {
        INI ini(definitionBlockTable());
        try {
            ini.loadOpenFile(Fuzz::ramFileInput(data, size, "Scripts.ini"), "Scripts.ini", INI_LOAD_NORMAL, nullptr);
        } catch (ErrorCode) {
        } catch (const INIException&) {
        }
    }
    removeScriptTemplateBlocks(templates);

    for (uint32_t i = 0; i < ScriptTemplates::NUM_ACTIONS; ++i)
        if (!sameFixedPart(*templates.actionTemplate(i), *expected.actionTemplate(i)))
            std::abort();
    for (uint32_t i = 0; i < ScriptTemplates::NUM_CONDITIONS; ++i)
        if (!sameFixedPart(*templates.conditionTemplate(i), *expected.conditionTemplate(i)))
            std::abort();
    return 0;
}

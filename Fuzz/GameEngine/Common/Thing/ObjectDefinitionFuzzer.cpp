// Object definitions come with downloaded maps (their own "map.ini"): any text read as Object and
// ObjectReskin blocks, first as start-up definitions and then as a map's overrides, must end in a
// clean load or a reported error, never a crash, and the reset after the match must leave the
// factory usable. Module kinds that appear in object definitions make plain data records here.
// Each input byte picks one line of the object vocabulary below (Fuzz/Support/DefinitionLines.h).
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "Fuzz/Support/SmallQuarantine.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Common/Thing/Y3DModuleFactory.h"

#include <cstdint>
#include <memory>

namespace {

class AIData : public ModuleData {
public:
    bool isAiModuleData() const override { return true; }
};

const char* const Lines[] = {
    "Object Tank",
    "Object DefaultThingTemplate",
    "Object ***TESTING/crate",
    "ObjectReskin Copy Tank",
    "ObjectReskin Copy Copy",
    "ObjectReskin Copy Nobody",
    "End",
    "  KindOf = INFANTRY",
    "  KindOf = +STRUCTURE",
    "  KindOf = STICK_TO_TERRAIN_SLOPE -VEHICLE",
    "  IsTrainable = Yes",
    "  BuildVariations = Tank Copy",
    "  Body = ActiveBody ModuleTag_Body",
    "  Body = StructureBody ModuleTag_Body2",
    "  Body = PhysicsBehavior T",
    "  Behavior = AIUpdateInterface ModuleTag_AI",
    "  Behavior = PhysicsBehavior ModuleTag_P",
    "  Behavior = SlowDeathBehavior ModuleTag_DefaultAutoHealBehavior",
    "  Behavior = Unknown T",
    "  Draw = Y3DDefaultDraw ModuleTag_Draw",
    "  AddModule",
    "  RemoveModule = ModuleTag_P",
    "  RemoveModule = ModuleTag_Body",
    "  ReplaceModule ModuleTag_Body",
    "  ReplaceModule ModuleTag_AI",
    "  InheritableModule",
    "  OverrideableByLikeKind",
    "  ArmorSet",
    "  WeaponSet",
    "    Conditions = VETERAN",
    "    Conditions = +ELITE -HERO",
    "    Conditions = NONE",
    "    Weapon = PRIMARY Gun",
    "    AutoChooseSources = SECONDARY FROM_AI",
    "    PreferredAgainst = TERTIARY +INFANTRY",
    "    Armor = Plate",
    "  Prerequisites",
    "    Object = Tank Copy",
    "    Object",
    "  UnitSpecificSounds",
    "  UnitSpecificFX",
    "    Key Value",
    "  MaxSimultaneousOfType = 70000",
    "  MaxSimultaneousOfType = DeterminedBySuperweaponRestriction",
    "  MaxSimultaneousLinkKey = Link",
    "  SkillPointValue = 1 2 3 4",
    "  Geometry = BOX",
    "  GeometryMajorRadius = 30",
    "  Shadow = SHADOW_VOLUME",
    "  VoiceSelect = NoSound",
    "  Locomotor = SET_NORMAL Wheels",
    "  Scale",
    "  BuildTime = 1e39",
};

void load(const std::uint8_t* data, std::size_t size, INILoadMode mode)
{
    Fuzz::loadDefinitionLines(data, size, Lines, 224, 3, mode);
}

// The registry of module kinds and the factory of templates, made once for the run (both are large
// to build); each input ends by deleting every template and module record it made, so the next one
// starts from the registry as initialised and an empty factory.
Y3DModuleFactory& moduleKinds()
{
    static Y3DModuleFactory modules;
    static const bool ready = [] {
        modules.init();
        for (const char* name : {"ActiveBody", "StructureBody", "InactiveBody", "DestroyDie", "AutoHealBehavior",
                                 "PhysicsBehavior", "SlowDeathBehavior"})
            modules.registerModuleKind(nullptr, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR, name,
                                       modules.interfaceMaskOf(name, MODULE_KIND_BEHAVIOR));
        modules.registerModuleKind(nullptr, &createModuleDataOf<AIData>, MODULE_KIND_BEHAVIOR, "AIUpdateInterface",
                                   modules.interfaceMaskOf("AIUpdateInterface", MODULE_KIND_BEHAVIOR));
        modules.registerModuleKind(nullptr, &createModuleDataOf<ModuleData>, MODULE_KIND_DRAW, "Y3DDefaultDraw",
                                   modules.interfaceMaskOf("Y3DDefaultDraw", MODULE_KIND_DRAW));
        return true;
    }();
    (void)ready;
    return modules;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    // Name keys are made once for the run: the vocabulary is fixed, so the table stops growing.
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    Y3DModuleFactory& modules = moduleKinds();
    static ThingFactory things;
    TheModuleFactory = &modules;
    load(data, size, INI_LOAD_NORMAL);
    things.postProcessLoad();
    modules.markLoadEnd();
    load(data, size, INI_LOAD_OVERRIDE);
    for (ThingTemplate* t = things.firstTemplate(); t != nullptr; t = t->friend_getNextTemplate()) {
        const ThingTemplate* last = t->getFinalOverride();
        last->findWeaponTemplateSet(0x3);
        last->findArmorTemplateSet(0x1);
        last->isSameTypeAs(t);
    }
    things.reset();
    modules.reset();
    load(data, size, INI_LOAD_NORMAL);
    things.deleteAllTemplates();
    modules.deleteAllModuleData();
    TheModuleFactory = nullptr;
    return 0;
}

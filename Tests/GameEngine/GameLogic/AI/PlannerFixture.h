#pragma once
// The planner's test world: a damage harness with the logic's own bodies and a small definition set
// (three armours; a rifle, a clip cannon, an anti-air gun, artillery of damage radius 40, a blast at
// the firer's own position, a subdual weapon; infantry, a tank, an aircraft, an unarmed depot, a
// defence bunker, a superweapon by KindOf), the planner's type table over it, and synthetic records.
//
// Damage per second of the weapons: Rifle 10 (SMALL_ARMS), ClipCannon 3 / (90 + 3 x 15) x 60 x 30 =
// 40 (ARMOR_PIERCING), FlakGun 20 (air only), Artillery 100 / 90 x 30 (EXPLOSION), SelfBlast 50 / 10
// = 5 (EXPLOSION), Jammer nothing (SUBDUAL_VEHICLE).

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/GameLogic/AI/AIPlanner.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Tests {

inline const char* plannerArmoursAndWeapons()
{
    return "Armor Flesh\n  Armor = Default 100%\n  Armor = EXPLOSION 50%\nEnd\n"
           "Armor Plate\n  Armor = Default 100%\n  Armor = SMALL_ARMS 25%\nEnd\n"
           "Armor Concrete\n  Armor = Default 50%\nEnd\n"
           "Weapon Rifle\n  PrimaryDamage = 10\n  DamageType = SMALL_ARMS\n  AttackRange = 100\n  DelayBetweenShots = 1000\nEnd\n"
           "Weapon ClipCannon\n  PrimaryDamage = 60\n  DamageType = ARMOR_PIERCING\n  AttackRange = 150\n"
           "  DelayBetweenShots = 500\n  ClipSize = 3\n  ClipReloadTime = 3000\nEnd\n"
           "Weapon FlakGun\n  PrimaryDamage = 20\n  AttackRange = 300\n  DelayBetweenShots = 1000\n"
           "  AntiAirborneVehicle = Yes\n  AntiGround = No\nEnd\n"
           "Weapon Artillery\n  PrimaryDamage = 100\n  PrimaryDamageRadius = 40\n  DamageType = EXPLOSION\n"
           "  AttackRange = 400\n  DelayBetweenShots = 3000\nEnd\n"
           "Weapon SelfBlast\n  PrimaryDamage = 50\n  DamageType = EXPLOSION\n  AttackRange = 20\n"
           "  DelayBetweenShots = 100\n  DamageDealtAtSelfPosition = Yes\nEnd\n"
           "Weapon Jammer\n  PrimaryDamage = 30\n  DamageType = SUBDUAL_VEHICLE\n  AttackRange = 900\n  DelayBetweenShots = 100\nEnd\n";
}

// An object type with the logic's active body.
inline std::string plannerType(const char* name, const char* kinds, int32_t cost, int32_t health, const char* armour,
                               const char* primary, const char* secondary = nullptr)
{
    std::string text =
        std::string("Object ") + name + "\n  KindOf = " + kinds + "\n  BuildCost = " + std::to_string(cost) + "\n";
    if (armour != nullptr)
        text += std::string("  ArmorSet\n    Conditions = None\n    Armor = ") + armour + "\n  End\n";
    if (primary != nullptr) {
        text += std::string("  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY ") + primary + "\n";
        if (secondary != nullptr)
            text += std::string("    Weapon = SECONDARY ") + secondary + "\n";
        text += "  End\n";
    }
    text += "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = " + std::to_string(health) +
            "\n    InitialHealth = " + std::to_string(health) + "\n  End\n";
    return text + "End\n";
}

inline std::string plannerTypes()
{
    return plannerType("Rifleman", "INFANTRY CAN_ATTACK", 100, 100, "Flesh", "Rifle") +
           plannerType("Militia", "INFANTRY CAN_ATTACK", 100, 100, "Flesh", "Rifle") +
           plannerType("Tank", "VEHICLE CAN_ATTACK", 800, 400, "Plate", "ClipCannon") +
           plannerType("Bomber", "AIRCRAFT CAN_ATTACK", 600, 200, nullptr, "SelfBlast", "Jammer") +
           plannerType("Depot", "STRUCTURE", 500, 1000, "Concrete", nullptr) +
           plannerType("Bunker", "STRUCTURE CAN_ATTACK", 600, 800, "Concrete", "Artillery", "FlakGun") +
           plannerType("Launcher", "STRUCTURE FS_SUPERWEAPON", 500, 1000, "Concrete", nullptr);
}

class PlannerWorld {
public:
    PlannerWorld()
    {
        useLogicModuleKind(harness.modules, "ActiveBody");
        harness.loadDefinitions(std::string(plannerArmoursAndWeapons()) + plannerTypes());
        buildTypeTable(harness.things->firstTemplate(), table, indexById, templates);
    }

    int32_t type(const char* name) const
    {
        const ThingTemplate* thing = harness.thing(name);
        return thing != nullptr && thing->getTemplateID() < indexById.size() ? indexById[thing->getTemplateID()] : -1;
    }
    const PlannerTypeRecord& record(const char* name) const
    {
        return table.typeRecords[static_cast<std::size_t>(type(name))];
    }
    // The damage matrix element of the type against armour column `column` and class `targetClass`.
    float element(const char* name, int32_t column, int32_t targetClass) const
    {
        return table.damageMatrix[table.elementIndex(type(name), column, targetClass)];
    }
    // The armour column of a type (its armour index + 1).
    int32_t column(const char* name) const { return record(name).armourIndex + 1; }

    // A synthetic object record of a type at full health.
    PlannerObjectRecord object(uint32_t id, const char* name, int32_t relation, int32_t owner, int32_t x, int32_t y,
                               uint32_t flags = 0) const
    {
        PlannerObjectRecord record;
        record.id = id;
        record.ownerIndex = owner;
        record.relation = relation;
        record.typeIndex = name != nullptr ? type(name) : -1;
        record.buildCost = name != nullptr ? harness.thing(name)->getBuildCost() : 0;
        record.flags = flags | (name != nullptr && this->record(name).isStructure ? PLANNER_FLAG_STRUCTURE : 0u);
        record.x = x;
        record.y = y;
        return record;
    }
    PlannerArmy army(std::initializer_list<std::pair<const char*, float>> entries) const
    {
        PlannerArmy made;
        for (const auto& [name, health] : entries)
            made.push_back({type(name), health});
        return made;
    }
    // An input block of player 1 over an 8,000 x 8,000 map with every enemy in focus.
    static PlannerInputs inputs(std::vector<PlannerObjectRecord> objects)
    {
        PlannerInputs block;
        block.frame = 300;
        block.playerIndex = 1;
        block.money = 5000;
        block.extentX = 8000;
        block.extentY = 8000;
        block.objects = std::move(objects);
        return block;
    }

    DamageTestHarness harness;
    PlannerTypeTable table;
    std::vector<int32_t> indexById;
    std::vector<const ThingTemplate*> templates;
};

// The diagnostic log with the planner's lines on (-crcLog into the test's folder, -aiStats 30) while
// it exists.
class PlannerLog {
public:
    PlannerLog()
    {
        m_previous = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        static std::string file;
        file = folder.path() + "/crc.txt";
        global.diagnosticLogFile = file;
        global.aiStatsInterval = 30;
        setLogLineSettingsSource([](LogLineSettings& settings) {
            settings.diagnosticLogFile = file;
            return true;
        });
    }
    ~PlannerLog()
    {
        closeDiagnosticLogFile();
        setLogLineSettingsSource(nullptr);
        TheWritableGlobalData = m_previous;
    }
    PlannerLog(const PlannerLog&) = delete;
    PlannerLog& operator=(const PlannerLog&) = delete;

    // Every line since the last call (the file is read and removed; the next line starts it anew).
    std::vector<std::string> lines()
    {
        closeDiagnosticLogFile();
        const std::string path(global.diagnosticLogFile);
        if (!std::filesystem::exists(path))
            return {};
        std::vector<std::string> read = textLines(readFileText(path));
        std::filesystem::remove(path);
        return read;
    }
    // Of every line since the last call, those starting with `prefix`.
    std::vector<std::string> linesStarting(const char* prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : lines())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    TempFolder folder;
    GlobalData global;

private:
    GlobalData* m_previous = nullptr;
};

} // namespace Tests

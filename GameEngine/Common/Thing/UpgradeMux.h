#pragma once
// UpgradeMuxData: the upgrade-trigger data that the module data of every upgrade-capable module
// embeds. Its field table (fieldParseTable) is chained by the owning data class's builder at the
// position of this member:
//   TriggeredBy         upgrade names that trigger the module (the line replaces the list)
//   ConflictsWith       upgrade names that keep it from triggering
//   RemovesUpgrades     upgrade names the module removes from its object when it triggers
//   FXListUpgrade       effect played at the object when it triggers (none by default)
//   RequiresAllTriggers every trigger is needed, not any one (false by default)
//
// Upgrade names resolve to upgrade masks through the upgrade store (TheXferServices). An empty name
// and "None" (any case) name no upgrade and add no bit; any other name no upgrade template holds is
// a definition error. The module registry's post-load step resolves every record once after all
// definition files are read (resolveUpgradeNames), so a bad name stops the start-up with the file
// and line that wrote it instead of failing in the middle of a match.
//
// Logic thread only (resolution writes the record).

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <vector>

class FXList;
class INI;
class Object;

// A list of upgrade names with the place in the definitions that wrote it.
struct UpgradeNameList {
    std::vector<AsciiString> names;
    AsciiString fileName; // empty while no line wrote the list
    uint32_t lineNumber = 0;
};

class UpgradeMuxData {
public:
    UpgradeMuxData() = default;

    // The upgrade-trigger rows, with offsets inside this class.
    static const FieldParse* fieldParseTable();

    // The activation mask (the OR of the trigger upgrades' masks) and the conflict mask. The first
    // call resolves the names, keeps the trigger names for isTriggeredBy and empties the trigger and
    // conflict lists; later calls hand out the stored masks, even when the upgrade store has changed
    // since. A name no upgrade holds throws ERROR_BAD_INI and leaves the lists in place, so the next
    // call resolves again from the start.
    void getUpgradeActivationMasks(UpgradeMaskType& activation, UpgradeMaskType& conflicting) const;

    // True when a trigger name kept by the first resolution equals the name, ignoring case; false
    // before the first resolution.
    bool isTriggeredBy(const AsciiString& upgradeName) const;

    // Post-load check: resolves the masks and checks every RemovesUpgrades name. A name no upgrade
    // template holds throws an INIException naming the file, the line and the name.
    void resolveUpgradeNames() const;

    // Removes every RemovesUpgrades upgrade from `object`, in list order, through the game logic
    // (TheThingLogic; nothing without one). The names are resolved on every call; an empty name or
    // "None" is skipped and a name no upgrade holds throws ERROR_BAD_INI.
    void processUpgradeRemoval(Object& object) const;
    // Plays FXListUpgrade at the object through the logic-to-client queue; nothing without one.
    void performUpgradeFX(ObjectID object) const;

    const std::vector<AsciiString>& getRemovalNames() const { return m_removalNames.names; }
    const FXList* getUpgradeFX() const { return m_fxListUpgrade; }
    bool requiresAllTriggers() const { return m_requiresAllTriggers; }

private:
    // Reads a list of names (INI::parseStringList) into an UpgradeNameList and notes where.
    static void parseUpgradeNames(INI& ini, void* instance, void* store, const void* userData);
    // Resolves one list; false (with the unknown name) when a name has no upgrade template.
    static bool resolveNames(const UpgradeNameList& list, UpgradeMaskType& mask, AsciiString& unknownName);
    // The resolution of getUpgradeActivationMasks; false (with the unknown name and its list) on
    // failure, the lists unchanged.
    bool resolveMasks(AsciiString& unknownName, const UpgradeNameList*& failedList) const;

    mutable std::vector<AsciiString> m_keptTriggerNames;
    mutable UpgradeNameList m_triggerNames;
    mutable UpgradeNameList m_conflictNames;
    UpgradeNameList m_removalNames;
    const FXList* m_fxListUpgrade = nullptr;
    mutable UpgradeMaskType m_activationMask;
    mutable UpgradeMaskType m_conflictingMask;
    bool m_requiresAllTriggers = false;
};

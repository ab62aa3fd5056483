#pragma once
// HiveStructureBody: a structure body that hands chosen damage types on to one of its slaves (with
// a spawn behaviour) or occupants (without one, through its contain module): the one closest to the
// damage's source takes the whole damage and this body takes nothing. Of the handed-on types, those
// in the swallow set do nothing when no slave or occupant can take them; the others, and damage
// without a source object, the structure takes itself.
//
// Saves: version byte 1, then StructureBody's part.

#include "GameEngine/GameLogic/Object/Body/StructureBody.h"

class HiveStructureBodyModuleData : public StructureBodyModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint64_t propagateDamageTypes = 0; // bit per damage type
    uint64_t swallowDamageTypes = 0;
};

class HiveStructureBody : public StructureBody {
    MODULE_GLUE(HiveStructureBody, HiveStructureBodyModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    HiveStructureBody(Thing* thing, const ModuleData* moduleData) : StructureBody(thing, moduleData) {}

    // A damage type of 39 or above is a range error (std::out_of_range).
    void attemptDamage(DamageInfo& damage) override;
    void xfer(Xfer& xfer) override;

private:
    // The slave (with a spawn behaviour) or occupant (else with a contain module) closest to the
    // source; null when there is none. `asked` is false when the object has neither module.
    Object* findReceiver(const Object& source, bool* asked) const;
};

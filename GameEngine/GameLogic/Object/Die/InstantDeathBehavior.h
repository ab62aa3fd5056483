#pragma once
// InstantDeathBehavior: the plain death of most units. When its die conditions hold it marks the
// object's AI dead (and does nothing more when another death already did), plays one effect list,
// runs one creation list and fires one weapon, each drawn from its candidates, and destroys the
// object. A draw is made only for a list with candidates, in that order; a candidate the store
// does not know (or "None") is drawn like any other and does nothing.
//
// Saves: version byte 1, then DieModule's part.

#include "GameEngine/GameLogic/Object/Die/DieModule.h"

#include <vector>

class WeaponTemplate;

class InstantDeathBehaviorModuleData : public DieModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    // Each line appends its names.
    std::vector<const FXList*> fx;
    std::vector<const ObjectCreationList*> ocl;
    std::vector<const WeaponTemplate*> weapons;
};

class InstantDeathBehavior : public DieModule {
    DIE_KIND_BODY(InstantDeathBehavior, InstantDeathBehaviorModuleData)
    DIE_KIND_PLAIN_SAVE(InstantDeathBehavior)
};

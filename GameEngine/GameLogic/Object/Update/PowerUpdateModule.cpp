/*
 * Decides by science whether a special-power update may act: a negative science means none is
 * required, and an owner without a controlling player fails any other.
 */
#include "GameEngine/GameLogic/Object/Update/PowerUpdateModule.h"

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"

bool SpecialPowerUpdateModule::doesSpecialPowerUpdatePassScienceTest() const
{
    const ScienceType science = getExtraRequiredScience();
    if (science < 0)
        return true;
    const Player* player = getObject() != nullptr ? getObject()->getControllingPlayer() : nullptr;
    return player != nullptr && player->hasScience(science);
}

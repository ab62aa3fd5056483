/*
 * Saves and loads damage records field by field. DamageInfo writes its own version, then hands
 * over to its input and output parts, which carry versions of their own and can change separately.
 * The order of the calls is the file format.
 */
#include "GameEngine/GameLogic/Object/Damage.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Settings/Xfer.h"

void DamageInfoInput::xfer(Xfer& xfer)
{
    constexpr XferVersion CURRENT_VERSION = 3;
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    xfer.xferObjectID(sourceID);
    xfer.xferUser(&sourcePlayerMask, sizeof(sourcePlayerMask));
    xfer.xferUser(&damageType, sizeof(damageType));
    // Version 1 records lack this field; reading it anyway would shift all later fields. The
    // default makes effectiveDamageFXType fall back to the damage type.
    if (version >= 2)
        xfer.xferUser(&damageFXType, sizeof(damageFXType));
    else
        damageFXType = DAMAGE_UNRESISTABLE;
    xfer.xferUser(&deathType, sizeof(deathType));
    xfer.xferReal(amount);
    xfer.xferBool(kill);
    xfer.xferUser(&damageStatusType, sizeof(damageStatusType));
    xfer.xferCoord3D(shockWaveVector);
    xfer.xferReal(shockWaveAmount);
    xfer.xferReal(shockWaveRadius);
    xfer.xferReal(shockWaveTaperOff);
    // Older records end here, so the template is cleared rather than left at a stale value.
    if (version < 3) {
        sourceTemplate = nullptr;
        return;
    }
    // A pointer means nothing in another run, so the template travels by name and is looked up
    // again on load.
    AsciiString name = sourceTemplate != nullptr ? sourceTemplate->getName() : AsciiString();
    xfer.xferAsciiString(name);
    if (xfer.mode() == XFER_MODE_LOAD)
        sourceTemplate =
            !name.isEmpty() && TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
}

void DamageInfoOutput::xfer(Xfer& xfer)
{
    constexpr XferVersion CURRENT_VERSION = 1;
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    xfer.xferReal(actualDamageDealt);
    xfer.xferReal(actualDamageClipped);
    xfer.xferBool(noEffect);
}

void DamageInfo::xfer(Xfer& xfer)
{
    constexpr XferVersion CURRENT_VERSION = 1;
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    xfer.xferSnapshot(&in);
    xfer.xferSnapshot(&out);
}

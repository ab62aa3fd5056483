#include "GameEngine/GameLogic/Object/ObjectHelper.h"

#include "GameEngine/Settings/Xfer.h"

namespace {

// The one data record of a helper kind: no fields, the fixed tag.
class HelperModuleData : public ModuleData {
public:
    explicit HelperModuleData(const char* tag) : m_tag(tag) {}

    const ModuleData* withTag()
    {
        if (getModuleTagNameKey() == NAMEKEY_INVALID)
            setModuleTagNameKey(m_tag.key());
        return this;
    }

private:
    LazyNameKey m_tag;
};

const ModuleData* helperData(HelperModuleData& data)
{
    return data.withTag();
}

HelperModuleData smcData("ModuleTag_SMCHelper");
HelperModuleData statusDamageData("ModuleTag_StatusDamageHelper");
HelperModuleData subdualDamageData("ModuleTag_SubdualDamageHelper");
HelperModuleData repulsorData("ModuleTag_RepulsorHelper");
HelperModuleData defectionData("ModuleTag_DefectionHelper");
HelperModuleData weaponStatusData("ModuleTag_WeaponStatusHelper");
HelperModuleData tempWeaponBonusData("ModuleTag_TempWeaponBonusHelper");
HelperModuleData firingTrackerData("ModuleTag_FiringTrackerHelper");

} // namespace

void ObjectHelper::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    UpdateModule::xfer(xfer);
}

ObjectSMCHelper::ObjectSMCHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* ObjectSMCHelper::fixedData()
{
    return helperData(smcData);
}

StatusDamageHelper::StatusDamageHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* StatusDamageHelper::fixedData()
{
    return helperData(statusDamageData);
}

SubdualDamageHelper::SubdualDamageHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* SubdualDamageHelper::fixedData()
{
    return helperData(subdualDamageData);
}

ObjectRepulsorHelper::ObjectRepulsorHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* ObjectRepulsorHelper::fixedData()
{
    return helperData(repulsorData);
}

ObjectDefectionHelper::ObjectDefectionHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* ObjectDefectionHelper::fixedData()
{
    return helperData(defectionData);
}

ObjectWeaponStatusHelper::ObjectWeaponStatusHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* ObjectWeaponStatusHelper::fixedData()
{
    return helperData(weaponStatusData);
}

TempWeaponBonusHelper::TempWeaponBonusHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* TempWeaponBonusHelper::fixedData()
{
    return helperData(tempWeaponBonusData);
}

const ModuleData* FiringTracker::fixedData()
{
    return helperData(firingTrackerData);
}

// Object: the properties a map gives its objects.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/XferServices.h"

#include <algorithm>

namespace {

using LogicHelpers::key;

} // namespace

// Copies the settings a map stores for one object onto that object, its body, its AI and its
// script status bits. Each setting is looked up by key and applied only when the dictionary has
// it, so an absent key leaves the object as it was. Settings for the body, the AI or the drawable
// are skipped when the object has no such part. Upgrades are granted from a numbered run of keys,
// and the time and weather overrides come last.
void Object::applyMapProperties(const NameKeyDictionary& properties)
{
    if (TheNameKeyGenerator == nullptr)
        return;
    // One flag serves all the lookups: each condition must read it straight after its own lookup,
    // before the next one overwrites it.
    bool found = false;
    const AsciiString name = properties.getAsciiString(key("objectName"), &found);
    if (found)
        setName(name);

    // Zero is accepted and a negative maximum is ignored. The maximum goes in before the initial
    // health percentage, so that percentage reaches a body that already has the map's maximum.
    if (const int maxHealth = properties.getInt(key("objectMaxHPs"), &found);
        found && maxHealth >= 0 && m_body != nullptr)
        m_body->setMaxHealth(static_cast<float>(maxHealth), SAME_CURRENTHEALTH);
    if (const int health = properties.getInt(key("objectInitialHealth"), &found); found && m_body != nullptr)
        m_body->setInitialHealthPercent(health);
    if (const int attitude = properties.getInt(key("objectAggressiveness"), &found); found && m_ai != nullptr)
        m_ai->setAttitude(attitude);
    if (const bool recruitable = properties.getBool(key("objectRecruitableAI"), &found); found && m_ai != nullptr)
        m_ai->setRecruitable(recruitable);
    if (const bool selectable = properties.getBool(key("objectSelectable"), &found);
        found && selectable != isSelectable())
        setSelectable(selectable);

    // Enabled and powered are stored inverted: objectEnabled = false sets SCRIPT_STATUS_DISABLED,
    // true clears it. Unsellable and targetable below go in as they are.
    if (const bool enabled = properties.getBool(key("objectEnabled"), &found); found)
        setScriptStatus(SCRIPT_STATUS_DISABLED, !enabled);
    if (const bool powered = properties.getBool(key("objectPowered"), &found); found)
        setScriptStatus(SCRIPT_STATUS_UNPOWERED, !powered);
    if (const bool indestructible = properties.getBool(key("objectIndestructible"), &found); found && m_body != nullptr)
        m_body->setIndestructible(indestructible);
    if (const bool unsellable = properties.getBool(key("objectUnsellable"), &found); found)
        setScriptStatus(SCRIPT_STATUS_UNSELLABLE, unsellable);
    if (const bool targetable = properties.getBool(key("objectTargetable"), &found); found)
        setScriptStatus(SCRIPT_STATUS_TARGETABLE, targetable);
    // A negative range counts as zero: -5 becomes 0.0.
    if (const int range = properties.getInt(key("objectVisualRange"), &found); found)
        setVisionRange(static_cast<float>(std::max(0, range)));
    if (const int range = properties.getInt(key("objectShroudClearingDistance"), &found); found)
        setShroudClearingRange(static_cast<float>(std::max(0, range)));

    // objectGrantUpgrade0, 1, ... up to the first missing or empty one.
    for (int index = 0;; ++index) {
        char upgradeKey[64];
        formatChecked(upgradeKey, sizeof(upgradeKey), "%s%d", "objectGrantUpgrade", index);
        const AsciiString upgradeName = properties.getAsciiString(key(upgradeKey), &found);
        // A gap ends the run: with keys 0, 1 and 3 present, 3 is never read.
        if (!found || upgradeName.isEmpty())
            break;
        UpgradeMaskType upgrade;
        // A name that matches no upgrade is passed over and the loop goes on to the next index.
        if (TheXferServices != nullptr && TheXferServices->findUpgradeMask(upgradeName, upgrade)) {
            m_objectUpgradesCompleted |= upgrade;
            // Runs after each grant, so the modules see the mask with this upgrade and the earlier
            // ones in it.
            updateUpgradeModules();
        }
    }

    if (m_drawable != nullptr) {
        // 1 forces day, 2 forces night; any other value leaves the condition alone. Weather below
        // works the same way for snow.
        if (const int time = properties.getInt(key("objectTime"), &found); found) {
            if (time == 1)
                clearModelConditionState(MODELCONDITION_NIGHT);
            else if (time == 2)
                setModelConditionState(MODELCONDITION_NIGHT);
        }
        if (const int weather = properties.getInt(key("objectWeather"), &found); found) {
            if (weather == 1)
                clearModelConditionState(MODELCONDITION_SNOW);
            else if (weather == 2)
                setModelConditionState(MODELCONDITION_SNOW);
        }
    }
}

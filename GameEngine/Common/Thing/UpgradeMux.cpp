/*
 * Reads the upgrade-name lists of a module's trigger data and turns them into upgrade masks on
 * demand. Parsing stores only names and their source position; the lookups wait for resolveMasks,
 * which getUpgradeActivationMasks and resolveUpgradeNames share. Once that succeeds, the trigger
 * and conflict lists are empty and the stored masks answer. Removal names stay as text and are
 * looked up again at each use.
 */
#include "GameEngine/Common/Thing/UpgradeMux.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ThingLogic.h"
#include "GameEngine/Settings/XferServices.h"

const FieldParse* UpgradeMuxData::fieldParseTable()
{
    // The three name rows point at a whole UpgradeNameList, not at its vector, because
    // parseUpgradeNames casts the store to that struct. The null row ends the table.
    static const FieldParse table[] = {
        {"TriggeredBy", &parseUpgradeNames, nullptr, MODULE_DATA_OFFSET(UpgradeMuxData, m_triggerNames)},
        {"ConflictsWith", &parseUpgradeNames, nullptr, MODULE_DATA_OFFSET(UpgradeMuxData, m_conflictNames)},
        {"RemovesUpgrades", &parseUpgradeNames, nullptr, MODULE_DATA_OFFSET(UpgradeMuxData, m_removalNames)},
        {"FXListUpgrade", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(UpgradeMuxData, m_fxListUpgrade)},
        {"RequiresAllTriggers", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(UpgradeMuxData, m_requiresAllTriggers)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

void UpgradeMuxData::parseUpgradeNames(INI& ini, void* instance, void* store, const void* userData)
{
    auto* list = static_cast<UpgradeNameList*>(store);
    INI::parseStringList(ini, instance, &list->names, userData);
    // The position is kept because names are looked up long after the INI reader has moved on, and
    // resolveUpgradeNames needs it for its message.
    list->fileName = ini.getFilename();
    list->lineNumber = ini.getLineNumber();
}

bool UpgradeMuxData::resolveNames(const UpgradeNameList& list, UpgradeMaskType& mask, AsciiString& unknownName)
{
    for (const AsciiString& name : list.names) {
        if (name.isEmpty() || name.isNone())
            continue;
        UpgradeMaskType upgradeMask;
        if (TheXferServices == nullptr || !TheXferServices->findUpgradeMask(name, upgradeMask)) {
            unknownName = name;
            return false;
        }
        // Bits gather by OR, so a name listed twice changes nothing. On failure the mask keeps the
        // bits of the names before the bad one, so callers must discard it.
        mask |= upgradeMask;
    }
    return true;
}

bool UpgradeMuxData::resolveMasks(AsciiString& unknownName, const UpgradeNameList*& failedList) const
{
    // Two empty lists mean either that nothing was written or that an earlier call resolved them;
    // in both cases the stored masks stand.
    if (m_triggerNames.names.empty() && m_conflictNames.names.empty())
        return true;

    // Both lists resolve into locals first, so a bad conflict name cannot leave a new activation
    // mask beside an old conflict mask.
    UpgradeMaskType activation;
    UpgradeMaskType conflicting;
    if (!resolveNames(m_triggerNames, activation, unknownName)) {
        failedList = &m_triggerNames;
        return false;
    }
    if (!resolveNames(m_conflictNames, conflicting, unknownName)) {
        failedList = &m_conflictNames;
        return false;
    }
    m_activationMask = activation;
    m_conflictingMask = conflicting;
    // The names must be copied before the clear below, since isTriggeredBy reads only this copy.
    m_keptTriggerNames = m_triggerNames.names;
    m_triggerNames.names.clear();
    m_conflictNames.names.clear();
    return true;
}

void UpgradeMuxData::getUpgradeActivationMasks(UpgradeMaskType& activation, UpgradeMaskType& conflicting) const
{
    AsciiString unknownName;
    const UpgradeNameList* failedList = nullptr;
    if (!resolveMasks(unknownName, failedList))
        throw ERROR_BAD_INI;
    activation = m_activationMask;
    conflicting = m_conflictingMask;
}

bool UpgradeMuxData::isTriggeredBy(const AsciiString& upgradeName) const
{
    for (const AsciiString& name : m_keptTriggerNames)
        if (name.compareNoCase(upgradeName.str()) == 0)
            return true;
    return false;
}

void UpgradeMuxData::resolveUpgradeNames() const
{
    AsciiString unknownName;
    const UpgradeNameList* failedList = nullptr;
    if (resolveMasks(unknownName, failedList)) {
        // The removal names are only checked here; the mask is dropped and the list stays filled
        // for processUpgradeRemoval.
        UpgradeMaskType unused;
        if (resolveNames(m_removalNames, unused, unknownName))
            return;
        failedList = &m_removalNames;
    }
    char message[INIException::MAX_MESSAGE_LENGTH + 1];
    formatChecked(message, sizeof(message), "Error parsing INI file '%s' (Line: %u): no upgrade named '%s'\n",
                  failedList->fileName.str(), failedList->lineNumber, unknownName.str());
    throw INIException(message);
}

void UpgradeMuxData::processUpgradeRemoval(Object& object) const
{
    for (const AsciiString& name : m_removalNames.names) {
        if (name.isEmpty() || name.isNone())
            continue;
        UpgradeMaskType mask;
        // The lookup comes before the game logic check, so an unknown name throws even when there
        // is no logic to remove it. Upgrades earlier in the list have been handled by then.
        if (TheXferServices == nullptr || !TheXferServices->findUpgradeMask(name, mask))
            throw ERROR_BAD_INI;
        if (TheThingLogic != nullptr)
            TheThingLogic->removeUpgrade(object, mask);
    }
}

void UpgradeMuxData::performUpgradeFX(ObjectID object) const
{
    if (m_fxListUpgrade != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(m_fxListUpgrade, object, INVALID_ID);
}

#include "GameEngine/GameLogic/RTS/ScoreKeeper.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

bool ScoreKeeper::ByTemplateId::operator()(const ThingTemplate* a, const ThingTemplate* b) const
{
    if (a->getTemplateID() != b->getTemplateID())
        return a->getTemplateID() < b->getTemplateID();
    return a->getName().compare(b->getName().str()) < 0;
}

void ScoreKeeper::reset(int32_t playerIndex)
{
    *this = ScoreKeeper();
    m_playerIndex = playerIndex;
}

void ScoreKeeper::xferCountMap(Xfer& xfer, CountMap& map)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    uint16_t count = static_cast<uint16_t>(map.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        for (uint16_t i = 0; i < count; ++i) {
            AsciiString name;
            xfer.xferAsciiString(name);
            int32_t value = 0;
            xfer.xferInt(value);
            const ThingTemplate* thing = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
            if (thing == nullptr)
                throw SAVE_CODE_INVALID_DATA;
            map[thing] = value;
        }
        return;
    }
    for (auto& [thing, value] : map) {
        AsciiString name = thing->getName();
        xfer.xferAsciiString(name);
        xfer.xferInt(value);
    }
}

void ScoreKeeper::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    xfer.xferInt(m_moneyEarned);
    xfer.xferInt(m_moneySpent);
    xfer.xferUser(m_unitsDestroyed.data(), static_cast<int32_t>(sizeof(m_unitsDestroyed)));
    xfer.xferInt(m_unitsBuilt);
    xfer.xferInt(m_unitsLost);
    xfer.xferUser(m_buildingsDestroyed.data(), static_cast<int32_t>(sizeof(m_buildingsDestroyed)));
    xfer.xferInt(m_buildingsBuilt);
    xfer.xferInt(m_buildingsLost);
    xfer.xferInt(m_techBuildingsCaptured);
    xfer.xferInt(m_buildingsCaptured);
    xfer.xferInt(m_score);
    xfer.xferInt(m_playerIndex);
    xferCountMap(xfer, m_objectsBuilt);
    uint16_t players = PLAYER_COUNT;
    xfer.xferUnsignedShort(players);
    if (players != PLAYER_COUNT)
        throw SAVE_CODE_INVALID_DATA;
    for (CountMap& destroyed : m_objectsDestroyed)
        xferCountMap(xfer, destroyed);
    xferCountMap(xfer, m_objectsLost);
    xferCountMap(xfer, m_objectsCaptured);
}

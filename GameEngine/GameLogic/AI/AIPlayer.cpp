#include "GameEngine/GameLogic/AI/AIPlayer.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

AIPlayer::AIPlayer(int32_t ownerIndex, bool skirmish, int32_t kind, int32_t personality, int32_t difficulty)
    : m_ownerIndex(ownerIndex), m_skirmish(skirmish), m_kind(kind), m_personality(personality), m_difficulty(difficulty)
{
    if (TheAI != nullptr)
        m_teamSeconds = static_cast<int32_t>(TheAI->getAiData().teamSeconds);
    if (TheGameLogic != nullptr)
        m_lastStructureFrame = TheGameLogic->getFrame();
}

void AIPlayer::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    // Nothing is queued yet: both queues save empty, and a load that brings entries is refused.
    for (int queue = 0; queue < 2; ++queue) {
        uint16_t count = 0;
        xfer.xferUnsignedShort(count);
        if (count != 0)
            throw SAVE_CODE_INVALID_DATA;
    }
    int32_t owner = m_ownerIndex;
    xfer.xferUser(&owner, static_cast<int32_t>(sizeof(owner)));
    if (owner != m_ownerIndex)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferBool(m_teamBuildReady);
    xfer.xferBool(m_structureBuildReady);
    xfer.xferInt(m_teamDelay);
    xfer.xferInt(m_structureDelay);
    xfer.xferInt(m_structureTimer);
    xfer.xferInt(m_teamTimer);
    xfer.xferInt(m_teamSeconds);
    xfer.xferObjectID(m_lastSupplySource);
    xfer.xferUnsignedInt(m_lastStructureFrame);
    xfer.xferUser(&m_difficulty, static_cast<int32_t>(sizeof(m_difficulty)));
    xfer.xferInt(m_skillsetSelector);
    xfer.xferCoord3D(m_baseCenter);
    xfer.xferBool(m_baseCenterValid);
    xfer.xferReal(m_baseRadius);
    xfer.xferUser(m_structuresToRepair.data(), static_cast<int32_t>(sizeof(m_structuresToRepair)));
    xfer.xferObjectID(m_repairDozer);
    xfer.xferInt(m_structuresToRepairCount);
    if (m_structuresToRepairCount > 2 || m_structuresToRepairCount < 0)
        m_structuresToRepairCount = 0;
    xfer.xferBool(m_dozerQueuedForRepair);
    xfer.xferBool(m_dozerIsRepairing);
    xfer.xferInt(m_repairCountdown);
}

void AIPlayer::repairStructure(ObjectID structure)
{
    constexpr int32_t MAX_STRUCTURES_TO_REPAIR = 2;
    for (int32_t i = 0; i < m_structuresToRepairCount; ++i)
        if (m_structuresToRepair[static_cast<std::size_t>(i)] == structure)
            return;
    if (m_structuresToRepairCount < MAX_STRUCTURES_TO_REPAIR)
        m_structuresToRepair[static_cast<std::size_t>(m_structuresToRepairCount++)] = structure;
}

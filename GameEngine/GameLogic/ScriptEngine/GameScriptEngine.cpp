#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

void GameScriptEngine::markObjectsChanged()
{
    m_lastObjectChangeFrame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

void GameScriptEngine::update()
{
    if (m_endGameTimer > 0 && --m_endGameTimer == 0 && TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
}

void GameScriptEngine::reset()
{
    m_endGameTimer = -1;
    m_lastObjectChangeFrame = 0;
    m_timeFrozen = false;
    m_difficultyBonusesEnabled = true;
}

void GameScriptEngine::newMap()
{
    m_endGameTimer = -1;
}

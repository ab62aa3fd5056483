/*
 * Keeps the static and dynamic detail levels and thins out particles and debris by counting
 * requests. Storing a level does not run its effects: the caller uses the returned flag and asks
 * applyLevelEffects, which forwards to the hook. Likewise chooseDynamicLevel only maps a frame
 * rate to a level, and setDynamicLevel puts it in force.
 */
#include "GameEngine/Common/GameLODManager.h"

#include "GameEngine/Common/Singletons.h"

GameLODManager::GameLODManager()
{
    // The first manager keeps the global; a later one leaves it alone.
    if (TheGameLODManager == nullptr)
        TheGameLODManager = this;
}

GameLODManager::~GameLODManager()
{
    clearSingleton(TheGameLODManager, this);
}

const char* GameLODManager::staticLevelName(int level)
{
    static constexpr const char* kNames[] = {"Low", "Medium", "High", "VeryHigh", "Custom"};
    return level >= STATIC_GAME_LOD_LOW && level <= STATIC_GAME_LOD_CUSTOM ? kNames[level] : "";
}

bool GameLODManager::setStaticLevel(int level)
{
    if (!m_staticLevelsEnabled) {
        // The stored level changes here although the result is false.
        m_staticLevel = STATIC_GAME_LOD_CUSTOM;
        return false;
    }
    if (level < STATIC_GAME_LOD_LOW || level > STATIC_GAME_LOD_CUSTOM)
        return false;
    const bool changed = level == STATIC_GAME_LOD_CUSTOM || level != m_staticLevel;
    m_staticLevel = level;
    return changed;
}

const StaticLevelRecord& GameLODManager::staticLevelRecord(int level) const
{
    // Static, so the returned reference stays valid. Custom lands here too, because records exist
    // only for 0..3.
    static const StaticLevelRecord defaults;
    return level >= STATIC_GAME_LOD_LOW && level <= STATIC_GAME_LOD_VERY_HIGH ? m_levelRecords[level] : defaults;
}

void GameLODManager::setStaticLevelRecord(int level, const StaticLevelRecord& record)
{
    if (level >= STATIC_GAME_LOD_LOW && level <= STATIC_GAME_LOD_VERY_HIGH)
        m_levelRecords[level] = record;
}

void GameLODManager::applyLevelEffects(int level)
{
    if (m_levelEffectsHook)
        m_levelEffectsHook(level);
}

int GameLODManager::chooseDynamicLevel(float framesPerSecond) const
{
    // Tested from the top with strict comparisons: with 10, 20 and 30, a rate of exactly 30 gives
    // High.
    if (framesPerSecond > m_thresholds[2])
        return DYNAMIC_GAME_LOD_VERY_HIGH;
    if (framesPerSecond > m_thresholds[1])
        return DYNAMIC_GAME_LOD_HIGH;
    if (framesPerSecond > m_thresholds[0])
        return DYNAMIC_GAME_LOD_MEDIUM;
    return DYNAMIC_GAME_LOD_LOW;
}

bool GameLODManager::setDynamicLevel(int level)
{
    if (level < DYNAMIC_GAME_LOD_LOW || level > DYNAMIC_GAME_LOD_VERY_HIGH || level == m_dynamicLevel)
        return false;
    m_dynamicLevel = level;
    return true;
}

void GameLODManager::setDynamicThresholds(float lowest, float middle, float top)
{
    m_thresholds[0] = lowest;
    m_thresholds[1] = middle;
    m_thresholds[2] = top;
}

bool GameLODManager::countParticleGeneration()
{
    ++m_particleCount;
    // Mask 3 passes counts 3, 7, 11, one in four; mask 0 passes all.
    return (m_particleCount & m_particleSkipMask) == m_particleSkipMask;
}

bool GameLODManager::countDebrisPiece()
{
    ++m_debrisCount;
    return (m_debrisCount & m_debrisSkipMask) == m_debrisSkipMask;
}

#pragma once
// The detail-level manager, minimal form: the static and dynamic detail levels with their names,
// the static levels' records (what each preset switches), the ideal level, the texture reduction,
// the values of the dynamic level in force and the debris and particle counters. Reading the level
// records from the definitions, hardware detection and the effects a level switches come with the
// definition reader and the game client; until then applying a level only records it.
//
// The detail levels are local settings: nothing here may reach the simulation.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

enum StaticGameLODLevel : int {
    STATIC_GAME_LOD_UNKNOWN = -1,
    STATIC_GAME_LOD_LOW = 0,
    STATIC_GAME_LOD_MEDIUM = 1,
    STATIC_GAME_LOD_HIGH = 2,
    STATIC_GAME_LOD_VERY_HIGH = 3,
    STATIC_GAME_LOD_CUSTOM = 4,
};

enum DynamicGameLODLevel : int {
    DYNAMIC_GAME_LOD_UNKNOWN = -1,
    DYNAMIC_GAME_LOD_LOW = 0,
    DYNAMIC_GAME_LOD_MEDIUM = 1,
    DYNAMIC_GAME_LOD_HIGH = 2,
    DYNAMIC_GAME_LOD_VERY_HIGH = 3,
};

// What a static level switches (the level records of the definitions).
struct StaticLevelRecord {
    int32_t maxParticleCount = 3000;
    bool useShadowVolumes = true;
    bool useShadowDecals = true;
    bool useCloudMap = true;
    bool useLightMap = true;
    bool showSoftWaterEdge = true;
    bool extraAnimations = true;
    bool heatEffects = true;
    bool useFPSLimit = true;
    bool dynamicLOD = true;
    int32_t textureReduction = 0;
};

class GameLODManager {
public:
    GameLODManager();
    ~GameLODManager();
    GameLODManager(const GameLODManager&) = delete;
    GameLODManager& operator=(const GameLODManager&) = delete;

    // "Low", "Medium", "High", "VeryHigh", "Custom"; "" for other values.
    static const char* staticLevelName(int level);

    // The global data's switch for static levels; while off every request sets Custom.
    void setStaticLevelsEnabled(bool enabled) { m_staticLevelsEnabled = enabled; }

    int getStaticLevel() const { return m_staticLevel; }
    // Levels off: sets Custom and returns false. Else applies the level and returns true when it is
    // Custom or differs from the current one (false for -1 and values outside 0..4).
    bool setStaticLevel(int level);

    int getDynamicLevel() const { return m_dynamicLevel; }
    // 3 above the top threshold, 2 above the middle, 1 above the lowest, else 0.
    int chooseDynamicLevel(float framesPerSecond) const;
    // Applies a level that differs from the current one; nothing for -1. True when applied.
    bool setDynamicLevel(int level);
    // The frame rates above which the levels 1, 2 and 3 are chosen (ascending).
    void setDynamicThresholds(float lowest, float middle, float top);

    // The record of a level 0..3 (Low .. VeryHigh); the defaults for any other value.
    const StaticLevelRecord& staticLevelRecord(int level) const;
    void setStaticLevelRecord(int level, const StaticLevelRecord& record);
    // The level found for this computer. This platform has no hardware detection: it is the level
    // set here, 2 (High) unless set.
    int findIdealStaticLevel() const { return m_idealStaticLevel; }
    void setIdealStaticLevel(int level) { m_idealStaticLevel = level; }
    // The texture reduction of the ideal level's record.
    int idealTextureReduction() const { return staticLevelRecord(m_idealStaticLevel).textureReduction; }
    // Applies the render effects of the level again (for Custom, of the level it stands for) through
    // the renderer's hook; nothing without one.
    void applyLevelEffects(int level);
    void setLevelEffectsHook(std::function<void(int level)> hook) { m_levelEffectsHook = std::move(hook); }

    int getTextureReduction() const { return m_textureReduction; }
    void setTextureReduction(int reduction) { m_textureReduction = reduction; }

    // Values of the dynamic level in force.
    float getSlowDeathScale() const { return m_slowDeathScale; }
    int getMinParticlePriority() const { return m_minParticlePriority; }
    int getMinParticleSkipPriority() const { return m_minParticleSkipPriority; }
    uint32_t getParticleSkipMask() const { return m_particleSkipMask; }
    // Counts a generated particle; true when it is made ((count AND mask) = mask).
    bool countParticleGeneration();
    // The particle values of the dynamic level in force (until the level records set them).
    void setParticleValues(int minPriority, int minSkipPriority, uint32_t skipMask)
    {
        m_minParticlePriority = minPriority;
        m_minParticleSkipPriority = minSkipPriority;
        m_particleSkipMask = skipMask;
    }

    void setDebrisSkipMask(uint32_t mask) { m_debrisSkipMask = mask; }
    // Counts a requested debris piece; true when it is made: (count after the increment AND mask)
    // equals the mask.
    bool countDebrisPiece();

private:
    bool m_staticLevelsEnabled = true;
    int m_staticLevel = STATIC_GAME_LOD_UNKNOWN;
    int m_dynamicLevel = DYNAMIC_GAME_LOD_UNKNOWN;
    float m_thresholds[3] = {10.0f, 20.0f, 30.0f};
    int m_textureReduction = 0;
    std::array<StaticLevelRecord, 4> m_levelRecords{};
    int m_idealStaticLevel = STATIC_GAME_LOD_HIGH;
    std::function<void(int level)> m_levelEffectsHook;
    float m_slowDeathScale = 1.0f;
    int m_minParticlePriority = 0;
    int m_minParticleSkipPriority = 0;
    uint32_t m_particleSkipMask = 0;
    uint32_t m_particleCount = 0;
    uint32_t m_debrisSkipMask = 0;
    uint32_t m_debrisCount = 0;
};

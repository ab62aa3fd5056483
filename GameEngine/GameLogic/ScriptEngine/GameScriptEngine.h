#pragma once
// GameScriptEngine: the script engine of a running game (TheScriptEngine, owned by the logic). It
// keeps the end-of-game countdown, the frame of the last change of the set of objects, the global
// difficulty, the time-freeze flag and the difficulty-bonus switch. The maps' scripts themselves are
// not evaluated: a side's script list is loaded with the map but none of its scripts runs.
//
// Logic thread only.

#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"

class GameScriptEngine final : public ScriptEngine {
public:
    // Frames from the start of the end-of-game countdown to the message that ends the game.
    static constexpr int32_t END_OF_GAME_FRAMES = 120;

    void markObjectsChanged() override;
    void notifyOfObjectDestruction(Object& object) override { (void)object; }
    bool getObjectsShouldReceiveDifficultyBonus() const override { return m_difficultyBonusesEnabled; }

    // The frame's script phase: counts the end-of-game countdown down and, when it runs out, posts
    // MSG_CLEAR_GAME_DATA on the message stream (once: the countdown stays at 0 until the next map).
    void update() override;
    void reset() override;
    bool isHeldByDebugWindow() const override { return false; }
    bool isTimeFrozen() const override { return m_timeFrozen; }
    void continueFromDebugWindow() override {}
    // No script debugger is attached: its lines go nowhere.
    void appendDebugMessage(const char* text) override { (void)text; }
    void setGlobalDifficulty(int32_t difficulty) override { m_globalDifficulty = difficulty; }
    void newMap() override;
    void beginEndOfGameCountdown() override { m_endGameTimer = END_OF_GAME_FRAMES; }

    // Frames left of the end-of-game countdown: -1 while it is off, 0 once it ran out.
    int32_t getEndGameTimer() const { return m_endGameTimer; }
    int32_t getGlobalDifficulty() const { return m_globalDifficulty; }
    uint32_t getLastObjectChangeFrame() const { return m_lastObjectChangeFrame; }

private:
    int32_t m_endGameTimer = -1;
    uint32_t m_lastObjectChangeFrame = 0;
    int32_t m_globalDifficulty = 1;
    bool m_timeFrozen = false;
    bool m_difficultyBonusesEnabled = true;
};

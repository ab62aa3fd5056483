#pragma once
// ScriptEngine: what the object code tells the map's script engine (TheScriptEngine). A null slot
// means no scripts run.
//
// Logic thread only.

#include <cstdint>

class Object;

class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // Stores the current frame as the frame of the last change of the set of objects.
    virtual void markObjectsChanged() = 0;
    // Forgets every reference to the object.
    virtual void notifyOfObjectDestruction(Object& object) = 0;
    // The switch "objects receive the difficulty bonus".
    virtual bool getObjectsShouldReceiveDifficultyBonus() const = 0;

    // The logic frame's script phase; it also runs while time is frozen.
    virtual void update() = 0;
    virtual void reset() = 0;
    // Time stands still while the debug window holds the scripts or a script froze it.
    virtual bool isHeldByDebugWindow() const = 0;
    virtual bool isTimeFrozen() const = 0;
    // Lets the debug window go on (the game is being cleared).
    virtual void continueFromDebugWindow() = 0;
    // A line for the script debug output.
    virtual void appendDebugMessage(const char* text) = 0;
    // The difficulty scripts see (a new game's difficulty).
    virtual void setGlobalDifficulty(int32_t difficulty) {}
};

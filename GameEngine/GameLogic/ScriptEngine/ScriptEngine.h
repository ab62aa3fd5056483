#pragma once
// ScriptEngine: what the object code tells the map's script engine (TheScriptEngine). A null slot
// means no scripts run.
//
// Logic thread only.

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
};

/*
 * Copies and saves the record of one running script. The script itself is saved by name, since a
 * pointer has no meaning in another session.
 */
#include "GameEngine/GameLogic/ScriptEngine/SequentialScript.h"

#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/Settings/Xfer.h"

SequentialScript::SequentialScript(const SequentialScript& other)
    : MemoryPoolObject(), ::Snapshot(), teamId(other.teamId), unitId(other.unitId), script(other.script),
      actionIndex(other.actionIndex), repeatsLeft(other.repeatsLeft), waitFrames(other.waitFrames),
      holdAction(other.holdAction)
{}

void SequentialScript::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    xfer.xferUser(&teamId, 4);
    xfer.xferObjectID(unitId);
    // Empty when there is no script. On a load the read overwrites this local, and the script
    // pointer stays as it was.
    AsciiString name = script != nullptr ? script->name : AsciiString();
    xfer.xferAsciiString(name);
    if (xfer.mode() == XFER_MODE_LOAD)
        loadedScriptName = name;
    xfer.xferInt(actionIndex);
    xfer.xferInt(repeatsLeft);
    xfer.xferInt(waitFrames);
    xfer.xferBool(holdAction);
}

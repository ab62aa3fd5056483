#pragma once
// SequentialScript: one map script's true actions run one at a time for one owner, a team (by team
// id) or a named unit (by object id); the script engine keeps them in its sequential-script table
// (GameScriptEngine, ScriptEngineSequential.cpp). Owners are looked up by id at every use, never
// held as pointers, so a team or unit that went away is simply not found.
//
// Save format, version 1: version byte; team id (4 raw bytes, 0 for a unit's script); object id
// (unsigned 32, 0 for a team's script); the script's name; int32 action index; int32 repeats left;
// int32 wait frames; bool hold action. A load keeps the name in loadedScriptName: the engine
// resolves it and the team id.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

class Script;

class SequentialScript final : public MemoryPoolObject, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(SequentialScript, "SequentialScript")
public:
    static constexpr uint8_t SAVE_VERSION = 1;

    SequentialScript() = default;
    ~SequentialScript() override = default;
    // A copy of the record's saved fields (the stop mark and the loaded name are not copied).
    SequentialScript(const SequentialScript& other);
    SequentialScript& operator=(const SequentialScript&) = delete;

    uint32_t teamId = 0;          // the owning team's id; 0 for a unit's script
    ObjectID unitId = INVALID_ID; // the owning unit's id; 0 for a team's script
    Script* script = nullptr;     // the map's script whose true actions run; not owned
    int32_t actionIndex = -1;     // the action being run; -1 before the first advance
    int32_t repeatsLeft = 0;      // further runs of the whole list: 0 none, -1 forever
    int32_t waitFrames = -1;      // -1 advance when idle, 0 at the next visit, n > 0 count n visits down
    bool holdAction = false;      // the action just run is not finished: run it again next
    // A stop reached the script while one of its actions ran: it is deleted once the action returns.
    bool stopped = false;
    // The script name a load read (empty otherwise).
    AsciiString loadedScriptName;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

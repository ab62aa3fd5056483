#pragma once
// The two machines of a construction unit's tasks. Every state reaches its unit through
// Object::getAI()->getDozerInterface(), so the same machines serve any AI module that answers the
// dozer interface.
//
// DozerPrimaryStateMachine: 0 idle (the default; lists the unit as an idle worker while its AI is
// idle, and when bored repairs the nearest damaged own structure or attacks the nearest enemy in
// range once), 1..3 one DozerActionState per task (build, repair, hold), 4 going home (fails at
// once; nothing leads to it). From idle, the most recent pending task picks 1, 2 or 3 while the AI
// is idle; every other state returns to idle.
//
// DozerActionStateMachine (one per action state): 0 pick the position (then 1; failure exits),
// 1 move to it (then 2; failure back to 0, so a dozer ordered away walks back), 2 do the work
// (exits with success or failure).
//
// Saves: every machine and state begins with its version byte 1; the action machine writes version
// 2 in saves (with the StateMachine block) and 1 in a checksum (without it). Loaded task numbers
// outside 0..2 are XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"

#include <cstdint>

enum DozerPrimaryStateID : StateID {
    DOZER_PRIMARY_IDLE = 0,
    DOZER_PRIMARY_BUILD = 1,
    DOZER_PRIMARY_REPAIR = 2,
    DOZER_PRIMARY_FORTIFY = 3,
    DOZER_PRIMARY_GOING_HOME = 4,
};

enum DozerActionStateID : StateID {
    DOZER_ACTION_PICK_ACTION_POS = 0,
    DOZER_ACTION_MOVE_TO_ACTION_POS = 1,
    DOZER_ACTION_DO_ACTION = 2,
};

class DozerPrimaryStateMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(DozerPrimaryStateMachine, "DozerPrimaryStateMachine")
public:
    explicit DozerPrimaryStateMachine(Object* owner);
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

class DozerActionStateMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(DozerActionStateMachine, "DozerActionStateMachine")
public:
    DozerActionStateMachine(Object* owner, int32_t task);
    int32_t getTask() const { return m_task; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    int32_t m_task;
};

// Loads a task number, refusing one outside 0..2.
void xferDozerTaskNumber(Xfer& xfer, int32_t& task);

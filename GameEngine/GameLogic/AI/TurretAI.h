#pragma once
// TurretAI: one turret of a unit's AI module (turret 0 from the `Turret` block, 1 from `AltTurret`).
// Its TurretStateMachine idles (choosing targets of its own by the unit's mood), scans, aims at the
// target the attack states give it, fires the weapons of its ControlledWeaponSlots through the
// attack machine's fire state, holds its aim for RecenterTime after losing the target and turns
// back to its natural angle. Angle and pitch are relative to the body.
//
// Turret states: 0 idle (-> 0 / 1), 1 idle scan (-> 5 / 5), 2 aim (-> 3 / 5), 3 fire (-> 2 / 2;
// out of range or blocked -> 2), 4 recenter (-> 0 / 0), 5 hold (-> 4 / 4).
//
// Save (version 3): the machine's version byte, angle, pitch, sweep-until frame, target kind
// (0..2, checked), turn-hold frame, seven flags (turning, pitching, sweep direction, fired, enabled,
// fires while turning, chosen by the turret), the next wake frame (version 2), then (version 3) the
// forced flag and the machine's StateMachine block with its current state and the states' fields,
// so a loaded turret resumes where it was. A version 2 save restarts the turret idle.
//
// Logic thread only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameLogic/AI/AIAttackStates.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

class Team;
class TurretAI;
class TurretAIData;

enum TurretTargetType : int32_t {
    TARGET_NONE = 0,
    TARGET_OBJECT = 1,
    TARGET_POSITION = 2,
};

enum TurretStateType : StateID {
    TURRETAI_IDLE = 0,
    TURRETAI_IDLESCAN = 1,
    TURRETAI_AIM = 2,
    TURRETAI_FIRE = 3,
    TURRETAI_RECENTER = 4,
    TURRETAI_HOLD = 5,
};

class TurretStateMachine : public StateMachine {
    MEMORY_POOL_GLUE(TurretStateMachine)
public:
    TurretStateMachine(TurretAI* turret, Object* owner, const char* name);

    TurretAI* getTurretAI() const { return m_turret; }
    // As the base operations; each also wakes the turret on the next update (setState only when the
    // id changes).
    void clear() override;
    StateReturnType resetToDefaultState() override;
    StateReturnType setState(StateID id) override;

    void crc(Xfer&) override {}
    // Version 1 alone; the turret saves the machine's block itself.
    void xfer(Xfer& xfer) override;
    // The StateMachine block: current state, every state's fields and the goals.
    void xferStateMachine(Xfer& xfer) { StateMachine::xfer(xfer); }
    void loadPostProcess() override {}

private:
    TurretAI* m_turret;
};

class TurretAI : public MemoryPoolObject, public Snapshot, public NotifyWeaponFiredInterface {
    MEMORY_POOL_GLUE(TurretAI)
public:
    static constexpr uint8_t CURRENT_VERSION = 3;
    static constexpr int32_t SLEEP_FOREVER = 0x3FFFFFFF;
    // Frames the aim keeps sweeping, and a turret that fires while turning keeps turning, after a shot.
    static constexpr uint32_t SHOT_HOLD_FRAMES = 3;
    static constexpr float AIM_TOLERANCE = 0.035f;

    // ERROR_BAD_INI when the data names no ControlledWeaponSlots.
    TurretAI(Object* owner, const TurretAIData* data, int32_t index);
    ~TurretAI() override;
    TurretAI(const TurretAI&) = delete;
    TurretAI& operator=(const TurretAI&) = delete;

    void setTargetObject(Object* victim, bool forced);
    void setTargetPosition(const Coord3D* position);
    // The kind of target with the object or position; a dead or missing object is dropped first
    // when `dropDeadTarget`.
    TurretTargetType getTarget(Object*& object, Coord3D& position, bool dropDeadTarget);
    bool controlsCurrentWeapon() const;
    bool controlsSlot(int32_t slot) const;
    // In the aim state with that object as target.
    bool isAimingAt(const Object* victim);
    // One frame; answers the frames to sleep.
    int32_t update();

    float getAngle() const { return m_angle; }
    float getPitch() const { return m_pitch; }
    float getTurnRate() const;
    bool isEnabled() const { return (m_flags & FLAG_ENABLED) != 0; }
    // Enabling wakes the turret at once.
    void setEnabled(bool enabled);
    void recenter() { m_machine->setState(TURRETAI_RECENTER); }
    bool isInNaturalPosition() const;
    bool isForcedTarget() const { return (m_flags & FLAG_FORCED) != 0; }
    bool isChosenByTurret() const { return (m_flags & FLAG_CHOSEN_BY_TURRET) != 0; }
    bool isTurning() const { return (m_flags & FLAG_TURNING) != 0; }
    bool isPitching() const { return (m_flags & FLAG_PITCHING) != 0; }
    bool isMoveSoundPlaying() const { return m_moveSound.getPlayingHandle() != 0; }
    uint32_t getSweepUntil() const { return m_sweepUntil; }
    uint32_t getNextWakeFrame() const { return m_nextWakeFrame; }
    void wakeNow();

    int32_t getIndex() const { return m_index; }
    Object* getOwner() const { return m_owner; }
    const TurretAIData& getData() const { return *m_data; }
    TurretStateMachine* getMachine() const { return m_machine; }
    const Team* getTargetTeam() const { return m_targetTeam; }

    // NotifyWeaponFiredInterface
    void onWeaponFired() override { m_flags |= FLAG_FIRED; }
    void onNewVictim(Object* victim) override { setTargetObject(victim, false); }
    bool mayFireSlot(int32_t slot) const override;
    bool targetsObject() const override { return m_targetKind == TARGET_OBJECT; }
    const Coord3D* initialVictimPosition() const override { return nullptr; }

    // For the turret states.
    // Turns toward `desired` (radians from the body) at `rateFactor` times the turn rate; true when
    // the angle is within `tolerance` of it.
    bool turnTowards(float desired, float rateFactor, float tolerance);
    // Pitches toward `desired`; true when there exactly (always true without AllowsPitch).
    bool pitchTowards(float desired, float rateFactor);
    // The idle and hold states' own choice of a target by the unit's mood.
    void chooseOwnTarget();
    // The frames until the earlier of `frame` and the unit's next mood check (0 when past).
    int32_t sleepUntilOrMoodCheck(uint32_t frame) const;
    bool getSweepDirection() const { return (m_flags & FLAG_SWEEP_UP) != 0; }
    void flipSweepDirection() { m_flags = static_cast<uint8_t>(m_flags ^ FLAG_SWEEP_UP); }
    void dropTarget();

    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    enum : uint8_t {
        FLAG_TURNING = 0x01,
        FLAG_PITCHING = 0x02,
        FLAG_SWEEP_UP = 0x04,
        FLAG_FIRED = 0x08,
        FLAG_ENABLED = 0x10,
        FLAG_FIRES_WHILE_TURNING = 0x20,
        FLAG_FORCED = 0x40,
        FLAG_CHOSEN_BY_TURRET = 0x80,
    };
    void setFlag(uint8_t flag, bool on) { m_flags = static_cast<uint8_t>(on ? (m_flags | flag) : (m_flags & ~flag)); }
    bool isFlagSet(uint8_t flag) const { return (m_flags & flag) != 0; }
    // The previous target's AI hears that it is no longer targeted.
    void releaseTargetObject();
    // The state change of a new or dropped target.
    void switchForTarget(bool hasTarget);
    void updateMoveSound();
    void stopMoveSound();

    const TurretAIData* m_data;
    int32_t m_index;
    Object* m_owner;
    TurretStateMachine* m_machine = nullptr;
    float m_angle = 0.0f;
    float m_pitch = 0.0f;
    AudioEventRTS m_moveSound;
    uint32_t m_sweepUntil = 0;
    const Team* m_targetTeam = nullptr;
    TurretTargetType m_targetKind = TARGET_NONE;
    uint32_t m_turnHoldUntil = 0xFFFFFFFF;
    uint32_t m_nextWakeFrame = 0;
    uint8_t m_flags = 0;
};

// The turret states.
class TurretState : public State {
public:
    TurretState(StateMachine* machine, const char* name) : State(machine, name) {}
    TurretAI& turret() const { return *static_cast<TurretStateMachine*>(getMachine())->getTurretAI(); }
};

class TurretAIIdleState : public IdleScanState<TurretState> {
    MEMORY_POOL_GLUE(TurretAIIdleState)
public:
    explicit TurretAIIdleState(StateMachine* machine) : IdleScanState(machine, "TurretAIIdleState") {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void xfer(Xfer& xfer) override;
};

class TurretAIIdleScanState : public TurretState {
    MEMORY_POOL_GLUE(TurretAIIdleScanState)
public:
    explicit TurretAIIdleScanState(StateMachine* machine) : TurretState(machine, "TurretAIIdleScanState") {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    float m_scanAngle = 0.0f;
};

class TurretAIAimTurretState : public TurretState {
    MEMORY_POOL_GLUE(TurretAIAimTurretState)
public:
    explicit TurretAIAimTurretState(StateMachine* machine) : TurretState(machine, "TurretAIAimTurretState") {}
    StateReturnType update() override;
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferStateVersionOnly(xfer); }
    void loadPostProcess() override {}
};

class TurretAIRecenterTurretState : public TurretState {
    MEMORY_POOL_GLUE(TurretAIRecenterTurretState)
public:
    explicit TurretAIRecenterTurretState(StateMachine* machine) : TurretState(machine, "TurretAIRecenterTurretState") {}
    StateReturnType update() override;
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferStateVersionOnly(xfer); }
    void loadPostProcess() override {}
};

class TurretAIHoldTurretState : public TurretState {
    MEMORY_POOL_GLUE(TurretAIHoldTurretState)
public:
    explicit TurretAIHoldTurretState(StateMachine* machine) : TurretState(machine, "TurretAIHoldTurretState") {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    uint32_t getHoldUntil() const { return m_holdUntil; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    uint32_t m_holdUntil = 0;
};

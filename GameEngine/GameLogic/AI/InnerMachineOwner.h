#pragma once
// InnerMachineOwner: how a composite state (attack, hunt, area and squad attacks, dock, guard,
// retaliate, tunnel guard) owns the state machine it runs inside itself. A state of the inner machine can end the composite state from
// within the inner machine's update (an inner state that orders its own unit: the new order clears
// the unit's machine, which exits the composite state). Deleting the inner machine then would free
// the machine and the state that are still running on the stack; so while the inner machine
// updates, its deletion is deferred until the update has returned. The inner machine is halted or
// deleted exactly once.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Settings/Xfer.h"

template <typename Machine>
class InnerMachineOwner {
public:
    InnerMachineOwner() = default;
    ~InnerMachineOwner() { delete m_machine; }
    InnerMachineOwner(const InnerMachineOwner&) = delete;
    InnerMachineOwner& operator=(const InnerMachineOwner&) = delete;

    // The live machine: while a released machine finishes its update, the one given since (or null).
    Machine* get() const { return m_releasing ? m_next : m_machine; }
    explicit operator bool() const { return get() != nullptr; }

    // Takes a new machine; the previous one goes as by release.
    void reset(Machine* machine)
    {
        release();
        if (m_updating)
            m_next = machine; // takes over once the released machine's update has returned
        else
            m_machine = machine;
    }

    // Deletes the machine (its current state exits with EXIT_RESET); during the machine's own
    // update the deletion happens when the update returns.
    void release()
    {
        if (m_updating) {
            delete m_next;
            m_next = nullptr;
            m_releasing = true;
            return;
        }
        delete m_machine;
        m_machine = nullptr;
    }

    // Halts the machine (see StateMachine::halt) before it is released.
    void haltAndRelease()
    {
        if (Machine* machine = get())
            machine->halt();
        release();
    }

    // One update of the machine; STATE_FAILURE without one. A machine released from within is
    // deleted before this returns; the update then reports STATE_FAILURE unless a machine given
    // since took over (the result stands as the update gave it).
    StateReturnType update() { return run(&StateMachine::update); }

    // The machine's first state, entered with the same guard as an update.
    StateReturnType initDefaultState() { return run(&StateMachine::initDefaultState); }

    // An update with `outer` (the machine of the composite state) locked, so orders given from
    // inside wait until the inner step is done; the lock is as it was afterwards.
    StateReturnType updateLocked(StateMachine& outer)
    {
        const bool wasLocked = outer.isLocked();
        outer.lock();
        StateReturnType result = STATE_FAILURE;
        try {
            result = update();
        } catch (...) {
            if (!wasLocked)
                outer.unlock();
            throw;
        }
        if (!wasLocked)
            outer.unlock();
        return result;
    }

    bool isUpdating() const { return m_updating; }

    // The save form of an owned machine: a bool (present), then the machine's snapshot. A load
    // makes a machine for `owner` when there is none, and drops it when the save holds none.
    void xfer(Xfer& xfer, Object* owner)
    {
        bool present = get() != nullptr;
        xfer.xferBool(present);
        if (xfer.mode() == XFER_MODE_LOAD) {
            if (!present)
                release();
            else if (get() == nullptr)
                reset(new Machine(owner));
        }
        if (present)
            xfer.xferSnapshot(get());
    }

private:
    StateReturnType run(StateReturnType (StateMachine::*step)())
    {
        Machine* machine = get();
        if (machine == nullptr || m_updating)
            return STATE_FAILURE;
        m_updating = true;
        StateReturnType result = STATE_FAILURE;
        try {
            result = (machine->*step)();
        } catch (...) {
            finishUpdate();
            throw;
        }
        return finishUpdate() && m_machine == nullptr ? STATE_FAILURE : result;
    }

    // Ends an update; true when the updated machine was released during it.
    bool finishUpdate()
    {
        m_updating = false;
        if (!m_releasing)
            return false;
        m_releasing = false;
        delete m_machine;
        m_machine = m_next;
        m_next = nullptr;
        return true;
    }

    Machine* m_machine = nullptr;
    Machine* m_next = nullptr;
    bool m_updating = false;
    bool m_releasing = false;
};

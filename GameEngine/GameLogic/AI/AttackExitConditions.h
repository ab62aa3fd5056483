#pragma once
// AttackExitConditionsInterface: what an attack state asks, besides its own rules, whether the
// attack it runs should end. The guard states hand their attacks such conditions (a circle the
// target must stay in, a chase time, the loss of the target).
//
// Logic thread only.

class StateMachine;

class AttackExitConditionsInterface {
public:
    virtual ~AttackExitConditionsInterface() = default;
    // True when the attack run by `attackMachine` (its goal object is the target) should end.
    virtual bool attackShouldEnd(const StateMachine& attackMachine) const
    {
        (void)attackMachine;
        return false;
    }
};

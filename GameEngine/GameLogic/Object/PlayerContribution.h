#pragma once
// PlayerContribution: what one module gives a player for as long as its object exists and belongs to
// that player (a radar, a power bonus, a production cost change), recorded with the player that holds
// it. Giving and withdrawing are idempotent: a contribution already held by the player is not given
// again, one not held is not withdrawn, and one held by another player moves. A contribution can be
// suspended (withdrawn while the object is disabled) and resumed for the object's controlling player
// when the object works again.
//
// Saves: the holding player's index (int32, -1 none) and the suspended flag. A loaded index that
// names no player of the list is XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include <cstdint>

class Object;
class Player;
class Xfer;

class PlayerContribution {
public:
    virtual ~PlayerContribution() = default;

    // The player holding the contribution; null when none does.
    Player* getContributionHolder() const;
    bool isContributionHeld() const { return m_holder >= 0; }
    bool isContributionSuspended() const { return m_suspended; }

    // `player` holds the contribution from now on (null: nobody); not suspended any more.
    void holdContribution(Player* player);
    void releaseContribution() { holdContribution(nullptr); }
    // Withdrawn until resumeContribution; nothing when none is held.
    void suspendContribution();
    // After a suspension: `player` holds it again.
    void resumeContribution(Player* player);

    // The disabled-state edge of `object`: suspended when it becomes disabled, resumed for its
    // controlling player when it works again.
    void followDisabledEdge(const Object* object, bool becomingDisabled);

    // The record alone when `recordSaved` (a load restores it without giving or withdrawing
    // anything); a load of a block without the record marks it to be derived.
    void xferContribution(Xfer& xfer, bool recordSaved = true);
    // After a load: a missing record is derived from the object's state, without giving anything:
    // held by the controlling player when `contributing`, suspended instead while the object is
    // disabled and `followsDisabledState`.
    void finishContributionLoad(const Object* object, bool contributing, bool followsDisabledState);
    // Held by `player` (null: none), or suspended, as a record only.
    void setContributionRecord(Player* player, bool suspended);

    // The object's type's EnergyBonus added to (or taken from) the player's production.
    static void adjustEnergyBonus(const Object* object, Player& player, bool adding);

protected:
    // Gives (adding) or withdraws the contribution on the player.
    virtual void contribute(Player& player, bool adding) = 0;

private:
    int32_t m_holder = -1;
    bool m_suspended = false;
    bool m_recordMissing = false;
};

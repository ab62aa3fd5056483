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

    // The record alone; a load restores it without giving or withdrawing anything.
    void xferContribution(Xfer& xfer);
    // After an older save without the record: it is taken as held by `player` (null: none) and
    // suspended as given, again without giving anything.
    void setContributionRecord(Player* player, bool suspended);

protected:
    // Gives (adding) or withdraws the contribution on the player.
    virtual void contribute(Player& player, bool adding) = 0;

private:
    int32_t m_holder = -1;
    bool m_suspended = false;
};

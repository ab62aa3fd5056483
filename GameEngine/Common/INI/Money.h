#pragma once
// A player's cash, as far as the game setup record carries it: the amount, the owning player's
// index and the test aid's frozen flag. Deposits and withdrawals come with the players.
//
// Saved as version 1 and the amount; the owner index and the frozen flag are not saved (the owner's
// set-up restores them).

#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

class Money : public Snapshot {
public:
    Money() = default;
    Money(uint32_t amount, int32_t ownerIndex) : m_amount(amount), m_ownerIndex(ownerIndex) {}

    uint32_t countMoney() const { return m_amount; }
    void setAmount(uint32_t amount) { m_amount = amount; }
    int32_t getOwnerIndex() const { return m_ownerIndex; }
    void setOwnerIndex(int32_t index) { m_ownerIndex = index; }
    bool isFrozen() const { return m_frozen; }
    void setFrozen(bool frozen) { m_frozen = frozen; }
    // Adds the amount (0 changes nothing).
    void deposit(uint32_t amount) { m_amount += amount; }
    // Takes at most what there is and answers what was taken; frozen money answers the amount but
    // keeps it.
    uint32_t withdraw(uint32_t amount)
    {
        const uint32_t taken = amount < m_amount ? amount : m_amount;
        if (!m_frozen)
            m_amount -= taken;
        return taken;
    }

    // The amount enters the checksum the same way it is saved.
    void crc(Xfer& xfer) override { this->xfer(xfer); }
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    uint32_t m_amount = 0;
    int32_t m_ownerIndex = 0;
    bool m_frozen = false;
};

// The global data's DefaultStartingCash as money (0 while there is no global data), owner index 0,
// not frozen.
Money defaultStartingMoney();

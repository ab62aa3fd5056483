#pragma once
// A player's cash, as far as the game setup record carries it: the amount, the owning player's
// index, the test aid's frozen flag and who hears of deposits. Deposits and withdrawals come with the
// players.
//
// Saved as version 1 and the amount; the owner index, the frozen flag and the listener are not saved
// (the owner's set-up restores them).

#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

// Told of every deposit of more than 0 (the owner's academy statistics).
class MoneyDepositListener {
public:
    virtual void noteDeposit() = 0;

protected:
    ~MoneyDepositListener() = default;
};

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
    // Adds the amount and tells the listener (0 changes nothing).
    void deposit(uint32_t amount)
    {
        if (amount == 0)
            return;
        m_amount += amount;
        if (m_depositListener != nullptr)
            m_depositListener->noteDeposit();
    }
    // Null for none; not saved and not copied with the amount's owner.
    void setDepositListener(MoneyDepositListener* listener) { m_depositListener = listener; }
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
    MoneyDepositListener* m_depositListener = nullptr;
};

// The global data's DefaultStartingCash as money (0 while there is no global data), owner index 0,
// not frozen.
Money defaultStartingMoney();

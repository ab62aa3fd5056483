#pragma once
// Test aids, minimal form: the switch-on state (-testhilfen, -testhilfenAblauf or the setting
// General.TestAids "yes"), the player flag bits, and the hand-over of the twenty test-aid key
// messages. The actions themselves, the overlay and MSG_TEST_AID come with the game logic and the
// in-game interface.

#include <cstdint>
#include <vector>

// Bits of a player's test-aid flags.
enum TestAidFlag : uint8_t {
    TEST_AID_MONEY_FROZEN = 1,
    TEST_AID_UNLIMITED_POWER = 2,
    TEST_AID_INSTANT_BUILD = 4,
    TEST_AID_NO_COOLDOWN = 8,
    TEST_AID_INVULNERABLE = 16,
    TEST_AID_MAP_REVEALED = 32,
};

// The test-aid key messages MSG_META_TEST_AID_MENU .. MSG_META_TEST_AID_WIN.
inline constexpr int FirstTestAidMessage = 133;
inline constexpr int LastTestAidMessage = 152;

// A player's special powers run without cooldown (flag bit 8); false for no player.
inline bool hasNoCooldownTestAidFlags(const uint8_t* playerFlags)
{
    return playerFlags != nullptr && (*playerFlags & TEST_AID_NO_COOLDOWN) != 0;
}

class TestAids {
public:
    bool isActive() const { return m_active; }
    // Switching off drops the actions not yet stepped.
    void setActive(bool active)
    {
        m_active = active;
        if (!active)
            m_started.clear();
    }

    // True for the twenty test-aid messages: while active their action is started (queued for the
    // next frame step); while off they are taken and dropped. False and nothing happens for any
    // other message type.
    bool handleTestAidMessage(int messageType);

    // Per-frame step, run by the client update after the window manager: nothing unless active.
    // Returns the actions started since the last step, in order.
    std::vector<int> frameStep();

private:
    bool m_active = false;
    std::vector<int> m_started;
};

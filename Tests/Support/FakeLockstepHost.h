/*
 * Stands in for the game around the lockstep network code: queries are answered from public fields
 * the test sets, and notifications become text lines. The menu, the interface and the lobby hold a
 * reference to the host's one `calls` vector, so lines from different targets keep their relative
 * order. The disconnect menu exists only between its creation and destruction, while the other two
 * targets live as long as the host and are merely hidden by flags.
 */
#pragma once
// A LockstepHost for tests: its targets (in-game interface, disconnect menu, lobby) can each be
// present or absent, and everything they receive is written as one line to `calls`. Label texts
// are "<label>" followed by the format the test set for the label.

#include "GameEngine/Network/LockstepHost.h"
#include "Tests/Support/FakeClock.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tests {

inline std::string narrow(const UnicodeString& text)
{
    // Works per UTF-16 unit: a character outside ASCII becomes '?', and one stored as a surrogate
    // pair becomes two.
    std::string out;
    for (const char16_t* c = text.str(); *c != 0; ++c)
        out += *c < 0x80 ? char(*c) : '?';
    return out;
}

class FakeLockstepHost : public LockstepHost {
public:
    struct Menu final : LockstepDisconnectMenu {
        explicit Menu(std::vector<std::string>& calls) : calls(calls) {}
        bool isScreenVisible() const override { return visible; }
        void showScreen() override { visible = true, calls.push_back("menu show"); }
        void hideScreen() override { visible = false, calls.push_back("menu hide"); }
        void hidePacketRouterTimeout() override { calls.push_back("menu hide router timeout"); }
        void playerLeft(int row, const UnicodeString& name) override { add("menu left", row, name); }
        void addChatText(const UnicodeString& line) override { calls.push_back("menu chat " + narrow(line)); }
        void setPlayerName(int row, const UnicodeString& name) override { add("menu name", row, name); }
        void setPlayerVotes(int row, int32_t votes) override { add("menu votes", row, votes); }
        void setPlayerTimeout(int row, int32_t ms) override { add("menu timeout", row, ms); }
        // Both overloads write what, row and value separated by spaces, so three votes for row 2
        // read "menu votes 2 3".
        void add(const char* what, int row, const UnicodeString& name)
        {
            calls.push_back(std::string(what) + " " + std::to_string(row) + " " + narrow(name));
        }
        void add(const char* what, int row, int32_t value)
        {
            calls.push_back(std::string(what) + " " + std::to_string(row) + " " + std::to_string(value));
        }
        // Refers to the host's log, so lines recorded by a menu remain after that menu is
        // destroyed.
        std::vector<std::string>& calls;
        bool visible = false;
    };
    struct Interface final : LockstepMessageTarget {
        explicit Interface(std::vector<std::string>& calls) : calls(calls) {}
        void message(const UnicodeString& text) override { calls.push_back("message " + narrow(text)); }
        void messagePlain(const UnicodeString& text) override { calls.push_back("plain " + narrow(text)); }
        void messageColor(const UnicodeString& text, float r, float g, float b) override
        {
            char colour[64];
            // Four fixed decimals make the line predictable for exact comparison: 1, 0.5 and 0
            // give "1.0000 0.5000 0.0000".
            std::snprintf(colour, sizeof(colour), "%.4f %.4f %.4f", r, g, b);
            calls.push_back("color " + narrow(text) + " " + colour);
        }
        void populateDiplomacyPlayerList() override { calls.push_back("diplomacy"); }
        std::vector<std::string>& calls;
    };
    struct Lobby final : LockstepLobbyChat {
        explicit Lobby(std::vector<std::string>& calls) : calls(calls) {}
        void addChatLine(const UnicodeString& name, int32_t color, const UnicodeString& line, int32_t kind) override
        {
            calls.push_back("lobby " + narrow(name) + " " + std::to_string(color) + " " + narrow(line) + " " +
                            std::to_string(kind));
        }
        std::vector<std::string>& calls;
    };

    // Dereferenced without a check, so a test that swaps the clock must leave a non-null pointer
    // that outlives its use.
    Os::Clock& clock() override { return *clockInUse; }
    uint32_t logicFrame() const override { return frame; }
    int localSlot() override { return local; }
    MessageStream* messageStream() override { return nullptr; }
    CommandList* commandList() override { return nullptr; }
    GameInfo* gameInfo() override { return nullptr; }
    std::optional<LockstepSetupSlot> setupSlot(int slot) override
    {
        // Uses find rather than operator[], so asking about an unset slot gives nullopt and does
        // not add an entry. The caller gets a copy, and later edits to the map do not reach it.
        const auto found = slots.find(slot);
        return found == slots.end() ? std::nullopt : std::optional<LockstepSetupSlot>(found->second);
    }
    std::optional<LockstepPlayer> slotPlayer(int slot) override
    {
        const auto found = players.find(slot);
        return found == players.end() ? std::nullopt : std::optional<LockstepPlayer>(found->second);
    }
    bool localPlayerInPlay() override { return localInPlay; }
    UnicodeString networkPlayerName(int slot) override
    {
        UnicodeString name;
        // Built from the slot number alone, whether or not `players` has that slot: slot 3 is
        // "P3".
        name.format(u"P%d", slot);
        return name;
    }
    void setLoadProgress(int slot, int32_t percent) override
    {
        calls.push_back("progress " + std::to_string(slot) + " " + std::to_string(percent));
    }
    void setPlayerLoaded(int slot) override { calls.push_back("loaded " + std::to_string(slot)); }
    void stopWaitingForLoad() override { calls.push_back("stop load wait"); }
    RecorderClass* recorder() override { return nullptr; }
    void markReplayDisconnect(int slot) override { calls.push_back("replay disconnect " + std::to_string(slot)); }
    void reportCRCMismatch() override { calls.push_back("crc mismatch"); }
    float displayFrameRate() override { return 30.0f; }
    const LockstepNetworkSettings& networkSettings() override { return settings; }
    UnicodeString fetchText(const char* label) override
    {
        const auto found = formats.find(label);
        UnicodeString text;
        // The test's format goes in as an argument, not as part of the format string, so its own
        // placeholders survive for the caller to fill in. A label "A" with format "%d" gives
        // "<A>%d"; with none set it gives "<A>".
        text.format(u"<%hs>%hs", label, found == formats.end() ? "" : found->second.c_str());
        return text;
    }
    void playSound(const char* eventName) override { calls.push_back(std::string("sound ") + eventName); }
    LockstepMessageTarget* inGameInterface() override { return withInterface ? &interfaceTarget : nullptr; }
    // The test's own screen wins over the recording menu, and with neither the result is null. The
    // menu's address points inside the optional, so it is valid only until the menu is destroyed.
    LockstepDisconnectMenu* disconnectMenu() override { return screen != nullptr ? screen : menu ? &*menu : nullptr; }
    LockstepDisconnectMenu* createDisconnectMenu() override
    {
        // An existing menu is kept, along with its visible state, and a test's own screen stops a
        // recording menu from being made. With `canMakeMenu` false and nothing present, the caller
        // gets null.
        if (canMakeMenu && !menu && screen == nullptr)
            menu.emplace(calls);
        return disconnectMenu();
    }
    // Writes no line to `calls` and leaves `screen` alone, so a test's own screen is still handed
    // out afterwards. A menu created later starts hidden.
    void destroyDisconnectMenu() override { menu.reset(); }
    LockstepLobbyChat* lobby() override { return withLobby ? &lobbyTarget : nullptr; }

    // Declared ahead of the menu and the targets that refer to it, so it is built before them and
    // destroyed after them.
    std::vector<std::string> calls;
    FakeClock ownClock;
    // Points into this same object by default, as the targets' references do, so a host should
    // stay where it was built and not be copied.
    Os::Clock* clockInUse = &ownClock;
    uint32_t frame = 0;
    int local = 0;
    std::map<int, LockstepSetupSlot> slots;
    std::map<int, LockstepPlayer> players;
    bool localInPlay = true;
    LockstepNetworkSettings settings;
    // Keyed by label; the value is appended after the bracketed label when that text is fetched.
    std::map<std::string, std::string> formats;
    bool withInterface = true;
    bool withLobby = true;
    bool canMakeMenu = true;
    // Empty at the start, so there is no disconnect menu until one is asked for.
    std::optional<Menu> menu;
    // A disconnect screen of the test's own, handed out in place of the recording menu (not owned).
    LockstepDisconnectMenu* screen = nullptr;
    Interface interfaceTarget{calls};
    Lobby lobbyTarget{calls};
};

} // namespace Tests

/*
 * Runs the in-game chat line: it opens and closes the chat window, sends the typed line to the
 * chosen players, and handles the "/remove" and "/kick" commands that vote on removing a player.
 * The functions share the one ChatState behind chat(). Enter in the entry arrives at
 * InGameChatSystem, which calls sendInGameChat; that sends the line and closes the chat. Closing
 * hides the window and keeps its text, so the next opening shows the same window again;
 * destroyInGameChat or forgetInGameChat must clear the plain window pointers when the windows go.
 */
#include "GameEngine/GameClient/InGameChat.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/LanguageFilter.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* LAYOUT_FILE = "InGameChat.wnd";
constexpr const char* ENTRY_NAME = "InGameChat.wnd:TextEntryChat";
constexpr const char* LABEL_NAME = "InGameChat.wnd:StaticTextChatType";
constexpr const char* CLEAR_NAME = "InGameChat.wnd:ButtonClear";
// recipientMask gives each slot one bit of a uint8_t, so more than 8 slots would need a wider
// mask.
constexpr int32_t PLAYER_SLOTS = 8;

// The entry and label are looked up by name after loading and may be null although the window is
// there. keptLine carries unsent text from a close to the next opening, and justSent makes the
// next sendInGameChat call do nothing.
struct ChatState {
    GameWindow* window = nullptr;
    GameWindow* entry = nullptr;
    GameWindow* label = nullptr;
    int32_t recipients = INGAME_CHAT_EVERYONE;
    UnicodeString keptLine;
    bool justSent = false;
};

ChatState& chat()
{
    static ChatState state;
    return state;
}

GameWindow* findWindow(const char* name)
{
    if (TheWindowManager == nullptr || TheNameKeyGenerator == nullptr)
        return nullptr;
    return TheWindowManager->getWindowById(nullptr, TheNameKeyGenerator->nameToKey(name));
}

UnicodeString text(const char* label)
{
    return TheGameText != nullptr ? TheGameText->lookUp(label) : UnicodeString();
}

uint32_t logicFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0u;
}

void showMessage(const UnicodeString& line)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->message(line, logicFrame());
}

bool replayPlays()
{
    return TheGameLogic != nullptr && TheGameLogic->getGameMode() == GAME_REPLAY;
}

Player* localPlayer()
{
    return ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
}

// The player of the side "player<slot>"; null when none.
Player* slotPlayer(int32_t slot)
{
    if (ThePlayerList == nullptr)
        return nullptr;
    char name[16];
    // Slot and player are matched by name, not by position in the player list: slot 3 looks for
    // "player3".
    std::snprintf(name, sizeof(name), "player%d", static_cast<int>(slot));
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i)
        if (Player* player = ThePlayerList->getNthPlayer(i); player != nullptr && player->getPlayerName() == name)
            return player;
    return nullptr;
}

void showLabel()
{
    ChatState& state = chat();
    if (state.label == nullptr)
        return;
    const Player* local = localPlayer();
    const char* label = state.recipients == INGAME_CHAT_ALLIES   ? "Chat:Allies"
                        : local != nullptr && !local->isInPlay() ? "Chat:Observers"
                                                                 : "Chat:Everyone";
    // Held in a local because the message passes its address, which must stay valid during the
    // call.
    const UnicodeString shown = text(label);
    if (TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(state.label, WMSG_SET_TEXT, pointerParameter(&shown), 0);
}

// Another slot of the game setup holds a human player.
bool anotherHumanPlays()
{
    if (TheGameInfo == nullptr)
        return false;
    const int local = TheGameInfo->getLocalSlot();
    for (int slot = 0; slot < PLAYER_SLOTS; ++slot)
        if (const GameSlot* info = TheGameInfo->slotAt(slot); slot != local && info != nullptr && info->isHumanPlayer())
            return true;
    return false;
}

uint8_t recipientMask(int32_t recipients)
{
    const Player* local = localPlayer();
    if (local == nullptr)
        return 0;
    // Bit n stands for slot n: chosen players in slots 0 and 2 give binary 101, which is 5.
    uint8_t mask = 0;
    for (int32_t slot = 0; slot < PLAYER_SLOTS; ++slot) {
        const Player* player = slotPlayer(slot);
        if (player == nullptr)
            continue;
        bool chosen;
        if (recipients == INGAME_CHAT_ALLIES) {
            // The alliance must hold in both directions; a one-sided one does not count. The local
            // player is always among the allies.
            chosen = player == local || (player->relationWithTeam(local->getDefaultTeam()) == ALLIES &&
                                         local->relationWithTeam(player->getDefaultTeam()) == ALLIES);
        } else {
            // For everyone, a slot without setup information is left out just like a muted one.
            const GameSlot* info = TheGameInfo != nullptr ? TheGameInfo->slotAt(slot) : nullptr;
            chosen = info != nullptr && !info->isMuted();
        }
        if (chosen)
            mask = static_cast<uint8_t>(mask | (1u << slot));
    }
    return mask;
}

// The 8-bit form of a line (characters above 127 become '?').
std::string narrow(const UnicodeString& line)
{
    std::string out;
    // One byte is written per unit, so positions in the result match those in the wide line.
    for (const char16_t* at = line.str(); at != nullptr && *at != 0; ++at)
        out.push_back(*at < 128 ? static_cast<char>(*at) : '?');
    return out;
}

bool sameNoCase(const UnicodeString& a, const UnicodeString& b)
{
    const char16_t* x = a.str();
    const char16_t* y = b.str();
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    // Just A to Z are folded; other letters must be equal as they stand. The loop stops at the end
    // of the shorter text, and the last test is true when both end there, so "Ann" does not match
    // "Anna".
    for (; *x != 0 && *y != 0; ++x, ++y)
        if (lower(*x) != lower(*y))
            return false;
    return *x == *y;
}

} // namespace

void openInGameChat()
{
    ChatState& state = chat();
    // (A disconnect screen would keep the chat closed too; the client has none yet.)
    if (replayPlays() || (TheInGameUI != nullptr && TheInGameUI->isQuitMenuVisible()))
        return;
    if (state.window != nullptr) {
        state.window->hide(false);
        state.window->enable(true);
        if (state.entry != nullptr) {
            state.entry->hide(false);
            state.entry->enable(true);
            // Puts back what closeInGameChat saved; the copy is then emptied, as the entry holds
            // the text again.
            textEntryPut(state.entry, state.keptLine);
        }
        state.keptLine = UnicodeString();
    } else {
        if (TheWindowManager == nullptr)
            return;
        state.window = TheWindowManager->loadWindowFile(AsciiString(LAYOUT_FILE));
        if (state.window == nullptr)
            return;
        // The children can be found by name just after the layout has been loaded.
        state.entry = findWindow(ENTRY_NAME);
        if (state.entry != nullptr)
            textEntryPut(state.entry, UnicodeString());
        state.label = findWindow(LABEL_NAME);
    }
    if (state.entry != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(state.entry);
    // Each opening goes back to everyone, so a caller that wants allies must call
    // setInGameChatType after this, not before.
    setInGameChatType(INGAME_CHAT_EVERYONE);
}

void sendInGameChat()
{
    ChatState& state = chat();
    // Swallows the first call after a send. Without it, an Enter reported a second time would
    // reopen the chat that was just closed.
    if (state.justSent) {
        state.justSent = false;
        return;
    }
    if (replayPlays() || !anotherHumanPlays())
        return;
    if (!isInGameChatOpen()) {
        openInGameChat();
        return;
    }
    UnicodeString line = state.entry != nullptr ? textEntryContents(state.entry) : UnicodeString();
    line.trim();
    // runChatCommand also carries the command out; when it returns true the line must not go out
    // as chat.
    if (!line.isEmpty() && !runChatCommand(line)) {
        const uint8_t mask = recipientMask(state.recipients);
        if (TheLanguageFilter != nullptr)
            TheLanguageFilter->filterText(line);
        if (TheNetwork != nullptr)
            TheNetwork->sendChat(line, mask);
    }
    // Emptied before closing, because closeInGameChat copies the entry into keptLine and the sent
    // line would come back at the next opening.
    if (state.entry != nullptr)
        textEntryPut(state.entry, UnicodeString());
    closeInGameChat();
    state.justSent = true;
}

void setInGameChatType(int32_t recipients)
{
    chat().recipients = recipients == INGAME_CHAT_ALLIES ? INGAME_CHAT_ALLIES : INGAME_CHAT_EVERYONE;
    showLabel();
}

int32_t inGameChatType()
{
    return chat().recipients;
}

void closeInGameChat()
{
    ChatState& state = chat();
    if (state.entry != nullptr) {
        state.keptLine = textEntryContents(state.entry);
        state.entry->hide(true);
        state.entry->enable(false);
    }
    if (state.window != nullptr) {
        state.window->hide(true);
        state.window->enable(false);
    }
    // Focus is dropped just when the entry still holds it, so focus that has moved elsewhere is
    // left alone.
    if (TheWindowManager != nullptr && state.entry != nullptr && TheWindowManager->getFocus() == state.entry)
        TheWindowManager->setFocus(nullptr);
}

bool isInGameChatOpen()
{
    const ChatState& state = chat();
    return state.window != nullptr && !state.window->isHidden();
}

void destroyInGameChat()
{
    ChatState& state = chat();
    if (state.window != nullptr && TheWindowManager != nullptr)
        TheWindowManager->winDestroy(state.window);
    forgetInGameChat();
}

void forgetInGameChat()
{
    ChatState& state = chat();
    // Drops the pointers without destroying anything, which suits windows that are already gone.
    // The next opening then loads the layout again.
    state.window = state.entry = state.label = nullptr;
    state.keptLine = UnicodeString();
}

bool runChatCommand(const UnicodeString& line)
{
    const std::string narrowLine = narrow(line);
    if (narrowLine.empty() || narrowLine[0] != '/' || TheNetwork == nullptr)
        return false;
    const std::size_t blank = narrowLine.find(' ');
    // For "/kick Ann" blank is 5, so four characters from position 1 give "kick". Without a blank
    // the whole rest of the line is the word.
    std::string word = narrowLine.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (word != "remove" && word != "kick")
        return false;
    UnicodeString rest;
    if (blank != std::string::npos) {
        // The name is cut from the wide line, because narrow() has turned characters above 127
        // into '?'. It still starts with the blank, which requestPlayerRemoval trims; a bare
        // "/kick" passes an empty name and so shows the usage text.
        const std::u16string all(line.str());
        const std::size_t wideBlank = all.find(u' ');
        if (wideBlank != std::u16string::npos)
            rest = UnicodeString(all.substr(wideBlank).c_str());
    }
    requestPlayerRemoval(rest);
    return true;
}

void requestPlayerRemoval(const UnicodeString& name)
{
    UnicodeString wanted = name;
    wanted.trim();
    if (wanted.isEmpty()) {
        showMessage(text("ORV:RemoveUsage"));
        return;
    }
    if (TheNetwork != nullptr) {
        const int32_t local = TheNetwork->getLocalPlayerSlot();
        for (int32_t slot = 0; slot < PLAYER_SLOTS; ++slot) {
            // The local slot is passed over, so a player's own name ends in the unknown message
            // unless another player shares it. The first match decides, and later slots with the
            // same name are not looked at.
            if (slot == local || !TheNetwork->isPlayerConnected(slot) ||
                !sameNoCase(TheNetwork->getPlayerName(slot), wanted))
                continue;
            if (!TheNetwork->voteToRemovePlayer(slot))
                showMessage(UnicodeString().format(text("ORV:RemoveRefused"), wanted));
            return;
        }
    }
    showMessage(UnicodeString().format(text("ORV:RemoveUnknown"), wanted));
}

WindowMsgHandledType InGameChatInput(GameWindow*, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    if (message != WMSG_KEY)
        return MSG_IGNORED;
    // Acts on the key going down and not on its release. Esc sends nothing, and closing keeps the
    // typed line.
    if (data1 == KEY_ESC && (data2 & KEY_BIT_DOWN) != 0)
        closeInGameChat();
    return MSG_HANDLED; // keys typed into the chat never reach the game
}

WindowMsgHandledType InGameChatSystem(GameWindow*, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    switch (message) {
    case WMSG_INPUT_FOCUS:
        // The answer goes back through the bool that data2 points to; it is left untouched when
        // data1 is 0.
        if (data1 != 0)
            if (bool* accepted = parameterPointer<bool>(data2))
                *accepted = true;
        return MSG_HANDLED;
    case WMSG_SELECTED: {
        const GameWindow* button = parameterPointer<GameWindow>(data1);
        // The clear button is known by its id, which is the key generated from its layout name.
        if (button == nullptr || TheNameKeyGenerator == nullptr ||
            button->getId() != static_cast<int32_t>(TheNameKeyGenerator->nameToKey(CLEAR_NAME)))
            return MSG_IGNORED;
        ChatState& state = chat();
        if (state.entry != nullptr)
            textEntryPut(state.entry, UnicodeString());
        // The saved line is emptied too, so cleared text cannot return at a later opening.
        state.keptLine = UnicodeString();
        return MSG_HANDLED;
    }
    case WMSG_FOCUS_CHANGED: return MSG_HANDLED;
    case WMSG_ENTRY_DONE: sendInGameChat(); return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

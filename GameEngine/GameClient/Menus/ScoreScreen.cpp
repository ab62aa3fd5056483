/*
 * Fills and runs the screen shown after a game: score rows per player or per side group, the local
 * player's skirmish statistics, the campaign outcome with its movie and mission save, and the
 * buttons that leave or go on. ScoreScreenInit resets one shared ScoreScreenState, finds the
 * windows, picks the mode from the game logic and fills the rows at once, but leaves the campaign
 * result to the next ScoreScreenUpdate, behind a blank layout. The row code reads mode and
 * singlePlayerNames, so both must be set before it runs. ScoreScreenSystem acts on button and chat
 * messages, and ScoreScreenInput turns Escape into a press of OK. ScoreScreenShutdown drops the
 * blank layout and a waiting result; Continue calls it directly before the next mission starts.
 */
#include "GameEngine/GameClient/Menus/ScoreScreen.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/Menus/MainMenu.h"
#include "GameEngine/GameClient/Menus/ReplayMenu.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameClient/Video/VideoStream.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/System/WatchdogSuspension.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"
#include "GameEngine/Settings/Accessors/SkirmishStats.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Rows 0 to 7 match both the names player0 to player7 looked up in showMultiplayerRows and the
// digit that ends the row windows' names, so a higher count also needs more windows in the layout.
constexpr int32_t ScoreRowCount = 8;
// Shared by scoreNumbersOf, ScoreRow::numbers and the NumberNames table in ScoreScreenInit. A
// further statistic has to be added to all of them at the same position.
constexpr int32_t ScoreNumberCount = 7;
constexpr const char* ScoreShowGroup = "ScoreScreenShow";
constexpr const char* BlankLayoutFile = "Menus/BlankWindow.wnd";
constexpr int32_t ChatNormal = 0;
constexpr int32_t ChatEmote = 1;
// A final movie that never reports its end stops after this long (two hours of frames at 30 a
// second would be far longer than any campaign ending).
constexpr uint32_t FinalMovieCapMs = 10 * 60 * 1000;

// Chosen once per showing in ScoreScreenInit. It decides whether statistics are recorded, whether
// advice is worked out and whether Continue may start a mission.
enum ScoreScreenMode : int32_t {
    SCORE_MODE_CAMPAIGN = 0,
    SCORE_MODE_SKIRMISH = 1,
    SCORE_MODE_LAN = 2,
    SCORE_MODE_REPLAY = 4,
};

// The windows of one line of the table, borrowed from the layout. A pointer may be null, so the
// row code tests each before using it.
struct ScoreRow {
    GameWindow* player = nullptr;
    GameWindow* observer = nullptr;
    std::array<GameWindow*, ScoreNumberCount> numbers{};
    GameWindow* winner = nullptr;
};

// One showing's worth of state. The window pointers are borrowed and must not be used after their
// layout is gone; blank is owned here and freed by deleteBlankLayout.
struct ScoreScreenState {
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* buttonOk = nullptr;
    GameWindow* buttonContinue = nullptr;
    GameWindow* buttonSaveReplay = nullptr;
    GameWindow* buttonBuddy = nullptr;
    GameWindow* buttonEmote = nullptr;
    GameWindow* textEntryChat = nullptr;
    GameWindow* chatList = nullptr;
    GameWindow* chatBorder = nullptr;
    GameWindow* adviceList = nullptr;
    GameWindow* warSchool = nullptr;
    GameWindow* saveComplete = nullptr;
    GameWindow* mainBackdrop = nullptr;
    GameWindow* bigPortrait = nullptr;
    GameWindow* challengeText = nullptr;
    GameWindow* generalRemarks = nullptr;
    GameWindow* gadgetParent = nullptr;
    std::array<ScoreRow, ScoreRowCount> rows{};

    int32_t mode = SCORE_MODE_SKIRMISH;
    // Stays set until an update finds TheGameInfo, so the music is requested at most once per
    // showing.
    bool musicPending = false;
    // Set by a campaign Init and taken by the next update, which runs the result once.
    bool campaignResultPending = false;
    // Makes showPlayerRow write the general label GUI:Player in place of the player's display
    // name.
    bool singlePlayerNames = false;
    // True when the recorder was still recording at Init. setScoreScreenButtonsEnabled consults
    // it, so enabling the buttons again does not open up saving when there was no recording.
    bool canSaveReplay = false;
    // No mission follows the one just won, so Continue leaves the screen instead of starting a
    // map.
    bool campaignFinished = false;
    // Set by Continue while the campaign goes on. Init, a press of another button or
    // clearScoreScreenContinuePending resets it.
    bool continuePending = false;
    bool up = false;
    WindowLayout* blank = nullptr;
    AsciiString lastReplayName;
};

ScoreScreenState& scoreScreen()
{
    // Created on the first call and kept until the program ends. Values outlive a shutdown, so
    // scoreScreenLastReplayName still answers between two showings, until the next Init resets
    // everything.
    static ScoreScreenState state;
    return state;
}

// The statistics of one player, or the sums of a side group: the seven numbers in their row order.
using ScoreNumbers = std::array<int32_t, ScoreNumberCount>;

// The order is a contract with NumberNames in ScoreScreenInit: position 0 lands in the UnitsBuilt
// window and position 6 in Resources. Swapping two entries here would show them under the wrong
// headings.
ScoreNumbers scoreNumbersOf(GamePlayer& player)
{
    ScoreKeeper& keeper = player.getScoreKeeper();
    return {keeper.getUnitsBuilt(),     keeper.getUnitsLost(),     keeper.totalUnitsDestroyed(),
            keeper.getBuildingsBuilt(), keeper.getBuildingsLost(), keeper.totalBuildingsDestroyed(),
            keeper.getMoneyEarned()};
}

PlayerList* scorePlayers()
{
    return ThePlayerList;
}

// A non-null result implies that the player list exists, which showSinglePlayerRows relies on when
// it uses the list without another test.
GamePlayer* scoreLocalPlayer()
{
    PlayerList* players = scorePlayers();
    return players != nullptr ? gamePlayerOf(players->getLocalPlayer()) : nullptr;
}

const Image* scoreImageNamed(const AsciiString& name)
{
    if (name.isEmpty() || TheMappedImageCollection == nullptr)
        return nullptr;
    return static_cast<const ImageCollection*>(TheMappedImageCollection)->findImageByName(name);
}

void hideWindow(GameWindow* window, bool hidden)
{
    if (window != nullptr)
        window->hide(hidden);
}

void hideWindows(std::initializer_list<GameWindow*> windows)
{
    for (GameWindow* window : windows)
        hideWindow(window, true);
}

// A null image leaves the window as it was, picture and status alike, so callers can pass the
// result of a failed lookup straight in.
void setWindowImage(GameWindow* window, const Image* image)
{
    if (window == nullptr || image == nullptr)
        return;
    window->setEnabledImage(0, image);
    window->setStatus(WIN_STATUS_IMAGE);
}

UnicodeString numberText(int32_t value)
{
    return UnicodeString().format(u"%d", value);
}

void showNumbers(ScoreRow& row, const ScoreNumbers& numbers, Color colour)
{
    for (int32_t i = 0; i < ScoreNumberCount; ++i) {
        GameWindow* window = row.numbers[static_cast<std::size_t>(i)];
        if (window == nullptr)
            continue;
        setGadgetText(window, numberText(numbers[static_cast<std::size_t>(i)]));
        // Text and border colour are set together, so the present border colour is read and handed
        // back to keep it unchanged.
        window->setEnabledTextColors(colour, window->getEnabledTextBorderColor());
        window->hide(false);
    }
}

void showSideIcon(ScoreRow& row, const GamePlayer& player)
{
    if (row.winner == nullptr)
        return;
    row.winner->hide(false);
    // Without a faction or a matching image the icon window is still shown, with whatever picture
    // it already has.
    if (const PlayerTemplate* faction = player.getPlayerTemplate())
        setWindowImage(row.winner, scoreImageNamed(faction->getSideIconImage()));
}

void hideRow(ScoreRow& row)
{
    hideWindows({row.player, row.observer, row.winner});
    for (GameWindow* window : row.numbers)
        hideWindow(window, true);
}

// ---- skirmish statistics ----

// The team of the slot, -1 for none.
bool sameTeam(const GameSlot& a, const GameSlot& b)
{
    // A slot without a team matches nobody, not even another slot without one: teams -1 and -1 are
    // opponents, teams 1 and 1 are allies.
    return a.getTeam() >= 0 && a.getTeam() == b.getTeam();
}

bool isOccupied(const GameSlot& slot)
{
    return slot.isHumanPlayer() || slot.isComputer();
}

// Calls the given marker once if at least one of the listed types was built, and stops at the
// first hit. Names the thing factory does not know are passed over.
void countSuperweapon(SkirmishStats& stats, ScoreKeeper& keeper, std::initializer_list<const char*> types,
                      void (SkirmishStats::*mark)())
{
    if (TheThingFactory == nullptr)
        return;
    for (const char* name : types) {
        const ThingTemplate* thing = TheThingFactory->findTemplateByName(AsciiString(name));
        if (thing != nullptr && keeper.countBuiltOfType(thing) > 0) {
            (stats.*mark)();
            return;
        }
    }
}

// Keeps the best result per map and difficulty: with 3 stored, a new 2 changes nothing and a new 4
// replaces it.
void raiseMapResult(SkirmishStats& stats, const std::string& map, int difficulty, int number)
{
    if (stats.getMapResult(map, difficulty) < number)
        stats.setMapResult(map, difficulty, number);
}

// Collects the honours of this win as bits and adds them in one call. It expects the win streak to
// be raised already, while previousLoyal is the count from before this game.
void addSkirmishHonors(SkirmishStats& stats, GamePlayer& player, int previousLoyal, const AsciiString& side)
{
    int honors = 0;
    // The streak includes the present win, so the fifth win in a row is the first to pass.
    if (stats.getWinStreak() > 4)
        honors |= 2;
    if (previousLoyal >= 20 && side == "America")
        honors |= 32;
    if (previousLoyal >= 20 && side == "China")
        honors |= 64;
    ScoreKeeper& keeper = player.getScoreKeeper();
    KindOfMaskType vehicle, aircraft, none;
    vehicle.set(KindOfMaskType::bitOf("VEHICLE"));
    aircraft.set(KindOfMaskType::bitOf("AIRCRAFT"));
    // The bounds are strict: 50 vehicles here and 20 aircraft below are the first counts that
    // pass.
    if (keeper.countBuiltByKindOf(vehicle, aircraft) > 49)
        honors |= 128;
    if (keeper.countBuiltByKindOf(aircraft, none) > 19)
        honors |= 256;
    if (previousLoyal >= 20 && side == "ZUV")
        honors |= 512;
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // The two time honours are nested. A win at frame 8000 earns both bits, one at frame 12000
    // only 0x8000, and one at frame 18000 neither.
    if (frame < 9000)
        honors |= 0x4000;
    if (frame < 18000)
        honors |= 0x8000;
    countSuperweapon(
        stats, keeper,
        {"ZUVScudStorm", "Boss_ZUVScudStorm", "Chem_ZUVScudStorm", "Slth_ZUVScudStorm", "Demo_ZUVScudStorm"},
        &SkirmishStats::setBuiltSCUD);
    countSuperweapon(stats, keeper,
                     {"AmericaParticleCannonUplink", "AirF_AmericaParticleCannonUplink",
                      "Lazr_AmericaParticleCannonUplink", "SupW_AmericaParticleCannonUplink",
                      "Boss_ParticleCannonUplink"},
                     &SkirmishStats::setBuiltPPC);
    countSuperweapon(stats, keeper,
                     {"ChinaNuclearMissileLauncher", "Boss_NuclearMissileLauncher", "Infa_ChinaNuclearMissileLauncher",
                      "Nuke_ChinaNuclearMissileLauncher", "Tank_ChinaNuclearMissileLauncher"},
                     &SkirmishStats::setBuiltNuke);
    // Reads the marks from the statistics and not from this game's score keeper, so the three
    // weapons need not all come from the same win. The calls above must run first for this game's
    // weapons to count.
    if (stats.hasBuiltNuke() && stats.hasBuiltPPC() && stats.hasBuiltSCUD())
        honors |= 0x20000;
    if (honors != 0)
        stats.addHonor(honors);
}

// A win alone against computers only: bit (hard opponents - 1) into "Challenge".
void addChallengeBit(SkirmishStats& stats, const GameInfo& setup, const GameSlot& local, const GamePlayer& player)
{
    if (player.isObserver())
        return;
    int opponents = 0;
    int hard = 0;
    for (int32_t i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = setup.slotAt(i);
        if (slot == nullptr || slot == &local)
            continue;
        // Another human in the game, ally or enemy, rules the bit out. A computer on the local
        // player's team does the same further down.
        if (slot->isHumanPlayer())
            return;
        if (!slot->isComputer())
            continue;
        if (sameTeam(*slot, local))
            return;
        ++opponents;
        if (slot->getState() == SLOT_BRUTAL_AI)
            ++hard;
    }
    // Three hard opponents among five give 1 << 2, so bit value 4 is joined to those already
    // earned. Easy and medium opponents do not prevent the bit, but without a hard one nothing is
    // set.
    if (opponents > 0 && hard >= 1 && hard <= 7)
        stats.setChallenge(stats.getChallenge() | (1u << (hard - 1)));
}

// Enters one skirmish into the stored statistics. showPlayerRow calls it while filling the local
// player's row, so filling that row twice in one showing would count the game twice.
void recordSkirmishStatistics(GamePlayer& player)
{
    const GameInfo* setup = TheGameInfo;
    const GameSlot* local = setup != nullptr ? setup->slotAt(setup->getLocalSlot()) : nullptr;
    if (setup == nullptr || local == nullptr)
        return;
    // Stays true when the local player has no opponent, including when no other slot is occupied.
    bool allAllied = true;
    for (int32_t i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = setup->slotAt(i);
        if (slot != nullptr && slot != local && isOccupied(*slot) && !sameTeam(*slot, *local))
            allAllied = false;
    }
    const bool won = TheVictoryConditions != nullptr && TheVictoryConditions->localSideWon();
    const bool lost = TheVictoryConditions != nullptr && TheVictoryConditions->localSideLost();
    // A game counts when there was an opponent and the outcome is known, or when the player is no
    // longer in play. Leaving the screen for an undecided game against opponents, with the player
    // still in play, records nothing.
    if (!((!allAllied && (won || lost)) || !player.isInPlay()))
        return;

    SkirmishStats stats;
    // Read before the count is updated below, since both the honours and the new count start from
    // the old value.
    const int previousLoyal = stats.getLoyalGames();
    const AsciiString side =
        player.getPlayerTemplate() != nullptr ? player.getPlayerTemplate()->getSide() : AsciiString();
    if (won) {
        stats.setWins(stats.getWins() + 1);
        // The streak must rise before the best streak and the honours are worked out, because both
        // read the new value.
        stats.setWinStreak(stats.getWinStreak() + 1);
        stats.setBestWinStreak(std::max(stats.getBestWinStreak(), stats.getWinStreak()));
        addSkirmishHonors(stats, player, previousLoyal, side);
        addChallengeBit(stats, *setup, *local, player);
        int easy = 0, medium = 0, hard = 0;
        for (int32_t i = 0; i < MAX_SLOTS; ++i) {
            const GameSlot* slot = setup->slotAt(i);
            if (slot == nullptr || !slot->isComputer() || sameTeam(*slot, *local))
                continue;
            easy += slot->getState() == SLOT_EASY_AI ? 1 : 0;
            medium += slot->getState() == SLOT_MED_AI ? 1 : 0;
            hard += slot->getState() == SLOT_BRUTAL_AI ? 1 : 0;
        }
        // Each level stores the opponents of at least that strength. Against two easy, one medium
        // and one hard computer, level 2 gets 4, level 3 gets 2 and level 4 gets 1. A level with
        // no opponent of its own kind is not touched.
        if (easy + medium + hard > 0) {
            const std::string map(setup->getMap().str());
            if (easy > 0)
                raiseMapResult(stats, map, 2, easy + medium + hard);
            if (medium > 0)
                raiseMapResult(stats, map, 3, medium + hard);
            if (hard > 0)
                raiseMapResult(stats, map, 4, hard);
        }
    } else {
        // Also reached when the player is out of play and the victory conditions report no win, so
        // whatever is recorded without a win counts as a loss and ends the streak.
        stats.setLosses(stats.getLosses() + 1);
        stats.setWinStreak(0);
    }
    // Counts repeat games with one side: after 12 with China, another China game gives 13, and a
    // game with a different side gives 0. The comparison needs the old house, so setLastHouse has
    // to come after it.
    stats.setLoyalGames(stats.getLastHouse() == side.str() ? previousLoyal + 1 : 0);
    stats.setLastHouse(side.str());
    stats.save();
}

// ---- rows ----

void showPlayerRow(ScoreRow& row, GamePlayer& player)
{
    // Fills a row for a playing participant. For the local player it also shows the advice and, in
    // a skirmish, records the statistics, so the call does more than draw.
    ScoreScreenState& state = scoreScreen();
    const Color colour = player.getPlayerColor();
    if (row.player != nullptr) {
        setGadgetText(row.player, state.singlePlayerNames ? menuText("GUI:Player") : player.getPlayerDisplayName());
        row.player->setEnabledTextColors(colour, row.player->getEnabledTextBorderColor());
        row.player->hide(false);
    }
    hideWindow(row.observer, true);
    showNumbers(row, scoreNumbersOf(player), colour);
    showSideIcon(row, player);
    // Advice and statistics belong to the person at this machine; the rows of the others are
    // finished here.
    if (!player.isLocalPlayer())
        return;
    if (state.adviceList != nullptr) {
        state.adviceList->hide(false);
        hideWindow(state.warSchool, false);
        AcademyAdviceInfo advice;
        // The advice is computed only in a skirmish, and its line is added only if the calculation
        // reports that it has some.
        if (state.mode == SCORE_MODE_SKIRMISH && player.getAcademyStats().calculateAcademyAdvice(&advice))
            listBoxAddText(state.adviceList, advice.text, static_cast<Color>(-1));
    }
    if (state.mode == SCORE_MODE_SKIRMISH)
        recordSkirmishStatistics(player);
}

// An observer has no results, so the number windows are hidden and the observer mark takes their
// place. The name gets a colour with all bits set instead of the player's own.
void showObserverRow(ScoreRow& row, GamePlayer& player)
{
    if (row.player != nullptr) {
        setGadgetText(row.player, player.getPlayerDisplayName());
        row.player->setEnabledTextColors(static_cast<Color>(-1), row.player->getEnabledTextBorderColor());
        row.player->hide(false);
    }
    hideWindow(row.observer, false);
    for (GameWindow* window : row.numbers)
        hideWindow(window, true);
    showSideIcon(row, player);
}

// Clears the unused tail of the table. With three rows filled, first is 3 and rows 3 to 7 are
// hidden.
void hideRowsFrom(int32_t first)
{
    for (int32_t r = std::max(first, 0); r < ScoreRowCount; ++r)
        hideRow(scoreScreen().rows[static_cast<std::size_t>(r)]);
}

// One row for each of player0 to player7 that exists, best score first. No more than eight can be
// found, so the row index stays inside the table.
void showMultiplayerRows()
{
    ScoreScreenState& state = scoreScreen();
    PlayerList* players = scorePlayers();
    if (scoreLocalPlayer() != nullptr && state.parent != nullptr) {
        setWindowImage(state.parent, scoreImageNamed(AsciiString("MutiPlayer_ScoreScreen")));
        // Set even if the image lookup failed and setWindowImage did nothing, because
        // scoreScreenParentDraw skips the picture when this status is missing.
        state.parent->setStatus(WIN_STATUS_IMAGE);
    }
    struct Entry {
        GamePlayer* player;
        int32_t number;
        int32_t score;
    };
    std::vector<Entry> found;
    for (int32_t i = 0; players != nullptr && TheNameKeyGenerator != nullptr && i < ScoreRowCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "player%d", static_cast<int>(i));
        if (GamePlayer* player = players->findPlayerByNameKey(TheNameKeyGenerator->nameToKey(name)))
            found.push_back({player, i, player->getScoreKeeper().calculateScore()});
    }
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        // Equal scores put the higher player number first: player0 with 500, player1 with 900 and
        // player2 with 500 appear as 1, 2, 0.
        return a.score != b.score ? a.score > b.score : a.number > b.number;
    });
    int32_t row = 0;
    for (const Entry& entry : found) {
        ScoreRow& windows = state.rows[static_cast<std::size_t>(row++)];
        if (entry.player->isObserver())
            showObserverRow(windows, *entry.player);
        else
            showPlayerRow(windows, *entry.player);
    }
    hideRowsFrom(row);
}

// The side a player is grouped under: its template's base side, else its side, "America" as "USA".
AsciiString groupSideOf(const GamePlayer& player)
{
    // The groups in showSinglePlayerRows compare with USA, China and ZUV exactly. The base side
    // wins so that variants of a side fall into the same group.
    const PlayerTemplate* faction = player.getPlayerTemplate();
    if (faction != nullptr && !faction->getBaseSide().isEmpty())
        return faction->getBaseSide();
    const AsciiString side = player.getSide();
    // The groups and their text labels use USA, so a player without a base side whose side is
    // America would otherwise match no group.
    if (side.compareNoCase("America") == 0)
        return AsciiString("USA");
    return side;
}

// Tells whether players may be left out through their score screen setting. A replay counts only
// if the recorded game was a single player one.
bool isCampaignOrItsReplay()
{
    const ScoreScreenState& state = scoreScreen();
    if (state.mode == SCORE_MODE_CAMPAIGN)
        return true;
    return state.mode == SCORE_MODE_REPLAY && TheRecorder != nullptr &&
           TheRecorder->getPlaybackGameMode() == GAME_SINGLE_PLAYER;
}

UnicodeString groupName(const AsciiString& side, bool allies)
{
    const char* kind = allies ? "Allies" : "Enemies";
    // Side USA with allies gives GUI:USAAllies. If the string files lack it, GUI:AmericaAllies is
    // tried; the other sides have no second label.
    const std::string label = std::string("GUI:") + side.str() + kind;
    bool found = false;
    UnicodeString text = TheGameText != nullptr ? TheGameText->lookUp(label.c_str(), &found) : UnicodeString();
    if (!found && side == "USA")
        text = menuText((std::string("GUI:America") + kind).c_str());
    return text;
}

// Row 0 shows the focus player alone. The others are summed by relation and side, allies first,
// with no row for an empty group. Two relations times three sides make six groups at most, so the
// table never needs more than rows 0 to 6.
void showSinglePlayerRows()
{
    ScoreScreenState& state = scoreScreen();
    PlayerList* players = scorePlayers();
    GamePlayer* focus = scoreLocalPlayer();
    // With no local player, or one who only watches, the first human player in the list becomes
    // the focus. If there is none, the whole table is hidden.
    if (players != nullptr && (focus == nullptr || focus->isObserver())) {
        focus = nullptr;
        for (int32_t i = 0; i < ScoreKeeper::PLAYER_COUNT && focus == nullptr; ++i) {
            GamePlayer* player = players->playerAt(i);
            if (player != nullptr && player != players->getNeutralPlayer() && player->getPlayerType() == PLAYER_HUMAN)
                focus = player;
        }
    }
    if (focus == nullptr) {
        hideRowsFrom(0);
        return;
    }
    showPlayerRow(state.rows[0], *focus);
    if (const PlayerTemplate* faction = focus->getPlayerTemplate(); faction != nullptr && state.parent != nullptr) {
        setWindowImage(state.parent, scoreImageNamed(faction->getScoreScreenImage()));
        state.parent->setStatus(WIN_STATUS_IMAGE);
    }
    const bool skipExcluded = isCampaignOrItsReplay();
    int32_t row = 1;
    for (const bool allies : {true, false}) {
        for (const char* side : {"USA", "China", "ZUV"}) {
            ScoreNumbers sums{};
            GamePlayer* last = nullptr;
            for (int32_t i = 0; i < ScoreKeeper::PLAYER_COUNT; ++i) {
                GamePlayer* player = players->playerAt(i);
                if (player == nullptr || player == focus || groupSideOf(*player) != side)
                    continue;
                // The relation is asked from the other player towards the focus player's team.
                // Someone neutral fits neither pass and appears in no row.
                if (player->relationWithTeam(focus->getDefaultTeam()) != (allies ? ALLIES : ENEMIES))
                    continue;
                if (skipExcluded && !player->getListInScoreScreen())
                    continue;
                const ScoreNumbers numbers = scoreNumbersOf(*player);
                // Two allied China players with 10 and 15 units built share one row showing 25.
                for (std::size_t n = 0; n < sums.size(); ++n)
                    sums[n] += numbers[n];
                last = player;
            }
            if (last == nullptr || row >= ScoreRowCount)
                continue;
            ScoreRow& windows = state.rows[static_cast<std::size_t>(row++)];
            // A group has no colour of its own, so the last player found in it lends the row both
            // colour and side icon.
            const Color colour = last->getPlayerColor();
            if (windows.player != nullptr) {
                setGadgetText(windows.player, groupName(AsciiString(side), allies));
                windows.player->setEnabledTextColors(colour, windows.player->getEnabledTextBorderColor());
                windows.player->hide(false);
            }
            hideWindow(windows.observer, true);
            showNumbers(windows, sums, colour);
            showSideIcon(windows, *last);
        }
    }
    hideRowsFrom(row);
}

// ---- campaign result ----

const GeneralPersona* missionOpponent()
{
    // Finds the opponent by comparing the mission's general name with each persona's name label.
    // Null means no match, and runCampaignResult then keeps the ordinary score table.
    const Mission* mission = TheCampaignManager != nullptr ? TheCampaignManager->currentMission() : nullptr;
    if (mission == nullptr || TheChallengeValdors == nullptr)
        return nullptr;
    for (int32_t i = 0; i < ChallengeValdors::PERSONA_COUNT; ++i)
        if (const GeneralPersona* persona = TheChallengeValdors->personaAt(i);
            persona != nullptr && persona->m_bioNameString == mission->m_generalName)
            return persona;
    return nullptr;
}

// Swaps the score table for a portrait, a title and the opponent's remark. It reads the current
// mission for the opponent's name, so it must run before the campaign manager steps to the next
// one.
void showChallengeResult(const Image* portrait, const char* titleLabel, const AsciiString& remarkLabel,
                         const AsciiString& sound)
{
    ScoreScreenState& state = scoreScreen();
    const Mission* mission = TheCampaignManager != nullptr ? TheCampaignManager->currentMission() : nullptr;
    hideWindows({state.mainBackdrop, state.gadgetParent});
    hideWindow(state.challengeText, false);
    hideWindow(state.generalRemarks, false);
    hideWindow(state.bigPortrait, false);
    setWindowImage(state.parent, scoreImageNamed(AsciiString("ValdorsChallengeWinLoss")));
    setWindowImage(state.bigPortrait, portrait);
    const UnicodeString opponent = mission != nullptr ? menuText(mission->m_generalName.str()) : UnicodeString();
    // The title's text comes from the string files: it is only ever a checked format.
    setGadgetText(state.challengeText, UnicodeString().format(menuText(titleLabel), opponent));
    setGadgetText(state.generalRemarks, menuText(remarkLabel.str()));
    if (TheAudio != nullptr && !sound.isEmpty())
        TheAudio->addAudioEvent(AudioEventRTS(sound));
}

// The campaign's key and honour for a finished campaign: none for a campaign of another name.
void recordCampaignFinished(const Campaign& campaign, int32_t difficulty)
{
    // The compared names ignore case. An unknown campaign returns before the save, so nothing is
    // written for it.
    SkirmishStats stats;
    const AsciiString& name = campaign.m_name;
    int challenge = -1;
    if (name.compareNoCase("USA") == 0) {
        stats.setUSACampaignDone(difficulty);
        stats.addHonor(2048);
    } else if (name.compareNoCase("China") == 0) {
        stats.setChinaCampaignDone(difficulty);
        stats.addHonor(4096);
    } else if (name.compareNoCase("ZUV") == 0) {
        stats.setZUVCampaignDone(difficulty);
        stats.addHonor(8192);
    } else if (std::sscanf(name.str(), "%*1[Cc]%*1[Hh]%*1[Aa]%*1[Ll]%*1[Ll]%*1[Ee]%*1[Nn]%*1[Gg]%*1[Ee]_%d",
                           &challenge) == 1 &&
               challenge >= 0 && challenge <= 8) {
        // The pattern reads the word challenge letter by letter in either case without storing it,
        // so sscanf counts just the number. CHALLENGE_3 gives 3, while Challenge_9 is outside 0 to
        // 8 and records nothing.
        stats.setChallengeCampaignDone(challenge, difficulty);
        stats.addHonor(0x100000);
    } else {
        return;
    }
    stats.save();
}

// Plays the movie full screen on the blank layout's first window; the main-thread watchdog rests
// and the global data's movie flag is set meanwhile. Ends at the stream's last frame, when the stream stops advancing, or at the cap.
void playFinalMovie(const AsciiString& name)
{
    // Blocks until the movie is over, pumping window messages and drawing by itself. Each early
    // return before the loop leaves the window without a buffer and closes the stream if it was
    // opened.
    ScoreScreenState& state = scoreScreen();
    if (TheVideoPlayer == nullptr || TheDisplay == nullptr)
        return;
    VideoStream* stream = TheVideoPlayer->open(name);
    if (stream == nullptr)
        return;
    std::unique_ptr<VideoBuffer> buffer = TheDisplay->createVideoBuffer();
    if (buffer == nullptr || stream->width() <= 0 || stream->height() <= 0 ||
        !buffer->allocate(static_cast<uint32_t>(stream->width()), static_cast<uint32_t>(stream->height()))) {
        stream->close();
        return;
    }
    GameWindow* screen = state.blank != nullptr ? state.blank->getFirstWindow() : nullptr;
    // The window gets a plain pointer while this function keeps ownership, so the pointer has to
    // be taken back before the buffer is freed.
    if (screen != nullptr)
        screen->getInstanceData()->setVideoBuffer(buffer.get());
    {
        const WatchdogSuspension quiet;
        // Sets the flag on construction and clears it on destruction, so both ways out of the
        // loop, its condition and the breaks, leave it cleared.
        struct MovieFlag {
            MovieFlag() { set(true); }
            ~MovieFlag() { set(false); }
            static void set(bool on)
            {
                if (TheWritableGlobalData != nullptr)
                    TheWritableGlobalData->playingMovie = on;
            }
        } const flagged;
        const uint32_t start = currentTimeMs();
        Os::Clock& clock = engineClock();
        // With 100 frames the loop runs while the index is below 99. The time cap covers a stream
        // that reports neither its end nor progress.
        while (stream->frameIndex() < stream->frameCount() - 1 && !stream->isEndReached() &&
               Os::elapsedMilliseconds(currentTimeMs(), start) < FinalMovieCapMs) {
            if (TheGameEngine != nullptr)
                TheGameEngine->pumpWindowMessages();
            if (!stream->isFrameReady()) {
                // Gives up the processor until the next frame is due instead of spinning; the
                // messages are still pumped on each pass.
                clock.sleepMilliseconds(1);
                continue;
            }
            // While the application is in the background the stream moves on without decoding or
            // drawing, so the movie still reaches its end.
            if (TheGameEngine != nullptr && !TheGameEngine->isAppActive()) {
                if (!stream->frameNext())
                    break;
                continue;
            }
            stream->frameDecompress();
            stream->frameRender(buffer.get());
            // The result is kept and tested after drawing, so the frame just rendered is still
            // shown when the stream cannot go on.
            const bool more = stream->frameNext();
            if (TheWindowManager != nullptr)
                TheWindowManager->update();
            TheDisplay->draw();
            if (!more)
                break;
        }
    }
    // Must come before the reset, or the window would hold a pointer to a freed buffer and could
    // use it in a later draw.
    if (screen != nullptr)
        screen->getInstanceData()->setVideoBuffer(nullptr);
    buffer.reset();
    stream->close();
    // Whatever state decoding left in the floating point unit, the code that follows gets cleared
    // exception flags and rounding to nearest.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}

// The windows are destroyed before the layout object that lists them. Clearing the pointer makes a
// second call harmless, which matters because both the campaign result and the shutdown call this.
void deleteBlankLayout()
{
    ScoreScreenState& state = scoreScreen();
    if (state.blank == nullptr)
        return;
    state.blank->destroyWindows();
    delete state.blank;
    state.blank = nullptr;
}

// Works out a campaign's outcome on the first update: a win moves the campaign on and saves or
// ends it, anything else offers a retry. The blank layout covers the screen until the movie or the
// save is done.
void runCampaignResult()
{
    ScoreScreenState& state = scoreScreen();
    CampaignManager* campaigns = TheCampaignManager;
    const bool challenge = campaigns != nullptr && campaigns->isChallengeCampaign();
    if (campaigns != nullptr && campaigns->isVictorious()) {
        if (challenge)
            if (const GeneralPersona* opponent = missionOpponent())
                showChallengeResult(opponent->m_defeatedImage, "GUI:ChallengeWinText", opponent->m_defeatedString,
                                    opponent->m_winSound);
        // Campaign and difficulty are taken before gotoNextMission changes the manager's position,
        // since the finished campaign's record and movie need the old values.
        Campaign* campaign = campaigns->currentCampaign();
        const int32_t difficulty = campaigns->difficulty();
        if (campaigns->gotoNextMission() == nullptr) {
            setGadgetText(state.buttonContinue, menuText("GUI:EndCampaign"));
            state.campaignFinished = true;
            if (campaign != nullptr)
                recordCampaignFinished(*campaign, difficulty);
            // The movie draws the whole window system each frame, so these controls are put away
            // first. OK and Continue return near the end of this function.
            hideWindows({state.buttonOk, state.buttonContinue, state.buttonBuddy, state.buttonEmote,
                         state.textEntryChat, state.chatList, state.chatBorder, state.adviceList, state.warSchool});
            const bool lowestDetail =
                TheGameLODManager != nullptr && TheGameLODManager->getStaticLevel() == STATIC_GAME_LOD_LOW;
            // The record above is already saved at this point, so a skipped or broken-off movie
            // does not cost the player the finished campaign.
            if (campaign != nullptr && !campaign->m_finalVictoryMovie.isEmpty() && !lowestDetail)
                playFinalMovie(campaign->m_finalVictoryMovie);
        } else {
            setGadgetText(state.buttonContinue, menuText("GUI:SaveAndContinue"));
            // Saved after the step forward, when the manager already stands at the next mission.
            if (TheGameState != nullptr)
                TheGameState->missionSave();
            hideWindow(state.saveComplete, false);
        }
    } else {
        if (challenge)
            if (const GeneralPersona* opponent = missionOpponent())
                showChallengeResult(opponent->m_victoriousImage, "GUI:ChallengeLossText", opponent->m_victoriousString,
                                    opponent->m_lossSound);
        // The manager has not moved on in this branch, so Continue starts the same mission again.
        setGadgetText(state.buttonContinue, menuText("GUI:Retry"));
    }
    if (TheInGameUI != nullptr)
        TheInGameUI->clearMessages();
    // The cover goes before the focus is set and the buttons appear, so the result comes into view
    // only when it is complete.
    deleteBlankLayout();
    if (TheWindowManager != nullptr && state.parent != nullptr)
        TheWindowManager->setFocus(state.parent);
    hideWindow(state.buttonOk, false);
    hideWindow(state.buttonContinue, false);
    hideWindows({state.textEntryChat, state.buttonEmote, state.chatList, state.adviceList, state.warSchool,
                 state.chatBorder, state.buttonBuddy});
    // In a challenge campaign the show transition is not started here.
    if (!challenge && TheTransitionHandler != nullptr)
        TheTransitionHandler->startGroup(AsciiString(ScoreShowGroup), false);
}

// ---- buttons ----

void startCampaignMission()
{
    // Requires TheCampaignManager, which is used without a test; ScoreScreenSystem checks it, and
    // that there is a map, before calling.
    ScoreScreenState& state = scoreScreen();
    CampaignManager* campaigns = TheCampaignManager;
    // Copied out before the shutdown, so the start below does not depend on what closing the
    // screen does.
    const AsciiString map = campaigns->currentMissionMap();
    const bool hide = true;
    ScoreScreenShutdown(state.layout, const_cast<bool*>(&hide));
    if (campaigns->isChallengeCampaign()) {
        SkirmishGameInfo* setup = campaigns->challengeGameInfo();
        if (setup == nullptr)
            setup = campaigns->makeChallengeGameInfo();
        // The setup may hold an earlier challenge, so it is emptied first. Slot 0 is the only one
        // filled afterwards, with the player.
        setup->reset();
        setup->closeAllSlots();
        setup->enterSetup();
        setup->setMap(map);
        // The same index picks the faction for the slot's name and is stored in the slot; a
        // faction that is not found gives an empty name.
        const int32_t index = TheChallengeValdors != nullptr ? TheChallengeValdors->playerTemplateIndex() : -1;
        const PlayerTemplate* faction =
            ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->templateAt(index) : nullptr;
        if (GameSlot* slot = setup->slotAt(0)) {
            slot->setState(SLOT_PLAYER, faction != nullptr ? faction->getDisplayName() : UnicodeString());
            slot->setPlayerTemplate(index);
        }
    }
    // The rank is the one ScoreScreenInit took from the local player after the last mission; an
    // expansion build starts at 0 instead.
    const int32_t rank = isExpansionBuild() ? 0 : campaigns->rankPoints();
    // The finished game has normally ended already; a challenge game still set up ends showing its score.
    startShellGame(map, campaigns->isChallengeCampaign(), {GAME_SINGLE_PLAYER, campaigns->difficulty(), rank});
}

// Called for Enter and for the emote button. The entry is emptied before the text is checked, so
// input of spaces alone is wiped but not sent.
void sendChatFromEntry(bool emote)
{
    ScoreScreenState& state = scoreScreen();
    if (state.textEntryChat == nullptr)
        return;
    UnicodeString text = textEntryContents(state.textEntryChat);
    textEntryPut(state.textEntryChat, UnicodeString());
    text.trim();
    if (!text.isEmpty() && TheGameLobby != nullptr)
        TheGameLobby->sendChat(text, emote ? ChatEmote : ChatNormal);
}

void openReplaySavePopup()
{
    ScoreScreenState& state = scoreScreen();
    // Keeps the screen's buttons from being used under the popup. Hidden ones are left alone;
    // setScoreScreenButtonsEnabled is the counterpart that enables them again.
    for (GameWindow* button : {state.buttonOk, state.buttonContinue, state.buttonBuddy, state.buttonSaveReplay})
        if (button != nullptr && !button->isHidden())
            button->enable(false);
    WindowLayout* popup = TheShell != nullptr ? TheShell->getPopupReplayLayout() : nullptr;
    if (popup == nullptr)
        return;
    popup->runInit();
    popup->setHidden(false);
    popup->bringForward();
}

} // namespace

bool isScoreScreenUp()
{
    return scoreScreen().up;
}

bool isScoreScreenContinuePending()
{
    return scoreScreen().continuePending;
}

void clearScoreScreenContinuePending()
{
    scoreScreen().continuePending = false;
}

const AsciiString& scoreScreenLastReplayName()
{
    return scoreScreen().lastReplayName;
}

// Hidden buttons keep their state. Save replay is handled apart, since it comes back only if there
// was a recording to save at Init.
void setScoreScreenButtonsEnabled(bool enabled)
{
    ScoreScreenState& state = scoreScreen();
    for (GameWindow* button : {state.buttonOk, state.buttonContinue, state.buttonBuddy})
        if (button != nullptr && !button->isHidden())
            button->enable(enabled);
    if (state.buttonSaveReplay != nullptr)
        state.buttonSaveReplay->enable(state.canSaveReplay && enabled);
}

// Does nothing once the campaign result has run, because the blank layout is deleted by then.
void raiseScoreScreenBlank()
{
    ScoreScreenState& state = scoreScreen();
    if (state.blank == nullptr)
        return;
    state.blank->setHidden(false);
    state.blank->bringForward();
}

// Installed by Init when the display needs side margins. The whole window is painted black first,
// so the strips beside the scaled picture do not show what was drawn before.
void scoreScreenParentDraw(GameWindow* window, WinInstanceData* instance)
{
    if (window == nullptr || TheDisplay == nullptr)
        return;
    int32_t x = 0, y = 0;
    window->getScreenPosition(&x, &y);
    TheDisplay->drawFillRect(x, y, window->getWidth(), window->getHeight(), 0xFF000000u);
    const Image* image = instance != nullptr ? instance->m_enabledDrawData[0].image : nullptr;
    // The image stays stored when the status is cleared, so both have to be tested before drawing.
    if (image == nullptr || (window->getStatus() & WIN_STATUS_IMAGE) == 0)
        return;
    float scale = 1.0f;
    int32_t offsetX = 0, offsetY = 0;
    TheDisplay->computeCenteredLayout(Display::LAYOUT_WIDTH, Display::LAYOUT_HEIGHT, &scale, nullptr, &offsetX,
                                      &offsetY);
    TheDisplay->drawImage(image, offsetX, offsetY, offsetX + static_cast<int32_t>(Display::LAYOUT_WIDTH * scale),
                          offsetY + static_cast<int32_t>(Display::LAYOUT_HEIGHT * scale), 0xFFFFFFFFu,
                          DRAW_IMAGE_ALPHA);
}

void ScoreScreenInit(WindowLayout* layout, void* /*userData*/)
{
    ScoreScreenState& state = scoreScreen();
    // Drops the pointers of the last showing. It does not free a blank layout, so
    // ScoreScreenShutdown must have run before this.
    state = ScoreScreenState{};
    state.layout = layout;
    state.musicPending = true;
    state.up = true;
    setMainMenuScoreScreenUp(true);
    ReplayRecorder* recorder = theReplayRecorder();
    // Has to follow the reset above, which empties the name.
    state.lastReplayName = recorder != nullptr ? recorder->runningReplayName() : AsciiString();

    GameWindow* parent = findMenuWindow(nullptr, "ScoreScreen.wnd:ParentScoreScreen");
    state.parent = parent;
    auto find = [parent](const char* name) { return findMenuWindow(parent, name); };
    state.buttonOk = find("ScoreScreen.wnd:ButtonOk");
    state.buttonContinue = find("ScoreScreen.wnd:ButtonContinue");
    state.buttonSaveReplay = find("ScoreScreen.wnd:ButtonSaveReplay");
    state.buttonBuddy = find("ScoreScreen.wnd:ButtonBuddy");
    state.buttonEmote = find("ScoreScreen.wnd:ButtonEmote");
    state.textEntryChat = find("ScoreScreen.wnd:TextEntryChat");
    state.chatList = find("ScoreScreen.wnd:ListboxChatWindowScoreScreen");
    state.chatBorder = find("ScoreScreen.wnd:ChatBoxBorder");
    state.adviceList = find("ScoreScreen.wnd:ListboxWarschoolAdvice");
    state.warSchool = find("ScoreScreen.wnd:StaticTextWarSchool");
    state.saveComplete = find("ScoreScreen.wnd:StaticTextGameSaveComplete");
    state.mainBackdrop = find("ScoreScreen.wnd:MainBackdrop");
    state.bigPortrait = find("ScoreScreen.wnd:BigPortrait");
    state.challengeText = find("ScoreScreen.wnd:ChallengeWinLossText");
    state.generalRemarks = find("ScoreScreen.wnd:GeneralRemarks");
    state.gadgetParent = find("ScoreScreen.wnd:GadgetParent");
    // Same order as scoreNumbersOf; the names are parts of window names, so UnitsBuilt in row 2
    // becomes StaticTextUnitsBuilt2.
    static constexpr const char* NumberNames[ScoreNumberCount] = {
        "UnitsBuilt",    "UnitsLost",          "UnitsDestroyed", "BuildingsBuilt",
        "BuildingsLost", "BuildingsDestroyed", "Resources"};
    for (int32_t r = 0; r < ScoreRowCount; ++r) {
        ScoreRow& row = state.rows[static_cast<std::size_t>(r)];
        char name[64];
        std::snprintf(name, sizeof(name), "ScoreScreen.wnd:StaticTextPlayer%d", static_cast<int>(r));
        row.player = find(name);
        std::snprintf(name, sizeof(name), "ScoreScreen.wnd:StaticTextObserver%d", static_cast<int>(r));
        row.observer = find(name);
        for (int32_t n = 0; n < ScoreNumberCount; ++n) {
            std::snprintf(name, sizeof(name), "ScoreScreen.wnd:StaticText%s%d", NumberNames[n], static_cast<int>(r));
            row.numbers[static_cast<std::size_t>(n)] = find(name);
        }
        std::snprintf(name, sizeof(name), "ScoreScreen.wnd:GameWindowWinner%d", static_cast<int>(r));
        row.winner = find(name);
    }
    hideWindow(state.saveComplete, true);
    if (TheShell != nullptr)
        if (WindowLayout* popup = TheShell->getPopupReplayLayout(false))
            popup->setHidden(true);

    const int32_t recorderMode = TheRecorder != nullptr ? TheRecorder->getMode() : ReplayRecorder::IDLE;
    // Disabling the button needs an idle recorder, while this flag needs a recording one; other
    // recorder modes leave the button as the layout set it.
    state.canSaveReplay = recorderMode == RecorderClass::RECORDING;
    if (recorderMode == ReplayRecorder::IDLE && state.buttonSaveReplay != nullptr)
        state.buttonSaveReplay->enable(false);
    if (TheDisplay != nullptr && TheDisplay->needsSideMargins() && parent != nullptr)
        parent->setDrawFunction(scoreScreenParentDraw);

    const int32_t gameMode = TheGameLogic != nullptr ? TheGameLogic->getGameMode() : GAME_NONE;
    if (gameMode == GAME_REPLAY) {
        state.mode = SCORE_MODE_REPLAY;
        hideWindows({state.buttonSaveReplay, state.saveComplete, state.textEntryChat, state.buttonEmote, state.chatList,
                     state.adviceList, state.warSchool, state.chatBorder, state.buttonContinue, state.buttonBuddy});
        if (TheRecorder != nullptr && TheRecorder->isMultiplayer()) {
            showMultiplayerRows();
        } else {
            // Must be set before the rows are filled, because showPlayerRow reads it when writing
            // the name.
            state.singlePlayerNames = true;
            showSinglePlayerRows();
        }
    } else if (gameMode == GAME_LAN) {
        state.mode = SCORE_MODE_LAN;
        for (GameWindow* window : {state.textEntryChat, state.buttonEmote, state.chatList, state.chatBorder})
            hideWindow(window, false);
        if (state.textEntryChat != nullptr) {
            textEntryPut(state.textEntryChat, UnicodeString());
            if (TheWindowManager != nullptr)
                TheWindowManager->setFocus(state.textEntryChat);
        }
        hideWindows({state.saveComplete, state.buttonContinue, state.adviceList, state.warSchool, state.buttonBuddy});
        showMultiplayerRows();
    } else if (gameMode == GAME_SKIRMISH) {
        state.mode = SCORE_MODE_SKIRMISH;
        hideWindows({state.textEntryChat, state.buttonEmote, state.chatBorder, state.buttonBuddy, state.buttonContinue,
                     state.chatList, state.saveComplete});
        showMultiplayerRows();
    } else {
        // Each game mode not named above ends here, also when there is no game logic.
        state.mode = SCORE_MODE_CAMPAIGN;
        state.singlePlayerNames = true;
        hideWindow(state.buttonSaveReplay, true);
        showSinglePlayerRows();
    }

    if (state.mode == SCORE_MODE_CAMPAIGN) {
        if (TheCampaignManager != nullptr) {
            // The rank and difficulty reached are handed to the campaign manager here, before the
            // result is run, so the mission save and the start of the next mission come after
            // them.
            if (GamePlayer* local = scoreLocalPlayer())
                TheCampaignManager->setRankPoints(local->getRankLevel());
            if (TheScriptEngine != nullptr)
                TheCampaignManager->setDifficulty(TheScriptEngine->getGlobalDifficulty());
        }
        if (TheWindowManager != nullptr)
            state.blank = TheWindowManager->loadLayout(AsciiString(BlankLayoutFile));
        if (state.blank != nullptr) {
            state.blank->setHidden(false);
            state.blank->bringForward();
            if (GameWindow* first = state.blank->getFirstWindow())
                first->clearStatus(WIN_STATUS_IMAGE);
        }
        // Left to the update because a final movie would block inside Init, before the screen is
        // fully set up.
        state.campaignResultPending = true;
    } else if (TheTransitionHandler != nullptr) {
        TheTransitionHandler->startGroup(AsciiString(ScoreShowGroup), false);
    }
    // A challenge campaign offers no replay saving. This comes after the mode branches so that it
    // overrides them.
    if (TheCampaignManager != nullptr && TheCampaignManager->isChallengeCampaign() &&
        state.buttonSaveReplay != nullptr) {
        state.buttonSaveReplay->enable(false);
        state.buttonSaveReplay->hide(true);
    }
    if (layout != nullptr)
        layout->setHidden(false);
    // On a LAN the focus was already given to the chat entry and must stay there.
    if (parent != nullptr && TheWindowManager != nullptr && state.mode != SCORE_MODE_LAN)
        TheWindowManager->setFocus(parent);
    state.continuePending = false;
    // Comes last because the score layout has just been shown; the cover must lie above it until
    // the result is ready.
    if (state.mode == SCORE_MODE_CAMPAIGN)
        raiseScoreScreenBlank();
}

void ScoreScreenUpdate(WindowLayout* /*layout*/, void* /*userData*/)
{
    ScoreScreenState& state = scoreScreen();
    if (TheShell != nullptr)
        if (WindowLayout* popup = TheShell->getPopupReplayLayout(false); popup != nullptr && !popup->isHidden())
            popup->runUpdate();
    if (state.campaignResultPending) {
        // Cleared before the call, because a movie pumps messages and updates windows from inside
        // it. An update nested in there then cannot start the result a second time.
        state.campaignResultPending = false;
        runCampaignResult();
    }
    // Without a game setup the request stays pending and is tried again at the next update.
    if (TheGameInfo != nullptr && state.musicPending) {
        state.musicPending = false;
        const PlayerTemplate* faction = nullptr;
        if (const GameSlot* slot = TheGameInfo->slotAt(TheGameInfo->getLocalSlot());
            slot != nullptr && ThePlayerTemplateStore != nullptr)
            faction = ThePlayerTemplateStore->templateAt(slot->getPlayerTemplate());
        // A local slot without a usable faction falls back to the observer's music.
        if (faction == nullptr && ThePlayerTemplateStore != nullptr)
            faction =
                ThePlayerTemplateStore->templateAt(ThePlayerTemplateStore->indexOfName(AsciiString("FactionObserver")));
        if (faction != nullptr && !faction->getScoreScreenMusic().isEmpty() && TheAudio != nullptr) {
            // The fade is requested before the new track is added, so it is aimed at the music
            // already playing. The update right after passes both on without waiting for the next
            // frame.
            TheAudio->removeAudioEvent(AHSV_StopTheMusicFade);
            TheAudio->addAudioEvent(AudioEventRTS(faction->getScoreScreenMusic()));
            TheAudio->update();
        }
    }
}

void ScoreScreenShutdown(WindowLayout* layout, void* /*userData*/)
{
    ScoreScreenState& state = scoreScreen();
    state.up = false;
    setMainMenuScoreScreenUp(false);
    deleteBlankLayout();
    // A result not yet run is given up, so leaving the screen early cannot trigger a mission save
    // or movie later.
    state.campaignResultPending = false;
    if (layout != nullptr)
        layout->setHidden(true);
    if (TheShell != nullptr)
        TheShell->shutdownComplete(layout);
    // Asks for the score music to fade, whichever way the screen is left.
    if (TheAudio != nullptr)
        TheAudio->removeAudioEvent(AHSV_StopTheMusicFade);
}

WindowMsgHandledType ScoreScreenSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                       WindowMsgData data2)
{
    ScoreScreenState& state = scoreScreen();
    switch (message) {
    case WMSG_INPUT_FOCUS: answerInputFocus(data1, data2); return MSG_HANDLED;
    case WMSG_ENTRY_DONE:
        if (isControlWindow(data1, state.textEntryChat))
            sendChatFromEntry(false);
        return MSG_HANDLED;
    case WMSG_SELECTED: {
        if (TheTransitionHandler != nullptr)
            TheTransitionHandler->stopGroup(AsciiString(ScoreShowGroup), true);
        // Each button press starts from a cleared flag; only the Continue branch sets it again.
        state.continuePending = false;
        if (isControlWindow(data1, state.buttonOk)) {
            if (TheShell != nullptr)
                TheShell->popScreen();
            // Empties the campaign name, so leaving with OK gives up the running campaign as far
            // as the manager is concerned.
            if (TheCampaignManager != nullptr)
                TheCampaignManager->setCampaign(AsciiString());
        } else if (isControlWindow(data1, state.buttonContinue)) {
            if (!state.campaignFinished)
                state.continuePending = true;
            if (state.mode == SCORE_MODE_CAMPAIGN) {
                // A finished campaign, or one without a further map, goes back in the shell as OK
                // does, and the pending flag is taken back.
                if (!state.campaignFinished && TheCampaignManager != nullptr &&
                    !TheCampaignManager->currentMissionMap().isEmpty()) {
                    startCampaignMission();
                } else {
                    state.continuePending = false;
                    if (TheShell != nullptr)
                        TheShell->popScreen();
                }
            }
        } else if (isControlWindow(data1, state.buttonSaveReplay)) {
            openReplaySavePopup();
        } else if (isControlWindow(data1, state.buttonEmote)) {
            sendChatFromEntry(true);
        }
        return MSG_HANDLED;
    }
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType ScoreScreenInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    // The low byte of data1 holds the key; all other messages and keys are left for others to
    // handle.
    if (message != WMSG_KEY || (data1 & 0xFFu) != KEY_ESC)
        return MSG_IGNORED;
    ScoreScreenState& state = scoreScreen();
    // Sends the same message as a click on OK, so both take one path through ScoreScreenSystem.
    // Escape messages without the low bit of data2 are swallowed without effect, so one key stroke
    // does not act twice.
    if ((data2 & 1) != 0 && state.buttonOk != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(window, WMSG_SELECTED, pointerParameter(state.buttonOk),
                                            static_cast<WindowMsgData>(state.buttonOk->getId()));
    return MSG_HANDLED;
}

// The headless skirmish of the run command: -karte <map> with -skirmishAI <n> starts a skirmish of
// n computer opponents (medium, the classic kind) on the map's first n start positions, their
// factions alternating over the playable ones, seeded by -skirmishSeed. With -aiStats the victory
// line goes to the -crcLog file once per run; a runner run ends at the victory (or -quitAfter) with
// one outcome line "SKIRMISH frames N crc XXXXXXXX winner ...", written after the logic stopped.

#include "Main/Win32GameEngine.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A progress line every minute of play.
constexpr uint32_t PROGRESS_FRAMES = 1800;
// At this rate the 1800 progress frames above are 60 seconds of play; the speed line divides the
// run's frame count by it.
constexpr double LOGIC_FRAMES_PER_SECOND = 30.0;

// The start positions a map offers (its cache entry's player count; 2 when the map is not listed,
// so that the start itself reports a map it cannot read).
int32_t startPositionsOf(const std::string& map)
{
    // The cache itself may not exist; that case takes the same fallback as an unlisted map.
    const MapCacheEntry* entry = TheMapCache != nullptr ? TheMapCache->entryForPath(map) : nullptr;
    return entry != nullptr ? entry->numPlayers : 2;
}

// The setup slot a player plays: "player<n>" names slot n; a skirmish computer player, renamed for
// its skirmish side, is found by its start position.
int32_t slotOf(const Player& player)
{
    // The name is tried first, so a player still named for its slot is answered without looking at
    // the game info; a negative index means the name has no such form.
    const int32_t named = AIEventLog::slotIndexFromName(player.getPlayerName());
    if (named >= 0)
        return named;
    const auto* game = gamePlayerOf(&player);
    if (game == nullptr || TheGameInfo == nullptr)
        return -1;
    // The first computer slot with the player's start position wins. startCommandLineSkirmish
    // gives slot i the position i, so in its matches no two computer slots can compete for one
    // player.
    for (int32_t i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = TheGameInfo->slotAt(i);
        if (slot != nullptr && slot->isComputer() && slot->getStartPosition() == game->getMultiplayerStartIndex())
            return i;
    }
    // Callers get -1 for a player without a slot, and playerLabel prints it as it is, in front of
    // the slash.
    return -1;
}

// The slot number keeps two players of the same template apart in the outcome and progress lines.
std::string playerLabel(const Player& player)
{
    return std::to_string(slotOf(player)) + "/" + player.getPlayerTemplateName().str();
}

// The winners as "slot/template" separated by commas; "keiner" without one.
std::string winnerText()
{
    PlayerList* players = ThePlayerList;
    std::string text;
    // A game-over frame of 0 means that no victory has been decided, so a run that is cut off
    // reports "keiner" without asking isWinner.
    if (players != nullptr && TheVictoryConditions != nullptr && TheVictoryConditions->gameOverFrame() != 0) {
        for (int32_t i = 0; i < players->getPlayerCount(); ++i) {
            const Player* player = players->getNthPlayer(i);
            if (player == nullptr || !AIEventLog::isListed(*player) || !TheVictoryConditions->isWinner(player))
                continue;
            if (!text.empty())
                text += ",";
            text += playerLabel(*player);
        }
    }
    return text.empty() ? "keiner" : text;
}

// Sends one line to both the engine log and standard output. It is passed to printf as an
// argument, not as the format, so a percent sign in a name prints as it stands. The flush lets a
// program that reads the output through a pipe see the line at once.
void printLine(const char* line)
{
    logText(LogCategory::Engine, LogLevel::Info, line);
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

// Checks the map, settles the number of computer players, fills a setup and hands it to the start
// services. The setup stays in m_commandLineSkirmish, which endOfRunStep and
// refuseSkirmishWithoutComputerSides read on later steps. A missing map is reported and returns
// before a setup is made, so no outcome line follows for it.
void Win32GameEngine::startCommandLineSkirmish(const CommandLineTarget& switches)
{
    const AsciiString map(switches.startMapName.c_str());
    // Only a contained relative path is looked up here. Any other path, or a run without a file
    // system, goes on to the start itself.
    if (isContainedRelativePath(map.str()) && TheFileSystem != nullptr &&
        !TheFileSystem->doesFileExist(GameLogic::findStartMap(map).str())) {
        logFormat(LogCategory::Engine, LogLevel::Error, "a skirmish on %s does not start: the map is missing",
                  printableText(map.str()).c_str());
        failFirstGameStart("map " + printableText(map.str()) + " not found in " + GameLogic::mapSearchText(map));
        return;
    }
    // The positions are raised to at least 2 first, because std::clamp needs its lower bound not
    // to exceed its upper one in the next line. On a map with 4 positions, -skirmishAI 6 becomes 4
    // and -skirmishAI 1 becomes 2.
    const int32_t positions = std::clamp(startPositionsOf(switches.startMapName), 2, MAX_SLOTS);
    const int32_t computers = std::clamp(switches.skirmishAI, 2, positions);
    if (computers != switches.skirmishAI) {
        char line[512];
        formatChecked(line, sizeof(line), "-skirmishAI %d: %s offers %d start positions: %d computer players play",
                      switches.skirmishAI, printableText(map.str()).c_str(), positions, computers);
        logText(LogCategory::Engine, LogLevel::Warn, line);
        std::fprintf(stderr, "Warning: %s\n", line);
    }
    // Indices into the template store are kept, since that is what a slot's setPlayerTemplate
    // takes. If no playable side is found, the slots keep the template they have after the reset.
    std::vector<int32_t> factions;
    if (ThePlayerTemplateStore != nullptr)
        for (int32_t i = 0; i < ThePlayerTemplateStore->templateCount(); ++i)
            if (const PlayerTemplate* faction = ThePlayerTemplateStore->templateAt(i);
                faction != nullptr && faction->isPlayableSide())
                factions.push_back(i);
    m_commandLineSkirmish = std::make_unique<SkirmishGameInfo>();
    SkirmishGameInfo& setup = *m_commandLineSkirmish;
    setup.closeAllSlots();
    setup.reset();
    setup.enterSetup();
    setup.setMap(AsciiString(switches.startMapName.c_str()));
    for (int32_t i = 0; i < computers; ++i) {
        GameSlot* slot = setup.slotAt(i);
        slot->setState(SLOT_MED_AI);
        slot->setComputerKind(switches.skirmishCommander ? COMPUTER_KIND_NEW : COMPUTER_KIND_CLASSIC);
        // Slot and start position are the same number on purpose: slotOf finds a renamed computer
        // player again by its position.
        slot->setStartPosition(i);
        // The remainder walks the playable sides in turn: with 2 sides and 5 computers the list
        // entries are 0, 1, 0, 1, 0.
        if (!factions.empty())
            slot->setPlayerTemplate(factions[static_cast<std::size_t>(i) % factions.size()]);
    }
    // These flags make endOfRunStep write each line once; they are cleared before the start so
    // that they describe the new match.
    m_victoryLineWritten = false;
    m_computerSidesChecked = false;
    m_outcomeWritten = false;
    m_progressFrame = 0;
    // Taken before the start is requested, so the speed line's real time includes what the start
    // itself takes.
    m_skirmishStarted = std::chrono::steady_clock::now();
    // A runner run computes the match as fast as it can (pacing never reaches the simulation).
    if (switches.runnerMode)
        enableFixedTimeStep();
    logFormat(LogCategory::Engine, LogLevel::Info, "a skirmish on %s starts, %d %s computer players, seed %d",
              setup.getMap().str(), computers, switches.skirmishCommander ? "commander" : "classic",
              switches.skirmishSeed);
    m_startServices.startSkirmish(setup, switches.skirmishSeed);
}

// Decides what a run still has to report and when it ends: first the victory line of -aiStats,
// then the progress of a runner's playback, last the progress and outcome of a runner's skirmish.
// The member flags keep repeated calls from writing a line twice.
void Win32GameEngine::endOfRunStep()
{
    const CommandLineTarget* switches = commandLineTarget();
    if (switches == nullptr || TheGameLogic == nullptr)
        return;
    const int32_t mode = TheGameLogic->getGameMode();
    const bool inGame = mode != GAME_SHELL && mode != GAME_NONE;
    ReplayRecorder* recorder = theReplayRecorder();
    bool ended = false;
    // The call that writes the victory line stands last in the condition, so it runs only outside
    // playback, inside a game and while no line has been written. Its true answer also counts as
    // the end of the match further down.
    if (switches->aiStatsInterval > 0 && !isQuitting() && inGame && !m_victoryLineWritten && recorder != nullptr &&
        recorder->getMode() != RecorderClass::PLAYBACK &&
        TheGameLogic->aiEventLog().writeVictoryLine(TheGameLogic->getFrame())) {
        m_victoryLineWritten = true;
        ended = true;
    }
    // A runner's playback tells its progress like the skirmish.
    if (switches->runnerMode && inGame && recorder != nullptr && recorder->getMode() == RecorderClass::PLAYBACK) {
        writeProgressEvery(PROGRESS_FRAMES);
        // A playback gets progress lines only; it is neither ended here nor given an outcome line.
        return;
    }
    // A skirmish whose start was abandoned has no outcome to tell.
    if (m_commandLineSkirmish == nullptr || !switches->runnerMode || m_outcomeWritten || !inGame ||
        TheGameLogic->startedGameCount() == 0)
        return;
    // The sides are checked a single time, once the logic has passed frame 0. A refusal has
    // already set the exit code and asked to quit, so nothing more is written.
    if (!m_computerSidesChecked && TheGameLogic->getFrame() > 0) {
        m_computerSidesChecked = true;
        if (refuseSkirmishWithoutComputerSides())
            return;
    }
    writeProgressEvery(PROGRESS_FRAMES);
    // Without -aiStats no victory line was written above, so the victory conditions are asked
    // directly.
    if (!ended && TheVictoryConditions != nullptr && TheVictoryConditions->gameOverFrame() != 0)
        ended = true;
    // A run that is quitting for another reason, such as a closed window, still gets its outcome
    // line.
    if (ended || isQuitting()) {
        writeSkirmishOutcome();
        setQuitting(true);
    }
}

// Looks for computer slots whose player did not become a computer player, and ends the run with
// StartFailedExitCode if there are any. It reads m_commandLineSkirmish without a check, so the
// caller must have made sure that it exists. True means the run was refused; without a player list
// nothing is refused.
bool Win32GameEngine::refuseSkirmishWithoutComputerSides()
{
    PlayerList* players = ThePlayerList;
    if (players == nullptr)
        return false;
    std::string refused;
    for (int32_t i = 0; i < players->getPlayerCount(); ++i) {
        const Player* player = players->getNthPlayer(i);
        // A computer player is renamed for its skirmish side; one still named for its slot found none.
        const int32_t index = player != nullptr ? AIEventLog::slotIndexFromName(player->getPlayerName()) : -1;
        const GameSlot* slot = index >= 0 ? m_commandLineSkirmish->slotAt(index) : nullptr;
        // A null player has index -1 and therefore a null slot, so the first test skips it before
        // the player is dereferenced.
        if (slot == nullptr || !slot->isComputer() || player->getPlayerType() == PLAYER_COMPUTER)
            continue;
        refused += (refused.empty() ? "" : ", ") + std::string("slot ") + std::to_string(index) + " (" +
                   player->getPlayerTemplateName().str() + ")";
    }
    if (refused.empty())
        return false;
    const std::string reason = "the map " + std::string(m_commandLineSkirmish->getMap().str()) +
                               " has no skirmish side for the computer player of " + refused;
    logFormat(LogCategory::Engine, LogLevel::Error, "skirmish refused: %s", reason.c_str());
    std::fprintf(stderr, "Error: -karte: game start abandoned: %s\n", reason.c_str());
    // Marking the outcome as written keeps endOfRunStep from adding a SKIRMISH line to a refused
    // run.
    m_outcomeWritten = true;
    setProcessExitCode(StartFailedExitCode);
    setQuitting(true);
    return true;
}

// Writes the outcome, the replay's path if one is being recorded, and the speed. The game logic
// must still exist, since its frame and CRC are read here.
void Win32GameEngine::writeSkirmishOutcome()
{
    m_outcomeWritten = true;
    const uint32_t frames = TheGameLogic->getFrame();
    char line[512];
    formatChecked(line, sizeof(line), "SKIRMISH frames %u crc %08X winner %s", frames, TheGameLogic->getCRC(),
                  winnerText().c_str());
    printLine(line);
    // The path can be built before the recorder is tested, because runningReplayPath answers an
    // empty text without one.
    if (const std::string replay = runningReplayPath();
        theReplayRecorder() != nullptr && theReplayRecorder()->getMode() == RecorderClass::RECORDING) {
        formatChecked(line, sizeof(line), "REPLAY %s", replay.c_str());
        printLine(line);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_skirmishStarted).count();
    const double gameSeconds = static_cast<double>(frames) / LOGIC_FRAMES_PER_SECOND;
    // 9000 frames are 300 seconds of play; computed in 20 seconds they print as 15.0x. An elapsed
    // time of zero prints 0.0 instead of dividing by it.
    formatChecked(line, sizeof(line), "SPEED %.1fx real time (%.1f s of play in %.1f s)",
                  seconds > 0.0 ? gameSeconds / seconds : 0.0, gameSeconds, seconds);
    printLine(line);
}

// Only exact multiples of the interval print, for example frames 1800 and 3600. The remembered
// frame prevents a second line when this is called again before the logic has moved on; frame 0
// never prints.
void Win32GameEngine::writeProgressEvery(uint32_t frames)
{
    if (const uint32_t frame = TheGameLogic->getFrame();
        frame != 0 && frame % frames == 0 && frame != m_progressFrame) {
        m_progressFrame = frame;
        writeSkirmishProgress();
    }
}

// Walks the whole object list once for each listed player, which is affordable because it happens
// only at the progress interval.
void Win32GameEngine::writeSkirmishProgress()
{
    // The kinds are looked up by name on the first call and kept for the later ones.
    static const KindOfType structure = LogicHelpers::kindOf("STRUCTURE");
    static const KindOfType infantry = LogicHelpers::kindOf("INFANTRY");
    static const KindOfType vehicle = LogicHelpers::kindOf("VEHICLE");
    PlayerList* players = ThePlayerList;
    if (players == nullptr)
        return;
    std::string text = "PROGRESS frame " + std::to_string(TheGameLogic->getFrame());
    for (int32_t i = 0; i < players->getPlayerCount(); ++i) {
        const auto* player = gamePlayerOf(players->getNthPlayer(i));
        if (player == nullptr || !AIEventLog::isListed(*player))
            continue;
        int32_t units = 0;
        int32_t structures = 0;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            if (object->getControllingPlayer() != player || object->isEffectivelyDead())
                continue;
            // Structures are tested first, so an object that is also infantry or a vehicle counts
            // once, as a structure. Objects of none of the three kinds are left out of both
            // numbers.
            if (object->hasKindOf(structure))
                ++structures;
            else if (object->hasKindOf(infantry) || object->hasKindOf(vehicle))
                ++units;
        }
        text += " | " + playerLabel(*player) + " units " + std::to_string(units) + " structures " +
                std::to_string(structures) + " money " + std::to_string(player->getMoneyAmount());
    }
    printLine(text.c_str());
}

#pragma once
// The project's headless match driver: the platform engine started without a window on a copy of
// the sample data (its maps, layouts and models included) that is the working folder and home while the match exists,
// so its logic computes what a child program run on the same folder computes. A match starts a
// skirmish from a setup text and a seed (the skirmish setup through the engine's start services, the
// new-game message of mode 2), runs frame actions scheduled with `at`, and keeps each frame's light
// CRC. The order bot issues legal orders (select and move, attack, stop; now and then a build order,
// and in a network match a chat line of up to 255 characters to everyone) for given players from its
// own generator, seeded by (seed, player, frame), never the logic's.
//
//   HeadlessMatch match({"-crcLog", "live.txt", "-crcLogInterval", "1"});
//   ASSERT_TRUE(match.start(setupText, 42));
//   match.bot({0, 1}, 30);
//   std::vector<uint32_t> crcs = match.run(600);
//   match.finish(); // the clear message: the recorder finishes the replay
//
// ORVANE_SAMPLE_DATA names the source tree's sample data; the test target defines it.

#include "GameEngine/Common/CommandLine.h"
#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "Main/EngineStartServices.h"
#include "Main/Win32GameEngine.h"
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

// A human of the blue faction in slot 0 and a computer of the red one in slot 1 on the ridge lake
// map, on its two start spots: each starts with a workshop, a dozer, a rover and two troopers.
inline std::string blueAgainstRedSetup()
{
    SkirmishGameInfo setup;
    setup.setMap("Maps\\RidgeLake\\RidgeLake.map");
    setup.slotAt(0)->setState(SLOT_PLAYER, UnicodeString(u"Ann"), 0x0100007F);
    setup.slotAt(1)->setState(SLOT_MED_AI);
    setup.slotAt(0)->setStartPosition(0);
    setup.slotAt(1)->setStartPosition(1);
    if (ThePlayerTemplateStore != nullptr) {
        setup.slotAt(0)->setPlayerTemplate(ThePlayerTemplateStore->indexOfName(AsciiString("SampleBlue")));
        setup.slotAt(1)->setPlayerTemplate(ThePlayerTemplateStore->indexOfName(AsciiString("SampleRed")));
    }
    return formatGameInfoText(&setup).str();
}

// Ann of the blue faction against Bo of the red one, a person who gives no orders, on the ridge lake
// map: for what a computer opponent's play would disturb.
inline std::string blueAgainstIdleRedSetup()
{
    SkirmishGameInfo setup;
    setup.setMap("Maps\\RidgeLake\\RidgeLake.map");
    setup.slotAt(0)->setState(SLOT_PLAYER, UnicodeString(u"Ann"), 0x0100007F);
    setup.slotAt(1)->setState(SLOT_PLAYER, UnicodeString(u"Bo"), 0x0200007F);
    for (int32_t slot = 0; slot < 2; ++slot)
        setup.slotAt(slot)->setStartPosition(slot);
    if (ThePlayerTemplateStore != nullptr) {
        setup.slotAt(0)->setPlayerTemplate(ThePlayerTemplateStore->indexOfName(AsciiString("SampleBlue")));
        setup.slotAt(1)->setPlayerTemplate(ThePlayerTemplateStore->indexOfName(AsciiString("SampleRed")));
    }
    return formatGameInfoText(&setup).str();
}

// The local player's living objects of that type, in the logic's list order.
inline std::vector<Object*> localObjectsOfType(const char* type)
{
    std::vector<Object*> found;
    const Player* local = ThePlayerList->getLocalPlayer();
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getControllingPlayer() == local && object->resolvedTemplate() != nullptr &&
            object->resolvedTemplate()->getName() == type && !object->isEffectivelyDead())
            found.push_back(object);
    return found;
}

class HeadlessMatch {
public:
    // `arguments`: the engine's command line after the program name.
    explicit HeadlessMatch(std::vector<std::string> arguments) : m_previousFolder(std::filesystem::current_path())
    {
        std::filesystem::copy(ORVANE_SAMPLE_DATA "/Data", folder.path("Data"),
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(ORVANE_SAMPLE_DATA "/Maps", folder.path("Maps"),
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(ORVANE_SAMPLE_DATA "/Window", folder.path("Window"),
                              std::filesystem::copy_options::recursive);
        // The models too: the rules read their bones (exits, docks), so a match without them would
        // compute another game than the program on the same data.
        std::filesystem::copy(ORVANE_SAMPLE_DATA "/Art", folder.path("Art"), std::filesystem::copy_options::recursive);
        folder.makeFolder("home");
        const char* home = std::getenv("HOME");
        m_savedHome = home != nullptr ? home : "";
        std::filesystem::current_path(folder.path());
        ::setenv("HOME", folder.path("home").c_str(), 1);
        arguments.insert(arguments.begin(), "OrvaneTC");
        setProcessCommandLine(arguments);
        m_engine = std::make_unique<MatchEngine>();
        m_engine->init();
        restWatchdog();
    }
    ~HeadlessMatch()
    {
        m_engine.reset();
        setProcessCommandLine(std::vector<std::string>{});
        ::setenv("HOME", m_savedHome.c_str(), 1);
        std::filesystem::current_path(m_previousFolder);
    }
    HeadlessMatch(const HeadlessMatch&) = delete;
    HeadlessMatch& operator=(const HeadlessMatch&) = delete;

    // A fatal error of the engine; empty while none happened.
    const std::string& fatal() const { return m_engine->fatal; }
    Win32GameEngine& engine() { return *m_engine; }

    // The skirmish of the setup text with the seed: false when the text does not parse.
    bool start(const std::string& setupText, int32_t seed)
    {
        m_setup.closeAllSlots();
        m_setup.reset();
        m_setup.enterSetup();
        if (!parseGameInfoText(&m_setup, setupText))
            return false;
        m_seed = static_cast<uint32_t>(seed);
        m_engine->startServices().startSkirmish(m_setup, seed);
        return true;
    }

    // The match as a save file holds it, taken between frames: the file the game state's saveGame
    // writes (every registered block) under `fileName` in the save folder, as bytes.
    std::vector<uint8_t> save(const char* fileName = "match.sav") const
    {
        if (TheGameState == nullptr ||
            TheGameState->saveGame(AsciiString(fileName), UnicodeString(), SAVE_FILE_TYPE_NORMAL) != SAVE_CODE_OK)
            return {};
        std::string bytes;
        Os::readRegularFile(TheGameState->savePath(AsciiString(fileName)).str(), 256u << 20, bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Ends the running game and loads `saved` in its place as the game state loads a save file:
    // the file is written into the save folder and loaded by name. False when the load is refused.
    bool loadSaved(const std::vector<uint8_t>& saved, const char* fileName = "match.sav")
    {
        if (TheGameLogic->isInGame())
            finish();
        return loadSaveFile(saved, fileName) == SAVE_CODE_OK;
    }
    // The load's own answer, without ending a game first.
    SaveCode loadSaveFile(const std::vector<uint8_t>& saved, const char* fileName = "match.sav")
    {
        const AsciiString path = TheGameState->savePath(AsciiString(fileName));
        Os::createFolders(TheGameState->saveFolder().str());
        Os::writeFileAtomically(path.str(),
                                std::string_view(reinterpret_cast<const char*>(saved.data()), saved.size()));
        SaveGameEntry entry;
        entry.fileName = fileName;
        return TheGameState->loadGame(entry);
    }

    // An action run at the start of the engine update that steps logic frame `frame` of the match.
    void at(uint32_t frame, std::function<void()> action) { m_actions[frame].push_back(std::move(action)); }

    // The seed the bot's choices derive from (start sets it; a match that loads a save sets the one
    // the saved match started with).
    void setBotSeed(int32_t seed) { m_seed = static_cast<uint32_t>(seed); }

    // The order bot: every `interval` frames each of `players` gives one order.
    void bot(std::vector<int32_t> players, uint32_t interval)
    {
        m_botPlayers = std::move(players);
        m_botInterval = interval;
    }

    // Runs `frames` engine updates (one logic frame each outside network matches); each update's light
    // CRC after it.
    std::vector<uint32_t> run(uint32_t frames)
    {
        std::vector<uint32_t> crcs;
        for (uint32_t i = 0; i < frames && fatal().empty(); ++i) {
            const uint32_t frame = TheGameLogic->getFrame();
            if (auto due = m_actions.find(frame); due != m_actions.end()) {
                for (const auto& action : due->second)
                    action();
                m_actions.erase(due);
            }
            // In a network match an update may not step the logic: the bot orders once per frame.
            if (m_botInterval > 0 && TheGameLogic->isInGame() && frame % m_botInterval == 0 &&
                frame + 1 != m_botFrame) {
                m_botFrame = frame + 1;
                for (int32_t player : m_botPlayers)
                    botOrder(player, frame);
            }
            beatWatchdog();
            m_engine->update();
            crcs.push_back(TheGameLogic->getCRC());
        }
        restWatchdog();
        return crcs;
    }

    // Ends the game through the clear message (the recorder finishes its file) in one more update.
    void finish()
    {
        TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
        beatWatchdog();
        m_engine->update();
        restWatchdog();
    }

    // The bytes of the replay the match recorded (empty when none).
    std::string replayBytes() const
    {
        std::string bytes;
        Os::readRegularFile(replayPath(), 64u << 20, bytes);
        return bytes;
    }
    // The replay the match recorded, in the engine's path form (empty when there is no recorder).
    std::string replayPath() const
    {
        const ReplayRecorder* recorder = theReplayRecorder();
        if (recorder == nullptr)
            return {};
        return std::string(recorder->replayFolder().str()) + recorder->runningReplayName().str() + ".rep";
    }

    TempFolder folder;

private:
    class MatchEngine : public Win32GameEngine {
    public:
        MatchEngine() : Win32GameEngine(nullptr) {}
        ~MatchEngine() override { shutdown(); }
        std::optional<std::string> settingValue(const char* /*key*/) override { return std::nullopt; }
        void reportFatalError(const std::string& text) override { fatal = text; }
        std::string fatal;
    };

    // The main loop's beat: the engine's hang watch sees the match's updates as its main loop, and
    // nothing while the test waits between them. The simulation subject is the engine's own, as in
    // the program (watched only while a step runs on the simulation thread).
    static void beatWatchdog()
    {
        if (TheWatchdog != nullptr)
            TheWatchdog->beat(Watchdog::MainThreadSubject);
    }
    static void restWatchdog()
    {
        if (TheWatchdog != nullptr)
            TheWatchdog->rest(Watchdog::MainThreadSubject);
    }

    // splitmix64 over (seed, player, frame): the bot's choices never touch the logic's generator.
    static uint64_t botRandom(uint64_t& state)
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    void botOrder(int32_t player, uint32_t frame)
    {
        uint64_t state = (static_cast<uint64_t>(m_seed) << 32) ^ (static_cast<uint64_t>(player) << 24) ^ frame;
        std::vector<ObjectID> own;
        std::vector<ObjectID> others;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            const Player* owner = object->getControllingPlayer();
            (owner != nullptr && owner->getPlayerIndex() == player ? own : others).push_back(object->getID());
        }
        const auto post = [&](GameMessage* message) { TheMessageStream->pushBack(message); };
        if (!own.empty()) {
            auto* select = new GameMessage(MSG_CREATE_SELECTED_GROUP, player);
            select->pushBoolean(true);
            for (std::size_t i = 0; i < own.size() && i < 16; ++i)
                select->pushObjectId(own[i]);
            post(select);
        }
        switch (botRandom(state) % 3) {
        case 0: {
            auto* move = new GameMessage(MSG_DO_MOVETO, player);
            const float width = TheGameLogic->getMapWidth();
            const float height = TheGameLogic->getMapHeight();
            move->pushLocation({static_cast<float>(botRandom(state) % 1000) / 1000.0f * width,
                                static_cast<float>(botRandom(state) % 1000) / 1000.0f * height, 0.0f});
            post(move);
            break;
        }
        case 1:
            if (!others.empty()) {
                auto* attack = new GameMessage(MSG_DO_ATTACK_OBJECT, player);
                attack->pushObjectId(others[static_cast<std::size_t>(botRandom(state) % others.size())]);
                post(attack);
                break;
            }
            [[fallthrough]];
        default: post(new GameMessage(MSG_DO_STOP, player)); break;
        }
        // Drawn after the order so that the orders above stay what they were.
        switch (botRandom(state) % 4) {
        case 0:
            // The selection's first member builds where it stands ordered (refused without a builder).
            if (TheThingFactory != nullptr && TheThingFactory->firstTemplate() != nullptr && !own.empty()) {
                auto* build = new GameMessage(MSG_DOZER_CONSTRUCT, player);
                build->pushInteger(TheThingFactory->firstTemplate()->getTemplateID());
                build->pushLocation(
                    {static_cast<float>(botRandom(state) % 1000) / 1000.0f * TheGameLogic->getMapWidth(),
                     static_cast<float>(botRandom(state) % 1000) / 1000.0f * TheGameLogic->getMapHeight(), 0.0f});
                build->pushReal(0.0f);
                post(build);
            }
            break;
        case 1:
            // Long lines travel in pieces.
            if (TheNetwork != nullptr) {
                std::u16string line(1 + botRandom(state) % 255, u'a');
                for (char16_t& unit : line)
                    unit = char16_t(u'a' + botRandom(state) % 26);
                TheNetwork->sendChat(UnicodeString(line.c_str()), 0xFF);
            }
            break;
        default: break;
        }
    }

    std::filesystem::path m_previousFolder;
    std::string m_savedHome;
    std::unique_ptr<MatchEngine> m_engine;
    SkirmishGameInfo m_setup;
    uint32_t m_seed = 0;
    std::map<uint32_t, std::vector<std::function<void()>>> m_actions;
    std::vector<int32_t> m_botPlayers;
    uint32_t m_botInterval = 0;
    uint32_t m_botFrame = 0; // the frame the bot last ordered on, + 1
};

} // namespace Tests

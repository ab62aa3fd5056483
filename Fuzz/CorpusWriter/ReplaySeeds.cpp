// Seeds of the replay file fuzzer: a short skirmish as the recorder writes it (a human and a
// computer, orders with booleans, locations, ids and pixel regions, the logic's CRC messages, the
// clear message), and the same file cut in the middle of a record as a live feed leaves it.

#include "Fuzz/CorpusWriter/NetworkSettingsSeeds.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/GameLogic/Recorder/ReplayFile.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string replaySkirmishBytes()
{
    SkirmishGameInfo setup;
    setup.setMap("Maps\\RidgeLake\\RidgeLake.map");
    setup.setSeed(4242);
    setup.setModList("ModA");
    setup.slotAt(0)->setState(SLOT_PLAYER, UnicodeString(u"Ann"), 0x0100007F);
    setup.slotAt(1)->setState(SLOT_MED_AI);

    std::FILE* file = std::tmpfile();
    ReplayHeaderFront front;
    front.replayName = u"Last Replay";
    front.startDate = {2026, 12, 5, 18, 10, 30, 0, 0};
    front.versionText = u"1.0";
    front.buildTimeText = u"Dec 18 2026 10:30:00";
    front.versionNumber = 0x00010000;
    front.programCRC = 0x1234ABCD;
    front.gameDataCRC = 0x89ABCDEF;
    writeReplayHeaderFront(file, front);
    writeReplayHeaderRest(file, formatGameInfoText(&setup), 0, {1, 2, 0, 30});

    const auto record = [&](uint32_t frame, GameMessage* message) {
        writeReplayRecord(file, frame, *message);
        delete message;
    };
    auto* select = new GameMessage(MSG_CREATE_SELECTED_GROUP, 2);
    select->pushBoolean(true);
    select->pushObjectId(static_cast<ObjectID>(17));
    select->pushObjectId(static_cast<ObjectID>(18));
    record(3, select);
    auto* move = new GameMessage(MSG_DO_MOVETO, 2);
    move->pushLocation({120.0f, 240.0f, 10.0f});
    record(3, move);
    auto* flags = new GameMessage(MSG_DO_MOVETO, 2);
    for (int i = 0; i < 8; ++i)
        flags->pushBoolean(i % 3 == 0);
    flags->pushLocation({1.0f, 2.0f, 3.0f});
    flags->pushPixelRegion(IRegion2D{{4, 5}, {60, 70}});
    record(40, flags);
    auto* attack = new GameMessage(MSG_DO_ATTACK_OBJECT, 3);
    attack->pushObjectId(static_cast<ObjectID>(17));
    record(55, attack);
    auto* crc = new GameMessage(MSG_LOGIC_CRC, 2);
    crc->pushInteger(0x5EEDF00D);
    crc->pushBoolean(false);
    record(100, crc);
    record(101, new GameMessage(MSG_DO_STOP, 2));
    record(120, new GameMessage(MSG_CLEAR_GAME_DATA, 2));

    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        bytes.clear();
    std::fclose(file);
    return bytes;
}

} // namespace

void replaySeeds(const SeedWriter& seed)
{
    const std::string skirmish = replaySkirmishBytes();
    seed("ReplayFileFuzzer", "skirmish.rep", skirmish);
    // The live feed's piece ended inside the attack order of frame 55.
    seed("ReplayFileFuzzer", "live-cut.rep", skirmish.substr(0, skirmish.size() - 60));
    // The replay list reads the header and the setup text: a whole file, and one cut in its setup.
    seed("ReplayListFuzzer", "skirmish.rep", skirmish);
    seed("ReplayListFuzzer", "cut-setup.rep", skirmish.substr(0, skirmish.find("SD=")));
}

// The logic CRC that lockstep peers compare, its deep dump, the comparison of the CRCs reported in a
// frame, and the two report files written when the simulations disagree or when asked to.
//
// The order in which getCRC feeds the state decides the value: every peer and every replay run
// must feed the same parts in the same order.

#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameState.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/XferCRC.h"
#include "Platform/Os/NativeFiles.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Objects per block of the parallel CRC.
constexpr int CRC_BLOCK_SIZE = 64;
// The network protocol the report names.
constexpr unsigned NETWORK_PROTOCOL = 8;

// This game's desync report base; empty until the first report of a game.
std::string& desyncReportBase()
{
    // A function-local static is built on first use, so it needs no start-up order. An empty
    // string stands for no report written yet in this game.
    static std::string base;
    return base;
}

// The index of a deep dump: one line per part with the dump position it starts at.
class DumpIndex {
public:
    // A null dump means the light CRC: nothing is opened, m_file stays null and isOpen() tells
    // getCRC which form it is in. An open m_file therefore implies a non-null m_dump, which line()
    // relies on.
    DumpIndex(const AsciiString& dumpName, const XferDeepCRC* dump) : m_dump(dump)
    {
        if (dump == nullptr)
            return;
        // The index lies beside the dump: x.deep gets x.deep.idx. When it cannot be opened the
        // error is logged and line() does nothing from then on.
        const std::string path = std::string(dumpName.str()) + ".idx";
        m_file = Os::openFileByPath(path, "w");
        if (m_file == nullptr)
            logFormat(LogCategory::Logic, LogLevel::Error, "CRC dump index '%s' could not be opened", path.c_str());
    }
    bool isOpen() const { return m_file != nullptr; }
    // Call this before the part is fed, because the position written is where the dump stands at
    // that moment. Objects pass their own id, markers pass -1.
    void line(int32_t id, const char* label)
    {
        if (m_file != nullptr)
            std::fprintf(m_file.get(), "%ld %d %s\n", m_dump->dumpPosition(), id, label);
    }
    void close() { m_file.reset(); }

private:
    // Not owned. getCRC declares the owning pointer before the index, so the dump outlives it.
    const XferDeepCRC* m_dump;
    Os::FileHandle m_file;
};

// An index line, then the label fed as a string.
void feedLabel(Xfer& xfer, DumpIndex& index, const char* label)
{
    // The index line comes first, since feeding the text moves the dump position. The text itself
    // enters the CRC in the light form too, so changing a marker's wording changes the value that
    // peers compare.
    index.line(-1, label);
    AsciiString text(label);
    xfer.xferAsciiString(text);
}

// A fresh XferCRC per call makes the value depend on this one snapshot and not on what was fed
// earlier, so writeCRCReport can print values that are comparable one by one.
uint32_t snapshotCRC(Snapshot* snapshot)
{
    XferCRC xfer;
    xfer.open(AsciiString("desyncReport"));
    xfer.xferSnapshot(snapshot);
    xfer.close();
    return xfer.crcValue();
}

// Each block has an XferCRC of its own, so blocks share no running value and can be computed in
// any order or on several threads.
uint32_t blockCRC(const std::vector<Object*>& objects, int block)
{
    XferCRC xfer;
    xfer.open(AsciiString("blockCRC"));
    // The last block may be short. With 130 objects, block 1 covers 64 to 127 and block 2 covers
    // 128 and 129, because its end of 192 is cut to 130.
    const std::size_t end = std::min(objects.size(), static_cast<std::size_t>(block + 1) * CRC_BLOCK_SIZE);
    for (std::size_t i = static_cast<std::size_t>(block) * CRC_BLOCK_SIZE; i < end; ++i)
        xfer.xferSnapshot(objects[i]);
    xfer.close();
    return xfer.crcValue();
}

// The logic's subsystems that take part in the CRC as snapshots (none when they are not one).
Snapshot* partitionSnapshot()
{
    return ThePartitionManager != nullptr ? ThePartitionManager->getSnapshot() : nullptr;
}
Snapshot* playerListSnapshot()
{
    return ThePlayerList != nullptr ? ThePlayerList->getSnapshot() : nullptr;
}
Snapshot* aiSnapshot()
{
    return TheAI;
}

// A player's display name in single bytes (each UTF-16 unit's low byte); "?" for none.
std::string playerNameOf(int32_t index)
{
    const Player* player = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(index) : nullptr;
    if (player == nullptr)
        return "?";
    const UnicodeString name = player->getPlayerDisplayName();
    std::string text;
    // The cut loses the high byte: U+0141 comes out as 0x41, the letter A. The result goes into
    // report text and takes no part in a CRC.
    for (int i = 0; i < name.getLength(); ++i)
        text.push_back(static_cast<char>(name.getCharAt(i) & 0xFF));
    return text.empty() ? "?" : text;
}

} // namespace

// Any mode but CRC_RECALC returns the stored m_lastLogicCRC. A recalculation returns its result
// without storing it there, so that is up to the caller. A non-empty deepDumpName selects the deep
// form, which feeds other parts than the light one, so values of the two forms must not be
// compared with each other.
uint32_t GameLogic::getCRC(int32_t mode, const AsciiString& deepDumpName)
{
    if (mode != CRC_RECALC)
        return m_lastLogicCRC;
    // Rounding and precision settings can change what a snapshot computes, so the state is reset
    // before the first part is fed.
    resetFloatingPointState();
    const GlobalData* data = TheWritableGlobalData;

    const bool deep = !deepDumpName.isEmpty();
    std::unique_ptr<XferCRC> xfer;
    XferDeepCRC* dump = nullptr;
    if (deep) {
        auto deepXfer = std::make_unique<XferDeepCRC>();
        deepXfer->open(deepDumpName);
        // The flag is read at this moment; writeDesyncReport raises it just around its own call.
        deepXfer->fullState = data != nullptr && data->deepCRCFull;
        // The raw pointer stays valid after the move, since the unique_ptr hands over the same
        // object.
        dump = deepXfer.get();
        xfer = std::move(deepXfer);
    } else {
        xfer = std::make_unique<XferCRC>();
        xfer->open(AsciiString("lightCRC"));
    }
    DumpIndex index(deepDumpName, dump);

    feedLabel(*xfer, index, "MARKER:Objects");
    // The block form is the game setup's choice, so every peer computes the same value; the
    // blocks run on the job workers when there are any, else one after another here.
    const bool blockMode = !deep && TheGameInfo != nullptr && TheGameInfo->isParallelCRC();
    if (blockMode) {
        // The linked list is copied into a vector so that a block can find its objects by index.
        // List order decides which object falls into which block, so it must be the same on every
        // peer.
        std::vector<Object*> objects;
        for (Object* object = m_objectList; object != nullptr; object = object->getNextObject())
            objects.push_back(object);
        const int count = static_cast<int>(objects.size());
        // Rounds up: 130 objects give (130 + 63) / 64 = 3 blocks and 128 give 2. An empty list
        // gives 0, and then the label alone stands for the objects.
        const int blocks = (count + CRC_BLOCK_SIZE - 1) / CRC_BLOCK_SIZE;
        // Sized before the jobs start. Each block writes its own element, so the workers need no
        // lock and the order in which they finish has no effect.
        std::vector<uint32_t> values(static_cast<std::size_t>(blocks), 0);
        const bool parallel = TheJobSystem != nullptr && TheJobSystem->workerCount() >= 1;
        if (parallel) {
            TheJobSystem->parallelFor(count, CRC_BLOCK_SIZE, [&objects, &values](int first, int end) {
                // One call may cover several blocks: the range 64 to 192 runs blocks 1 and 2. The
                // division relies on first being a multiple of CRC_BLOCK_SIZE.
                for (int block = first / CRC_BLOCK_SIZE; block * CRC_BLOCK_SIZE < end; ++block)
                    values[static_cast<std::size_t>(block)] = blockCRC(objects, block);
            });
        } else {
            for (int block = 0; block < blocks; ++block)
                values[static_cast<std::size_t>(block)] = blockCRC(objects, block);
        }
        // Verify mode computes every block again on this thread. A differing value is reported and
        // replaced by the serial one, so the CRC still matches that of a peer without workers.
        if (parallel && TheJobSystem->verifyMode()) {
            for (int block = 0; block < blocks; ++block) {
                const uint32_t serial = blockCRC(objects, block);
                if (serial != values[static_cast<std::size_t>(block)]) {
                    TheJobSystem->reportMismatch("GameLogic::getCRC/Objects", block);
                    values[static_cast<std::size_t>(block)] = serial;
                }
            }
        }
        // The block values are fed in block order in place of the objects. The result therefore
        // differs from the object-by-object form, and peers have to agree on the setup's choice.
        for (uint32_t value : values)
            xfer->xferUnsignedInt(value);
    } else {
        // A deep dump comes here whatever the setup says, because the objects must pass through
        // the one dump in turn for the index to hold their positions.
        for (Object* object = m_objectList; object != nullptr; object = object->getNextObject()) {
            if (index.isOpen()) {
                const ThingTemplate* thing = object->getTemplate();
                index.line(static_cast<int32_t>(object->getID()), thing != nullptr ? thing->getName().str() : "?");
            }
            xfer->xferSnapshot(object);
        }
    }

    index.line(-1, "RandomSeed");
    // The seed is fed in the light form alone; the deep form just gets the index line.
    if (!deep) {
        uint32_t seed = getLogicRandomSeed();
        xfer->xferUnsignedInt(seed);
    }
    feedLabel(*xfer, index, "MARKER:ThePartitionManager");
    xfer->xferSnapshot(partitionSnapshot());
    feedLabel(*xfer, index, "MARKER:ThePlayerList");
    xfer->xferSnapshot(playerListSnapshot());
    feedLabel(*xfer, index, "MARKER:TheAI");
    xfer->xferSnapshot(aiSnapshot());
    if (deep) {
        // The save-game blocks of the game state's deep-dump list follow the label.
        feedLabel(*xfer, index, "MARKER:GameSave");
        if (TheGameState != nullptr)
            TheGameState->deepDumpBlocks(xfer.get());
    }
    // The index is never open in the light form, so partition order and pathfinding cells serve
    // the comparison of dumps and stay out of the light CRC.
    if (index.isOpen()) {
        // A plain index line and not feedLabel: the branch without a partition manager feeds the
        // text itself, and feedLabel there would write the index line twice.
        index.line(-1, "MARKER:PartitionOrder");
        if (ThePartitionManager != nullptr)
            ThePartitionManager->crcPartitionOrder(*xfer);
        else {
            AsciiString label("MARKER:PartitionOrder");
            xfer->xferAsciiString(label);
        }
        feedLabel(*xfer, index, "MARKER:PathfindCells");
        if (TheAI != nullptr && TheAI->getPathfinder() != nullptr)
            TheAI->getPathfinder()->xferCellDump(*xfer);
        index.line(-1, "END");
        index.close();
    }
    xfer->close();
    return xfer->crcValue();
}

// Runs one frame's messages, then judges the CRCs they carried. recordReportedCRC, reached through
// the dispatcher, fills the three members reset here; without the reset, reports of an earlier
// frame would be compared with this one's.
void GameLogic::processCommandList(CommandList& list)
{
    m_reportedCRCs.clear();
    m_reportedCRCSlots = 0;
    m_localCRCArrived = false;
    for (GameMessage* message = list.getFirstMessage(); message != nullptr; message = message->next()) {
        logicMessageDispatcher(message, nullptr);
        // Ending the game resets the engine, which empties this list and destroys the message.
        if (list.isEmpty())
            break;
    }
    // The set kept from the frame before goes first, because the comparison below may store a new
    // one in m_missingCRCs. A mismatch found here also ends this function at the next test.
    judgeMissingCRCs();

    if (!m_localCRCArrived || TheNetwork == nullptr || TheNetwork->sawCRCMismatch())
        return;
    int32_t players = 0;
    uint8_t counted = 0;
    // Counts the players whose CRC is due and keeps their slots as bits: slots 0, 1 and 3 give 3
    // players and counted 0b1011. Slots still in the stream are left out to match
    // recordReportedCRC, which stores no CRC for them.
    for (int32_t slot = 0; slot < NETWORK_SLOTS; ++slot) {
        if (!TheNetwork->isPlayerConnected(slot) || TheNetwork->isSlotInStream(slot))
            continue;
        const GameSlot* setupSlot = TheGameInfo != nullptr ? TheGameInfo->slotAt(slot) : nullptr;
        if (setupSlot != nullptr && setupSlot->isObserver())
            continue;
        ++players;
        counted |= uint8_t(1u << slot);
    }
    const uint32_t first = m_reportedCRCs.empty() ? 0 : m_reportedCRCs.begin()->second;
    bool allEqual = !m_reportedCRCs.empty();
    for (const auto& [player, crc] : m_reportedCRCs)
        allEqual = allEqual && crc == first;
    if (allEqual && static_cast<int32_t>(m_reportedCRCs.size()) >= players)
        return;
    // A player who leaves announces the frame before its leave without the CRC it would have sent
    // there when the execution frame was held back by a lowered run-ahead (its game ended first):
    // agreeing CRCs that lack only some players wait for the next frame, which releases that leave.
    const uint8_t missing = uint8_t(counted & ~m_reportedCRCSlots);
    // With slots 0, 1 and 3 counted and 0 and 1 reported, missing is 0b1000. The reports are
    // copied because the next call clears m_reportedCRCs. CRCs that disagree are not put off but
    // reported at once.
    if (allEqual && missing != 0) {
        m_missingCRCs = {m_frame, missing, players, m_reportedCRCs};
        return;
    }
    writeDesyncReport(m_reportedCRCs, players);
    TheNetwork->setSawCRCMismatch();
}

// Judges a set that agreed but lacked players. Stored at frame 300, it is looked at in frame 301:
// a player still connected then has not left, so its missing CRC counts as a mismatch. When all of
// them are gone, or the frame is not the next one, the set is dropped.
void GameLogic::judgeMissingCRCs()
{
    MissingCRCs pending;
    // The swap takes the set and resets the member in one step, so a set is judged at most once.
    std::swap(pending, m_missingCRCs);
    if (pending.slots == 0 || pending.frame + 1 != m_frame || TheNetwork == nullptr || TheNetwork->sawCRCMismatch())
        return;
    for (int32_t slot = 0; slot < NETWORK_SLOTS; ++slot)
        if ((pending.slots & (1u << slot)) != 0 && TheNetwork->isPlayerConnected(slot)) {
            writeDesyncReport(pending.reports, pending.players);
            TheNetwork->setSawCRCMismatch();
            return;
        }
}

AsciiString GameLogic::getDesyncReportBase()
{
    return AsciiString(desyncReportBase().c_str());
}

void GameLogic::forgetDesyncReport()
{
    desyncReportBase().clear();
}

// Writes one report per game: the base name is set at the very end and forgetDesyncReport clears
// it. Every failure before that leaves it empty.
void GameLogic::writeDesyncReport(const std::map<int32_t, uint32_t>& reports, int32_t playersConnected)
{
    const GlobalData* data = TheWritableGlobalData;
    if (!desyncReportBase().empty() || data == nullptr)
        return;

    const std::string folder = data->getUserDataFolder() + "Desync/";
    if (!Os::createFolders(folder)) {
        logFormat(LogCategory::Logic, LogLevel::Error, "desync report folder '%s' could not be created",
                  folder.c_str());
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const Player* localPlayer = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    const int32_t localIndex = localPlayer != nullptr ? localPlayer->getPlayerIndex() : -1;

    char base[1024];
    // tm_year counts from 1900 and tm_mon from 0. Frame 1200 and player 2 end the name in
    // _f1200_p2; without a local player it ends in _p-1.
    int length = std::snprintf(base, sizeof(base), "%sdesync_%04d%02d%02d_%02d%02d%02d_f%u_p%d", folder.c_str(),
                               local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec, m_frame, localIndex);
    // snprintf returns the length it wanted, which can exceed the buffer, so it is tested before
    // it serves as an offset.
    if (length > 0 && data->localNetworkTestCount > 0 && static_cast<std::size_t>(length) < sizeof(base))
        std::snprintf(base + length, sizeof(base) - static_cast<std::size_t>(length), "_local%d",
                      data->localNetworkTestCount);

    // The dump of this machine's state, with the whole save data of each part.
    const std::string dumpName = std::string(base) + ".deep";
    // The global flag is borrowed for one dump and put back on both the normal and the exception
    // path. Left raised, it would make later deep dumps full as well.
    const bool wasFull = TheWritableGlobalData->deepCRCFull;
    TheWritableGlobalData->deepCRCFull = true;
    uint32_t dumpCRC = 0;
    try {
        // Taken before the text file is opened, because the text quotes this CRC.
        dumpCRC = getCRC(CRC_RECALC, AsciiString(dumpName.c_str()));
    } catch (...) {
        TheWritableGlobalData->deepCRCFull = wasFull;
        throw;
    }
    TheWritableGlobalData->deepCRCFull = wasFull;

    const std::string textPath = std::string(base) + ".txt";
    Os::FileHandle text = Os::openFileByPath(textPath, "w");
    if (text == nullptr) {
        logFormat(LogCategory::Logic, LogLevel::Error, "desync report '%s' could not be written", textPath.c_str());
        return;
    }
    std::FILE* out = text.get();
    std::fprintf(out, "Orvane desync report\n\n");
    const Version& version = programVersion();
    std::fprintf(out, "Program:        %s (%s), network protocol %u\n", version.getAsciiVersion().str(),
                 version.getAsciiBuildText().str(), NETWORK_PROTOCOL);
    std::fprintf(out, "Program CRC:    %08X\nGame data CRC:  %08X\n", data->getProgramCRC(), data->getGameDataCRC());
    if (TheGameInfo != nullptr)
        std::fprintf(out, "Map:            %s (CRC %08X)\nSeed:           %d\nCRC interval:   %d frames\n",
                     TheGameInfo->getMap().str(), TheGameInfo->getMapCRC(), TheGameInfo->getSeed(),
                     TheGameInfo->getCRCInterval());
    std::fprintf(out, "Logic frame:    %u (report and dump taken at this frame on every machine)\n", m_frame);
    std::fprintf(out, "Local player:   %d (%s)\n\n", localIndex, playerNameOf(localIndex).c_str());
    std::fprintf(out, "Logic CRCs of the checked frame, %d players connected:\n", playersConnected);
    // The map is ordered, so the reference is the report of the lowest player index, not the
    // majority. With A, B, B the second and third lines are marked, although the first player may
    // be the odd one out.
    const uint32_t first = reports.empty() ? 0 : reports.begin()->second;
    for (const auto& [player, crc] : reports)
        std::fprintf(out, "  player %d (%s): %08X%s\n", player, playerNameOf(player).c_str(), crc,
                     crc == first ? "" : "   <-- differs");
    if (static_cast<int32_t>(reports.size()) < playersConnected)
        std::fprintf(out, "  (only %d of %d players reported a CRC)\n", static_cast<int32_t>(reports.size()),
                     playersConnected);
    std::fprintf(out, "\nFiles of this report:\n");
    std::fprintf(out, "  %s.deep and .deep.idx   state of every object at frame %u (CRC %08X)\n", base, m_frame,
                 dumpCRC);
    std::fprintf(out, "  %s.rep                  replay of the game, copied when it ends\n\n", base);
    std::fprintf(out, "Every player of the game writes such a report. Compare the dumps of two players:\n");
    std::fprintf(out, "  python tools/determinism/deepcrc_diff.py <report of A>.deep <report of B>.deep\n");
    // Buffered output may fail as late as the flush, so both the flush and the stream's error flag
    // are asked before the file is closed.
    const bool written = std::fflush(out) == 0 && !std::ferror(out);
    text.reset();
    if (!written) {
        logFormat(LogCategory::Logic, LogLevel::Error, "desync report '%s' could not be written", textPath.c_str());
        return;
    }
    // From here on the game counts as reported, and getDesyncReportBase gives other code the name
    // shared by the files.
    desyncReportBase() = base;
    logFormat(LogCategory::Logic, LogLevel::Error, "desync at frame %u: report '%s'", m_frame, textPath.c_str());
    if (TheInGameUI != nullptr && TheGameText != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->uiMessage(AsciiString("ORV:DesyncReport"), textPath.c_str());
}

// Writes the whole CRC, then one for each subsystem and object, so that two files of the same
// frame show by their first differing line where the states part. Returns false for a null name, a
// file that does not open or a failed write.
bool GameLogic::writeCRCReport(const char* fileName)
{
    if (fileName == nullptr)
        return false;
    Os::FileHandle file = Os::openFileByPath(fileName, "w");
    if (file == nullptr)
        return false;
    resetFloatingPointState();
    std::FILE* out = file.get();
    const GlobalData* data = TheWritableGlobalData;
    std::fprintf(out, "DESYNC-REPORT 1\n");
    std::fprintf(out, "FRAME %u\n", m_frame);
    std::fprintf(out, "MAP %s\n", data != nullptr ? data->mapName.str() : "?");
    std::fprintf(out, "SEED %u\n", getLogicRandomSeed());
    std::fprintf(out, "CRC %08X\n", getCRC(CRC_RECALC));
    const std::pair<const char*, Snapshot*> parts[] = {
        {"PartitionManager", partitionSnapshot()}, {"PlayerList", playerListSnapshot()}, {"AI", aiSnapshot()}};
    // An absent subsystem gets no SUB line, so the number of these lines can vary.
    for (const auto& [label, snapshot] : parts)
        if (snapshot != nullptr)
            std::fprintf(out, "SUB %s %08X\n", label, snapshotCRC(snapshot));
    int32_t count = 0;
    // Same list order as in getCRC, so objects that merely stand in another order show up as
    // differing lines too.
    for (Object* object = m_objectList; object != nullptr; object = object->getNextObject()) {
        const ThingTemplate* thing = object->getTemplate();
        const Coord3D* position = object->getPosition();
        std::fprintf(out, "OBJ %u %s %08X pos %.3f %.3f %.3f\n", static_cast<uint32_t>(object->getID()),
                     thing != nullptr ? thing->getName().str() : "?", snapshotCRC(object), position->x, position->y,
                     position->z);
        ++count;
    }
    std::fprintf(out, "OBJECTS %d\n", count);
    return std::fflush(out) == 0 && !std::ferror(out);
}

/*
 * Saves and loads games as a header, a run of named and sized blocks, and an end marker, where
 * each block is the data of one registered subsystem. init has to register the blocks after the
 * subsystems exist; xferBlocks then walks them in either direction. saveGame writes to a temporary
 * file and moves it into place, while loadGame checks the raw bytes before it resets the engine
 * and reads. m_info is shared state: it holds the content of the game-state block, steers which
 * blocks a save gets, and tells loadGame how to go on after the read.
 */
#include "GameEngine/GameLogic/System/GameState.h"

#include "GameEngine/GameClient/InGameUI.h"

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/EngineXferServices.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameStateMap.h"
#include "GameEngine/GameLogic/System/WatchdogSuspension.h"
#include "GameEngine/Settings/MapPaths.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/NativeFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* HEADER = "TQSAVE";
constexpr int32_t HEADER_VERSION = 1;
constexpr const char* END_OF_FILE = "SG_EOF";
// These three names are constants because the code tests for them: a save between missions holds
// only the first two blocks, and a saved game is refused without the third if the engine has a map
// block.
constexpr const char* GAME_STATE_BLOCK = "CHUNK_GameState";
constexpr const char* CAMPAIGN_BLOCK = "CHUNK_Campaign";
constexpr const char* MAP_BLOCK = "CHUNK_GameStateMap";
constexpr std::size_t MAX_MAP_LABEL_PATH = 259;

// Tells the user through the in-game messages and the message box of the client, where they exist,
// and always writes one line to the engine log.
class EngineNotices final : public GameStateNotices {
public:
    void message(const AsciiString& label, const UnicodeString& text) override
    {
        logFormat(LogCategory::Logic, LogLevel::Info, "save game: %s: %ls", label.str(), text.str());
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiMessage(text, TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0);
    }
    // The box is given only the two labels; the formatted text, with the file's path in it, goes
    // to the log.
    void messageBoxOk(const AsciiString& titleLabel, const AsciiString& textLabel, const UnicodeString& text) override
    {
        logFormat(LogCategory::Logic, LogLevel::Error, "save game: %s: %ls", textLabel.str(), text.str());
        if (TheWindowManager != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->uiMessageBoxOk(titleLabel, textLabel);
    }
};

bool equalsNoCase(const AsciiString& a, const char* b)
{
    return a.compareNoCase(b) == 0;
}

// The map label of a save when the map names none: the map path after its last backslash.
AsciiString mapLabelOf(const AsciiString& mapPath)
{
    // "Maps\Alpha\Alpha.map" gives "Alpha.map", and a path without a backslash is returned whole.
    // An overlong path loses its tail before the search for the backslash.
    std::string path(mapPath.str());
    if (path.size() > MAX_MAP_LABEL_PATH)
        path.resize(MAX_MAP_LABEL_PATH);
    const std::size_t cut = path.find_last_of('\\');
    return AsciiString(cut == std::string::npos ? path.c_str() : path.c_str() + cut + 1);
}

SaveGameTime saveTimeOf(const Os::LocalTime& now)
{
    SaveGameTime time;
    time.year = now.year;
    time.month = now.month;
    time.day = now.day;
    time.dayOfWeek = now.dayOfWeek;
    time.hour = now.hour;
    time.minute = now.minute;
    time.second = now.second;
    time.milliseconds = now.milliseconds;
    return time;
}

// The version a block's save writes first: its snapshot is asked to save into a transfer that
// stops at the first version byte (0 when it writes none).
class VersionProbe final : public Xfer {
public:
    // Save mode makes a snapshot offer its current version as it would for a real save. Whatever
    // it passes before the version is dropped by the empty overrides.
    VersionProbe() { m_mode = XFER_MODE_SAVE; }
    void open(AsciiString) override {}
    void close() override {}
    int32_t beginBlock() override { return 0; }
    void endBlock() override {}
    void skip(int32_t) override {}
    void xferSnapshot(Snapshot* snapshot) override
    {
        if (snapshot != nullptr)
            snapshot->xfer(*this);
    }
    // Throwing is the way out of the snapshot's own xfer, so none of its data after the version is
    // gone through.
    void xferVersion(XferVersion&, XferVersion currentVersion) override
    {
        m_version = currentVersion;
        throw Found{};
    }
    void xferImplementation(void*, int32_t) override {}

    // Answers 0 both for a block that passes no version and for one that fails before it;
    // checkSaveStructure takes 0 as nothing to compare with.
    static XferVersion currentVersionOf(Snapshot& snapshot)
    {
        VersionProbe probe;
        try {
            snapshot.xfer(probe);
        } catch (const Found&) {
        } catch (...) {
            return 0; // a block that cannot say is not checked here; its load checks it
        }
        return probe.m_version;
    }

private:
    // A private type, so that an exception thrown by the snapshot itself is not mistaken for the
    // version having been found.
    struct Found {};
    XferVersion m_version = 0;
};

// A transfer failure in words.
std::string transferFailureText(XferStatus status)
{
    switch (status) {
    case XFER_STATUS_READ_FAILED: return "a read past the end of the block or of the file";
    case XFER_STATUS_SKIP_FAILED: return "a skip past the end of the block or of the file";
    case XFER_STATUS_VERSION_TOO_NEW: return "a version newer than this build reads";
    case XFER_STATUS_STRING_TOO_LONG: return "a string longer than a save holds";
    case XFER_STATUS_LIST_NOT_EMPTY: return "a list loaded twice";
    case XFER_STATUS_UNKNOWN_NAME: return "a name that names nothing";
    case XFER_STATUS_BAD_VALUE: return "a value outside what the block allows";
    case XFER_STATUS_NO_OPEN_BLOCK: return "a block ended that was not begun";
    default: return "transfer status " + std::to_string(static_cast<int>(status));
    }
}

// A file position in a refusal.
std::string atByte(std::size_t offset)
{
    return " at byte " + std::to_string(offset);
}

// Last stage of readSaveFile, run after a failed read too. The queued post-process work has to
// come first, because the saved power counts are then put over what the loaded objects added.
void finishLoadedWork()
{
    if (auto* services = dynamic_cast<EngineXferServices*>(TheXferServices))
        services->runPostProcess();
    // The players' power counts as saved, over the shares the loaded objects added.
    if (ThePlayerList != nullptr)
        ThePlayerList->applyLoadedEnergy();
    if (ThePartitionManager != nullptr)
        ThePartitionManager->restoreOrderAfterLoad();
    if (TheGameLogic != nullptr)
        TheGameLogic->applyLoadedRandomState();
}

} // namespace

// Compares from the year down, and the first field that differs decides: on one day 10:59 is older
// than 11:00 by its hour, without a look at the minutes. The day of the week is left out, since it
// follows from the date. Equal times answer false, as a sort's strict order needs.
bool isOlderSaveTime(const SaveGameTime& a, const SaveGameTime& b)
{
    const uint16_t left[] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.milliseconds};
    const uint16_t right[] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.milliseconds};
    for (std::size_t i = 0; i < std::size(left); ++i)
        if (left[i] != right[i])
            return left[i] < right[i];
    return false;
}

// Takes the global slot only while it is empty, so the short-lived second GameState in
// readSaveGameInfo does not displace the running one.
GameState::GameState()
{
    if (TheGameState == nullptr)
        TheGameState = this;
}

GameState::~GameState()
{
    clearSingleton(TheGameState, this);
}

// Rebuilds both block lists from the subsystems that exist now. The lists hold plain pointers, so
// a subsystem made later has no block, and one that is replaced needs init to run again.
void GameState::init()
{
    for (std::vector<Block>& list : m_blocks)
        list.clear();
    Snapshot* const campaign = TheCampaignManager;
    Snapshot* const teams = TheTeamFactory != nullptr ? TheTeamFactory->getSnapshot() : nullptr;
    Snapshot* const players = ThePlayerList != nullptr ? ThePlayerList->getSnapshot() : nullptr;
    Snapshot* const scripts = TheScriptEngine != nullptr ? TheScriptEngine->getSnapshot() : nullptr;
    Snapshot* const sides = TheSidesList;
    Snapshot* const partition = ThePartitionManager != nullptr ? ThePartitionManager->getSnapshot() : nullptr;
    // The client, the in-game interface and the terrain visual register their blocks when they
    // exist.
    Snapshot* const radar = TheRadar;
    // The order of these calls is the order of the blocks in a new save. The game-state block
    // comes first, so m_info is filled before the other blocks load, and readSaveGameInfo finds it
    // without skipping through the file.
    addBlock(AsciiString(GAME_STATE_BLOCK), this);
    addBlock(AsciiString(CAMPAIGN_BLOCK), campaign);
    addBlock(AsciiString(MAP_BLOCK), TheGameStateMap);
    addBlock(AsciiString("CHUNK_TerrainLogic"), TheTerrainLogic);
    addBlock(AsciiString("CHUNK_TeamFactory"), teams);
    addBlock(AsciiString("CHUNK_Players"), players);
    addBlock(AsciiString("CHUNK_GameLogic"), TheGameLogic);
    addBlock(AsciiString("CHUNK_Radar"), radar);
    addBlock(AsciiString("CHUNK_ScriptEngine"), scripts);
    addBlock(AsciiString("CHUNK_SidesList"), sides);
    addBlock(AsciiString("CHUNK_TacticalView"), TheTacticalView);
    addBlock(AsciiString("CHUNK_GameClient"), TheGameClient);
    addBlock(AsciiString("CHUNK_Partition"), partition);
    addBlock(AsciiString("CHUNK_ParticleSystem"), TheParticleSystemManager);
    addBlock(AsciiString("CHUNK_GhostObject"), TheGhostObjectManager);
    addBlock(AsciiString("CHUNK_AI"), TheAI);
    // The interface's timers come after the client's own block.
    addBlock(AsciiString("CHUNK_InGameUI"), TheInGameUI != nullptr ? TheInGameUI->getSnapshot() : nullptr);

    // The dump list reuses names of the save list; findBlock searches one list at a time, so they
    // do not collide.
    addBlock(AsciiString("CHUNK_TeamFactory"), teams, DEEP_DUMP_LIST);
    addBlock(AsciiString("CHUNK_Players"), players, DEEP_DUMP_LIST);
    addBlock(AsciiString("CHUNK_GameLogic"), TheGameLogic, DEEP_DUMP_LIST);
    addBlock(AsciiString("CHUNK_ScriptEngine"), scripts, DEEP_DUMP_LIST);
    addBlock(AsciiString("CHUNK_SidesList"), sides, DEEP_DUMP_LIST);
    addBlock(AsciiString("CHUNK_Partition"), partition, DEEP_DUMP_LIST);
    m_loading = false;
}

// Drops post-process work still queued, but keeps the registered blocks, so init need not run
// again after it.
void GameState::reset()
{
    if (auto* services = dynamic_cast<EngineXferServices*>(TheXferServices))
        services->clearPostProcess();
    m_saveList.clear();
    m_loading = false;
}

// A null snapshot is ignored without an error, which lets init pass subsystems that may not exist.
// Such a block is left out of new saves and skipped when a save brings it.
void GameState::addBlock(const AsciiString& name, Snapshot* snapshot, int32_t list)
{
    if (name.isEmpty() || snapshot == nullptr || list < 0 || list >= BLOCK_LISTS)
        return;
    m_blocks[static_cast<std::size_t>(list)].push_back({name, snapshot});
}

// Names are compared exactly here, although the header and the end marker are matched without
// regard to case. Of two blocks with one name the first is found.
Snapshot* GameState::findBlock(const AsciiString& name, int32_t list) const
{
    if (list < 0 || list >= BLOCK_LISTS)
        return nullptr;
    for (const Block& block : m_blocks[static_cast<std::size_t>(list)])
        if (block.name == name)
            return block.snapshot;
    return nullptr;
}

// Serves both directions, so the order of the calls is the file format. Newer fields are guarded
// by the version, and for an older save they are set to a default, so nothing of the previous
// m_info stays behind. A version 3 save, for example, brings its mod tag but ends with a CRC of 0
// and an unknown writer.
void GameState::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    const bool saving = xfer.mode() == XFER_MODE_SAVE;
    if (version >= 2) {
        // The kind must stay directly behind the version byte, because checkSaveStructure reads it
        // at that offset from the raw bytes.
        xfer.xferUser(&m_info.kind, sizeof(m_info.kind));
        if (!saving && m_info.kind != SAVE_FILE_TYPE_NORMAL && m_info.kind != SAVE_FILE_TYPE_MISSION)
            throw XFER_STATUS_BAD_VALUE;
        xfer.xferAsciiString(m_info.missionMap);
    } else {
        m_info.kind = SAVE_FILE_TYPE_NORMAL;
        m_info.missionMap = AsciiString();
    }
    // The time is stamped when the block is written, from the clock set in m_clock or else the
    // system's. On a load the fields below fill it from the file.
    if (saving)
        m_info.time = saveTimeOf((m_clock != nullptr ? *m_clock : Os::systemClock()).localTime());
    SaveGameTime& time = m_info.time;
    for (uint16_t* field : {&time.year, &time.month, &time.day, &time.dayOfWeek, &time.hour, &time.minute, &time.second,
                            &time.milliseconds})
        xfer.xferUnsignedShort(*field);
    xfer.xferUnicodeString(m_info.description);

    // A save describes the running game as it is at this moment. Without a campaign the name is
    // empty and the mission number -1.
    if (saving) {
        const AsciiString mapPath = TheWritableGlobalData != nullptr ? TheWritableGlobalData->mapName : AsciiString();
        m_info.mapLabel = mapLabelOf(mapPath);
        const Campaign* campaign = TheCampaignManager != nullptr ? TheCampaignManager->currentCampaign() : nullptr;
        m_info.campaignName = campaign != nullptr ? campaign->m_name : AsciiString();
        m_info.missionNumber = campaign != nullptr ? TheCampaignManager->currentMissionIndex() : -1;
        m_info.modTag = TheArchiveFileSystem != nullptr ? TheArchiveFileSystem->getModTag() : AsciiString();
        m_info.gameDataCRC = TheWritableGlobalData != nullptr ? TheWritableGlobalData->getGameDataCRC() : 0;
    }
    xfer.xferAsciiString(m_info.mapLabel);
    xfer.xferAsciiString(m_info.campaignName);
    xfer.xferInt(m_info.missionNumber);
    if (version >= 3)
        xfer.xferAsciiString(m_info.modTag);
    else
        m_info.modTag = AsciiString();
    if (version >= 4)
        xfer.xferUnsignedInt(m_info.gameDataCRC);
    else
        m_info.gameDataCRC = 0;
    if (saving)
        m_info.writtenBy = isExpansionBuild() ? SAVE_WRITER_EXPANSION : SAVE_WRITER_BASE_GAME;
    // A stored writer has to be one of the two known values. SAVE_WRITER_UNKNOWN is kept for saves
    // before version 5, which checkSaveStructure lets pass without comparing.
    if (version >= 5) {
        xfer.xferInt(m_info.writtenBy);
        if (m_info.writtenBy != SAVE_WRITER_BASE_GAME && m_info.writtenBy != SAVE_WRITER_EXPANSION)
            throw XFER_STATUS_BAD_VALUE;
    } else {
        m_info.writtenBy = SAVE_WRITER_UNKNOWN;
    }
}

// Leaves the transfer at the first block's name. The build stamp is read only to get past it and
// is not compared with anything. Throws when the header or its version differs.
void GameState::readHeader(Xfer& xfer)
{
    AsciiString header;
    xfer.xferAsciiString(header);
    int32_t version = 0;
    xfer.xferInt(version);
    if (!equalsNoCase(header, HEADER) || version != HEADER_VERSION)
        throw SAVE_CODE_INVALID_DATA;
    AsciiString buildStamp;
    xfer.xferAsciiString(buildStamp);
}

// A block is its name, its size and its data. The save list has the header in front, the dump list
// does not; both end with the marker. Failures leave as exceptions, XferStatus or SaveCode, which
// the callers turn into words.
void GameState::xferBlocks(Xfer* xfer, int32_t list)
{
    if (xfer == nullptr)
        throw SAVE_CODE_NO_TRANSFER;
    if (list < 0 || list >= BLOCK_LISTS)
        return;
    const std::vector<Block>& blocks = m_blocks[static_cast<std::size_t>(list)];
    if (xfer->mode() == XFER_MODE_SAVE) {
        if (list == SAVE_LIST) {
            AsciiString header(HEADER);
            xfer->xferAsciiString(header);
            int32_t version = HEADER_VERSION;
            xfer->xferInt(version);
            AsciiString buildStamp;
            buildStamp.format("%s x64", programVersion().getAsciiBuildText().str());
            xfer->xferAsciiString(buildStamp);
        }
        // A save between missions has no running game to keep: the game state and the campaign are
        // enough for loadGame to start the next mission.
        const bool missionOnly = m_info.kind == SAVE_FILE_TYPE_MISSION;
        for (const Block& block : blocks) {
            if (missionOnly && !equalsNoCase(block.name, GAME_STATE_BLOCK) && !equalsNoCase(block.name, CAMPAIGN_BLOCK))
                continue;
            // A copy, because the transfer takes the string by a changeable reference and the list
            // is const here.
            AsciiString name = block.name;
            xfer->xferAsciiString(name);
            // A block a save could not begin fails at its end (no open block).
            xfer->beginBlock();
            xfer->xferSnapshot(block.snapshot);
            xfer->endBlock();
        }
        AsciiString end(END_OF_FILE);
        xfer->xferAsciiString(end);
        return;
    }
    if (list == SAVE_LIST)
        readHeader(*xfer);
    const auto* file = dynamic_cast<const XferLoad*>(xfer);
    for (;;) {
        // Name and position are noted as the load goes, so that readSaveFile can say which block
        // failed. The position is taken before the name is read and so points at the block's first
        // byte. It is -1 when the transfer is not an XferLoad.
        m_blockInLoad = AsciiString();
        m_blockInLoadAt = file != nullptr ? file->position() : -1;
        AsciiString name;
        xfer->xferAsciiString(name);
        if (equalsNoCase(name, END_OF_FILE))
            return;
        m_blockInLoad = name;
        // The file decides the order on a load: each block is looked up by its name, and one that
        // is not registered is passed over by its stored size.
        Snapshot* snapshot = findBlock(name, list);
        // The radar's block relinks the loaded objects: the radar requests the logic's blocks
        // queued (untracking what their objects replaced) run first.
        if (snapshot != nullptr && snapshot == static_cast<Snapshot*>(TheRadar) && TheLogicToClient != nullptr &&
            xfer->mode() == XFER_MODE_LOAD)
            TheLogicToClient->flush();
        const int32_t size = xfer->beginBlock();
        if (snapshot != nullptr)
            xfer->xferSnapshot(snapshot);
        else
            xfer->skip(size);
        xfer->endBlock();
    }
}

// Writes the whole save beside its final name and moves it there only when it is complete, so a
// failed write leaves an earlier save of that name as it was. An empty file name picks the first
// free number. Failures after the file name is settled are told to the user and come back as a
// code.
SaveCode GameState::saveGame(AsciiString fileName, const UnicodeString& description, int32_t kind, int32_t list)
{
    if (fileName.isEmpty())
        fileName = nextSaveFileName();
    if (fileName.isEmpty())
        return SAVE_CODE_NO_FILE_NAME;
    Os::createFolders(saveFolder().str());
    const AsciiString finalPath = savePath(fileName);
    AsciiString temporaryPath = finalPath;
    temporaryPath.concat(".tmp");
    // A temporary file left by an interrupted save is removed before a new one is begun.
    Os::removeFile(temporaryPath.str());
    m_info.description = description;

    // The common way out once the temporary file is open: it logs the cause, deletes the
    // unfinished file and shows the message box.
    const auto failed = [&](const std::string& problem) {
        logFormat(LogCategory::Logic, LogLevel::Error, "save game %s not written: %s", finalPath.str(),
                  problem.c_str());
        Os::removeFile(temporaryPath.str());
        UnicodeString text;
        text.format(labelText("GUI:ErrorSavingGame", u"Error saving %hs").str(), finalPath.str());
        notices().messageBoxOk(AsciiString("GUI:Error"), AsciiString("GUI:ErrorSavingGame"), text);
        return SAVE_CODE_ERROR;
    };

    XferSave save;
    try {
        save.open(temporaryPath);
    } catch (...) {
        // errno is copied at once, because the calls that follow may change it.
        const int error = errno;
        logFormat(LogCategory::Logic, LogLevel::Error, "save game %s not written: %s cannot be created: %s",
                  finalPath.str(), temporaryPath.str(), std::strerror(error));
        notices().message(AsciiString("GUI:Error"), labelText("GUI:Error"));
        return SAVE_CODE_ERROR;
    }
    // Kind and mission map must be set before xferBlocks runs: the kind selects the blocks, and
    // the game-state block writes both.
    m_info.kind = kind;
    m_info.missionMap = kind == SAVE_FILE_TYPE_MISSION && TheCampaignManager != nullptr
                            ? TheCampaignManager->currentMissionMap()
                            : AsciiString();
    std::string problem;
    // Cleared so that a value found after a failed write comes from this save and not from an
    // earlier call.
    errno = 0;
    try {
        xferBlocks(&save, list);
        // Closing belongs inside the try, since an error that shows only at the close makes the
        // save a failure too.
        save.close();
    } catch (const XferStatus status) {
        // A failed write leaves its reason in errno (no space left, the file size limit, ...); a
        // block too large for its size field leaves none.
        const int error = errno;
        if (status != XFER_STATUS_WRITE_FAILED)
            problem = transferFailureText(status);
        else if (error != 0)
            problem = std::string("write failed: ") + std::strerror(error);
        else
            problem = "write failed: a block larger than a save's block size holds";
    } catch (const SaveCode code) {
        problem = "a block could not be saved (save code " + std::to_string(code) + ")";
    } catch (...) {
        problem = "a block could not be saved";
    }
    // After an exception the file may still be open, so it is closed before failed() deletes it. A
    // second error here adds nothing to the cause already found.
    if (!problem.empty()) {
        try {
            save.close();
        } catch (...) {
        }
        return failed(problem);
    }
    if (!Os::moveFileReplacing(temporaryPath.str(), finalPath.str()))
        return failed(std::string("the finished file could not replace it: ") + std::strerror(errno));
    notices().message(AsciiString("GUI:GameSaveComplete"), labelText("GUI:GameSaveComplete"));
    return SAVE_CODE_OK;
}

// Walks the file as raw bytes without loading anything into the game, and returns the cause of a
// refusal, or an empty text when the file may be loaded. Names, sizes, versions, the writer and
// the map block are checked; the data inside the blocks is left to the load.
std::string GameState::checkSaveStructure(const AsciiString& path)
{
    std::string bytes;
    if (Os::readRegularFile(path.str(), MAX_SAVE_BYTES, bytes) != Os::RegularFileRead::Read)
        return "the file cannot be read whole (or is larger than " + std::to_string(MAX_SAVE_BYTES) + " bytes)";
    const std::size_t total = bytes.size();
    const std::string fileSize = std::to_string(total);
    std::size_t at = 0;
    std::string problem;
    // A counted string: its length byte and characters, none of them zero.
    const auto readString = [&](const std::string& what, std::string& text) {
        const std::size_t start = at;
        // The length byte and its characters must lie inside the file: at byte 95 of 100, a length
        // of 10 would need 106 bytes and is refused. The unsigned cast keeps lengths above 127
        // from turning negative.
        if (at >= total || at + 1 + static_cast<unsigned char>(bytes[at]) > total) {
            problem = "the file's " + fileSize + " bytes end inside " + what + atByte(start);
            return false;
        }
        text.assign(bytes, at + 1, static_cast<unsigned char>(bytes[at]));
        at += 1 + text.size();
        // Names are passed on as C strings, which a zero byte would cut short, so that a longer
        // name could pass for a shorter one.
        if (text.find('\0') != std::string::npos) {
            problem = "a zero byte inside " + what + atByte(start);
            return false;
        }
        return true;
    };
    const auto readInt = [&](const std::string& what, int32_t& value) {
        if (at + 4 > total) {
            problem = "the file's " + fileSize + " bytes end inside " + what + atByte(at);
            return false;
        }
        // Copied bytewise, because the number can stand at any offset and need not be aligned.
        std::memcpy(&value, bytes.data() + at, 4);
        at += 4;
        return true;
    };
    std::string text;
    int32_t version = 0;
    if (!readString("the file's header", text) || !readInt("the file's header", version))
        return problem;
    if (!equalsNoCase(AsciiString(text.c_str()), HEADER) || version != HEADER_VERSION)
        return "the file does not begin with the save header \"" + std::string(HEADER) + "\" version " +
               std::to_string(HEADER_VERSION);
    if (!readString("the build stamp", text))
        return problem;
    std::vector<std::string> seen;
    int32_t kind = SAVE_FILE_TYPE_NORMAL;
    // Only the end marker leads out of the loop to the remaining checks. A file that stops without
    // it fails in readString, and each turn moves forward, so the loop always ends.
    for (;;) {
        const std::size_t blockAt = at;
        std::string name;
        if (!readString("a block name", name))
            return problem;
        if (equalsNoCase(AsciiString(name.c_str()), END_OF_FILE))
            break;
        // Names are matched exactly, as the load finds their blocks.
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            return "block " + name + atByte(blockAt) + " appears a second time";
        seen.push_back(name);
        int32_t size = 0;
        if (!readInt("the size of block " + name, size))
            return problem;
        // The sign is tested before the cast, which would make a negative size huge. The
        // subtraction cannot wrap, as readInt never moves past the end. A size of 50 with 40 bytes
        // left is refused.
        if (size < 0 || static_cast<std::size_t>(size) > total - at)
            return "block size " + std::to_string(size) + " of " + name + atByte(blockAt) + " runs past the file's " +
                   fileSize + " bytes";
        Snapshot* snapshot = findBlock(AsciiString(name.c_str()));
        // A block's data begins with its version byte, which is compared with the version the
        // registered snapshot would write today. An unknown block only has to fit, since the load
        // skips it.
        if (snapshot != nullptr && size > 0) {
            const auto stored = static_cast<uint8_t>(bytes[at]);
            const XferVersion current = VersionProbe::currentVersionOf(*snapshot);
            if (current != 0 && stored > current)
                return "version " + std::to_string(stored) + " of " + name + atByte(blockAt) + " is newer than " +
                       std::to_string(current);
            // The kind exists from version 2 on and needs five bytes: the version and four of its
            // own. An older block keeps the default and counts as a saved game.
            if (equalsNoCase(AsciiString(name.c_str()), GAME_STATE_BLOCK) && stored >= 2 && size >= 5) {
                std::memcpy(&kind, bytes.data() + at + 1, 4);
                if (kind != SAVE_FILE_TYPE_NORMAL && kind != SAVE_FILE_TYPE_MISSION)
                    return "save kind " + std::to_string(kind) + " of " + name + atByte(blockAt) +
                           " is neither 0 (a game) nor 1 (between missions)";
            }
        }
        at += static_cast<std::size_t>(size);
    }
    // The other program's save would play on under this one's rules.
    SaveGameInfo info;
    // Reads the file a second time, through the real reader, because the writer stands behind
    // strings of varying length in the block.
    try {
        readSaveGameInfo(path, &info);
    } catch (...) {
        info.writtenBy = SAVE_WRITER_UNKNOWN; // an information block the load itself refuses
    }
    const int32_t here = isExpansionBuild() ? SAVE_WRITER_EXPANSION : SAVE_WRITER_BASE_GAME;
    if (info.writtenBy != SAVE_WRITER_UNKNOWN && info.writtenBy != here)
        return here == SAVE_WRITER_EXPANSION
                   ? "CHUNK_GameState: the base game wrote this save; the expansion does not play it"
                   : "CHUNK_GameState: the expansion wrote this save; the base game does not play it";
    // A saved game of an engine that saves its map brings the map it is played on.
    if (kind == SAVE_FILE_TYPE_NORMAL && findBlock(AsciiString(MAP_BLOCK)) != nullptr &&
        std::find(seen.begin(), seen.end(), MAP_BLOCK) == seen.end()) {
        return "a saved game without the block CHUNK_GameStateMap (it has no map to play on)";
    }
    return {};
}

// Replaces the running game with the file's. If the file cannot be opened it returns before the
// reset and nothing has changed; after that the old game is gone, whatever the answer. m_loading
// stays set on return, and loadGame puts it back.
bool GameState::readSaveFile(const AsciiString& path)
{
    XferLoad load;
    bool read = true;
    try {
        load.open(path);
    } catch (...) {
        return false;
    }
    if (TheGameEngine != nullptr)
        TheGameEngine->reset();
    // Set after the engine's reset, because GameState::reset clears the flag.
    m_loading = true;
    // The loaded objects make no ghosts: the ghost block brings them (and clears the lock).
    if (TheGhostObjectManager != nullptr)
        TheGhostObjectManager->setLoadLock(true);
    m_blockInLoad = AsciiString();
    m_blockInLoadAt = -1;
    std::string why;
    try {
        // Which exception arrives only changes the wording of the log; each one makes the load
        // fail.
        xferBlocks(&load, SAVE_LIST);
    } catch (const SaveCode code) {
        why = code == SAVE_CODE_INVALID_DATA ? "invalid data (a value, count or length the block does not allow)"
                                             : "save code " + std::to_string(code);
        read = false;
    } catch (const XferStatus status) {
        why = transferFailureText(status);
        read = false;
    } catch (...) {
        why = "an error of the block's reader";
        read = false;
    }
    if (!read) {
        // The position can be -1 when nothing was read yet, and must not be cast to an unsigned
        // number as it is.
        const std::size_t blockAt = static_cast<std::size_t>(std::max<int64_t>(m_blockInLoadAt, 0));
        const std::string where = m_blockInLoad.isEmpty()
                                      ? std::string("the file's header")
                                      : "block " + std::string(m_blockInLoad.str()) + atByte(blockAt);
        logFormat(LogCategory::Logic, LogLevel::Error, "save game %s refused: %s: %s", path.str(), where.c_str(),
                  why.c_str());
    }
    // Released after a failed read too, where the ghost block may never have been reached.
    if (TheGhostObjectManager != nullptr)
        TheGhostObjectManager->setLoadLock(false);
    try {
        load.close();
    } catch (...) {
        read = false;
    }
    // An error while finishing makes the load fail just as one in a block does.
    try {
        finishLoadedWork();
    } catch (...) {
        read = false;
    }
    return read;
}

// Goes through the file three times: once to see that it opens, once to check its structure, and
// once to load it. The first two leave the running game alone. When the load itself fails the old
// game cannot come back, so the engine is reset to an empty state.
SaveCode GameState::loadGame(SaveGameEntry entry)
{
    const AsciiString path = savePath(entry.fileName);
    {
        // Opening alone tells a missing file from a damaged one. This case returns its own code
        // and shows no message box, so telling the user is left to the caller.
        XferLoad probe;
        try {
            probe.open(path);
            probe.close();
        } catch (...) {
            return SAVE_CODE_FILE_NOT_FOUND;
        }
    }
    // The whole file's blocks are checked before anything of the running game is touched: a file
    // refused here leaves the game running.
    if (const std::string problem = checkSaveStructure(path); !problem.empty()) {
        refuseLoad(path, problem);
        return SAVE_CODE_INVALID_DATA;
    }
    // The kind comes from the caller's entry here, because m_info does not describe this file
    // until it has been read.
    if (entry.info.kind == SAVE_FILE_TYPE_MISSION && TheGameLogic != nullptr && TheGameLogic->isInGame())
        TheGameLogic->endGame(false);
    GameStateMap::deleteExtractedMaps();

    // Lives until the function returns, so it spans the read and also the cleaning up after a
    // failed one.
    const WatchdogSuspension watchdog;
    const bool wasLoading = m_loading;
    const bool read = readSaveFile(path);
    if (!read) {
        // The game may be half loaded here. Its commands are dropped before the game is ended and
        // the engine reset.
        if (TheGameLogic != nullptr)
            TheGameLogic->dropLoadedCommands();
        if (TheGameLogic != nullptr && TheGameLogic->isInGame())
            TheGameLogic->endGame(false);
        if (TheGameEngine != nullptr)
            TheGameEngine->reset();
        // The empty problem says that the cause is already in the log, so only the message box
        // follows.
        refuseLoad(path, std::string());
        m_loading = wasLoading;
        return SAVE_CODE_INVALID_DATA;
    }
    if (TheGameLogic != nullptr)
        TheGameLogic->queueLoadedCommands();
    // From here on m_info is the file's own. A save between missions holds no map or objects, so
    // the next mission is begun as a new game: its map is set as pending and a message asks for
    // the start.
    if (m_info.kind == SAVE_FILE_TYPE_MISSION) {
        // A fixed seed makes the random sequence start the same each time such a save is loaded.
        seedRandom(0);
        if (TheWritableGlobalData != nullptr)
            TheWritableGlobalData->pendingMapName = m_info.missionMap;
        const int32_t difficulty = TheCampaignManager != nullptr ? TheCampaignManager->difficulty() : 1;
        if (TheMessageStream != nullptr) {
            // The arguments are read by position: the game mode, the difficulty, and a third
            // number that is 0 in the expansion and repeats the difficulty in the base game.
            GameMessage* newGame = TheMessageStream->newMessage(MSG_NEW_GAME);
            newGame->pushInteger(GAME_SINGLE_PLAYER);
            newGame->pushInteger(difficulty);
            newGame->pushInteger(isExpansionBuild() ? 0 : difficulty);
        }
        // The request is handed over, so m_info goes back to describing an ordinary game. Left as
        // it was, the kind would still limit xferBlocks to two blocks.
        m_info.kind = SAVE_FILE_TYPE_NORMAL;
        m_info.missionMap = AsciiString();
    }
    m_loading = wasLoading;
    return SAVE_CODE_OK;
}

// An empty problem means the cause was logged before; the user is told in both cases.
void GameState::refuseLoad(const AsciiString& path, const std::string& problem)
{
    if (!problem.empty())
        logFormat(LogCategory::Logic, LogLevel::Error, "save game %s refused: %s", path.str(), problem.c_str());
    UnicodeString text;
    text.format(labelText("GUI:ErrorLoadingGame", u"Error loading %hs").str(), path.str());
    notices().messageBoxOk(AsciiString("GUI:Error"), AsciiString("GUI:ErrorLoadingGame"), text);
}

// The mission index counts from 0 and the description from 1, so index 2 is shown as mission 3.
// The empty file name makes saveGame choose a free number, so no earlier save is overwritten.
SaveCode GameState::missionSave()
{
    const Campaign* campaign = TheCampaignManager != nullptr ? TheCampaignManager->currentCampaign() : nullptr;
    const UnicodeString campaignName =
        campaign != nullptr ? labelText(campaign->m_campaignNameLabel.str()) : UnicodeString();
    const int32_t mission = TheCampaignManager != nullptr ? TheCampaignManager->currentMissionIndex() : -1;
    UnicodeString description;
    description.format(labelText("GUI:MissionSave").str(), campaignName.str(), mission + 1);
    return saveGame(AsciiString(), description, SAVE_FILE_TYPE_MISSION, SAVE_LIST);
}

// Fills info from the game-state block alone and leaves the running game's m_info untouched.
// Errors leave as exceptions, so callers need a catch. If the end marker comes first, info stays
// as the caller passed it.
void GameState::readSaveGameInfo(const AsciiString& path, SaveGameInfo* info)
{
    if (path.isEmpty() || info == nullptr)
        return;
    XferLoad load;
    load.open(path);
    load.setOptions(XFER_OPTION_NO_POST_PROCESS);
    readHeader(load);
    for (;;) {
        AsciiString name;
        load.xferAsciiString(name);
        if (equalsNoCase(name, END_OF_FILE))
            break;
        // Stricter than xferBlocks: a block that is not registered and stands before the
        // game-state block is an error here, where the load would skip it.
        if (findBlock(name) == nullptr)
            throw SAVE_CODE_UNKNOWN_BLOCK;
        const int32_t size = load.beginBlock();
        if (!equalsNoCase(name, GAME_STATE_BLOCK)) {
            load.skip(size);
            load.endBlock();
            continue;
        }
        // The block is read into an object of its own, as xfer overwrites m_info.
        GameState reader;
        load.xferSnapshot(&reader);
        load.endBlock();
        *info = reader.m_info;
        // The blocks behind this one are not looked at, which keeps listing many saves cheap.
        break;
    }
    load.close();
}

void GameState::deepDumpBlocks(Xfer* xfer)
{
    // The dump is the same on every machine: what differs between saves is cleared while it runs,
    // and put back after it, so a later save of the game keeps its first map's path.
    const SaveGameInfo kept = m_info;
    m_info.description = UnicodeString();
    // With the kind of a mission save, xferBlocks would leave out each block init puts in the dump
    // list, since neither the game state nor the campaign is among them.
    m_info.kind = SAVE_FILE_TYPE_NORMAL;
    m_info.missionMap = AsciiString();
    m_info.pristineMapPath = AsciiString();
    try {
        xferBlocks(xfer, DEEP_DUMP_LIST);
    } catch (...) {
        // Put back before the exception travels on, so a failed dump does not change what the next
        // save says either.
        m_info = kept;
        throw;
    }
    m_info = kept;
}

void GameState::queuePostProcess(Snapshot* snapshot)
{
    if (snapshot != nullptr && TheXferServices != nullptr)
        TheXferServices->addPostProcessSnapshot(*snapshot);
}

// Notices set from outside take precedence. The engine's own are made at the first need and then
// kept, so the returned reference stays valid for as long as this object lives.
GameStateNotices& GameState::notices()
{
    if (m_notices != nullptr)
        return *m_notices;
    if (!m_engineNotices)
        m_engineNotices = std::make_unique<EngineNotices>();
    return *m_engineNotices;
}

// Falls back in steps: the translated text, then the caller's own wording, then the label itself.
// Without a text table, "GUI:Error" is shown as exactly that. A fallback used as a format must
// take the same arguments as the translation.
UnicodeString GameState::labelText(const char* label, const char16_t* untranslated) const
{
    bool found = false;
    UnicodeString text = TheGameText != nullptr ? TheGameText->lookUp(label, &found) : UnicodeString();
    if (found)
        return text;
    if (untranslated != nullptr)
        return UnicodeString(untranslated);
    text.format(u"%hs", label);
    return text;
}

// --- The save folder ---

AsciiString GameState::saveFolder() const
{
    return saveFolderOf(EngineXferServices::globalUserDataFolder());
}

// Joined without a separator, so the folder's path has to end with its own.
AsciiString GameState::savePath(const AsciiString& fileName) const
{
    AsciiString path = saveFolder();
    path.concat(fileName.str());
    return path;
}

// Returns the lowest free number, so gaps left by deleted saves are filled again: with 0, 1 and 3
// present the answer is "00000002.sav". When no number up to LAST_SAVE_NUMBER is free it is empty,
// which saveGame reports as SAVE_CODE_NO_FILE_NAME.
AsciiString GameState::nextSaveFileName() const
{
    // One listing instead of a probe per number: the first number no ".sav" of the folder has.
    std::vector<bool> taken;
    for (const Os::FolderEntry& entry : Os::listFolder(saveFolder().str(), "*")) {
        const std::string& name = entry.name;
        // Names are matched ignoring case, as the folder's files are looked up.
        if (name.size() != 12 || AsciiString(name.c_str() + 8).compareNoCase(".sav") != 0)
            continue;
        // Eight digits reach at most 99999999, which fits 32 bits. A character that is no digit
        // spoils the number, but the name is then skipped.
        uint32_t number = 0;
        bool digits = true;
        for (std::size_t i = 0; i < 8 && digits; ++i) {
            digits = name[i] >= '0' && name[i] <= '9';
            number = number * 10 + static_cast<uint32_t>(name[i] - '0');
        }
        // The limit also bounds the list below, which grows to the highest number found.
        if (!digits || number > static_cast<uint32_t>(LAST_SAVE_NUMBER))
            continue;
        if (number >= taken.size())
            taken.resize(number + 1, false);
        taken[number] = true;
    }
    // Numbers beyond the end of the list were not seen in the folder and count as free, so an
    // empty folder gives number 0.
    for (std::size_t number = 0; number <= static_cast<std::size_t>(LAST_SAVE_NUMBER); ++number) {
        if (number < taken.size() && taken[number])
            continue;
        AsciiString name;
        name.format("%08d%s", static_cast<int>(number), ".sav");
        return name;
    }
    return AsciiString();
}

// A comparison of the beginning only, so a path in a subfolder counts as well.
bool GameState::isInSaveFolder(const AsciiString& path) const
{
    return path.startsWithNoCase(saveFolder().str());
}

AsciiString GameState::portableMapPath(const AsciiString& path) const
{
    // The leading :: reaches the free function of the same name, which this member would otherwise
    // hide; realMapPath does the same.
    return ::portableMapPath(path, EngineXferServices::globalUserDataFolder());
}

AsciiString GameState::realMapPath(const AsciiString& path) const
{
    return ::realMapPath(path, EngineXferServices::globalUserDataFolder());
}

/*
 * Saving and loading run through one entry point, xfer, which checks the global services and then
 * branches on the transfer's mode. Both branches handle the same fields in the same order, so a
 * field added, dropped or moved in save needs the same change in loadBlock. Saving takes the map's
 * bytes from the save folder or the file system. Loading checks the path, writes those bytes out
 * as a file, restores the id counters and the skirmish setup, and starts the game last, because
 * that start needs the map file and mode already in place. Failures are thrown as
 * SAVE_CODE_INVALID_DATA.
 */
#include "GameEngine/GameLogic/System/GameStateMap.h"

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "GameEngine/GameLogic/System/StandInTransfer.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "Platform/Os/NativeFiles.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The client's drawable ids stay below 2^24.
constexpr uint32_t MAX_DRAWABLE_ID = 1u << 24;

// The file name of a path: the text after its last backslash or slash.
const char* fileNameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name;
}

// A save map path must name a ".map" file directly in the save folder: a plain name (no slash,
// colon, backslash or "..") longer than its extension, whose save path is the whole path.
bool isExtractablePath(const GameState& state, const AsciiString& path)
{
    const char* cut = std::strrchr(path.str(), '\\');
    const AsciiString name(cut != nullptr ? cut + 1 : path.str());
    // The length test refuses a bare ".map", which has 4 characters; "a.map" has 5 and passes.
    if (name.isEmpty() || !name.endsWithNoCase(".map") || name.getLength() <= 4)
        return false;
    // The cut above was made at the last backslash alone, so a name such as "a/b.map" or "c:x.map"
    // still holds its separator here.
    if (std::strpbrk(name.str(), "/:\\") != nullptr || std::strstr(name.str(), "..") != nullptr)
        return false;
    // Rebuilding the path from the bare name and comparing, without regard to case, refuses a good
    // file name that sits in any other folder.
    return state.savePath(name).compareNoCase(path.str()) == 0;
}

// The whole map file of the game: from the save folder with a plain read, else through the file
// system (it may lie in an archive). Refused above the limit before anything is allocated.
std::vector<uint8_t> readMapFile(const AsciiString& path, bool inSaveFolder)
{
    std::vector<uint8_t> bytes;
    if (inSaveFolder) {
        Os::FileHandle file = Os::openFileByPath(path.str(), "rb");
        if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
            throw SAVE_CODE_INVALID_DATA;
        // ftell gives -1 on failure, so the sign is tested before the value becomes an unsigned
        // size; the seek back to the start is needed before the read.
        const long size = std::ftell(file.get());
        if (size < 0 || size > GameState::MAX_MAP_BYTES || std::fseek(file.get(), 0, SEEK_SET) != 0)
            throw SAVE_CODE_INVALID_DATA;
        bytes.resize(static_cast<std::size_t>(size));
        if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
            throw SAVE_CODE_INVALID_DATA;
        return bytes;
    }
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(path.str(), File::READ | File::BINARY) : nullptr;
    if (file == nullptr)
        throw SAVE_CODE_INVALID_DATA;
    const int size = file->seek(0, File::END);
    if (size < 0 || size > GameState::MAX_MAP_BYTES || file->seek(0, File::START) != 0) {
        file->close();
        throw SAVE_CODE_INVALID_DATA;
    }
    bytes.resize(static_cast<std::size_t>(size));
    const int read = size > 0 ? file->read(bytes.data(), size) : 0;
    // Closed before the count is compared, so a short read throws with the file already closed.
    file->close();
    if (read != size)
        throw SAVE_CODE_INVALID_DATA;
    return bytes;
}

// The skirmish setup of the game, made (empty, every slot closed) when `create` and there is none.
// Null without start services that keep one.
Snapshot* skirmishSetup(bool create)
{
    if (TheGameStartServices == nullptr)
        return nullptr;
    GameInfo* setup = TheGameStartServices->skirmishGameInfo();
    if (setup == nullptr && create)
        setup = TheGameStartServices->makeSkirmishGameInfo();
    return dynamic_cast<Snapshot*>(setup);
}

// A skirmish setup read or written without anyone to keep it.
void xferSetup(Xfer& xfer, Snapshot* setup)
{
    if (setup != nullptr) {
        xfer.xferSnapshot(setup);
        return;
    }
    SkirmishGameInfo standIn;
    standIn.reset();
    standIn.closeAllSlots();
    xferStandIn(xfer, standIn);
}

void destroySkirmishSetup()
{
    if (TheGameStartServices != nullptr && TheGameStartServices->skirmishGameInfo() != nullptr)
        TheGameStartServices->destroySkirmishGameInfo();
}

} // namespace

GameStateMap::GameStateMap()
{
    if (TheGameStateMap == nullptr)
        TheGameStateMap = this;
}

GameStateMap::~GameStateMap()
{
    // This needs TheGameState to be alive still; once that is null, deleteExtractedMaps returns at
    // once and the files stay on disk.
    deleteExtractedMaps();
    clearSingleton(TheGameStateMap, this);
}

void GameStateMap::deleteExtractedMaps()
{
    if (TheGameState == nullptr)
        return;
    const AsciiString folder = TheGameState->saveFolder();
    for (const Os::FolderEntry& entry : Os::listFolder(folder.str(), "*")) {
        // Only the text from the last dot counts: "A.MAP" is deleted, while "a.map.bak" and a name
        // without a dot are kept.
        const char* dot = std::strrchr(entry.name.c_str(), '.');
        if (entry.isFolder || dot == nullptr || AsciiString(dot).compareNoCase(".map") != 0)
            continue;
        AsciiString path = folder;
        path.concat(entry.name.c_str());
        Os::removeFile(path.str());
    }
}

void GameStateMap::xfer(Xfer& xfer)
{
    if (TheGameState == nullptr || TheGameLogic == nullptr || TheWritableGlobalData == nullptr)
        throw SAVE_CODE_INVALID_DATA;
    if (xfer.mode() == XFER_MODE_SAVE)
        save(xfer);
    else
        load(xfer);
}

void GameStateMap::save(Xfer& xfer)
{
    GameState& state = *TheGameState;
    SaveGameInfo& info = state.info();
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);

    const AsciiString mapPath = TheWritableGlobalData->mapName;
    // Only the file name is carried over: a map played from "Maps\Foo\Foo.map" gets the save
    // folder's "Foo.map" as its save path.
    info.saveMapPath = state.savePath(AsciiString(fileNameOf(mapPath.str())));
    AsciiString portable = state.portableMapPath(info.saveMapPath);
    xfer.xferAsciiString(portable);

    // A game loaded from a save plays the extracted map and keeps the first save's pristine path.
    const bool inSaveFolder = state.isInSaveFolder(mapPath);
    if (!inSaveFolder)
        info.pristineMapPath = mapPath;
    portable = state.portableMapPath(info.pristineMapPath);
    xfer.xferAsciiString(portable);

    int32_t gameMode = TheGameLogic->getGameMode();
    xfer.xferInt(gameMode);

    // The choice of path and the way of reading go together: a map already in the save folder is
    // read from there directly, any other from where the game found it.
    std::vector<uint8_t> map = readMapFile(inSaveFolder ? info.saveMapPath : mapPath, inSaveFolder);
    xfer.beginBlock();
    if (!map.empty())
        xfer.xferUser(map.data(), static_cast<int32_t>(map.size()));
    xfer.endBlock();

    ObjectID nextObject = TheGameLogic->getNextObjectID();
    xfer.xferObjectID(nextObject);
    DrawableID nextDrawable =
        static_cast<DrawableID>(TheGameStartServices != nullptr ? TheGameStartServices->nextDrawableId() : 0);
    xfer.xferDrawableID(nextDrawable);

    if (gameMode == GAME_SKIRMISH)
        xferSetup(xfer, skirmishSetup(true));
    else
        destroySkirmishSetup();
}

void GameStateMap::load(Xfer& xfer)
{
    TheGameLogic->setLoadingGame(true);
    try {
        loadBlock(xfer);
    } catch (...) {
        // The flag is cleared here as well, because a throw from loadBlock skips the line after
        // the try; the bare rethrow passes the same error on to the caller.
        TheGameLogic->setLoadingGame(false);
        throw;
    }
    TheGameLogic->setLoadingGame(false);
}

void GameStateMap::loadBlock(Xfer& xfer)
{
    GameState& state = *TheGameState;
    SaveGameInfo& info = state.info();
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);

    AsciiString path;
    xfer.xferAsciiString(path);
    info.saveMapPath = state.realMapPath(path);
    // The path comes from the save's own data, so it is checked before it becomes the game's map
    // name and before it is opened for writing below.
    if (!isExtractablePath(state, info.saveMapPath))
        throw SAVE_CODE_INVALID_DATA;
    TheWritableGlobalData->mapName = info.saveMapPath;

    xfer.xferAsciiString(path);
    info.pristineMapPath = state.realMapPath(path);

    int32_t gameMode = GAME_NONE;
    xfer.xferInt(gameMode);
    TheGameLogic->setGameMode(gameMode);

    const int32_t size = xfer.beginBlock();
    // A negative size has to be refused before the cast below, which would turn it into a huge
    // unsigned count.
    if (size < 0 || size > GameState::MAX_MAP_BYTES)
        throw SAVE_CODE_INVALID_DATA;
    std::vector<uint8_t> map(static_cast<std::size_t>(size));
    if (size > 0)
        xfer.xferUser(map.data(), size);
    xfer.endBlock();
    {
        // The inner scope closes the file before startNewGame runs. Mode "wb" replaces a file of
        // the same name, and the flush brings out write errors that buffering would hide, such as
        // a full disk.
        Os::FileHandle file = Os::openFileByPath(info.saveMapPath.str(), "wb");
        if (!file || (size > 0 && std::fwrite(map.data(), 1, map.size(), file.get()) != map.size()) ||
            std::fflush(file.get()) != 0)
            throw SAVE_CODE_INVALID_DATA;
    }

    ObjectID nextObject = INVALID_ID;
    xfer.xferObjectID(nextObject);
    // One past MAX_OBJECT_ID is accepted because this is the next id to hand out, not one in use.
    if (static_cast<uint32_t>(nextObject) > GameLogic::MAX_OBJECT_ID + 1)
        throw SAVE_CODE_INVALID_DATA;
    TheGameLogic->setNextObjectID(nextObject);
    DrawableID nextDrawable = static_cast<DrawableID>(0);
    xfer.xferDrawableID(nextDrawable);
    // The limit itself is refused: 16777215 passes and 16777216 throws.
    if (static_cast<uint32_t>(nextDrawable) >= MAX_DRAWABLE_ID)
        throw SAVE_CODE_INVALID_DATA;
    if (TheGameStartServices != nullptr && nextDrawable != static_cast<DrawableID>(0))
        TheGameStartServices->setNextDrawableId(static_cast<uint32_t>(nextDrawable));

    if (gameMode == GAME_SKIRMISH)
        xferSetup(xfer, skirmishSetup(true));
    else
        destroySkirmishSetup();

    // The start on the extracted map; a start that gave up leaves no world for the later blocks.
    TheGameLogic->startNewGame(true);
    // A failed start is reported through this text, not by a throw, so it is turned into the load
    // error here.
    if (!TheGameLogic->lastStartFailure().empty())
        throw SAVE_CODE_INVALID_DATA;
}

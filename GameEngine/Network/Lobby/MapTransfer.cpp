/*
 * Brings the match's map files to the human players who lack them, one file after another, while
 * blocking the caller. transferMapToPlayers picks the receivers and files, then hands
 * runMapFileTransfer two callbacks: one reads a slot's progress from the network, the other sends
 * the announced file once and advances the screen. Host and receivers run the same loop; only the
 * host announces and sends. Progress moves only because the step serves the network, so a screen
 * whose step did not do so would run into the time-out.
 */
#include "GameEngine/Network/Lobby/MapTransfer.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"
#include "Platform/Os/Clock.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace {

constexpr int32_t FirstReceiver = 1;
constexpr int32_t Slots = MAX_SLOTS;

bool quitting()
{
    return TheGameEngine != nullptr && TheGameEngine->isQuitting();
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // The casts matter: tolower is undefined for a negative char, which bytes above 127 can be.
    // The size test comes first so that equal never reads past the text.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// A path the host names reaches every machine's map folders only: below "Maps\" or the user map
// folder, with no ".." part, no drive and (for the game's own maps) no root.
bool isTransferablePath(std::string_view path)
{
    if (path.empty())
        return false;
    std::size_t at = 0;
    // Both slash kinds separate parts, and only a part that is exactly ".." is refused, so "a..b"
    // passes. For "Maps\..", the parts are "Maps" (0 to 4) and ".." (from 5), and the second one
    // fails the path. The last part ends at size(), which puts `at` one beyond it and ends the
    // loop.
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("\\/", at), path.size());
        if (path.substr(at, end - at) == "..")
            return false;
        at = end + 1;
    }
    if (isUserMap(path)) {
        const AsciiString userFolder = getUserMapDir();
        // The user folder may contain a drive colon itself, so the search for another starts
        // behind its length.
        return path.find(':', std::size_t(userFolder.getLength())) == std::string_view::npos;
    }
    return startsWithIgnoringCase(path, "Maps\\") && path.find(':') == std::string_view::npos;
}

bool humanWithoutMap(const GameSlot* slot)
{
    return slot != nullptr && slot->isHumanPlayer() && !slot->hasMap();
}

} // namespace

uint8_t mapReceiverMask(const GameInfo& game)
{
    uint8_t mask = 0;
    for (int slot = FirstReceiver; slot < Slots; ++slot)
        if (humanWithoutMap(game.slotAt(slot)))
            mask = static_cast<uint8_t>(mask | (1u << slot));
    return mask;
}

std::vector<AsciiString> mapTransferFiles(const GameInfo& game)
{
    const std::string path = game.getMap().str();
    if (!isTransferablePath(path))
        return {};
    // "Maps\Alpha\Alpha.map" splits into the folder "Maps\Alpha" and the base name "Alpha". With
    // content mask 0x06 the result is "Maps\Alpha\Alpha.tga", "Maps\Alpha\map.ini" and then the
    // map itself.
    const std::size_t slash = path.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = fileName.rfind('.');
    const std::string baseName = dot == std::string::npos ? std::string() : fileName.substr(0, dot);
    const struct {
        int32_t bit;
        std::string name;
    } parts[] = {
        {0x02, baseName + ".tga"}, {0x04, "map.ini"},        {0x08, "map.str"},
        {0x10, "solo.ini"},        {0x20, "assetusage.txt"}, {0x40, "readme.txt"},
    };
    std::vector<AsciiString> files;
    for (const auto& part : parts)
        if ((game.getMapContentMask() & part.bit) != 0)
            files.emplace_back((folder + "\\" + part.name).c_str());
    files.emplace_back(path.c_str());
    return files;
}

bool runMapFileTransfer(LobbyScreens& screens, Os::Clock& clock, const AsciiString& file,
                        const std::function<int32_t(int32_t slot)>& receiverPercent,
                        const std::function<void(int32_t lowest)>& step, uint32_t passMs)
{
    screens.setTransferFile(file);
    screens.setTransferSecondsLeft(static_cast<int32_t>(MapFileTimeoutMs / 1000));
    // The clock starts before the first step, so the time the host waits for its queues to empty
    // counts against the file's 120 s as well.
    const uint32_t start = clock.multimediaTimeMs();
    step(0);
    for (;;) {
        if (TheWatchdog != nullptr)
            TheWatchdog->beat(Watchdog::MainThreadSubject);
        // Starting at 100 means that when every slot answers negative, nothing is waited for and
        // the first pass returns true.
        int32_t lowest = 100;
        for (int32_t slot = FirstReceiver; slot < Slots; ++slot) {
            const int32_t percent = receiverPercent(slot);
            if (percent < 0)
                continue;
            // 0 is preparing, 1 to 99 receiving, 100 and above done; the sender's row below uses
            // the same limits on the slowest receiver.
            const char* status = percent > 99  ? "MapTransfer:Done"
                                 : percent > 0 ? "MapTransfer:Recieving"
                                               : "MapTransfer:Preparing";
            screens.setTransferProgress(slot, std::min(percent, 100), AsciiString(status));
            lowest = std::min(lowest, percent);
        }
        const char* senderStatus = lowest > 99  ? "MapTransfer:Done"
                                   : lowest > 0 ? "MapTransfer:Sending"
                                                : "MapTransfer:Preparing";
        screens.setTransferProgress(0, lowest, AsciiString(senderStatus));
        const bool done = lowest > 99;
        const uint32_t elapsed = Os::elapsedMilliseconds(clock.multimediaTimeMs(), start);
        // Completion is tested before the time-out, so a file that finishes in the very last pass
        // still counts as delivered.
        if (done)
            return true;
        if (elapsed > MapFileTimeoutMs || quitting())
            return false;
        // Elapsed time is at most the limit here, so the unsigned subtraction cannot wrap; 30,500
        // ms elapsed shows 89 seconds.
        screens.setTransferSecondsLeft(static_cast<int32_t>((MapFileTimeoutMs - elapsed) / 1000));
        step(lowest);
        clock.sleepMilliseconds(passMs);
    }
}

bool transferMapToPlayers(const GameInfo& game, NetworkInterface& network, LobbyScreens& screens, Os::Clock& clock,
                          uint32_t passMs)
{
    // The mask is taken once, so every file is announced and sent to the same set of slots even if
    // a slot changes during the transfer.
    const uint8_t receivers = mapReceiverMask(game);
    if (receivers == 0)
        return true;
    const std::vector<AsciiString> files = mapTransferFiles(game);
    if (files.empty()) {
        logFormat(LogCategory::Net, LogLevel::Warn,
                  "map transfer: the map path \"%s\" is not a map folder's; not transferred", game.getMap().str());
        return false;
    }
    screens.setShellAside(true);
    screens.showMapTransferScreen(true);
    const bool sender = game.isLocalPlayerHost();
    bool sent = true;
    for (const AsciiString& file : files) {
        // The announcement's command id is handed to sendFile later, so it must outlive this
        // block; the step lambda reads it by reference.
        uint16_t commandId = 0;
        bool pending = false;
        if (sender) {
            clock.sleepMilliseconds(MapAnnounceWaitMs);
            commandId = network.sendFileAnnounce(file, receivers);
            pending = true;
        }
        const auto percentOf = [&](int32_t slot) {
            // The slot is looked at again on each pass: one that is no longer human, or that has
            // the map by now, answers -1 and stops holding up the others.
            return humanWithoutMap(game.slotAt(slot)) ? network.getFileTransferProgress(slot, file) : -1;
        };
        const auto step = [&](int32_t lowest) {
            // The file waits until the queues are empty, then goes out once, because `pending` is
            // cleared right after. On a machine that is not the host `pending` stays false and the
            // step only drives the screen.
            if (pending && network.areAllQueuesEmpty()) {
                network.sendFile(file, receivers, commandId);
                pending = false;
            }
            screens.stepTransferScreen(lowest);
        };
        if (!runMapFileTransfer(screens, clock, file, percentOf, step, passMs)) {
            logFormat(LogCategory::Net, LogLevel::Warn, "map transfer: %s did not reach every player", file.str());
            sent = false;
            break;
        }
    }
    screens.showMapTransferScreen(false);
    // After a success the shell is left aside; bringing it back or moving on is up to the caller.
    if (!sent)
        screens.setShellAside(false);
    return sent;
}

// Returning to a running network game: the member's return record (written at the match start, read
// by "/return"), the host's admission of a returning player into the game feed and the network, and
// the returning side.

#include "GameEngine/Network/Lobby/GameLobby.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Network/Lobby/RejoinRecord.h"
#include "Platform/Monocypher/Monocypher.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/UserSecrets.h"

#include <ctime>
#include <optional>

namespace {

std::string userDataFolder()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder() : std::string();
}

} // namespace

// ---- The return record

std::string GameLobby::rejoinRecordPath() const
{
    const std::string folder = userDataFolder();
    return folder.empty() ? std::string() : folder + RejoinRecordName;
}

int64_t GameLobby::currentSeconds() const
{
    return int64_t(std::time(nullptr));
}

void GameLobby::writeRejoinRecord()
{
    LANGameInfo* game = m_currentGame;
    if (game == nullptr || isHost() || !m_hasReturnToken)
        return;
    const int seat = game->getLocalSlot();
    const uint8_t* hostKey = game->peerPublicKey(0);
    const NetAddress& host = game->hostAddress;
    if (seat < 1 || seat >= MAX_SLOTS || m_peerTable.entry(0).peerId == 0 || hostKey == nullptr ||
        (host.family != NetFamilyIPv4 && host.family != NetFamilyIPv6))
        return;
    const std::string folder = userDataFolder();
    const std::string path = rejoinRecordPath();
    if (path.empty())
        return;

    uint8_t session[8];
    for (int i = 0; i < 8; ++i)
        session[i] = uint8_t(m_sessionId >> (8 * i));
    std::string sessionText = hexLower(session, sizeof session);
    std::string tokenText = hexLower(m_returnToken.data(), m_returnToken.size());
    std::string keyText = compactJoinCode(hostKey);
    std::optional<std::string> sessionSealed = Os::protectForUser(folder, sessionText);
    std::optional<std::string> tokenSealed = Os::protectForUser(folder, tokenText);
    std::optional<std::string> keySealed = Os::protectForUser(folder, keyText);
    crypto_wipe(session, sizeof session);
    crypto_wipe(sessionText.data(), sessionText.size());
    crypto_wipe(tokenText.data(), tokenText.size());
    crypto_wipe(keyText.data(), keyText.size());
    if (!sessionSealed || !tokenSealed || !keySealed) {
        logFormat(LogCategory::Net, LogLevel::Warn, "lobby: the return record's values could not be protected; none written");
        return;
    }
    const GameSlot* leader = game->slotAt(0);
    std::string text;
    text += "Session=" + *sessionSealed + "\n";
    text += "Slot=" + std::to_string(seat) + "\n";
    text += "Token=" + *tokenSealed + "\n";
    text += "Host=" + formatNetAddress(host, true) + "\n";
    text += "Key=" + *keySealed + "\n";
    text += "Invite=" + m_joinedInvite + "\n";
    text += "Leader=" + (leader != nullptr ? utf8FromUnicode(leader->getName()) : std::string()) + "\n";
    text += "Time=" + std::to_string(static_cast<long long>(currentSeconds())) + "\n";
    std::string error;
    if (!Os::writeFileAtomically(path, text, &error, Os::FileAccess::OwnerOnly))
        logFormat(LogCategory::Net, LogLevel::Warn, "lobby: no return record: %s", error.c_str());
}

bool GameLobby::rejoinOffer(UnicodeString& leader)
{
    leader = UnicodeString();
    KeyValueList pairs;
    const std::string path = rejoinRecordPath();
    if (path.empty() || !readKeyValueFile(path, pairs))
        return false;
    if (!isRejoinOfferTime(rejoinRecordTime(pairs), currentSeconds()))
        return false;
    if (const std::string* name = findKeyValue(pairs, "Leader"))
        leader = unicodeFromUtf8(*name);
    return true;
}

bool GameLobby::returnFromRejoinRecord()
{
    KeyValueList pairs;
    const std::string path = rejoinRecordPath();
    if (path.empty() || !readKeyValueFile(path, pairs))
        return false;
    RejoinTarget target;
    const bool valid = rejoinTargetFromRecord(pairs, userDataFolder(), target);
    const auto wipe = [&] { crypto_wipe(target.token.data(), target.token.size()); };
    if (!valid) {
        wipe();
        return false;
    }
    if (joinUnderWay() || m_returning || !m_inLobby) {
        wipe();
        onJoinResult(JoinBusy, nullptr);
        return true;
    }
    if (!target.invite.empty()) {
        m_expectedHostKey = AsciiString();
        if (!joinByText(target.invite)) {
            wipe();
            return false;
        }
    } else {
        m_expectedHostKey = AsciiString(target.hostKeyCode.c_str());
        joinByAddress(target.host);
    }
    if (m_joinAttempt.active) {
        m_joinAttempt.joinKind = JoinKindReturn;
        m_joinAttempt.expectedGameId = target.sessionId;
        m_joinAttempt.returningSlot = uint8_t(target.seat);
        m_joinAttempt.expectedJoinCode = target.hostKeyCode;
        m_returnToken = target.token;
        logFormat(LogCategory::Net, LogLevel::Info, "lobby: returning to seat %d", target.seat);
    }
    wipe();
    return true;
}

void GameLobby::deleteRejoinRecord()
{
    const std::string path = rejoinRecordPath();
    if (!path.empty())
        Os::removeFile(path);
}

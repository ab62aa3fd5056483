#pragma once
// The lobby object (TheGameLobby): finds games on the local network, keeps the lobby's game and
// player lists, carries the lobby chat, hosts and joins games (a four-message handshake whose
// cookie, seal and refusals cost the host no state for a stranger), runs the host's and the members'
// sessions with the game's peer links, and owns the two datagram transports of the lobby: the lobby
// transport on port 8086 (discovery broadcasts, rendezvous traffic, the sealed messages of a game's
// setup) and, while a game is hosted or joined, the game transport on port 8088, which goes to the
// lockstep network when the match starts.
//
// The shell menus drive it through GameLobbyInterface and see its answers through lobbyScreens().
// Its pass (update) works at most once every 50 ms: it reads both transports, hands every datagram
// to one dispatcher (at most 256 per transport and pass), announces the local player every 10 s,
// expires what was not heard of for 20 s and runs the countdown. Times are the 32-bit millisecond
// timer, compared by signed difference, so the timer's wrap does no harm.
//
// Received datagrams are outside data: every one is length-checked (1..1280 bytes) and decoded in
// full before anything of the lobby changes; a datagram that breaks a bound is dropped.
//
// Main thread only.

#include "GameEngine/Network/Lobby/GameFeed.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"
#include "GameEngine/Network/Lobby/HostedGameRegistration.h"
#include "GameEngine/Network/Lobby/InternetGameList.h"
#include "GameEngine/Network/Lobby/LobbyCodes.h"
#include "GameEngine/Network/Lobby/LobbyLists.h"
#include "GameEngine/Network/Lobby/LobbyPeerTable.h"
#include "GameEngine/Network/Lobby/RendezvousServerList.h"
#include "GameEngine/Network/LockstepHost.h"
#include "GameEngine/Network/PortMapper/PortMapper.h"
#include "GameEngine/Network/RateLimiter.h"
#include "GameEngine/Network/RendezvousCodec.h"
#include "GameEngine/Network/ReturnFeed.h"
#include "GameEngine/Network/Transport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class HostResolver;
class LobbyScreens;
class NetworkInterface;

namespace Os {
class Clock;
class InterfaceQuery;
class SocketFactory;
} // namespace Os

// What the lobby takes from its process: clock, sockets, the interface query and the command line's
// local test instance (-netzLokal N: the lobby binds to 127.0.0.N and broadcasts only to the eight
// loopback instances) and relay-only switch.
struct GameLobbyEnvironment {
    Os::Clock* clock = nullptr;
    Os::SocketFactory* sockets = nullptr;
    Os::InterfaceQuery* interfaces = nullptr;
    int localInstance = 0; // 1..8, else none
    bool relayOnly = false;
    HostResolver* resolver = nullptr; // null: the process's resolver
    RendezvousServerSources serverSources;

    // The system's services and the switches of the global data.
    static GameLobbyEnvironment fromEngine();
};

// 127.0.0.N for a local test instance N of 1..8, else 0.
uint32_t localInstanceAddress(int localInstance);

// The file a spectator writes the watched game's feed into, in the replay folder: "WatchedGame" and
// the replay extension. Fixed: nothing the host sends takes part in the path.
AsciiString watchedGameFile();
// The file a returning player writes the running game's feed into, in the replay folder: "ReturnGame"
// and the replay extension.
AsciiString returnGameFile();

// Results of joining and hosting (GameLobbyInterface::onJoinResult, onCreateResult).
inline constexpr int JoinTimeout = 1;
inline constexpr int JoinGameFull = 2;
inline constexpr int JoinDuplicateName = 3;
inline constexpr int JoinGameStarted = 6;
inline constexpr int JoinGameGone = 8;
inline constexpr int JoinBusy = 9;
inline constexpr int JoinUnknown = 10;
inline constexpr int JoinOtherVersion = 11;
inline constexpr int JoinOtherData = 12;
inline constexpr int JoinHostKeyMismatch = 13;
inline constexpr int JoinNotFound = 14; // no lookup server knew the room code, or none is known

class GameLobby : public GameLobbyInterface {
public:
    static constexpr uint16_t LobbyPort = 8086;
    static constexpr uint16_t GamePort = 8088;
    static constexpr uint32_t PassIntervalMs = 50;
    static constexpr std::size_t MaxDatagramsPerDrain = 256;
    static constexpr uint32_t AnnounceIntervalMs = 10'000;
    static constexpr uint32_t ListTimeoutMs = 20'000;
    static constexpr uint32_t ListingHoldMs = 20'000; // a listed game's announcer keeps it this long
    static constexpr std::size_t MaxGamesPerSource = 4;
    static constexpr uint32_t AddressRefreshMs = 30'000;
    static constexpr uint32_t RefreshHookIntervalMs = 30'000;
    static constexpr std::size_t MaxEarlyMessages = 8;
    static constexpr int MaxChatCharacters = 100;
    static constexpr int MaxPayload = 1024;
    static constexpr std::size_t ComputerNameBytes = 15;
    static constexpr uint32_t WhiteColor = 0xFFFFFFFFu;
    static constexpr uint32_t OwnEmoteColor = 0xFF80FFFFu;
    static constexpr uint32_t EmoteColor = 0xFFFF00FFu;
    // Discovery answers and join refusals share one bucket of the query limiter, whoever asks.
    static constexpr uint32_t DiscoveryBucketId = 0xFFFFFFFFu;

    // Leaving a running match: the network is served until its queues are empty, at most this long.
    static constexpr uint32_t LeaveDrainMs = 10'000;
    static constexpr uint32_t LeaveDrainPassMs = 10;

    // Whether `ms` milliseconds passed since `since` (signed difference); a time of 0 means never,
    // which is always long enough ago.
    static bool elapsedAtLeast(uint32_t now, uint32_t since, uint32_t ms)
    {
        return since == 0 || static_cast<int32_t>(now - since) >= static_cast<int32_t>(ms);
    }
    // Milliseconds from `since` to `now` (signed difference).
    static int32_t age(uint32_t now, uint32_t since) { return static_cast<int32_t>(now - since); }
    static constexpr uint32_t HostAnnounceMs = 5'000;
    static constexpr uint32_t CookieRotationMs = 60'000;
    static constexpr std::size_t MaxRefusalBytes = 1'000;
    static constexpr uint8_t SpectatorSeat = 255; // the seat of a JoinAccepted that admits a spectator
    // A time to store where 0 means never.
    static uint32_t stampTime(uint32_t now) { return now != 0 ? now : 1; }

    explicit GameLobby(const GameLobbyEnvironment& environment = GameLobbyEnvironment::fromEngine());
    ~GameLobby() override;
    GameLobby(const GameLobby&) = delete;
    GameLobby& operator=(const GameLobby&) = delete;

    // SubsystemInterface
    void init() override;
    void reset() override;
    void update() override;

    // GameLobbyInterface
    void setActive(bool active) override;
    void serviceInGame() override;
    void queryGames() override;
    void joinListedGame(LANGameInfo* game) override;
    void joinByPeerId(uint32_t peerId) override;
    void leaveGame() override;
    void acceptSetup() override;
    void reportMapStatus() override;
    void sendChat(const UnicodeString& text, int chatKind) override;
    void startGameNow() override;
    void countdownTick(int32_t secondsLeft) override;
    void sendSetupChange(const AsciiString& text, bool ignored, uint32_t targetPlayerId) override;
    void createGame(const UnicodeString& displayName, bool isPrivate) override;
    void announceGameNow() override;
    void setPlayerName(const UnicodeString& name) override;
    void leaveLobby() override;
    void cancelCountdown() override;
    void onGameListChanged(LANGameInfo* firstGame) override;
    void onPlayerListChanged(LobbyPlayer* firstPlayer) override;
    void onJoinResult(int32_t result, LANGameInfo* game) override;
    void onPlayerSeated(int slot, const UnicodeString& name) override;
    void onHostLeft() override;
    void onPlayerLeft(const UnicodeString& name) override;
    void onAcceptReceived(uint32_t playerId, bool accepted) override;
    void onMapStatus(uint32_t playerId, bool hasMap) override;
    void showChatLine(const UnicodeString& name, uint32_t playerId, const UnicodeString& text, int chatKind) override;
    void startGame() override;
    void onCountdown(int32_t seconds) override;
    void onSetupChange(uint32_t playerId, int slot, const AsciiString& text) override;
    void onCreateResult(int32_t result) override;
    void onPlayerRenamed(uint32_t playerId, const UnicodeString& name) override;
    LANGameInfo* findGameByName(const UnicodeString& name) override;
    LANGameInfo* gameAt(int index) override;
    void setBindAddressText(const AsciiString& text) override;
    bool setBindAddress(uint32_t address) override;
    bool isHost() const override;
    UnicodeString playerName() const override { return m_playerName; }
    LANGameInfo* currentGame() override { return m_currentGame; }
    void periodicRefresh() override {}
    void reservedHook() override {}
    LobbyPlayer* findPlayer(uint32_t peerId) override;
    uint32_t localId() const override { return m_localId; }
    void removePlayer(const UnicodeString& name) override;
    void setListPublicly(bool listed) override { setPublicListing(listed); }
    bool isListedPublicly() const override { return m_publicListing; }

    // Transports and local addresses.
    bool reopenLobbyTransport();
    void refreshLocalAddresses();
    uint32_t defaultLocalAddress() const;
    bool openGameTransport();
    std::unique_ptr<Transport> takeGameTransport();
    void dropGameTransport();
    void updatePeerTableContext();
    bool makeIdentity();

    // Sending. A message that does not encode is neither sent nor counted.
    bool broadcast(const LobbyMessage& message);
    bool sendUnsealed(const LobbyMessage& message, const NetAddress& to);
    bool sendToHost(const LobbyMessage& message);
    bool sendToMembers(const LobbyMessage& message, uint32_t leaveOut);
    bool sendToPeer(const LobbyMessage& message, uint32_t playerId);
    // Encodes into `out` (at least MaxLobbyMessageBytes) and counts; the length, 0 when it does not encode.
    std::size_t encodeCounted(const LobbyMessage& message, uint8_t* out, std::size_t size);
    // The local endpoints for the lobby port and the game port, three entries each.
    void collectOwnEndpoints(WireAddressList& lobbyEndpoints, WireAddressList& gameEndpoints) const;
    bool isOwnLobbyDatagram(const NetAddress& source) const;
    bool isServerAddress(const NetAddress& address) const;
    RendezvousServerList& serverList() { return m_serverList; }

    // The internet side (GameLobbyInternet.cpp). The mode: 0 LAN, 1 internet; switching drops
    // every listed game.
    void setMode(int mode);
    void syncInternetGames(uint32_t now);
    // Joins the game an invite text names, its host looked up by room code on the text's server or
    // the list's; false (nothing reported) when the text is no invite text.
    bool joinByText(std::string_view text);
    int registerHostedGameInGame(uint32_t now);
    void publishSeatedPlayers();
    void showInvite();
    const std::string& inviteText() const { return m_inviteText; }
    const InternetGameList& internetGames() const { return m_internetGames; }
    const HostedGameRegistration& registration() const { return m_registration; }
    int slotOfPlayer(uint32_t playerId) const;

    // The in-game service (GameLobbyInGame.cpp): while a network game runs, its host goes on
    // announcing and registering it, answers queries, takes watch requests and serves the game feed
    // (the running replay) to at most MaxFeedPeers receivers; a spectator receives the feed of the
    // game it watches and plays it back live.
    static constexpr std::size_t MaxFeedPeers = 8;
    static constexpr uint32_t FeedPeerSilenceMs = 15'001;
    static constexpr uint32_t FeedIdleChunkMs = 250;
    static constexpr int ChunksPerPeerAndPass = 24;
    static constexpr std::size_t FeedBufferLimit = 268'435'456;
    static constexpr std::size_t FeedReadBlockBytes = 16'384;
    static constexpr uint32_t MissedStartAnswerMs = 30'000;
    static constexpr uint32_t SpectatorAdmissionSpacingMs = 10'000;
    static constexpr uint32_t WatchAckDueMs = 50;
    static constexpr uint32_t WatchAckIntervalMs = 250;

    struct FeedPeer {
        uint32_t peerId = 0;
        UnicodeString name;
        FeedSender sender;
        uint32_t lastHeard = 0;
        uint32_t lastSent = 0;
        int32_t slot = -1;   // -1 a spectator, 1..7 the seat a returning player plays again
        uint32_t ticket = 0; // a returning player's admission ticket; 0 while not admitted
        bool confirmed = false;
        // A returning player's: its new public key, the endpoint tables of its request (lobby port,
        // game port), the game endpoint the network admits it at, the ticket's frame count, whether
        // its seat is live again and when the ticket went out last.
        std::array<uint8_t, KeyBytes> publicKey{};
        std::array<WireAddressList, 2> endpointTables{};
        WireAddress endpoint;
        uint32_t ticketData = 0;
        bool seatLive = false;
        uint32_t lastTicketSent = 0;
    };
    void pollInGame();
    // One datagram of the in-game intake.
    void takeInGameDatagram(const RawDatagram& datagram);
    void serveGameFeed(uint32_t now);
    void refreshFeedSource();
    int findFeedPeer(uint32_t peerId) const;
    void removeFeedPeer(int index, bool tell);
    void resetGameFeed();
    virtual void noticeToPlayers(const UnicodeString& text);
    const std::vector<FeedPeer>& feedPeers() const { return m_feedPeers; }
    std::size_t feedBytes() const { return m_feed.buffer.size(); }
    bool isFeedComplete() const { return m_feed.complete; }
    // The spectator's side.
    void updateWatching(uint32_t now);
    bool watchedMapAvailable();
    void stopWatching(bool tell);
    bool isWatching() const { return m_watching; }
    const FeedReceiver& watchReceiver() const { return m_watch.receiver; }
    bool isWatchPlaying() const { return m_watch.playbackStarted; }
    // The returning side (GameLobbyReturn.cpp): a return runs; the feed its network plays.
    bool isReturning() const { return m_returning; }
    ReturnFeed& streamFeed();

    // Dispatch. Index 0 is the lobby transport, 1 the game transport.
    void drainTransport(Transport& transport, int index);
    // Skips a datagram of a wrong length and hands a rendezvous server's answer on; true with the
    // lobby message a lobby datagram decodes to.
    bool decodeDatagram(const RawDatagram& datagram, int index, LobbyMessage& message);
    void dispatchDatagram(const RawDatagram& datagram, int index);
    void answerDiscovery(const RawDatagram& datagram);

    // Lines and names.
    void showSystemLine(const UnicodeString& text);
    void showSystemLineWith(const char* label, const AsciiString& argument);
    void showWelcome();
    void showGameKey();
    void setPublicListing(bool listed);
    void refreshOwnPlayerEntry();
    void announcePlayer();
    void resetSession();

    // Sessions: joining by an address (its port, or the lobby port), the host's steps and the
    // member's; leaving a game whose host is gone without a word.
    void joinByAddress(const NetAddress& address);
    void endJoinAttempt(int code);
    void removeMember(int slot, bool notify);
    void pruneDepartedPeers();
    void sendPeerInfo(uint32_t target);
    void sendSetupText(uint32_t target);
    // A refusal of at most `sizeLimit` bytes (its version text cut to fit); nothing when even an
    // empty text does not fit or the query limiter holds it back.
    bool sendRefusal(const NetAddress& to, uint64_t gameId, uint8_t reason, std::size_t sizeLimit);
    void applyPeerInfo(const LobbyMessage& message);
    // The game setup (GameLobbySetup.cpp): a member's wish for its slot, applied at the host.
    void applyWish(uint32_t playerId, int slot, const AsciiString& text);
    // The match start (GameLobbyStart.cpp): the choices remembered for the next game; the current
    // game replaced by its setup text's reading (false when it does not read back); the running
    // match's record withdrawn when it is `game`; the match's network served until its queues are
    // empty (at most LeaveDrainMs) and deleted.
    void rememberStartChoices();
    bool becomeStartRecord();
    void withdrawMatchRecord(LANGameInfo* game);
    void deleteMatchNetwork();
    // The return record (GameLobbyReturn.cpp): written by a seated member with a return token when
    // its network game starts (nothing is written otherwise, and an older record stays); offered when
    // the lobby screen opens while at most RejoinOfferSeconds old (the host player's name in
    // `leader`); "/return" joins the recorded game as a return (false: no usable record).
    void writeRejoinRecord();
    bool rejoinOffer(UnicodeString& leader);
    void deleteRejoinRecord();
    std::string rejoinRecordPath() const;
    // Seconds since 1970 (UTC).
    virtual int64_t currentSeconds() const;
    // The seat's 16 random bytes; false (and no token) without a random source.
    bool newReturnToken(int seat);
    void quitGame();
    const LobbyPeerTable& peerTable() const { return m_peerTable; }
    // The host key code a join by address expects (the direct-connect screen's field).
    void setExpectedHostKey(const AsciiString& code) { m_expectedHostKey = code; }

    // What the chat list, the screens and the tests read.
    const LobbyLists& lists() const { return m_games; }
    int32_t messagesSent() const { return m_messagesSent; }
    Transport& lobbyTransport() { return *m_lobbyTransport; }
    Transport* gameTransport() { return m_gameTransport.get(); }
    uint32_t bindAddress() const { return m_bindAddress; }
    bool inLobby() const { return m_inLobby; }
    int mode() const { return m_mode; }
    // The network's file-transfer lines reach the lobby's chat through this.
    LockstepLobbyChat& lockstepChat() { return m_lockstepChat; }
    // The network of the match the lobby started; null outside one.
    NetworkInterface* matchNetwork() const { return m_network.get(); }

protected:
    struct LocalAddress {
        uint32_t address = 0;
        uint8_t prefixLength = 0;
    };
    // The prepared join (the handshake fills it); its early messages are the host's sealed messages
    // that arrived before the acceptance.
    struct JoinAttempt {
        bool active = false;
        bool challengeTaken = false; // the host is known from then on
        uint32_t hostId = 0;
        uint32_t deadline = 0;
        std::vector<NetAddress> targets; // at most 3
        uint64_t expectedGameId = 0;     // 0: any
        uint64_t joinedGameId = 0;
        uint8_t joinKind = 0; // 0 play, 1 watch, 2 play or watch, 3 return
        uint8_t returningSlot = 0;
        std::string expectedJoinCode;
        bool hasJoinKey = false;
        std::array<uint8_t, JoinKeyBytes> joinKey{};
        std::array<uint8_t, 8> nonce{};
        std::array<uint8_t, KeyBytes> hostKey{};
        std::array<uint8_t, 16> cookie{};
        NetAddress hostAddress;
        uint64_t gameId = 0;
        std::vector<uint8_t> request; // the encoded JoinRequest, sent again until answered
        uint32_t nextSend = 0;
        std::vector<RawDatagram> earlyMessages;
    };
    // The host's side of a hosted game.
    struct HostState {
        std::array<uint8_t, 32> cookieSecret{};
        std::array<uint8_t, 32> previousSecret{};
        uint32_t rotationTime = 0;
        uint32_t revision = 0;
        AsciiString setupText; // the setup text last sent
        uint32_t lastSetupBroadcast = 0;
        uint32_t lastAnnouncement = 0;
        bool infoChanged = false;
        std::array<std::array<uint8_t, 16>, 8> returnTokens{};
    };

    uint32_t now() const;
    LobbyScreens& screens() const;
    bool screenChangePending() const;

    void onPlainLobbyMessage(const LobbyMessage& message, const RawDatagram& datagram, int index);
    void onSealedLobbyMessage(const LobbyMessage& message, const RawDatagram& datagram, int index);
    virtual void onRendezvousMessage(const RendezvousMessage& message, const RawDatagram& datagram, int index);
    void onGameAnnouncement(const LobbyMessage& message, const RawDatagram& datagram);
    void handleSlashCommand(const UnicodeString& text);

    // The router status (GameLobbyRouter.cpp): the mapping asked of the port mapper for a private
    // local address, and the system lines its published values give.
    struct MapperStatus {
        int32_t changeCount = 0;
        int32_t ipv4State = 0;
        int32_t ipv4Method = 0;
        uint32_t externalAddress = 0;
        int32_t failureKind = 0;
        int32_t errorCode = 0;
        int32_t ipv6State = 0;
        int32_t ipv6ErrorCode = 0;
        int32_t searchResult = 0;
    };
    virtual void checkRouterStatus();
    virtual void requestPortMapping();
    // The port mapper's published values and log, and its start (tests stand in for them).
    virtual MapperStatus mapperStatus() const;
    virtual std::vector<std::string> mapperLog() const;
    virtual void startPortMapper(const PortMapperSettings& settings);
    void reportPinholes(const MapperStatus& status);
    void writeRouterLog(const MapperStatus& status);
    void showInternetJoin(bool withIPv6);
    virtual NetAddress globalIPv6Address() const;
    // The internet listing of each pass in the internet mode.
    virtual void internetListingTick();

    // Joining, hosting and the game's sessions (GameLobbySessions.cpp).
    void joinTick();
    void hostUpdate();
    void memberUpdate();
    virtual void handleHello(const LobbyMessage& message, const RawDatagram& datagram);
    virtual void handleChallenge(const LobbyMessage& message, const RawDatagram& datagram);
    virtual void handleJoinRequest(const LobbyMessage& message, const RawDatagram& datagram);
    virtual void handleJoinRefusal(const LobbyMessage& message, const RawDatagram& datagram);
    virtual void handleJoinAccepted(const LobbyMessage& message, const RawDatagram& datagram);
    virtual void handleHostMessage(const LobbyMessage& message, const RawDatagram& datagram);
    virtual void handleMemberMessage(const LobbyMessage& message, const RawDatagram& datagram, int seat);
    void announceGame();
    // A new cookie secret once a minute, the last one kept for the handshakes under way.
    void rotateCookieSecret(uint32_t now);
    // The spectator's side of the feed (GameLobbyInGame.cpp).
    void onWatchAccepted(const LobbyMessage& message);
    void onWatchStreamMessage(const LobbyMessage& message, const RawDatagram& datagram);
    void sendEmptyChunk(FeedPeer& peer, const FrameMark& mark, uint32_t now);
    void answerKeepAlive(const LobbyMessage& keepAlive, uint32_t sender);
    void sendSpectatorAcceptance(uint32_t peerId);
    // The host's answer to a seated member that keeps talking as if the match had not started.
    void answerMissedStart(const LobbyMessage& message, uint32_t sender, uint32_t now);
    // A watch request of a running game: the requester becomes a feed peer (or is refused 6, 8 or 2).
    virtual void acceptSpectator(const LobbyMessage& message, const RawDatagram& datagram, const JoinRecord& request);
    // A return request of a running game (GameLobbyReturn.cpp): the requester with the seat's token
    // becomes the seat's feed peer (or is refused 8, or 2 without a free transport peer); a repeated
    // request of that peer gets its acceptance again. The network admits it once it has caught up
    // (`CatchUpFrame`); the ticket and the lockstep state go to it until it confirms them.
    static constexpr uint32_t ReturnTicketIntervalMs = 300;
    // A new feed peer for the requester: its lobby keys from its public key, installed and wiped, its
    // address learnt. Null when no keys can be derived (no answer) or the transport does not take
    // them (refused 2).
    FeedPeer* addFeedPeer(const LobbyMessage& request, const NetAddress& source, const UnicodeString& name);
    // A feed chunk and mark taken; the bytes that became contiguous appended to `copy` and flushed.
    void takeFeedChunk(const LobbyMessage& message, FeedReceiver& receiver, std::FILE* copy);
    // The feeding host told twice that the receiver leaves (with `tell`), its session dropped.
    void leaveFeedHost(uint32_t hostId, bool tell);
    // The receiver's StreamAck to the feeding host when one is due.
    void acknowledgeFeed(uint32_t hostId, const FeedReceiver& receiver, bool& ackDue, uint32_t& lastAck, uint32_t now);
    virtual void acceptReturningPlayer(const LobbyMessage& message, const RawDatagram& datagram,
                                       const JoinRecord& request);
    void resendReturnAccept(const FeedPeer& peer);
    void admitReturningPlayer(int index);
    void serveReturningPlayer(FeedPeer& peer, uint32_t now);
    // The returning side: the host's acceptance opens the feed's copy, "ReturnGame" in the replay
    // folder (written and read at once); the header read, the game starts 600 ms later with a network
    // that plays the copy's frames through the stream feed until it has caught up; then the host's
    // ticket and lockstep state take it back into the game.
    static constexpr uint32_t ReturnStartWaitMs = 600;
    static constexpr uint32_t CatchUpIntervalMs = 300;
    static constexpr uint32_t CatchUpWithinFrames = 15;
    void onReturnAccepted(const LobbyMessage& message);
    void onReturnStreamMessage(const LobbyMessage& message);
    void updateReturning(uint32_t now);
    bool startReturnedGame();
    // Ends a return: `tell` sends the host a Leave; `label` (when not null) is shown.
    void stopReturning(bool tell, const char* label);
    // The recorded frames of the feed's copy for the network in return mode.
    class StreamFeed final : public ReturnFeed {
    public:
        explicit StreamFeed(GameLobby& lobby) : m_lobby(lobby) {}
        uint32_t availableFrames() override;
        void appendFrames(uint32_t frame, CommandList& commands, ConnectionManager& manager) override;

    private:
        GameLobby& m_lobby;
    };
    bool beginJoinAttempt();
    void joinSendStep();
    bool isJoinTarget(const NetAddress& address) const;
    void sendAcceptance(uint32_t memberId, int seat);
    void rememberRemoteHost(const NetAddress& host, const UnicodeString& hostName);
    void showRelayNotice(int index);
    bool returnFromRejoinRecord();
    // The rendezvous server list: its entries; add or remove one (0 done, 1 invalid, 3 not the
    // user's own, else unchanged); the hosted game's listing refreshed at once.
    virtual std::vector<std::string> serverTexts() const;
    virtual int changeServerList(bool add, const std::string& server);
    virtual void refreshRegistration();
    // The host's rendezvous step of each pass: the registration, then the relay request after a
    // refresh, or "no server" once none of the list answers.
    void hostRendezvousStep(uint32_t now);
    void handleRendezvousReply(const RendezvousMessage& message, const RawDatagram& datagram, bool overGameTransport);
    void lookupStep();
    void handleLookupReply(const RendezvousMessage& message, const RawDatagram& datagram);
    void takeRelayInfo(const LobbyMessage& message);
    // Whether the host may open its router towards an address a server named.
    bool isOpeningTargetAllowed(const NetAddress& target) const;
    bool allowIPv6() const;

    // State.
    Os::Clock& m_clock;
    Os::SocketFactory& m_sockets;
    Os::InterfaceQuery& m_interfaces;
    int m_localInstance = 0;
    bool m_relayOnly = false;

    UnicodeString m_playerName;
    AsciiString m_loginName;
    AsciiString m_computerName;
    uint32_t m_localId = 0;
    uint32_t m_bindAddress = 0;
    std::vector<LocalAddress> m_localAddresses;
    uint32_t m_localAddressesTime = 0;
    uint16_t m_lobbyPort = LobbyPort;
    uint16_t m_gamePort = GamePort;
    std::unique_ptr<Transport> m_lobbyTransport;
    std::unique_ptr<Transport> m_gameTransport;
    KeyPair m_identityKeys;
    WireAddress m_publicLobbyEndpoint;
    WireAddress m_publicGameEndpoint;
    int m_mode = 0; // 0 LAN, 1 internet
    LobbyLists m_games;
    LANGameInfo* m_currentGame = nullptr;
    bool m_inLobby = true;
    bool m_lobbyScreenActive = true;
    uint32_t m_joinState = 0;
    uint32_t m_lastAnnounce = 0;
    uint32_t m_lastPass = 0;
    bool m_passDone = false; // no pass yet: the first one runs at once
    bool m_appActive = true;
    uint32_t m_countdownDue = 0;
    uint32_t m_countdownValue = 0;
    AsciiString m_expectedHostKey;
    bool m_gameKeyPending = false;
    UnicodeString m_joinFailureDetail;
    RateLimiter m_queryLimiter;
    RateLimiter m_chatLimiter;
    int32_t m_mapperChangeSeen = 0;
    int32_t m_mapperStateSeen = 0;
    int32_t m_pinholeStateSeen = 0;
    bool m_routerLogShown = false;
    int32_t m_messagesSent = 0;
    uint64_t m_sessionId = 0;
    LobbyPeerTable m_peerTable;
    RendezvousServerList m_serverList;
    InternetGameList m_internetGames;
    uint32_t m_internetChangeSeen = 0;
    HostedGameRegistration m_registration;
    std::string m_inviteText;
    std::string m_joinedInvite; // the invite text the joined game was joined by; empty otherwise
    // The room-code lookup of a join by invite text.
    struct RoomLookup {
        bool active = false;
        bool hostFound = false;
        std::string roomCode;
        std::vector<std::string> servers;
        std::size_t index = 0;
        uint32_t queries = 0;
        NetAddress server; // family none: not resolved
        uint32_t nonce = 0;
        uint32_t addressNonce = 0;
        uint32_t nextLookup = 0;
    };
    RoomLookup m_roomLookup;
    HostState m_hostState;
    std::array<uint8_t, 16> m_returnToken{};
    bool m_hasReturnToken = false;
    uint32_t m_nextKeepAlive = 0;
    bool m_hostRevisionSeen = false; // a setup text of the host was applied
    bool m_publicListing = false;
    JoinAttempt m_joinAttempt;
    uint32_t m_lastHostMessage = 0;
    uint32_t m_lastHostSetupSequence = 0;
    bool m_watching = false;
    bool m_returning = false;
    uint32_t m_inGamePass = 0;
    uint32_t m_matchStartTime = 0; // the host's start of the running match; 0 when none
    // The host's feed: the running replay read so far.
    struct FeedSource {
        std::vector<uint8_t> buffer;
        std::FILE* file = nullptr;
        bool complete = false;
        std::vector<FrameMark> marks;
        uint32_t delayFrames = 0;
        bool delayRead = false;
    };
    FeedSource m_feed;
    std::vector<FeedPeer> m_feedPeers;
    struct SpectatorAdmission {
        NetAddress source;
        uint32_t time = 0;
    };
    std::vector<SpectatorAdmission> m_spectatorAdmissions; // of the last SpectatorAdmissionSpacingMs
    // The spectator's watch.
    struct WatchState {
        uint32_t hostId = 0; // 0 once the host is gone
        FeedReceiver receiver;
        std::FILE* file = nullptr;
        bool playbackStarted = false;
        bool endKnown = false;
        uint32_t endOffset = 0;
        uint32_t lastHeard = 0;
        uint32_t lastAck = 0;
        bool ackDue = false;
    };
    WatchState m_watch;
    // The returning side's return (m_returning tells whether one runs).
    struct RejoinState {
        uint32_t hostId = 0; // 0 once the host is gone
        WireAddress hostEndpoint;
        int seat = 0;
        FeedReceiver receiver;
        std::FILE* writer = nullptr;
        std::FILE* reader = nullptr;
        bool headerRead = false;
        std::string gameText;
        uint32_t readPosition = 0;
        bool framePending = false;
        uint32_t pendingFrame = 0;
        bool broken = false;
        bool gameStarted = false;
        uint32_t ticket = 0;
        bool completed = false;
        uint32_t lastHeard = 0;
        uint32_t lastAck = 0;
        uint32_t lastCatchUp = 0;
        uint32_t startWait = 0;
        bool ackDue = false;
    };
    RejoinState m_rejoin;
    StreamFeed m_streamFeed{*this};
    void closeRejoinFiles();
    uint32_t m_lastRefreshHook = 0;
    std::unique_ptr<NetworkInterface> m_network; // the started match's

private:
    class LobbyChatHook final : public LockstepLobbyChat {
    public:
        explicit LobbyChatHook(GameLobby& lobby) : m_lobby(lobby) {}
        void addChatLine(const UnicodeString& name, int32_t color, const UnicodeString& line, int32_t kind) override;

    private:
        GameLobby& m_lobby;
    };

    bool joinUnderWay() const { return m_joinState != 0 || m_joinAttempt.active; }
    bool inGame() const { return m_currentGame != nullptr && !m_inLobby; }
    bool sendEncoded(const uint8_t* bytes, std::size_t length, const NetAddress& to);
    std::size_t gamesListedFrom(const NetAddress& source) const;
    void readMachineNames();

    LobbyChatHook m_lockstepChat{*this};
};

// Creates the lobby and installs it as TheGameLobby (the shell's LAN and direct-connect screens call
// it; deleting TheGameLobby and clearing the pointer ends it). An existing lobby is kept.
GameLobbyInterface* createGameLobby();
// The lobby installed as TheGameLobby when it is this class; null otherwise.
GameLobby* theGameLobby();

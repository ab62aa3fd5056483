#pragma once
// GameInfo: the record every match starts from: the map and its checks, the random seed, the CRC
// interval, the match options and eight player slots. The skirmish screens, the lobby, the replay
// reader and save games each hold one; TheGameInfo points at the running match's. Its text form is
// GameInfoText.h; the kinds that embed their slots are SkirmishGameInfo (saved with games) and
// ReplayGameInfo.
//
// A record never owns its slots: their owner attaches them. It reads the multiplayer settings
// (colour count), the map cache, the game file system (the map's companion files), the archive file
// system (the active mods) and the global data (the default starting money, the user data folder).
//
// Main thread.

#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/Money.h"
#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>

constexpr int MAX_SLOTS = 8;

// Bits of the map content mask: which files belong to the map.
enum MapContentBits : int32_t {
    MAP_CONTENT_IN_CACHE = 0x01,
    MAP_CONTENT_PREVIEW = 0x02,
    MAP_CONTENT_MAP_INI = 0x04,
    MAP_CONTENT_MAP_STR = 0x08,
    MAP_CONTENT_SOLO_INI = 0x10,
    MAP_CONTENT_ASSET_USAGE = 0x20,
    MAP_CONTENT_README = 0x40,
};

class GameInfo {
public:
    static constexpr int32_t DEFAULT_CRC_INTERVAL = 100;
    static constexpr uint16_t MIN_MAX_ZOOM = 100;
    static constexpr uint16_t MAX_MAX_ZOOM = 125;

    // No slots attached, then reset().
    GameInfo();
    virtual ~GameInfo() = default;
    GameInfo(const GameInfo&) = delete;
    GameInfo& operator=(const GameInfo&) = delete;

    // The lobby's record answers these; this one answers null.
    virtual const uint8_t* pairKey(int slot) const;
    virtual const uint8_t* setPeerPublicKey(int slot, const uint8_t* key32);
    // Defaults: CRC interval 100, map "NOMAP", a new seed from the clock, US value 1, zoom 100, the
    // active mods, the default starting money, every attached slot initialised. The slots and the
    // local address stay.
    virtual void reset();
    // Stores the game id, closes every slot without a player, marks the match in progress.
    virtual void startGame(int32_t gameId);
    virtual bool isLocalPlayerHost() const;
    // -1 outside setup; else the first human slot with the local address, or -1.
    virtual int getLocalSlot() const;
    virtual void resetAccepted();
    virtual void resetStartSpots();
    // Opens slots without a player up to the map's start positions and closes the others; nothing
    // changes for a map the map cache does not know.
    virtual void adjustSlotsForMap();
    virtual void closeOpenSlots();

    void enterSetup();
    void leaveSetup();
    void closeAllSlots();

    void attachSlot(int index, GameSlot* slot);
    // Null outside 0..7 or when nothing is attached.
    GameSlot* slotAt(int index) const;
    // Copies every field of `slot` into the attached slot `index`; slot 0 is marked accepted first
    // and, when human, as having the map.
    void assignSlot(int index, const GameSlot& slot);

    // Stores the path and, while this machine hosts the setup, recomputes the map content mask.
    void setMap(const AsciiString& path);
    // Store the value, then (in setup, with a local slot and a map cache) set the local slot's has
    // map flag to whether the cache holds the map with this CRC.
    void setMapChecksum(uint32_t crc);
    void setMapFileSize(uint32_t size);
    void setMapContentMask(int32_t mask) { m_mapContentMask = mask; }
    void setSeed(int32_t seed) { m_seed = seed; }
    void setStartingMoney(const Money& money);
    void setLimitSuperweapons(uint16_t value) { m_superweaponRestriction = value; }
    void setGracePeriodMinutes(uint16_t minutes) { m_gracePeriodMinutes = minutes; }
    // Clamped to 100..125.
    void setMaxZoom(int32_t percent);
    void setCRCInterval(int32_t frames) { m_crcInterval = frames; }
    void setUSValue(int32_t value) { m_usValue = value; }
    void setModList(const AsciiString& list) { m_modList = list; }
    void setOldFactionsOnly(bool only) { m_oldFactionsOnly = only; }
    void setLocalAddress(uint32_t address) { m_localAddress = address; }
    void setPreorderMask(uint32_t mask) { m_preorderMask = mask; }

    const AsciiString& getMap() const { return m_mapPath; }
    uint32_t getMapCRC() const { return m_mapCRC; }
    uint32_t getMapSize() const { return m_mapSize; }
    int32_t getMapContentMask() const { return m_mapContentMask; }
    int32_t getSeed() const { return m_seed; }
    int32_t getCRCInterval() const { return m_crcInterval; }
    int32_t getUSValue() const { return m_usValue; }
    const Money& getStartingMoney() const { return m_startingMoney; }
    uint16_t getSuperweaponRestriction() const { return m_superweaponRestriction; }
    uint16_t getGracePeriodMinutes() const { return m_gracePeriodMinutes; }
    uint16_t getMaxZoom() const { return m_maxZoom; }
    const AsciiString& getModList() const { return m_modList; }
    bool isOldFactionsOnly() const { return m_oldFactionsOnly; }
    uint32_t getLocalAddress() const { return m_localAddress; }
    uint32_t getPreorderMask() const { return m_preorderMask; }
    bool isInSetup() const { return m_inSetup; }
    bool isInProgress() const { return m_inProgress; }
    int32_t getGameId() const { return m_gameId; }

    int occupiedSlotCount() const;
    // -1 outside setup; else the first human slot whose name equals `name` ignoring case.
    int slotIndexByName(const UnicodeString& name) const;
    bool isColorTaken(int32_t color, int exceptSlot = -1) const;
    bool isStartPositionTaken(int32_t position, int exceptSlot = -1) const;
    bool hasOtherHumanPlayer() const;
    bool isSlotPreorder(int index) const;
    bool isEveryoneOnLocalTeam() const;
    bool isLocalPlayerAloneAgainstComputers() const;

    // The units' deadlock fix (re-planning a unit blocked too long by a moving unit) changes the
    // simulation, so every peer, replay and save takes it from here: on, from frame 0, unless the
    // host's command line asked otherwise (reset() reads "-noDeadlockFix" and "-deadlockFixFrom";
    // a record filled from a text or a save keeps what was stored there, so the local switches of a
    // network member or of a replay viewer change nothing).
    void setDeadlockFix(bool enabled, int32_t fromFrame)
    {
        m_deadlockFix = enabled;
        m_deadlockFixFromFrame = fromFrame;
    }
    bool isDeadlockFixEnabled() const { return m_deadlockFix; }
    int32_t getDeadlockFixFromFrame() const { return m_deadlockFixFromFrame; }

    // The logic CRC's object part in blocks of 64 objects ("-parallelCRC") gives another value
    // than the plain form, so every peer, replay and save takes the form from here: off unless the
    // host's command line asked for it (reset() reads the switch; a record filled from a text or a
    // save keeps what was stored there).
    void setParallelCRC(bool enabled) { m_parallelCRC = enabled; }
    bool isParallelCRC() const { return m_parallelCRC; }

    // The commander opponents' switched-off features ("-aiOhne", "-aiMit") change their decisions,
    // so every peer, replay and save takes the word from here: DEFAULT_AI_FEATURES_OFF unless the
    // host's command line changed it (reset() reads the global data's word; a record filled from a
    // text or a save keeps what was stored there).
    static constexpr uint32_t DEFAULT_AI_FEATURES_OFF = 0x3800;
    void setAiFeaturesOff(uint32_t word) { m_aiFeaturesOff = word; }
    uint32_t getAiFeaturesOff() const { return m_aiFeaturesOff; }

protected:
    bool m_deadlockFix = true;
    int32_t m_deadlockFixFromFrame = 0;
    bool m_parallelCRC = false;
    uint32_t m_aiFeaturesOff = DEFAULT_AI_FEATURES_OFF;
    // The skirmish save reads and writes these directly.
    uint32_t m_preorderMask = 0;
    int32_t m_crcInterval = DEFAULT_CRC_INTERVAL;
    bool m_inSetup = false;
    bool m_inProgress = false;
    bool m_reservedFlag = false;
    int32_t m_gameId = 0;
    GameSlot* m_slots[MAX_SLOTS] = {};
    uint32_t m_localAddress = 0;
    AsciiString m_mapPath;
    uint32_t m_mapCRC = 0;
    uint32_t m_mapSize = 0;
    int32_t m_mapContentMask = 0;
    int32_t m_seed = 0;
    int32_t m_usValue = 1;
    Money m_startingMoney;
    uint16_t m_superweaponRestriction = 0;
    uint16_t m_gracePeriodMinutes = 0;
    uint16_t m_maxZoom = MIN_MAX_ZOOM;
    AsciiString m_modList;
    bool m_oldFactionsOnly = false;

private:
    void updateLocalHasMap();
    int32_t computeMapContentMask() const;
};

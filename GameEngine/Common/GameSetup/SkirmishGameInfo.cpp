/*
 * Saves and loads the skirmish setup through one routine that runs the same sequence in both
 * directions, and attaches the embedded slots of both records to their base class. Values added by
 * later versions sit behind version tests, and loading older data gives them defaults instead.
 * Each slot travels through local copies, which a load checks and applies before the next slot is
 * read.
 */
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"

#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

SkirmishGameInfo::SkirmishGameInfo()
{
    // The slots are members and are constructed after the GameInfo base, so this body is the first
    // place where they can be attached.
    for (int i = 0; i < MAX_SLOTS; ++i)
        attachSlot(i, &m_embeddedSlots[i]);
}

ReplayGameInfo::ReplayGameInfo()
{
    for (int i = 0; i < MAX_SLOTS; ++i)
        attachSlot(i, &m_embeddedSlots[i]);
}

void SkirmishGameInfo::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);

    // xferInt takes a signed value, so the mask goes through a signed copy and back with its bits
    // unchanged.
    int32_t preorderMask = static_cast<int32_t>(m_preorderMask);
    xfer.xferInt(preorderMask);
    m_preorderMask = static_cast<uint32_t>(preorderMask);
    xfer.xferInt(m_crcInterval);
    xfer.xferBool(m_inSetup);
    xfer.xferBool(m_inProgress);
    xfer.xferBool(m_reservedFlag);
    xfer.xferInt(m_gameId);
    int32_t slotCount = MAX_SLOTS; // written as a constant, read back without use
    xfer.xferInt(slotCount);
    for (GameSlot& slot : m_embeddedSlots)
        xferSlot(xfer, version, slot);

    xfer.xferUnsignedInt(m_localAddress);
    xfer.xferMapName(m_mapPath);
    xfer.xferUnsignedInt(m_mapCRC);
    xfer.xferUnsignedInt(m_mapSize);
    xfer.xferInt(m_mapContentMask);
    xfer.xferInt(m_seed);

    // The order of these blocks is the data layout. A version 7 file, for example, holds the money
    // and the grace period, while the deadlock fix, the CRC form and the AI features take their
    // defaults.
    if (version >= 3) {
        xfer.xferUnsignedShort(m_superweaponRestriction);
        // Version 3 alone has this extra flag; it must be consumed so that the starting money
        // after it is read from the right place.
        if (version == 3) {
            bool dropped = false;
            xfer.xferBool(dropped);
        }
        xfer.xferSnapshot(&m_startingMoney);
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        m_superweaponRestriction = 0;
        m_startingMoney = defaultStartingMoney();
    }
    if (version >= 6)
        xfer.xferUnsignedShort(m_gracePeriodMinutes);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_gracePeriodMinutes = 0;
    if (version >= 8) {
        xfer.xferBool(m_deadlockFix);
        xfer.xferInt(m_deadlockFixFromFrame);
        // The clamp runs in every mode, so a negative frame also becomes 0 in the object being
        // saved.
        m_deadlockFixFromFrame = std::max(0, m_deadlockFixFromFrame);
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        m_deadlockFix = true;
        m_deadlockFixFromFrame = 0;
    }
    if (version >= 9)
        xfer.xferBool(m_parallelCRC);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_parallelCRC = false;
    if (version >= 10)
        xfer.xferUnsignedInt(m_aiFeaturesOff);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_aiFeaturesOff = DEFAULT_AI_FEATURES_OFF;
}

void SkirmishGameInfo::xferSlot(Xfer& xfer, XferVersion version, GameSlot& slot)
{
    int32_t state = slot.getState();
    UnicodeString name = slot.getName();
    bool accepted = slot.isAccepted();
    bool muted = slot.isMuted();
    int32_t color = slot.getColor();
    int32_t startPosition = slot.getStartPosition();
    int32_t playerTemplate = slot.getPlayerTemplate();
    int32_t team = slot.getTeam();
    int32_t requestedColor = slot.getRequestedColor();
    int32_t requestedStartPosition = slot.getRequestedStartPosition();
    int32_t requestedPlayerTemplate = slot.getRequestedPlayerTemplate();
    int32_t computerKind = slot.getComputerKind();
    int32_t personality = slot.getPersonality();

    xfer.xferInt(state);
    // Version 1 has no names, so the slot keeps the name it had before the load.
    if (version >= 2)
        xfer.xferUnicodeString(name);
    xfer.xferBool(accepted);
    xfer.xferBool(muted);
    xfer.xferInt(color);
    xfer.xferInt(startPosition);
    xfer.xferInt(playerTemplate);
    xfer.xferInt(team);
    xfer.xferInt(requestedColor);
    xfer.xferInt(requestedStartPosition);
    xfer.xferInt(requestedPlayerTemplate);
    if (version >= 5)
        xfer.xferInt(computerKind);
    else
        computerKind = COMPUTER_KIND_CLASSIC;
    if (version >= 7)
        xfer.xferInt(personality);
    else
        personality = PERSONALITY_NONE;
    // In the other modes the locals were only read out, and the slot stays untouched.
    if (xfer.mode() != XFER_MODE_LOAD)
        return;

    // The ranges are those in force at load time: with 12 templates, index 11 passes and 12
    // throws.
    const SetupValueRanges ranges = SetupValueRanges::current();
    const bool valid = state >= SLOT_OPEN && state <= SLOT_PLAYER && ranges.isColor(color) &&
                       ranges.isColor(requestedColor) && ranges.isPlayerTemplate(playerTemplate) &&
                       ranges.isPlayerTemplate(requestedPlayerTemplate) && ranges.isStartPosition(startPosition) &&
                       ranges.isStartPosition(requestedStartPosition) && ranges.isTeam(team);
    if (!valid)
        throw XFER_STATUS_NO_SNAPSHOT;

    slot.setState(state, name, 0);
    slot.setComputerKind(computerKind);
    slot.setComputerPersonality(personality);
    // setAccepted takes no argument, so false is expressed by not calling it.
    if (accepted)
        slot.setAccepted();
    slot.setMuted(muted);
    slot.setRequestedChoices(requestedColor, requestedStartPosition, requestedPlayerTemplate);
    slot.setColor(color);
    slot.setStartPosition(startPosition);
    slot.setPlayerTemplate(playerTemplate); // an observer has no start position
    slot.setTeam(team);
}

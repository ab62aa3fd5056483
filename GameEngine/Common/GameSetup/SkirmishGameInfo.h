#pragma once
// The two setup records that embed their own eight slots: the skirmish setup (the skirmish and
// challenge screens, campaigns and automated skirmishes fill it; save games carry it) and the
// replay's (filled from a replay header's setup text).

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferStatus.h"

class SkirmishGameInfo : public GameInfo, public Snapshot {
public:
    static constexpr XferVersion CURRENT_VERSION = 10;

    SkirmishGameInfo();
    ~SkirmishGameInfo() override = default;

    void crc(Xfer& /*xfer*/) override {}
    // Version 8 (the deadlock fix's flag and first frame after the grace period; older files load
    // it on from frame 0), version 9 (then the CRC's block form; older files load the plain form),
    // version 10 (then the commanders' switched-off features; older files load 0x3800).
    // Loading checks every slot's values before applying them: state 0..5, colours -1 up to one
    // below the colour count, player templates -2 up to one below the template count,
    // start positions -1..7, team -1..3; anything else throws XFER_STATUS_NO_SNAPSHOT (14).
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void xferSlot(Xfer& xfer, XferVersion version, GameSlot& slot);

    GameSlot m_embeddedSlots[MAX_SLOTS];
};

class ReplayGameInfo : public GameInfo {
public:
    ReplayGameInfo();

private:
    GameSlot m_embeddedSlots[MAX_SLOTS];
};

#pragma once
// MiscAudio: the miscellaneous game sounds, 36 fixed events that the engine itself plays (radar
// notes, crates, money, promotions and the like), read from the one "MiscAudio" block of the audio
// definitions. A sound the block does not name stays an empty event (no sound).

#include "GameEngine/Common/Audio/AudioEventRTS.h"

class MiscAudio {
public:
    static constexpr int SOUND_COUNT = 36;

    AudioEventRTS radarNotifyUnitUnderAttackSound;
    AudioEventRTS radarNotifyHarvesterUnderAttackSound;
    AudioEventRTS radarNotifyStructureUnderAttackSound;
    AudioEventRTS radarNotifyUnderAttackSound;
    AudioEventRTS radarNotifyInfiltrationSound;
    AudioEventRTS radarNotifyOnlineSound;
    AudioEventRTS radarNotifyOfflineSound;
    AudioEventRTS defectorTimerTickSound;
    AudioEventRTS defectorTimerDingSound;
    AudioEventRTS lockonTickSound;
    AudioEventRTS allCheerSound;
    AudioEventRTS battleCrySound;
    AudioEventRTS guiClickSound;
    AudioEventRTS noCanDoSound;
    AudioEventRTS stealthDiscoveredSound;
    AudioEventRTS stealthNeutralizedSound;
    AudioEventRTS moneyDepositSound;
    AudioEventRTS moneyWithdrawSound;
    AudioEventRTS buildingDisabled;
    AudioEventRTS buildingReenabled;
    AudioEventRTS vehicleDisabled;
    AudioEventRTS vehicleReenabled;
    AudioEventRTS splatterVehiclePilotsBrain;
    AudioEventRTS terroristInCarMoveVoice;
    AudioEventRTS terroristInCarAttackVoice;
    AudioEventRTS terroristInCarSelectVoice;
    AudioEventRTS crateHeal;
    AudioEventRTS crateShroud;
    AudioEventRTS crateSalvage;
    AudioEventRTS crateFreeUnit;
    AudioEventRTS crateMoney;
    AudioEventRTS unitPromoted;
    AudioEventRTS repairSparks;
    AudioEventRTS sabotageShutDownBuilding;
    AudioEventRTS sabotageResetTimeBuilding;
    AudioEventRTS aircraftWheelScreech;
};

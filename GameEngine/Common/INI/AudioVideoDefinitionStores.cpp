#include "GameEngine/Common/INI/AudioVideoDefinitionStores.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"

#include <cstddef>

namespace {

void readMiscAudioBlock(INI& ini, void* store)
{
    static_cast<AudioVideoDefinitionStores*>(store)->readMiscAudio(ini);
}

void readVideoBlock(INI& ini, void* store)
{
    static_cast<AudioVideoDefinitionStores*>(store)->readVideo(ini);
}

} // namespace

const FieldParse* AudioVideoDefinitionStores::miscAudioFieldTable()
{
#define MISC_AUDIO_ROW(token, member) {token, INI::parseAudioEvent, nullptr, offsetof(MiscAudio, member)}
    static const FieldParse table[] = {
        MISC_AUDIO_ROW("RadarNotifyUnitUnderAttackSound", radarNotifyUnitUnderAttackSound),
        MISC_AUDIO_ROW("RadarNotifyHarvesterUnderAttackSound", radarNotifyHarvesterUnderAttackSound),
        MISC_AUDIO_ROW("RadarNotifyStructureUnderAttackSound", radarNotifyStructureUnderAttackSound),
        MISC_AUDIO_ROW("RadarNotifyUnderAttackSound", radarNotifyUnderAttackSound),
        MISC_AUDIO_ROW("RadarNotifyInfiltrationSound", radarNotifyInfiltrationSound),
        MISC_AUDIO_ROW("RadarNotifyOnlineSound", radarNotifyOnlineSound),
        MISC_AUDIO_ROW("RadarNotifyOfflineSound", radarNotifyOfflineSound),
        MISC_AUDIO_ROW("DefectorTimerTickSound", defectorTimerTickSound),
        MISC_AUDIO_ROW("DefectorTimerDingSound", defectorTimerDingSound),
        MISC_AUDIO_ROW("LockonTickSound", lockonTickSound),
        MISC_AUDIO_ROW("AllCheerSound", allCheerSound),
        MISC_AUDIO_ROW("BattleCrySound", battleCrySound),
        MISC_AUDIO_ROW("GUIClickSound", guiClickSound),
        MISC_AUDIO_ROW("NoCanDoSound", noCanDoSound),
        MISC_AUDIO_ROW("StealthDiscoveredSound", stealthDiscoveredSound),
        MISC_AUDIO_ROW("StealthNeutralizedSound", stealthNeutralizedSound),
        MISC_AUDIO_ROW("MoneyDepositSound", moneyDepositSound),
        MISC_AUDIO_ROW("MoneyWithdrawSound", moneyWithdrawSound),
        MISC_AUDIO_ROW("BuildingDisabled", buildingDisabled),
        MISC_AUDIO_ROW("BuildingReenabled", buildingReenabled),
        MISC_AUDIO_ROW("VehicleDisabled", vehicleDisabled),
        MISC_AUDIO_ROW("VehicleReenabled", vehicleReenabled),
        MISC_AUDIO_ROW("SplatterVehiclePilotsBrain", splatterVehiclePilotsBrain),
        MISC_AUDIO_ROW("TerroristInCarMoveVoice", terroristInCarMoveVoice),
        MISC_AUDIO_ROW("TerroristInCarAttackVoice", terroristInCarAttackVoice),
        MISC_AUDIO_ROW("TerroristInCarSelectVoice", terroristInCarSelectVoice),
        MISC_AUDIO_ROW("CrateHeal", crateHeal),
        MISC_AUDIO_ROW("CrateShroud", crateShroud),
        MISC_AUDIO_ROW("CrateSalvage", crateSalvage),
        MISC_AUDIO_ROW("CrateFreeUnit", crateFreeUnit),
        MISC_AUDIO_ROW("CrateMoney", crateMoney),
        MISC_AUDIO_ROW("UnitPromoted", unitPromoted),
        MISC_AUDIO_ROW("RepairSparks", repairSparks),
        MISC_AUDIO_ROW("SabotageShutDownBuilding", sabotageShutDownBuilding),
        MISC_AUDIO_ROW("SabotageResetTimeBuilding", sabotageResetTimeBuilding),
        MISC_AUDIO_ROW("AircraftWheelScreech", aircraftWheelScreech),
        {nullptr, nullptr, nullptr, 0},
    };
#undef MISC_AUDIO_ROW
    return table;
}

const FieldParse* AudioVideoDefinitionStores::videoFieldTable()
{
    static const FieldParse table[] = {
        {"Filename", INI::parseAsciiString, nullptr, offsetof(Video, fileName)},
        {"Comment", INI::parseAsciiString, nullptr, offsetof(Video, comment)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

AudioVideoDefinitionStores::AudioVideoDefinitionStores()
{
    installBlockReader("MiscAudio", &readMiscAudioBlock, this);
    installBlockReader("Video", &readVideoBlock, this);
}

AudioVideoDefinitionStores::~AudioVideoDefinitionStores()
{
    removeBlockReader("MiscAudio", this);
    removeBlockReader("Video", this);
}

void AudioVideoDefinitionStores::readMiscAudio(INI& ini)
{
    ini.parseFields(&m_miscAudio, miscAudioFieldTable());
}

void AudioVideoDefinitionStores::readVideo(INI& ini)
{
    Video video;
    video.internalName = ini.nextToken();
    ini.parseFields(&video, videoFieldTable());
    m_videos.addVideo(video);
}

/*
 * Turns INI blocks into audio manager state: event descriptions, the settings record and the
 * miscellaneous sounds. Installation registers one reader per keyword with the manager's address
 * as its context; the reader casts that pointer back and lets parseFields walk a field table,
 * whose rows pair a token with a parse procedure and a byte offset into the record being filled.
 * Event blocks start as a copy of the default description of their kind, so a default has to be
 * read before the events that build on it. The registered address must stay valid until the blocks
 * are removed again.
 */
#include "GameEngine/Common/Audio/Manager/AudioDefinitionBlocks.h"

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"

#include <cstddef>
#include <string>

// The field tables take offsets inside AudioEventInfo, which has virtual functions; its fields are
// plain members at fixed offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// "PitchShift = low high": two percentages, stored as pitch factors 1 + p / 100.
void parseAudioPitchShift(INI& ini, void* instance, void*, const void*)
{
    // One line fills two fields, so the row has offset 0 and the procedure works on the whole
    // description instead of a single field address. For example "PitchShift = -10 10" stores 0.9
    // and 1.1.
    auto& info = *static_cast<AudioEventInfo*>(instance);
    // Each token is read in a statement of its own because reading advances the line; the first
    // must be taken before the second.
    const float low = INI::scanRealToken(ini.nextToken());
    const float high = INI::scanRealToken(ini.nextToken());
    info.m_pitchShiftMin = 1.0f + low / 100.0f;
    info.m_pitchShiftMax = 1.0f + high / 100.0f;
}

// "Delay = minimum maximum", milliseconds.
void parseAudioDelay(INI& ini, void* instance, void*, const void*)
{
    // Like the pitch shift, this writes two fields through the instance. The values stay in
    // milliseconds, unlike the time fields of the settings block, which are converted to logic
    // frames.
    auto& info = *static_cast<AudioEventInfo*>(instance);
    const int32_t minimum = INI::scanIntToken(ini.nextToken());
    const int32_t maximum = INI::scanIntToken(ini.nextToken());
    info.m_delayMin = minimum;
    info.m_delayMax = maximum;
}

// Shared by the three event blocks. No row writes m_audioName or m_soundType: those come from the
// block's header and kind, so a field line cannot change them.
const FieldParse* eventFieldTable()
{
// An offset carries no type, so the parse procedure of a row must write exactly the type of the
// named member; a mismatch compiles and overwrites neighbouring memory.
#define AUDIO_EVENT_ROW(token, parse, names, member)          \
    {                                                         \
        token, parse, names, offsetof(AudioEventInfo, member) \
    }
    // Percent rows store fractions: "Volume = 80" becomes 0.8. The third column is the name list
    // handed to the parser: Priority picks one name and stores its index, while Type and Control
    // combine several names as flags. The row with a null token ends the table and must stay last.
    static const FieldParse table[] = {
        AUDIO_EVENT_ROW("Filename", INI::parseAsciiString, nullptr, m_filename),
        AUDIO_EVENT_ROW("Volume", INI::parsePercentToReal, nullptr, m_volume),
        AUDIO_EVENT_ROW("VolumeShift", INI::parsePercentToReal, nullptr, m_volumeShift),
        AUDIO_EVENT_ROW("MinVolume", INI::parsePercentToReal, nullptr, m_minVolume),
        {"PitchShift", parseAudioPitchShift, nullptr, 0},
        {"Delay", parseAudioDelay, nullptr, 0},
        AUDIO_EVENT_ROW("Limit", INI::parseInt, nullptr, m_limit),
        AUDIO_EVENT_ROW("LoopCount", INI::parseInt, nullptr, m_loopCount),
        AUDIO_EVENT_ROW("Priority", INI::parseNameIndex, AudioPriorityNames, m_priority),
        AUDIO_EVENT_ROW("Type", INI::parseNameFlags, SoundTypeNames, m_type),
        AUDIO_EVENT_ROW("Control", INI::parseNameFlags, AudioControlNames, m_control),
        AUDIO_EVENT_ROW("Sounds", INI::parseCommaList, nullptr, m_sounds),
        AUDIO_EVENT_ROW("SoundsNight", INI::parseCommaList, nullptr, m_soundsNight),
        AUDIO_EVENT_ROW("SoundsEvening", INI::parseCommaList, nullptr, m_soundsEvening),
        AUDIO_EVENT_ROW("SoundsMorning", INI::parseCommaList, nullptr, m_soundsMorning),
        AUDIO_EVENT_ROW("Attack", INI::parseCommaList, nullptr, m_attackSounds),
        AUDIO_EVENT_ROW("Decay", INI::parseCommaList, nullptr, m_decaySounds),
        AUDIO_EVENT_ROW("MinRange", INI::parseReal, nullptr, m_minDistance),
        AUDIO_EVENT_ROW("MaxRange", INI::parseReal, nullptr, m_maxDistance),
        AUDIO_EVENT_ROW("LowPassCutoff", INI::parsePercentToReal, nullptr, m_lowPassFreq),
        {nullptr, nullptr, nullptr, 0},
    };
#undef AUDIO_EVENT_ROW
    return table;
}

// What an "AudioSettings" block fills: a copy of the manager's record, and the manager, which
// turns speaker type names into indices.
struct AudioSettingsLines {
    // Starts as a copy of the current record, so a field the block leaves out keeps the value it
    // had before.
    AudioSettings settings;
    // Parse procedures receive only the record being filled, so the manager travels inside it to
    // be reachable from parseSpeakerType.
    const AudioManager* manager = nullptr;
};

// A speaker type name (the rest of the line, its words joined by one blank) stored as its index;
// an unknown name is 0.
void parseSpeakerType(INI& ini, void* instance, void* store, const void*)
{
    // Names may contain blanks, but the reader splits lines into tokens, so the words are put
    // together again: "Four   Speakers" arrives as two tokens and is looked up as "Four Speakers".
    // The loop ends when the line has no more tokens.
    std::string name = ini.nextToken();
    while (const char* word = ini.nextTokenOrNull())
        name.append(" ").append(word);
    // The store is the int32_t field of the row, while the instance is the surrounding
    // AudioSettingsLines. The cast holds only for a table parsed into that type, so this procedure
    // cannot be used in the event table.
    FieldStore::field<int32_t>(store) =
        static_cast<const AudioSettingsLines*>(instance)->manager->speakerTypeIndex(AsciiString(name.c_str()));
}

// Offsets in this table count from the start of AudioSettingsLines, not of AudioSettings; parsing
// straight into an AudioSettings with it is valid only while settings is the first member.
const FieldParse* settingsFieldTable()
{
// Adds the position of the settings within the wrapper to the position of the member within the
// settings, so the rows stay right even if the wrapper's members are reordered.
#define AUDIO_SETTINGS_ROW(token, parse, member)                                                           \
    {                                                                                                      \
        token, parse, nullptr,                                                                             \
            static_cast<int32_t>(offsetof(AudioSettingsLines, settings) + offsetof(AudioSettings, member)) \
    }
    // The two duration rows are given in milliseconds and stored as logic frames. The
    // Preferred3DHW tokens count from 1 and the array from 0, so Preferred3DHW4 fills index 3. The
    // user volumes have no row; readAudioSettingsBlock sets them after the parse.
    static const FieldParse table[] = {
        AUDIO_SETTINGS_ROW("AudioRoot", INI::parseAsciiString, audioRoot),
        AUDIO_SETTINGS_ROW("SoundsFolder", INI::parseAsciiString, soundsFolder),
        AUDIO_SETTINGS_ROW("MusicFolder", INI::parseAsciiString, musicFolder),
        AUDIO_SETTINGS_ROW("StreamingFolder", INI::parseAsciiString, streamingFolder),
        AUDIO_SETTINGS_ROW("SoundsExtension", INI::parseAsciiString, soundsExtension),
        AUDIO_SETTINGS_ROW("UseDigital", INI::parseBool, useDigital),
        AUDIO_SETTINGS_ROW("UseMidi", INI::parseBool, useMidi),
        AUDIO_SETTINGS_ROW("OutputRate", INI::parseInt, outputRate),
        AUDIO_SETTINGS_ROW("OutputBits", INI::parseInt, outputBits),
        AUDIO_SETTINGS_ROW("OutputChannels", INI::parseInt, outputChannels),
        AUDIO_SETTINGS_ROW("SampleCount2D", INI::parseInt, sampleCount2D),
        AUDIO_SETTINGS_ROW("SampleCount3D", INI::parseInt, sampleCount3D),
        AUDIO_SETTINGS_ROW("StreamCount", INI::parseInt, streamCount),
        AUDIO_SETTINGS_ROW("GlobalMinRange", INI::parseInt, globalMinRange),
        AUDIO_SETTINGS_ROW("GlobalMaxRange", INI::parseInt, globalMaxRange),
        AUDIO_SETTINGS_ROW("TimeBetweenDrawableSounds", INI::parseMillisecondsToFrames, timeBetweenDrawableSounds),
        AUDIO_SETTINGS_ROW("TimeToFadeAudio", INI::parseMillisecondsToFrames, timeToFadeAudio),
        AUDIO_SETTINGS_ROW("AudioFootprintInBytes", INI::parseUnsignedInt, audioFootprintInBytes),
        AUDIO_SETTINGS_ROW("MinSampleVolume", INI::parsePercentToReal, minSampleVolume),
        AUDIO_SETTINGS_ROW("Preferred3DHW1", INI::parseAsciiString, preferred3DHW[0]),
        AUDIO_SETTINGS_ROW("Preferred3DHW2", INI::parseAsciiString, preferred3DHW[1]),
        AUDIO_SETTINGS_ROW("Preferred3DHW3", INI::parseAsciiString, preferred3DHW[2]),
        AUDIO_SETTINGS_ROW("Preferred3DHW4", INI::parseAsciiString, preferred3DHW[3]),
        AUDIO_SETTINGS_ROW("Preferred3DSW", INI::parseAsciiString, preferred3DSW),
        AUDIO_SETTINGS_ROW("Relative2DVolume", INI::parsePercentToReal, relative2DVolume),
        AUDIO_SETTINGS_ROW("DefaultSoundVolume", INI::parsePercentToReal, defaultSoundVolume),
        AUDIO_SETTINGS_ROW("Default3DSoundVolume", INI::parsePercentToReal, default3DSoundVolume),
        AUDIO_SETTINGS_ROW("DefaultSpeechVolume", INI::parsePercentToReal, defaultSpeechVolume),
        AUDIO_SETTINGS_ROW("DefaultMusicVolume", INI::parsePercentToReal, defaultMusicVolume),
        AUDIO_SETTINGS_ROW("Default2DSpeakerType", parseSpeakerType, default2DSpeakerType),
        AUDIO_SETTINGS_ROW("Default3DSpeakerType", parseSpeakerType, default3DSpeakerType),
        AUDIO_SETTINGS_ROW("MicrophoneDesiredHeightAboveTerrain", INI::parseReal, microphoneDesiredHeightAboveTerrain),
        AUDIO_SETTINGS_ROW("MicrophoneMaxPercentageBetweenGroundAndCamera", INI::parsePercentToReal,
                           microphoneMaxPercentageBetweenGroundAndCamera),
        AUDIO_SETTINGS_ROW("ZoomMinDistance", INI::parseReal, zoomMinDistance),
        AUDIO_SETTINGS_ROW("ZoomMaxDistance", INI::parseReal, zoomMaxDistance),
        AUDIO_SETTINGS_ROW("ZoomSoundVolumePercentageAmount", INI::parsePercentToReal, zoomSoundVolumePercentageAmount),
        {nullptr, nullptr, nullptr, 0},
    };
#undef AUDIO_SETTINGS_ROW
    return table;
}

// The default description of each event block, and the sound type it gives.
struct AudioEventBlockKind {
    const char* keyword;
    // Looked up among the manager's descriptions by name; when it is not found, the new event
    // keeps the values newEventInfo gave it.
    const char* defaultName;
    int32_t soundType;
};
constexpr AudioEventBlockKind SoundEffectBlock{"AudioEvent", "DefaultSoundEffect", AT_SoundEffect};
constexpr AudioEventBlockKind DialogBlock{"DialogEvent", "DefaultDialog", AT_Streaming};
constexpr AudioEventBlockKind MusicTrackBlock{"MusicTrack", "DefaultMusicTrack", AT_Music};

// Builds a description in layers: the defaults first, then the identity, then the block's own
// lines. With a default of Volume 80 and Limit 3, an event that gives only "Volume = 50" ends up
// with volume 0.5 and limit 3.
void readAudioEventBlockOf(const AudioEventBlockKind& kind, INI& ini, AudioManager& manager)
{
    const AsciiString name(ini.nextToken());
    // The description is created before the default is looked up, which is what lets a block that
    // defines a default find itself below.
    AudioEventInfo& info = *manager.newEventInfo(name);
    // The block that defines a default finds itself here: the copy then changes nothing, and the
    // default music track, which is no track of its own, is not listed.
    if (const AudioEventInfo* defaults = manager.findEventInfo(kind.defaultName)) {
        // Compares addresses, not names: the same object means that this block is the default.
        if (defaults != &info) {
            // Copies the whole description, including the default's name and sound type, which are
            // put right after this branch.
            info = *defaults;
            // Listing happens inside this branch, so a track is listed only when the default music
            // description is already known.
            if (kind.soundType == AT_Music)
                manager.addMusicTrackName(name);
        }
    }
    // Must follow the copy; set earlier, a dialog event would end up named "DefaultDialog".
    info.m_audioName = name;
    info.m_soundType = kind.soundType;
    // Parsed last so that the block's own values win over the copied defaults.
    ini.parseFields(&info, eventFieldTable());
}

// Block readers share one signature with an untyped context, so this and the next two readers only
// restore the manager type and choose the kind.
void readSoundEffectBlock(INI& ini, void* manager)
{
    readAudioEventBlockOf(SoundEffectBlock, ini, *static_cast<AudioManager*>(manager));
}

void readDialogBlock(INI& ini, void* manager)
{
    readAudioEventBlockOf(DialogBlock, ini, *static_cast<AudioManager*>(manager));
}

void readMusicTrackBlock(INI& ini, void* manager)
{
    readAudioEventBlockOf(MusicTrackBlock, ini, *static_cast<AudioManager*>(manager));
}

void readAudioSettingsBlock(INI& ini, void* store)
{
    auto& manager = *static_cast<AudioManager*>(store);
    // Parsing works on a copy, so the manager's record changes in one assignment once the block
    // has been read to its end.
    AudioSettingsLines lines{manager.settings(), &manager};
    ini.parseFields(&lines, settingsFieldTable());
    AudioSettings& settings = manager.settings();
    // Has to come before the steps below: they read the new speaker type from the record, and user
    // volumes written earlier would be overwritten by this assignment.
    settings = lines.settings;
    manager.setPreferredProvider(settings.preferred3DSW);
    // The speaker is set by name, so the stored index is translated back. An unrecognised name in
    // the block was stored as 0 and therefore selects the name of index 0.
    manager.setPreferredSpeaker(manager.speakerTypeName(settings.default2DSpeakerType));
    // The user's volumes are kept as percentages and stored here as fractions, so 70 becomes 0.7.
    // They are read again with each settings block.
    settings.userSoundVolume = getSFXVolume() / 100.0f;
    settings.user3DSoundVolume = getSFX3DVolume() / 100.0f;
    settings.userSpeechVolume = getVoiceVolume() / 100.0f;
    settings.userMusicVolume = getMusicVolume() / 100.0f;
}

void readMiscAudioBlock(INI& ini, void* manager)
{
    // Parses directly into the manager's record without a copy, so sounds the block does not
    // mention keep their present events.
    ini.parseFields(&static_cast<AudioManager*>(manager)->miscAudio(), miscAudioFieldTable());
}

struct AudioBlockReader {
    const char* keyword;
    BlockReaderProc reader;
};
// Installation and removal both walk this list, so a block added here is registered and
// unregistered together. The event keywords come from their kinds, which keeps each spelled in one
// place.
constexpr AudioBlockReader AudioBlockReaders[] = {
    {SoundEffectBlock.keyword, readSoundEffectBlock},
    {DialogBlock.keyword, readDialogBlock},
    {MusicTrackBlock.keyword, readMusicTrackBlock},
    {"AudioSettings", readAudioSettingsBlock},
    {"MiscAudio", readMiscAudioBlock},
};

} // namespace

const FieldParse* miscAudioFieldTable()
{
// The parser is fixed for the whole table, so a member added here must be of the type
// INI::parseAudioEvent writes.
#define MISC_AUDIO_ROW(token, member)                                     \
    {                                                                     \
        token, INI::parseAudioEvent, nullptr, offsetof(MiscAudio, member) \
    }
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

// Registers the manager's address, not a copy, so the manager must neither move nor be destroyed
// while its blocks are installed.
void installAudioDefinitionBlocks(AudioManager& manager)
{
    for (const AudioBlockReader& block : AudioBlockReaders)
        installBlockReader(block.keyword, block.reader, &manager);
}

void removeAudioDefinitionBlocks(AudioManager& manager)
{
    // Passes the same keywords and the same manager pointer as the installation, so each removal
    // names whose reader is meant.
    for (const AudioBlockReader& block : AudioBlockReaders)
        removeBlockReader(block.keyword, &manager);
}

#pragma GCC diagnostic pop

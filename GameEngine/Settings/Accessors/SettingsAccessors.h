#pragma once
// Typed accessors of the settings: each reads its key from the settings store (creating the store on
// first use), converts the text to the type its callers want and applies the setting's own clamp or
// fallback; setters go through SettingsStore::setValue, which validates the text and updates the file
// image (nothing reaches the disk before SettingsStore::save). Texts handed out as AsciiString are
// Windows-1252; the store holds UTF-8.
//
// Fallbacks while a neighbouring subsystem does not exist: campaign difficulty 1 (normal) without the
// script engine; volumes from the installed default-volume source, 100 without one; no player
// templates without their store; no preferred map without a map cache.
//
// Main thread (the store takes no lock).

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>
#include <string_view>
#include <vector>

// ---- Generic accessors (the key in any letter case).
// The effective value (command line, stored value, default).
AsciiString getString(std::string_view key);
// The stored value, or `fallback` without one (or when it is empty).
AsciiString getStringOr(std::string_view key, const AsciiString& fallback);
bool getSettingBool(std::string_view key, bool fallback);
int getSettingInt(std::string_view key, int fallback);
bool setString(std::string_view key, const AsciiString& text);
bool setSettingBool(std::string_view key, bool flag);
bool setSettingInt(std::string_view key, int number);
void resetSetting(std::string_view key);
// A store text (UTF-8) as Windows-1252.
AsciiString fromSettingsText(std::string_view text);

// ---- Typed getters.
bool getUseShadowDecals();
bool getUseShadowVolumes();
bool getUseCloudMap();
bool getUseLightMap();
bool getShowSoftWaterEdge();
bool getBuildingOcclusion();
bool getFPSLimitEnabled();
bool getDynamicLOD();
bool getShowTrees();
bool getHeatEffects();
bool getExtraAnimationsDisabled();
bool getUseAlternateMouse();
bool getRetaliation();
bool getUseDoubleClickAttackMove();
bool getHardwareHint();
bool getHardwareHintShown();
bool getTestAids();
bool getUseSystemMapDirGeneral();
bool getPrefetchArchives();
bool getVSync();
bool getSaveCamera();
bool getUseCamera();
bool isVulkanBackend();
int getCampaignDifficulty();
int getAntiAliasing();
int getRenderFPSLimit();
int getGamma();
int getTerrainAnisotropy();
int getWaterQuality();
int getTextureReduction();
int getMaxParticleCount();
int getWorkerThreads();
int getSkirmishFPS(int fallback);
int getTextureQuality();
int getRenderScaleFilter();
int getStaticGameLOD();
float getRenderScale();
float getScrollFactor();
// The user volumes, 0..100; a stored negative volume reads as 0. Unset, they answer the installed
// default-volume source (clamped the same way), or 100 without one.
float getSFXVolume();
float getSFX3DVolume();
float getVoiceVolume();
float getMusicVolume();

// The volumes the game ships with, for settings the user has not stored; the audio manager installs
// itself while it exists (it reads them from its settings record).
enum class AudioVolumeKind { Sound, Sound3D, Voice, Music };
class DefaultAudioVolumeSource {
public:
    virtual ~DefaultAudioVolumeSource() = default;
    // 0..100.
    virtual float defaultAudioVolume(AudioVolumeKind kind) const = 0;
};
// Replaces the installed source.
void installDefaultAudioVolumeSource(const DefaultAudioVolumeSource* source);
// Removes it, but only while `source` is still the installed one.
void removeDefaultAudioVolumeSource(const DefaultAudioVolumeSource* source);
// The global data's resolution unless the setting holds two numbers.
void getResolution(int& width, int& height);
AsciiString getD3D11Effects();
AsciiString getSlotList();
// The local IPv4 address the setting names (host order), 0 for every adapter.
uint32_t getLocalIPAddress();
std::vector<AsciiString> getRemoteIPs();
int getRemoteIPCount();
// Entry `index` as "address(name)" for "address:name"; a bracketed IPv6 address keeps its colons.
UnicodeString getRemoteIPDisplayText(int index);

// ---- Scoped getters: `skirmish` true for the skirmish settings, false for the network (LAN) ones.
int getGracePeriod(bool skirmish);
int getMaxZoom(bool skirmish);
int getPlayerColor(bool skirmish);
int getPlayerTemplate(bool skirmish);
AsciiString getPreferredMap(bool skirmish);
bool getSuperweaponRestrict(bool skirmish);
bool getUseSystemMapDir(bool skirmish);
// The starting money's amount (the multiplayer settings' default without a value).
uint32_t getStartingCash(bool skirmish);
// The player name; the host name when the setting holds none.
UnicodeString getUserName(bool skirmish);

// ---- Setters.
void setCampaignDifficulty(int difficulty);
void setSkirmishFPS(int fps);
// Stores "yes" and saves; the save's answer.
bool markHardwareHintShown();
void setRemoteIPs(const std::vector<AsciiString>& entries);
void setSlotList(const AsciiString& slots);
void setGracePeriod(bool skirmish, int minutes);
void setMaxZoom(bool skirmish, int percent);
void setPlayerColor(bool skirmish, int color);
void setPlayerTemplate(bool skirmish, int playerTemplate);
void setPreferredMap(bool skirmish, const AsciiString& map);
void setSuperweaponRestrict(bool skirmish, bool restrict);
void setUseSystemMapDir(bool skirmish, bool official);
void setStartingCash(bool skirmish, uint32_t amount);
void setUserName(bool skirmish, const UnicodeString& name);

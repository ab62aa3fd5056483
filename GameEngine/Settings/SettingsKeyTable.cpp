/*
 * Keeps the settings as one constant array and answers two questions about it: which row belongs
 * to a key, and how a text is spelled in that row's normalised form. The lookup lowers the wanted
 * key and searches an index that is built on the first call. It returns a pointer into the array
 * itself, which is what the conversion from row to position relies on. Normalising trims the text
 * once and passes it to the helper for the row's kind, which refuses it or writes one canonical
 * spelling. The table never changes and the index is fixed once built, so callers have no order to
 * keep.
 */
#include "GameEngine/Settings/SettingsKeyTable.h"

#include "GameEngine/Settings/SettingsText.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <unordered_map>

namespace {

// clang-format off
// Columns: key, file, kind, default, min, max, choices, restart mark, switch, legacy file, legacy key,
// legacy form, comment.
constexpr SettingsKeyDef KeyTable[] = {
    {"General.Language", 0, SettingsKind::Text, "", 0, 0, nullptr, 1, nullptr, 1, "Language", 0,
     "Language of the game texts (english, german, ...); empty: from the installed archives"},
    {"General.CampaignDifficulty", 0, SettingsKind::Int, nullptr, 0, 2, nullptr, 0, nullptr, 1, "CampaignDifficulty", 0,
     "Campaign difficulty: 0 easy, 1 normal, 2 hard"},
    {"General.UseSystemMapDir", 0, SettingsKind::Bool, "yes", 0, 0, nullptr, 0, nullptr, 1, "UseSystemMapDir", 0,
     "Map list shows the official maps (no: your own maps)"},
    {"General.HardwareHint", 0, SettingsKind::Bool, "yes", 0, 0, nullptr, 0, nullptr, 1, "HardwareHint", 0,
     "Hint at start when the computer is below the minimum"},
    {"General.TestAids", 0, SettingsKind::Bool, "no", 0, 0, nullptr, 1, "-testhilfen", 1, "Testhilfen", 0,
     "Developer keys (test aids such as money, power, winning a mission)"},
    {"Display.Resolution", 0, SettingsKind::Resolution, nullptr, 0, 0, nullptr, 0, nullptr, 1, "Resolution", 0,
     "Width and height in pixels"},
    {"Display.Gamma", 0, SettingsKind::Int, "50", -1000000, 1000000, nullptr, 0, "-gamma", 1, "Gamma", 0,
     "Brightness 0..100, 50 is neutral"},
    {"Display.AntiAliasing", 0, SettingsKind::Choice, "0", 0, 0, "0|1|2|4|8|16", 1, nullptr, 1, "AntiAliasing", 0,
     "Multisampling: 0 off, 2, 4 or 8 samples"},
    {"Display.VSync", 0, SettingsKind::Bool, "yes", 0, 0, nullptr, 1, "-noVSync", 1, "VSync", 0,
     "Wait for the display refresh"},
    {"Display.RenderFPSLimit", 0, SettingsKind::Int, "0", 0, 1000000, nullptr, 1, nullptr, 1, "RenderFPSLimit", 0,
     "Frame rate limit of the picture, 0: none"},
    {"Display.RenderScale", 0, SettingsKind::Real, nullptr, 0, 0, nullptr, 1, "-renderScale", 1, "RenderScale", 0,
     "Share of the window resolution the 3D scene is drawn in, 0.5..2 (or 50..200; above 1 supersampling); not set: from the detail level"},
    {"Display.RenderScaleFilter", 0, SettingsKind::Choice, nullptr, 0, 0, "bilinear|bicubic|cas", 1, "-renderScaleFilter", 1, "RenderScaleFilter", 0,
     "Filter that scales the 3D scene up: bilinear, bicubic or cas (sharpened)"},
    {"Display.RenderBackend", 0, SettingsKind::Choice, "d3d11", 0, 0, "d3d11|vulkan", 1, "-vulkan", 0, nullptr, 0,
     "Renderer: d3d11 or vulkan (Direct3D 11 starts and this goes back to d3d11 if Vulkan cannot be used)"},
    {"Detail.StaticGameLOD", 0, SettingsKind::Choice, nullptr, 0, 0, "Low|Medium|High|VeryHigh|Custom", 0, nullptr, 1, "StaticGameLOD", 0,
     "Detail level; Custom uses the switches below"},
    {"Detail.TextureQuality", 0, SettingsKind::Choice, "Auto", 0, 0, "Auto|SD|HD|UHD", 1, "-textureQuality", 1, "TextureQuality", 0,
     "Texture tier: Auto, SD, HD, UHD"},
    {"Detail.D3D11Effects", 0, SettingsKind::Text, "", 0, 0, nullptr, 1, "-d3d11Effects", 1, "D3D11Effects", 0,
     "Direct3D 11 effects on top of the detail level, comma-separated (list in GameLODOverride.ini)"},
    {"Effects.FXAA", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: FXAA edge smoothing; auto: as the detail level"},
    {"Effects.Sharpen", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|0.25|0.5|1", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: sharpening strength (CAS); auto: as the detail level"},
    {"Effects.SoftParticles", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: soft particles; auto: as the detail level"},
    {"Effects.SSAO", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: ambient occlusion; auto: as the detail level"},
    {"Effects.ColorGrade", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: color grading; auto: as the detail level"},
    {"Effects.ShadowMap", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|1024|2048|4096", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: sun shadows, shadow map size; auto: as the detail level"},
    {"Effects.ShadowTerrain", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|0.5|1", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: share of the shadows the terrain casts onto itself; auto: as the detail level"},
    {"Effects.TerrainDetail", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|1|2", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: terrain detail layer, strength; auto: as the detail level"},
    {"Effects.TerrainRock", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: rock layer on steep slopes; auto: as the detail level"},
    {"Effects.TerrainNormal", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|1|2", 2, nullptr, 0, nullptr, 0,
     "Direct3D 11: terrain relief, strength; auto: as the detail level"},
    {"Effects.TerrainTess", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|1|2", 2, nullptr, 0, nullptr, 0,
     "Direct3D 11: terrain tessellation, displacement; auto: as the detail level"},
    {"Effects.RockTess", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|1|2", 2, nullptr, 0, nullptr, 0,
     "Direct3D 11: rock slopes in the tessellation; auto: as the detail level"},
    {"Effects.Bloom", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|1|2", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: bloom, strength; auto: as the detail level"},
    {"Effects.Heat", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|1|2", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: heat shimmer, strength; auto: as the detail level"},
    {"Effects.Haze", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: distance haze; auto: as the detail level"},
    {"Effects.Lights", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|1|2", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: dynamic lights, strength; auto: as the detail level"},
    {"Effects.ParticleLight", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: particles lit by the scene; auto: as the detail level"},
    {"Effects.ParticleGround", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: particles kept above the ground; auto: as the detail level"},
    {"Effects.SoftShadows", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|1|2", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: soft sun shadows (penumbra by distance), light size; auto: as the detail level"},
    {"Effects.ContactShadows", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: contact shadows from screen space rays; auto: as the detail level"},
    {"Effects.ShadowCascades", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: sun shadows in two cascades, twice the range; auto: as the detail level"},
    {"Effects.AlphaCoverage", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: with multisampling, smooth cut-out edges (trees, fences); auto: as the detail level"},
    {"Effects.MsaaDepth", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: depth effects (SSAO, shadow map, soft particles, haze, lights, heat) with multisampling; auto: on whenever multisampling runs"},
    {"Effects.Deband", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: fine noise against steps in gradients (sky, haze, water); auto: as the detail level"},
    {"Effects.WaterSSR", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: water reflects shores and objects with a flat camera; auto: as the detail level"},
    {"Effects.GTAO", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: ambient occlusion by horizon search at full resolution (GTAO); auto: as the detail level"},
    {"Effects.TAA", 0, SettingsKind::Choice, "auto", 0, 0, "auto|off|on", 0, nullptr, 0, nullptr, 0,
     "Direct3D 11: temporal anti-aliasing (calm edges in motion, replaces FXAA); auto: as the detail level"},
    {"Detail.WaterTexture", 0, SettingsKind::Choice, "free", 0, 0, "ngx|free", 1, "-waterTexture", 1, "WaterTexture", 0,
     "Water color texture: ngx (game data) or free (CC0 tiles in ProjectData)"},
    {"Detail.FreeContent", 0, SettingsKind::Choice, "free", 0, 0, "ngx|free", 1, "-freeContent", 1, "FreeContent", 0,
     "Terrain and road textures: ngx (game data) or free (CC0 packages in ProjectData\\Inhalt)"},
    {"Detail.WaterQuality", 0, SettingsKind::Int, nullptr, 0, 2, nullptr, 1, "-waterQuality", 0, nullptr, 0,
     "Water: 0 as in the game data, 1 turbidity and Fresnel, 2 also refraction; not set: from the detail level"},
    {"Detail.TerrainAnisotropy", 0, SettingsKind::Int, nullptr, 0, 16, nullptr, 1, "-terrainAnisotropy", 0, nullptr, 0,
     "Anisotropic filtering of the terrain 0..16; not set: from the detail level"},
    {"Detail.TextureReduction", 0, SettingsKind::Int, nullptr, -1000000, 2, nullptr, 0, nullptr, 1, "TextureReduction", 0,
     "Custom: texture reduction 0..2"},
    {"Detail.UseShadowVolumes", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "UseShadowVolumes", 0,
     "Custom: shadow volumes"},
    {"Detail.UseShadowDecals", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "UseShadowDecals", 0,
     "Custom: shadow decals"},
    {"Detail.UseCloudMap", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "UseCloudMap", 0,
     "Custom: cloud shadows"},
    {"Detail.UseLightMap", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "UseLightMap", 0,
     "Custom: light map"},
    {"Detail.ShowSoftWaterEdge", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "ShowSoftWaterEdge", 0,
     "Custom: soft water edge"},
    {"Detail.BuildingOcclusion", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "BuildingOcclusion", 0,
     "Custom: units behind buildings"},
    {"Detail.ShowTrees", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "ShowTrees", 0,
     "Custom: trees"},
    {"Detail.HeatEffects", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "HeatEffects", 0,
     "Custom: heat haze"},
    {"Detail.ExtraAnimations", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "ExtraAnimations", 0,
     "Custom: extra animations"},
    {"Detail.DynamicLOD", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "DynamicLOD", 0,
     "Custom: lower details when the frame rate drops"},
    {"Detail.FPSLimit", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "FPSLimit", 0,
     "Custom: limit the frame rate"},
    {"Detail.MaxParticleCount", 0, SettingsKind::Int, nullptr, 100, 1000000000, nullptr, 0, nullptr, 1, "MaxParticleCount", 0,
     "Custom: particle limit"},
    {"Audio.SFXVolume", 0, SettingsKind::Real, nullptr, 0, 1000000, nullptr, 0, nullptr, 1, "SFXVolume", 0,
     "Sound effects 0..100"},
    {"Audio.SFX3DVolume", 0, SettingsKind::Real, nullptr, 0, 1000000, nullptr, 0, nullptr, 1, "SFX3DVolume", 0,
     "Sound effects in the world 0..100"},
    {"Audio.VoiceVolume", 0, SettingsKind::Real, nullptr, 0, 1000000, nullptr, 0, nullptr, 1, "VoiceVolume", 0,
     "Voices 0..100"},
    {"Audio.MusicVolume", 0, SettingsKind::Real, nullptr, 0, 1000000, nullptr, 0, nullptr, 1, "MusicVolume", 0,
     "Music 0..100"},
    {"Controls.ScrollFactor", 0, SettingsKind::Int, nullptr, 0, 100, nullptr, 0, nullptr, 1, "ScrollFactor", 0,
     "Scroll speed 0..100"},
    {"Controls.UseAlternateMouse", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "UseAlternateMouse", 0,
     "Left button selects and commands"},
    {"Controls.Retaliation", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "Retaliation", 0,
     "Units fire back when attacked"},
    {"Controls.UseDoubleClickAttackMove", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "UseDoubleClickAttackMove", 0,
     "Double click orders an attack move"},
    {"Controls.DrawScrollAnchor", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "DrawScrollAnchor", 0,
     "Show the anchor while scrolling with the right button"},
    {"Controls.ScrollSpeedKeyboard", 0, SettingsKind::Int, nullptr, 0, 100, nullptr, 0, nullptr, 0, nullptr, 0,
     "Scroll speed with the arrow keys 0..100; not set: ScrollFactor"},
    {"Controls.ScrollSpeedEdge", 0, SettingsKind::Int, nullptr, 0, 100, nullptr, 0, nullptr, 0, nullptr, 0,
     "Scroll speed at the screen edge 0..100; not set: ScrollFactor"},
    {"Controls.ScrollSpeedDrag", 0, SettingsKind::Int, nullptr, 0, 100, nullptr, 0, nullptr, 0, nullptr, 0,
     "Speed when dragging with the right button 0..100; not set: ScrollFactor"},
    {"Controls.EdgeScrollInWindow", 0, SettingsKind::Bool, "no", 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
     "Scroll at the window edge also in a window (fullscreen and borderless always do)"},
    {"Controls.MoveScrollAnchor", 0, SettingsKind::Bool, nullptr, 0, 0, nullptr, 0, nullptr, 1, "MoveScrollAnchor", 0,
     "Anchor follows the mouse while scrolling"},
    {"Controls.HideCursorWhileDragging", 0, SettingsKind::Bool, "yes", 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
     "Dragging with the right button hides the cursor and keeps it in place, so the screen edge does not stop the drag"},
    {"Controls.ConfineCursorInWindow", 0, SettingsKind::Bool, "no", 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
     "Keep the cursor in the game window also when windowed (fullscreen and borderless always do while active)"},
    {"Controls.CursorScale", 0, SettingsKind::Int, "0", 0, 400, nullptr, 1, nullptr, 0, nullptr, 0,
     "Cursor size in percent; 0: by the monitor's scaling (normal size up to 150 %, larger above)"},
    {"Camera.MaxZoomFactor", 0, SettingsKind::Real, "1", 1, 1.25, nullptr, 1, "-maxZoom", 0, nullptr, 0,
     "How far the player's camera zooms out, times the normal height: 1 as before, up to 1.25"},
    {"Replays.SaveCamera", 0, SettingsKind::Bool, "yes", 0, 0, nullptr, 0, nullptr, 1, "SaveCameraInReplays", 0,
     "Record the camera in replays"},
    {"Replays.UseCamera", 0, SettingsKind::Bool, "yes", 0, 0, nullptr, 0, nullptr, 1, "UseCameraInReplays", 0,
     "Follow the recorded camera when watching"},
    {"Network.IPAddress", 0, SettingsKind::Text, "", 0, 0, nullptr, 0, nullptr, 1, "IPAddress", 0,
     "Local address for network games; empty: every adapter"},
    {"Network.AllowSpectators", 0, SettingsKind::Bool, "yes", 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
     "Others may watch a running game you host"},
    {"Network.SpectatorDelay", 0, SettingsKind::Int, "0", 0, 600, nullptr, 0, nullptr, 0, nullptr, 0,
     "Seconds the spectators of a game you host lag behind the players (0: none)"},
    {"Network.ReturnWindow", 0, SettingsKind::Int, "300", 0, 3600, nullptr, 0, nullptr, 0, nullptr, 0,
     "Seconds a player dropped for not answering may come back while its units wait (0: destroyed at once)"},
    {"System.WorkerThreads", 0, SettingsKind::Int, "-1", -1000000, 1000000, nullptr, 1, "-workers", 1, "WorkerThreads", 0,
     "Worker threads, -1: automatic"},
    {"System.PrefetchArchives", 0, SettingsKind::Bool, "yes", 0, 0, nullptr, 1, nullptr, 1, "PrefetchArchives", 0,
     "Read the game archives ahead at start"},
    {"Mods.Active", 0, SettingsKind::Text, "", 0, 0, nullptr, 1, "-mod", 0, nullptr, 0,
     "Active mods in the Mods folder of the user data, highest priority first, separated by ;"},
    {"Window.Monitor", 1, SettingsKind::Text, "", 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
     "The monitor the game window was on last (device name); the next start opens there"},
    {"Hints.HardwareHintShown", 1, SettingsKind::Bool, "no", 0, 0, nullptr, 0, nullptr, 1, "HardwareHintShown", 0,
     "The hardware hint was shown once"},
    {"Detection.IdealStaticGameLOD", 1, SettingsKind::Choice, nullptr, 0, 0, "Low|Medium|High|VeryHigh|Custom", 0, nullptr, 1, "IdealStaticGameLOD", 0,
     "Detail level found for this computer"},
    {"Lan.UserName", 1, SettingsKind::Text, "", 0, 0, nullptr, 0, nullptr, 2, "UserName", 2,
     "Player name"},
    {"Lan.Color", 1, SettingsKind::Int, "-1", 0, 0, nullptr, 0, nullptr, 2, "Color", 0,
     "Player color, -1: random"},
    {"Lan.PlayerTemplate", 1, SettingsKind::Int, "-1", 0, 0, nullptr, 0, nullptr, 2, "PlayerTemplate", 0,
     "Side, -1: random"},
    {"Lan.Map", 1, SettingsKind::Text, "", 0, 0, nullptr, 0, nullptr, 2, "Map", 1,
     "Last map"},
    {"Lan.SuperweaponRestrict", 1, SettingsKind::Bool, "no", 0, 0, nullptr, 0, nullptr, 2, "SuperweaponRestrict", 0,
     "Limit superweapons"},
    {"Lan.StartingCash", 1, SettingsKind::Int, nullptr, 0, 1000000000, nullptr, 0, nullptr, 2, "StartingCash", 0,
     "Starting money"},
    {"Lan.GracePeriod", 1, SettingsKind::Int, "0", 0, 60, nullptr, 0, nullptr, 2, "GracePeriod", 0,
     "Start protection in minutes"},
    {"Lan.MaxZoom", 1, SettingsKind::Int, "100", 100, 125, nullptr, 0, nullptr, 0, nullptr, 0,
     "Zoom-out limit the host sets for every player, percent of the normal camera height"},
    {"Lan.UseSystemMapDir", 1, SettingsKind::Bool, "yes", 0, 0, nullptr, 0, nullptr, 2, "UseSystemMapDir", 0,
     "Map list shows the official maps"},
    {"Lan.RemoteIPs", 1, SettingsKind::List, "", 0, 0, nullptr, 0, nullptr, 2, "RemoteIP", 3,
     "Addresses used for direct connections, newest first"},
    {"Skirmish.UserName", 1, SettingsKind::Text, "", 0, 0, nullptr, 0, nullptr, 3, "UserName", 2,
     "Player name"},
    {"Skirmish.Color", 1, SettingsKind::Int, "-1", 0, 0, nullptr, 0, nullptr, 3, "Color", 0,
     "Player color, -1: random"},
    {"Skirmish.PlayerTemplate", 1, SettingsKind::Int, "-1", 0, 0, nullptr, 0, nullptr, 3, "PlayerTemplate", 0,
     "Side, -1: random"},
    {"Skirmish.Map", 1, SettingsKind::Text, "", 0, 0, nullptr, 0, nullptr, 3, "Map", 1,
     "Last map"},
    {"Skirmish.SuperweaponRestrict", 1, SettingsKind::Bool, "no", 0, 0, nullptr, 0, nullptr, 3, "SuperweaponRestrict", 0,
     "Limit superweapons"},
    {"Skirmish.StartingCash", 1, SettingsKind::Int, nullptr, 0, 1000000000, nullptr, 0, nullptr, 3, "StartingCash", 0,
     "Starting money"},
    {"Skirmish.GracePeriod", 1, SettingsKind::Int, "0", 0, 60, nullptr, 0, nullptr, 3, "GracePeriod", 0,
     "Start protection in minutes"},
    {"Skirmish.UseSystemMapDir", 1, SettingsKind::Bool, "yes", 0, 0, nullptr, 0, nullptr, 3, "UseSystemMapDir", 0,
     "Map list shows the official maps"},
    {"Skirmish.SlotList", 1, SettingsKind::Text, "", 0, 0, nullptr, 0, nullptr, 3, "SlotList", 0,
     "Last slot setup"},
    {"Skirmish.FPS", 1, SettingsKind::Int, nullptr, 0, 1000000, nullptr, 0, nullptr, 3, "FPS", 0,
     "Game speed"},
};
// clang-format on
static_assert(std::size(KeyTable) == SettingsKeyCount);

// A decimal 64-bit integer: an optional "+" is dropped, then an optional "-" and digits make up the
// whole text.
bool parseInteger(std::string_view text, int64_t& value)
{
    // std::from_chars takes no leading "+", so it is removed here. Only one is removed: "+5" gives
    // 5 and "+-5" gives -5, while "++5" fails the digit check.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // The sign is set aside for the digit check only. `text` keeps it, because std::from_chars
    // reads the "-" itself.
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    // The empty text and a lone sign end here, and so do "1.5", "0x10" and "12 ".
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // A number beyond 64 bits, such as 9223372036854775808, gives an error and is refused, so it
    // never reaches the clamping in normaliseInt. `value` is then left as it was, so callers must
    // test the result before using it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Digits with an optional decimal point (at least one digit), then an optional exponent.
bool isDecimalNumber(std::string_view text)
{
    // `at` moves past one part of the number after the other. For "-1.5e+3" it stands at 1 after
    // the sign, 2 after the whole digits, 4 after the fraction and 7 at the end, which is the size
    // of the text.
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-')
        ++at;
    // Moves the position past a run of digits and returns its length. A length of 0 is no error in
    // itself; the places below decide whether digits were required.
    const auto digitsFrom = [&](std::size_t& position) {
        const std::size_t first = position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9')
            ++position;
        return position - first;
    };
    std::size_t mantissaDigits = digitsFrom(at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        // Digits on both sides of the point are counted together, so "5." and ".5" both pass while
        // a lone "." has none and is refused.
        mantissaDigits += digitsFrom(at);
    }
    if (mantissaDigits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        // An exponent needs at least one digit after its optional sign: "1e5" and "1e-5" pass,
        // "1e" and "1e+" do not.
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (digitsFrom(at) == 0)
            return false;
    }
    // Anything left over makes the text invalid: "1,5" stops at the comma and "1.5.2" at the
    // second point.
    return at == text.size();
}

// Parses first and clamps second, so a text that is no number is refused while a number outside
// the range is accepted at the nearer bound. With the range 0..600 of Network.SpectatorDelay,
// "900" becomes "600" and raises `outOfRange`. The flag is only ever raised here;
// SettingsKeyDef::normalise clears it beforehand.
bool normaliseInt(const SettingsKeyDef& row, std::string_view text, std::string& out, bool* outOfRange)
{
    int64_t value = 0;
    if (!parseInteger(text, value))
        return false;
    // Rows with both bounds 0 have no range. Without this test their values would all be cut to 0,
    // and the -1 that Lan.Color uses for random could not be kept. It also guarantees the lower
    // bound is not above the upper one, which std::clamp requires.
    if (row.hasRange()) {
        // The bounds of the table lie well inside the 64-bit range; the cast cuts toward zero.
        const int64_t clamped =
            std::clamp(value, static_cast<int64_t>(row.minValue), static_cast<int64_t>(row.maxValue));
        // Comparing before and after the clamp means a value exactly on a bound is not reported:
        // "600" in a range of 0..600 passes unflagged.
        if (clamped != value && outOfRange != nullptr)
            *outOfRange = true;
        value = clamped;
    }
    // Writing the number back from its value removes differences in spelling: "+007" becomes "7"
    // and "-0" becomes "0".
    out = std::to_string(value);
    return true;
}

// Follows the same steps as normaliseInt, with an extra check of the spelling before the
// conversion. For Camera.MaxZoomFactor, with the range 1..1.25, "1.5" becomes "1.25" and raises
// `outOfRange`, while "1.20" becomes "1.2" without it.
bool normaliseReal(const SettingsKeyDef& row, std::string_view text, std::string& out, bool* outOfRange)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // std::from_chars also reads "inf" and "nan" as doubles. Checking the spelling first keeps
    // those words out of the settings, where "nan" would also pass through std::clamp unchanged.
    if (!isDecimalNumber(text))
        return false;
    double value = 0.0;
    // A number beyond the double range (overflow or underflow) is refused: it has no value to keep.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up and the result must be finite, otherwise `out` is not
    // touched.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    // Display.RenderScale has no range in the table, so both ways of writing it that its comment
    // allows, such as 0.5 and 50, pass through here unclamped.
    if (row.hasRange()) {
        const double clamped = std::clamp(value, row.minValue, row.maxValue);
        if (clamped != value && outOfRange != nullptr)
            *outOfRange = true;
        value = clamped;
    }
    // The shortest text that reads back as the same double; plain or exponent form ("1e+06"),
    // whichever is shorter, plain on a tie.
    char buffer[32];
    // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
    // so the 32 bytes suffice and the error code is not examined. The result has no terminating
    // zero, which is why the end pointer gives the length.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.assign(buffer, written.ptr);
    return true;
}

// Walks the alternatives from left to right and returns the table's own spelling, so "veryhigh" is
// stored as "VeryHigh". The comparison is between texts, even where the choices look like numbers:
// "0.50" does not match the choice "0.5".
bool normaliseChoice(const SettingsKeyDef& row, std::string_view text, std::string& out)
{
    // A Choice row without alternatives accepts nothing. The test must come before the view is
    // built, because a std::string_view must not be made from a null pointer.
    if (row.choices == nullptr)
        return false;
    std::string_view rest = row.choices;
    while (true) {
        const std::size_t bar = rest.find('|');
        // For the last alternative `bar` is npos, and substr then takes the whole remainder, so
        // the last choice needs no special case.
        const std::string_view choice = rest.substr(0, bar);
        // Whole alternatives are compared, not prefixes: "High" does not match "VeryHigh",
        // whatever their order in the list.
        if (Os::equalsIgnoringAsciiCase(choice, text)) {
            out.assign(choice);
            return true;
        }
        // This test has to stand before the prefix is removed: npos + 1 wraps to 0, so the walk
        // would stay on the last alternative forever.
        if (bar == std::string_view::npos)
            return false;
        rest.remove_prefix(bar + 1);
    }
}

// Splits at the first separator and writes the two numbers with one space between them:
// "1920x1080" and "1920 1080" both become "1920 1080". Sizes outside the limits are refused rather
// than clamped, so this kind never raises `outOfRange`.
bool normaliseResolution(std::string_view text, std::string& out)
{
    // Only the lower-case "x" separates, so "1920X1080" has no separator and is refused.
    const std::size_t separator = text.find_first_of(" \tx");
    if (separator == std::string_view::npos)
        return false;
    int64_t width = 0;
    int64_t height = 0;
    // Both halves are trimmed, so several blanks between the numbers do no harm. When the
    // separator is the last character the second half is empty, which parseInteger refuses.
    if (!parseInteger(trimSettingText(text.substr(0, separator)), width) ||
        !parseInteger(trimSettingText(text.substr(separator + 1)), height))
        return false;
    // The limits are checked on the 64-bit values, so a very large number is compared as it is and
    // not after being narrowed to a smaller type.
    if (width < 1 || width > 65535 || height < 1 || height > 65535)
        return false;
    out = std::to_string(width) + ' ' + std::to_string(height);
    return true;
}

// Rebuilds the list item by item: " a ;; b;" becomes "a;b". The order is kept, which matters for
// lists such as Lan.RemoteIPs that stand newest first, and duplicates stay. It cannot fail; a text
// of nothing but separators gives an empty list.
std::string normaliseList(std::string_view text)
{
    std::string out;
    while (true) {
        const std::size_t semicolon = text.find(';');
        const std::string_view item = trimSettingText(text.substr(0, semicolon));
        if (!item.empty()) {
            // The separator goes in front of each item but the first, so dropped empty items leave
            // no doubled or trailing ";".
            if (!out.empty())
                out += ';';
            out += item;
        }
        // Tested only after the item was added, because the last item has no ";" behind it.
        if (semicolon == std::string_view::npos)
            return out;
        text.remove_prefix(semicolon + 1);
    }
}

// Cuts a normalised text or list to MaxSettingsTextBytes: a list after its last whole item, a text at
// a UTF-8 character boundary with the white space before the cut removed. True when it was cut.
bool cutToTextBound(SettingsKind kind, std::string& out)
{
    // Beyond this point `out` has more than MaxSettingsTextBytes bytes, so reading the byte at
    // index MaxSettingsTextBytes below stays inside the string.
    if (out.size() <= MaxSettingsTextBytes)
        return false;
    std::size_t end = MaxSettingsTextBytes;
    if (kind == SettingsKind::List) {
        // The search includes the byte just past the bound. If a ";" stands exactly at index 4096,
        // the 4096 bytes before it are whole items and are all kept.
        const std::size_t semicolon = out.rfind(';', MaxSettingsTextBytes);
        // Without a ";" within the bound the first item alone is too long. The list then becomes
        // empty, since part of an item would be a different value.
        end = semicolon == std::string::npos ? 0 : semicolon;
    } else {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until it
        // stands before a first byte. If a three-byte character starts at 4095, the byte at 4096
        // is a continuation, `end` drops to 4095 and the whole character goes.
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80)
            --end;
    }
    // Cutting can expose blanks that stood inside the longer text, so it is trimmed again to keep
    // the rule that stored texts have none at their ends. The view points into `out`, so a new
    // string is built before `out` is replaced.
    out = std::string(trimSettingText(std::string_view(out).substr(0, end)));
    return true;
}

} // namespace

// Returns a view into `key` without copying: "Display.Gamma" gives "Display". A key without a "."
// would come back whole, because substr accepts npos as its length.
std::string_view SettingsKeyDef::section() const
{
    const std::string_view whole = key;
    return whole.substr(0, whole.find('.'));
}

// Returns the view behind the first ".": "Display.Gamma" gives "Gamma". Without a "." find gives
// npos, npos + 1 wraps to 0, and the whole key is returned, the same as from section().
std::string_view SettingsKeyDef::name() const
{
    const std::string_view whole = key;
    return whole.substr(whole.find('.') + 1);
}

// Whether an empty text is valid depends on the kind: Text and List accept it and give "", while
// the table's other rows refuse it, because it is no number, size, yes/no word or listed choice.
bool SettingsKeyDef::normalise(std::string_view text, std::string& out, bool* outOfRange) const
{
    // Cleared before anything can fail, because the helpers only ever raise it. A caller can
    // therefore reuse one flag for many rows without carrying over an earlier result.
    if (outOfRange != nullptr)
        *outOfRange = false;
    // Trimming once here serves all kinds. The number parsers depend on it, since they refuse
    // blanks around the digits.
    text = trimSettingText(text);
    switch (kind) {
    case SettingsKind::Bool:
        // Four spellings are accepted for each side and one is written, so code that reads a
        // normalised value has only "yes" and "no" to tell apart. Other numbers, such as "2", are
        // refused.
        for (const char* yes : {"yes", "true", "on", "1"})
            if (Os::equalsIgnoringAsciiCase(text, yes)) {
                out = "yes";
                return true;
            }
        for (const char* no : {"no", "false", "off", "0"})
            if (Os::equalsIgnoringAsciiCase(text, no)) {
                out = "no";
                return true;
            }
        return false;
    // Only the kinds with numeric ranges are given `outOfRange`; a choice or a resolution is
    // either valid or refused.
    case SettingsKind::Int: return normaliseInt(*this, text, out, outOfRange);
    case SettingsKind::Real: return normaliseReal(*this, text, out, outOfRange);
    case SettingsKind::Choice: return normaliseChoice(*this, text, out);
    case SettingsKind::Resolution: return normaliseResolution(text, out);
    case SettingsKind::Text:
    case SettingsKind::List:
        if (kind == SettingsKind::Text)
            out.assign(text);
        else
            out = normaliseList(text);
        // The cut must stay the left operand: it has to happen even when the caller passes no
        // `outOfRange`, and only the report depends on the pointer. A text that was cut still
        // counts as valid.
        if (cutToTextBound(kind, out) && outOfRange != nullptr)
            *outOfRange = true;
        return true;
    }
    // Reached only when `kind` holds a value outside the enumeration, which is treated as invalid
    // text.
    return false;
}

// The span refers to the constant array and copies nothing, so rows and pointers taken from it
// stay valid for the whole run and can be passed to settingsKeyIndex.
std::span<const SettingsKeyDef> settingsKeyTable()
{
    return KeyTable;
}

const SettingsKeyDef* findSettingsKey(std::string_view key)
{
    // Keys are unique ignoring case, so an index of the lowered keys finds the row a walk from the
    // first row would find.
    struct Index {
        // Owns the lowered texts that the views in `rows` point to. The strings must not change
        // once they are entered, and an Index must not be copied, since the copied map would still
        // refer to the strings of the first object.
        std::array<std::string, SettingsKeyCount> lowered;
        std::unordered_map<std::string_view, const SettingsKeyDef*> rows;
        // Length of the longest key, 33 characters for "Controls.UseDoubleClickAttackMove"; longer
        // requests are turned away without a search.
        std::size_t longest = 0;
        Index()
        {
            for (std::size_t i = 0; i < SettingsKeyCount; ++i) {
                lowered[i] = lowerSettingKey(KeyTable[i].key);
                // The view is taken after the string has its final content, as the map's hash and
                // comparison depend on it. emplace keeps an existing entry, so the earlier row
                // would win if two keys were equal.
                rows.emplace(lowered[i], &KeyTable[i]);
                longest = std::max(longest, lowered[i].size());
            }
        }
    };
    // Built on the first call and then only read. C++ guarantees that a local static is
    // initialised once even when several threads arrive together.
    static const Index index;
    // Lowering into a local array spares each lookup a heap allocation.
    char buffer[64];
    // The second test protects the buffer whatever the table holds. It also limits the table: a
    // key of more than 64 characters would be indexed but never found, so the buffer has to grow
    // with such a key.
    if (key.size() > index.longest || key.size() > sizeof buffer)
        return nullptr;
    // This has to lower letters the same way as lowerSettingKey does for the index, otherwise keys
    // that differ only in case would no longer meet.
    for (std::size_t i = 0; i < key.size(); ++i)
        buffer[i] = Os::asciiLower(key[i]);
    // The buffer has no terminating zero and is unset behind the key, so the view carries the
    // length explicitly.
    const auto found = index.rows.find(std::string_view(buffer, key.size()));
    return found != index.rows.end() ? found->second : nullptr;
}

// The index counts from 0, while the header numbers the rows from 1: Display.Gamma is the seventh
// row and gives 6.
std::size_t settingsKeyIndex(const SettingsKeyDef& row)
{
    // Subtracting the addresses is only defined for an element of KeyTable itself. Pass a
    // reference obtained from settingsKeyTable or findSettingsKey, never a copy of a row.
    return static_cast<std::size_t>(&row - KeyTable);
}

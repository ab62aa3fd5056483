// The rows of the action and condition templates, one per number: internal name, parameter
// types, editor name (a menu path whose first level is the category) and the text pieces that a
// description interleaves with the parameters' texts (piece 0, parameter 0, piece 1, ...).
// Placeholders have no internal name, no parameters, no editor name of their own and no pieces.
#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplateRows.h"

#include <iterator>

namespace {

// clang-format off
// Row i is action i.
const TemplateRow ActionRows[] = {
    {"DEBUG_MESSAGE_BOX", {PARAM_TEXT}, // 0
     "Scripting_/Debug/Display message and pause", {"Show debug string and pause: "}},
    {"SET_FLAG", {PARAM_FLAG, PARAM_BOOLEAN}, // 1
     "Scripting_/Flag/Set flag to a value.", {"Set ", " to "}},
    {"SET_COUNTER", {PARAM_COUNTER, PARAM_INT}, // 2
     "Scripting_/Counter/Set counter to a value.", {"Set ", " to "}},
    {"VICTORY", {}, // 3
     "Multiplayer_/ Announce victory.", {"Show 'Victorious' window and end game"}},
    {"DEFEAT", {}, // 4
     "Multiplayer_/ Announce defeat.", {"Show 'Defeated' window and end game"}},
    {"NO_OP", {}, // 5
     "Scripting_/Debug/Null operation.", {"Null operation. (Does nothing.)"}},
    {"SET_TIMER", {PARAM_COUNTER, PARAM_INT}, // 6
     "Scripting_/Timer/Set timer in frames.", {"Set timer ", " to expire in ", " frames."}},
    {"PLAY_SOUND_EFFECT", {PARAM_SOUND}, // 7
     "Multimedia_/Sound/Play a sound effect.", {"Play ", "."}},
    {"ENABLE_SCRIPT", {PARAM_SCRIPT}, // 8
     "Scripting_/Script/Enable a script.", {"Enable ", "."}},
    {"DISABLE_SCRIPT", {PARAM_SCRIPT}, // 9
     "Scripting_/Script/Disable a script.", {"Disable ", "."}},
    {"CALL_SUBROUTINE", {PARAM_SUBROUTINE}, // 10
     "Scripting_/Script/Run a subroutine script.", {"Run ", "."}},
    {"PLAY_SOUND_EFFECT_AT", {PARAM_SOUND, PARAM_WAYPOINT}, // 11
     "Multimedia_/Sound/Play a sound effect at a waypoint.", {"Play ", " at ", "."}},
    {"DAMAGE_MEMBERS_OF_TEAM", {PARAM_TEAM, PARAM_REAL}, // 12
     "Team_/Damage/Damage the members of a team.", {"Damage the members of ", " by ", " points."}},
    {"MOVE_TEAM_TO", {PARAM_TEAM, PARAM_WAYPOINT}, // 13
     "Team_/Move/Set to move to a location.", {" ", " moves to ", "."}},
    {"MOVE_CAMERA_TO", {PARAM_WAYPOINT, PARAM_REAL, PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 14
     "Camera_/Move/Move the camera to a location.", {"Move camera to ", " in ", " seconds, camera shutter ", " seconds, ease-in ", " seconds, ease-out ", " seconds."}},
    {"INCREMENT_COUNTER", {PARAM_INT, PARAM_COUNTER}, // 15
     "Scripting_/Counter/Increment counter.", {"Add ", " to ", "."}},
    {"DECREMENT_COUNTER", {PARAM_INT, PARAM_COUNTER}, // 16
     "Scripting_/Counter/Decrement counter.", {"Subtract ", " from ", "."}},
    {"MOVE_CAMERA_ALONG_WAYPOINT_PATH", {PARAM_WAYPOINT, PARAM_REAL, PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 17
     "Camera_/Move/Move the camera along a waypoint path.", {"Move camera along the path starting at ", ", taking ", " seconds, camera shutter ", " seconds, ease-in ", " seconds, ease-out ", " seconds."}},
    {"ROTATE_CAMERA", {PARAM_REAL, PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 18
     "Camera_/Rotate/Rotate around the current viewpoint.", {"Rotate ", " times, taking ", " seconds, ease-in ", " seconds, ease-out ", " seconds."}},
    {"RESET_CAMERA", {PARAM_WAYPOINT, PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 19
     "Camera_/Move/Reset to the default view.", {"Reset the camera to ", ", taking ", " seconds, ease-in ", " seconds, ease-out ", " seconds."}},
    {"SET_MILLISECOND_TIMER", {PARAM_COUNTER, PARAM_REAL}, // 20
     "Scripting_/Timer/Set timer in seconds.", {"Set timer ", " to expire in ", " seconds."}},
    {"CAMERA_MOD_FREEZE_TIME", {}, // 21
     "Camera_/Modify/Freeze time during the camera movement.", {"Freeze time while the camera moves."}},
    {"SET_VISUAL_SPEED_MULTIPLIER", {PARAM_INT}, // 22
     "{Compatibility}_/Multimedia/Modify visual game time.", {"Make visual time ", " time normal (1=normal, 2 = twice as fast, ...)."}},
    {"CREATE_OBJECT", {PARAM_OBJECT_TYPE, PARAM_TEAM, PARAM_POSITION, PARAM_ANGLE}, // 23
     "Unit_/Spawn/Spawn an unnamed unit at a position.", {"Spawn a ", " on ", " at ", ", facing ", "."}},
    {"SUSPEND_BACKGROUND_SOUNDS", {}, // 24
     "Multimedia_/Background Sound/Suspend background sounds.", {"Suspend all background sounds."}},
    {"RESUME_BACKGROUND_SOUNDS", {}, // 25
     "Multimedia_/Background Sound/Resume background sounds.", {"Resume all background sounds."}},
    {"CAMERA_MOD_SET_FINAL_ZOOM", {PARAM_REAL, PARAM_PERCENT, PARAM_PERCENT}, // 26
     "Camera_/Modify/Final zoom for the camera movement.", {"Adjust the zoom to ", ", ease-in ", ", ease-out ", "."}},
    {"CAMERA_MOD_SET_FINAL_PITCH", {PARAM_REAL, PARAM_PERCENT, PARAM_PERCENT}, // 27
     "Camera_/Modify/Final pitch for the camera movement.", {"Adjust the pitch to ", ", ease-in ", ", ease-out ", "."}},
    {"CAMERA_MOD_FREEZE_ANGLE", {}, // 28
     "Camera_/Modify/Freeze the angle during the camera movement.", {"Keep the camera angle fixed while the camera moves."}},
    {"CAMERA_MOD_SET_FINAL_SPEED_MULTIPLIER", {PARAM_INT}, // 29
     "{Compatibility}_/Camera/Modify/Final visual game time for camera movement.", {"Adjust game time to", " times normal (1=normal, 2 = twice as fast, ...)."}},
    {"CAMERA_MOD_SET_ROLLING_AVERAGE", {PARAM_INT}, // 30
     "Camera_/Modify/Set the rolling average of the camera movement.", {"Smooth the camera movement over ", " frames."}},
    {"CAMERA_MOD_FINAL_LOOK_TOWARD", {PARAM_WAYPOINT}, // 31
     "{Compatibility}_/Camera/Modify/Move/ Final camera look toward point.", {"Look toward", " at the end of the camera movement."}},
    {"CAMERA_MOD_LOOK_TOWARD", {PARAM_WAYPOINT}, // 32
     "Camera_/Modify/Look toward a point during the camera movement.", {"Look toward ", " while the camera moves."}},
    {"TEAM_ATTACK_TEAM", {PARAM_TEAM, PARAM_TEAM}, // 33
     "Team_/Attack/Set to attack -- another team.", {" ", " attacks ", "."}},
    {"CREATE_REINFORCEMENT_TEAM", {PARAM_TEAM, PARAM_WAYPOINT}, // 34
     "Team_/Create/Spawn a reinforcement team at a waypoint.", {"Spawn an instance of ", " at ", "."}},
    {"MOVE_CAMERA_TO_SELECTION", {}, // 35
     "Camera_/Move/Move the camera to the selection.", {"Move the camera to the selected units."}},
    {"TEAM_FOLLOW_WAYPOINTS", {PARAM_TEAM, PARAM_WAYPOINT_PATH, PARAM_BOOLEAN}, // 36
     "Team_/Move/Follow a waypoint path.", {" ", " follows the path starting at ", ", as a team is ", "."}},
    {"TEAM_SET_STATE", {PARAM_TEAM, PARAM_TEAM_STATE}, // 37
     "Team_/Misc/Set the team's custom state.", {"Set the state of ", " to ", "."}},
    {"MOVE_NAMED_UNIT_TO", {PARAM_UNIT, PARAM_WAYPOINT}, // 38
     "Unit_/Move/Move a unit to a location.", {" ", " moves to ", "."}},
    {"NAMED_ATTACK_NAMED", {PARAM_UNIT, PARAM_UNIT}, // 39
     "Unit_/Attack/Attack a specific unit.", {" ", " attacks ", "."}},
    {"CREATE_NAMED_ON_TEAM_AT_WAYPOINT", {PARAM_UNIT, PARAM_OBJECT_TYPE, PARAM_TEAM, PARAM_WAYPOINT}, // 40
     "Unit_/Spawn/Spawn a named unit on a team at a waypoint.", {"Spawn ", " of type ", " on ", " at ", "."}},
    {"CREATE_UNNAMED_ON_TEAM_AT_WAYPOINT", {PARAM_OBJECT_TYPE, PARAM_TEAM, PARAM_WAYPOINT}, // 41
     "Unit_/Spawn/Spawn an unnamed unit on a team at a waypoint.", {"Spawn a ", " on ", " at ", "."}},
    {"NAMED_APPLY_ATTACK_PRIORITY_SET", {PARAM_UNIT, PARAM_ATTACK_PRIORITY_SET}, // 42
     "AttackPrioritySet_/Apply to a specific unit.", {" ", " uses ", "."}},
    {"TEAM_APPLY_ATTACK_PRIORITY_SET", {PARAM_TEAM, PARAM_ATTACK_PRIORITY_SET}, // 43
     "AttackPrioritySet_/Apply to a team.", {" ", " uses ", "."}},
    {"SET_BASE_CONSTRUCTION_SPEED", {PARAM_PLAYER, PARAM_INT}, // 44
     "Player_/AI/Set the delay between building teams.", {" ", " will delay ", " seconds between building teams."}},
    {"NAMED_SET_ATTITUDE", {PARAM_UNIT, PARAM_ATTITUDE}, // 45
     "Unit_/Mood/Set the attitude of a specific unit.", {"Set the attitude of ", " to ", "."}},
    {"TEAM_SET_ATTITUDE", {PARAM_TEAM, PARAM_ATTITUDE}, // 46
     "Team_/Mood/Set the attitude of a team.", {"Set the attitude of ", " to ", "."}},
    {"NAMED_ATTACK_AREA", {PARAM_UNIT, PARAM_TRIGGER_AREA}, // 47
     "Unit_/Attack/Attack everything in an area.", {" ", " attacks everything in", "."}},
    {"NAMED_ATTACK_TEAM", {PARAM_UNIT, PARAM_TEAM}, // 48
     "Unit_/Attack/Attack a team.", {" ", " attacks ", "."}},
    {"TEAM_ATTACK_AREA", {PARAM_TEAM, PARAM_TRIGGER_AREA}, // 49
     "Team_/Attack/Set to attack -- everything in an area.", {" ", " attacks everything in", "."}},
    {"TEAM_ATTACK_NAMED", {PARAM_TEAM, PARAM_UNIT}, // 50
     "Team_/Attack/Set to attack -- a specific unit.", {" ", " attacks ", "."}},
    {"TEAM_LOAD_TRANSPORTS", {PARAM_TEAM}, // 51
     "Team_/Transport/Load into transports.", {" ", " loads into its transports."}},
    {"NAMED_ENTER_NAMED", {PARAM_UNIT, PARAM_UNIT}, // 52
     "Unit_/Transport/Enter a specific unit.", {" ", " enters ", "."}},
    {"TEAM_ENTER_NAMED", {PARAM_TEAM, PARAM_UNIT}, // 53
     "Team_/Transport/Enter a specific unit.", {" ", " enters ", "."}},
    {"NAMED_EXIT_ALL", {PARAM_UNIT}, // 54
     "Unit_/Transport/Unload everything it carries.", {" ", " unloads everything it carries."}},
    {"TEAM_EXIT_ALL", {PARAM_TEAM}, // 55
     "Team_/Transport/Unload everything they carry.", {" ", " unloads everything it carries."}},
    {"NAMED_FOLLOW_WAYPOINTS", {PARAM_UNIT, PARAM_WAYPOINT_PATH}, // 56
     "Unit_/Move/Follow a waypoint path.", {" ", " follows the path ", "."}},
    {"NAMED_GUARD", {PARAM_UNIT}, // 57
     "Unit_/Guard/Guard its current position.", {" ", " guards its current position."}},
    {"TEAM_GUARD", {PARAM_TEAM}, // 58
     "Team_/Guard/Guard their current position.", {" ", " guards its current position."}},
    {"NAMED_HUNT", {PARAM_UNIT}, // 59
     "Unit_/Hunt/Hunt.", {" ", " hunts."}},
    {"TEAM_HUNT", {PARAM_TEAM}, // 60
     "Team_/Hunt/Hunt.", {" ", " hunts."}},
    {"PLAYER_SELL_EVERYTHING", {PARAM_PLAYER}, // 61
     "Player_/Buildings/Sell everything.", {" ", " sells every building it owns."}},
    {"PLAYER_DISABLE_BASE_CONSTRUCTION", {PARAM_PLAYER}, // 62
     "Player_/Build/Disable base construction.", {" ", " can no longer build base structures."}},
    {"PLAYER_DISABLE_FACTORIES", {PARAM_PLAYER, PARAM_OBJECT_TYPE}, // 63
     "Player_/Build/Disable a factory type.", {" ", " can no longer build from factories of type ", "."}},
    {"PLAYER_DISABLE_UNIT_CONSTRUCTION", {PARAM_PLAYER}, // 64
     "Player_/Build/Disable unit construction.", {" ", " can no longer build units."}},
    {"PLAYER_ENABLE_BASE_CONSTRUCTION", {PARAM_PLAYER}, // 65
     "Player_/Build/Enable base construction.", {" ", " can build base structures."}},
    {"PLAYER_ENABLE_FACTORIES", {PARAM_PLAYER, PARAM_OBJECT_TYPE}, // 66
     "Player_/Build/Enable a factory type.", {" ", " can build from factories of type ", "."}},
    {"PLAYER_ENABLE_UNIT_CONSTRUCTION", {PARAM_PLAYER}, // 67
     "Player_/Build/Enable unit construction.", {" ", " can build units."}},
    {"CAMERA_MOVE_HOME", {}, // 68
     "Camera_/Move/Move the camera home.", {"Move the camera to the player's home position."}},
    {"BUILD_TEAM", {PARAM_TEAM}, // 69
     "Team_/AI/Build a team.", {"Have the owning computer player build ", "."}},
    {"NAMED_DAMAGE", {PARAM_UNIT, PARAM_INT}, // 70
     "Unit_/Damage/Damage a specific unit.", {"Damage ", " by ", " points."}},
    {"NAMED_DELETE", {PARAM_UNIT}, // 71
     "Unit_/Damage/Delete a specific unit.", {"Delete ", " without a death."}},
    {"TEAM_DELETE", {PARAM_TEAM}, // 72
     "Team_/Damage/Delete a team.", {"Delete every member of ", " without a death."}},
    {"NAMED_KILL", {PARAM_UNIT}, // 73
     "Unit_/Damage/Kill a specific unit.", {"Kill ", "."}},
    {"TEAM_KILL", {PARAM_TEAM}, // 74
     "Team_/Damage/Kill a team.", {"Kill every member of ", "."}},
    {"PLAYER_KILL", {PARAM_PLAYER}, // 75
     "Player_/Damage/Kill everything a player owns.", {"Kill everything owned by ", "."}},
    {"DISPLAY_TEXT", {PARAM_LOCALIZED_TEXT}, // 76
     "Scripting_/Message/Display a localized text.", {"Display the text ", "."}},
    {"CAMEO_FLASH", {PARAM_COMMAND_BUTTON, PARAM_INT}, // 77
     "User_/Flash/Flash a command button.", {"Flash ", " for ", " seconds."}},
    {"NAMED_FLASH", {PARAM_UNIT, PARAM_INT}, // 78
     "Unit_/Flash/Flash a specific unit.", {"Flash ", " for ", " seconds."}},
    {"TEAM_FLASH", {PARAM_TEAM, PARAM_INT}, // 79
     "Team_/Flash/Flash a team.", {"Flash ", " for ", " seconds."}},
    {"MOVIE_PLAY_FULLSCREEN", {PARAM_MOVIE}, // 80
     "Multimedia_/Movie/Play a movie fullscreen.", {"Play ", " fullscreen."}},
    {"MOVIE_PLAY_RADAR", {PARAM_MOVIE}, // 81
     "Multimedia_/Movie/Play a movie in the radar.", {"Play ", " in the radar window."}},
    {"SOUND_PLAY_NAMED", {PARAM_TEXT, PARAM_UNIT}, // 82
     "Multimedia_/Sound/Play a sound from a specific unit.", {"Play the sound ", " from ", "."}},
    {"SPEECH_PLAY", {PARAM_SPEECH, PARAM_BOOLEAN}, // 83
     "Multimedia_/Speech/Play a speech.", {"Play ", ", allowing overlap ", "."}},
    {"PLAYER_TRANSFER_OWNERSHIP_PLAYER", {PARAM_PLAYER, PARAM_PLAYER}, // 84
     "Player_/Ownership/Transfer everything to another player.", {"Give everything owned by ", " to ", "."}},
    {"NAMED_TRANSFER_OWNERSHIP_PLAYER", {PARAM_UNIT, PARAM_PLAYER}, // 85
     "Unit_/Ownership/Transfer a specific unit to a player.", {"Give ", " to ", "."}},
    {"PLAYER_RELATES_PLAYER", {PARAM_PLAYER, PARAM_PLAYER, PARAM_RELATION}, // 86
     "Player_/Relations/Set how one player regards another.", {" ", " considers ", " to be ", "."}},
    {"RADAR_CREATE_EVENT", {PARAM_POSITION, PARAM_RADAR_EVENT}, // 87
     "Radar_/Create an event at a position.", {"Show a radar event at ", " of type ", "."}},
    {"RADAR_DISABLE", {}, // 88
     "Radar_/Disable the radar.", {"Disable the radar."}},
    {"RADAR_ENABLE", {}, // 89
     "Radar_/Enable the radar.", {"Enable the radar."}},
    {"MAP_REVEAL_AT_WAYPOINT", {PARAM_WAYPOINT, PARAM_REAL, PARAM_PLAYER}, // 90
     "Map_/Shroud/Reveal the map around a waypoint.", {"Reveal the map around ", " within ", " feet for ", "."}},
    {"TEAM_AVAILABLE_FOR_RECRUITMENT", {PARAM_TEAM, PARAM_BOOLEAN}, // 91
     "Team_/AI/Set whether a team may be recruited.", {" ", " may be recruited: ", "."}},
    {"TEAM_COLLECT_NEARBY_FOR_TEAM", {PARAM_TEAM}, // 92
     "Team_/AI/Collect nearby units into the team.", {" ", " collects nearby units."}},
    {"TEAM_MERGE_INTO_TEAM", {PARAM_TEAM, PARAM_TEAM}, // 93
     "Team_/Misc/Merge into another team.", {"Merge ", " into ", "."}},
    {"DISABLE_INPUT", {}, // 94
     "User_/Input/Disable user input.", {"Ignore the user's input."}},
    {"ENABLE_INPUT", {}, // 95
     "User_/Input/Enable user input.", {"Accept the user's input."}},
    {"PLAYER_HUNT", {PARAM_PLAYER}, // 96
     "Player_/Hunt/Every unit hunts.", {"Every unit of ", " hunts."}},
    {"SOUND_AMBIENT_PAUSE", {}, // 97
     "Multimedia_/Ambient Sound/Pause ambient sounds.", {"Pause the ambient sounds."}},
    {"SOUND_AMBIENT_RESUME", {}, // 98
     "Multimedia_/Ambient Sound/Resume ambient sounds.", {"Resume the ambient sounds."}},
    {"MUSIC_SET_TRACK", {PARAM_MUSIC, PARAM_BOOLEAN, PARAM_BOOLEAN}, // 99
     "Multimedia_/Music/Set the music track.", {"Play ", ", fade out ", ", fade in ", "."}},
    {"SET_TREE_SWAY", {PARAM_ANGLE, PARAM_ANGLE, PARAM_ANGLE, PARAM_INT, PARAM_REAL}, // 100
     "Map_/Environment/Set wind sway amount and direction.", {"Set wind direction to ", ", amount to sway ", ", amount to lean with the wind ", ", frames to take to sway once ", ", randomness ", "(0=lock step, 1=large random variation)."}},
    {"DEBUG_STRING", {PARAM_TEXT}, // 101
     "Scripting_/Debug/Display string", {"Show debug string without pausing: "}},
    {"MAP_REVEAL_ALL", {PARAM_PLAYER}, // 102
     "Map_/Shroud/Reveal the whole map.", {"Reveal the whole map for ", "."}},
    {"TEAM_GARRISON_SPECIFIC_BUILDING", {PARAM_TEAM, PARAM_UNIT}, // 103
     "Team_/Garrison/Garrison a specific building.", {" ", " garrisons ", "."}},
    {"EXIT_SPECIFIC_BUILDING", {PARAM_UNIT}, // 104
     "Unit_/Garrison/Empty a specific building.", {"All units leave ", "."}},
    {"TEAM_GARRISON_NEAREST_BUILDING", {PARAM_TEAM}, // 105
     "Team_/Garrison/Garrison the nearest building.", {" ", " garrisons the nearest building."}},
    {"TEAM_EXIT_ALL_BUILDINGS", {PARAM_TEAM}, // 106
     "Team_/Garrison/Leave all buildings.", {" ", " leaves every building it garrisons."}},
    {"NAMED_GARRISON_SPECIFIC_BUILDING", {PARAM_UNIT, PARAM_UNIT}, // 107
     "Unit_/Garrison/Garrison a specific building.", {" ", " garrisons ", "."}},
    {"NAMED_GARRISON_NEAREST_BUILDING", {PARAM_UNIT}, // 108
     "Unit_/Garrison/Garrison the nearest building.", {" ", " garrisons the nearest building."}},
    {"NAMED_EXIT_BUILDING", {PARAM_UNIT}, // 109
     "Unit_/Garrison/Leave the building.", {" ", " leaves the building it garrisons."}},
    {"PLAYER_GARRISON_ALL_BUILDINGS", {PARAM_PLAYER}, // 110
     "Player_/Garrison/Garrison every building.", {"Every unit of ", " garrisons a building."}},
    {"PLAYER_EXIT_ALL_BUILDINGS", {PARAM_PLAYER}, // 111
     "Player_/Garrison/Leave every building.", {"Every unit of ", " leaves the building it garrisons."}},
    {"TEAM_WANDER", {PARAM_TEAM, PARAM_WAYPOINT_PATH}, // 112
     "Team_/Move/Wander along a waypoint path.", {" ", " wanders along ", "."}},
    {"TEAM_PANIC", {PARAM_TEAM, PARAM_WAYPOINT_PATH}, // 113
     "Team_/Move/Panic along a waypoint path.", {" ", " flees in panic along ", "."}},
    {"SETUP_CAMERA", {PARAM_WAYPOINT, PARAM_REAL, PARAM_REAL, PARAM_WAYPOINT}, // 114
     "Camera_/Set/Set up the camera.", {"Place the camera at ", ", zoom ", ", pitch ", ", looking toward ", "."}},
    {"CAMERA_LETTERBOX_BEGIN", {}, // 115
     "Camera_/Letterbox/Begin letterbox mode.", {"Begin letterbox mode."}},
    {"CAMERA_LETTERBOX_END", {}, // 116
     "Camera_/Letterbox/End letterbox mode.", {"End letterbox mode."}},
    {"ZOOM_CAMERA", {PARAM_REAL, PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 117
     "Camera_/Adjust/Zoom the camera.", {"Zoom to ", " in ", " seconds, ease-in ", " seconds, ease-out ", " seconds."}},
    {"PITCH_CAMERA", {PARAM_REAL, PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 118
     "Camera_/Adjust/Pitch the camera.", {"Pitch to ", " in ", " seconds, ease-in ", " seconds, ease-out ", " seconds."}},
    {"CAMERA_FOLLOW_NAMED", {PARAM_UNIT, PARAM_BOOLEAN}, // 119
     "Camera_/Follow/Follow a specific unit.", {"Follow ", ", snap to the unit ", "."}},
    {"OVERSIZE_TERRAIN", {PARAM_INT}, // 120
     "Camera_/Display/Draw more terrain around the view.", {"Draw ", " more rows of terrain around the view (0 = normal)."}},
    {"CAMERA_FADE_ADD", {PARAM_REAL, PARAM_REAL, PARAM_INT, PARAM_INT, PARAM_INT}, // 121
     "Camera_/Fade Effects/Fade using an add blend to white.", {"Fade (0-1) from ", " to ", " adding toward white. Take ", " frames to increase, hold for ", " frames, and decrease ", " frames."}},
    {"CAMERA_FADE_SUBTRACT", {PARAM_REAL, PARAM_REAL, PARAM_INT, PARAM_INT, PARAM_INT}, // 122
     "Camera_/Fade Effects/Fade using a subtractive blend to black.", {"Fade (0-1) from ", " to ", " subtracting toward black. Take ", " frames to increase, hold for ", " frames, and decrease ", " frames."}},
    {"CAMERA_FADE_SATURATE", {PARAM_REAL, PARAM_REAL, PARAM_INT, PARAM_INT, PARAM_INT}, // 123
     "Camera_/Fade Effects/Fade using a saturate blend.", {"Fade (0-1) from ", " to ", " saturating. Take ", " frames to increase, hold for ", " frames, and decrease ", " frames."}},
    {"CAMERA_FADE_MULTIPLY", {PARAM_REAL, PARAM_REAL, PARAM_INT, PARAM_INT, PARAM_INT}, // 124
     "Camera_/Fade Effects/Fade using a multiply blend to black.", {"Fade (0-1) from ", " to ", " multiplying toward black. Take ", " frames to increase, hold for ", " frames, and decrease ", " frames."}},
    {"CAMERA_BW_MODE_BEGIN", {PARAM_INT}, // 125
     "Camera_/Fade Effects/Begin black & white mode.", {"Frames to fade into black & white mode = "}},
    {"CAMERA_BW_MODE_END", {PARAM_INT}, // 126
     "Camera_/Fade Effects/End black & white mode.", {"Frames to fade into color mode = "}},
    {"DRAW_SKYBOX_BEGIN", {}, // 127
     "Map_/Display/Begin drawing the skybox.", {"Begin drawing the skybox."}},
    {"DRAW_SKYBOX_END", {}, // 128
     "Map_/Display/End drawing the skybox.", {"End drawing the skybox."}},
    {"SET_ATTACK_PRIORITY_THING", {PARAM_ATTACK_PRIORITY_SET, PARAM_OBJECT_TYPE, PARAM_INT}, // 129
     "AttackPrioritySet_/Set the priority of an object type.", {"In ", " give ", " the priority ", "."}},
    {"SET_ATTACK_PRIORITY_KIND_OF", {PARAM_ATTACK_PRIORITY_SET, PARAM_KIND, PARAM_INT}, // 130
     "AttackPrioritySet_/Set the priority of a kind of object.", {"In ", " give objects with ", " the priority ", "."}},
    {"SET_DEFAULT_ATTACK_PRIORITY", {PARAM_ATTACK_PRIORITY_SET, PARAM_INT}, // 131
     "AttackPrioritySet_/Set the default priority.", {"In ", " give every other object the priority ", "."}},
    {"CAMERA_STOP_FOLLOW", {}, // 132
     "Camera_/Follow/Stop following a unit.", {"Stop following a unit."}},
    {"CAMERA_MOTION_BLUR", {PARAM_BOOLEAN, PARAM_BOOLEAN}, // 133
     "Camera_/Motion Blur/Zoom in or out with motion blur.", {"Blur zooming in ", ", saturate ", "."}},
    {"CAMERA_MOTION_BLUR_JUMP", {PARAM_WAYPOINT, PARAM_BOOLEAN}, // 134
     "Camera_/Motion Blur/Jump to a waypoint with motion blur.", {"Blur jump to ", ", saturate ", "."}},
    {"CAMERA_MOTION_BLUR_FOLLOW", {PARAM_INT}, // 135
     "Camera_/Fade Effects/Start motion blur as the camera moves.", {"Start motion blur as the camera moves, amount= ", " (start with 30 and adjust up or down). "}},
    {"CAMERA_MOTION_BLUR_END_FOLLOW", {}, // 136
     "Camera_/Fade Effects/End motion blur as the camera moves.", {"End the motion blur of the moving camera."}},
    {"FREEZE_TIME", {}, // 137
     "Scripting_/Time/Freeze time.", {"Freeze time."}},
    {"UNFREEZE_TIME", {}, // 138
     "Scripting_/Time/Unfreeze time.", {"Unfreeze time."}},
    {"SHOW_MILITARY_CAPTION", {PARAM_TEXT, PARAM_INT}, // 139
     "Camera_/Cinematic/Show a military caption.", {"Show the caption ", " for ", " milliseconds."}},
    {"CAMERA_SET_AUDIBLE_DISTANCE", {PARAM_REAL}, // 140
     "Camera_/Audio/Set the audible distance of the camera.", {"Set the audible distance to ", "."}},
    {"SET_STOPPING_DISTANCE", {PARAM_TEAM, PARAM_REAL}, // 141
     "Team_/Move/Set the stopping distance.", {"Set the stopping distance of ", " to ", "."}},
    {"NAMED_SET_STOPPING_DISTANCE", {PARAM_UNIT, PARAM_REAL}, // 142
     "Unit_/Move/Set the stopping distance.", {"Set the stopping distance of ", " to ", "."}},
    {"SET_FPS_LIMIT", {PARAM_INT}, // 143
     "Scripting_/Time/Set the frame rate limit.", {"Limit the game to ", " frames per second."}},
    {"MUSIC_SET_VOLUME", {PARAM_REAL}, // 144
     "Multimedia_/Music/Set the music volume.", {"Set the music volume to ", " percent."}},
    {"MAP_SHROUD_AT_WAYPOINT", {PARAM_WAYPOINT, PARAM_REAL, PARAM_PLAYER}, // 145
     "Map_/Shroud/Shroud the map around a waypoint.", {"Shroud the map around ", " within ", " feet for ", "."}},
    {"MAP_SHROUD_ALL", {PARAM_PLAYER}, // 146
     "Map_/Shroud/Shroud the whole map.", {"Shroud the whole map for ", "."}},
    {"SET_RANDOM_TIMER", {PARAM_COUNTER, PARAM_INT, PARAM_INT}, // 147
     "Scripting_/Timer/Set a random timer in frames.", {"Set timer ", " to expire in between ", " and ", " frames."}},
    {"SET_RANDOM_MSEC_TIMER", {PARAM_COUNTER, PARAM_REAL, PARAM_REAL}, // 148
     "Scripting_/Timer/Set a random timer in seconds.", {"Set timer ", " to expire in between ", " and ", " seconds."}},
    {"STOP_TIMER", {PARAM_COUNTER}, // 149
     "Scripting_/Timer/Stop a timer.", {"Stop ", "."}},
    {"RESTART_TIMER", {PARAM_COUNTER}, // 150
     "Scripting_/Timer/Restart a timer.", {"Restart ", "."}},
    {"ADD_TO_MSEC_TIMER", {PARAM_REAL, PARAM_COUNTER}, // 151
     "Scripting_/Timer/Add seconds to a timer.", {"Add ", " seconds to ", "."}},
    {"SUB_FROM_MSEC_TIMER", {PARAM_REAL, PARAM_COUNTER}, // 152
     "Scripting_/Timer/Subtract seconds from a timer.", {"Subtract ", " seconds from ", "."}},
    {"TEAM_TRANSFER_TO_PLAYER", {PARAM_TEAM, PARAM_PLAYER}, // 153
     "Team_/Ownership/Transfer a team to a player.", {"Give ", " to ", "."}},
    {"PLAYER_SET_MONEY", {PARAM_PLAYER, PARAM_INT}, // 154
     "Player_/Money/Set the money of a player.", {"Set the money of ", " to ", "."}},
    {"PLAYER_GIVE_MONEY", {PARAM_PLAYER, PARAM_INT}, // 155
     "Player_/Money/Give money to a player.", {"Give ", " ", " credits."}},
    {"DISABLE_SPECIAL_POWER_DISPLAY", {}, // 156
     "User_/Special Power Display/Hide the special power countdowns.", {"Hide the special power countdowns."}},
    {"ENABLE_SPECIAL_POWER_DISPLAY", {}, // 157
     "User_/Special Power Display/Show the special power countdowns.", {"Show the special power countdowns."}},
    {"NAMED_HIDE_SPECIAL_POWER_DISPLAY", {PARAM_UNIT}, // 158
     "Unit_/Special Power/Hide the countdown of a specific unit.", {"Hide the special power countdown of ", "."}},
    {"NAMED_SHOW_SPECIAL_POWER_DISPLAY", {PARAM_UNIT}, // 159
     "Unit_/Special Power/Show the countdown of a specific unit.", {"Show the special power countdown of ", "."}},
    {"DISPLAY_COUNTDOWN_TIMER", {PARAM_COUNTER, PARAM_LOCALIZED_TEXT}, // 160
     "Scripting_/Timer/Show a countdown timer.", {"Show ", " with the text ", "."}},
    {"HIDE_COUNTDOWN_TIMER", {PARAM_COUNTER}, // 161
     "Scripting_/Timer/Hide a countdown timer.", {"Hide ", "."}},
    {"ENABLE_COUNTDOWN_TIMER_DISPLAY", {}, // 162
     "Scripting_/Timer/Enable the countdown timer display.", {"Enable the countdown timer display."}},
    {"DISABLE_COUNTDOWN_TIMER_DISPLAY", {}, // 163
     "Scripting_/Timer/Disable the countdown timer display.", {"Disable the countdown timer display."}},
    {"NAMED_STOP_SPECIAL_POWER_COUNTDOWN", {PARAM_UNIT, PARAM_SPECIAL_POWER}, // 164
     "Unit_/Special Power/Pause a countdown.", {"Pause the countdown of ", " for ", "."}},
    {"NAMED_START_SPECIAL_POWER_COUNTDOWN", {PARAM_UNIT, PARAM_SPECIAL_POWER}, // 165
     "Unit_/Special Power/Resume a countdown.", {"Resume the countdown of ", " for ", "."}},
    {"NAMED_SET_SPECIAL_POWER_COUNTDOWN", {PARAM_UNIT, PARAM_SPECIAL_POWER, PARAM_INT}, // 166
     "Unit_/Special Power/Set a countdown.", {"Set the countdown of ", " for ", " to ", " seconds."}},
    {"NAMED_ADD_SPECIAL_POWER_COUNTDOWN", {PARAM_UNIT, PARAM_SPECIAL_POWER, PARAM_INT}, // 167
     "Unit_/Special Power/Add to a countdown.", {"Add to the countdown of ", " for ", " ", " seconds."}},
    {"NAMED_FIRE_SPECIAL_POWER_AT_WAYPOINT", {PARAM_UNIT, PARAM_SPECIAL_POWER, PARAM_WAYPOINT}, // 168
     "Unit_/Special Power/Fire at a waypoint.", {" ", " fires ", " at ", "."}},
    {"NAMED_FIRE_SPECIAL_POWER_AT_NAMED", {PARAM_UNIT, PARAM_SPECIAL_POWER, PARAM_UNIT}, // 169
     "Unit_/Special Power/Fire at a specific unit.", {" ", " fires ", " at ", "."}},
    {"REFRESH_RADAR", {}, // 170
     "Radar_/Refresh the radar terrain.", {"Redraw the terrain of the radar."}},
    {"CAMERA_TETHER_NAMED", {PARAM_UNIT, PARAM_BOOLEAN, PARAM_REAL}, // 171
     "Camera_/Follow/Tether the camera to a specific unit.", {"Tether the camera to ", ", snap ", ", with play ", "."}},
    {"CAMERA_STOP_TETHER_NAMED", {}, // 172
     "Camera_/Follow/End the tether.", {"Release the camera tether."}},
    {"CAMERA_SET_DEFAULT", {PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 173
     "Camera_/Set/Set the default camera.", {"Set the default pitch ", ", angle ", " and height ", "."}},
    {"NAMED_STOP", {PARAM_UNIT}, // 174
     "Unit_/Move/Stop a specific unit.", {" ", " stops."}},
    {"TEAM_STOP", {PARAM_TEAM}, // 175
     "Team_/Move/Stop a team.", {" ", " stops."}},
    {"TEAM_STOP_AND_DISBAND", {PARAM_TEAM}, // 176
     "Team_/AI/Stop and disband a team.", {" ", " stops and disbands."}},
    {"RECRUIT_TEAM", {PARAM_TEAM, PARAM_REAL}, // 177
     "Team_/AI/Recruit a team.", {"Recruit ", " from units within ", " feet."}},
    {"TEAM_SET_OVERRIDE_RELATION_TO_TEAM", {PARAM_TEAM, PARAM_TEAM, PARAM_RELATION}, // 178
     "Team_/Relations/Override the relation to another team.", {" ", " considers ", " to be ", "."}},
    {"TEAM_REMOVE_OVERRIDE_RELATION_TO_TEAM", {PARAM_TEAM, PARAM_TEAM}, // 179
     "Team_/Relations/Remove the override relation to another team.", {" ", " forgets its override relation to ", "."}},
    {"TEAM_REMOVE_ALL_OVERRIDE_RELATIONS", {PARAM_TEAM}, // 180
     "Team_/Relations/Remove every override relation.", {" ", " forgets all its override relations."}},
    {"CAMERA_LOOK_TOWARD_OBJECT", {PARAM_UNIT, PARAM_REAL, PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 181
     "Camera_/Rotate/Look toward a specific unit.", {"Turn toward ", " in ", " seconds, hold ", " seconds, ease-in ", " seconds, ease-out ", " seconds."}},
    {"NAMED_FIRE_WEAPON_FOLLOWING_WAYPOINT_PATH", {PARAM_UNIT, PARAM_WAYPOINT_PATH}, // 182
     "Unit_/Attack/Fire along a waypoint path.", {" ", " fires its weapon along ", "."}},
    {"TEAM_SET_OVERRIDE_RELATION_TO_PLAYER", {PARAM_TEAM, PARAM_PLAYER, PARAM_RELATION}, // 183
     "Team_/Relations/Override the relation to a player.", {" ", " considers ", " to be ", "."}},
    {"TEAM_REMOVE_OVERRIDE_RELATION_TO_PLAYER", {PARAM_TEAM, PARAM_PLAYER}, // 184
     "Team_/Relations/Remove the override relation to a player.", {" ", " forgets its override relation to ", "."}},
    {"PLAYER_SET_OVERRIDE_RELATION_TO_TEAM", {PARAM_PLAYER, PARAM_TEAM, PARAM_RELATION}, // 185
     "Player_/Relations/Override the relation to a team.", {" ", " considers ", " to be ", "."}},
    {"PLAYER_REMOVE_OVERRIDE_RELATION_TO_TEAM", {PARAM_PLAYER, PARAM_TEAM}, // 186
     "Player_/Relations/Remove the override relation to a team.", {" ", " forgets its override relation to ", "."}},
    {"UNIT_EXECUTE_SEQUENTIAL_SCRIPT", {PARAM_UNIT, PARAM_SCRIPT}, // 187
     "Scripting_/Sequential/Unit -- run a sequential script.", {" ", " runs ", "."}},
    {"UNIT_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {PARAM_UNIT, PARAM_SCRIPT, PARAM_INT}, // 188
     "Scripting_/Sequential/Unit -- run a sequential script in a loop.", {" ", " runs ", ", looping ", " times (0 = forever)."}},
    {"UNIT_STOP_SEQUENTIAL_SCRIPT", {PARAM_UNIT}, // 189
     "Scripting_/Sequential/Unit -- stop the sequential script.", {" ", " stops its sequential script."}},
    {"TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {PARAM_TEAM, PARAM_SCRIPT}, // 190
     "Scripting_/Sequential/Team -- run a sequential script.", {" ", " runs ", "."}},
    {"TEAM_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {PARAM_TEAM, PARAM_SCRIPT, PARAM_INT}, // 191
     "Scripting_/Sequential/Team -- run a sequential script in a loop.", {" ", " runs ", ", looping ", " times (0 = forever)."}},
    {"TEAM_STOP_SEQUENTIAL_SCRIPT", {PARAM_TEAM}, // 192
     "Scripting_/Sequential/Team -- stop the sequential script.", {" ", " stops its sequential script."}},
    {"UNIT_GUARD_FOR_FRAMECOUNT", {PARAM_UNIT, PARAM_INT}, // 193
     "Unit_/Sequential/Guard for a number of frames.", {" ", " guards for ", " frames."}},
    {"UNIT_IDLE_FOR_FRAMECOUNT", {PARAM_UNIT, PARAM_INT}, // 194
     "Unit_/Sequential/Idle for a number of frames.", {" ", " idles for ", " frames."}},
    {"TEAM_GUARD_FOR_FRAMECOUNT", {PARAM_TEAM, PARAM_INT}, // 195
     "Team_/Sequential/Guard for a number of frames.", {" ", " guards for ", " frames."}},
    {"TEAM_IDLE_FOR_FRAMECOUNT", {PARAM_TEAM, PARAM_INT}, // 196
     "Team_/Sequential/Idle for a number of frames.", {" ", " idles for ", " frames."}},
    {"WATER_CHANGE_HEIGHT", {PARAM_TRIGGER_AREA, PARAM_REAL}, // 197
     "Map_/Water/Change the water height.", {"Set the water of", " to the height ", "."}},
    {"NAMED_USE_COMMANDBUTTON_ABILITY_ON_NAMED", {PARAM_UNIT, PARAM_UNIT_ABILITY, PARAM_UNIT}, // 198
     "Unit_/Ability/Use an ability on a specific unit.", {" ", " uses ", " on ", "."}},
    {"NAMED_USE_COMMANDBUTTON_ABILITY_AT_WAYPOINT", {PARAM_UNIT, PARAM_UNIT_ABILITY, PARAM_WAYPOINT}, // 199
     "Unit_/Ability/Use an ability at a waypoint.", {" ", " uses ", " at ", "."}},
    {"WATER_CHANGE_HEIGHT_OVER_TIME", {PARAM_TRIGGER_AREA, PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 200
     "Map_/Water/Change the water height over time.", {"Move the water of", " to the height ", " in ", " seconds, damaging with ", "."}},
    {"MAP_SWITCH_BORDER", {PARAM_BOUNDARY}, // 201
     "Map_/Border/Switch to another map border.", {"Switch the playable area to ", "."}},
    {"TEAM_GUARD_POSITION", {PARAM_TEAM, PARAM_WAYPOINT}, // 202
     "Team_/Guard/Guard a waypoint.", {" ", " guards ", "."}},
    {"TEAM_GUARD_OBJECT", {PARAM_TEAM, PARAM_UNIT}, // 203
     "Team_/Guard/Guard a specific unit.", {" ", " guards ", "."}},
    {"TEAM_GUARD_AREA", {PARAM_TEAM, PARAM_TRIGGER_AREA}, // 204
     "Team_/Guard/Guard an area.", {" ", " guards", "."}},
    {"OBJECT_FORCE_SELECT", {PARAM_TEAM, PARAM_OBJECT_TYPE, PARAM_BOOLEAN, PARAM_SPEECH}, // 205
     "User_/Selection/Select a unit type of a team.", {"Select the first ", " unit of type ", ", centre the camera ", ", then play ", "."}},
    {"CAMERA_LOOK_TOWARD_WAYPOINT", {PARAM_WAYPOINT, PARAM_REAL, PARAM_REAL, PARAM_REAL, PARAM_BOOLEAN}, // 206
     "Camera_/Rotate/Look toward a waypoint.", {"Turn toward ", " in ", " seconds, ease-in ", " seconds, ease-out ", " seconds, reverse rotation ", "."}},
    {"UNIT_DESTROY_ALL_CONTAINED", {PARAM_UNIT}, // 207
     "Unit_/Damage/Kill everything inside a specific unit.", {"Kill every unit inside ", "."}},
    {"RADAR_FORCE_ENABLE", {}, // 208
     "Radar_/Force the radar on.", {"Force the radar on."}},
    {"RADAR_REVERT_TO_NORMAL", {}, // 209
     "Radar_/Revert the radar to normal.", {"Revert the radar to normal."}},
    {"SCREEN_SHAKE", {PARAM_SHAKE_INTENSITY}, // 210
     "Camera_/Shake/Shake the screen.", {"Shake the screen with ", "."}},
    {"TECHTREE_MODIFY_BUILDABILITY_OBJECT", {PARAM_OBJECT_TYPE, PARAM_BUILDABLE}, // 211
     "Player_/Tech Tree/Change the buildability of an object type.", {"Make ", " ", "."}},
    {"WAREHOUSE_SET_VALUE", {PARAM_UNIT, PARAM_INT}, // 212
     "Map_/Supplies/Set the value of a supply warehouse.", {"Set the supplies left in ", " to ", "."}},
    {"OBJECT_CREATE_RADAR_EVENT", {PARAM_UNIT, PARAM_RADAR_EVENT}, // 213
     "Radar_/Create an event at a specific unit.", {"Show a radar event at ", " of type ", "."}},
    {"TEAM_CREATE_RADAR_EVENT", {PARAM_TEAM, PARAM_RADAR_EVENT}, // 214
     "Team_/Radar/Create a radar event at a team.", {"Show a radar event at ", " of type ", "."}},
    {"DISPLAY_CINEMATIC_TEXT", {PARAM_LOCALIZED_TEXT, PARAM_FONT, PARAM_INT}, // 215
     "Multimedia_/Message/Display cinematic text.", {"Show ", " in ", " for ", " seconds."}},
    {"DEBUG_CRASH_BOX", {PARAM_TEXT}, // 216
     "{INTERNAL}_/Debug/Display a crash box (debug/internal builds only).", {"Display a crash box with the text: "}},
    {"SOUND_DISABLE_TYPE", {PARAM_SOUND}, // 217
     "Multimedia_/Sound/Disable a sound type.", {"Disable ", "."}},
    {"SOUND_ENABLE_TYPE", {PARAM_SOUND}, // 218
     "Multimedia_/Sound/Enable a sound type.", {"Enable ", "."}},
    {"SOUND_ENABLE_ALL", {}, // 219
     "Multimedia_/Sound/Enable every sound type.", {"Enable every sound type."}},
    {"AUDIO_OVERRIDE_VOLUME_TYPE", {PARAM_SOUND, PARAM_REAL}, // 220
     "Multimedia_/Sound/Override the volume of a sound type.", {"Play ", " at ", " percent of its volume."}},
    {"AUDIO_RESTORE_VOLUME_TYPE", {PARAM_SOUND}, // 221
     "Multimedia_/Sound/Restore the volume of a sound type.", {"Restore the volume of ", ".", ""}},
    {"AUDIO_RESTORE_VOLUME_ALL_TYPE", {}, // 222
     "Multimedia_/Sound/Restore the volume of every sound type.", {"Restore the volume of every sound type."}},
    {"INGAME_POPUP_MESSAGE", {PARAM_LOCALIZED_TEXT, PARAM_INT, PARAM_INT, PARAM_INT, PARAM_BOOLEAN}, // 223
     "Scripting_/Message/Show a popup message.", {"Show the message ", " at ", " percent across, ", " percent down, ", " pixels wide, pausing ", "."}},
    {"SET_CAVE_INDEX", {PARAM_UNIT, PARAM_INT}, // 224
     "Map_/Caves/Set the cave index of a specific cave.", {"Connect ", " to the caves of index ", "."}},
    {"NAMED_SET_HELD", {PARAM_UNIT, PARAM_BOOLEAN}, // 225
     "Unit_/Move/Set a unit to hold its position.", {" ", " holds its position: ", "."}},
    {"NAMED_SET_TOPPLE_DIRECTION", {PARAM_UNIT, PARAM_POSITION}, // 226
     "Map_/Objects/Set the topple direction of a specific object.", {" ", " topples toward ", "."}},
    {"UNIT_MOVE_TOWARDS_NEAREST_OBJECT_TYPE", {PARAM_UNIT, PARAM_OBJECT_TYPE, PARAM_TRIGGER_AREA}, // 227
     "Unit_/Move/Move toward the nearest object of a type.", {" ", " moves toward the nearest ", " inside", "."}},
    {"TEAM_MOVE_TOWARDS_NEAREST_OBJECT_TYPE", {PARAM_TEAM, PARAM_OBJECT_TYPE, PARAM_TRIGGER_AREA}, // 228
     "Team_/Move/Move toward the nearest object of a type.", {" ", " moves toward the nearest ", " inside", "."}},
    {"MAP_REVEAL_ALL_PERM", {PARAM_PLAYER}, // 229
     "Map_/Shroud/Reveal the whole map permanently.", {"Reveal the whole map permanently for ", "."}},
    {"MAP_REVEAL_ALL_UNDO_PERM", {PARAM_PLAYER}, // 230
     "Map_/Shroud/Undo the permanent reveal of the whole map.", {"Undo the permanent reveal of the whole map for ", "."}},
    {"NAMED_SET_REPULSOR", {PARAM_UNIT, PARAM_BOOLEAN}, // 231
     "Unit_/Internal/Repulsor/Set the REPULSOR flag of a specific unit.", {" ", " REPULSOR flag is "}},
    {"TEAM_SET_REPULSOR", {PARAM_TEAM, PARAM_BOOLEAN}, // 232
     "Team_/Internal/Repulsor/Set the REPULSOR flag of a team.", {" ", " REPULSOR flag is "}},
    {"TEAM_WANDER_IN_PLACE", {PARAM_TEAM}, // 233
     "Team_/Move/Wander in place.", {" ", " wanders about where it stands."}},
    {"TEAM_INCREASE_PRIORITY", {PARAM_TEAM}, // 234
     "Team_/AI/Increase the build priority.", {"Raise the build priority of ", " by its success increment."}},
    {"TEAM_DECREASE_PRIORITY", {PARAM_TEAM}, // 235
     "Team_/AI/Decrease the build priority.", {"Lower the build priority of ", " by its failure decrement."}},
    {"DISPLAY_COUNTER", {PARAM_COUNTER, PARAM_LOCALIZED_TEXT}, // 236
     "Scripting_/Counter/Show a counter.", {"Show ", " with the text ", "."}},
    {"HIDE_COUNTER", {PARAM_COUNTER}, // 237
     "Scripting_/Counter/Hide a counter.", {"Hide ", "."}},
    {"TEAM_USE_COMMANDBUTTON_ABILITY_ON_NAMED", {PARAM_TEAM, PARAM_TEAM_ABILITY, PARAM_UNIT}, // 238
     "Team_/Ability/Use an ability on a specific unit.", {" ", " uses ", " on ", "."}},
    {"TEAM_USE_COMMANDBUTTON_ABILITY_AT_WAYPOINT", {PARAM_TEAM, PARAM_TEAM_ABILITY, PARAM_WAYPOINT}, // 239
     "Team_/Ability/Use an ability at a waypoint.", {" ", " uses ", " at ", "."}},
    {"NAMED_USE_COMMANDBUTTON_ABILITY", {PARAM_UNIT, PARAM_UNIT_ABILITY}, // 240
     "Unit_/Ability/Use an ability.", {" ", " uses ", "."}},
    {"TEAM_USE_COMMANDBUTTON_ABILITY", {PARAM_TEAM, PARAM_TEAM_ABILITY}, // 241
     "Team_/Ability/Use an ability.", {" ", " uses ", "."}},
    {"NAMED_FLASH_WHITE", {PARAM_UNIT, PARAM_INT}, // 242
     "Unit_/Flash/Flash a specific unit white.", {"Flash ", " white for ", " seconds."}},
    {"TEAM_FLASH_WHITE", {PARAM_TEAM, PARAM_INT}, // 243
     "Team_/Flash/Flash a team white.", {"Flash ", " white for ", " seconds."}},
    {"SKIRMISH_BUILD_BUILDING", {PARAM_OBJECT_TYPE}, // 244
     "Skirmish Only_/ Build a building.", {"Build a building of type ", "."}},
    {"SKIRMISH_FOLLOW_APPROACH_PATH", {PARAM_TEAM, PARAM_APPROACH_PATH, PARAM_BOOLEAN}, // 245
     "Skirmish Only_/ Follow an approach path.", {" ", " follows ", ", as a team is ", "."}},
    {"IDLE_ALL_UNITS", {}, // 246
     "Scripting_/AI/Idle every unit of the current player.", {"Every unit of the current player stops and idles."}},
    {"RESUME_SUPPLY_TRUCKING", {}, // 247
     "Player_/AI/Resume supply trucking.", {"Supply trucks of the current player resume their work."}},
    {"NAMED_CUSTOM_COLOR", {PARAM_UNIT, PARAM_COLOR}, // 248
     "Unit_/Display/Set a custom colour.", {"Colour ", " with ", "."}},
    {"SKIRMISH_MOVE_TO_APPROACH_PATH", {PARAM_TEAM, PARAM_APPROACH_PATH}, // 249
     "Skirmish Only_/ Move to an approach path.", {" ", " moves to the start of ", "."}},
    {"SKIRMISH_BUILD_BASE_DEFENSE_FRONT", {}, // 250
     "Skirmish Only_/ Build a base defense on the front.", {"Build a base defense on the front of the base."}},
    {"SKIRMISH_FIRE_SPECIAL_POWER_AT_MOST_COST", {PARAM_PLAYER, PARAM_SPECIAL_POWER}, // 251
     "Skirmish_/ Special power -- fire at enemy's highest cost area.", {" ", " fire ", " at enemy's most costly area."}},
    {"", {}, nullptr, {}}, // 252
    {"PLAYER_REPAIR_NAMED_STRUCTURE", {PARAM_PLAYER, PARAM_UNIT}, // 253
     "Player_/AI/Repair a specific structure.", {" ", " repairs ", "."}},
    {"SKIRMISH_BUILD_BASE_DEFENSE_FLANK", {}, // 254
     "Skirmish Only_/ Build a base defense on the flank.", {"Build a base defense on the flank of the base."}},
    {"SKIRMISH_BUILD_STRUCTURE_FRONT", {PARAM_OBJECT_TYPE}, // 255
     "Skirmish Only_/ Build a structure on the front.", {"Build a ", " on the front of the base."}},
    {"SKIRMISH_BUILD_STRUCTURE_FLANK", {PARAM_OBJECT_TYPE}, // 256
     "Skirmish Only_/ Build a structure on the flank.", {"Build a ", " on the flank of the base."}},
    {"SKIRMISH_ATTACK_NEAREST_GROUP_WITH_VALUE", {PARAM_TEAM, PARAM_COMPARISON, PARAM_INT}, // 257
     "Skirmish_/ Attack the nearest group with a value.", {" ", " attacks the nearest group whose value is ", " ", "."}},
    {"SKIRMISH_PERFORM_COMMANDBUTTON_ON_MOST_VALUABLE_OBJECT", {PARAM_TEAM, PARAM_TEAM_ABILITY, PARAM_REAL, PARAM_BOOLEAN}, // 258
     "Skirmish_/ Use an ability on the most valuable object.", {" ", " uses ", " on the most valuable object within ", " feet, all members ", "."}},
    {"SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_ALL", {PARAM_PLAYER, PARAM_TEAM, PARAM_TEAM_ABILITY}, // 259
     "Skirmish_/ Wait until an ability is ready -- all.", {" ", " waits until every member of ", " has ", " ready."}},
    {"SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_PARTIAL", {PARAM_PLAYER, PARAM_TEAM, PARAM_TEAM_ABILITY}, // 260
     "Skirmish_/ Wait until an ability is ready -- partial.", {" ", " waits until a member of ", " has ", " ready."}},
    {"TEAM_SPIN_FOR_FRAMECOUNT", {PARAM_TEAM, PARAM_INT}, // 261
     "Team_/Move/Spin for a number of frames.", {" ", " keeps busy for ", " frames."}},
    {"TEAM_ALL_USE_COMMANDBUTTON_ON_NAMED", {PARAM_TEAM, PARAM_TEAM_ABILITY, PARAM_UNIT}, // 262
     "Team_/ Use command ability -- all -- named enemy", {" ", " use ", "  on "}},
    {"TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_ENEMY_UNIT", {PARAM_TEAM, PARAM_TEAM_ABILITY}, // 263
     "Team_/ Use command ability -- all -- nearest enemy unit.", {" ", " use ", "  on the nearest enemy unit."}},
    {"TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_GARRISONED_BUILDING", {PARAM_TEAM, PARAM_TEAM_ABILITY}, // 264
     "Team_/ Use command ability -- all -- nearest garrisoned building.", {" ", " use ", "  on the nearest enemy garrisoned building."}},
    {"TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_KINDOF", {PARAM_TEAM, PARAM_TEAM_ABILITY, PARAM_KIND}, // 265
     "Team_/ Use command ability -- all -- nearest enemy object with kind of.", {" ", " use ", "  on nearest enemy with ", "."}},
    {"TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_ENEMY_BUILDING", {PARAM_TEAM, PARAM_TEAM_ABILITY}, // 266
     "Team_/ Use command ability -- all -- nearest enemy building.", {" ", " use ", "  on the nearest enemy building."}},
    {"TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_ENEMY_BUILDING_CLASS", {PARAM_TEAM, PARAM_TEAM_ABILITY, PARAM_KIND}, // 267
     "Team_/ Use command ability -- all -- nearest enemy building with kind of.", {" ", " use ", "  on the nearest enemy building with ", "."}},
    {"TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_OBJECTTYPE", {PARAM_TEAM, PARAM_TEAM_ABILITY, PARAM_OBJECT_TYPE}, // 268
     "Team_/ Use command ability -- all -- nearest object of a type.", {" ", " use ", "  on the nearest ", "."}},
    {"TEAM_PARTIAL_USE_COMMANDBUTTON", {PARAM_REAL, PARAM_TEAM, PARAM_TEAM_ABILITY}, // 269
     "Team_/ Use command ability -- partial.", {"Let ", " percent of ", " use ", "."}},
    {"TEAM_CAPTURE_NEAREST_UNOWNED_FACTION_UNIT", {PARAM_TEAM}, // 270
     "Team_/Capture/Capture the nearest unowned faction unit.", {" ", " captures the nearest unowned faction unit."}},
    {"PLAYER_CREATE_TEAM_FROM_CAPTURED_UNITS", {PARAM_PLAYER, PARAM_TEAM}, // 271
     "Player_/Capture/Make a team of captured units.", {" ", " puts its captured units into ", "."}},
    {"PLAYER_ADD_SKILLPOINTS", {PARAM_PLAYER, PARAM_INT}, // 272
     "Player_/Rank/Add skill points.", {"Give ", " ", " skill points."}},
    {"PLAYER_ADD_RANKLEVEL", {PARAM_PLAYER, PARAM_INT}, // 273
     "Player_/Rank/Add rank levels.", {"Raise the rank of ", " by ", " levels."}},
    {"PLAYER_SET_RANKLEVEL", {PARAM_PLAYER, PARAM_INT}, // 274
     "Player_/Rank/Set the rank level.", {"Set the rank of ", " to ", "."}},
    {"PLAYER_SET_RANKLEVELLIMIT", {PARAM_INT}, // 275
     "Player_/Rank/Set the rank level limit.", {"Limit every rank to ", "."}},
    {"PLAYER_GRANT_SCIENCE", {PARAM_PLAYER, PARAM_SCIENCE}, // 276
     "Player_/Science/Grant a science.", {"Grant ", " ", "."}},
    {"PLAYER_PURCHASE_SCIENCE", {PARAM_PLAYER, PARAM_SCIENCE}, // 277
     "Player_/Science/Purchase a science.", {" ", " buys ", " if it can."}},
    {"TEAM_HUNT_WITH_COMMAND_BUTTON", {PARAM_TEAM, PARAM_TEAM_ABILITY}, // 278
     "Team_/Hunt/Hunt using an ability.", {" ", " hunts using ", "."}},
    {"TEAM_WAIT_FOR_NOT_CONTAINED_ALL", {PARAM_TEAM}, // 279
     "Team_/Transport/Wait until no member is contained -- all.", {"Wait until no member of ", " is inside a transport."}},
    {"TEAM_WAIT_FOR_NOT_CONTAINED_PARTIAL", {PARAM_TEAM}, // 280
     "Team_/Transport/Wait until a member is out -- partial.", {"Wait until a member of ", " is out of its transport."}},
    {"TEAM_FOLLOW_WAYPOINTS_EXACT", {PARAM_TEAM, PARAM_WAYPOINT_PATH, PARAM_BOOLEAN}, // 281
     "Team_/Move/Follow a waypoint path exactly.", {" ", " follows exactly the path ", ", as a team is ", "."}},
    {"NAMED_FOLLOW_WAYPOINTS_EXACT", {PARAM_UNIT, PARAM_WAYPOINT_PATH}, // 282
     "Unit_/Move/Follow a waypoint path exactly.", {" ", " follows exactly the path ", "."}},
    {"TEAM_SET_EMOTICON", {PARAM_TEAM, PARAM_EMOTICON, PARAM_REAL}, // 283
     "Team_/Emoticon/Show an emoticon over a team.", {"Show over ", " the ", " for ", " seconds."}},
    {"NAMED_SET_EMOTICON", {PARAM_UNIT, PARAM_EMOTICON, PARAM_REAL}, // 284
     "Unit_/Emoticon/Show an emoticon over a specific unit.", {"Show over ", " the ", " for ", " seconds."}},
    {"AI_PLAYER_BUILD_SUPPLY_CENTER", {PARAM_PLAYER, PARAM_OBJECT_TYPE, PARAM_INT}, // 285
     "Player_/AI/Build a supply center.", {" ", " builds a ", " near supplies worth at least ", "."}},
    {"AI_PLAYER_BUILD_UPGRADE", {PARAM_PLAYER, PARAM_UPGRADE}, // 286
     "Player_/AI/Build an upgrade.", {" ", " builds ", "."}},
    {"OBJECTLIST_ADDOBJECTTYPE", {PARAM_OBJECT_TYPE_LIST, PARAM_OBJECT_TYPE}, // 287
     "Scripting_/Object Type List/Add an object type.", {"Add to ", " the type ", "."}},
    {"OBJECTLIST_REMOVEOBJECTTYPE", {PARAM_OBJECT_TYPE_LIST, PARAM_OBJECT_TYPE}, // 288
     "Scripting_/Object Type List/Remove an object type.", {"Remove from ", " the type ", "."}},
    {"MAP_REVEAL_PERMANENTLY_AT_WAYPOINT", {PARAM_WAYPOINT, PARAM_REAL, PARAM_PLAYER, PARAM_REVEAL_NAME}, // 289
     "Map_/Shroud/Reveal around a waypoint permanently.", {"Reveal the map around ", " within ", " feet for ", " permanently, as ", "."}},
    {"MAP_UNDO_REVEAL_PERMANENTLY_AT_WAYPOINT", {PARAM_REVEAL_NAME}, // 290
     "Map_/Shroud/Undo a permanent reveal.", {"Undo the permanent reveal ", "."}},
    {"NAMED_SET_STEALTH_ENABLED", {PARAM_UNIT, PARAM_BOOLEAN}, // 291
     "Unit_/Stealth/Enable or disable stealth.", {"Stealth of ", " is ", "."}},
    {"TEAM_SET_STEALTH_ENABLED", {PARAM_TEAM, PARAM_BOOLEAN}, // 292
     "Team_/Stealth/Enable or disable stealth.", {"Stealth of ", " is ", "."}},
    {"EVA_SET_ENABLED_DISABLED", {PARAM_BOOLEAN}, // 293
     "Multimedia_/Announcer/Enable or disable the announcer.", {"The announcer is ", "."}},
    {"OPTIONS_SET_OCCLUSION_MODE", {PARAM_BOOLEAN}, // 294
     "User_/Options/Set the occlusion mode.", {"Draw occluded units ", "."}},
    {"LOCALDEFEAT", {}, // 295
     "Multiplayer_/ Announce local defeat.", {"Show 'Game Over' window"}},
    {"OPTIONS_SET_DRAWICON_UI_MODE", {PARAM_BOOLEAN}, // 296
     "User_/Options/Set the draw icon mode.", {"Draw the unit icons ", "."}},
    {"OPTIONS_SET_PARTICLE_CAP_MODE", {PARAM_BOOLEAN}, // 297
     "User_/Options/Set the particle cap mode.", {"Cap the particles ", "."}},
    {"PLAYER_SCIENCE_AVAILABILITY", {PARAM_PLAYER, PARAM_SCIENCE, PARAM_SCIENCE_AVAILABILITY}, // 298
     "Player_/Science/Set the availability of a science.", {"For ", " make ", " ", "."}},
    {"UNIT_AFFECT_OBJECT_PANEL_FLAGS", {PARAM_UNIT, PARAM_OBJECT_PANEL_FLAG, PARAM_BOOLEAN}, // 299
     "Unit_/Flags/Change an object panel flag.", {"For ", " set ", " to ", "."}},
    {"TEAM_AFFECT_OBJECT_PANEL_FLAGS", {PARAM_TEAM, PARAM_OBJECT_PANEL_FLAG, PARAM_BOOLEAN}, // 300
     "Team_/Flags/Change an object panel flag.", {"For ", " set ", " to ", "."}},
    {"PLAYER_SELECT_SKILLSET", {PARAM_PLAYER, PARAM_INT}, // 301
     "Player_/AI/Select a skill set.", {" ", " uses the skill set ", "."}},
    {"SCRIPTING_OVERRIDE_HULK_LIFETIME", {PARAM_REAL}, // 302
     "Scripting_/Rules/Override the hulk lifetime.", {"Hulks last ", " seconds (negative: the normal time)."}},
    {"NAMED_FACE_NAMED", {PARAM_UNIT, PARAM_UNIT}, // 303
     "Unit_/Face/Face a specific unit.", {" ", " turns to face ", "."}},
    {"NAMED_FACE_WAYPOINT", {PARAM_UNIT, PARAM_WAYPOINT}, // 304
     "Unit_/Face/Face a waypoint.", {" ", " turns to face ", "."}},
    {"TEAM_FACE_NAMED", {PARAM_TEAM, PARAM_UNIT}, // 305
     "Team_/Face/Face a specific unit.", {" ", " turns to face ", "."}},
    {"TEAM_FACE_WAYPOINT", {PARAM_TEAM, PARAM_WAYPOINT}, // 306
     "Team_/Face/Face a waypoint.", {" ", " turns to face ", "."}},
    {"COMMANDBAR_REMOVE_BUTTON_OBJECTTYPE", {PARAM_COMMAND_BUTTON, PARAM_OBJECT_TYPE}, // 307
     "User_/Command Bar/Remove a button from an object type.", {"Remove ", " from the command set of ", "."}},
    {"COMMANDBAR_ADD_BUTTON_OBJECTTYPE_SLOT", {PARAM_COMMAND_BUTTON, PARAM_OBJECT_TYPE, PARAM_INT}, // 308
     "User_/Command Bar/Add a button to an object type.", {"Put ", " into the command set of ", " in slot ", "."}},
    {"UNIT_SPAWN_NAMED_LOCATION_ORIENTATION", {PARAM_UNIT, PARAM_OBJECT_TYPE, PARAM_TEAM, PARAM_POSITION, PARAM_ANGLE}, // 309
     "Unit_/Spawn/Spawn a named unit at a position.", {"Spawn ", " of type ", " on ", " at ", ", facing ", "."}},
    {"PLAYER_AFFECT_RECEIVING_EXPERIENCE", {PARAM_PLAYER, PARAM_REAL}, // 310
     "Player_/Experience/Scale the experience received.", {" ", " receives ", " times its experience."}},
    {"PLAYER_EXCLUDE_FROM_SCORE_SCREEN", {PARAM_PLAYER}, // 311
     "Player_/Score/Exclude from the score screen.", {"Leave ", " out of the score screen."}},
    {"TEAM_GUARD_SUPPLY_CENTER", {PARAM_TEAM, PARAM_INT}, // 312
     "Team_/Guard/Guard a supply center.", {" ", " guards the supply center, staying ", " frames."}},
    {"ENABLE_SCORING", {}, // 313
     "Scripting_/Score/Enable scoring.", {"Count the score."}},
    {"DISABLE_SCORING", {}, // 314
     "Scripting_/Score/Disable scoring.", {"Stop counting the score."}},
    {"SOUND_SET_VOLUME", {PARAM_REAL}, // 315
     "Multimedia_/Sound/Set the sound volume.", {"Set the sound volume to ", " percent."}},
    {"SPEECH_SET_VOLUME", {PARAM_REAL}, // 316
     "Multimedia_/Speech/Set the speech volume.", {"Set the speech volume to ", " percent."}},
    {"DISABLE_BORDER_SHROUD", {}, // 317
     "Map_/Border/Disable the border shroud.", {"Do not shroud the area outside the border."}},
    {"ENABLE_BORDER_SHROUD", {}, // 318
     "Map_/Border/Enable the border shroud.", {"Shroud the area outside the border."}},
    {"OBJECT_ALLOW_BONUSES", {PARAM_BOOLEAN}, // 319
     "Scripting_/Rules/Allow difficulty bonuses.", {"Difficulty bonuses are allowed: ", "."}},
    {"SOUND_REMOVE_ALL_DISABLED", {}, // 320
     "Multimedia_/Sound/Remove every disabled sound.", {"Stop every playing sound of a disabled type."}},
    {"SOUND_REMOVE_TYPE", {PARAM_SOUND}, // 321
     "Multimedia_/Sound/Remove a sound type.", {"Stop every playing ", "."}},
    {"TEAM_GUARD_IN_TUNNEL_NETWORK", {PARAM_TEAM}, // 322
     "Team_/Guard/Guard inside the tunnel network.", {" ", " guards inside the tunnel network."}},
    {"QUICKVICTORY", {}, // 323
     "User_/ Announce quick win", {"End game in victory immediately."}},
    {"SET_INFANTRY_LIGHTING_OVERRIDE", {PARAM_REAL}, // 324
     "Map_/Lighting/Set the infantry lighting override.", {"Light infantry with a scale of ", "."}},
    {"RESET_INFANTRY_LIGHTING_OVERRIDE", {}, // 325
     "Map_/Lighting/Reset the infantry lighting override.", {"Light infantry normally."}},
    {"TEAM_DELETE_LIVING", {PARAM_TEAM}, // 326
     "Team_/Damage/Delete the living members of a team.", {"Delete every living member of ", "."}},
    {"RESIZE_VIEW_GUARDBAND", {PARAM_REAL, PARAM_REAL}, // 327
     "Camera_/Set/Resize the view guardband.", {"Widen the drawn area by ", " horizontally and ", " vertically."}},
    {"DELETE_ALL_UNMANNED", {}, // 328
     "Scripting_/Rules/Delete every unmanned unit.", {"Delete every unmanned unit."}},
    {"CHOOSE_VICTIM_ALWAYS_USES_NORMAL", {PARAM_BOOLEAN}, // 329
     "Scripting_/Rules/Choose victims with normal difficulty.", {"Victim choice always uses normal difficulty: ", "."}},
    {"CAMERA_ENABLE_SLAVE_MODE", {PARAM_TEXT, PARAM_TEXT}, // 330
     "Camera (R)_/Slave mode/Enable camera slave mode.", {"Drive the camera from the object type ", " with the bone ", "."}},
    {"CAMERA_DISABLE_SLAVE_MODE", {}, // 331
     "Camera (R)_/Slave mode/Disable camera slave mode.", {"Stop driving the camera from an object."}},
    {"CAMERA_ADD_SHAKER_AT", {PARAM_WAYPOINT, PARAM_REAL, PARAM_REAL, PARAM_REAL}, // 332
     "Camera_/Shake/Add a camera shaker at a waypoint.", {"Shake the camera at ", " with amplitude ", " for ", " seconds within a radius of ", "."}},
    {"SET_TRAIN_HELD", {PARAM_UNIT, PARAM_BOOLEAN}, // 333
     "Unit/ Set a train to stay at a station. TRUE = stay. FALSE = go-ahead.", {" ", " sets its held status to "}},
    {"NAMED_SET_EVAC_LEFT_OR_RIGHT", {PARAM_UNIT, PARAM_EXIT_SIDE}, // 334
     "Unit/ Set which side of a container (likely a train) you want the riders to exit on.", {" ", " will exit its riders on its "}},
    {"ENABLE_OBJECT_SOUND", {PARAM_UNIT}, // 335
     "Unit_/Sound/Enable the ambient sound of a specific unit.", {"Enable the ambient sound of ", "."}},
    {"DISABLE_OBJECT_SOUND", {PARAM_UNIT}, // 336
     "Unit_/Sound/Disable the ambient sound of a specific unit.", {"Disable the ambient sound of ", "."}},
    {"NAMED_USE_COMMANDBUTTON_ABILITY_USING_WAYPOINT_PATH", {PARAM_UNIT, PARAM_UNIT_ABILITY, PARAM_WAYPOINT_PATH}, // 337
     "Unit_/Ability/Use an ability along a waypoint path.", {" ", " uses ", " along ", "."}},
    {"NAMED_SET_UNMANNED_STATUS", {PARAM_UNIT}, // 338
     "Unit_/Unmanned/Make a specific unit unmanned.", {"Make ", " unmanned."}},
    {"TEAM_SET_UNMANNED_STATUS", {PARAM_TEAM}, // 339
     "Team_/Unmanned/Make a team unmanned.", {"Make every member of ", " unmanned."}},
    {"NAMED_SET_BOOBYTRAPPED", {PARAM_OBJECT_TYPE, PARAM_UNIT}, // 340
     "Unit_/Booby Trap/Booby-trap a specific unit.", {"Attach a ", " to ", "."}},
    {"TEAM_SET_BOOBYTRAPPED", {PARAM_OBJECT_TYPE, PARAM_TEAM}, // 341
     "Team_/Booby Trap/Booby-trap a team.", {"Attach a ", " to every member of ", "."}},
    {"SHOW_WEATHER", {PARAM_BOOLEAN}, // 342
     "Map/Environment/Show Weather.", {"Show Weather = "}},
    {"AI_PLAYER_BUILD_TYPE_NEAREST_TEAM", {PARAM_PLAYER, PARAM_OBJECT_TYPE, PARAM_TEAM}, // 343
     "Player_/AI/Build an object type near a team.", {" ", " builds a ", " near ", "."}},
};

// Row i is condition i.
const TemplateRow ConditionRows[] = {
    {"CONDITION_FALSE", {}, // 0
     "Scripting_/ False.", {"False."}},
    {"COUNTER", {PARAM_COUNTER, PARAM_COMPARISON, PARAM_INT}, // 1
     "Scripting_/ Counter compared to a value.", {"Counter ", " IS ", " "}},
    {"FLAG", {PARAM_FLAG, PARAM_BOOLEAN}, // 2
     "Scripting_/ Flag compared to a value.", {" ", " IS "}},
    {"CONDITION_TRUE", {}, // 3
     "Scripting_/ True.", {"True."}},
    {"TIMER_EXPIRED", {PARAM_COUNTER}, // 4
     "Scripting_/ Timer expired.", {"Timer ", " has expired."}},
    {"PLAYER_ALL_DESTROYED", {PARAM_PLAYER}, // 5
     "Player_/ All destroyed.", {"Everything belonging to ", " has been destroyed."}},
    {"PLAYER_ALL_BUILDFACILITIES_DESTROYED", {PARAM_PLAYER}, // 6
     "Player_/ All build facilities destroyed.", {"All factories belonging to ", " have been destroyed."}},
    {"TEAM_INSIDE_AREA_PARTIALLY", {PARAM_TEAM, PARAM_TRIGGER_AREA, PARAM_SURFACES_ALLOWED}, // 7
     "Team_/ Team has units in an area.", {" ", " has one or more units in ", " (", ")."}},
    {"TEAM_DESTROYED", {PARAM_TEAM}, // 8
     "Team_/ Team destroyed.", {"Every member of ", " has been destroyed."}},
    {"CAMERA_MOVEMENT_FINISHED", {}, // 9
     "Camera_/ Camera movement finished.", {"The camera movement has finished."}},
    {"TEAM_HAS_UNITS", {PARAM_TEAM}, // 10
     "Team_/ Team has units.", {" ", " has one or more units."}},
    {"TEAM_STATE_IS", {PARAM_TEAM, PARAM_TEAM_STATE}, // 11
     "Team_/ Team state is.", {" ", " is in the state ", "."}},
    {"TEAM_STATE_IS_NOT", {PARAM_TEAM, PARAM_TEAM_STATE}, // 12
     "Team_/ Team state is not.", {" ", " is not in the state ", "."}},
    {"NAMED_INSIDE_AREA", {PARAM_UNIT, PARAM_TRIGGER_AREA}, // 13
     "Unit_/ Unit inside an area.", {" ", " is inside "}},
    {"NAMED_OUTSIDE_AREA", {PARAM_UNIT, PARAM_TRIGGER_AREA}, // 14
     "Unit_/ Unit outside an area.", {" ", " is outside "}},
    {"NAMED_DESTROYED", {PARAM_UNIT}, // 15
     "Unit_/ Unit destroyed.", {" ", " has been destroyed."}},
    {"NAMED_NOT_DESTROYED", {PARAM_UNIT}, // 16
     "Unit_/ Unit is not destroyed.", {" ", " has not been destroyed."}},
    {"TEAM_INSIDE_AREA_ENTIRELY", {PARAM_TEAM, PARAM_TRIGGER_AREA, PARAM_SURFACES_ALLOWED}, // 17
     "Team_/ Team completely inside an area.", {"Every unit of ", " is inside ", " (", ")."}},
    {"TEAM_OUTSIDE_AREA_ENTIRELY", {PARAM_TEAM, PARAM_TRIGGER_AREA, PARAM_SURFACES_ALLOWED}, // 18
     "Team_/ Team completely outside an area.", {"Every unit of ", " is outside ", " (", ")."}},
    {"NAMED_ATTACKED_BY_OBJECTTYPE", {PARAM_UNIT, PARAM_OBJECT_TYPE}, // 19
     "Unit_/ Unit attacked by an object type.", {" ", " has been attacked by a ", "."}},
    {"TEAM_ATTACKED_BY_OBJECTTYPE", {PARAM_TEAM, PARAM_OBJECT_TYPE}, // 20
     "Team_/ Team attacked by an object type.", {" ", " has been attacked by a ", "."}},
    {"NAMED_ATTACKED_BY_PLAYER", {PARAM_UNIT, PARAM_PLAYER}, // 21
     "Unit_/ Unit attacked by a player.", {" ", " has been attacked by ", "."}},
    {"TEAM_ATTACKED_BY_PLAYER", {PARAM_TEAM, PARAM_PLAYER}, // 22
     "Team_/ Team attacked by a player.", {" ", " has been attacked by ", "."}},
    {"BUILT_BY_PLAYER", {PARAM_OBJECT_TYPE, PARAM_PLAYER}, // 23
     "Player_/ Player has built an object type.", {"A ", " has been built by ", "."}},
    {"NAMED_CREATED", {PARAM_UNIT}, // 24
     "Unit_/ Unit created.", {" ", " has been created."}},
    {"TEAM_CREATED", {PARAM_TEAM}, // 25
     "Team_/ Team created.", {" ", " has been created."}},
    {"PLAYER_HAS_CREDITS", {PARAM_INT, PARAM_COMPARISON, PARAM_PLAYER}, // 26
     "Player_/ Player has (comparison) to a number of credits.", {" ", " is ", " the number of credits possessed by "}},
    {"NAMED_DISCOVERED", {PARAM_UNIT, PARAM_PLAYER}, // 27
     "Player_/ Player has discovered a specific unit.", {" ", " has been discovered by ", "."}},
    {"TEAM_DISCOVERED", {PARAM_TEAM, PARAM_PLAYER}, // 28
     "Player_/ Player has discovered a team.", {" ", " has been discovered by ", "."}},
    {"MISSION_ATTEMPTS", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT}, // 29
     "Player_/ Mission attempts compared to a number.", {"The attempts of ", " at this mission are ", " ", "."}},
    {"NAMED_OWNED_BY_PLAYER", {PARAM_UNIT, PARAM_PLAYER}, // 30
     "Player_/ Player owns a specific unit.", {" ", " is owned by ", "."}},
    {"TEAM_OWNED_BY_PLAYER", {PARAM_TEAM, PARAM_PLAYER}, // 31
     "Player_/ Player owns a team.", {" ", " is owned by ", "."}},
    {"PLAYER_HAS_N_OR_FEWER_BUILDINGS", {PARAM_PLAYER, PARAM_INT}, // 32
     "Player_/ Player has N or fewer buildings.", {" ", " has ", " or fewer buildings."}},
    {"PLAYER_HAS_POWER", {PARAM_PLAYER}, // 33
     "Player_/ Player has enough power.", {" ", " has enough power."}},
    {"NAMED_REACHED_WAYPOINTS_END", {PARAM_UNIT, PARAM_WAYPOINT_PATH}, // 34
     "Unit_/ Unit reached the end of a waypoint path.", {" ", " has reached the end of ", "."}},
    {"TEAM_REACHED_WAYPOINTS_END", {PARAM_TEAM, PARAM_WAYPOINT_PATH}, // 35
     "Team_/ Team reached the end of a waypoint path.", {" ", " has reached the end of ", "."}},
    {"NAMED_SELECTED", {PARAM_UNIT}, // 36
     "Unit_/ Unit is selected.", {" ", " is selected."}},
    {"NAMED_ENTERED_AREA", {PARAM_UNIT, PARAM_TRIGGER_AREA}, // 37
     "Unit_/ Unit enters an area.", {" ", " enters "}},
    {"NAMED_EXITED_AREA", {PARAM_UNIT, PARAM_TRIGGER_AREA}, // 38
     "Unit_/ Unit exits an area.", {" ", " exits "}},
    {"TEAM_ENTERED_AREA_ENTIRELY", {PARAM_TEAM, PARAM_TRIGGER_AREA, PARAM_SURFACES_ALLOWED}, // 39
     "Team_/ Team entirely enters an area.", {"Every unit of ", " has entered ", " (", ")."}},
    {"TEAM_ENTERED_AREA_PARTIALLY", {PARAM_TEAM, PARAM_TRIGGER_AREA, PARAM_SURFACES_ALLOWED}, // 40
     "Team_/ Team partially enters an area.", {"A unit of ", " has entered ", " (", ")."}},
    {"TEAM_EXITED_AREA_ENTIRELY", {PARAM_TEAM, PARAM_TRIGGER_AREA, PARAM_SURFACES_ALLOWED}, // 41
     "Team_/ Team entirely exits an area.", {"Every unit of ", " has exited ", " (", ")."}},
    {"TEAM_EXITED_AREA_PARTIALLY", {PARAM_TEAM, PARAM_TRIGGER_AREA, PARAM_SURFACES_ALLOWED}, // 42
     "Team_/ Team partially exits an area.", {"A unit of ", " has exited ", " (", ")."}},
    {"MULTIPLAYER_ALLIED_VICTORY", {}, // 43
     "Multiplayer_/ Multiplayer allied victory.", {"The multiplayer game has ended in victory for the local player and his allies."}},
    {"MULTIPLAYER_ALLIED_DEFEAT", {}, // 44
     "Multiplayer_/ Multiplayer allied defeat.", {"The multiplayer game has ended in defeat for the local player and his allies."}},
    {"MULTIPLAYER_PLAYER_DEFEAT", {}, // 45
     "Multiplayer_/ Multiplayer local player defeat check.", {"Everything belonging to the local player has been destroyed, but his allies may or may not have been defeated."}},
    {"PLAYER_HAS_NO_POWER", {PARAM_PLAYER}, // 46
     "Player_/ Player does not have enough power.", {" ", " does not have enough power."}},
    {"HAS_FINISHED_VIDEO", {PARAM_MOVIE}, // 47
     "Multimedia_/ Movie has finished playing.", {" ", " has finished playing."}},
    {"HAS_FINISHED_SPEECH", {PARAM_SPEECH}, // 48
     "Multimedia_/ Speech has finished playing.", {" ", " has finished playing."}},
    {"HAS_FINISHED_AUDIO", {PARAM_SOUND}, // 49
     "Multimedia_/ Sound has finished playing.", {" ", " has finished playing."}},
    {"BUILDING_ENTERED_BY_PLAYER", {PARAM_PLAYER, PARAM_UNIT}, // 50
     "Player_/ Player has entered a specific building.", {" ", " has entered ", "."}},
    {"ENEMY_SIGHTED", {PARAM_UNIT, PARAM_RELATION, PARAM_PLAYER}, // 51
     "Unit_/ Unit has sighted a unit of a player.", {" ", " sees a unit that is ", " to it, belonging to ", "."}},
    {"UNIT_HEALTH", {PARAM_UNIT, PARAM_COMPARISON, PARAM_INT}, // 52
     "Unit_/ Unit health compared to a percentage.", {"The health of ", " is ", " ", " percent."}},
    {"BRIDGE_REPAIRED", {PARAM_BRIDGE}, // 53
     "Unit_/ Bridge repaired.", {" ", " has been repaired."}},
    {"BRIDGE_BROKEN", {PARAM_BRIDGE}, // 54
     "Unit_/ Bridge broken.", {" ", " has been broken."}},
    {"NAMED_DYING", {PARAM_UNIT}, // 55
     "Unit_/ Unit is dying.", {" ", " is dying."}},
    {"NAMED_TOTALLY_DEAD", {PARAM_UNIT}, // 56
     "Unit_/ Unit is totally dead.", {" ", " is totally dead, its death effects finished."}},
    {"PLAYER_HAS_OBJECT_COMPARISON", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT, PARAM_OBJECT_TYPE}, // 57
     "Player_/ Player has (comparison) number of an object type.", {" ", " has ", " ", " of type ", "."}},
    {"", {}, nullptr, {}}, // 58
    {"", {}, nullptr, {}}, // 59
    {"PLAYER_TRIGGERED_SPECIAL_POWER", {PARAM_PLAYER, PARAM_SPECIAL_POWER}, // 60
     "Player_/ Special power -- triggered.", {" ", " has started ", "."}},
    {"PLAYER_COMPLETED_SPECIAL_POWER", {PARAM_PLAYER, PARAM_SPECIAL_POWER}, // 61
     "Player_/ Special power -- completed.", {" ", " has completed ", "."}},
    {"PLAYER_MIDWAY_SPECIAL_POWER", {PARAM_PLAYER, PARAM_SPECIAL_POWER}, // 62
     "Player_/ Special power -- midway.", {" ", " is midway through ", "."}},
    {"PLAYER_TRIGGERED_SPECIAL_POWER_FROM_NAMED", {PARAM_PLAYER, PARAM_SPECIAL_POWER, PARAM_UNIT}, // 63
     "Player_/ Special power -- triggered by a specific unit.", {" ", " has started ", " from ", "."}},
    {"PLAYER_COMPLETED_SPECIAL_POWER_FROM_NAMED", {PARAM_PLAYER, PARAM_SPECIAL_POWER, PARAM_UNIT}, // 64
     "Player_/ Special power -- completed by a specific unit.", {" ", " has completed ", " from ", "."}},
    {"PLAYER_MIDWAY_SPECIAL_POWER_FROM_NAMED", {PARAM_PLAYER, PARAM_SPECIAL_POWER, PARAM_UNIT}, // 65
     "Player_/ Special power -- midway from a specific unit.", {" ", " is midway through ", " from ", "."}},
    {"", {}, nullptr, {}}, // 66
    {"", {}, nullptr, {}}, // 67
    {"PLAYER_BUILT_UPGRADE", {PARAM_PLAYER, PARAM_UPGRADE}, // 68
     "Player_/ Player has built an upgrade.", {" ", " has built ", "."}},
    {"PLAYER_BUILT_UPGRADE_FROM_NAMED", {PARAM_PLAYER, PARAM_UPGRADE, PARAM_UNIT}, // 69
     "Player_/ Player has built an upgrade from a specific building.", {" ", " has built ", " from ", "."}},
    {"PLAYER_DESTROYED_N_BUILDINGS_PLAYER", {PARAM_PLAYER, PARAM_INT, PARAM_PLAYER}, // 70
     "Player_/ Player has destroyed N buildings of a player.", {" ", " has destroyed ", " or more buildings of ", "."}},
    {"", {}, nullptr, {}}, // 71
    {"", {}, nullptr, {}}, // 72
    {"PLAYER_HAS_COMPARISON_UNIT_TYPE_IN_TRIGGER_AREA", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT, PARAM_OBJECT_TYPE, PARAM_TRIGGER_AREA}, // 73
     "Player_/ Player has (comparison) unit type in an area.", {" ", " has ", " ", " unit or structure of type ", " in the "}},
    {"PLAYER_HAS_COMPARISON_UNIT_KIND_IN_TRIGGER_AREA", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT, PARAM_KIND, PARAM_TRIGGER_AREA}, // 74
     "Player_/ Player has (comparison) kind of unit or structure in an area.", {" ", " has ", " ", " unit or structure with ", " in the "}},
    {"UNIT_EMPTIED", {PARAM_UNIT}, // 75
     "Unit_/ Unit has emptied its contents.", {" ", " has let out everything it contained."}},
    {"TYPE_SIGHTED", {PARAM_UNIT, PARAM_OBJECT_TYPE, PARAM_PLAYER}, // 76
     "Unit_/ Unit has sighted an object type of a player.", {" ", " sees a ", " belonging to ", "."}},
    {"NAMED_BUILDING_IS_EMPTY", {PARAM_UNIT}, // 77
     "Unit_/ Building is empty.", {" ", " holds no units."}},
    {"PLAYER_HAS_N_OR_FEWER_FACTION_BUILDINGS", {PARAM_PLAYER, PARAM_INT}, // 78
     "Player_/ Player has N or fewer faction buildings.", {" ", " has ", " or fewer faction buildings."}},
    {"UNIT_HAS_OBJECT_STATUS", {PARAM_UNIT, PARAM_OBJECT_STATUS}, // 79
     "Unit_/ Unit has an object status.", {" ", " has the status ", "."}},
    {"TEAM_ALL_HAS_OBJECT_STATUS", {PARAM_TEAM, PARAM_OBJECT_STATUS}, // 80
     "Team_/ Every member has an object status.", {"Every member of ", " has the status ", "."}},
    {"TEAM_SOME_HAVE_OBJECT_STATUS", {PARAM_TEAM, PARAM_OBJECT_STATUS}, // 81
     "Team_/ Some members have an object status.", {"A member of ", " has the status ", "."}},
    {"PLAYER_POWER_COMPARE_PERCENT", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT}, // 82
     "Player_/ Player power compared to a percentage.", {"The power of ", " is ", " ", " percent of its need."}},
    {"PLAYER_EXCESS_POWER_COMPARE_VALUE", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT}, // 83
     "Player_/ Player excess power compared to a value.", {"The excess power of ", " is ", " ", "."}},
    {"SKIRMISH_SPECIAL_POWER_READY", {PARAM_PLAYER, PARAM_SPECIAL_POWER}, // 84
     "Skirmish_/ Special power is ready.", {" ", " has ", " ready."}},
    {"SKIRMISH_VALUE_IN_AREA", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT, PARAM_TRIGGER_AREA}, // 85
     "Skirmish_/ Value of units in an area.", {" ", " has a value ", " ", " in", "."}},
    {"SKIRMISH_PLAYER_FACTION", {PARAM_PLAYER, PARAM_FACTION}, // 86
     "Skirmish_/ Player is faction. - untested", {" ", " is "}},
    {"SKIRMISH_SUPPLIES_VALUE_WITHIN_DISTANCE", {PARAM_PLAYER, PARAM_REAL, PARAM_TRIGGER_AREA, PARAM_REAL}, // 87
     "Skirmish_/ Supplies within a distance of an area.", {" ", " finds supplies within ", " feet of", " worth at least ", "."}},
    {"SKIRMISH_TECH_BUILDING_WITHIN_DISTANCE", {PARAM_PLAYER, PARAM_REAL, PARAM_TRIGGER_AREA}, // 88
     "Skirmish_/ Tech building within a distance of an area.", {" ", " finds a tech building within ", " of", "."}},
    {"SKIRMISH_COMMAND_BUTTON_READY_ALL", {PARAM_PLAYER, PARAM_TEAM, PARAM_TEAM_ABILITY}, // 89
     "Skirmish_/ Command button ready -- all.", {" ", " sees every member of ", " with ", " ready."}},
    {"SKIRMISH_COMMAND_BUTTON_READY_PARTIAL", {PARAM_PLAYER, PARAM_TEAM, PARAM_TEAM_ABILITY}, // 90
     "Skirmish_/ Command button ready -- partial.", {" ", " sees a member of ", " with ", " ready."}},
    {"SKIRMISH_UNOWNED_FACTION_UNIT_EXISTS", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT}, // 91
     "Skirmish_/ Unowned faction units compared to a number.", {"Unowned faction units seen by ", " are ", " ", "."}},
    {"SKIRMISH_PLAYER_HAS_PREREQUISITE_TO_BUILD", {PARAM_PLAYER, PARAM_OBJECT_TYPE}, // 92
     "Skirmish_/ Player has the prerequisites to build.", {" ", " may build a ", "."}},
    {"SKIRMISH_PLAYER_HAS_COMPARISON_GARRISONED", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT}, // 93
     "Skirmish_/ Garrisoned buildings compared to a number.", {" ", " has ", " ", " garrisoned buildings."}},
    {"SKIRMISH_PLAYER_HAS_COMPARISON_CAPTURED_UNITS", {PARAM_PLAYER, PARAM_COMPARISON, PARAM_INT}, // 94
     "Skirmish_/ Captured units compared to a number.", {" ", " has ", " ", " captured units."}},
    {"SKIRMISH_NAMED_AREA_EXIST", {PARAM_PLAYER, PARAM_TRIGGER_AREA}, // 95
     "Skirmish_/ Area exists.", {" ", " finds the area", "."}},
    {"SKIRMISH_PLAYER_HAS_UNITS_IN_AREA", {PARAM_PLAYER, PARAM_TRIGGER_AREA}, // 96
     "Skirmish_/ Player has units in an area.", {" ", " has units in", "."}},
    {"SKIRMISH_PLAYER_HAS_BEEN_ATTACKED_BY_PLAYER", {PARAM_PLAYER, PARAM_PLAYER}, // 97
     "Skirmish_/ Player has been attacked by a player.", {" ", " has been attacked by ", "."}},
    {"SKIRMISH_PLAYER_IS_OUTSIDE_AREA", {PARAM_PLAYER, PARAM_TRIGGER_AREA}, // 98
     "Skirmish_/ Player is outside an area.", {" ", " has no units in", "."}},
    {"SKIRMISH_PLAYER_HAS_DISCOVERED_PLAYER", {PARAM_PLAYER, PARAM_PLAYER}, // 99
     "Skirmish_/ Player has discovered a player.", {" ", " has discovered ", "."}},
    {"PLAYER_ACQUIRED_SCIENCE", {PARAM_PLAYER, PARAM_SCIENCE}, // 100
     "Player_/ Player has acquired a science.", {" ", " has acquired ", "."}},
    {"PLAYER_HAS_SCIENCEPURCHASEPOINTS", {PARAM_PLAYER, PARAM_INT}, // 101
     "Player_/ Player has science purchase points.", {" ", " has at least ", " science purchase points."}},
    {"PLAYER_CAN_PURCHASE_SCIENCE", {PARAM_PLAYER, PARAM_SCIENCE}, // 102
     "Player_/ Player can purchase a science.", {" ", " can purchase ", "."}},
    {"MUSIC_TRACK_HAS_COMPLETED", {PARAM_MUSIC, PARAM_INT}, // 103
     "Multimedia_/ Music track has completed some number of times.", {" ", " has completed at least ", " times. (NOTE: This can only be used to start other music. USING THIS SCRIPT IN ANY OTHER WAY WILL CAUSE REPLAYS TO NOT WORK.)"}},
    {"PLAYER_LOST_OBJECT_TYPE", {PARAM_PLAYER, PARAM_OBJECT_TYPE}, // 104
     "Player_/ Player has lost an object of type.", {" ", " has lost an object of type ", " (can be an object type list)."}},
    {"SUPPLY_SOURCE_SAFE", {PARAM_PLAYER, PARAM_INT}, // 105
     "Skirmish Only_/ Supply source is safe.", {"The supply source of ", " with at least ", " supplies is safe."}},
    {"SUPPLY_SOURCE_ATTACKED", {PARAM_PLAYER}, // 106
     "Skirmish Only_/ Supply source is attacked.", {"A supply source of ", " is under attack."}},
    {"START_POSITION_IS", {PARAM_PLAYER, PARAM_INT}, // 107
     "Skirmish Only_/ Start position is.", {" ", " starts at position ", "."}},
    {"NAMED_HAS_FREE_CONTAINER_SLOTS", {PARAM_UNIT}, // 108
     "Unit_/ Unit has free container slots.", {" ", " has room for more units."}},
};
// clang-format on

static_assert(std::size(ActionRows) == ScriptTemplates::NUM_ACTIONS);
// The tables have no written bound, so their size is the number of rows: 344 actions (0 to 343)
// and 109 conditions (0 to 108). A row dropped or added without changing the constant stops the
// build. Only the count is checked: two swapped rows still compile, and the numbers at the line
// ends are mere comments. Placeholders such as action 252 and conditions 58 and 59 must stay,
// because removing 58 would shift each later condition down by one. A new row belongs at the end,
// together with a higher constant.
static_assert(std::size(ConditionRows) == ScriptTemplates::NUM_CONDITIONS);

} // namespace

// Gives other code its access to the action table, which is private to this file. The reference
// points into a constant static array, so it stays valid and need not be copied or freed. The
// order of a row's parameters is a contract with the code that runs the action: row 129 lists set,
// object type and integer, and setAttackPriorityThing reads slots 0, 1 and 2 in that order.
// Reordering a row means changing its reader too. Similar actions can differ: SET_COUNTER takes
// the counter first, INCREMENT_COUNTER the amount first.
const TemplateRow& actionTemplateRow(int32_t number)
{
    // The number is used directly as the subscript, so it must already lie between 0 and 343.
    // Number 2 gives SET_COUNTER, whose pieces "Set " and " to " read as "Set", the counter's
    // text, "to", the value's text. Number 252 is a valid index but yields the placeholder, whose
    // internal name is empty and whose editor name is a null pointer, so a caller has to test that
    // pointer before using it as text.
    return ActionRows[number];
}

// Works like actionTemplateRow on the other table. Both take a plain int32_t, so the compiler
// cannot notice an action number passed here: 1 is SET_FLAG as an action but COUNTER as a
// condition. The row for COUNTER shows how descriptions are built: "Counter ", parameter 0, " IS
// ", parameter 1, " ", parameter 2. Where a sentence opens with a parameter, as in FLAG, piece 0
// is a single blank, because a piece comes before the first parameter.
const TemplateRow& conditionTemplateRow(int32_t number)
{
    // Valid numbers run from 0 to 108, a much shorter range than for actions, and the caller must
    // keep to it. Six of them, 58, 59, 66, 67, 71 and 72, are placeholders with a null editor name
    // and no parameters, so code that walks the whole table, for example to fill a menu, has to
    // skip them or handle the null.
    return ConditionRows[number];
}

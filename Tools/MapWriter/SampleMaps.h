#pragma once
// The maps the tests and the sample data use, built with MapWriter. One function per map, so the
// tests, the fuzz seeds and scripts/write-sample-maps.sh all write the same bytes.

#include "Tools/MapWriter/MapWriter.h"

#include <string>
#include <vector>

namespace SampleMaps {

// The names sampleMap knows.
std::vector<std::string> names();
// The map of that name; throws std::invalid_argument for an unknown name.
MapWriter sampleMap(const std::string& name);

// 64 x 64 playable cells of level ground (raw height 20), a border of 4 cells, no objects.
MapWriter flat64();
// 40 x 40 cells, border 4: ground at raw 20, a cliff ridge (raw 160) across x cells 18..19 of the
// playable area with a gap at y cells 16..19, a lake (raw 0) in the low corner under the water
// area "Lake" (z 10, id 1), waypoints of the paths "Alpha" and "Beta", and a bidirectional link.
// Texture classes "SampleMeadow", "SampleScree" (the ridge) and "SampleShingle" (round the lake)
// name the sample data's terrain types.
MapWriter ridgeLake();
// 40 x 40 cells, border 4: ground at raw 20 (12.5 units) with a river bed (raw 0) across x cells
// 16..23 under the river area "River" (z 5, id 1, start 0), a landmark bridge object "StoneSpan" across it
// at (200, 300) and a road bridge "WoodBridge" from (140, 100) to (260, 100), bank to bank.
MapWriter bridgeRiver();
// 40 x 40 flat cells with roads of the sample lane meeting in a tee, a Y, a right-angle curve and a
// four-way crossing, and a "SampleTrack" road joining the tee's lane from the south.
MapWriter roads();
// 512 x 512 cells including a border of 4, height byte (7x + 3y) mod 256 at array cell (x, y), no
// objects: larger than the terrain's drawn window, for window-tracking tests (built, not stored).
MapWriter big512();
// The ways the dam map's wave path may run.
enum class DamPath { RIVER, CYCLIC, BRANCHING };
// bridgeRiver's ground, river bed and water area with the flood wave object "DamWave" at (200, 360)
// and its path "WaveGuide1" (200, 360) -> "WaveGuide2" (200, 200) -> "WaveGuide3" (200, 40) down
// the river, and a road bridge "WoodBridge" from (140, 260) to (260, 260). CYCLIC links
// "WaveGuide3" back to "WaveGuide1"; BRANCHING links "WaveGuide2" also to "WaveGuideSpill" (320, 200).
MapWriter damBreak(DamPath path = DamPath::RIVER);
// 40 x 40 cells of level meadow under the afternoon light, border 4, with a "SidesList" chunk: the
// civilian neutral side and the player sides "PlyrHighland" and "PlyrLowland" (enemies of each
// other), and one team each. Each player side owns a "SampleWorkshop", two "SampleRover"s and two
// "SampleTrooper"s facing the other across the middle; two groves of "SampleTree"s stand north and
// south of them.
MapWriter twoSides();
// 40 x 40 cells of level ground without texture classes or lights, twoSides' sides with build lists for both player sides, the teams
// "teamHighlandRaid" and "teamLowlandGuard", a script list for "PlyrHighland" (two top-level
// scripts and a group holding a subroutine) and one for "PlyrLowland", and the trigger area "Ford".
// The highland scripts also make "Scout1" (a "SampleRover" of "teamPlyrHighland") at the waypoint
// "ScoutPost" (140, 200), reveal round it, raise the water area "Pond" from 5 to 30 over five
// seconds, make rovers unbuildable and win 210 frames after the first frame.
MapWriter scriptDemo();
// 64 x 64 cells of level ground, border 4, laid with tracks for trains: a looping track of four
// waypoints "Loop1" (100, 100) -> "Loop2" (500, 100) -> "Loop3Station" (500, 300) -> "Loop4Tunnel"
// (100, 300) -> "Loop1" (length 1200), an open track "Line1" (60, 500) -> "Line2Disembark"
// (200, 500) -> "Line3PingPong" (400, 500) -> "Line4" (580, 500), and the transport paths
// "TrainStart01" (560, 80) -> "TrainEnd01" (560, 400), "TrainStart02" (600, 400) -> "TrainEnd02"
// (600, 80) and "TrainStart04" (580, 420) -> "TrainEnd04" (580, 60); "TrainStart03" (620, 60) has no
// end.
MapWriter railTracks();
// 64 x 64 cells of level ground, border 4, for a skirmish of two, with the sides of a skirmish map
// (the civilians, "PlyrHighland" of SampleBlue and "PlyrLowland" of SampleRed): "Player_1_Start" (160, 320) and
// "Player_2_Start" (480, 320), each with its approach paths "Center<n>", "Flank<n>" and
// "Backdoor<n>" (waypoints of those labels a third of the way toward the other start, the flank
// and backdoor to its sides), and three supply warehouses "SampleWarehouse" between the starts.
MapWriter duel();
// duel's ground for four: starts in the four corners (150/490), their approach paths toward the
// centre, and five warehouses (the centre and the middle of each edge).
MapWriter quad();
// The sample training campaign's missions: twoSides' ground and sides, "PlyrHighland" (SampleBlue)
// the person's, "PlyrLowland" (SampleRed) the mission opponent's, each with a script list. Mission 1:
// two rovers and two troopers in the west; the opponent's workshop and two troopers in the south-east
// guard the waypoint "KeepGate" (300, 320); a unit of "teamPlyrHighland" inside the trigger area
// "Outpost" (180..240, 40..100) wins the mission. The camera starts at "InitialCameraPosition"
// (145, 135), between the two.
MapWriter training01();
// Mission 2: the person's rovers and troopers in the south-west; the opponent's workshop and two
// rovers in the east guard "FordGuard" (300, 200) and hunt after two minutes; a unit of
// "teamPlyrHighland" inside "Crossing" (60..120, 300..360) wins the mission; the camera starts at
// (80, 200).
MapWriter training02();
// The sample data's skirmish scripts file: one script list each for "PlyrHighland" and
// "PlyrLowland" (a script that builds, a script that attacks) and their attack teams.
std::string skirmishScripts();
// The multiplayer scripts file every match of two or more teams reads: one script list, for the
// neutral side, that turns nothing on.
std::string multiplayerScripts();

} // namespace SampleMaps

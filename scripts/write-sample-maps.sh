#!/usr/bin/env bash
# Writes the sample maps into SampleData/Maps/<Name>/<Name>.map with the map writer the tests use
# (Tools/MapWriter). Run it after the writer or a sample map changes; the maps are kept in the
# repository. Afterwards `scripts/run.sh -buildmapcache` writes their SampleData/Maps/MapCache.ini
# again (a test compares the committed file with what the build mode writes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${ORVANE_BUILD_DIR:-build}
scripts/build.sh MapWriterTool
write() {
  mkdir -p "SampleData/Maps/$2"
  "$build/Tools/MapWriter/MapWriterTool" "$1" "SampleData/Maps/$2/$2.map"
}
write flat64 Flat64
write ridge-lake RidgeLake
write two-sides TwoSides
write script-demo ScriptDemo
write duel Duel
write quad Quad
write training01 Training01
write training02 Training02
mkdir -p SampleData/Data/Scripts
"$build/Tools/MapWriter/MapWriterTool" --skirmish-scripts SampleData/Data/Scripts/SkirmishScripts.scb
"$build/Tools/MapWriter/MapWriterTool" --multiplayer-scripts SampleData/Data/Scripts/MultiplayerScripts.scb

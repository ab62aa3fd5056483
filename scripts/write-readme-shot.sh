#!/usr/bin/env bash
# Writes docs/skirmish.png, the README's screenshot, from the captures of the test that plays a
# skirmish from the main menu (SampleMapFrame.ASkirmishIsPlayedFromTheMainMenu, on a virtual X
# server like the GPU tests): the player's base on the sample map Duel with the workshop selected,
# the rover it trained and the command bar. Run it after a change to what the game shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${ORVANE_BUILD_DIR:-build}
scripts/build.sh ProgramGpuTests OrvaneTC
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" env ORVANE_SOURCE_DIR="$root" ORVANE_SHOT_FOLDER="$shots" SDL_AUDIODRIVER=dummy \
  "$build/Main/ProgramGpuTests" --gtest_filter=SampleMapFrame.ASkirmishIsPlayedFromTheMainMenu
cp "$shots/SampleMapFrameRoverTrained.png" docs/skirmish.png
echo "docs/skirmish.png: $(stat -c %s docs/skirmish.png) bytes"

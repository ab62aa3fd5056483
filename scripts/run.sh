#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs the expansion program on the sample data.
# The program looks for its data in its own folder, so it runs from build/SampleRun, which holds a
# copy of the program and links to SampleData/Data, SampleData/Maps, SampleData/ProjectData/Text (with the
# build's own textures in ProjectData/Textures),
# SampleData/Window, SampleData/Art and SampleData/langdata.dat. Without arguments it opens the window on the main menu (-win)
# until the user quits, or, without a display, plays a headless skirmish of two computer opponents on the
# sample map Duel to its end (at most 36,000 frames) with a progress line every 1,800 frames; other
# arguments replace those. Without a display SDL's dummy video driver is used. On a terminal the build shows its
# progress on one line; elsewhere only its last line (all of it when it fails).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
if [ -t 1 ]; then
  scripts/build.sh OrvaneTC Orvane
else
  build_log=$(mktemp "${TMPDIR:-/tmp}/orvane-build.XXXXXX")
  if ! scripts/build.sh OrvaneTC Orvane > "$build_log" 2>&1; then
    cat "$build_log" >&2
    exit 1
  fi
  tail -n 1 "$build_log"
  rm -f "$build_log"
fi
build_dir=${ORVANE_BUILD_DIR:-build}
run_dir="$root/$build_dir/SampleRun"
mkdir -p "$run_dir"
cp -f "$root/$build_dir/Main/OrvaneTC" "$run_dir/OrvaneTC"
# The render device's shader compiler and shaders sit beside the program (windowed runs).
if [ -e "$root/$build_dir/Main/liborvane_hlsl.so" ]; then
  ln -sfn "$root/$build_dir/Main/liborvane_hlsl.so" "$run_dir/liborvane_hlsl.so"
fi
ln -sfn "$root/$build_dir/Main/shaders" "$run_dir/shaders"
ln -sfn "$root/SampleData/Data" "$run_dir/Data"
ln -sfn "$root/SampleData/Maps" "$run_dir/Maps"
# ProjectData: the sample data's texts and the program's own textures the build wrote (water).
[ -L "$run_dir/ProjectData" ] && rm -f "$run_dir/ProjectData"
mkdir -p "$run_dir/ProjectData"
ln -sfn "$root/SampleData/ProjectData/Text" "$run_dir/ProjectData/Text"
ln -sfn "$root/$build_dir/Main/ProjectData/Textures" "$run_dir/ProjectData/Textures"
ln -sfn "$root/SampleData/langdata.dat" "$run_dir/langdata.dat"
ln -sfn "$root/SampleData/Window" "$run_dir/Window"
ln -sfn "$root/SampleData/Art" "$run_dir/Art"
display_found=yes
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  display_found=no
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
fi
if [ "$#" -eq 0 ]; then
  if [ "$display_found" = yes ]; then
    set -- -win
  else
    set -- -runner -karte 'Maps\Duel\Duel.map' -skirmishAI 2 -skirmishSeed 7 -quitAfter 36000
  fi
fi
exec "$run_dir/OrvaneTC" "$@"

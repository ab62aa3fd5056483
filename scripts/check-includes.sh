#!/bin/bash
# The include check: every `#include "…"` line of product code (all C and C++ sources outside
# Tests/, Fuzz/ and Benchmarks/) may name only files of its own floor or a lower one. The floors
# are the README's layout table: each row whose second cell starts with "floor N" gives the folders
# (or, after a colon, the files of a folder) in its first cell that floor; a file belongs to the
# longest folder or file stem of the table that holds it. A source or an included project file in
# no such row fails too, so a new folder gets its row.
#
#   scripts/check-includes.sh [repository root]      fails (exit 1) on every include running up
#   scripts/check-includes.sh --count [root]          counts the arrows running up, exceptions ignored
set -euo pipefail

count_only=0
if [ "${1:-}" = "--count" ]; then
  count_only=1
  shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Allowed includes into a higher floor: <including folder or file>|<included file>|<reason>.
exceptions='
GameEngine/GameLogic|GameEngine/GameClient/Display.h|the display slot class: the logic calls it through virtual functions and links nothing of the client
GameEngine/GameLogic|GameEngine/GameClient/View.h|the tactical view slot class, reached through virtual functions only
GameEngine/GameLogic|GameEngine/GameClient/GameClient.h|the game client slot class, reached through virtual functions only
GameEngine/GameLogic|GameEngine/GameClient/InGameUI.h|the in-game interface slot class, reached through virtual functions only
GameEngine/GameLogic|GameEngine/GameClient/Radar.h|the radar slot class, reached through virtual functions only
GameEngine/GameLogic|GameEngine/GameClient/ParticleSystemManager.h|the particle system manager slot class, reached through virtual functions only
GameEngine/GameLogic|GameEngine/GameClient/Input/Mouse.h|the mouse slot class, reached through virtual functions only
GameEngine/GameLogic|GameEngine/GameClient/GUI/Shell.h|the shell slot class, reached through virtual functions only
GameEngine/GameLogic|GameEngine/GameClient/GUI/GameWindowManager.h|the window manager slot class, reached through virtual functions only
GameEngine/GameLogic|GameEngine/GameClient/GUI/ControlBar.h|the command bar slot class, reached through virtual functions only
GameEngine/GameClient/Video|GameEngine/GameClient/VideoBuffer.h|the video buffer contract the video player writes into; the client and the device layer implement it
Tools/AudioWriter|Tests/Support/WaveWriter.h|the sample sounds are written with the one WAV writer the tests use
Tools/ModelWriter|Tests/Support/MemoryFileClass.h|the model writer writes its chunks into the in-memory file the tests read them from
'

if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  list_files() { git ls-files; }
else
  list_files() { find . -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./||'; }
fi

{
  echo "#exceptions"
  printf '%s\n' "$exceptions"
  echo "#files"
  list_files
} | awk -v count_only="$count_only" -v readme=README.md '
function stem_of(path) { sub(/\.[A-Za-z0-9]+$/, "", path); return path }
# The row (index into rows) that holds a path: the longest folder or file stem of the table.
function room(path,    best, bestlen, i, s, noext) {
  best = 0; bestlen = -1; noext = stem_of(path)
  for (i = 1; i <= nrows; i++) {
    s = rowpath[i]
    if ((path == s || noext == s || index(path, s "/") == 1) && length(s) > bestlen) {
      best = i; bestlen = length(s)
    }
  }
  return best
}
function covers(prefix, path) { return path == prefix || stem_of(path) == prefix || index(path, prefix "/") == 1 }
function excepted(from, to,    i) {
  for (i = 1; i <= nexc; i++)
    if (covers(excfrom[i], from) && covers(excto[i], to)) { excused[i] = 1; return 1 }
  return 0
}
BEGIN {
  # The floors from the README: rows "| `folder`[, `folder`] | floor N ..." or
  # "| `folder`: `file`, `file` | floor N ..." (the files named relative to the folder).
  inlayout = 0
  while ((getline line < readme) > 0) {
    if (line ~ /^## /) inlayout = (line == "## Layout")
    if (!inlayout || line !~ /^\| /) continue
    split(line, cell, "|")
    if (cell[3] !~ /^ floor [0-9]+/) continue
    floor = cell[3]; sub(/^ floor /, "", floor); sub(/[^0-9].*$/, "", floor)
    first = cell[2]; base = ""
    if (first ~ /^ `[^`]+`:/) {
      base = first; sub(/^ `/, "", base); sub(/`:.*$/, "", base)
      sub(/^ `[^`]+`:/, "", first)
    }
    while (match(first, /`[^`]+`/)) {
      p = substr(first, RSTART + 1, RLENGTH - 2)
      first = substr(first, RSTART + RLENGTH)
      nrows++
      rowpath[nrows] = (base == "" ? p : base "/" p)
      rowfloor[nrows] = floor + 0
    }
  }
  close(readme)
  if (nrows == 0) { print "include check: no floor rows in the layout table of " readme; exit 2 }
  part = ""
}
/^#exceptions$/ { part = "exc"; next }
/^#files$/ { part = "files"; next }
part == "exc" && NF {
  n = split($0, f, "|")
  if (n != 3 || f[3] == "") { print "include check: an exception needs a folder, a file and a reason: " $0; bad = 1; next }
  nexc++; excfrom[nexc] = f[1]; excto[nexc] = f[2]
  next
}
part == "files" { known[$0] = 1; files[++nfiles] = $0 }
END {
  if (bad || nrows == 0) exit 2
  for (k = 1; k <= nfiles; k++) {
    file = files[k]
    if (file !~ /\.(h|hpp|c|cc|cpp|inl)$/ || file ~ /^(Tests|Fuzz|Benchmarks)\//) continue
    from = room(file)
    if (!from) { print file ": not in a floor of the layout table"; errors++; continue }
    dir = file; sub(/\/[^\/]*$/, "", dir)
    lineno = 0
    while ((getline line < file) > 0) {
      lineno++
      if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
      target = line; sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", target); sub(/".*$/, "", target)
      if ((dir "/" target) in known) target = dir "/" target
      else if (!(target in known)) continue # not a file of the project (a generated header)
      to = room(target)
      if (to && rowfloor[to] <= rowfloor[from]) continue
      if (to) arrow = rowpath[from] " -> " rowpath[to]
      else { arrow = target; sub(/\/[^\/]*$/, "", arrow); arrow = rowpath[from] " -> " arrow " (no floor)" }
      if (!count_only && excepted(file, target)) continue
      uplines++
      if (!(arrow in arrows)) { arrows[arrow] = 0; narrows++ }
      arrows[arrow]++
      if (!count_only) {
        if (to) print file ":" lineno ": includes " target " (floor " rowfloor[to] ", " rowpath[to] ") from floor " rowfloor[from] " (" rowpath[from] ")"
        else print file ":" lineno ": includes " target ", which is in no floor of the layout table"
      }
    }
    close(file)
  }
  if (count_only) {
    for (a in arrows) print arrows[a] "\t" a
    print narrows " arrows (" uplines + 0 " include lines) run up"
    exit 0
  }
  for (i = 1; i <= nexc; i++)
    if (!excused[i]) { print "include check: the exception " excfrom[i] " -> " excto[i] " is not needed any more"; errors++ }
  if (errors || uplines) {
    print "include check: " uplines + 0 " include lines run up to a higher floor, " errors + 0 " other faults"
    exit 1
  }
  print "include check: every include stays on its floor or goes down (" nexc " exceptions)"
}'

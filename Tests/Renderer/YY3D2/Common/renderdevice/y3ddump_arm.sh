#!/bin/sh
# Y3DDump --bones on the model writer's arm prints the tip's object-space transform at frames 0, 15
# and 30 of the swing: Upper at (0, 0, 1) turned about z by 3 degrees a frame, Tip 2 + 0.1 a frame
# along Upper's x.
# Usage: y3ddump_arm.sh <ModelWriterTool> <Y3DDump>
set -u
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
"$1" --arm "$folder/Arm.y3d" || { echo "the arm was not written"; exit 1; }
check() {
  "$2" --bones "$folder/Arm.y3d" "$1" > "$folder/listing" 2>&1 || { echo "frame $1: non-zero:"; cat "$folder/listing"; exit 1; }
  grep -q "^model \"Arm\" frame $1 of \"Arm.Swing\": 3 bones" "$folder/listing" &&
    grep -Eq "$3" "$folder/listing" || { echo "frame $1: the tip is not where it belongs:"; cat "$folder/listing"; exit 1; }
}
check 0 "$2" '^  2 "Tip" \[1 0 0 2\] \[0 1 0 0\] \[0 0 1 1\]$'
# cos 45 and sin 45 times 3.5.
check 15 "$2" '^  2 "Tip" \[0\.707107 -0\.707107 0 2\.47487\] \[0\.707107 0\.707107 0 2\.47487\] \[0 0 1 1\]$'
# A quarter turn: the tip at (0, 5, 1), up to the rounding of the cosine.
check 30 "$2" '^  2 "Tip" \[[-0-9.e]+ -1 0 [-0-9.e]+\] \[1 [-0-9.e]+ 0 5\] \[0 0 1 1\]$'

#!/bin/sh
# Y3DDump on the model writer's sample cube prints the mesh's counts as written.
# Usage: y3ddump_cube.sh <ModelWriterTool> <Y3DDump>
set -u
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
"$1" --cube "$folder/cube.y3d" || { echo "the cube was not written"; exit 1; }
"$2" "$folder/cube.y3d" > "$folder/listing" 2>&1 || { echo "the listing answered non-zero:"; cat "$folder/listing"; exit 1; }
grep -q 'chunk 0 id 0x0 size [0-9]*: prototype "Cube" mesh: 8 vertices, 12 triangles, 1 passes, 1 textures' "$folder/listing" ||
  { echo "the counts are not printed:"; cat "$folder/listing"; exit 1; }

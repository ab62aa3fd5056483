#!/bin/sh
# Y3DDump on a model file cut inside its first chunk: the chunk is marked with what it claims and
# what the file has, both listings answer 1. Usage: y3ddump_damaged.sh <Y3DDump>
set -u
dump=$1
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
# Chunk id 0x4645 claiming 0x7FFFFFFF bytes, followed by 8 of them.
printf 'EF\000\000\377\377\377\17712345678' > "$folder/cut.y3d"
status=0
"$dump" "$folder/cut.y3d" > "$folder/chunks" 2>&1 && { echo "the listing answered 0"; status=1; }
grep -q "chunk 0 id 0x4645 size 2147483647: claims 2147483647 bytes, file has 8" "$folder/chunks" ||
  { echo "the chunk is not marked:"; cat "$folder/chunks"; status=1; }
"$dump" --bones "$folder/cut.y3d" > "$folder/bones" 2>&1 && { echo "--bones answered 0"; status=1; }
grep -q "chunk 0 id 0x4645 claims 2147483647 bytes, file has 8" "$folder/bones" ||
  { echo "--bones does not say why:"; cat "$folder/bones"; status=1; }
exit $status

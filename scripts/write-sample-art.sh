#!/usr/bin/env bash
# Writes the sample textures into SampleData/Art/Textures with the art writer the tests use
# (Tools/ArtWriter). Run it after the writer or a sample texture changes; the textures are kept in
# the repository, and a test compares them with what the writer makes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${ORVANE_BUILD_DIR:-build}
scripts/build.sh ArtWriterTool
mkdir -p SampleData/Art/Textures
# The icons over units (SampleData/Data/INI/MappedImages/TextureSize_512/SampleIcons.ini): 64 x 64,
# 32 bits, rows from the top, a ramp from gold at the top left to blue at the bottom right, so every
# texel of a diagonal differs.
"$build/Tools/ArtWriter/ArtWriterTool" tga SampleData/Art/Textures/SampleIcons.tga 32 64 64 --top-down E0C040FF 2040E0FF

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
# The icons over units: 64 x 64, 32 bits, one colour (SampleData/Data/INI/MappedImages/.../SampleIcons.ini).
"$build/Tools/ArtWriter/ArtWriterTool" tga SampleData/Art/Textures/SampleIcons.tga 32 64 64 E0C040FF

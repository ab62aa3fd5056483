#!/usr/bin/env bash
# Writes the sample data's models and textures into SampleData/Art/Y3D and SampleData/Art/Textures
# with the model and art writers the tests use (Tools/ModelWriter, Tools/ArtWriter). Run it after a
# writer or a sample changes; the files are kept in the repository, and tests check that they still
# equal the writers' bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${ORVANE_BUILD_DIR:-build}
scripts/build.sh ModelWriterTool ArtWriterTool
mkdir -p SampleData/Art/Textures
"$build/Tools/ModelWriter/ModelWriterTool" --sample-art SampleData
"$build/Tools/ArtWriter/ArtWriterTool" sample-art SampleData
# (The command buttons' faces, SampleData/Art/Textures/SampleButtons.tga with their mapped images in
# SampleData/Data/INI/MappedImages/TextureSize_512/SampleButtons.ini, come with sample-art.)
# The icons over units (SampleData/Data/INI/MappedImages/TextureSize_512/SampleIcons.ini): 64 x 64,
# 32 bits, rows from the top, a ramp from gold at the top left to blue at the bottom right, so every
# texel of a diagonal differs.
"$build/Tools/ArtWriter/ArtWriterTool" tga SampleData/Art/Textures/SampleIcons.tga 32 64 64 --top-down E0C040FF 2040E0FF
# The gadget looks (SampleData/Data/INI/MappedImages/TextureSize_512/SampleGadgets.ini): 64 x 64,
# 32 bits, rows from the top, a ramp from red at the top left to teal at the bottom right.
"$build/Tools/ArtWriter/ArtWriterTool" tga SampleData/Art/Textures/SampleGadgets.tga 32 64 64 --top-down E04020FF 20C0A0FF
# The pointer the windowed game draws (SampleData/Data/INI/Mouse.ini, cursor mode 2; its image in
# MappedImages/HandCreated/SampleHandMade.ini): 12 x 12, 32 bits, rows from the top, a ramp from
# white at the top left to grey at the bottom right.
"$build/Tools/ArtWriter/ArtWriterTool" tga SampleData/Art/Textures/SamplePointer.tga 32 12 12 --top-down FFFFFFFF 808080FF
# The ground tiles of the sample terrain types: 2 x 2 tiles of 64 pixels each (the sample maps'
# classes are two tiles wide), 32 bits, one colour.
mkdir -p SampleData/Art/Terrain
"$build/Tools/ArtWriter/ArtWriterTool" tga SampleData/Art/Terrain/SampleMeadow.tga 32 128 128 488038FF
"$build/Tools/ArtWriter/ArtWriterTool" tga SampleData/Art/Terrain/SampleShingle.tga 32 128 128 B0A080FF
"$build/Tools/ArtWriter/ArtWriterTool" tga SampleData/Art/Terrain/SampleScree.tga 32 128 128 808080FF

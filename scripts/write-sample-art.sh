#!/usr/bin/env bash
# Writes the sample data's models and textures into SampleData/Art/Y3D and SampleData/Art/Textures
# with the model and art writers the tests use (Tools/ModelWriter, Tools/ArtWriter). Run it after a
# writer or a sample changes; the files are kept in the repository, and a test checks that they
# still equal the writers' bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${ORVANE_BUILD_DIR:-build}
scripts/build.sh ModelWriterTool ArtWriterTool
"$build/Tools/ModelWriter/ModelWriterTool" --sample-art SampleData
"$build/Tools/ArtWriter/ArtWriterTool" sample-art SampleData

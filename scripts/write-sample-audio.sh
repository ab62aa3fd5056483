#!/usr/bin/env bash
# Writes the sample data's sound files into SampleData/Data/Audio with the WAV writer the tests use
# (Tools/AudioWriter). Run it after the writer or a sample sound changes; the files are kept in the
# repository, and a test checks that they still equal the writer's bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${ORVANE_BUILD_DIR:-build}
scripts/build.sh AudioWriterTool
"$build/Tools/AudioWriter/AudioWriterTool" SampleData

#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into Fuzz/Corpus/<target>/: the corpus writer's seeds
# (built in the fuzz build), the sample data's definition files and a compiled shader. Run it after a
# reader's format changes; the corpus is kept in the repository. The writer overwrites its own files;
# every other seed (inputs that once crashed a target, regression-*, and seeds saved from fuzz runs)
# is kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build=${ORVANE_FUZZ_BUILD_DIR:-build-fuzz}
corpus=Fuzz/Corpus

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON > /dev/null
cmake --build "$build" --target FuzzCorpusWriter > /dev/null

ASAN_OPTIONS=detect_leaks=0 "$build/Fuzz/CorpusWriter/FuzzCorpusWriter" "$corpus"

# The definition files of the sample data, for the definition reader with the engine's block table
# (chosen by a first byte 1).
mkdir -p "$corpus/INIReaderFuzzer"
find SampleData -iname '*.ini' -print0 | sort -z | while IFS= read -r -d '' file; do
  name=$(echo "${file#SampleData/}" | tr '/ ' '__')
  { printf '\001\n'; cat "$file"; } > "$corpus/INIReaderFuzzer/sample-$name"
done

# The sample data's upgrade files, for the upgrade centre's block reader.
mkdir -p "$corpus/UpgradeDefinitionFuzzer"
find SampleData -iname 'Upgrade.ini' -print0 | sort -z | while IFS= read -r -d '' file; do
  name=$(echo "${file#SampleData/}" | tr '/ ' '__')
  cp "$file" "$corpus/UpgradeDefinitionFuzzer/sample-$name"
done

# A vertex and a fragment shader as SPIR-V, each behind the fuzzer's stage byte (bit 7 clear: the
# words stand as compiled).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/seed.vert" <<'GLSL'
#version 450
layout(set = 0, binding = 0) uniform Camera { mat4 viewProjection; } camera;
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 0) out vec2 outUv;
void main() { outUv = uv; gl_Position = camera.viewProjection * vec4(position, 1.0); }
GLSL
cat > "$work/seed.frag" <<'GLSL'
#version 450
layout(set = 1, binding = 0) uniform sampler2D albedo;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 colour;
void main() { colour = texture(albedo, uv); }
GLSL
mkdir -p "$corpus/SpirvReflectFuzzer"
glslangValidator -V -o "$work/vert.spv" "$work/seed.vert" > /dev/null
glslangValidator -V -o "$work/frag.spv" "$work/seed.frag" > /dev/null
{ printf '\000'; cat "$work/vert.spv"; } > "$corpus/SpirvReflectFuzzer/vertex"
{ printf '\001'; cat "$work/frag.spv"; } > "$corpus/SpirvReflectFuzzer/fragment"
find "$corpus" -mindepth 1 -maxdepth 1 -type d -printf '%f: ' -exec sh -c 'ls "$1" | wc -l' _ {} \;

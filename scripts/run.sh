#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs the expansion program on the sample data.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
scripts/build.sh OrvaneTC Orvane
cd SampleData
exec "$root/build/Main/OrvaneTC" "$@"
